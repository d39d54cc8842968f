#pragma once
// "Расчет с покупателем": the window over PaymentForm. It shows the amounts, turns clicks,
// double-clicks and keys into the form's commands and answers whether the cashier pressed "ОК".
#include "sales/payment.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfmPayment : public QDialog {
    Q_OBJECT
public:
    explicit TfmPayment(QWidget *parent = nullptr);

    // A new showing for the check (operation caption, total, buyer and recipient texts).
    void prepare(const QString &caption, Money total, int payTypeDefault, const QString &buyerName,
                 const QString &buyerInn, const QString &recipientCaption);
    PaymentForm &form() { return m_form; }
    QLineEdit *field(PayField f) const;
    QCheckBox *typeBox(PayField f) const;
    QCheckBox *printBox() const { return m_print; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *banknoteButton(int nominal) const;
    QString recipientCaption() const;

    // "ОК": the form's checks; accepts the dialog when printing may follow.
    void pressOk();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    QLineEdit *makeField();

    PaymentForm m_form;
    QLabel *m_total = nullptr;
    QLabel *m_buyer = nullptr;
    QLabel *m_recipient = nullptr;
    QCheckBox *m_cashBox = nullptr, *m_electronicBox = nullptr, *m_prepaymentBox = nullptr;
    QLineEdit *m_cash = nullptr, *m_electronic = nullptr, *m_prepayment = nullptr, *m_handed = nullptr;
    QCheckBox *m_print = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_clear = nullptr;
    QList<QPushButton *> m_banknotes;
    bool m_refreshing = false;
};
