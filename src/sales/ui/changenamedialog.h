#pragma once
// The name dialog of a free-price line.
#include "sales/lineedits.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

// "Наименование товара": the name, payment-object sign and unit of a free-price line.
class TfmChangeName : public QDialog {
    Q_OBJECT
public:
    explicit TfmChangeName(const FreeLineNaming &current, QWidget *parent = nullptr);
    // What "ОК" gives: the trimmed name, the letters ("Т" when nothing is chosen), the unit.
    FreeLineNaming result() const;
    // Asks modally; the default NameAsker of the sales window.
    static std::optional<FreeLineNaming> ask(const FreeLineNaming &current, QWidget *parent);

    QLineEdit *nameEdit() const { return m_name; }
    QComboBox *paymentObjectBox() const { return m_paymentObject; }
    QComboBox *unitBox() const { return m_unit; }

private:
    QLineEdit *m_name = nullptr;
    QComboBox *m_paymentObject = nullptr;
    QComboBox *m_unit = nullptr;
};
