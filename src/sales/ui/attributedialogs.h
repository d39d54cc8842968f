#pragma once
// The small dialogs of the settlement attributes; the rules are SettlementAttributes'.
#include "sales/attributes.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

// "Выбор типа операции".
class TfmOperationType : public QDialog {
    Q_OBJECT
public:
    TfmOperationType(SettlementAttributes &attributes, int current, QWidget *parent = nullptr);
    QListWidget *list() const { return m_list; }
    // "OK" and a double-click: closes unless a marked good keeps the operation.
    void confirm();

private:
    SettlementAttributes &m_attributes;
    QListWidget *m_list = nullptr;
};

// "Покупатель".
class TfmBuyer : public QDialog {
    Q_OBJECT
public:
    using BuyerChooser = std::function<std::optional<std::pair<QString, QString>>()>;
    TfmBuyer(SettlementAttributes &attributes, const CheckHeader &header, BuyerChooser choose = {},
             QWidget *parent = nullptr);
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *innEdit() const { return m_inn; }
    void confirm();
    void clearFields();

private:
    SettlementAttributes &m_attributes;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_inn = nullptr;
};

// "Отправить чек покупателю на:".
class TfmRecipient : public QDialog {
    Q_OBJECT
public:
    TfmRecipient(SettlementAttributes &attributes, const CheckHeader &header, const QString &sellerEmail,
                 QWidget *parent = nullptr);
    void selectChannel(RecipientChannel channel);
    QLineEdit *emailEdit() const { return m_email; }
    QLineEdit *phoneEdit() const { return m_phone; }
    QLabel *statusLabel() const { return m_status; }
    void confirm();

private:
    SettlementAttributes &m_attributes;
    RecipientChannel m_channel = RecipientChannel::Email;
    QRadioButton *m_emailRadio = nullptr;
    QRadioButton *m_phoneRadio = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_phone = nullptr;
    QLabel *m_status = nullptr;
};

// "Укажите ставку НДС": answers the tax-rate code + 20.
class TfmTaxRate : public QDialog {
    Q_OBJECT
public:
    explicit TfmTaxRate(QWidget *parent = nullptr);
    void setQuestion(const QString &label);
    QComboBox *rateBox() const { return m_rate; }
    // "OK": with a rate chosen the dialog closes and answer() holds it; without one nothing.
    void confirm();
    std::optional<int> answer() const { return m_answer; }
    // One question, modally.
    static std::optional<int> ask(const QString &label, QWidget *parent);

private:
    QLabel *m_label = nullptr;
    QComboBox *m_rate = nullptr;
    std::optional<int> m_answer;
};

// The dispensing basis of a veterinary medicine (group " Отпуск ").
class TfmDispensing : public QDialog {
    Q_OBJECT
public:
    explicit TfmDispensing(QWidget *parent = nullptr);
    void selectBasis(DispensingBasis basis);
    QLineEdit *numberEdit() const { return m_number; }
    QDateEdit *dateEdit() const { return m_date; }
    QLabel *numberLabel() const { return m_numberLabel; }
    void confirm();
    QString recipe() const { return m_recipe; }

private:
    DispensingBasis m_basis = DispensingBasis::WithoutPrescription;
    QList<QRadioButton *> m_items;
    QLabel *m_numberLabel = nullptr;
    QLineEdit *m_number = nullptr;
    QDateEdit *m_date = nullptr;
    QString m_recipe;
};
