/*
 * Shows the stock documents of one kind whose dates fall within a from–to period, and opens the
 * document window to create or edit one. DocumentListModel holds the rows that DocumentList::read
 * returns and renders them as state, number and date, colouring the state. The kind radio buttons,
 * the two date edits and setKind all end in refresh(), which re-reads the rows and then re-selects
 * a row by document id or by position. openDocument runs a TfmDocGoodMove through m_ui and listens
 * to its documentChanged and documentDeleted signals to refresh the list while that window is
 * open.
 */
#include "backoffice/ui/tfmdocgoodmovelist.h"

#include "backoffice/stocktexts.h"
#include "backoffice/ui/uiparts.h"
#include "backoffice/ui/tfmdocgoodmove.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

// --- the rows ---

void DocumentListModel::setRows(const QList<DocumentListRow> &rows)
{
    // The whole list is replaced at once, so a model reset makes attached views drop any indexes
    // into the old rows.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// This is a linear scan that returns the first row with a matching id, or -1 when none matches,
// including when the list is empty.
int DocumentListModel::rowOf(int documentId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == documentId)
            return i;
    return -1;
}

// The model is a flat table, so a valid parent has no children.
int DocumentListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int DocumentListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant DocumentListModel::data(const QModelIndex &index, int role) const
{
    // This guards against an index that outlived the rows it pointed into.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DocumentListRow &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return DocStates::name(row.state);
        case 1: return documentNumberText(row.number);
        case 2: return row.date.toString(QStringLiteral("dd.MM.yyyy"));
        }
    }
    // A Saved state is drawn blue and a Posted state dark green; any other state keeps the view's
    // default colour.
    if (index.column() == 0 && role == Qt::ForegroundRole) {
        if (row.state == DocState::Saved)
            return QColor(Qt::blue);
        if (row.state == DocState::Posted)
            return QColor(Qt::darkGreen);
    }
    // Only Posted is also bold, so a posted row stands out in both colour and weight.
    if (index.column() == 0 && role == Qt::FontRole && row.state == DocState::Posted) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

QVariant DocumentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles follow the column order used in data().
    const QString titles[] = {StockTexts::ColumnState, StockTexts::ColumnNumber, StockTexts::ColumnDate};
    // Any section outside 0..2 gets an empty QVariant.
    return section >= 0 && section < 3 ? titles[section] : QVariant();
}

// --- the window ---

TfmDocGoodMoveList::TfmDocGoodMoveList(QSqlDatabase db, DocKind kind, const QString &userName, QWidget *parent,
                                       const CatalogUi &ui, const QDate &today)
    : QDialog(parent), m_db(db), m_ui(this, ui), m_kind(kind), m_user(userName)
{
    setObjectName(QStringLiteral("fmDocGoodMoveList"));
    auto *kindBox = new QGroupBox(StockTexts::KindBox, this);
    auto *kindLayout = new QVBoxLayout(kindBox);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < DocKinds::Count; ++i) {
        m_kinds[i] = new QRadioButton(DocKinds::info(i).radioTitle, kindBox);
        group->addButton(m_kinds[i], i);
        kindLayout->addWidget(m_kinds[i]);
    }
    // The starting kind is checked before idToggled is connected, so this does not trigger
    // setKind; the constructor calls setKind itself at the end.
    m_kinds[int(kind)]->setChecked(true);
    // The default period runs from one month before today up to today.
    m_from = new QDateEdit(today.addMonths(-1), this);
    m_to = new QDateEdit(today, this);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    }
    m_from->setObjectName(QStringLiteral("edFrom"));
    m_to->setObjectName(QStringLiteral("edTo"));
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(StockTexts::DateFrom, this));
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(StockTexts::DateTo, this));
    dates->addWidget(m_to);
    dates->addStretch();

    m_model = new DocumentListModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridDocuments"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    UiParts::installRowWheel(m_grid);

    const auto button = [this](const char *name, const QString &text) { return UiParts::commandButton(this, name, text); };
    QPushButton *create = button("btnNew", StockTexts::NewButton);
    QPushButton *open = button("btnOpen", StockTexts::OpenButton);
    QPushButton *cancel = button("btnCancel", StockTexts::CancelButton);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(create);
    buttons->addWidget(open);
    buttons->addStretch();
    buttons->addWidget(cancel);

    auto *left = new QVBoxLayout;
    left->addWidget(kindBox);
    left->addLayout(buttons);
    auto *right = new QVBoxLayout;
    right->addLayout(dates);
    right->addWidget(m_grid, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(640, 460);

    // idToggled fires for the button being unchecked as well as the one being checked; only the
    // checked one switches the kind. The button id is its loop index, which is cast directly to
    // DocKind.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            setKind(DocKind(id));
    });
    // Every date change re-reads the list with the new period.
    connect(m_from, &QDateEdit::dateChanged, this, [this] { refresh(); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { refresh(); });
    connect(create, &QPushButton::clicked, this, &TfmDocGoodMoveList::newDocument);
    connect(open, &QPushButton::clicked, this, &TfmDocGoodMoveList::openCurrent);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            openCurrent();
    });
    // This sets the caption and loads the first rows.
    setKind(kind);
}

void TfmDocGoodMoveList::setKind(DocKind kind)
{
    m_kind = kind;
    // Checking only when unchecked stops recursion when this is reached from idToggled, where the
    // button is already checked.
    if (!m_kinds[int(kind)]->isChecked())
        m_kinds[int(kind)]->setChecked(true);
    setWindowTitle(DocKinds::info(kind).listCaption);
    refresh();
}

int TfmDocGoodMoveList::currentDocumentId() const
{
    // With no current index the row is -1, so the method returns 0, which means no document.
    const int row = m_grid->currentIndex().row();
    return row >= 0 && row < m_model->rowCount() ? m_model->rows().at(row).id : 0;
}

void TfmDocGoodMoveList::refresh(int documentId, int row)
{
    QString error;
    // On a read failure an error is shown and the model keeps its previous rows.
    const auto rows = DocumentList::read(m_db, m_kind, m_from->date(), m_to->date(), &error);
    if (!rows) {
        m_ui.prompt().error(StockTexts::OpenFailed);
        return;
    }
    m_model->setRows(*rows);
    // For example, refresh(42) selects the row of document 42. If that document is no longer
    // listed, or the defaults (-1, -1) are used, qBound moves the row into 0..rowCount-1; row -1
    // therefore lands on the first row.
    int target = documentId > 0 ? m_model->rowOf(documentId) : -1;
    if (target < 0)
        target = qBound(0, row, m_model->rowCount() - 1);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(target, 0));
}

// Id 0 asks the document window for a new document.
void TfmDocGoodMoveList::newDocument() { openDocument(0); }

void TfmDocGoodMoveList::openCurrent()
{
    const int id = currentDocumentId();
    // Only a positive id opens anything, so pressing open with an empty grid does nothing.
    if (id > 0)
        openDocument(id);
}

void TfmDocGoodMoveList::openDocument(int documentId)
{
    TfmDocGoodMove window(m_db, m_kind, documentId, m_user, this, m_ui.forChildren());
    // When the window reports that it is not open, nothing is run and the list is left as it is.
    if (!window.isOpen())
        return;
    // The row is taken before the window runs so that a deletion can land on the row above the
    // removed one. Deleting at row 5 refreshes with row 4; deleting at row 0 gives -1, which is
    // clamped to 0.
    const int row = m_grid->currentIndex().row();
    connect(&window, &TfmDocGoodMove::documentChanged, this, [this, &window](int id) {
        // A document dated outside the period widens it, so the list can move to it.
        const QDate date = window.document().date();
        // The blockers keep the dateChanged connections from firing a refresh of their own, so
        // only the single refresh(id) below runs.
        const QSignalBlocker from(m_from), to(m_to);
        if (date.isValid() && date < m_from->date())
            m_from->setDate(date);
        if (date.isValid() && date > m_to->date())
            m_to->setDate(date);
        refresh(id);
    });
    connect(&window, &TfmDocGoodMove::documentDeleted, this, [this, row] { refresh(-1, row - 1); });
    // The optional hook can prepare the window before it runs.
    if (m_setup)
        m_setup(window);
    m_ui.run(window);
}
