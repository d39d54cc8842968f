#pragma once
// A page that picks, from every candidate on the left, the entries a list offers (on the
// right): the settings dialog's "Ед. измер." and "Типы маркировки". The right list follows
// the rules of UsedList. Either the page keeps the stored list itself (save() writes it in a
// transaction of its own), or a dialog loads and saves it with its other values through
// setChosen() and chosen().
#include "catalog/choicelists.h"

#include <QSqlDatabase>
#include <QWidget>

class QListWidget;

class ChoiceListPage : public QWidget {
    Q_OBJECT
public:
    enum Kind { Units, MarkTypes };
    // What the left list shows of each candidate: its text, or its text and code ("шт  (0)").
    enum class Candidates { Texts, TextsWithCodes };

    // A page over the stored list.
    ChoiceListPage(QSqlDatabase db, Kind kind, QWidget *parent = nullptr);
    // A page of a dialog that loads and saves the list itself.
    ChoiceListPage(Kind kind, Candidates candidates, QWidget *parent = nullptr);

    QListWidget *candidates() const { return m_left; }
    QListWidget *chosenList() const { return m_right; }
    QList<Choice> chosen() const { return m_used.entries(); }
    // Shows the list with its first entry selected.
    void setChosen(const QList<Choice> &list);
    // The arrow buttons.
    void addSelected();
    void removeSelected();
    // Writes the chosen list (a page over the stored list).
    CatalogOutcome save();

private:
    void showChosen();

    QSqlDatabase m_db;
    Kind m_kind;
    QListWidget *m_left;
    QListWidget *m_right;
    UsedList m_used;
};
