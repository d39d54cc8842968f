#include "catalog/ui/choicelistpage.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void fill(QListWidget *list, const QList<Choice> &choices)
{
    for (const Choice &c : choices) {
        auto *item = new QListWidgetItem(c.text, list);
        item->setData(Qt::UserRole, c.code);
    }
}

} // namespace

ChoiceListPage::ChoiceListPage(QSqlDatabase db, Kind kind, QWidget *parent) : QWidget(parent), m_db(db), m_kind(kind)
{
    m_left = new QListWidget(this);
    m_left->setObjectName(QStringLiteral("lstAll"));
    m_right = new QListWidget(this);
    m_right->setObjectName(QStringLiteral("lstUsed"));
    fill(m_left, kind == Units ? ChoiceLists::allUnits() : ChoiceLists::allMarkTypes());
    fill(m_right, kind == Units ? ChoiceLists::usedUnits(db) : ChoiceLists::usedMarkTypes(db));
    if (m_left->count())
        m_left->setCurrentRow(0);
    auto *add = new QToolButton(this);
    add->setObjectName(QStringLiteral("btnAdd"));
    add->setArrowType(Qt::RightArrow);
    auto *remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("btnRemove"));
    remove->setArrowType(Qt::LeftArrow);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(add);
    arrows->addWidget(remove);
    arrows->addStretch();
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(kind == Units ? QStringLiteral("Все по ФФД 1.2") : QString(), this), 0, 0);
    layout->addWidget(new QLabel(kind == Units ? QStringLiteral("Использовать в ПО")
                                               : QStringLiteral("Отображать в карточке товара"),
                                 this),
                      0, 2);
    layout->addWidget(m_left, 1, 0);
    layout->addLayout(arrows, 1, 1);
    layout->addWidget(m_right, 1, 2);
    connect(add, &QToolButton::clicked, this, &ChoiceListPage::addSelected);
    connect(remove, &QToolButton::clicked, this, &ChoiceListPage::removeSelected);
}

QList<Choice> ChoiceListPage::chosen() const
{
    QList<Choice> list;
    for (int i = 0; i < m_right->count(); ++i)
        list.append({m_right->item(i)->text(), m_right->item(i)->data(Qt::UserRole).toInt()});
    return list;
}

void ChoiceListPage::addSelected()
{
    const QListWidgetItem *item = m_left->currentItem();
    if (!item)
        return;
    QList<Choice> list = chosen();
    const int at = ChoiceLists::addChoice(list, {item->text(), item->data(Qt::UserRole).toInt()});
    if (at == m_right->count())
        fill(m_right, {list.at(at)});
    m_right->setCurrentRow(at);
}

void ChoiceListPage::removeSelected()
{
    const int row = m_right->currentRow();
    if (row < 0)
        return;
    delete m_right->takeItem(row);
    if (m_right->count())
        m_right->setCurrentRow(qMax(row - 1, 0));
}

CatalogOutcome ChoiceListPage::save()
{
    return m_kind == Units ? ChoiceLists::saveUsedUnits(m_db, chosen()) : ChoiceLists::saveUsedMarkTypes(m_db, chosen());
}
