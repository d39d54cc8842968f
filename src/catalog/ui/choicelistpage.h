#pragma once
// A page of the settings dialog that picks, from every candidate on the left, the entries a
// list offers (on the right): "Ед. измер." and "Типы маркировки". The right list never holds
// a code twice; save() writes it whole.
#include "catalog/choicelists.h"

#include <QSqlDatabase>
#include <QWidget>

class QListWidget;

class ChoiceListPage : public QWidget {
    Q_OBJECT
public:
    enum Kind { Units, MarkTypes };

    ChoiceListPage(QSqlDatabase db, Kind kind, QWidget *parent = nullptr);

    QListWidget *candidates() const { return m_left; }
    QListWidget *chosenList() const { return m_right; }
    QList<Choice> chosen() const;
    // The arrow buttons.
    void addSelected();
    void removeSelected();
    // Writes the chosen list (the settings dialog's "ОК" / "ПРИМЕНИТЬ").
    CatalogOutcome save();

private:
    QSqlDatabase m_db;
    Kind m_kind;
    QListWidget *m_left;
    QListWidget *m_right;
};
