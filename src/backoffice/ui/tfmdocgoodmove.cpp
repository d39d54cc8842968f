/*
 * Shows and edits one stock document in a dialog. WorkingLineModel exposes the document's lines to
 * the grid: it reads them live from the StockDocument and sends typed quantities through the
 * document's setCell. TfmDocGoodMove builds the controls and routes the buttons, menu actions and
 * barcode field to the document's commands. After each command it redraws through showState or
 * afterLinesChanged. The document object is the one shared state, and the model holds only
 * references to it and to the prompt. fillList, clearList, addGood, addByBarcode and
 * deleteCurrentLine each do nothing on a posted document. Closing goes through mayClose, which may
 * save first, and then calls the document's closeList.
 */
#include "backoffice/ui/tfmdocgoodmove.h"

#include "backoffice/countsheet.h"
#include "backoffice/stocktexts.h"
#include "ui/htmlprint.h"
#include "backoffice/ui/partnerwindows.h"
#include "backoffice/ui/uiparts.h"
#include "catalog/grouptree.h"
#include "sales/goodsaddtexts.h"
#include "sales/goodslookup.h"
#include "sales/ui/namesearchwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// --- the lines ---

WorkingLineModel::WorkingLineModel(StockDocument &document, Prompt &prompt, QObject *parent)
    : QAbstractTableModel(parent), m_document(document), m_prompt(prompt)
{
}

// The rows live in the document, so nothing changes between begin and end; the reset only makes
// the views ask for every row and cell again.
void WorkingLineModel::reload()
{
    beginResetModel();
    endResetModel();
}

int WorkingLineModel::rowCount(const QModelIndex &parent) const
{
    // The count is read from the document on each call, so it is only stale until the next reload.
    return parent.isValid() ? 0 : int(m_document.lines().size());
}

int WorkingLineModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant WorkingLineModel::data(const QModelIndex &index, int role) const
{
    // Rows past the current end of the document's lines yield nothing, for example when a view
    // asks before a reload after the list shrank.
    if (!index.isValid() || index.row() >= m_document.lines().size())
        return {};
    const WorkingLine &line = m_document.lines().at(index.row());
    // Alignment is decided before the role filter below. Id and the first quantity are always
    // right-aligned; the second quantity is right-aligned only for an inventory.
    if (role == Qt::TextAlignmentRole && (index.column() == ColFirst || index.column() == ColId
                                          || (index.column() == ColSecond && m_document.kind() == DocKind::Inventory)))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case ColId: return line.goodId;
    case ColName: return line.name;
    case ColCountry: return line.country;
    case ColUnit: return line.unit;
    case ColFirst: return line.first;
    case ColSecond: return line.second;
    }
    // A column outside the enum gives an empty value.
    return {};
}

QVariant WorkingLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColId: return QStringLiteral("Код");
    case ColName: return StockTexts::ColumnName;
    case ColCountry: return StockTexts::ColumnCountry;
    case ColUnit: return StockTexts::ColumnUnit;
    // The two quantity titles come from the kind info, so they differ between document kinds.
    case ColFirst: return m_document.kindInfo().column5;
    case ColSecond: return m_document.kindInfo().column6;
    }
    return {};
}

Qt::ItemFlags WorkingLineModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The document decides per column whether typing is allowed; both quantity columns can be
    // read-only at once.
    if (index.column() == ColFirst && m_document.isEditable(StockDocument::Column::First))
        f |= Qt::ItemIsEditable;
    if (index.column() == ColSecond && m_document.isEditable(StockDocument::Column::Second))
        f |= Qt::ItemIsEditable;
    return f;
}

bool WorkingLineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only edit-role writes to the two quantity columns reach the document; all other writes are
    // refused.
    if (role != Qt::EditRole || !index.isValid() || (index.column() != ColFirst && index.column() != ColSecond))
        return false;
    const auto column = index.column() == ColFirst ? StockDocument::Column::First : StockDocument::Column::Second;
    // The value is passed as text, and the document does the parsing. The prompt shows the
    // result's message whether the value was accepted or not.
    const QuantityCell::Result r = m_document.setCell(index.row(), column, value.toString());
    m_prompt.show(r.message);
    if (r.accepted)
        emit dataChanged(index, index);
    return r.accepted;
}

// --- the window ---

TfmDocGoodMove::TfmDocGoodMove(QSqlDatabase db, DocKind kind, int documentId, const QString &userName, QWidget *parent,
                               const CatalogUi &ui)
    : QDialog(parent), m_db(db), m_ui(this, ui), m_document(db, kind, userName)
{
    setObjectName(QStringLiteral("fmDocGoodMove"));
    // A positive id opens that document, and any other id starts a new one. The controls are built
    // even when opening fails, and the failure is reported only after the window is set up.
    const CatalogOutcome opened = documentId > 0 ? m_document.openExisting(documentId) : m_document.openNew();
    m_open = opened.ok;
    m_caption = m_document.kindInfo().caption;
    setWindowTitle(m_caption);
    buildControls();
    showState();
    if (!m_open)
        m_ui.report(opened);
}

TfmDocGoodMove::~TfmDocGoodMove() = default;

void TfmDocGoodMove::buildControls()
{
    const DocKindInfo &kind = m_document.kindInfo();
    auto *menuBar = new QMenuBar(this);
    QMenu *actions = menuBar->addMenu(StockTexts::ActionsMenu);
    m_saveAction = actions->addAction(StockTexts::SaveAction, this, &TfmDocGoodMove::save);
    m_postAction = actions->addAction(StockTexts::PostAction, this, &TfmDocGoodMove::post);
    m_deleteAction = actions->addAction(StockTexts::DeleteAction, this, &TfmDocGoodMove::removeDocument);
    m_unpostAction = actions->addAction(StockTexts::UnpostAction, this, &TfmDocGoodMove::unpost);

    // The header: number, date, state and the supplier of a receipt.
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("edNumber"));
    m_number->setReadOnly(true);
    m_number->setToolTip(StockTexts::NumberHint);
    m_number->setContextMenuPolicy(Qt::NoContextMenu);
    m_number->setMaximumWidth(90);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("edDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setContextMenuPolicy(Qt::NoContextMenu);
    m_stateLabel = new QLabel(this);
    m_stateLabel->setObjectName(QStringLiteral("lblState"));
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("№"), this));
    header->addWidget(m_number);
    header->addWidget(new QLabel(QStringLiteral("от"), this));
    header->addWidget(m_date);
    header->addWidget(m_stateLabel);
    header->addStretch();

    m_supplierPanel = new QWidget(this);
    auto *supplierRow = new QHBoxLayout(m_supplierPanel);
    supplierRow->setContentsMargins(0, 0, 0, 0);
    m_supplier = new QLineEdit(m_supplierPanel);
    m_supplier->setObjectName(QStringLiteral("edSupplier"));
    m_supplier->setReadOnly(true);
    m_supplier->setContextMenuPolicy(Qt::NoContextMenu);
    auto *chooseSupplier = new QToolButton(m_supplierPanel);
    chooseSupplier->setObjectName(QStringLiteral("btnSupplier"));
    chooseSupplier->setText(QStringLiteral("..."));
    auto *clearSupplier = new QToolButton(m_supplierPanel);
    clearSupplier->setObjectName(QStringLiteral("btnSupplierClear"));
    clearSupplier->setText(QStringLiteral("×"));
    clearSupplier->setToolTip(StockTexts::SupplierClearHint);
    supplierRow->addWidget(new QLabel(StockTexts::SupplierLabel, m_supplierPanel));
    supplierRow->addWidget(m_supplier, 1);
    supplierRow->addWidget(chooseSupplier);
    supplierRow->addWidget(clearSupplier);
    // The supplier row is shown only for receipts.
    m_supplierPanel->setVisible(m_document.kind() == DocKind::Receipt);

    // Left: the group tree the list is filled from.
    m_groups = new GroupTreeModel(m_db, this);
    m_groups->setDragDropEnabled(false);
    m_groups->reload();
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("treeGroups"));
    m_tree->setHeaderHidden(true);
    m_tree->setModel(m_groups);
    // Group id 0 is expanded and made current, so a fill without any choice starts from it.
    m_tree->expand(m_groups->indexOfId(0));
    m_tree->setCurrentIndex(m_groups->indexOfId(0));
    m_subgroups = new QCheckBox(StockTexts::WithSubgroups, this);
    m_subgroups->setObjectName(QStringLiteral("chSubgroups"));
    m_subgroups->setChecked(true);
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_tree);
    leftLayout->addWidget(m_subgroups);

    // Right: the line tools, the grid.
    m_addLine = new QToolButton(this);
    m_addLine->setObjectName(QStringLiteral("btnAddLine"));
    m_addLine->setText(QStringLiteral("+"));
    m_addLine->setToolTip(StockTexts::AddLineHint);
    m_deleteLine = new QToolButton(this);
    m_deleteLine->setObjectName(QStringLiteral("btnDeleteLine"));
    m_deleteLine->setText(QStringLiteral("−"));
    m_deleteLine->setToolTip(StockTexts::DeleteLineHint);
    m_barcode = new QLineEdit(this);
    m_barcode->setObjectName(QStringLiteral("edBarcode"));
    m_barcode->setPlaceholderText(QStringLiteral("Штрихкод"));
    m_barcode->setContextMenuPolicy(Qt::NoContextMenu);
    auto *tools = new QHBoxLayout;
    tools->addWidget(m_addLine);
    tools->addWidget(m_deleteLine);
    tools->addWidget(m_barcode, 1);

    // The model gets the window's prompt so that a refused cell can explain itself.
    m_model = new WorkingLineModel(m_document, m_ui.prompt(), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridLines"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing a digit on a quantity cell start the editor straight away.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(WorkingLineModel::ColName, QHeaderView::Stretch);
    // The second quantity column is hidden when the kind gives it no title.
    m_grid->setColumnHidden(WorkingLineModel::ColSecond, kind.column6.isEmpty());
    m_grid->setColumnWidth(WorkingLineModel::ColId, 60);
    m_grid->setColumnWidth(WorkingLineModel::ColCountry, 110);
    m_grid->setColumnWidth(WorkingLineModel::ColUnit, 60);
    m_grid->setColumnWidth(WorkingLineModel::ColFirst, 90);
    // For a receipt the second column is 190 wide; for other kinds it is 90.
    m_grid->setColumnWidth(WorkingLineModel::ColSecond, m_document.kind() == DocKind::Receipt ? 190 : 90);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(tools);
    rightLayout->addWidget(m_grid);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);

    const auto button = [this](const char *name, const QString &text) { return UiParts::commandButton(this, name, text); };
    QPushButton *fill = m_fill = button("btnFill", StockTexts::FillButton);
    QPushButton *clear = m_clear = button("btnClear", StockTexts::ClearButton);
    QPushButton *print = m_print = button("btnPrint", StockTexts::PrintButton);
    // Printing the count sheet is offered only for inventories.
    print->setVisible(m_document.kind() == DocKind::Inventory);
    QPushButton *saveButton = m_save = button("btnSave", StockTexts::SaveButton);
    QPushButton *postButton = m_post = button("btnPost", StockTexts::PostButton);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(fill);
    buttons->addWidget(clear);
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(postButton);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(header);
    layout->addWidget(m_supplierPanel);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(980, 620);

    connect(fill, &QPushButton::clicked, this, &TfmDocGoodMove::fillList);
    connect(clear, &QPushButton::clicked, this, &TfmDocGoodMove::clearList);
    connect(print, &QPushButton::clicked, this, &TfmDocGoodMove::printList);
    connect(saveButton, &QPushButton::clicked, this, &TfmDocGoodMove::save);
    connect(postButton, &QPushButton::clicked, this, &TfmDocGoodMove::post);
    connect(chooseSupplier, &QToolButton::clicked, this, &TfmDocGoodMove::chooseSupplier);
    connect(clearSupplier, &QToolButton::clicked, this, &TfmDocGoodMove::clearSupplier);
    connect(m_addLine, &QToolButton::clicked, this, &TfmDocGoodMove::searchByName);
    connect(m_deleteLine, &QToolButton::clicked, this, &TfmDocGoodMove::deleteCurrentLine);
    // The field is emptied before the lookup, so the next scan starts clean even if the lookup
    // fails or opens a choice dialog.
    connect(m_barcode, &QLineEdit::returnPressed, this, [this] {
        const QString code = m_barcode->text();
        m_barcode->clear();
        addByBarcode(code);
    });
    // Every date the user picks goes straight into the document.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &date) { m_document.setDate(date); });
}

void TfmDocGoodMove::showState()
{
    const DocState state = m_document.state();
    // Editing needs an opened document that is not posted; every input control and save/post
    // command follows this one flag.
    const bool editable = m_open && state != DocState::Posted;
    m_number->setText(documentNumberText(m_document.number()));
    {
        const QSignalBlocker block(m_date);
        // The blocker stops the line above from writing back. A document without a valid date
        // therefore shows today's date, but that date is not stored until the user changes it.
        m_date->setDate(m_document.date().isValid() ? m_document.date() : QDate::currentDate());
    }
    m_stateLabel->setText(DocStates::name(state));
    // New is red, Saved blue, Posted green, and any other state black.
    const char *colour = state == DocState::New ? "red" : state == DocState::Saved ? "blue"
                       : state == DocState::Posted ? "green" : "black";
    m_stateLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(colour)));
    m_supplier->setText(m_document.supplierName());
    m_date->setEnabled(editable);
    m_supplierPanel->setEnabled(editable);
    m_tree->setEnabled(editable);
    m_subgroups->setEnabled(editable);
    m_addLine->setEnabled(editable);
    m_deleteLine->setEnabled(editable);
    m_barcode->setEnabled(editable);
    for (QPushButton *b : {m_fill, m_clear, m_save, m_post})
        b->setEnabled(editable);
    m_saveAction->setEnabled(editable);
    m_postAction->setEnabled(editable);
    // Delete is offered only for a saved document, and unpost only for a posted one.
    m_deleteAction->setEnabled(m_open && state == DocState::Saved);
    m_unpostAction->setEnabled(m_open && state == DocState::Posted);
    m_model->reload();
}

void TfmDocGoodMove::afterLinesChanged(int currentRow)
{
    m_model->reload();
    // The default of -1, or a row past the end, leaves the grid's current index as the reset made
    // it.
    if (currentRow >= 0 && currentRow < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(currentRow, WorkingLineModel::ColName));
}

// --- document commands ---

void TfmDocGoodMove::finishEdit()
{
    // Leaving the cell commits what its editor holds.
    const QModelIndex current = m_grid->currentIndex();
    // Setting the same index twice would not move the view off the cell, so the current index
    // passes through an invalid one first.
    m_grid->setCurrentIndex(QModelIndex());
    m_grid->setCurrentIndex(current);
}

void TfmDocGoodMove::save()
{
    if (m_document.isPosted())
        return;
    finishEdit();
    // documentChanged is emitted only when the outcome reports success; the state is redrawn
    // either way.
    if (m_ui.report(m_document.save()))
        emit documentChanged(m_document.id());
    showState();
}

void TfmDocGoodMove::post()
{
    if (m_document.isPosted())
        return;
    finishEdit();
    setWindowTitle(m_caption + StockTexts::PostingSuffix);
    // Excluding user input lets the posting caption paint while the user cannot start another
    // command during the post.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // shows the caption first
    const CatalogOutcome posted = m_document.post();
    setWindowTitle(m_caption);
    if (m_ui.report(posted))
        emit documentChanged(m_document.id());
    showState();
}

void TfmDocGoodMove::unpost()
{
    if (!m_document.isPosted())
        return;
    if (m_ui.report(m_document.unpost()))
        emit documentChanged(m_document.id());
    showState();
}

void TfmDocGoodMove::removeDocument()
{
    // The id is read before removal, so the signal carries the id the document had.
    const int id = m_document.id();
    if (!m_ui.report(m_document.remove(m_ui.prompt())))
        return;
    // m_closing makes mayClose skip its question. QDialog::reject is called directly, bypassing
    // this class's reject.
    m_closing = true;
    m_document.closeList();
    emit documentDeleted(id);
    QDialog::reject();
}

// --- lines ---

void TfmDocGoodMove::selectGroup(int groupId)
{
    const QModelIndex index = m_groups->indexOfId(groupId);
    if (index.isValid())
        m_tree->setCurrentIndex(index);
}

void TfmDocGoodMove::fillList()
{
    if (m_document.isPosted())
        return;
    FillSelection selection;
    // The fill uses the tree's current group and the subgroups box at the moment of the click.
    selection.groupId = GroupTreeModel::idOf(m_tree->currentIndex());
    selection.groupName = m_groups->tree().name(selection.groupId);
    selection.withSubgroups = m_subgroups->isChecked();
    QProgressDialog progress(this);
    progress.setWindowTitle(StockTexts::FillButton);
    progress.setCancelButtonText(QStringLiteral("Остановить"));
    progress.setWindowModality(Qt::WindowModal);
    // The progress dialog appears only if the fill runs longer than 500 ms.
    progress.setMinimumDuration(500);
    const auto step = [&progress](int done, int total) {
        // The bar is updated only at done = 0, 200, 400 and so on, but cancellation is checked at
        // every step; returning false asks the fill to stop.
        if (done % 200 == 0) {
            progress.setMaximum(total);
            progress.setValue(done);
        }
        return !progress.wasCanceled();
    };
    const CatalogOutcome filled = m_document.fill(selection, m_ui.prompt(), step);
    progress.reset();
    m_ui.report(filled);
    // After a fill the first row becomes current.
    afterLinesChanged(0);
}

void TfmDocGoodMove::clearList()
{
    if (m_document.isPosted())
        return;
    m_ui.report(m_document.clearLines());
    afterLinesChanged();
}

void TfmDocGoodMove::addGood(qint64 goodId)
{
    if (m_document.isPosted())
        return;
    Message message;
    // The returned row is empty when the good was not added; the message is shown either way.
    const auto row = m_document.addGood(goodId, &message);
    m_ui.prompt().show(message);
    if (row)
        afterLinesChanged(*row);
}

void TfmDocGoodMove::addByBarcode(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || m_document.isPosted())
        return;
    GoodsLookup lookup(m_db);
    QList<FoundGood> found = lookup.byBarcode(trimmed);
    // The weight-code lookup runs only when the plain barcode lookup found nothing and reported no
    // error.
    if (found.isEmpty() && lookup.error().isEmpty() && lookup.isWeightPrefix(trimmed))
        found = lookup.byWeightCode(WeightBarcode::parse(trimmed));
    // An error from either lookup ends the command with the open-failed message.
    if (!lookup.error().isEmpty()) {
        m_ui.prompt().error(StockTexts::OpenFailed);
        return;
    }
    if (found.isEmpty()) {
        m_ui.prompt().error(GoodsAddTexts::barcodeNotFound(trimmed));
        return;
    }
    int chosen = 0;
    // When several goods share the code, the user picks one from lines that start with each good's
    // id. Cancelling adds nothing.
    if (found.size() > 1) {
        QStringList names;
        for (const FoundGood &g : std::as_const(found))
            names << QString::number(g.id) + QStringLiteral("  ") + g.name;
        bool ok = false;
        const QString name = QInputDialog::getItem(this, QString(), QStringLiteral("По штрихкоду найдено несколько товаров:"),
                                                   names, 0, false, &ok);
        if (!ok)
            return;
        chosen = int(names.indexOf(name));
    }
    addGood(found.at(chosen).id);
}

void TfmDocGoodMove::deleteCurrentLine()
{
    if (m_document.isPosted()) {
        m_ui.prompt().error(StockTexts::PostedReadOnly);
        return;
    }
    const int row = m_grid->currentIndex().row();
    // No current row gives -1 and nothing is deleted.
    if (row < 0)
        return;
    m_ui.report(m_document.deleteLine(row));
    // Deleting row 4 of 5 leaves 4 rows, and qMin(4, 3) makes the new last row current. Deleting
    // the only row gives -1, which afterLinesChanged ignores.
    afterLinesChanged(qMin(row, m_model->rowCount() - 1));
}

void TfmDocGoodMove::searchByName()
{
    if (m_document.isPosted())
        return;
    // A search set through setGoodsSearch replaces the name search window.
    if (m_search) {
        m_search();
        return;
    }
    TfmGoodNameFind search(TfmGoodNameFind::StockDocument, this, m_db);
    // Each good taken in the search window is added, so several goods can be added from one
    // search.
    connect(&search, &TfmGoodNameFind::taken, this, [this](const FoundGood &good) { addGood(good.id); });
    m_ui.run(search);
}

void TfmDocGoodMove::chooseSupplier()
{
    if (m_document.isPosted())
        return;
    TfmPartners chooser(m_db, PartnerChooser::Supplier, this, m_ui.forChildren());
    // Nothing changes unless the chooser is accepted with a partner chosen.
    if (m_ui.run(chooser) != QDialog::Accepted || !chooser.chosen())
        return;
    m_document.setSupplier(chooser.chosen()->id, chooser.chosen()->nameFull.trimmed());
    m_supplier->setText(m_document.supplierName());
}

void TfmDocGoodMove::clearSupplier()
{
    // There is no posted check here; showState disables the panel holding this button whenever the
    // document is not editable.
    m_document.clearSupplier();
    m_supplier->setText(m_document.supplierName());
}

void TfmDocGoodMove::printList()
{
    // An empty list is refused with a message instead of printing an empty sheet.
    if (m_document.lines().isEmpty()) {
        m_ui.prompt().error(StockTexts::EmptyList);
        return;
    }
    const QString html = CountSheet::html(m_document);
    // A printer set through setSheetPrinter receives the HTML; otherwise HtmlPrint offers it next
    // to the print button.
    if (m_sheetPrinter)
        m_sheetPrinter(html);
    else
        HtmlPrint::offer(html, m_print, this);
}

// --- closing ---

bool TfmDocGoodMove::mayClose()
{
    // The window closes without asking when it is already closing, never opened, posted, or has
    // nothing unsaved.
    if (m_closing || !m_open || m_document.isPosted() || !m_document.hasUnsavedChanges())
        return true;
    finishEdit();
    // An injected question replaces the message box; the box defaults to Cancel, so Enter keeps
    // the window open.
    const QMessageBox::StandardButton answer = m_closeQuestion ? m_closeQuestion(StockTexts::SaveChanges) : [this] {
        QMessageBox box(QMessageBox::Question, QString(), StockTexts::SaveChanges,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Cancel);
        return QMessageBox::StandardButton(box.exec());
    }();
    if (answer == QMessageBox::Yes) {
        // After Yes, the window closes only if saving left nothing unsaved; a failed save keeps it
        // open.
        save();
        return !m_document.hasUnsavedChanges();
    }
    // No closes without saving, and Cancel, or any other answer, keeps the window open.
    return answer == QMessageBox::No;
}

void TfmDocGoodMove::reject()
{
    if (!mayClose())
        return;
    // m_closing is set before closeList, so any later mayClose call returns true at once.
    m_closing = true;
    m_document.closeList();
    QDialog::reject();
}
