/*
 * Reads DataMatrix codes typed in by a keyboard scanner and opens the marked-goods windows for the
 * engine. ScanReader filters every key event in the application and keeps those aimed at its own
 * dialog. It gathers printable characters into a ScanBuffer and emits codeEntered on Enter or
 * escapePressed on Escape. TfmQuerySerialNumber and TfmCountInputMarkGood each own a reader and
 * pass codes to MarkedGoods, setting the reader to drop keys while the engine works on a code.
 * ScreenMarkedChecks builds each dialog or check from its Context on demand and turns the modal
 * result into the engine's value.
 */
#include "sales/ui/markedgoodswindows.h"

#include "db/settingsstore.h"
#include "fiscal/checkprint.h"
#include "fiscal/fiscaldriver.h"
#include "marking/ui/codevalidationwindow.h"
#include "marking/ui/tspiotwaitwindow.h"
#include "sales/currentcheck.h"
#include "sales/ui/attributedialogs.h"
#include "sales/ui/countinput.h"
#include "sales/ui/fractionalsalewindow.h"
#include "ui/keyboardlayout.h"
#include "ui/messages.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// ---------------------------------------------------------------- keys of a scanning dialog

ScanReader::ScanReader(QDialog &dialog, KeyboardLayout *layout) : QObject(&dialog), m_dialog(dialog), m_layout(layout)
{
    // The filter sits on the application, not on the dialog, so keys are seen whichever child
    // widget has focus. The reader is the dialog's child and goes away with it.
    qApp->installEventFilter(this);
}

bool ScanReader::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses and shortcut overrides are of interest; every other event passes on
    // unchanged.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    // Keys aimed at widgets of any other window pass through untouched.
    if (!widget || widget->window() != &m_dialog)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Accepting the override keeps shortcuts such as button mnemonics from taking scanner
        // characters, so they arrive here as key presses.
        event->accept();
        return true;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    // While dropping, every key to this dialog is swallowed, Escape included.
    if (m_dropping)
        return true;
    // The layout watches each key so that current() can tell the buffer which layout the
    // characters were typed in.
    if (m_layout)
        m_layout->observe(*key);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter never presses a button: a scanner's late Enter must not close the dialog.
        if (m_buffer.isUnderWay()) {
            const QString code = m_buffer.takeScan();
            // The rest of a second scan that was on its way is dropped with the wait.
            m_dropping = true;
            // The nested loop runs for PauseMs. Keys arriving meanwhile re-enter this filter and
            // are swallowed because m_dropping is set, and only then is the first code emitted.
            QEventLoop wait;
            QTimer::singleShot(ScanBuffer::PauseMs, &wait, &QEventLoop::quit);
            wait.exec();
            m_dropping = false;
            emit codeEntered(code);
        }
        // An Enter with nothing collected is swallowed as well.
        return true;
    case Qt::Key_Escape:
        emit escapePressed();
        return true;
    // Backspace is swallowed so a collected code cannot be edited by hand.
    case Qt::Key_Backspace:
        return true;
    default:
        break;
    }
    const QString text = key->text();
    // Keys without printable text, such as arrows or function keys, are left for the dialog.
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    // Each character is stored with its layout and timestamp; without a layout object it is
    // treated as typed in English.
    m_buffer.add(text, m_layout ? m_layout->current() : KeyboardLayout::English, key->timestamp());
    return true;
}

// ---------------------------------------------------------------- "Отсканируйте DataMatrix"

TfmQuerySerialNumber::TfmQuerySerialNumber(MarkedGoods &goods, int markType, const QString &caption,
                                           const QString &name, KeyboardLayout *layout, QWidget *parent)
    : QDialog(parent), m_goods(goods)
{
    setWindowTitle(QStringLiteral("Отсканируйте DataMatrix"));
    // The "tag" property carries the mark type for whoever inspects the dialog.
    setProperty("tag", markType);
    setContextMenuPolicy(Qt::NoContextMenu);
    lblMarkType = new QLabel(caption, this);
    lblMarkType->setObjectName(QStringLiteral("lblMarkType"));
    lblMarkType->setStyleSheet(QStringLiteral("color: red"));
    lblMarkType->setAlignment(Qt::AlignCenter);
    lblGoodName = new QLabel(name, this);
    lblGoodName->setObjectName(QStringLiteral("lblGoodName"));
    lblGoodName->setToolTip(name);
    QFont f = lblGoodName->font();
    f.setBold(true);
    f.setItalic(true);
    lblGoodName->setFont(f);
    lblGoodName->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(QStringLiteral("Отсканируйте код DataMatrix с упаковки товара"), this);
    text->setAlignment(Qt::AlignCenter);
    auto *picture = new QLabel(QStringLiteral("▦"), this);
    QFont big = picture->font();
    big.setPointSize(big.pointSize() * 4);
    picture->setFont(big);
    picture->setAlignment(Qt::AlignCenter);
    btnCancel = new QPushButton(QStringLiteral("ОТМЕНА"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With no focus and no auto-default, neither Enter nor Tab can reach Cancel; only a click or
    // Escape cancels.
    btnCancel->setAutoDefault(false);
    btnCancel->setFocusPolicy(Qt::NoFocus);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(lblMarkType);
    layoutBox->addWidget(lblGoodName);
    layoutBox->addWidget(text);
    layoutBox->addWidget(picture);
    layoutBox->addWidget(btnCancel, 0, Qt::AlignCenter);
    layoutBox->setSizeConstraint(QLayout::SetFixedSize);

    // The reader is created after the widgets, and its signals drive the dialog from here on.
    m_reader = new ScanReader(*this, layout);
    connect(m_reader, &ScanReader::codeEntered, this, &TfmQuerySerialNumber::takeCode);
    connect(m_reader, &ScanReader::escapePressed, this, &QDialog::reject);
}

void TfmQuerySerialNumber::takeCode(const QString &code)
{
    // Keys arriving while the engine checks the code, possibly through its own windows, are
    // dropped rather than collected into the next code.
    m_reader->setDropping(true);
    const MarkedGoods::DialogStep step = m_goods.takeDialogCode(code);
    m_reader->setDropping(false);
    // Any other step keeps the dialog open for another scan.
    if (step == MarkedGoods::DialogStep::Added)
        accept();
}

// ---------------------------------------------------------------- removal of marked units

TfmCountInputMarkGood::TfmCountInputMarkGood(MarkedGoods &goods, const MarkedGoods::Removal &removal,
                                             KeyboardLayout *layout, QWidget *parent)
    : QDialog(parent), m_goods(goods), m_removal(removal)
{
    setWindowTitle(QStringLiteral("Изменить количество"));
    setProperty("tag", removal.markType);
    auto *attention = new QLabel(QStringLiteral("Внимание!!!"), this);
    attention->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    auto *rule = new QLabel(QStringLiteral("Изменение количества МАРКИРОВАННОГО товара в чеке возможно только в сторону "
                                           "УМЕНЬШЕНИЯ"),
                            this);
    rule->setWordWrap(true);
    auto *scan = new QLabel(QStringLiteral("Отсканируйте код DataMatrix с упаковки того экземпляра, который Вы желаете "
                                           "убрать из чека"),
                            this);
    scan->setWordWrap(true);
    auto *name = new QLabel(removal.name, this);
    name->setProperty("tag", removal.goodId);
    auto *markType = new QLabel(markedCaptionOf(removal.markType), this);
    // lblCount starts from the removal's count and is refreshed after every code.
    lblCount = new QLabel(QString::number(removal.count), this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    auto *close = new QPushButton(QStringLiteral("ЗАКРЫТЬ"), this);
    close->setAutoDefault(false);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *box = new QVBoxLayout(this);
    box->addWidget(attention);
    box->addWidget(rule);
    box->addWidget(scan);
    const QList<QPair<QString, QLabel *>> rows = {{QStringLiteral("Название товара:"), name},
                                                  {QStringLiteral("Тип маркировки:"), markType},
                                                  {QStringLiteral("Количество КМ в чеке:"), lblCount}};
    for (const auto &[caption, value] : rows) {
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(caption, this));
        line->addWidget(value, 1);
        box->addLayout(line);
    }
    box->addWidget(close, 0, Qt::AlignCenter);

    m_reader = new ScanReader(*this, layout);
    connect(m_reader, &ScanReader::codeEntered, this, &TfmCountInputMarkGood::takeCode);
    // Here a code also ends when typing pauses, so it does not need an Enter; both paths lead to
    // takeCode.
    connect(&m_reader->buffer(), &ScanBuffer::paused, this, &TfmCountInputMarkGood::takeCode);
    connect(m_reader, &ScanReader::escapePressed, this, &QDialog::reject);
}

void TfmCountInputMarkGood::takeCode(const QString &code)
{
    // Blank text, for example a pause after only spaces, is ignored.
    if (code.trimmed().isEmpty())
        return;
    m_reader->setDropping(true);
    const MarkedGoods::RemovalStep step = m_goods.removeUnit(m_removal, code);
    m_reader->setDropping(false);
    // The count is read back from m_removal after removeUnit, which is given that same object.
    lblCount->setText(QString::number(m_removal.count));
    if (step == MarkedGoods::RemovalStep::LineDeleted)
        done(LineDeleted);
}

// ---------------------------------------------------------------- the engine's windows

bool ScreenMarkedChecks::askSerialNumber(MarkedGoods &goods, int markType, const QString &caption, const QString &name)
{
    // The layout getter may be unset; the reader then gets nullptr and collects characters as
    // English.
    TfmQuerySerialNumber dialog(goods, markType, caption, name, m_context.layout ? m_context.layout() : nullptr,
                                m_context.parent);
    return dialog.exec() == QDialog::Accepted;
}

bool ScreenMarkedChecks::askFraction(CodeTables::OperationType operation, const QString &caption, TGoodInfo &good, PendingFraction &pending)
{
    TfmQueryFractionalCount dialog(operation, caption, good, pending, m_context.db, m_context.check, m_context.parent);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<Quantity> ScreenMarkedChecks::askWeight(const QString &caption)
{
    TfmCountInput dialog(m_context.parent);
    // Weight mode; a cancelled dialog gives nullopt instead of a quantity.
    dialog.setMode(TfmCountInput::Weight);
    dialog.setWindowTitle(caption);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.weight();
}

TspiotVerdict ScreenMarkedChecks::checkTspiot(TGoodInfo &good)
{
    const SettingsStore settings(m_context.db);
    // Settings are read afresh on every check; without a client factory a default-constructed
    // TspiotClient is used.
    TspiotCheck check(TspiotSettings::read(settings), m_context.tspiotClient ? m_context.tspiotClient() : TspiotClient());
    // The wait window lives for the whole of check.check and is destroyed when this method
    // returns.
    TspiotWaitWindow wait(check, m_context.parent);
    const int result = check.check(good);
    // The verdict joins the result code with the description and offline flag of the check's
    // result.
    return {result, check.result().Description, check.result().OfflineCheck};
}

FiscalStorageOutcome ScreenMarkedChecks::checkFiscalStorage(const FiscalStorageUnit &unit)
{
    // A missing slot and an empty slot are treated alike: an error through the prompt and a
    // default outcome.
    FiscalDriver *driver = m_context.driver ? m_context.driver->get() : nullptr;
    if (!driver) {
        m_context.prompt->error(CheckPrintTexts::noLink());
        return {};
    }
    return TfmCodeValidationProcess::check(*driver, *m_context.prompt, unit, m_context.parent);
}

std::optional<QString> ScreenMarkedChecks::askRecipe()
{
    TfmDispensing dialog(m_context.parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.recipe();
}

void ScreenMarkedChecks::showEmergencyMode(int result)
{
    // Without a showEmergency callback the call does nothing.
    if (m_context.showEmergency)
        m_context.showEmergency(MarkedGoodTexts::emergencyText(result), MarkedGoodTexts::emergencyHint(result));
}
