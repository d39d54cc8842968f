/*
 * Creates one EditCommands per sales screen and routes that screen's clicks to the check-editing
 * rules. The constructor registers the object with the screen, then builds LineEdits,
 * DiscountCommands and SettlementAttributes over the screen's current check. It gives them
 * callbacks that open the dialogs defined here, and only after that wires buttons, menus and
 * labels to them. The rules stay inside those command objects. This code forwards input to them
 * and writes their answers back into labels and check marks. wireEditCommands returns the instance
 * a screen already has, so calling it a second time adds no second set of connections.
 */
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
    // Registration comes first so that EditCommands::of, and through it wireEditCommands, finds
    // this object from now on.
    screen.setEditCommands(this);
    CurrentCheck &check = *screen.check();
    m_lineEdits = std::make_unique<LineEdits>(check, m_options, screen.prompt());
    // The EntryApply argument is ignored, because the entry dialog writes quantity and price to
    // the check itself through setCheck.
    m_lineEdits->setEntryOpener([this](int mode, const QString &caption, const EntryApply &) {
        openEntryDialog(mode, caption);
    });
    m_lineEdits->setMarkedQuantityOpener([this](const MarkedQuantityRequest &r) {
        // A screen without a marked-goods component silently ignores the request.
        if (!m_screen.markedGoods())
            return;
        TfmCountInputMarkGood dialog(*m_screen.markedGoods(), {r.markType, r.name, r.goodId, r.codesCounted},
                                     m_screen.keyboardLayout(), &m_screen);
        dialog.exec();
    });
    m_lineEdits->setTaxRateAsker([this](const QString &label) { return TfmTaxRate::ask(label, &m_screen); });
    m_lineEdits->setNameAsker([this](const FreeLineNaming &current) { return TfmChangeName::ask(current, &m_screen); });
    // The discount rules get only a callback for opening the dialog, so they never build the
    // dialog widget themselves.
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
    // A generic lambda, so each button can take a slot lambda of a different type.
    const auto onClick = [this](QPushButton *b, auto slot) { connect(b, &QPushButton::clicked, this, slot); };
    const RegButtons &b = m_screen.buttons();
    onClick(b.cancelLine, [this] { m_lineEdits->removeLine(); });
    onClick(b.cancelCheck, [this] { m_lineEdits->cancelCheck(); });
    onClick(b.price, [this] { m_lineEdits->changePrice(m_screen.entryText()); });
    onClick(b.quantity, [this] { m_lineEdits->changeQuantity(m_screen.entryText()); });
    onClick(b.freePrice, [this] {
        // The entry line is cleared only when the free-price line succeeds, so a refused value
        // stays visible for correction.
        if (m_lineEdits->freePriceLine(m_screen.entryText()))
            m_screen.clearInput();
    });
    onClick(b.discountLine, [this] { m_discounts->giveLineDiscount(); });
    onClick(b.discountCheck, [this] { m_discounts->giveCheckDiscount(); });
    onClick(b.buyer, [this] { openBuyerDialog(); });
    onClick(b.recipient, [this] { openRecipientDialog(); });
    connect(&m_screen, &TfmReg::nameEditRequested, this, [this](int row) {
        // The requested row is made current first, because changeName acts on the current line.
        m_screen.check()->setCurrentRow(row);
        m_lineEdits->changeName();
    });
    // The grid menu is re-evaluated just before each showing, so it reflects the check at that
    // moment.
    connect(m_screen.gridMenu(), &QMenu::aboutToShow, this, &EditCommands::adjustGridMenu);
}

// The screen hides the tobacco items itself; the operation and the check discount decide the rest.
void EditCommands::adjustGridMenu()
{
    const auto state = DiscountCommands::contextMenuState(*m_screen.check());
    const RegMenuItems &items = m_screen.menuItems();
    // Each item is combined with its present visibility, so this code only hides items and never
    // shows one the screen has already hidden.
    items.gridCheckDiscount->setVisible(items.gridCheckDiscount->isVisible() && state.checkDiscountVisible);
    items.gridLineDiscount->setVisible(items.gridLineDiscount->isVisible() && state.lineDiscountVisible);
    items.gridChangePrice->setVisible(items.gridChangePrice->isVisible() && state.changePriceVisible);
}

// --- operation type ---

void EditCommands::wireOperation()
{
    for (QAction *a : m_screen.operationMenu()->actions())
        connect(a, &QAction::triggered, this, [this, code = a->data().toInt()] {
            m_attributes->changeOperation(code, OperationSource::MainMenu);
        });
    m_operationPopup = new QMenu(&m_screen);
    m_operationPopup->setObjectName(QStringLiteral("PMOperation"));
    // Relies on the operation codes running contiguously from Sale to ExpenseReturn; each one gets
    // a popup item named from CodeTables.
    for (int code = CodeTables::Sale; code <= CodeTables::ExpenseReturn; ++code)
        connect(m_operationPopup->addAction(CodeTables::operationName(code)), &QAction::triggered, this,
                [this, code] { m_attributes->changeOperation(code, OperationSource::PopupMenu); });
    // The two correction-check names are added to the popup as items but are never made visible.
    for (const QString &hidden : {QStringLiteral("Чек корр. прихода"), QStringLiteral("Чек корр. расхода")})
        m_operationPopup->addAction(hidden)->setVisible(false);
    // Both operation labels get the double-click filter and the right-click popup.
    for (QLabel *label : {m_screen.operationTypeLabel(), m_screen.operationCaptionLabel()}) {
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
        // A double-click on either label opens the operation dialog and is consumed there. Every
        // other event continues to its target.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- payment-method sign ---

void EditCommands::wirePaymentMethod()
{
    for (QAction *a : m_screen.paymentSignMenu()->actions())
        connect(a, &QAction::triggered, this, [this, a] { paymentMethodClicked(a); });
    // The label is redrawn on every headerChanged, so header changes made anywhere, including in
    // dialogs, show up here.
    connect(m_screen.check(), &CurrentCheck::headerChanged, this, &EditCommands::showPaymentMethod);
    showPaymentMethod();
}

void EditCommands::paymentMethodClicked(QAction *item)
{
    // isChecked() already reflects the toggle Qt applied on the click.
    m_attributes->paymentMethodClicked(item->data().toInt(), item->isChecked());
    showPaymentMethod();
}

void EditCommands::showPaymentMethod()
{
    const PaymentMethodView view = m_attributes->paymentMethodView();
    QLabel *label = m_screen.paymentSignLabel();
    label->setText(view.labelText);
    label->setToolTip(view.hint);
    label->setVisible(view.labelVisible);
    // The marks are set with the handlers detached, so setting them runs no rule.
    for (QAction *a : m_screen.paymentSignMenu()->actions()) {
        const QSignalBlocker blocker(a);
        a->setChecked(a->data().toInt() == view.tickedItem);
    }
}

// --- tax system ---

void EditCommands::wireTaxSystem()
{
    // Only codes that CodeTables allows get a handler; the other items in the main tax menu stay
    // unconnected.
    for (QAction *a : m_screen.menus().taxSystem->actions())
        if (const int code = a->data().toInt(); CodeTables::isAllowedTaxSystem(code))
            connect(a, &QAction::triggered, this, [this, code] { chooseTaxSystem(code); });
    m_taxPopup = new QMenu(&m_screen);
    m_taxPopup->setObjectName(QStringLiteral("PMTaxSystem"));
    // The names without VAT, in this order; the last one (ЕНВД) is never shown.
    for (const int code : {CodeTables::General, CodeTables::SimplifiedIncome, CodeTables::SimplifiedIncomeExpense,
                           CodeTables::Patent, CodeTables::Agricultural, CodeTables::Imputed}) {
        QAction *a = m_taxPopup->addAction(CodeTables::taxSystemName(code, false));
        connect(a, &QAction::triggered, this, [this, code] { chooseTaxSystem(code); });
    }
    // The item is hidden on every aboutToShow, which keeps the last one (Imputed) out of the popup
    // each time it opens.
    connect(m_taxPopup, &QMenu::aboutToShow, this, [this] { m_taxPopup->actions().last()->setVisible(false); });
    QLabel *label = m_screen.taxSystemLabel();
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(label, &QWidget::customContextMenuRequested, this, [this, label](const QPoint &pos) {
        m_taxPopup->popup(label->mapToGlobal(pos));
    });
}

void EditCommands::chooseTaxSystem(int code)
{
    // The label changes only when the attributes accept the code, so a refused choice leaves the
    // old text in place.
    if (m_attributes->chooseTaxSystem(code))
        showTaxSystem();
}

void EditCommands::showTaxSystem()
{
    QLabel *label = m_screen.taxSystemLabel();
    label->setText(m_attributes->taxSystemLabel());
    label->setStyleSheet(QLatin1String(TaxSystemColor));
    // The "tag" property holds the tax system code read back from the check header after the
    // change.
    label->setProperty("tag", m_screen.check()->header().taxSystem);
}

// --- document type, commission and agent's fee ---

void EditCommands::wireOtherMenuItems()
{
    const RegMenuItems &items = m_screen.menuItems();
    QAction *cash = items.cashCheck;
    // Each trigger sets the cash-check item back to checked, so a click can never leave it
    // unchecked.
    connect(cash, &QAction::triggered, cash, [cash] { cash->setChecked(true); });
    // The checkable action's new state is passed on unchanged as the on/off value.
    connect(items.commission, &QAction::triggered, this, [this](bool on) { m_attributes->setCommission(on); });
    connect(items.agentReward, &QAction::triggered, this, [this](bool on) { m_attributes->setAgentReward(on); });
}

// --- dialogs ---

void EditCommands::openEntryDialog(int mode, const QString &caption)
{
    // The entry dialog applies quantity and price to the current line itself.
    TfmCountInput dialog(&m_screen);
    dialog.setMode(mode);
    dialog.setWindowTitle(caption);
    // Giving the check makes modes 1 and 2 apply the confirmed value to its current line before
    // exec() returns.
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
    // The dialog opens on the header's current operation type.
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
    // With no email source configured, the recipient dialog receives an empty seller email.
    const QString sellerEmail = m_options.optionsEmail ? m_options.optionsEmail() : QString();
    TfmRecipient dialog(*m_attributes, m_screen.check()->header(), sellerEmail, &m_screen);
    dialog.exec();
}

EditCommands *wireEditCommands(TfmReg &screen)
{
    // Reads the options from the session database; when the screen is already wired they are built
    // anyway and then unused.
    return wireEditCommands(screen, EditOptions::fromSettings(screen.session().db()));
}

EditCommands *EditCommands::of(const TfmReg &screen) { return screen.editCommands(); }

EditCommands *wireEditCommands(TfmReg &screen, EditOptions options)
{
    // An existing instance is returned as it is, and the options passed in are dropped.
    if (EditCommands *existing = EditCommands::of(screen))
        return existing;
    return new EditCommands(screen, std::move(options));
}
