#pragma once
// The rules of the payment dialog: three payment amounts (cash, electronic, prepayment) kept
// adding up to the check total, the amount handed over by the buyer, the active field that the
// keypad and the banknote buttons write into, and the checks of "ОК". The window only wires.
#include "fiscal/checkprint.h"

#include <QString>

class CurrentCheck;
class Prompt;

enum class PayField { None = 0, Cash = 1, Electronic = 2, HandedOver = 3, Prepayment = 4 };

namespace PaymentTexts {
QString amountMissing(PayField field);
QString sumMismatch();
QString changeNotCalculated();
QString clearHint(PayField active);
// The check-information window: an amount with 2 decimals, "- " when zero.
QString shownAmount(Money amount);
// Handed over and change: "- " when there is no cash part or the buyer handed over less.
QString shownHandedOver(const CheckPayment &payment);
QString shownChange(const CheckPayment &payment);
} // namespace PaymentTexts

class PaymentForm {
public:
    // A new showing: PayTypeDefault 1 electronic, 2 prepayment, anything else cash.
    void start(Money total, int payTypeDefault);

    Money total() const { return m_total; }
    bool isTicked(PayField field) const;
    // Ticking and unticking a payment type by the cashier, with the rules that move its amount.
    void setTicked(PayField field, bool ticked);
    QString text(PayField field) const;
    Money amount(PayField field) const;

    PayField activeField() const { return m_active; }
    // Double-click on a field: payment fields only while ticked; the handed-over field always.
    void toggleActive(PayField field);
    // Where the banknote buttons add: the active payment field, else the handed-over field.
    PayField banknoteTarget() const;

    // Keys 0-9, point or comma into the active field; "00" is two zeros.
    void type(QChar key);
    void typeText(const QString &keys);
    void backspace();
    void clearActive();
    void banknote(int nominal);

    bool okEnabled() const;
    bool printCheck() const { return m_printCheck; }
    void setPrintCheck(bool print) { m_printCheck = print; }
    void togglePrintCheck() { m_printCheck = !m_printCheck; }

    // "ОК": refusals and the question about change; true when printing may follow.
    bool confirm(Prompt &prompt) const;
    CheckPayment payment() const;

private:
    QString &textRef(PayField field);
    bool acceptable(PayField field, const QString &text) const;
    void setAmount(PayField field, Money value);
    void setText(PayField field, const QString &text);
    void changed(PayField field);
    void balanceAfterPayment(PayField changedField, PayField other);
    void balanceAfterPrepayment();
    Money rest() const { return m_total - amount(PayField::Prepayment); }

    Money m_total;
    QString m_cash, m_electronic, m_prepayment, m_handedOver;
    bool m_cashTicked = false, m_electronicTicked = false, m_prepaymentTicked = false;
    PayField m_active = PayField::None;
    bool m_printCheck = true;
};

// After a printed check: the check is emptied and its attributes return to the defaults
// (operation OperDefault, tax system TaxSystem, full payment, no buyer, no recipient).
void resetSaleAfterPrint(CurrentCheck &check, CodeTables::OperationType operDefault, CodeTables::TaxSystem taxSystem);

// The job of the check under composition with the payment amounts and the settings.
CheckPrintJob checkPrintJob(const CurrentCheck &check, CodeTables::TaxSystem taxSystem, const CheckPayment &payment,
                            const QString &cashierName, bool serviceLogin, int timeZone,
                            const QString &usnWithNds);
