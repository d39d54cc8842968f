#pragma once
// The batch windows of a check line: the available batches of its good with the amounts taken
// from each (TfmAvailablePortions) and the customs declaration number typed for the line
// (TfmDeclareNumber).
#include "backoffice/portions.h"
#include "catalog/ui/catalogui.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;

class TfmAvailablePortions : public QDialog {
    Q_OBJECT
public:
    // The good and the quantity of the current check line, and the check's hand-chosen batches.
    TfmAvailablePortions(QSqlDatabase db, qint64 goodId, const QString &lineQuantity,
                         const QList<HandPortion> &hand, QWidget *parent = nullptr, const CatalogUi &ui = {});

    // The hand-chosen batches after "OK" (unchanged unless the window was accepted with a choice).
    const QList<HandPortion> &hand() const { return m_hand; }
    bool changed() const { return m_changed; }
    PortionChoice &choice() { return m_choice; }
    QTableWidget *grid() const { return m_grid; }
    // The good's name and country, the caption of the list and the total taken.
    QLabel *nameLabel() const { return m_name; }
    QLabel *countryLabel() const { return m_country; }
    QLabel *listLabel() const { return m_listLabel; }
    QLabel *totalLabel() const { return m_total; }

    // A click on the tick column of a row.
    void toggle(int row);
    void setAmount(int row, const QString &text);
    // "OK".
    void confirm();

private:
    void showRows();

    CatalogUiContext m_ui;
    PortionChoice m_choice;
    QString m_lineQuantity;
    QList<HandPortion> m_hand;
    bool m_changed = false;
    bool m_showing = false;
    QTableWidget *m_grid;
    QLabel *m_name, *m_country, *m_listLabel, *m_total;
};

class TfmDeclareNumber : public QDialog {
    Q_OBJECT
public:
    explicit TfmDeclareNumber(QWidget *parent = nullptr, const CatalogUi &ui = {});
    QLineEdit *edit() const { return m_edit; }
    // The accepted number (empty empties the cell).
    QString number() const { return m_number; }
    // "OK".
    void confirm();

private:
    CatalogUiContext m_ui;
    QLineEdit *m_edit;
    QString m_number;
};
