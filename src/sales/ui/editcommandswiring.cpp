#include "sales/ui/editcommandswiring.h"

#include "db/codetables.h"
#include "sales/ui/countinput.h"
#include "sales/ui/markedgoodswindows.h"
#include "sales/ui/tfmreg.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const char *const TaxSystemColor = "color: green";
const char *const CommandsName = "editCommands";

} // namespace

EditCommands::EditCommands(TfmReg &screen, EditOptions options)
    : QObject(&screen)
    , m_screen(screen)
    , m_options(std::move(options))
{
    setObjectName(QLatin1String(CommandsName));
    CurrentCheck &check = *screen.check();
    m_lineEdits = std::make_unique<LineEdits>(check, m_options, screen.prompt());
    m_lineEdits->setEntryOpener([this](int mode, const QString &caption, const EntryApply &) {
        openEntryDialog(mode, caption);
    });
    m_lineEdits->setMarkedQuantityOpener([this](const MarkedQuantityRequest &r) {
        if (!m_screen.markedGoods())
            return;
        TfmCountInputMarkGood dialog(*m_screen.markedGoods(), {r.markType, r.name, r.goodId, r.codesCounted},
                                     m_screen.keyboardLayout(), &m_screen);
        dialog.exec();
    });
    m_lineEdits->setTaxRateAsker([this](const QString &label) { return TfmTaxRate::ask(label, &m_screen); });
    m_lineEdits->setNameAsker([this](const FreeLineNaming &current) { return TfmChangeName::ask(current, &m_screen); });
    m_discounts = std::make_unique<DiscountCommands>(check, [this](DiscountLevel level) { openDiscountDialog(level); },
                                                     screen.prompt());
    m_attributes = std::make_unique<SettlementAttributes>(check, m_options, screen.prompt());
    wireButtons();
    wireOperation();
    wirePaymentMethod();
    wireTaxSystem();
    wireOtherMenuItems();
}

void EditCommands::wireButtons()
{
    const auto onClick = [this](const char *name, auto slot) {
        if (QPushButton *b = m_screen.button(name))
            connect(b, &QPushButton::clicked, this, slot);
    };
    onClick(RegName::BtnCancelLine, [this] { m_lineEdits->removeLine(); });
    onClick(RegName::BtnCancelCheck, [this] { m_lineEdits->cancelCheck(); });
    onClick(RegName::BtnPrice, [this] { m_lineEdits->changePrice(m_screen.entryText()); });
    onClick(RegName::BtnQuantity, [this] { m_lineEdits->changeQuantity(m_screen.entryText()); });
    onClick(RegName::BtnFreePrice, [this] {
        if (m_lineEdits->freePriceLine(m_screen.entryText()))
            m_screen.clearInput();
    });
    onClick(RegName::BtnDiscountLine, [this] { m_discounts->giveLineDiscount(); });
    onClick(RegName::BtnDiscountCheck, [this] { m_discounts->giveCheckDiscount(); });
    onClick(RegName::BtnBuyer, [this] { openBuyerDialog(); });
    onClick(RegName::BtnRecipient, [this] { openRecipientDialog(); });
    connect(&m_screen, &TfmReg::nameEditRequested, this, [this](int row) {
        m_screen.check()->setCurrentRow(row);
        m_lineEdits->changeName();
    });
    if (QMenu *grid = m_screen.gridMenu())
        connect(grid, &QMenu::aboutToShow, this, &EditCommands::adjustGridMenu);
}

// The screen hides the tobacco items itself; the operation and the check discount decide the rest.
void EditCommands::adjustGridMenu()
{
    const auto state = DiscountCommands::contextMenuState(*m_screen.check());
    if (QAction *a = m_screen.action("PMCheckDiscount"))
        a->setVisible(a->isVisible() && state.checkDiscountVisible);
    if (QAction *a = m_screen.action("PMLineDiscount"))
        a->setVisible(a->isVisible() && state.lineDiscountVisible);
    if (QAction *a = m_screen.action("PMChangePrice"))
        a->setVisible(a->isVisible() && state.changePriceVisible);
}

// --- operation type ---

void EditCommands::wireOperation()
{
    if (QMenu *operations = m_screen.operationMenu())
        for (QAction *a : operations->actions())
            connect(a, &QAction::triggered, this, [this, code = a->data().toInt()] {
                m_attributes->changeOperation(code, OperationSource::MainMenu);
            });
    m_operationPopup = new QMenu(&m_screen);
    m_operationPopup->setObjectName(QStringLiteral("PMOperation"));
    for (int code = CodeTables::Sale; code <= CodeTables::ExpenseReturn; ++code)
        connect(m_operationPopup->addAction(CodeTables::operationName(code)), &QAction::triggered, this,
                [this, code] { m_attributes->changeOperation(code, OperationSource::PopupMenu); });
    for (const QString &hidden : {QStringLiteral("Чек корр. прихода"), QStringLiteral("Чек корр. расхода")})
        m_operationPopup->addAction(hidden)->setVisible(false);
    for (QLabel *label : {m_screen.operationTypeLabel(), m_screen.operationCaptionLabel()}) {
        if (!label)
            continue;
        label->installEventFilter(this);
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QWidget::customContextMenuRequested, this, [this, label](const QPoint &pos) {
            m_operationPopup->popup(label->mapToGlobal(pos));
        });
    }
}

bool EditCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == m_screen.operationTypeLabel() || watched == m_screen.operationCaptionLabel())) {
        openOperationDialog();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- payment-method sign ---

void EditCommands::wirePaymentMethod()
{
    if (QMenu *signs = m_screen.paymentSignMenu())
        for (QAction *a : signs->actions())
            connect(a, &QAction::triggered, this, [this, a] { paymentMethodClicked(a); });
    connect(m_screen.check(), &CurrentCheck::headerChanged, this, &EditCommands::showPaymentMethod);
    showPaymentMethod();
}

void EditCommands::paymentMethodClicked(QAction *item)
{
    m_attributes->paymentMethodClicked(item->data().toInt(), item->isChecked());
    showPaymentMethod();
}

void EditCommands::showPaymentMethod()
{
    const PaymentMethodView view = m_attributes->paymentMethodView();
    if (QLabel *label = m_screen.paymentSignLabel()) {
        label->setText(view.labelText);
        label->setToolTip(view.hint);
        label->setVisible(view.labelVisible);
    }
    // The marks are set with the handlers detached, so setting them runs no rule.
    if (QMenu *signs = m_screen.paymentSignMenu())
        for (QAction *a : signs->actions()) {
            const QSignalBlocker blocker(a);
            a->setChecked(a->data().toInt() == view.tickedItem);
        }
}

// --- tax system ---

void EditCommands::wireTaxSystem()
{
    for (int code : CodeTables::allowedTaxSystems())
        if (QAction *a = m_screen.action(qPrintable(QStringLiteral("MTax%1").arg(code))))
            connect(a, &QAction::triggered, this, [this, code] { chooseTaxSystem(code); });
    m_taxPopup = new QMenu(&m_screen);
    m_taxPopup->setObjectName(QStringLiteral("PMTaxSystem"));
    const QList<QPair<int, QString>> items = {
        {CodeTables::General, QStringLiteral("ОСН (общая)")}, {CodeTables::SimplifiedIncome, QStringLiteral("УСН (доход)")},
        {CodeTables::SimplifiedIncomeExpense, QStringLiteral("УСН (доход-расход)")},
        {CodeTables::Patent, QStringLiteral("Патент")}, {CodeTables::Agricultural, QStringLiteral("ЕСХН")},
        {CodeTables::Imputed, QStringLiteral("ЕНВД")}};
    for (const auto &[code, text] : items) {
        QAction *a = m_taxPopup->addAction(text);
        const int chosen = code;
        connect(a, &QAction::triggered, this, [this, chosen] { chooseTaxSystem(chosen); });
    }
    connect(m_taxPopup, &QMenu::aboutToShow, this, [this] { m_taxPopup->actions().last()->setVisible(false); });
    if (auto *label = m_screen.taxSystemLabel()) {
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QWidget::customContextMenuRequested, this, [this, label](const QPoint &pos) {
            m_taxPopup->popup(label->mapToGlobal(pos));
        });
    }
}

void EditCommands::chooseTaxSystem(int code)
{
    if (m_attributes->chooseTaxSystem(code))
        showTaxSystem();
}

void EditCommands::showTaxSystem()
{
    auto *label = m_screen.taxSystemLabel();
    if (!label)
        return;
    label->setText(m_attributes->taxSystemLabel());
    label->setStyleSheet(QLatin1String(TaxSystemColor));
    label->setProperty("tag", m_screen.check()->header().taxSystem);
}

// --- document type, commission and agent's fee ---

void EditCommands::wireOtherMenuItems()
{
    if (QAction *cash = m_screen.action("MCashCheck"))
        connect(cash, &QAction::triggered, cash, [cash] { cash->setChecked(true); });
    if (QAction *a = m_screen.action("MCommission"))
        connect(a, &QAction::triggered, this, [this](bool on) { m_attributes->setCommission(on); });
    if (QAction *a = m_screen.action("MAgentReward"))
        connect(a, &QAction::triggered, this, [this](bool on) { m_attributes->setAgentReward(on); });
}

// --- dialogs ---

void EditCommands::openEntryDialog(int mode, const QString &caption)
{
    // The entry dialog applies quantity and price to the current line itself.
    TfmCountInput dialog(&m_screen);
    dialog.setMode(mode);
    dialog.setWindowTitle(caption);
    dialog.setCheck(m_screen.check());
    dialog.exec();
}

void EditCommands::openDiscountDialog(DiscountLevel level)
{
    TfmDiscount dialog(*m_screen.check(), level, m_options.maxDiscountText, &m_screen);
    dialog.exec();
}

void EditCommands::openOperationDialog()
{
    TfmOperationType dialog(*m_attributes, m_screen.check()->header().operationType, &m_screen);
    dialog.exec();
}

void EditCommands::openBuyerDialog()
{
    TfmBuyer dialog(*m_attributes, m_screen.check()->header(), m_buyerChooser, &m_screen);
    dialog.exec();
}

void EditCommands::openRecipientDialog()
{
    const QString sellerEmail = m_options.optionsEmail ? m_options.optionsEmail() : QString();
    TfmRecipient dialog(*m_attributes, m_screen.check()->header(), sellerEmail, &m_screen);
    dialog.exec();
}

EditCommands *wireEditCommands(TfmReg &screen)
{
    return wireEditCommands(screen, EditOptions::fromSettings(screen.session().db()));
}

EditCommands *EditCommands::of(const TfmReg &screen)
{
    // The screen's direct child of that name is always one of these.
    return static_cast<EditCommands *>(screen.findChild<QObject *>(QLatin1String(CommandsName), Qt::FindDirectChildrenOnly));
}

EditCommands *wireEditCommands(TfmReg &screen, EditOptions options)
{
    if (EditCommands *existing = EditCommands::of(screen))
        return existing;
    return new EditCommands(screen, std::move(options));
}
