/*
 * Provides a numeric entry dialog, a floating numeric keypad, and askAmountByKeypad, which uses
 * the dialog to read a deposit amount. The CountEntry functions are pure text rules: each key
 * turns the old text into new text, limited by the number of decimals the mode allows. pressKey
 * applies these rules to keys from the on-screen buttons and from keystrokes in the field. confirm
 * parses the text and acts on it by mode: it applies a quantity or price to the current check row,
 * passes an amount to the deposit callback, or keeps a weight. The mode returns to 0 on hide, so
 * setMode must be called before each use.
 */
#include "sales/ui/countinput.h"

#include "ui/messages.h"
#include "sales/currentcheck.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace CountEntry {

// Maps a mode to its allowed decimals: modes 1 and 5 allow 3, modes 2 and 3 allow 2, and any other
// mode allows none.
int decimalsOf(int mode)
{
    switch (mode) {
    case 1:
    case 5:
        return 3;
    case 2:
    case 3:
        return 2;
    default:
        return 0;
    }
}

namespace {
// Counts the digits after the point: "12" gives -1, "12." gives 0, "1.25" gives 2.
int decimalsTyped(const QString &t)
{
    const qsizetype point = t.indexOf(u'.');
    return point < 0 ? -1 : int(t.size() - point - 1);
}
} // namespace

QString type(const QString &t, QChar c, int mode)
{
    const int n = decimalsOf(mode);
    if (c == u',')
        c = u'.';
    // Ignores every key once the text is at MaxLength or already has the allowed decimals. For
    // example, in mode 2, "1.25" followed by "3" stays "1.25".
    if (t.size() >= MaxLength || (decimalsTyped(t) >= 0 && decimalsTyped(t) >= n))
        return t;
    // Leading zeros collapse: "" or "0" plus "0" gives "0", while "10" plus "0" gives "100".
    if (c == u'0')
        return t.isEmpty() || t == QStringLiteral("0") ? QStringLiteral("0") : t + c;
    // A digit replaces a lone zero, so "0" plus "5" gives "5" and not "05".
    if (c >= u'1' && c <= u'9')
        return t == QStringLiteral("0") ? QString(c) : t + c;
    // A second point, or any point in a mode with no decimals, is ignored. A point on an empty or
    // zero field gives "0.".
    if (c == u'.') {
        if (t.contains(u'.') || n <= 0)
            return t;
        return t.isEmpty() || t == QStringLiteral("0") ? QStringLiteral("0.") : t + c;
    }
    // Letters and any other characters leave the text unchanged.
    return t;
}

QString typeDoubleZero(const QString &t, int mode)
{
    // Unlike type(), this does not check the decimals limit first; the branches below handle the
    // decimals themselves.
    if (t.size() >= MaxLength)
        return t;
    if (t.isEmpty() || t == QStringLiteral("0"))
        return QStringLiteral("0");
    const int decimals = decimalsTyped(t);
    // A whole number gets "00", or only "0" when a single character of room is left before
    // MaxLength.
    if (decimals < 0)
        return t + (MaxLength - t.size() >= 2 ? QStringLiteral("00") : QStringLiteral("0"));
    // Mode 1 pads to three decimals: "1." gives "1.00", "1.2" gives "1.200", "1.23" gives "1.230".
    // Mode 2 pads to two: "1." gives "1.00", "1.2" gives "1.20". Other modes leave text with a
    // point unchanged.
    if (mode == 1)
        return decimals <= 1 ? t + QStringLiteral("00") : decimals == 2 ? t + u'0' : t;
    if (mode == 2)
        return decimals == 0 ? t + QStringLiteral("00") : decimals == 1 ? t + u'0' : t;
    return t;
}

} // namespace CountEntry

TfmCountInput::TfmCountInput(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmCountInput"));
    setWindowTitle(QStringLiteral("Ввод количества"));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("edCount"));
    m_field->setAlignment(Qt::AlignRight);
    // The field is read-only so that every change goes through pressKey and the CountEntry rules.
    m_field->setReadOnly(true);
    m_field->setMaxLength(CountEntry::MaxLength);
    m_field->setContextMenuPolicy(Qt::NoContextMenu);
    QFont big = m_field->font();
    big.setPointSize(18);
    m_field->setFont(big);
    // A read-only line edit swallows Backspace and Delete itself; the dialog's rules must see them.
    m_field->installEventFilter(this);

    auto *pad = new QGridLayout;
    // Twelve keys fill a 3×4 grid row by row (i / 3 is the row, i % 3 the column), which leaves
    // column 3 free for the clear, back and OK buttons.
    const QStringList keys = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "00", "."};
    for (int i = 0; i < keys.size(); ++i) {
        auto *b = new QPushButton(keys.at(i), this);
        // The keypad buttons never take focus, so the focus stays on the field or dialog and
        // keystrokes keep going through the filter.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(56, 48);
        connect(b, &QPushButton::clicked, this, [this, k = keys.at(i)] { pressKey(k); });
        pad->addWidget(b, i / 3, i % 3);
    }
    auto *clear = new QPushButton(QStringLiteral("С"), this);
    clear->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    auto *back = new QPushButton(QStringLiteral("<-"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setMinimumHeight(100);
    for (QPushButton *b : {clear, back})
        b->setFocusPolicy(Qt::NoFocus);
    // The clear button sends the Cyrillic "С" string that pressKey tests for; a Latin "C" would
    // not clear.
    connect(clear, &QPushButton::clicked, this, [this] { pressKey(QStringLiteral("С")); });
    connect(back, &QPushButton::clicked, this, [this] { pressKey(QStringLiteral("<-")); });
    connect(m_ok, &QPushButton::clicked, this, &TfmCountInput::confirm);
    pad->addWidget(clear, 0, 3);
    pad->addWidget(back, 1, 3);
    pad->addWidget(m_ok, 2, 3, 2, 1);
    auto *cancel = new QPushButton(QStringLiteral("ОТМЕНА"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter always confirms, whichever button holds the focus.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_field);
    layout->addLayout(pad);
    layout->addWidget(cancel);
}

void TfmCountInput::setMode(int mode) { m_mode = mode; }

QString TfmCountInput::text() const { return m_field->text(); }
void TfmCountInput::setText(const QString &text) { m_field->setText(text); }

void TfmCountInput::clean()
{
    QString t = m_field->text();
    t.remove(u'\r').remove(u'\n').remove(u' ');
    m_field->setText(t);
}

void TfmCountInput::pressKey(const QString &key)
{
    const QString t = m_field->text();
    // Each key is dispatched by its string: "00", clear, backspace, and single characters. Any
    // other multi-character string changes nothing.
    if (key == QStringLiteral("00"))
        m_field->setText(CountEntry::typeDoubleZero(t, m_mode));
    else if (key == QStringLiteral("С"))
        m_field->clear();
    else if (key == QStringLiteral("<-"))
        m_field->setText(t.left(t.size() - 1));
    else if (key.size() == 1)
        m_field->setText(CountEntry::type(t, key.at(0), m_mode));
    // Every key ends with clean, so spaces and line breaks brought in by setText are stripped as
    // well.
    clean();
}

void TfmCountInput::keyPressEvent(QKeyEvent *event)
{
    // Enter moves the focus to OK and confirms, Escape cancels, and Backspace and Delete act as
    // the keypad's "<-" and "С".
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_ok->setFocus();
        confirm();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Backspace:
        pressKey(QStringLiteral("<-"));
        return;
    case Qt::Key_Delete:
        pressKey(QStringLiteral("С"));
        return;
    default:
        break;
    }
    // A typed Cyrillic "С" is a character like any other letter, not the keypad's clear key.
    if (event->text().size() == 1 && event->text() != QStringLiteral("С"))
        pressKey(event->text());
}

bool TfmCountInput::eventFilter(QObject *watched, QEvent *event)
{
    // Every key press on the field is handled by keyPressEvent and consumed, except Tab and
    // Backtab, which pass on so the focus can still move.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmCountInput::confirm()
{
    // An empty field counts as "0.00", which is zero. Outside weight mode that closes the dialog
    // as a cancel.
    const QString t = m_field->text().isEmpty() ? QStringLiteral("0.00") : m_field->text();
    const auto value = ::Quantity::parse(t);
    // A comma is refused even if Quantity::parse accepts it. type() turns commas into points, so
    // only setText can bring one in.
    if (!value || t.contains(u',')) {
        Messages::warning(CountInputTexts::BadFormat, this);
        return;
    }
    // A zero amount rejects the dialog in every mode except weight, where it simply fails the
    // check below.
    if (value->isZero() && m_mode != Weight) {
        reject();
        return;
    }
    switch (m_mode) {
    case Quantity:
    case Price:
        if (applyQuantityOrPrice(t))
            accept();
        return;
    case CashDeposit:
        // The deposit callback receives the value rounded to two decimals. The dialog accepts
        // whatever the callback returns, and also when no callback is set.
        if (m_deposit)
            m_deposit(value->rounded<2>());
        accept();
        return;
    case Weight:
        // A weight must exceed Quantity::fromUnits(1); any smaller value leaves the dialog open
        // without a message.
        if (*value > ::Quantity::fromUnits(1)) {
            m_weight = *value;
            accept();
        }
        return;
    default:
        // Mode 0, which hideEvent restores, and any mode not listed accept without using the
        // value.
        accept();
    }
}

bool TfmCountInput::applyQuantityOrPrice(const QString &value)
{
    // Without a current check there is nothing to change, and the dialog accepts.
    if (!m_check)
        return true;
    const int row = m_check->currentRow();
    CheckRefusals refusals;
    // The value is applied to the check's current row. Every refusal is shown in turn, and the
    // dialog accepts only when there were none.
    if (m_mode == Quantity)
        refusals = m_check->applyQuantity(row, *::Quantity::parse(value));
    else
        refusals = m_check->applyListPrice(row, Money::parse(value)->rounded<2>());
    for (const CheckRefusal &r : refusals)
        Messages::error(r.text, this);
    return refusals.isEmpty();
}

void TfmCountInput::hideEvent(QHideEvent *event)
{
    // Resets the mode on every hide, so a dialog shown again without setMode confirms through the
    // default branch.
    m_mode = 0;
    QDialog::hideEvent(event);
}

bool TfmCountInput::event(QEvent *event)
{
    // When this dialog becomes active, the floating keypad is closed if it is serving another
    // field, meaning its tag is non-zero.
    if (event->type() == QEvent::WindowActivate) {
        if (TfmNumKeyboard *keyboard = TfmNumKeyboard::instance(); keyboard && keyboard->servingTag())
            keyboard->closeKeyboard();
    }
    return QDialog::event(event);
}

// ---------------------------------------------------------------------------------------------

namespace {
// A QPointer becomes null when the keypad is destroyed, so instance() can create a new one instead
// of returning a dangling pointer.
QPointer<TfmNumKeyboard> theKeyboard;
}

// A tool window that stays on top, so the keypad floats over the main window.
TfmNumKeyboard::TfmNumKeyboard(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmNumKeyboard"));
    setWindowTitle(QStringLiteral("Клавиатура"));
    auto *grid = new QGridLayout(this);
    const QStringList keys = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "*"};
    for (int i = 0; i < keys.size(); ++i) {
        auto *b = new QPushButton(keys.at(i), this);
        b->setObjectName(QStringLiteral("btnKey") + QString::number(i));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(48, 44);
        if (keys.at(i) == QStringLiteral("*"))
            b->setToolTip(QStringLiteral("умножение"));
        // The keys only emit character; the listener decides what to do with each one. Because the
        // buttons never take focus, the target field keeps it.
        connect(b, &QPushButton::clicked, this, [this, k = keys.at(i)] { emit character(k); });
        grid->addWidget(b, i / 3, i % 3);
    }
    auto *clear = new QPushButton(QStringLiteral("C"), this);
    clear->setToolTip(QStringLiteral("очистить поле ввода"));
    clear->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    auto *back = new QPushButton(QStringLiteral("<-"), this);
    auto *esc = new QPushButton(QStringLiteral("Esc"), this);
    esc->setToolTip(QStringLiteral("закрыть"));
    for (QPushButton *b : {clear, back, esc})
        b->setFocusPolicy(Qt::NoFocus);
    connect(clear, &QPushButton::clicked, this, &TfmNumKeyboard::clearPressed);
    connect(back, &QPushButton::clicked, this, &TfmNumKeyboard::backspacePressed);
    connect(esc, &QPushButton::clicked, this, &TfmNumKeyboard::closeKeyboard);
    grid->addWidget(clear, 0, 3);
    grid->addWidget(back, 1, 3);
    grid->addWidget(esc, 2, 3, 2, 1);
}

// A keypad is created only when a main window is given. Without an argument this returns the
// existing keypad, or null if there is none.
TfmNumKeyboard *TfmNumKeyboard::instance(QWidget *mainWindow)
{
    if (!theKeyboard && mainWindow)
        theKeyboard = new TfmNumKeyboard(mainWindow);
    return theKeyboard;
}

void TfmNumKeyboard::showFor(QWidget *mainWindow)
{
    // A non-zero tag marks the keypad as serving, which is what the count dialog checks before
    // closing it.
    m_tag = 1;
    if (mainWindow)
        move(mainWindow->geometry().center() - rect().center());
    show();
}

void TfmNumKeyboard::closeKeyboard()
{
    // Hiding through Esc clears the tag, just as a window close does in closeEvent.
    m_tag = 0;
    hide();
}

void TfmNumKeyboard::keyPressEvent(QKeyEvent *event)
{
    // Key presses are forwarded as a signal, not handled here, so the listener receives keystrokes
    // typed while the keypad has focus.
    emit keyForwarded(event);
}

void TfmNumKeyboard::closeEvent(QCloseEvent *event)
{
    m_tag = 0;
    QDialog::closeEvent(event);
}

// The number-entry dialog in its deposit mode: the amount confirmed, empty when cancelled or 0.
QString askAmountByKeypad(QWidget *parent)
{
    TfmCountInput dialog(parent);
    dialog.setMode(TfmCountInput::CashDeposit);
    dialog.setWindowTitle(QStringLiteral("Внесение денег в кассу"));
    QString amount;
    // The callback only records the amount as text; its return value is not used by confirm. A
    // zero or cancelled entry never reaches it, so the result stays empty.
    dialog.setCashDeposit([&amount](Money sum) {
        amount = sum.toText();
        return true;
    });
    dialog.exec();
    return amount;
}
