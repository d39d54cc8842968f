/*
 * Builds two dialogs for a check line: one lists the good's available batches in a grid where rows
 * are ticked and amounts typed, the other takes a customs declaration number. The batch dialog
 * keeps all of its state in a PortionChoice loaded at construction. Each tick or typed amount goes
 * to that choice, and showRows then rebuilds the whole grid from the choice's rows. On OK, confirm
 * asks the choice for an outcome and either closes the dialog or keeps it open with a message. The
 * number dialog closes only when DeclarationNumber::accept takes the typed text.
 */
#include "backoffice/ui/portionwindows.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Grid column order; ColCount doubles as the number of columns, and the hidden ColRecord cell
// carries each row's record id as text.
enum PortionGridColumn { ColChosen, ColDocument, ColDeclaration, ColAvailable, ColTake, ColRecord, ColCount };
}

TfmAvailablePortions::TfmAvailablePortions(QSqlDatabase db, qint64 goodId, const QString &lineQuantity,
                                           const QList<HandPortion> &hand, QWidget *parent, const CatalogUi &ui)
    : QDialog(parent), m_ui(this, ui), m_choice(db, goodId), m_lineQuantity(lineQuantity), m_hand(hand)
{
    setObjectName(QStringLiteral("fmAvailablePortions"));
    setWindowTitle(PortionTexts::Caption);
    auto named = [this](const char *name, const QString &text = QString()) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    m_name = named("lblName");
    m_country = named("lblCountry");
    m_listLabel = named("lblPortions", PortionTexts::ListLabel);
    m_total = named("lblTotal");
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(PortionTexts::GoodLabel, this), 0, 0);
    top->addWidget(m_name, 0, 1);
    top->addWidget(new QLabel(PortionTexts::CountryLabel, this), 1, 0);
    top->addWidget(m_country, 1, 1);
    top->setColumnStretch(1, 1);

    m_grid = new QTableWidget(0, ColCount, this);
    m_grid->setObjectName(QStringLiteral("gridPortions"));
    m_grid->setHorizontalHeaderLabels({QString(), PortionTexts::DocumentColumn, PortionTexts::DeclarationColumn,
                                       PortionTexts::AvailableColumn, PortionTexts::TakeColumn, QString()});
    m_grid->verticalHeader()->hide();
    // The header is two row-heights tall.
    m_grid->horizontalHeader()->setMinimumHeight(2 * m_grid->verticalHeader()->defaultSectionSize());
    m_grid->setWordWrap(true);
    // The tick column is just wider than a row is tall.
    m_grid->setColumnWidth(ColChosen, m_grid->verticalHeader()->defaultSectionSize() + 3);
    m_grid->setColumnWidth(ColDocument, 180);
    m_grid->setColumnWidth(ColDeclaration, 200);
    m_grid->setColumnWidth(ColAvailable, 100);
    m_grid->setColumnWidth(ColTake, 100);
    m_grid->setColumnHidden(ColRecord, true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing any key starts an edit, but only cells flagged ItemIsEditable accept one. showRows
    // sets that flag only on the Take cell of a chosen row.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(PortionTexts::TotalLabel, this));
    totalRow->addWidget(m_total);
    totalRow->addStretch();
    QPushButton *ok = nullptr;
    auto *buttons = dialogButtons(this, PortionTexts::OkButton, PortionTexts::CloseButton, &ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_listLabel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(totalRow);
    layout->addLayout(buttons);
    resize(660, 360);

    connect(ok, &QPushButton::clicked, this, &TfmAvailablePortions::confirm);
    // The tick item is not user-checkable (showRows gives it only ItemIsEnabled), so this click
    // handler is the only way a tick changes.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == ColChosen)
            toggle(row);
    });
    // While showRows fills the grid, m_showing is true, so the texts it writes are not sent back
    // to the choice as edits.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_showing && item->column() == ColTake)
            m_choice.setAmount(item->row(), item->text());
    });

    // A failed load is reported, but the dialog still opens and shows whatever rows the choice
    // holds.
    if (!m_choice.load(hand))
        m_ui.prompt().error(PortionTexts::ReadFailed);
    showRows();
}

void TfmAvailablePortions::showRows()
{
    // Must be set before the first setItem so the itemChanged handler ignores the rebuild.
    m_showing = true;
    const QList<PortionRow> &rows = m_choice.rows();
    if (!m_choice.goodFound()) {
        m_name->setText(PortionTexts::NoData);
        m_country->setText(PortionTexts::NoData);
    } else {
        m_name->setText(m_choice.goodName());
        m_country->setText(m_choice.countryName());
    }
    // Every cell is replaced on each call; the table deletes the items it replaces.
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const PortionRow &p = rows.at(r);
        auto *chosen = new QTableWidgetItem;
        chosen->setFlags(Qt::ItemIsEnabled); // the tick is drawn; a click on it toggles the row
        chosen->setCheckState(p.chosen ? Qt::Checked : Qt::Unchecked);
        // UserRole holds "1" or "0" alongside the check state.
        chosen->setData(Qt::UserRole, p.chosen ? QStringLiteral("1") : QStringLiteral("0"));
        m_grid->setItem(r, ColChosen, chosen);
        // These three texts fill ColDocument through ColAvailable in order; c == 2 is the
        // Available column, which is right-aligned like the numbers in Take.
        const QStringList texts{p.documentText(), p.declaration, p.available.toText()};
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts.at(c));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, ColDocument + c, item);
        }
        auto *take = new QTableWidgetItem(p.amount);
        // The amount can be edited only on a chosen row.
        take->setFlags(p.chosen ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QFont bold = take->font();
        bold.setBold(true);
        take->setFont(bold);
        take->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(r, ColTake, take);
        m_grid->setItem(r, ColRecord, new QTableWidgetItem(QString::number(p.recordId)));
    }
    const bool any = !rows.isEmpty();
    // The grid is disabled when the good was not found or has no batches.
    m_grid->setEnabled(m_choice.goodFound() && any);
    // The red "no portions" caption appears only when the good exists but has no batches.
    if (m_choice.goodFound() && !any) {
        m_listLabel->setText(PortionTexts::NoPortions);
        m_listLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    }
    const Quantity total = m_choice.total();
    // A total above zero is shown in green. Zero or less shows "0.000" in red.
    m_total->setText(total > Quantity() ? total.toText() : QStringLiteral("0.000"));
    m_total->setStyleSheet(total > Quantity() ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
    if (any)
        m_grid->setCurrentCell(0, ColDocument);
    m_showing = false;
}

void TfmAvailablePortions::toggle(int row)
{
    m_choice.toggle(row);
    // showRows moves the cursor to row 0, so the row is taken first and restored afterwards. qMax
    // turns "no current row" (-1) into row 0.
    const int current = m_grid->currentRow();
    showRows();
    m_grid->setCurrentCell(qMax(current, 0), ColDocument);
}

void TfmAvailablePortions::setAmount(int row, const QString &text)
{
    if (m_choice.setAmount(row, text)) {
        // Blocks itemChanged so writing the text does not pass the same amount to the choice a
        // second time. The cell is updated only when the choice accepted the text.
        const QSignalBlocker block(m_grid);
        m_grid->item(row, ColTake)->setText(text);
    }
}

void TfmAvailablePortions::confirm()
{
    // The grid is redrawn from the choice right after confirm, whatever the outcome.
    const PortionChoice::Outcome out = m_choice.confirm(m_lineQuantity, m_hand);
    showRows();
    if (out.kind == PortionChoice::Outcome::Unchanged) {
        accept();
        return;
    }
    // On Refused the dialog stays open; a row of 0 or more puts the cursor on that row's Take
    // cell.
    if (out.kind == PortionChoice::Outcome::Refused) {
        m_ui.prompt().show(out.message);
        if (out.row >= 0)
            m_grid->setCurrentCell(out.row, ColTake);
        return;
    }
    // Any other outcome replaces the hand list and sets m_changed; callers read both through
    // hand() and changed() after exec.
    m_hand = out.hand;
    m_changed = true;
    accept();
}

// --- the declaration number ---

TfmDeclareNumber::TfmDeclareNumber(QWidget *parent, const CatalogUi &ui) : QDialog(parent), m_ui(this, ui)
{
    setObjectName(QStringLiteral("fmDeclareNumber"));
    setWindowTitle(PortionTexts::DeclarationCaption);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edNumber"));
    // The edit has no context menu.
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    QPushButton *ok = nullptr;
    auto *buttons = dialogButtons(this, PortionTexts::OkButton, PortionTexts::CloseButton, &ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());
    connect(ok, &QPushButton::clicked, this, &TfmDeclareNumber::confirm);
}

void TfmDeclareNumber::confirm()
{
    // On rejection the message is shown and the dialog stays open.
    const DeclarationNumber::Result r = DeclarationNumber::accept(m_edit->text());
    if (!r.accepted) {
        m_ui.prompt().show(r.message);
        return;
    }
    // The caller reads the accepted value through number().
    m_number = r.number;
    accept();
}
