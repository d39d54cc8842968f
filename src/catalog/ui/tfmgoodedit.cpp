/*
 * Builds the goods card dialog: line edits, lists filled from choice lists, a fractional box,
 * parent-group and country pickers, and a two-column barcode grid. The caller fills it with setNew
 * (a proposed id and group) or setGood (an existing record and its barcodes). Lists are selected
 * by the code stored as item data. The parent id and the country code live in members rather than
 * in the read-only fields. On OK, save() gathers everything through form() and hands it to
 * GoodEditor::save together with the mode, the catalog filter and the prompt; only a saved result
 * records the id and accepts. Pack-field visibility and the barcode labels are recomputed when
 * fractional, unit or mark type change, and again on show.
 */
#include "catalog/ui/tfmgoodedit.h"

#include "catalog/catalogtexts.h"
#include "catalog/choicelists.h"
#include "catalog/ui/countrywindows.h"
#include "catalog/ui/groupdialogs.h"
#include "marking/marktypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates a line edit owned by parent, named by objectName, capped at maxLength characters, with
// its context menu turned off.
QLineEdit *field(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

// Each item carries its Choice code as item data, which is what chooseCode, choose and form() read
// back.
QComboBox *list(QWidget *parent, const char *name, const QList<Choice> &choices)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const Choice &c : choices)
        combo->addItem(c.text, c.code);
    // Index -1 means a new card starts with nothing chosen, and chosenCode reports nullopt for
    // such a list.
    combo->setCurrentIndex(-1);
    return combo;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    return b;
}

// Returns nullopt both when nothing is selected and when the current data does not convert to int.
std::optional<int> chosenCode(const QComboBox *list)
{
    if (list->currentIndex() < 0)
        return std::nullopt;
    bool ok = false;
    const int code = list->currentData().toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

} // namespace

// The mode picks the title, decides whether setGood writes the record's id, and is passed to
// GoodEditor::save as the add flag.
TfmGoodEdit::TfmGoodEdit(QSqlDatabase db, Mode mode, QWidget *parent, const CatalogUi &ui)
    : QDialog(parent), m_db(db), m_ui(this, ui), m_mode(mode)
{
    setObjectName(QStringLiteral("fmGoodEdit"));
    setWindowTitle(mode == Add ? CatalogTexts::AddCaption : CatalogTexts::EditCaption);

    m_idLabel = new QLabel(QStringLiteral("Код (ID)"), this);
    // The label's double click is handled in eventFilter, which is the only place that enables the
    // id field.
    m_idLabel->installEventFilter(this);
    m_id = field(this, "edID", 10);
    m_id->setEnabled(false);
    m_id->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_id));
    // The field disables itself again once editing ends, so each hand edit of the id needs another
    // double click on the label.
    connect(m_id, &QLineEdit::editingFinished, m_id, [this] { m_id->setEnabled(false); });
    m_name = field(this, "edName", 80);
    m_price = field(this, "edPrice", 10);
    // Digits, dots and commas are accepted in any order; turning this text into a price is left to
    // GoodEditor.
    m_price->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), m_price));
    m_unit = list(this, "cmbUnit", ChoiceLists::cardUnits(db));
    m_type = list(this, "cmbType", ChoiceLists::paymentTypes());
    m_vat = list(this, "cmbNalog", ChoiceLists::vatRates());
    m_markType = list(this, "cmbMarkType", ChoiceLists::cardMarkTypes(db));
    m_fractional = new QCheckBox(CatalogTexts::Fractional, this);
    m_fractional->setObjectName(QStringLiteral("chFractional"));
    m_packLabel = new QLabel(QStringLiteral("Кол-во в упаковке"), this);
    m_pack = field(this, "edPackCount", 6);
    m_pack->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_pack));
    m_parentField = field(this, "edParent", 80);
    // Read-only, so the parent and country change only through the ... and × buttons, which go
    // through setParentGroup and setCountry.
    m_parentField->setReadOnly(true);
    m_country = field(this, "edCountry", 120);
    m_country->setReadOnly(true);
    auto *chooseParent = toolButton(this, "btnParent", QStringLiteral("..."));
    auto *clearParent = toolButton(this, "btnParentClear", QStringLiteral("×"));
    auto *chooseCountry = toolButton(this, "btnCountry", QStringLiteral("..."));
    auto *clearCountry = toolButton(this, "btnCountryClear", QStringLiteral("×"));

    m_barcodeLabel = new QLabel(this);
    // One row and two columns to start; only column 0 (the code) gets an item here, and form()
    // reads only that column.
    m_barcodes = new QTableWidget(1, 2, this);
    m_barcodes->setObjectName(QStringLiteral("gridBarcodes"));
    m_barcodes->verticalHeader()->hide();
    m_barcodes->horizontalHeader()->setStretchLastSection(false);
    m_barcodes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    QFont bold = m_barcodes->horizontalHeader()->font();
    bold.setBold(true);
    m_barcodes->horizontalHeader()->setFont(bold);
    m_barcodes->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_barcodes->setItem(0, 0, new QTableWidgetItem);
    m_addBarcode = toolButton(this, "btnAddBarcode", QStringLiteral("+"));
    m_deleteBarcode = toolButton(this, "btnDeleteBarcode", QStringLiteral("−"));

    auto *form = new QFormLayout;
    form->addRow(m_idLabel, m_id);
    form->addRow(QStringLiteral("Наименование"), m_name);
    form->addRow(QStringLiteral("Цена"), m_price);
    form->addRow(QStringLiteral("Ед. измерения"), m_unit);
    form->addRow(QStringLiteral("Признак предмета расчета"), m_type);
    form->addRow(QStringLiteral("Ставка НДС"), m_vat);
    form->addRow(QString(), m_fractional);
    form->addRow(QStringLiteral("Тип маркировки"), m_markType);
    form->addRow(m_packLabel, m_pack);
    auto *parentRow = new QHBoxLayout;
    parentRow->addWidget(m_parentField, 1);
    parentRow->addWidget(chooseParent);
    parentRow->addWidget(clearParent);
    form->addRow(QStringLiteral("Родительская группа"), parentRow);
    auto *countryRow = new QHBoxLayout;
    countryRow->addWidget(m_country, 1);
    countryRow->addWidget(chooseCountry);
    countryRow->addWidget(clearCountry);
    form->addRow(QStringLiteral("Страна происхождения"), countryRow);
    auto *barcodeButtons = new QHBoxLayout;
    barcodeButtons->addWidget(m_barcodeLabel, 1);
    barcodeButtons->addWidget(m_addBarcode);
    barcodeButtons->addWidget(m_deleteBarcode);

    QPushButton *ok = nullptr;
    // dialogButtons builds the button row and returns the OK button through the pointer; only OK
    // is wired in this file.
    QHBoxLayout *buttons = dialogButtons(this, QStringLiteral("ОК"), QStringLiteral("ОТМЕНА"), &ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(barcodeButtons);
    layout->addWidget(m_barcodes);
    layout->addLayout(buttons);

    // save() closes the dialog only when GoodEditor reports the good saved; otherwise the card
    // stays open with its fields intact.
    connect(ok, &QPushButton::clicked, this, &TfmGoodEdit::save);
    // The fractional flag drives both the barcode captions and the pack-field rule, so both are
    // redone on each toggle.
    connect(m_fractional, &QCheckBox::toggled, this, [this] {
        updateBarcodeTexts();
        updatePackField();
    });
    connect(m_unit, &QComboBox::currentIndexChanged, this, &TfmGoodEdit::updatePackField);
    connect(m_markType, &QComboBox::currentIndexChanged, this, &TfmGoodEdit::updatePackField);
    connect(m_addBarcode, &QToolButton::clicked, this, &TfmGoodEdit::addBarcodeRow);
    connect(m_deleteBarcode, &QToolButton::clicked, this, &TfmGoodEdit::deleteBarcodeRow);
    // Scanners and hands leave blanks and line breaks in a barcode: they never reach the table.
    connect(m_barcodes, &QTableWidget::itemChanged, this, [](QTableWidgetItem *item) {
        // Only the code column is cleaned. Setting the text emits itemChanged again, but that
        // second pass finds nothing to remove, so it stops there.
        if (item->column() != 0)
            return;
        QString code = item->text();
        code.remove(u' ').remove(u'\n').remove(u'\r');
        if (code != item->text())
            item->setText(code);
    });
    connect(clearParent, &QToolButton::clicked, this, [this] { setParentGroup(0, QString()); });
    connect(chooseParent, &QToolButton::clicked, this, [this] {
        // The picker opens on the current parent; only an accepted choice replaces it.
        TfmGroupSelect select(m_db, 0, this, m_ui.forChildren());
        select.selectGroup(m_parentId);
        if (m_ui.run(select) == QDialog::Accepted)
            setParentGroup(select.chosenId(), select.chosenName());
    });
    connect(clearCountry, &QToolButton::clicked, this, [this] { setCountry(QString(), QString()); });
    connect(chooseCountry, &QToolButton::clicked, this, [this] {
        // The country list is opened in GoodCard mode, and the accepted code and name go through
        // setCountry.
        TfmCountries countries(m_db, TfmCountries::GoodCard, this, m_ui.forChildren());
        if (m_ui.run(countries) == QDialog::Accepted)
            setCountry(countries.chosenCode(), countries.chosenName());
    });

    // The texts are set here with shown=false; showEvent sets them again with shown=true.
    updateBarcodeTexts();
    updatePackField();
    resize(560, 640);
}

// findData gives -1 for a code missing from the list, which clears the selection instead of
// keeping a stale one.
void TfmGoodEdit::choose(QComboBox *list, int code) { list->setCurrentIndex(list->findData(code)); }

// Only the id text and the group are set; every other field keeps the empty state from the
// constructor.
void TfmGoodEdit::setNew(qint64 id, int parentId, const QString &parentName)
{
    m_id->setText(QString::number(id));
    setParentGroup(parentId, parentName);
}

// In Add mode the id is left as setNew put it, so a copy keeps the proposed id. The unit is taken
// only when cardUnit yields one. A unit missing from the list is added with the record's own unit
// text so it can be selected. A mark type absent from the list is inserted at position 1 only if
// MarkTypes knows it with a card name; otherwise choose clears the selection.
void TfmGoodEdit::setGood(const GoodRecord &good, const QString &parentName, const QStringList &barcodes)
{
    if (m_mode == Edit)
        m_id->setText(QString::number(good.id));
    setParentGroup(good.parent, parentName);
    m_name->setText(good.name);
    m_price->setText(good.price);
    if (const auto unit = GoodEditor::cardUnit(good)) {
        if (m_unit->findData(*unit) < 0)
            m_unit->addItem(good.unitText, *unit);
        choose(m_unit, *unit);
    }
    choose(m_type, ChoiceLists::typeFromLetters(good.type));
    m_fractional->setChecked(good.fractional());
    choose(m_vat, GoodEditor::cardVat(good));
    if (GoodEditor::cardCountryCode(good))
        setCountry(good.countryCode, good.countryName);
    else
        setCountry(QString(), QString());
    if (m_markType->findData(good.markType) < 0) {
        const MarkTypes::MarkType *known = MarkTypes::find(good.markType);
        if (known && !known->cardName.isEmpty())
            m_markType->insertItem(1, known->cardName, good.markType);
    }
    choose(m_markType, good.markType);
    m_pack->setText(GoodEditor::cardPack(good));
    // The grid gets as many rows as barcodes, but never fewer than one: three barcodes give three
    // rows, and none gives one empty row.
    m_barcodes->setRowCount(qMax(1, int(barcodes.size())));
    for (int r = 0; r < m_barcodes->rowCount(); ++r)
        m_barcodes->setItem(r, 0, new QTableWidgetItem(r < barcodes.size() ? barcodes.at(r) : QString()));
    updatePackField();
}

// A code3 that does not parse as an int (including an empty one) gives 0, which clears both the
// stored code and the shown text. The text form is kept as given: "036" is stored as 36 and "036".
void TfmGoodEdit::setCountry(const QString &code3, const QString &name)
{
    bool ok = false;
    m_countryCode = code3.toInt(&ok);
    if (!ok)
        m_countryCode = 0;
    m_countryCode3 = m_countryCode ? code3 : QString();
    m_country->setText(m_countryCode ? CountryStore::cardText(code3, name) : QString());
}

// Zero or a negative id both mean no group; the name is shown only for a positive id.
void TfmGoodEdit::setParentGroup(int id, const QString &name)
{
    m_parentId = id > 0 ? id : 0;
    m_parentField->setText(m_parentId ? name : QString());
}

// Appends an empty row at the end and puts the cursor in its code cell.
void TfmGoodEdit::addBarcodeRow()
{
    const int row = m_barcodes->rowCount();
    m_barcodes->insertRow(row);
    m_barcodes->setItem(row, 0, new QTableWidgetItem);
    m_barcodes->setCurrentCell(row, 0);
}

// With no current row, row 0 is taken. When one row is left it is emptied instead of removed, so
// the grid keeps at least one row.
void TfmGoodEdit::deleteBarcodeRow()
{
    const int row = qMax(m_barcodes->currentRow(), 0);
    if (m_barcodes->rowCount() <= 1) {
        m_barcodes->setItem(0, 0, new QTableWidgetItem);
        return;
    }
    m_barcodes->removeRow(row);
}

// isVisibleTo is judged against the dialog, so a hidden pack field yields empty packText even
// before the card is shown. Every row gives one barcode entry, empty rows included, and a missing
// item reads as "".
GoodForm TfmGoodEdit::form() const
{
    GoodForm f;
    f.idText = m_id->text();
    f.name = m_name->text();
    f.priceText = m_price->text();
    f.unitChosen = m_unit->currentIndex() >= 0;
    f.unitCode = m_unit->currentData();
    f.unitText = m_unit->currentText();
    f.typeCode = chosenCode(m_type);
    f.vatCode = chosenCode(m_vat);
    f.fractional = m_fractional->isChecked();
    f.parent = m_parentId;
    f.countryCode = m_countryCode3;
    f.markType = chosenCode(m_markType);
    f.packText = m_pack->isVisibleTo(this) ? m_pack->text() : QString();
    for (int r = 0; r < m_barcodes->rowCount(); ++r) {
        const QTableWidgetItem *item = m_barcodes->item(r, 0);
        f.barcodes.append(item ? item->text() : QString());
    }
    return f;
}

// The result's message is shown whatever the outcome. A non-negative barcodeRow moves the cursor
// to that row of the grid. The saved id and the outside-filter flag are recorded, and the dialog
// accepted, only when r.saved is set.
void TfmGoodEdit::save()
{
    const GoodSaveResult r = GoodEditor(m_db).save(form(), m_mode == Add, m_filter, m_ui.prompt());
    m_ui.prompt().show(r.message);
    if (r.barcodeRow >= 0)
        m_barcodes->setCurrentCell(r.barcodeRow, 0);
    if (!r.saved)
        return;
    m_savedId = r.id;
    m_outsideFilter = r.outsideFilter;
    accept();
}

void TfmGoodEdit::updatePackField()
{
    // Whether a pack count applies is GoodEditor's rule on unit, mark type and fractional; the
    // label is shown and hidden with the field.
    const bool visible = GoodEditor::packVisible(chosenCode(m_unit), chosenCode(m_markType), m_fractional->isChecked());
    m_pack->setVisible(visible);
    m_packLabel->setVisible(visible);
}

// Weighed goods switch the caption, the first column header and the tooltips; shown selects
// between two tooltip variants only for weighed goods.
void TfmGoodEdit::updateBarcodeTexts(bool shown)
{
    const bool weighed = m_fractional->isChecked();
    m_barcodeLabel->setText(weighed ? CatalogTexts::WeightBarcodesLabel : CatalogTexts::BarcodesLabel);
    m_barcodes->setHorizontalHeaderLabels(
        {weighed ? CatalogTexts::WeightBarcodesColumn : CatalogTexts::BarcodesColumn, QStringLiteral("Коэффициент")});
    if (weighed) {
        m_addBarcode->setToolTip(shown ? CatalogTexts::ShownWeightBarcodeAddHint : CatalogTexts::WeightBarcodeAddHint);
        m_deleteBarcode->setToolTip(shown ? CatalogTexts::ShownWeightBarcodeDeleteHint
                                          : CatalogTexts::WeightBarcodeDeleteHint);
    } else {
        m_addBarcode->setToolTip(CatalogTexts::BarcodeAddHint);
        m_deleteBarcode->setToolTip(CatalogTexts::BarcodeDeleteHint);
    }
}

void TfmGoodEdit::showEvent(QShowEvent *event)
{
    // Runs before the base show, so the dialog appears with the shown=true tooltips and the
    // current pack visibility.
    updateBarcodeTexts(true);
    updatePackField();
    QDialog::showEvent(event);
}

// The double click is consumed by returning true; every other event goes to the base filter.
bool TfmGoodEdit::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on "Код (ID)" lets the id be typed by hand.
    if (watched == m_idLabel && event->type() == QEvent::MouseButtonDblClick) {
        m_id->setEnabled(true);
        m_id->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
