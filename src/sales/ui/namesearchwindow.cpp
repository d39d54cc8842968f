/*
 * Searches goods by name, with a group tree on the left and a result grid on the right. filter()
 * combines the text, the match mode, the whole-catalog flag and the current tree group into a
 * NameFilter, which search() hands to NameSearchModel. Typing restarts a 1.5 s single-shot timer,
 * while the radio buttons, the check box, the tree and the clear button search at once. m_building
 * mutes the tree and check-box handlers while the code itself sets those controls. Taking a good
 * calls the optional taker and emits taken without closing the window.
 */
#include "sales/ui/namesearchwindow.h"

#include "ui/messages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Shared by every window in the process: stored whenever the box toggles and put back into the box
// on each show.
bool countryShown = false; // remembered for the rest of the run
} // namespace

TfmGoodNameFind::TfmGoodNameFind(int mode, QWidget *parent, QSqlDatabase db, NameSearchCatalog *catalog)
    : QDialog(parent), m_mode(mode), m_db(db)
{
    setObjectName(QStringLiteral("fmGoodNameFind"));
    setWindowTitle(QStringLiteral("Поиск по названию"));
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("edFilter"));
    m_filter->setContextMenuPolicy(Qt::NoContextMenu);
    auto *clear = new QPushButton(QStringLiteral("X"), this);
    clear->setObjectName(QStringLiteral("btnClearFilter"));
    m_contains = new QRadioButton(QStringLiteral("входит в наименование "), this);
    m_starts = new QRadioButton(QStringLiteral("начинается с ... "), this);
    m_contains->setChecked(true);
    m_whole = new QCheckBox(QStringLiteral("по всей базе"), this);
    m_whole->setChecked(true);
    m_country = new QCheckBox(QStringLiteral("показывать страну происхождения товара"), this);
    // The box exists only in Sale mode; the other modes always show the country column (see
    // layOutColumns).
    m_country->setVisible(mode == Sale);
    m_model = new NameSearchModel(m_db, catalog, this);
    m_model->setHeaderLabels({QStringLiteral("Код (ID)"), QStringLiteral("Наименование"), QStringLiteral("Цена"),
                                        QStringLiteral("Вес."), QStringLiteral("Ед.изм."), QStringLiteral("Страна пр-ва"),
                                        mode == Sale ? QStringLiteral("Остаток") : QStringLiteral("Кол. уч.")});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridGoods"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // The grid's filter catches Tab (see eventFilter).
    m_grid->installEventFilter(this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    auto *close = new QPushButton(QStringLiteral("ЗАКРЫТЬ"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // Enter takes the good whichever button holds the focus.
    clear->setAutoDefault(false);
    close->setAutoDefault(false);
    m_filterTimer = new QTimer(this);
    m_filterTimer->setSingleShot(true);
    // Each text change restarts this timer, so five quick keystrokes lead to a single search 1500
    // ms after the last one.
    m_filterTimer->setInterval(1500);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Фильтр:"), this));
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(clear);
    filterRow->addWidget(m_contains);
    filterRow->addWidget(m_starts);
    filterRow->addWidget(m_whole);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_country);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(close);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(filterRow);
    rightLayout->addWidget(m_grid, 1);
    rightLayout->addLayout(buttons);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 4);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    // Width by mode: 905 for sale, 950 for price tags, 915 otherwise; the sale width changes later
    // with the country column.
    resize(mode == Sale ? 905 : mode == PriceTags ? 950 : 915, 600);

    connect(m_filter, &QLineEdit::textChanged, m_filterTimer, qOverload<>(&QTimer::start));
    connect(m_filterTimer, &QTimer::timeout, this, &TfmGoodNameFind::search);
    connect(clear, &QPushButton::clicked, this, [this] { m_filter->clear(); search(); });
    // Both buttons of the exclusive pair emit toggled, but only the newly checked one passes true,
    // so each switch searches once.
    connect(m_contains, &QRadioButton::toggled, this, [this](bool on) { if (on) search(); });
    connect(m_starts, &QRadioButton::toggled, this, [this](bool on) { if (on) search(); });
    connect(m_whole, &QCheckBox::toggled, this, [this](bool on) {
        // Muted while showEvent resets the box or while the tree handler unchecks it, so those
        // changes do not search again.
        if (m_building)
            return;
        // Checking the whole catalog moves the tree back to its root. That change also reaches the
        // tree handler, which searches too.
        if (on && m_tree->topLevelItemCount())
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
        search();
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_building || !item)
            return;
        // Picking a group other than the root (id 0) narrows the search to it, so "по всей базе"
        // is unchecked with its own handler muted.
        if (item->data(0, Qt::UserRole).toInt() != 0 && m_whole->isChecked()) {
            m_building = true;
            m_whole->setChecked(false);
            m_building = false;
        }
        search();
    });
    connect(m_country, &QCheckBox::toggled, this, [this](bool on) {
        countryShown = on;
        layOutColumns();
    });
    connect(m_ok, &QPushButton::clicked, this, &TfmGoodNameFind::take);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // A double-click takes a good only when the list has rows.
        if (index.isValid() && m_model->rowCount() > 0) {
            m_ok->setFocus();
            take();
        }
    });
}

void TfmGoodNameFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every show rebuilds the tree from the database and resets the controls with their handlers
    // muted; then a single search runs.
    m_building = true;
    buildTree();
    m_whole->setChecked(true);
    m_contains->setChecked(true);
    m_country->setChecked(countryShown);
    m_building = false;
    m_filter->setFocus();
    search();
}

void TfmGoodNameFind::buildTree()
{
    // The tree is built breadth-first: the queue starts with the root, and each item gets every
    // group whose parent equals its id.
    m_tree->clear();
    auto *root = new QTreeWidgetItem(QStringList{QStringLiteral("Номенклатура")});
    root->setData(0, Qt::UserRole, 0);
    m_tree->addTopLevelItem(root);
    const QList<NameSearch::Group> groups = NameSearch::groups(m_db);
    QList<QTreeWidgetItem *> queue{root};
    // An index loop is used because the queue grows while it is walked. A group with id 0 is
    // skipped since 0 is the root's id, and groups whose parent never appears in the tree are left
    // out.
    for (qsizetype i = 0; i < queue.size(); ++i) {
        const int id = queue.at(i)->data(0, Qt::UserRole).toInt();
        for (const NameSearch::Group &g : groups) {
            if (g.parent != id || g.id == 0)
                continue;
            auto *child = new QTreeWidgetItem(queue.at(i), QStringList{g.name});
            child->setData(0, Qt::UserRole, g.id);
            queue.append(child);
        }
        // Children are sorted by name once all of them are attached.
        queue.at(i)->sortChildren(0, Qt::AscendingOrder);
    }
    root->setExpanded(true);
    m_tree->setCurrentItem(root);
}

NameFilter TfmGoodNameFind::filter() const
{
    NameFilter f;
    f.text = m_filter->text();
    f.startsWith = m_starts->isChecked();
    f.wholeCatalog = m_whole->isChecked();
    const QTreeWidgetItem *item = m_tree->currentItem();
    // With no current item the filter asks for group 0, the root.
    f.groupId = item ? item->data(0, Qt::UserRole).toInt() : 0;
    return f;
}

void TfmGoodNameFind::setFilterText(const QString &text) { m_filter->setText(text); }
// Checking one radio button unchecks the other, and its toggled handler then searches.
void TfmGoodNameFind::setStartsWith(bool on) { (on ? m_starts : m_contains)->setChecked(true); }

void TfmGoodNameFind::selectGroup(int groupId)
{
    // Walks every item and selects the first one with that id; an unknown id leaves the current
    // item as it was.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == groupId) {
            m_tree->setCurrentItem(*it);
            return;
        }
    }
}

void TfmGoodNameFind::search()
{
    // Stopping the timer keeps a pending text change from searching a second time.
    m_filterTimer->stop();
    // On failure the model's error is shown to the user.
    if (!m_model->setFilter(filter())) {
        Messages::error(m_model->error(), this);
        return; // the list keeps its previous rows
    }
    layOutColumns();
    if (m_model->rowCount() > 0)
        setCurrentIndex(0);
}

void TfmGoodNameFind::layOutColumns()
{
    // Outside Sale mode the country column is always shown; in Sale mode it follows the check box.
    const bool country = m_mode != Sale || m_country->isChecked();
    // The weighed column is always hidden.
    m_grid->setColumnHidden(NameSearchModel::ColWeighed, true);
    m_grid->setColumnHidden(NameSearchModel::ColPrice, m_mode == StockDocument);
    m_grid->setColumnHidden(NameSearchModel::ColStock, m_mode != Sale);
    m_grid->setColumnHidden(NameSearchModel::ColCountry, !country);
    m_grid->setColumnWidth(NameSearchModel::ColUnit, 70);
    m_grid->setColumnWidth(NameSearchModel::ColStock, 70);
    m_grid->setColumnWidth(NameSearchModel::ColCountry, m_mode == StockDocument ? 95 : 100);
    m_grid->horizontalHeader()->setSectionResizeMode(NameSearchModel::ColName, QHeaderView::Stretch);
    // Only a visible sale window is resized: 1000 wide with the country column, 905 without it.
    if (m_mode == Sale && isVisible())
        resize(country ? 1000 : 905, height());
}

int TfmGoodNameFind::currentIndex() const
{
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void TfmGoodNameFind::setCurrentIndex(int row)
{
    m_grid->setCurrentIndex(m_model->index(row, NameSearchModel::ColName));
}

void TfmGoodNameFind::take()
{
    const int row = currentIndex();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const FoundGood good = m_model->good(row);
    // The taker is optional; the taker and the signal receive the same good, and the window stays
    // open for the next one.
    if (m_taker)
        m_taker(good);
    emit taken(good);
}

void TfmGoodNameFind::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Focus moves to OK first, as with a double-click, and Enter never reaches QDialog's
        // default handling.
        m_ok->setFocus();
        take();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfmGoodNameFind::eventFilter(QObject *watched, QEvent *event)
{
    // Tab in the grid sends focus back to the filter field and goes no further.
    if (watched == m_grid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        m_filter->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
