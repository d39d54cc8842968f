#include "sales/attributes.h"

#include "ui/messages.h"
#include "db/codetables.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

bool allDigits(const QString &text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QPushButton *addButton(QHBoxLayout *row, const QString &text, QDialog *dialog)
{
    auto *b = new QPushButton(text, dialog);
    row->addWidget(b);
    return b;
}

} // namespace

QString AttributeMessages::taxRateLabelForRow(int row)
{
    return QStringLiteral("Укажите ставку НДС для товара в строке ") + QString::number(row);
}

SettlementAttributes::SettlementAttributes(CurrentCheck &check, EditOptions options)
    : m_check(check)
    , m_options(std::move(options))
{
}

// --- operation type ---

bool SettlementAttributes::changeOperation(int code, OperationSource source)
{
    if (!CodeTables::isValidOperation(code))
        return false;
    if (code != m_check.header().operationType && m_check.checkHoldsMarkedGood()) {
        const bool salePopup = source == OperationSource::PopupMenu && code == CodeTables::Sale;
        Messages::error(salePopup ? AttributeMessages::MarkedGoodNoOperationChangeSalePopup
                                  : AttributeMessages::MarkedGoodNoOperationChange);
        return false;
    }
    m_check.setOperationType(code);
    return true;
}

bool SettlementAttributes::returnSignVisible() const
{
    return m_check.header().operationType == CodeTables::SaleReturn;
}

// --- payment-method sign ---

bool SettlementAttributes::paymentMethodClicked(int code, bool nowTicked)
{
    if (!CodeTables::isValidPaymentMethod(code))
        return false;
    const bool notEmpty = m_check.hasLines();
    if (code == CodeTables::FullPayment) {
        if (nowTicked && notEmpty && m_check.header().paymentMethod != CodeTables::FullPayment) {
            Messages::error(AttributeMessages::FullPaymentOnNonEmpty);
            return false;
        }
        m_check.setPaymentMethod(CodeTables::FullPayment);
        return true;
    }
    if (nowTicked) {
        m_check.setPaymentMethod(code);
        return true;
    }
    if (notEmpty) {
        Messages::error(code == CodeTables::Advance ? AttributeMessages::BackToFullPaymentOnNonEmptyAdvance
                                                    : AttributeMessages::BackToFullPaymentOnNonEmpty);
        return false;
    }
    m_check.setPaymentMethod(CodeTables::FullPayment);
    return true;
}

PaymentMethodView SettlementAttributes::paymentMethodView(int code)
{
    PaymentMethodView v;
    switch (code) {
    case CodeTables::Prepayment100:
        v = {true, QStringLiteral("ПРЕДОПЛАТА 100%"),
             QStringLiteral("Признак способа расчета\r\n''ПРЕДОПЛАТА 100%''"), code};
        break;
    case CodeTables::Prepayment:
        v = {true, QStringLiteral("ПРЕДОПЛАТА"),
             QStringLiteral("Признак способа расчета\r\n''ПРЕДОПЛАТА (частичная)''"), code};
        break;
    case CodeTables::Advance:
        v = {true, QStringLiteral("АВАНС"), QStringLiteral("Признак способа расчета\r\n''АВАНС''"), code};
        break;
    default:
        v = {false, QStringLiteral("Полный расчет"), QString(), CodeTables::FullPayment};
        break;
    }
    return v;
}

// --- tax system ---

bool SettlementAttributes::chooseTaxSystem(int code)
{
    if (!CodeTables::isAllowedTaxSystem(code))
        return false;
    m_check.setTaxSystem(code);
    return true;
}

QString SettlementAttributes::taxSystemLabel() const
{
    const int code = m_check.header().taxSystem;
    if (!CodeTables::isAllowedTaxSystem(code))
        return QStringLiteral("не указана");
    return CodeTables::taxSystemName(code, m_options.usnWithVat && m_options.usnWithVat());
}

// --- buyer ---

std::optional<QString> SettlementAttributes::innRefusal(const QString &inn)
{
    const QString t = inn.trimmed();
    if (t.size() != 0 && t.size() != 10 && t.size() != 12)
        return AttributeMessages::InnLength;
    if (!allDigits(t))
        return AttributeMessages::InnDigits;
    return std::nullopt;
}

bool SettlementAttributes::acceptBuyer(const QString &name, const QString &inn)
{
    if (name.trimmed().isEmpty()) {
        m_check.setBuyer(QString(), QString());
        return true;
    }
    if (const auto refusal = innRefusal(inn)) {
        Messages::error(*refusal);
        return false;
    }
    m_check.setBuyer(name.trimmed(), inn.trimmed());
    return true;
}

void SettlementAttributes::setLegalEntityTicked(bool ticked)
{
    m_check.setLegalEntityTicked(ticked);
}

// --- recipient ---

bool SettlementAttributes::acceptRecipient(RecipientChannel channel, const QString &text)
{
    if (channel == RecipientChannel::Email) {
        const QString address = QString(text).remove(u' ');
        if (address.isEmpty()) {
            m_check.setRecipient(QString(), 0);
            return true;
        }
        if (address.indexOf(u'@') < 1) {
            Messages::error(AttributeMessages::EmailFormat);
            return false;
        }
        if (address.size() > AttributeMessages::RecipientMaxLength) {
            Messages::error(AttributeMessages::EmailTooLong);
            return false;
        }
        m_check.setRecipient(address, 1);
        return true;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        m_check.setRecipient(QString(), 0);
        return true;
    }
    const QString digits = QString(trimmed).remove(u' ').remove(u'-');
    if (!allDigits(digits)) {
        Messages::error(AttributeMessages::PhoneFormat);
        return false;
    }
    const QString phone = QStringLiteral("+7") + digits;
    if (phone.size() > AttributeMessages::RecipientMaxLength) {
        Messages::error(AttributeMessages::PhoneTooLong);
        return false;
    }
    if (digits.size() != 10 && !Messages::ask(AttributeMessages::PhoneConfirm))
        return false;
    m_check.setRecipient(phone, 2);
    return true;
}

QString SettlementAttributes::recipientCaption(const CheckHeader &header)
{
    if (header.recipient.isEmpty())
        return {};
    switch (header.recipientKind) {
    case 1: return AttributeMessages::SendToEmail;
    case 2: return AttributeMessages::SendToPhone;
    default: return {};
    }
}

// --- commission and agent's fee ---

void SettlementAttributes::setCommission(bool on)
{
    m_check.setAgencyMarks(on, on ? false : m_check.header().agentReward);
}

void SettlementAttributes::setAgentReward(bool on)
{
    m_check.setAgencyMarks(on ? false : m_check.header().commission, on);
}

// --- dispensing basis ---

DispensingResult dispensingRecipe(DispensingBasis basis, const QString &number, const QDate &date)
{
    switch (basis) {
    case DispensingBasis::WithoutPrescription:
        return {};
    case DispensingBasis::Prescription:
        if (number.isEmpty())
            return {QString(), AttributeMessages::PrescriptionNumberMissing};
        return {QStringLiteral("tm=VPR&dn=") + number + QStringLiteral("&dd=") + date.toString(QStringLiteral("ddMMyy")), {}};
    case DispensingBasis::Demand:
        if (number.isEmpty())
            return {QString(), AttributeMessages::DemandNumberMissing};
        return {QStringLiteral("tm=VPT&dn=") + number + QStringLiteral("&dd=") + date.toString(QStringLiteral("ddMMyy")), {}};
    }
    return {};
}

// --- TfmOperationType ---

TfmOperationType::TfmOperationType(SettlementAttributes &attributes, int current, QWidget *parent)
    : QDialog(parent)
    , m_attributes(attributes)
{
    setObjectName(QStringLiteral("fmOperationType"));
    setWindowTitle(QStringLiteral("Выбор типа операции"));
    m_list = new QListWidget(this);
    for (int code = CodeTables::Sale; code <= CodeTables::ExpenseReturn; ++code)
        m_list->addItem(CodeTables::operationName(code));
    m_list->setCurrentRow(CodeTables::isValidOperation(current) ? current - 1 : 0);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TfmOperationType::confirm);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(addButton(buttons, QStringLiteral("OK"), this), &QPushButton::clicked, this, &TfmOperationType::confirm);
    connect(addButton(buttons, QStringLiteral("ОТМЕНА"), this), &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
}

void TfmOperationType::confirm()
{
    if (m_list->currentRow() < 0)
        return;
    if (m_attributes.changeOperation(m_list->currentRow() + 1, OperationSource::Dialog))
        accept();
}

// --- TfmBuyer ---

TfmBuyer::TfmBuyer(SettlementAttributes &attributes, const CheckHeader &header, BuyerChooser choose, QWidget *parent)
    : QDialog(parent)
    , m_attributes(attributes)
{
    setObjectName(QStringLiteral("fmBuyer"));
    setWindowTitle(QStringLiteral("Покупатель"));
    m_name = new QLineEdit(header.buyerName, this);
    m_name->setObjectName(QStringLiteral("edBuyerName"));
    m_inn = new QLineEdit(header.buyerInn, this);
    m_inn->setObjectName(QStringLiteral("edBuyerINN"));
    m_inn->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_inn));
    for (QLineEdit *e : {m_name, m_inn})
        e->setContextMenuPolicy(Qt::NoContextMenu);
    auto *pick = new QPushButton(QStringLiteral("..."), this);
    pick->setEnabled(bool(choose));
    connect(pick, &QPushButton::clicked, this, [this, choose] {
        if (const auto chosen = choose()) {
            m_name->setText(chosen->first);
            m_inn->setText(chosen->second);
        }
    });
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name);
    nameRow->addWidget(pick);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Наименование организации или ФИО ИП"), nameRow);
    form->addRow(QStringLiteral("ИНН :"), m_inn);
    auto *buttons = new QHBoxLayout;
    connect(addButton(buttons, QStringLiteral("ОЧИСТИТЬ"), this), &QPushButton::clicked, this, &TfmBuyer::clearFields);
    buttons->addStretch();
    connect(addButton(buttons, QStringLiteral("ОК"), this), &QPushButton::clicked, this, &TfmBuyer::confirm);
    connect(addButton(buttons, QStringLiteral("ЗАКРЫТЬ"), this), &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TfmBuyer::clearFields()
{
    m_name->clear();
    m_inn->clear();
}

void TfmBuyer::confirm()
{
    if (m_attributes.acceptBuyer(m_name->text(), m_inn->text()))
        accept();
}

// --- TfmRecipient ---

TfmRecipient::TfmRecipient(SettlementAttributes &attributes, const CheckHeader &header, const QString &sellerEmail,
                           QWidget *parent)
    : QDialog(parent)
    , m_attributes(attributes)
{
    setObjectName(QStringLiteral("fmRecipient"));
    setWindowTitle(QStringLiteral("Отправить чек покупателю на:"));
    m_emailRadio = new QRadioButton(QStringLiteral("e-mail :"), this);
    m_phoneRadio = new QRadioButton(QStringLiteral("телефон :"), this);
    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("edEmail"));
    m_phone = new QLineEdit(this);
    m_phone->setObjectName(QStringLiteral("edPhone"));
    for (QLineEdit *e : {m_email, m_phone})
        e->setContextMenuPolicy(Qt::NoContextMenu);
    if (header.recipientKind == 1)
        m_email->setText(header.recipient);
    if (header.recipientKind == 2)
        m_phone->setText(header.recipient.mid(2));
    connect(m_emailRadio, &QRadioButton::clicked, this, [this] { selectChannel(RecipientChannel::Email); });
    connect(m_phoneRadio, &QRadioButton::clicked, this, [this] { selectChannel(RecipientChannel::Phone); });
    auto *phoneRow = new QHBoxLayout;
    phoneRow->addWidget(new QLabel(QStringLiteral("+7"), this));
    phoneRow->addWidget(m_phone);
    auto *form = new QFormLayout;
    form->addRow(m_emailRadio, m_email);
    form->addRow(m_phoneRadio, phoneRow);
    m_status = new QLabel(QStringLiteral("Наш e-mail: ") + sellerEmail, this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(addButton(buttons, QStringLiteral("ОК"), this), &QPushButton::clicked, this, &TfmRecipient::confirm);
    connect(addButton(buttons, QStringLiteral("ЗАКРЫТЬ"), this), &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    selectChannel(header.recipientKind == 2 ? RecipientChannel::Phone : RecipientChannel::Email);
}

void TfmRecipient::selectChannel(RecipientChannel channel)
{
    m_channel = channel;
    m_emailRadio->setChecked(channel == RecipientChannel::Email);
    m_phoneRadio->setChecked(channel == RecipientChannel::Phone);
    m_email->setEnabled(channel == RecipientChannel::Email);
    m_phone->setEnabled(channel == RecipientChannel::Phone);
}

void TfmRecipient::confirm()
{
    const QString text = m_channel == RecipientChannel::Email ? m_email->text() : m_phone->text();
    if (m_attributes.acceptRecipient(m_channel, text))
        accept();
}

// --- TfmTaxRate ---

TfmTaxRate::TfmTaxRate(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTaxRate"));
    setWindowTitle(AttributeMessages::TaxRateLabel);
    m_label = new QLabel(AttributeMessages::TaxRateLabel, this);
    m_rate = new QComboBox(this);
    m_rate->setObjectName(QStringLiteral("cmbTaxRate"));
    for (int code : CodeTables::taxRateCodes()) {
        const QString name = CodeTables::taxRateName(code);
        m_rate->addItem(name.isEmpty() ? QStringLiteral("НДС не облагается") : name, code);
    }
    m_rate->setCurrentIndex(-1);
    auto *form = new QFormLayout;
    form->addRow(m_label);
    form->addRow(QStringLiteral("Ставка НДС"), m_rate);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(addButton(buttons, QStringLiteral("OK"), this), &QPushButton::clicked, this, &TfmTaxRate::confirm);
    connect(addButton(buttons, QStringLiteral("ОТМЕНА"), this), &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TfmTaxRate::setQuestion(const QString &label)
{
    m_label->setText(label);
    m_rate->setCurrentIndex(-1);
    m_answer.reset();
}

void TfmTaxRate::confirm()
{
    if (m_rate->currentIndex() < 0)
        return;
    m_answer = m_rate->currentData().toInt() + CodeTables::TaxRateAnswerOffset;
    accept();
}

std::optional<int> TfmTaxRate::ask(const QString &label, QWidget *parent)
{
    TfmTaxRate dialog(parent);
    dialog.setQuestion(label);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

// --- TfmDispensing ---

TfmDispensing::TfmDispensing(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDispensing"));
    auto *group = new QGroupBox(QStringLiteral(" Отпуск "), this);
    auto *groupLayout = new QVBoxLayout(group);
    const QStringList titles{QStringLiteral("без рецепта"), QStringLiteral("по рецепту"), QStringLiteral("по требованию")};
    for (int i = 0; i < titles.size(); ++i) {
        auto *item = new QRadioButton(titles[i], group);
        groupLayout->addWidget(item);
        m_items.append(item);
        connect(item, &QRadioButton::clicked, this, [this, i] { selectBasis(static_cast<DispensingBasis>(i)); });
    }
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_numberLabel = new QLabel(this);
    m_number = new QLineEdit(this);
    m_number->setContextMenuPolicy(Qt::NoContextMenu);
    auto *form = new QFormLayout;
    form->addRow(m_date);
    form->addRow(m_numberLabel, m_number);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(addButton(buttons, QStringLiteral("OK"), this), &QPushButton::clicked, this, &TfmDispensing::confirm);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(form);
    layout->addLayout(buttons);
    selectBasis(DispensingBasis::WithoutPrescription);
}

void TfmDispensing::selectBasis(DispensingBasis basis)
{
    m_basis = basis;
    const int index = static_cast<int>(basis);
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setChecked(i == index);
    static const char16_t *labels[] = {u"Номер документа", u"Номер рецепта", u"Номер требования"};
    m_numberLabel->setText(QString::fromUtf16(labels[index]));
    const bool needsDocument = basis != DispensingBasis::WithoutPrescription;
    m_number->setEnabled(needsDocument);
    m_date->setEnabled(needsDocument);
}

void TfmDispensing::confirm()
{
    const DispensingResult r = dispensingRecipe(m_basis, m_number->text(), m_date->date());
    if (!r.refusal.isEmpty()) {
        Messages::error(r.refusal);
        return;
    }
    m_recipe = r.recipe;
    accept();
}
