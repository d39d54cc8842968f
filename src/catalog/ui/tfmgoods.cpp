/*
 * Catalog window: a group tree on the left and a filtered goods list on the right.
 * queryFromControls turns the whole-catalog box, the selected group, the filter text and the
 * starts/contains choice into a GoodsQuery, and refreshList applies it. Typing in the filter is
 * delayed by a single-shot timer. rebuildTree reloads the tree while keeping expansion and
 * selection, with m_quiet muting the tree-selection handler during the reload. Goods are edited
 * through TfmGoodEdit in runEditor. Deletes and drag-and-drop moves go through GoodsStore, and
 * their results pass through m_ui.report before the list or tree is reloaded. In whole-catalog
 * mode the current good's group is painted red in the tree.
 */
#include "catalog/ui/tfmgoods.h"

#include "catalog/catalogtexts.h"
#include "catalog/goodsstore.h"
#include "catalog/ui/groupdialogs.h"
#include "catalog/ui/tfmgoodedit.h"
#include "catalog/ui/tfmgoodsothersettings.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

// Paints one node of the tree red unless it is the selected one.
class GroupHighlightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Group id to paint red, -1 for none; set by showGoodGroup.
    int highlight = -1;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A selected node keeps its normal selected colours; only an unselected node with the
        // highlighted id turns red.
        if (highlight >= 0 && GroupTreeModel::idOf(index) == highlight && !(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text, Qt::red);
    }
};

// Builds both panes, wires them, then selects the root, expands it, opens the list and sets the
// highlight.
TfmGoods::TfmGoods(QSqlDatabase db, QWidget *parent, const CatalogUi &ui) : QDialog(parent), m_db(db), m_ui(this, ui)
{
    setObjectName(QStringLiteral("fmGoods"));
    setWindowTitle(CatalogTexts::CatalogCaption);

    m_groups = new GroupTreeModel(db, this);
    m_goods = new GoodListModel(db, this);

    // Left: the toolbar and the tree.
    auto *toolbar = new QToolBar(this);
    QAction *create = toolbar->addAction(QStringLiteral("Создать группу"));
    QAction *edit = toolbar->addAction(QStringLiteral("Редактировать группу"));
    QAction *remove = toolbar->addAction(QStringLiteral("Удалить группу"));
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("treeGroups"));
    m_tree->setHeaderHidden(true);
    m_tree->setModel(m_groups);
    m_highlight = new GroupHighlightDelegate(m_tree);
    m_tree->setItemDelegate(m_highlight);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    // Drags and drops in the tree are moves; the model reports finished drops through goodDropped
    // and groupDropped, connected below.
    m_tree->setDefaultDropAction(Qt::MoveAction);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(toolbar);
    leftLayout->addWidget(m_tree);

    // Right: the filter, the list and the buttons.
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("edFilter"));
    m_filter->setContextMenuPolicy(Qt::NoContextMenu);
    auto *clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("btnClearFilter"));
    clear->setText(QStringLiteral("×"));
    m_starts = new QRadioButton(CatalogTexts::FilterStarts, this);
    m_contains = new QRadioButton(CatalogTexts::FilterContains, this);
    m_contains->setChecked(true);
    m_whole = new QCheckBox(CatalogTexts::WholeCatalog, this);
    // Defaults: match anywhere in the name, across the whole catalog.
    m_whole->setChecked(true);
    m_filterTimer = new QTimer(this);
    m_filterTimer->setSingleShot(true);
    // Each edit restarts the single-shot timer, so the list reopens FilterDelayMs after the last
    // keystroke rather than on every key.
    m_filterTimer->setInterval(FilterDelayMs);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridGoods"));
    m_grid->setModel(m_goods);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setDragEnabled(true);
    // The list is a drag source only; its goods are dropped onto the tree's groups.
    m_grid->setDragDropMode(QAbstractItemView::DragOnly);
    m_grid->setDefaultDropAction(Qt::MoveAction);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(GoodListModel::ColName, QHeaderView::Stretch);
    m_grid->setColumnHidden(GoodListModel::ColTax, true);
    // Wheel events over the list are caught by eventFilter, which steps the current row.
    m_grid->viewport()->installEventFilter(this);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(clear);
    filterRow->addWidget(m_starts);
    filterRow->addWidget(m_contains);
    filterRow->addWidget(m_whole);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // With autoDefault off, Enter does not press these buttons.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *add = button("btnAdd", QStringLiteral("ДОБАВИТЬ"));
    QPushButton *copy = button("btnCopy", QStringLiteral("ДОБ. КОПИР."));
    QPushButton *change = button("btnEdit", QStringLiteral("ИЗМЕНИТЬ"));
    QPushButton *del = button("btnDelete", QStringLiteral("УДАЛИТЬ"));
    QPushButton *other = button("btnOther", QStringLiteral("Доп. установки"));
    QPushButton *close = button("btnClose", QStringLiteral("ЗАКРЫТЬ"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {add, copy, change, del})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(other);
    buttons->addWidget(close);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(filterRow);
    rightLayout->addWidget(m_grid);
    rightLayout->addLayout(buttons);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    connect(create, &QAction::triggered, this, &TfmGoods::createGroup);
    connect(edit, &QAction::triggered, this, &TfmGoods::editGroup);
    connect(remove, &QAction::triggered, this, &TfmGoods::deleteGroup);
    connect(add, &QPushButton::clicked, this, &TfmGoods::addGood);
    connect(copy, &QPushButton::clicked, this, &TfmGoods::copyGood);
    connect(change, &QPushButton::clicked, this, &TfmGoods::editGood);
    connect(del, &QPushButton::clicked, this, &TfmGoods::deleteGood);
    connect(other, &QPushButton::clicked, this, &TfmGoods::otherSettings);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            editGood();
    });
    // textEdited fires only for user edits, so clearing the field in code does not start the
    // timer.
    connect(m_filter, &QLineEdit::textEdited, m_filterTimer, qOverload<>(&QTimer::start));
    connect(m_filterTimer, &QTimer::timeout, this, [this] {
        refreshList();
        showGoodGroup();
    });
    // The pending timer is stopped first so a queued filter cannot fire after the field is
    // emptied.
    connect(clear, &QToolButton::clicked, this, [this] {
        m_filterTimer->stop();
        m_filter->clear();
        refreshList();
    });
    // Both radio buttons emit toggled on a switch; only the one turning on refreshes, so each
    // switch reopens the list once.
    connect(m_starts, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            refreshList();
    });
    connect(m_contains, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            refreshList();
    });
    // Turning the box on while a group is selected moves to the root, and the tree's
    // currentChanged handler then reopens the list. In every other case the list is reopened here
    // directly.
    connect(m_whole, &QCheckBox::toggled, this, [this](bool on) {
        if (on && selectedGroup() != 0)
            selectGroup(0); // the selection change reopens the list
        else
            refreshList();
    });
    // Picking a real group turns whole-catalog off with its signals blocked, so the checkbox
    // handler does not open the list a second time. Picking the root leaves the box as it is.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        if (m_quiet)
            return;
        if (GroupTreeModel::idOf(index) != 0 && m_whole->isChecked()) {
            const QSignalBlocker quiet(m_whole);
            m_whole->setChecked(false);
        }
        refreshList();
    });
    connect(m_tree, &QTreeView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int id = GroupTreeModel::idOf(m_tree->indexAt(pos));
        // Only real groups (id > 0) get the menu; the root and empty space get none.
        if (id <= 0)
            return;
        QMenu menu(this);
        QAction *operations = menu.addAction(CatalogTexts::GroupOperations);
        if (menu.exec(m_tree->viewport()->mapToGlobal(pos)) == operations)
            groupOperations(id);
    });
    // The drop is applied once the view has finished with it.
    connect(m_groups, &GroupTreeModel::goodDropped, this, &TfmGoods::dropGood, Qt::QueuedConnection);
    connect(m_groups, &GroupTreeModel::groupDropped, this, &TfmGoods::dropGroup, Qt::QueuedConnection);

    // Root is selected first, so the list opens for the whole catalog.
    rebuildTree(0);
    m_tree->expand(m_groups->indexOfId(0));
    refreshList();
    showGoodGroup();
    resize(1000, 640);
}

TfmGoods::~TfmGoods() = default;

// A negative id from idOf is reported as the root, 0.
int TfmGoods::selectedGroup() const
{
    const int id = GroupTreeModel::idOf(m_tree->currentIndex());
    return id < 0 ? 0 : id;
}

// Changing the tree's current node fires the currentChanged handler, which reopens the list unless
// m_quiet is set.
void TfmGoods::selectGroup(int id) { showGroup(m_tree, m_groups, id); }

// Returns 0 when the current row has no good.
qint64 TfmGoods::currentGoodId() const
{
    const GoodRecord *g = m_goods->good(m_grid->currentIndex().row());
    return g ? g->id : 0;
}

// Returns false, changing nothing, when the id is not among the loaded rows.
bool TfmGoods::setCurrentGood(qint64 id)
{
    const int row = m_goods->rowOfId(id);
    if (row < 0)
        return false;
    m_grid->setCurrentIndex(m_goods->index(row, GoodListModel::ColName));
    m_grid->scrollTo(m_grid->currentIndex());
    return true;
}

int TfmGoods::highlightedGroup() const { return m_highlight->highlight; }

GoodsQuery TfmGoods::queryFromControls() const
{
    GoodsQuery q;
    q.wholeCatalog = m_whole->isChecked();
    q.groupId = selectedGroup();
    q.filterText = m_filter->text();
    q.startsWith = m_starts->isChecked();
    return q;
}

// Any pending filter run is cancelled, since this refresh already uses the current text. A failed
// setQuery leaves the grid untouched. UniqueConnection keeps repeated calls from stacking
// duplicate showGoodGroup connections. The first row is made current before the first connect, so
// the initial highlight comes from the explicit showGoodGroup calls.
void TfmGoods::refreshList()
{
    m_filterTimer->stop();
    if (!m_goods->setQuery(queryFromControls()))
        return;
    if (m_goods->rowCount() > 0)
        m_grid->setCurrentIndex(m_goods->index(0, GoodListModel::ColName));
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfmGoods::showGoodGroup,
            Qt::UniqueConnection);
}

// The tree scrolls to the good's group in any mode, but the red mark is set only in whole-catalog
// mode. The viewport is repainted only when the highlighted id changed.
void TfmGoods::showGoodGroup()
{
    const GoodRecord *g = m_goods->good(m_grid->currentIndex().row());
    const int before = m_highlight->highlight;
    m_highlight->highlight = g && m_whole->isChecked() ? g->parent : -1;
    if (g) {
        const QModelIndex node = m_groups->indexOfId(g->parent);
        if (node.isValid())
            m_tree->scrollTo(node);
    }
    if (before != m_highlight->highlight)
        m_tree->viewport()->update();
}

// Expanded ids are collected before reload because the old indexes are invalid afterwards. m_quiet
// stays true until the end of the block, so the reload and reselection do not reopen the list. A
// selectId not in the tree falls back to the root.
void TfmGoods::rebuildTree(int selectId, bool expandSelected)
{
    const int before = selectedGroup();
    QList<int> expanded;
    for (int id : m_groups->tree().allIds())
        if (m_tree->isExpanded(m_groups->indexOfId(id)))
            expanded.append(id);
    const bool rootExpanded = m_tree->isExpanded(m_groups->indexOfId(0));
    {
        const QScopedValueRollback quiet(m_quiet, true);
        m_groups->reload();
        if (rootExpanded)
            m_tree->expand(m_groups->indexOfId(0));
        for (int id : std::as_const(expanded))
            m_tree->expand(m_groups->indexOfId(id));
        const QModelIndex index = m_groups->indexOfId(selectId);
        m_tree->setCurrentIndex(index.isValid() ? index : m_groups->indexOfId(0));
        if (expandSelected)
            m_tree->expand(m_tree->currentIndex());
        m_tree->scrollTo(m_tree->currentIndex());
    }
    // Another node selected: the list follows it as it follows a click.
    if (selectedGroup() != before) {
        if (selectedGroup() != 0 && m_whole->isChecked()) {
            const QSignalBlocker quiet(m_whole);
            m_whole->setChecked(false);
        }
        refreshList();
    }
}

// Rows are fetched until the wanted row is loaded or none remain, then clamped. For example, row
// 50 with 40 rows in all becomes row 39. An empty list gives -1 and leaves nothing current. The
// old scroll offset is then restored.
void TfmGoods::reopenKeepingPosition(int row)
{
    const int scroll = m_grid->verticalScrollBar()->value();
    m_goods->reload();
    while (m_goods->rowCount() <= row && m_goods->canFetchMore({}))
        m_goods->fetchMore({});
    row = qMin(row, m_goods->rowCount() - 1);
    if (row >= 0)
        m_grid->setCurrentIndex(m_goods->index(row, GoodListModel::ColName));
    m_grid->verticalScrollBar()->setValue(scroll);
}

// Add takes a new id from the store (0 when none is given) and the selected group. Copy and edit
// read the current good; a copy gets an empty barcode list instead of the stored one. A failed
// read shows an error before the editor opens. After a save that lands outside the filter nothing
// is reselected; otherwise the list is reopened on the saved good's group when a single group is
// shown, and the good made current.
void TfmGoods::runEditor(bool add, bool copy)
{
    GoodsStore store(m_db);
    TfmGoodEdit editor(m_db, add ? TfmGoodEdit::Add : TfmGoodEdit::Edit, this, m_ui.forChildren());
    editor.setCatalogFilter(m_filter->text());
    if (add) {
        const auto id = store.nextGoodId();
        const int parent = selectedGroup();
        editor.setNew(id.value_or(0), parent, m_groups->tree().name(parent));
    }
    if (copy || !add) {
        const qint64 current = currentGoodId();
        const auto good = store.read(current);
        const auto barcodes = add ? std::optional<QStringList>(QStringList()) : store.barcodes(current);
        if (!good || !barcodes) {
            m_ui.prompt().error(CatalogTexts::ReadFailed);
            return;
        }
        GoodRecord fields = *good;
        if (add) // a copy keeps the new id; its group's name is looked up among the groups
            fields.id = editor.idField()->text().toLongLong();
        editor.setGood(fields, m_groups->tree().name(good->parent), *barcodes);
    }
    if (m_ui.run(editor) != QDialog::Accepted || editor.savedOutsideFilter())
        return;
    if (!m_whole->isChecked() && selectedGroup() != editor.parentId())
        selectGroup(editor.parentId()); // reopens the list for that group
    else
        refreshList();
    setCurrentGood(editor.savedId());
    showGoodGroup();
}

void TfmGoods::addGood() { runEditor(true, false); }

void TfmGoods::copyGood()
{
    // Copy and edit need a current good; with none, nothing happens.
    if (currentGoodId() > 0)
        runEditor(true, true);
}

void TfmGoods::editGood()
{
    if (currentGoodId() > 0)
        runEditor(false, false);
}

// After a confirmed delete the list reopens one row up, but not above 0: deleting row 5 leaves row
// 4 current, and deleting row 0 leaves row 0.
void TfmGoods::deleteGood()
{
    const int row = m_grid->currentIndex().row();
    const GoodRecord *g = m_goods->good(row);
    if (!g || !m_ui.prompt().ask(CatalogTexts::deleteGood(g->name)))
        return;
    if (m_ui.report(GoodsStore(m_db).deleteGood(g->id)))
        reopenKeepingPosition(qMax(row - 1, 0));
}

void TfmGoods::createGroup()
{
    // The new group is created under the selected one, and the tree is rebuilt with the new group
    // selected.
    TfmGroupEdit dialog(m_db, 0, selectedGroup(), this, m_ui.forChildren());
    if (m_ui.run(dialog) == QDialog::Accepted)
        rebuildTree(int(dialog.groupId()));
}

void TfmGoods::editGroup()
{
    const int id = selectedGroup();
    if (id <= 0)
        return;
    TfmGroupEdit dialog(m_db, id, m_groups->tree().parentOf(id), this, m_ui.forChildren());
    if (m_ui.run(dialog) == QDialog::Accepted)
        rebuildTree(id);
}

void TfmGoods::deleteGroup()
{
    const int id = selectedGroup();
    if (id <= 0)
        return;
    const QString name = m_groups->tree().name(id);
    if (!m_ui.prompt().ask(CatalogTexts::deleteGroup(name)))
        return;
    GoodsStore store(m_db);
    // The parent is read before the delete so the tree can select and expand it afterwards; when
    // none is found the root is used.
    const int parent = store.parentOf(id).value_or(0);
    if (!m_ui.report(store.deleteGroup(id, name)))
        return;
    rebuildTree(parent, true);
}

void TfmGoods::groupOperations(int groupId)
{
    if (groupId <= 0)
        return;
    TfmGroupSettings dialog(m_db, groupId, m_groups->tree().name(groupId), this, m_ui.forChildren());
    if (m_ui.run(dialog) != QDialog::Accepted)
        return;
    // The operation may have changed goods in the list, so it is reopened on the same row before
    // the confirmation.
    reopenKeepingPosition(m_grid->currentIndex().row());
    m_ui.prompt().info(CatalogTexts::GroupOpDone);
}

void TfmGoods::otherSettings()
{
    TfmGoodsOtherSettings dialog(m_db, this, m_ui.forChildren());
    m_ui.run(dialog);
}

void TfmGoods::dropGood(qint64 goodId, int targetGroup)
{
    // The moved good may leave the shown group, so the list is reopened at the same row.
    if (m_ui.report(GoodsStore(m_db).moveGood(goodId, targetGroup)))
        reopenKeepingPosition(m_grid->currentIndex().row());
}

void TfmGoods::dropGroup(int groupId, int targetGroup)
{
    // The tree is rebuilt with the moved group selected under its new parent.
    if (m_ui.report(GoodsStore(m_db).moveGroup(groupId, targetGroup)))
        rebuildTree(groupId);
}

// A wheel step down (negative y) goes one row forward and a step up one row back. Past the last
// loaded row more rows are fetched, then the row is clamped. For example, at row 9 of 10 a step
// down fetches; with nothing new it stays at 9. The column is kept, and the event is consumed even
// when the list is empty, so the view never scrolls on its own.
bool TfmGoods::eventFilter(QObject *watched, QEvent *event)
{
    // A wheel step over the list moves the current row by one.
    if (watched == m_grid->viewport() && event->type() == QEvent::Wheel) {
        const int step = static_cast<QWheelEvent *>(event)->angleDelta().y() < 0 ? 1 : -1;
        int row = m_grid->currentIndex().row() + step;
        if (row >= m_goods->rowCount() && m_goods->canFetchMore({}))
            m_goods->fetchMore({});
        row = qBound(0, row, m_goods->rowCount() - 1);
        if (m_goods->rowCount() > 0)
            m_grid->setCurrentIndex(m_goods->index(row, qMax(m_grid->currentIndex().column(), 0)));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
