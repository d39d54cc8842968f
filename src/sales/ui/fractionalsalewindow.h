#pragma once
// The fractional-sale dialog; FractionalSale holds its rules.
#include "sales/fractionalsale.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;


// The fractional-sale dialog ("Продать" / "Всего в упаковке").
class TfmQueryFractionalCount : public QDialog {
    Q_OBJECT
public:
    // markingCaption: the mark type's caption (the caller's fall-back when it has none).
    TfmQueryFractionalCount(CodeTables::OperationType operation, const QString &markingCaption, TGoodInfo &good, PendingFraction &pending,
                            QSqlDatabase db, const CurrentCheck *check, QWidget *parent = nullptr);

    QLabel *lblMarkingName = nullptr;
    QLabel *lblGoodName = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *memCountSold = nullptr;
    QLineEdit *memTotalPack = nullptr;
    QCheckBox *chWholly = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private slots:
    void confirm();
    void whollyToggled(bool wholly);

private:
    FractionalSale m_rules;
};
