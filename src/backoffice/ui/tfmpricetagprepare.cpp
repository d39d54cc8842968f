/*
 * Builds a list of goods for price tags and prints it or saves it as PDF in a chosen format. The
 * list itself lives in PriceTagList (m_list), which is opened on db. Each action (fill, add,
 * remove, clear) changes m_list and then calls reload, which copies m_list's rows into
 * PriceTagListModel for the grid. Both print and exportPdf go through chooseFormat, which runs a
 * TfmPriceTagSizeSelect that is created once and kept, and then build a PriceTagJob from the
 * chosen format and copies, the organisation options and the model's rows. The list is emptied
 * when the window opens and discarded exactly once on closing, either in done() or in the
 * destructor, with m_closed as the guard. Good picking and file choosing are replaceable
 * functions, so a caller can bypass the dialogs.
 */
#include "backoffice/ui/tfmpricetagprepare.h"

#include "backoffice/ui/pricetagprint.h"
#include "sales/ui/namesearchwindow.h"
#include "settings/company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

// ---------------------------------------------------------------------------------------------
// PriceTagListModel
// ---------------------------------------------------------------------------------------------

void PriceTagListModel::setRows(const QList<PriceTagRow> &rows)
{
    // Each reload swaps in the whole row list, so a reset is used rather than row-level signals.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// This is a flat table with seven columns.
int PriceTagListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int PriceTagListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 7; }

QVariant PriceTagListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PriceTagRow &row = m_rows.at(index.row());
    // The position column is centred and the code and price are right-aligned; the other columns
    // use the view's default alignment.
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == 0)
            return int(Qt::AlignCenter);
        if (index.column() == 1 || index.column() == 3)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    // Column 0 is a 1-based position computed from the row index, not stored data, so row 0 shows
    // 1.
    case 0: return index.row() + 1;
    case 1: return row.goodId;
    case 2: return row.name;
    case 3: return row.price;
    case 4: return row.unit;
    case 5: return row.country;
    case 6: return row.barcode;
    default: return {};
    }
}

QVariant PriceTagListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The titles are built once. For a section past the end, value() gives an empty string.
    static const QStringList titles = {QStringLiteral("№"),     QStringLiteral("Код"),     QStringLiteral("Наименование товара"),
                                       QStringLiteral("Цена"),  QStringLiteral("Ед.изм."), QStringLiteral("Страна пр-ва"),
                                       QStringLiteral("ШК")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titles.value(section);
    // Vertical headers and other roles get nothing; unlike DocumentListModel, these are not passed
    // on to the base class.
    return {};
}

// ---------------------------------------------------------------------------------------------
// TfmPriceTagSizeSelect
// ---------------------------------------------------------------------------------------------

TfmPriceTagSizeSelect::TfmPriceTagSizeSelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPriceTagSizeSelect"));
    setWindowTitle(PriceTagTexts::FormatCaption);
    m_sheet = new QCheckBox(QStringLiteral("лист А4"), this);
    m_sheet->setObjectName(QStringLiteral("chSheet"));
    m_labels = new QCheckBox(QStringLiteral("этикетки"), this);
    m_labels->setObjectName(QStringLiteral("chLabels"));
    m_sheetSizes = new QGroupBox(this);
    auto *sheetLayout = new QVBoxLayout(m_sheetSizes);
    // There is one radio button per sheet format code from FirstSheet to LastSheet inclusive, so a
    // button's list index is its code minus FirstSheet. Sibling radio buttons in one group box are
    // mutually exclusive.
    for (int code = PriceTagFormat::FirstSheet; code <= PriceTagFormat::LastSheet; ++code) {
        auto *b = new QRadioButton(PriceTagFormat::sizeText(code), m_sheetSizes);
        sheetLayout->addWidget(b);
        m_sheetButtons << b;
    }
    m_labelSizes = new QGroupBox(this);
    auto *labelLayout = new QGridLayout(m_labelSizes);
    for (int code = PriceTagFormat::FirstLabel; code <= PriceTagFormat::LastLabel; ++code) {
        const int i = code - PriceTagFormat::FirstLabel;
        auto *b = new QRadioButton(PriceTagFormat::sizeText(code), m_labelSizes);
        // Three rows per column: for example i = 4 goes to row 1, column 1, so six codes fill two
        // columns.
        labelLayout->addWidget(b, i % 3, i / 3); // two columns
        m_labelButtons << b;
    }
    m_copies = new QLineEdit(this);
    m_copies->setObjectName(QStringLiteral("edCopies"));
    // The validator accepts 0 to 4 digits, so the field may be left empty; copiesOf later turns
    // the text into a number.
    m_copies->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), m_copies));
    m_copies->setContextMenuPolicy(Qt::NoContextMenu);
    m_copies->setText(QStringLiteral("1"));
    m_copiesRow = new QWidget(this);
    auto *copiesLayout = new QHBoxLayout(m_copiesRow);
    copiesLayout->setContentsMargins(0, 0, 0, 0);
    copiesLayout->addWidget(new QLabel(QStringLiteral("Число копий"), m_copiesRow));
    copiesLayout->addWidget(m_copies);
    QPushButton *ok = nullptr;
    QHBoxLayout *buttons = dialogButtons(this, QStringLiteral("ОК"), QStringLiteral("ОТМЕНА"), &ok);
    // Only OK is connected here, to accept.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *columns = new QHBoxLayout;
    auto *sheetColumn = new QVBoxLayout;
    sheetColumn->addWidget(m_sheet);
    sheetColumn->addWidget(m_sheetSizes);
    sheetColumn->addStretch();
    auto *labelColumn = new QVBoxLayout;
    labelColumn->addWidget(m_labels);
    labelColumn->addWidget(m_labelSizes);
    labelColumn->addWidget(m_copiesRow);
    labelColumn->addStretch();
    columns->addLayout(sheetColumn);
    columns->addLayout(labelColumn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Exactly one of the two boxes is ticked: ticking or unticking one sets the other.
    connect(m_sheet, &QCheckBox::toggled, this, [this](bool on) { setSheet(on); });
    connect(m_labels, &QCheckBox::toggled, this, [this](bool on) { setSheet(!on); });
    // The dialog starts with the A4 sheet chosen.
    setSheet(true);
}

void TfmPriceTagSizeSelect::setSheet(bool sheet)
{
    // The setChecked calls below emit toggled, which calls back into setSheet. The flag makes
    // those nested calls return at once. For example, ticking labels calls setSheet(false), and
    // then unticking the sheet box re-enters and stops here.
    if (m_switching)
        return;
    m_switching = true;
    m_sheet->setChecked(sheet);
    m_labels->setChecked(!sheet);
    m_sheetSizes->setEnabled(sheet);
    m_labelSizes->setEnabled(!sheet);
    m_copiesRow->setVisible(!sheet);
    // Choosing the sheet chooses "60 x 75", choosing labels "30 x 20".
    (sheet ? m_sheetButtons.at(1) : m_labelButtons.at(0))->setChecked(true);
    // The flag is cleared only after both boxes and both size groups are consistent.
    m_switching = false;
}

void TfmPriceTagSizeSelect::chooseSheet(int sizeIndex)
{
    // setSheet first checks its default size; the given index then overrides it, while an
    // out-of-range index leaves the default.
    setSheet(true);
    if (sizeIndex >= 0 && sizeIndex < m_sheetButtons.size())
        m_sheetButtons.at(sizeIndex)->setChecked(true);
}

void TfmPriceTagSizeSelect::chooseLabels(int sizeIndex, const QString &copies)
{
    setSheet(false);
    if (sizeIndex >= 0 && sizeIndex < m_labelButtons.size())
        m_labelButtons.at(sizeIndex)->setChecked(true);
    m_copies->setText(copies);
}

int TfmPriceTagSizeSelect::formatCode() const
{
    // Only the buttons of the ticked mode are searched. The first checked one is turned into a
    // code by codeOf, and PriceTagFormat::Cancelled is returned when none is checked.
    const bool sheet = m_sheet->isChecked();
    const QList<QRadioButton *> &buttons = sheet ? m_sheetButtons : m_labelButtons;
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked())
            return PriceTagFormat::codeOf(sheet, i);
    }
    return PriceTagFormat::Cancelled;
}

// The copies are worked out together with the current format code, so the text is read in the
// light of sheet or label mode.
int TfmPriceTagSizeSelect::copies() const { return PriceTagFormat::copiesOf(formatCode(), m_copies->text()); }

// ---------------------------------------------------------------------------------------------
// TfmPriceTagPrepare
// ---------------------------------------------------------------------------------------------

namespace {

// This is the default GoodPicker. Each good the search emits through taken is passed to take, so
// several goods can be added during one search. Capturing take by reference holds because exec()
// blocks until the search closes.
void pickByNameSearch(QWidget *parent, QSqlDatabase db, const std::function<void(qint64)> &take)
{
    TfmGoodNameFind search(TfmGoodNameFind::PriceTags, parent, db);
    search.okButton()->setText(QStringLiteral("ДОБАВИТЬ"));
    QObject::connect(&search, &TfmGoodNameFind::taken, &search, [&take](const FoundGood &good) { take(good.id); });
    search.exec();
}

QLineEdit *plainEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

} // namespace

TfmPriceTagPrepare::TfmPriceTagPrepare(QSqlDatabase db, QWidget *parent, const CatalogUi &ui)
    : QDialog(parent), m_db(db), m_ui(this, ui), m_list(db), m_pickGood(pickByNameSearch)
{
    setObjectName(QStringLiteral("fmPriceTagPrepare"));
    setWindowTitle(PriceTagTexts::Caption);

    // "  Организация  "
    auto *company = new QGroupBox(QStringLiteral("  Организация  "), this);
    m_useName = new QRadioButton(QStringLiteral("Наименование"), company);
    m_useFullName = new QRadioButton(QStringLiteral("Полное наименование"), company);
    m_companyName = plainEdit(company, QStringLiteral("edCompanyName"));
    m_companyFullName = plainEdit(company, QStringLiteral("edCompanyFullName"));
    m_inn = plainEdit(company, QStringLiteral("edInn"));
    auto *innBox = new QCheckBox(QStringLiteral("печатать в ценнике"), company);
    auto *innLabel = new QLabel(QStringLiteral("ИНН"), company);
    m_salesPoint = plainEdit(company, QStringLiteral("edSalesPointInfo"));
    m_salesPointBox = new QCheckBox(QStringLiteral("печатать в ценнике"), company);
    m_salesPointBox->setObjectName(QStringLiteral("chSalesPoint"));
    auto *companyLayout = new QGridLayout(company);
    companyLayout->addWidget(m_useName, 0, 0);
    companyLayout->addWidget(m_companyName, 0, 1, 1, 2);
    companyLayout->addWidget(m_useFullName, 1, 0);
    companyLayout->addWidget(m_companyFullName, 1, 1, 1, 2);
    companyLayout->addWidget(innLabel, 2, 0);
    companyLayout->addWidget(m_inn, 2, 1);
    companyLayout->addWidget(innBox, 2, 2);
    companyLayout->addWidget(new QLabel(QStringLiteral("Точка продаж"), company), 3, 0);
    companyLayout->addWidget(m_salesPoint, 3, 1);
    companyLayout->addWidget(m_salesPointBox, 3, 2);
    // The INN row is created and filled but kept hidden.
    for (QWidget *w : std::initializer_list<QWidget *>{innLabel, m_inn, innBox})
        w->hide();
    m_useName->setChecked(true);
    m_companyFullName->setEnabled(false);
    m_salesPoint->setEnabled(false);
    // toggled fires on both radio buttons' changes, so exactly one of the two name edits stays
    // editable.
    connect(m_useName, &QRadioButton::toggled, this, [this](bool on) {
        m_companyName->setEnabled(on);
        m_companyFullName->setEnabled(!on);
    });
    // The sales point text can be edited only while its print box is ticked; it starts disabled.
    connect(m_salesPointBox, &QCheckBox::toggled, m_salesPoint, &QWidget::setEnabled);

    // " Условия отбора "
    auto *conditions = new QGroupBox(QStringLiteral(" Условия отбора "), this);
    m_groupList = new QComboBox(conditions);
    m_groupList->setObjectName(QStringLiteral("cmbGroups"));
    // The combo is editable but with NoInsert, so typed text is never added as an item;
    // chosenGroup later matches that text against the group names.
    m_groupList->setEditable(true);
    m_groupList->setInsertPolicy(QComboBox::NoInsert);
    m_groupList->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    m_name = plainEdit(conditions, QStringLiteral("edName"));
    auto *conditionsLayout = new QGridLayout(conditions);
    conditionsLayout->addWidget(new QLabel(QStringLiteral("Товар в группе: "), conditions), 0, 0);
    conditionsLayout->addWidget(m_groupList, 0, 1);
    conditionsLayout->addWidget(new QLabel(QStringLiteral("В наименование товара входит:"), conditions), 1, 0);
    conditionsLayout->addWidget(m_name, 1, 1);

    // " Печатать: "
    auto *options = new QGroupBox(QStringLiteral(" Печатать: "), this);
    m_printCode = new QCheckBox(QStringLiteral("код товара"), options);
    m_printPrice = new QCheckBox(QStringLiteral("цену"), options);
    m_printCode->setChecked(true);
    m_printPrice->setChecked(true);
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(m_printCode);
    optionsLayout->addWidget(m_printPrice);

    const auto button = [this](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // With autoDefault off, pressing Enter in the dialog's edits does not click any of these
        // buttons.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *add = button(QStringLiteral("Добавить позицию в список"), QStringLiteral("btnAdd"));
    QPushButton *remove = button(QStringLiteral("Удалить позицию из списка"), QStringLiteral("btnDelete"));
    QPushButton *fillButton = button(QStringLiteral("Заполнить"), QStringLiteral("btnFill"));
    QPushButton *clear = button(QStringLiteral("Очистить"), QStringLiteral("btnClear"));
    QPushButton *printButton = button(QStringLiteral("ПЕЧАТЬ"), QStringLiteral("btnPrint"));
    QPushButton *pdf = button(QStringLiteral("В PDF..."), QStringLiteral("btnPdf"));
    QPushButton *close = button(QStringLiteral("ЗАКРЫТЬ"), QStringLiteral("btnClose"));

    m_model = new PriceTagListModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridList"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // The name column stretches to fill the width; the other columns get fixed widths.
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_grid->setColumnWidth(0, 45);
    m_grid->setColumnWidth(1, 70);
    m_grid->setColumnWidth(3, 80);
    m_grid->setColumnWidth(4, 60);
    m_grid->setColumnWidth(5, 110);
    m_grid->setColumnWidth(6, 120);
    // Wheel events on the grid's viewport are intercepted by eventFilter.
    m_grid->viewport()->installEventFilter(this);

    auto *top = new QHBoxLayout;
    top->addWidget(company, 3);
    auto *right = new QVBoxLayout;
    right->addWidget(conditions);
    auto *listButtons = new QGridLayout;
    listButtons->addWidget(add, 0, 0);
    listButtons->addWidget(remove, 0, 1);
    listButtons->addWidget(fillButton, 1, 0);
    listButtons->addWidget(clear, 1, 1);
    right->addLayout(listButtons);
    top->addLayout(right, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(options);
    bottom->addStretch();
    bottom->addWidget(printButton);
    bottom->addWidget(pdf);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1000, 650);

    // The picker receives a callback that calls addGood for each good taken, and each call reloads
    // the grid.
    connect(add, &QPushButton::clicked, this, [this] {
        m_pickGood(this, m_db, [this](qint64 id) { addGood(id); });
    });
    connect(remove, &QPushButton::clicked, this, &TfmPriceTagPrepare::removeCurrent);
    connect(fillButton, &QPushButton::clicked, this, &TfmPriceTagPrepare::fill);
    connect(clear, &QPushButton::clicked, this, &TfmPriceTagPrepare::clearList);
    connect(printButton, &QPushButton::clicked, this, &TfmPriceTagPrepare::print);
    connect(pdf, &QPushButton::clicked, this, &TfmPriceTagPrepare::exportPdf);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Opening: the organisation, the groups, an empty list.
    const CompanyInfo info = CompanyStore(db).load();
    m_companyName->setText(info.name);
    m_companyFullName->setText(info.fullName);
    m_inn->setText(info.inn);
    m_salesPoint->setText(info.salesPointInfo);
    m_groups = m_list.groups();
    for (const PriceTagList::Group &g : std::as_const(m_groups))
        m_groupList->addItem(g.name, g.id);
    // The combo starts with no item and no text, so at first there is no group condition.
    m_groupList->setCurrentIndex(-1);
    m_groupList->setEditText(QString());
    m_list.empty(); // a failure leaves the list as it is
    // The grid shows whatever rows m_list holds after the emptying step.
    reload(0);
}

TfmPriceTagPrepare::~TfmPriceTagPrepare()
{
    // This covers a window destroyed without passing through done(); discard still runs only once.
    if (!m_closed)
        m_list.discard();
}

void TfmPriceTagPrepare::done(int result)
{
    // Closing: the list is emptied (silently) and the format dialog goes with the window.
    if (!m_closed) {
        // The flag is set before discard so that neither a later done() nor the destructor
        // discards again.
        m_closed = true;
        m_list.discard();
    }
    QDialog::done(result);
}

void TfmPriceTagPrepare::reload(int currentRow)
{
    // The scroll position is saved before the reset and restored after the current row is set, so
    // a reload does not move the visible part of the list.
    const int scroll = m_grid->verticalScrollBar()->value();
    m_model->setRows(m_list.rows());
    if (m_model->rowCount() == 0)
        return;
    // The selection is placed in the name column. The clamp keeps it inside the rows: with 10
    // rows, 100010 becomes 9.
    m_grid->setCurrentIndex(m_model->index(std::clamp(currentRow, 0, m_model->rowCount() - 1), 2));
    m_grid->verticalScrollBar()->setValue(scroll);
}

std::optional<int> TfmPriceTagPrepare::chosenGroup() const
{
    // The group condition holds only when the text is exactly one of the list's names.
    const QString text = m_groupList->currentText().trimmed();
    // The match is exact after trimming and case-sensitive, and the first group with that name
    // wins.
    for (const PriceTagList::Group &g : m_groups) {
        if (g.name == text)
            return g.id;
    }
    return std::nullopt;
}

void TfmPriceTagPrepare::fill()
{
    // The store's message is shown whatever the outcome, and the grid then returns to the first
    // row.
    const Message message = m_list.fill(chosenGroup(), m_name->text());
    m_ui.prompt().show(message);
    reload(0);
}

void TfmPriceTagPrepare::addGood(qint64 goodId)
{
    const Message message = m_list.add(goodId);
    m_ui.prompt().show(message);
    reload(m_model->rowCount() + 100000); // on the last row
}

void TfmPriceTagPrepare::removeCurrent()
{
    const QModelIndex current = m_grid->currentIndex();
    // This guards against no current row or a current row beyond the model.
    if (!current.isValid() || current.row() >= m_model->rowCount())
        return;
    // The record is removed by its recordId. Reloading at the same row index then selects the row
    // that followed it, or the new last row when the removed one was last.
    m_list.remove(m_model->rows().at(current.row()).recordId);
    reload(current.row());
}

void TfmPriceTagPrepare::clearList()
{
    m_ui.prompt().show(m_list.clear());
    reload(0);
}

QString TfmPriceTagPrepare::organisation() const
{
    // The organisation is the trimmed text of whichever name the radio buttons chose.
    return (m_useName->isChecked() ? m_companyName : m_companyFullName)->text().trimmed();
}

PriceTagJob TfmPriceTagPrepare::job(int format, int copies) const
{
    PriceTagJob j;
    j.format = format;
    j.templateName = PriceTagFormat::templateName(format);
    // The organisation text depends on the format as well as on the name and on whether, and what,
    // sales point text is printed.
    j.organisation = PriceTagRules::organisationText(format, organisation(), m_salesPointBox->isChecked(), m_salesPoint->text());
    j.copies = copies;
    j.printCode = m_printCode->isChecked();
    j.printPrice = m_printPrice->isChecked();
    // The rows are those the grid shows at the time of the call.
    j.rows = m_model->rows();
    return j;
}

std::pair<int, int> TfmPriceTagPrepare::chooseFormat()
{
    // Made on the first use and kept, with its choice, until the window closes.
    if (!m_formatDialog)
        m_formatDialog = new TfmPriceTagSizeSelect(this);
    // Any result other than Accepted counts as cancelled, with one copy.
    if (m_ui.run(*m_formatDialog) != QDialog::Accepted)
        return {PriceTagFormat::Cancelled, 1};
    const int code = m_formatDialog->formatCode();
    // The copies are computed against the same format code that is returned.
    return {code, m_formatDialog->copies()};
}

void TfmPriceTagPrepare::print()
{
    // With an empty list, no format dialog is shown.
    if (m_model->rowCount() == 0)
        return;
    const auto [code, copies] = chooseFormat();
    // Cancelled also comes back when OK was pressed with no size checked, so that case stops as
    // well.
    if (code == PriceTagFormat::Cancelled)
        return;
    PriceTagPrint::preview(job(code, copies), this);
}

void TfmPriceTagPrepare::exportPdf()
{
    if (m_model->rowCount() == 0)
        return;
    const auto [code, copies] = chooseFormat();
    if (code == PriceTagFormat::Cancelled)
        return;
    const QString filter = QStringLiteral("PDF (*.pdf)");
    const QString caption = QStringLiteral("Сохранить ценники в PDF");
    // When set, m_chooseFile replaces the save dialog.
    const QString path = m_chooseFile ? m_chooseFile(caption, filter)
                                      : QFileDialog::getSaveFileName(this, caption, QStringLiteral("Ценники.pdf"), filter);
    // An empty path means no file was chosen.
    if (path.isEmpty())
        return;
    // Only a failed write gives a message; a successful export shows nothing.
    if (!PriceTagPrint::toPdf(path, job(code, copies)))
        m_ui.prompt().error(PriceTagTexts::PrintFailed);
}

bool TfmPriceTagPrepare::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over the grid moves one record.
    if (watched == m_grid->viewport() && event->type() == QEvent::Wheel) {
        // Turning the wheel down (negative delta) moves to the next row, and turning it up moves
        // to the previous one. The move is clamped to the ends; with no current row (-1), turning
        // down selects row 0.
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (m_model->rowCount() > 0 && delta != 0) {
            const int row = std::clamp(m_grid->currentIndex().row() + (delta < 0 ? 1 : -1), 0, m_model->rowCount() - 1);
            m_grid->setCurrentIndex(m_model->index(row, 2));
        }
        // The event is consumed even when the list is empty, so the wheel never scrolls the grid
        // directly.
        return true;
    }
    // Every other event goes through the base-class filtering.
    return QDialog::eventFilter(watched, event);
}
