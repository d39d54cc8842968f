/*
 * Builds a two-list picker for units or mark types. The left list holds every candidate, with its
 * code and its plain text kept as item data. The right list is only a view of a UsedList, which
 * owns the chosen entries and which one is selected. The arrow buttons change the UsedList and
 * then rebuild the view from it, and a click in the view feeds its row back into the UsedList. The
 * database constructor delegates to the widget-building one and then loads the stored list, and
 * only a page built that way can save().
 */
#include "catalog/ui/choicelistpage.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Keeps the plain text apart from the shown text. With TextsWithCodes the shown string also
// carries the code ("шт  (0)"), and that string must not end up in the chosen list.
constexpr int TextRole = Qt::UserRole + 1;

} // namespace

ChoiceListPage::ChoiceListPage(QSqlDatabase db, Kind kind, QWidget *parent)
    : ChoiceListPage(kind, Candidates::Texts, parent)
{
    // A delegating constructor cannot initialise other members, so the database is set here,
    // before the stored list is read.
    m_db = db;
    setChosen(kind == Units ? ChoiceLists::usedUnits(db) : ChoiceLists::usedMarkTypes(db));
}

ChoiceListPage::ChoiceListPage(Kind kind, Candidates candidates, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    const bool units = kind == Units;
    m_left = new QListWidget(this);
    m_left->setObjectName(units ? QStringLiteral("lbAllUnits") : QStringLiteral("lbAllMarkTypes"));
    m_right = new QListWidget(this);
    m_right->setObjectName(units ? QStringLiteral("lbUsedUnits") : QStringLiteral("lbUsedMarkTypes"));
    for (const Choice &c : units ? ChoiceLists::allUnits() : ChoiceLists::allMarkTypes()) {
        auto *item = new QListWidgetItem(
            candidates == Candidates::TextsWithCodes ? QStringLiteral("%1  (%2)").arg(c.text).arg(c.code) : c.text, m_left);
        item->setData(Qt::UserRole, c.code);
        item->setData(TextRole, c.text);
    }
    // Selects the first candidate so that "→" works before any click.
    m_left->setCurrentRow(0);

    auto *add = new QPushButton(QStringLiteral("→"), this);
    add->setObjectName(units ? QStringLiteral("btnUnitAdd") : QStringLiteral("btnMarkTypeAdd"));
    auto *remove = new QPushButton(QStringLiteral("←"), this);
    remove->setObjectName(units ? QStringLiteral("btnUnitRemove") : QStringLiteral("btnMarkTypeRemove"));
    auto *arrows = new QVBoxLayout;
    arrows->addWidget(add);
    arrows->addWidget(remove);
    auto *layout = new QGridLayout(this);
    if (units) {
        auto *all = new QLabel(QStringLiteral("Все по ФФД 1.2"), this);
        all->setObjectName(QStringLiteral("lblAllUnits"));
        layout->addWidget(all, 0, 0);
    }
    auto *used = new QLabel(units ? QStringLiteral("Использовать в ПО") : QStringLiteral("Отображать в карточке товара"), this);
    used->setObjectName(units ? QStringLiteral("lblUsedUnits") : QStringLiteral("lblUsedMarkTypes"));
    layout->addWidget(used, 0, 2);
    layout->addWidget(m_left, 1, 0);
    layout->addLayout(arrows, 1, 1);
    layout->addWidget(m_right, 1, 2);
    connect(add, &QPushButton::clicked, this, &ChoiceListPage::addSelected);
    connect(remove, &QPushButton::clicked, this, &ChoiceListPage::removeSelected);
    // Keeps the UsedList selection in step with the user's clicks. showChosen() blocks this
    // signal, so a rebuild never writes back into it.
    connect(m_right, &QListWidget::currentRowChanged, this, [this](int row) { m_used.select(row); });
}

void ChoiceListPage::setChosen(const QList<Choice> &list)
{
    m_used = UsedList(list);
    m_used.select(0);
    showChosen();
}

void ChoiceListPage::showChosen()
{
    const QSignalBlocker quiet(m_right); // rebuilding the view must not move the list's selection
    m_right->clear();
    for (const Choice &c : m_used.entries())
        m_right->addItem(c.text);
    // Restores whatever row the UsedList now holds as selected, for example after an entry is
    // removed.
    m_right->setCurrentRow(m_used.selected());
}

void ChoiceListPage::addSelected()
{
    const QListWidgetItem *item = m_left->currentItem();
    if (!item)
        return;
    // Stores the plain text from TextRole and the code, for example "шт" and 0, never the display
    // string with the code.
    m_used.add({item->data(TextRole).toString(), item->data(Qt::UserRole).toInt()});
    showChosen();
}

void ChoiceListPage::removeSelected()
{
    // With nothing selected the row is -1, and the click is ignored.
    if (m_right->currentRow() < 0)
        return;
    m_used.remove(m_right->currentRow());
    showChosen();
}

CatalogOutcome ChoiceListPage::save()
{
    // Only the database constructor sets m_db. The other constructor leaves it
    // default-constructed, which is invalid.
    Q_ASSERT(m_db.isValid());
    return m_kind == Units ? ChoiceLists::saveUsedUnits(m_db, chosen()) : ChoiceLists::saveUsedMarkTypes(m_db, chosen());
}
