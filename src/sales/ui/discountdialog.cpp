/*
 * Runs the discount dialog around a DiscountEntry, which holds the mode and the typed values,
 * while the widgets only display them. Every input path (keypad buttons, the physical keyboard,
 * clicks or focus on a field, the radio buttons) calls the entry first and then refresh(), which
 * copies the entry's mode and both field texts back into the widgets. Each showing starts in
 * percent mode, each hiding resets the entry, and Enter accepts only when the entry answers Close.
 */
#include "sales/ui/discountdialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// --- TfmDiscount ---

TfmDiscount::TfmDiscount(CurrentCheck &check, DiscountLevel level, std::function<QString()> maxDiscountText,
                         QWidget *parent)
    : QDialog(parent)
    , m_entry(check, level, std::move(maxDiscountText), m_prompt)
{
    setObjectName(QStringLiteral("fmDiscount"));
    setWindowTitle(m_entry.caption());
    auto *group = new QGroupBox(QStringLiteral("  Задать скидку  "), this);
    auto *grid = new QGridLayout(group);
    m_percentRadio = new QRadioButton(QStringLiteral("Процентная скидка"), group);
    m_sumRadio = new QRadioButton(QStringLiteral("Суммовая скидка"), group);
    m_percentField = new QLineEdit(group);
    m_sumField = new QLineEdit(group);
    // The fields are read-only and have no context menu, so their text can change only through the
    // entry and refresh(), never by typing or pasting into the widget itself.
    for (QLineEdit *f : {m_percentField, m_sumField}) {
        f->setReadOnly(true);
        f->setAlignment(Qt::AlignRight);
        f->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // The dialog filters both fields so that a click or focus on a field switches the entry to
    // that field's mode.
    m_percentField->installEventFilter(this);
    m_sumField->installEventFilter(this);
    m_percentField->setObjectName(QStringLiteral("edPercent"));
    m_sumField->setObjectName(QStringLiteral("edSum"));
    grid->addWidget(m_percentRadio, 0, 0);
    grid->addWidget(m_percentField, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), group), 0, 2);
    grid->addWidget(m_sumRadio, 1, 0);
    grid->addWidget(m_sumField, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("руб."), group), 1, 2);
    connect(m_percentRadio, &QRadioButton::clicked, this, [this] { selectMode(DiscountMode::Percent); });
    connect(m_sumRadio, &QRadioButton::clicked, this, [this] { selectMode(DiscountMode::Sum); });

    auto *pad = new QGridLayout;
    const QStringList keys{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                           QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                           QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("0"), QStringLiteral("00")};
    // Keys are laid out three to a row by index: "0" (index 9) lands at row 3, column 0 and "00"
    // (index 10) at row 3, column 1, leaving column 2 of that row for the backspace key.
    for (int i = 0; i < keys.size(); ++i) {
        auto *b = new QPushButton(keys[i], this);
        // No keypad key takes the keyboard focus, so a tap leaves the focus where it was and
        // physical keys keep reaching keyPressEvent.
        b->setFocusPolicy(Qt::NoFocus);
        pad->addWidget(b, i / 3, i % 3);
        const QString key = keys[i];
        // A multi-character caption is fed one character at a time, so "00" reaches the entry
        // exactly as two taps on "0".
        connect(b, &QPushButton::clicked, this, [this, key] {
            for (QChar c : key)
                pressKey(c);
        });
    }
    auto *back = new QPushButton(QStringLiteral("←"), this);
    auto *clear = new QPushButton(QStringLiteral("С"), this);
    auto *enter = new QPushButton(QStringLiteral("↵"), this);
    auto *cancel = new QPushButton(QStringLiteral("ОТМЕНА"), this);
    for (QPushButton *b : {back, clear, enter, cancel})
        b->setFocusPolicy(Qt::NoFocus);
    pad->addWidget(back, 3, 2);
    pad->addWidget(clear, 0, 3);
    // Clear sits at the top of column 3, and Enter spans rows 1 to 3 below it as the tall key.
    pad->addWidget(enter, 1, 3, 3, 1);
    connect(back, &QPushButton::clicked, this, &TfmDiscount::pressBackspace);
    connect(clear, &QPushButton::clicked, this, &TfmDiscount::pressClear);
    connect(enter, &QPushButton::clicked, this, &TfmDiscount::pressEnter);
    // Cancel bypasses the entry; hideEvent then resets it.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(pad);
    layout->addWidget(cancel);
    // Brings the widgets in line with the entry's starting state before the first showing.
    refresh();
}

void TfmDiscount::selectMode(DiscountMode mode)
{
    m_entry.setMode(mode);
    refresh();
}

void TfmDiscount::pressKey(QChar key)
{
    m_entry.type(key);
    refresh();
}

void TfmDiscount::pressBackspace()
{
    m_entry.backspace();
    refresh();
}

void TfmDiscount::pressClear()
{
    m_entry.clearField();
    refresh();
}

void TfmDiscount::pressEnter()
{
    // Any other outcome keeps the dialog open so the value can be corrected.
    if (m_entry.enter() == DiscountEntry::Outcome::Close)
        accept();
}

void TfmDiscount::refresh()
{
    m_percentRadio->setChecked(m_entry.mode() == DiscountMode::Percent);
    m_sumRadio->setChecked(m_entry.mode() == DiscountMode::Sum);
    m_percentField->setText(m_entry.percentText());
    m_sumField->setText(m_entry.sumText());
}

bool TfmDiscount::eventFilter(QObject *watched, QEvent *event)
{
    // Entering a field chooses its mode, as entering its radio button does.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        if (watched == m_percentField)
            selectMode(DiscountMode::Percent);
        else if (watched == m_sumField)
            selectMode(DiscountMode::Sum);
    }
    return QDialog::eventFilter(watched, event);
}

void TfmDiscount::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: pressEnter(); return;
    case Qt::Key_Backspace: pressBackspace(); return;
    case Qt::Key_Delete: pressClear(); return;
    case Qt::Key_Escape: reject(); return;
    default: break;
    }
    // Any other key passes its first text character to the entry. Keys with no text, such as
    // arrows or function keys, are ignored.
    if (!event->text().isEmpty())
        pressKey(event->text().at(0));
}

void TfmDiscount::showEvent(QShowEvent *event)
{
    // The mode is forced to percent on every showing, whatever mode was last used.
    m_entry.setMode(DiscountMode::Percent);
    refresh();
    QDialog::showEvent(event);
}

void TfmDiscount::hideEvent(QHideEvent *event)
{
    // Accept and reject both hide the dialog, so the entry is cleared however the dialog closes.
    m_entry.reset();
    refresh();
    QDialog::hideEvent(event);
}
