/*
 * Builds the small dialogs that edit the check header's settlement attributes: operation type,
 * buyer, receipt recipient, VAT rate and the dispensing basis of a veterinary medicine. Each
 * dialog fills its widgets from the values it is given and, on confirmation, passes the input to a
 * SettlementAttributes method or to dispensingRecipe. It accepts only when that call reports
 * success, so a refused value leaves the dialog open for correction. TfmTaxRate and TfmDispensing
 * keep their result in a member that is read after exec returns. Every button is made by
 * addButton, so the order of its calls sets the button order in each row.
 */
#include "sales/ui/attributedialogs.h"

#include "db/codetables.h"
#include "ui/messages.h"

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

// Creates a button owned by the dialog and appends it to the row. It returns the button so the
// caller can connect it in the same expression. Buttons appear left to right in the order of the
// calls.
QPushButton *addButton(QHBoxLayout *row, const QString &text, QDialog *dialog)
{
    auto *b = new QPushButton(text, dialog);
    row->addWidget(b);
    return b;
}

} // namespace

// --- TfmOperationType ---

TfmOperationType::TfmOperationType(SettlementAttributes &attributes, int current, QWidget *parent)
    : QDialog(parent)
    , m_attributes(attributes)
{
    setObjectName(QStringLiteral("fmOperationType"));
    setWindowTitle(QStringLiteral("Выбор типа операции"));
    // Rows are added in code order starting from Sale. Both the preselection below and confirm
    // treat a row as its code minus one, so code 2 selects row 1.
    m_list = new QListWidget(this);
    for (int code = CodeTables::Sale; code <= CodeTables::ExpenseReturn; ++code)
        m_list->addItem(CodeTables::operationName(code));
    // An invalid current code falls back to the first row instead of leaving the list without a
    // selection.
    m_list->setCurrentRow(CodeTables::isValidOperation(current) ? current - 1 : 0);
    // A double-click runs the same path as "OK", so it is refused in the same way.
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
    // With no row selected there is no code to apply, and the dialog stays open.
    if (m_list->currentRow() < 0)
        return;
    // The row is turned back into a code with +1. If changeOperation refuses, accept is skipped
    // and the list stays as the cashier left it.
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
    // Only digits can be typed, in any number, so an empty INN passes the validator and is left
    // for acceptBuyer to judge.
    m_inn->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_inn));
    for (QLineEdit *e : {m_name, m_inn})
        e->setContextMenuPolicy(Qt::NoContextMenu);
    auto *pick = new QPushButton(QStringLiteral("..."), this);
    // A default-constructed chooser is an empty std::function, so "..." is disabled and the lambda
    // below is never called without a chooser.
    pick->setEnabled(bool(choose));
    connect(pick, &QPushButton::clicked, this, [this, choose] {
        // The chooser returns a name and INN pair. An empty optional, such as a cancelled pick,
        // leaves both fields untouched.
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
    // "ОЧИСТИТЬ" only empties the fields. The dialog stays open, and nothing reaches the
    // attributes until "ОК".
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
    // acceptBuyer decides whether the pair is valid. On refusal the dialog stays open with the
    // text intact.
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
    // Kind 1 is pre-filled into the e-mail field. Kind 2 is pre-filled into the phone field with
    // its first two characters dropped, because the phone row shows a fixed "+7" label before the
    // field.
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
    // This runs last because it touches both radio buttons and both fields. Only kind 2 starts on
    // the phone; every other kind, including an empty header, starts on e-mail.
    selectChannel(header.recipientKind == 2 ? RecipientChannel::Phone : RecipientChannel::Email);
}

// Keeps m_channel, both radio buttons and the enabled state of the fields in step, so only the
// chosen channel's field can be edited.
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
    // Only the active channel's text is sent. Whatever remains in the other field is ignored.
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
    // Each item carries its rate code as data, so confirm reads the code and not the combo index.
    // A rate with an empty name is listed as "НДС не облагается".
    for (int code : CodeTables::taxRateCodes()) {
        const QString name = CodeTables::taxRateName(code);
        m_rate->addItem(name.isEmpty() ? QStringLiteral("НДС не облагается") : name, code);
    }
    // Nothing is preselected, so "OK" does nothing until the cashier picks a rate.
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

// Clears the selection and the previous answer as well as setting the label. A reused dialog
// therefore never returns an earlier answer.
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
    // The answer is the chosen code plus CodeTables::TaxRateAnswerOffset, not the raw code.
    m_answer = m_rate->currentData().toInt() + CodeTables::TaxRateAnswerOffset;
    accept();
}

// Returns nullopt for any close other than accept. Otherwise it returns the answer set by confirm,
// which exists only once a rate was chosen.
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
    // Button i stands for DispensingBasis value i: the lambda casts i to the enum and selectBasis
    // casts it back to an index. The order of the titles must therefore follow the order of the
    // enum.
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
    // The dialog starts without a prescription, which disables the number and date until another
    // basis is chosen.
    selectBasis(DispensingBasis::WithoutPrescription);
}

void TfmDispensing::selectBasis(DispensingBasis basis)
{
    m_basis = basis;
    const int index = static_cast<int>(basis);
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setChecked(i == index);
    // Indexed by the same basis value as m_items, so each basis gets its own caption for the
    // number field.
    static const char16_t *labels[] = {u"Номер документа", u"Номер рецепта", u"Номер требования"};
    m_numberLabel->setText(QString::fromUtf16(labels[index]));
    // The number and date are editable only for a prescription or a requirement. For sale without
    // a prescription they stay disabled, but their values are still passed to dispensingRecipe.
    const bool needsDocument = basis != DispensingBasis::WithoutPrescription;
    m_number->setEnabled(needsDocument);
    m_date->setEnabled(needsDocument);
}

void TfmDispensing::confirm()
{
    // dispensingRecipe does the checking. A non-empty refusal is shown as an error and keeps the
    // dialog open; otherwise the recipe text is kept for recipe().
    const DispensingResult r = dispensingRecipe(m_basis, m_number->text(), m_date->date());
    if (!r.refusal.isEmpty()) {
        Messages::error(r.refusal);
        return;
    }
    m_recipe = r.recipe;
    accept();
}
