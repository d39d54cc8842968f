#pragma once
// The settlement attributes of the check: operation type, payment-method sign, tax system,
// buyer (sale to a legal entity), recipient of the electronic check, commission and agent's
// fee marks, the tax-rate question and the dispensing basis of a veterinary medicine. The
// rules live in SettlementAttributes; the small dialogs only collect input and call them.
#include "sales/currentcheck.h"
#include "sales/editoptions.h"

#include <QDate>

#include <optional>


namespace AttributeMessages {
inline const QString MarkedGoodNoOperationChange = QStringLiteral(
    " В чеке есть маркированный товар.     \r\n Изменение признака расчета невозможно.     ");
// The pop-up item "Приход" has always said it with one space more.
inline const QString MarkedGoodNoOperationChangeSalePopup = QStringLiteral(
    " В чеке есть маркированный товар.      \r\n Изменение признака расчета невозможно.     ");
inline const QString FullPaymentOnNonEmpty = QStringLiteral(
    " Чек не пустой.      \r\n Установка признака ''ПОЛНЫЙ РАСЧЕТ'' невозможна.     ");
inline const QString BackToFullPaymentOnNonEmpty = QStringLiteral(
    " Чек не пустой.     \r\n Переключение на признак ''ПОЛНЫЙ РАСЧЕТ'' невозможно.     ");
inline const QString BackToFullPaymentOnNonEmptyAdvance = QStringLiteral(
    " Чек не пустой.     \r\n Переключение на признак ''ПОЛНЫЙ РАСЧЕТ'' невозможно.      ");
inline const QString InnLength = QStringLiteral("Некорректный ИНН (длина).    ");
inline const QString InnDigits = QStringLiteral("Некорректный ИНН.    ");
inline const QString EmailFormat = QStringLiteral("Недопустимый формат e-mail     ");
inline const QString PhoneFormat = QStringLiteral("Неверный формат номера телефона     ");
// The recipient travels in tag 1008, which holds at most 64 characters.
inline constexpr int RecipientMaxLength = 64;
inline const QString EmailTooLong = QStringLiteral("Адрес e-mail длиннее 64 символов.     ");
inline const QString PhoneTooLong = QStringLiteral("Номер телефона длиннее 64 символов.     ");
inline const QString PhoneConfirm = QStringLiteral(
    "Вы уверены, что правильно ввели номер телефона?   \r\n\r\nЕсли всё правильно, нажмите 'OK'\r\n"
    "Если требуется исправить, нажмите 'ОТМЕНА'");
inline const QString SendToEmail = QStringLiteral(" Отправить чек на e-mail : ");
inline const QString SendToPhone = QStringLiteral(" Отправить чек на телефон : ");
inline const QString ReturnSignHint = QStringLiteral(
    "Фискальный признак документа, \n\r по которому осуществляется возврат ");
inline const QString TaxRateLabel = QStringLiteral("Укажите ставку НДС");
QString taxRateLabelForRow(int row);
inline const QString PrescriptionNumberMissing = QStringLiteral("Не указан номер рецепта   ");
inline const QString DemandNumberMissing = QStringLiteral("Не указан номер требования   ");
} // namespace AttributeMessages

// Which control asked for a new operation type; only the texts differ.
enum class OperationSource { Dialog, PopupMenu, MainMenu };

// How the payment-method sign is shown: the label, its hint, the ticked menu item.
struct PaymentMethodView {
    bool labelVisible = false;
    QString labelText;
    QString hint;
    int tickedItem = 4;
};

enum class RecipientChannel { Email, Phone };

class SettlementAttributes {
public:
    SettlementAttributes(CurrentCheck &check, EditOptions options, Prompt &prompt);

    // --- operation type ---
    // False (with the message) when a marked good keeps the operation.
    bool changeOperation(int code, OperationSource source);
    // The fiscal sign of the returned document is typed only for a return of a sale.
    bool returnSignVisible() const;

    // --- payment-method sign ---
    // A menu item was clicked; `nowTicked` is its check mark after the click. False when refused.
    bool paymentMethodClicked(int code, bool nowTicked);
    static PaymentMethodView paymentMethodView(int code);
    PaymentMethodView paymentMethodView() const { return paymentMethodView(m_check.header().paymentMethod); }

    // --- tax system ---
    // 1, 2, 4, 16 or 32; anything else (the hidden 8 too) does nothing.
    bool chooseTaxSystem(int code);
    // The text of the tax-system label for the check's code; "не указана" when none is set.
    QString taxSystemLabel() const;

    // --- buyer ---
    static std::optional<QString> innRefusal(const QString &inn);
    // "ОК" of the buyer dialog; false (with the message) keeps it open.
    bool acceptBuyer(const QString &name, const QString &inn);
    void setLegalEntityTicked(bool ticked);
    bool buyerLabelsVisible() const { return m_check.header().legalEntity; }

    // --- electronic check recipient ---
    // "ОК" of the recipient dialog; false keeps it open. The phone is typed without "+7".
    bool acceptRecipient(RecipientChannel channel, const QString &text);
    // The caption an open payment dialog shows for the recipient, empty when there is none.
    static QString recipientCaption(const CheckHeader &header);

    // --- commission and agent's fee (kept, not offered) ---
    void setCommission(bool on);
    void setAgentReward(bool on);

private:
    CurrentCheck &m_check;
    Prompt &m_prompt;
    EditOptions m_options;
};

// The dispensing basis of a veterinary medicine.
enum class DispensingBasis { WithoutPrescription = 0, Prescription = 1, Demand = 2 };
// The prescription text of the good, or the refusal text when the number is missing.
struct DispensingResult {
    QString recipe;
    QString refusal;
};
DispensingResult dispensingRecipe(DispensingBasis basis, const QString &number, const QDate &date);
