/*
 * Lists several goods found for one code in a read-only grid and hands the chosen row to the
 * GoodsAdder. The window closes with OK only when the adder accepts that row. The constructor
 * fills a QStandardItemModel from a copy of the rows, so model row r is m_rows[r]. OK, a
 * double-click and Enter all go through takeCurrent, which records the accepted row in m_taken.
 * choose runs the window modally and returns that row, or nullopt when nothing was taken.
 */
#include "sales/ui/goodsfound.h"

#include "marking/marktypes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The cell list built in the constructor follows this order, and ColumnCount must stay last
// because it sizes both the model and the cell loop.
enum Column { ColId, ColBarcode, ColName, ColPrice, ColUnit, ColWeighed, ColMark, ColumnCount };
} // namespace

QString TfmGoodsFound::weighedText(const QString &goodW)
{
    // Only surrounding spaces are ignored, so " ДА " gives "да", while "0", "нет" or an empty
    // string give "нет".
    const QString w = goodW.trimmed();
    return w.compare(QStringLiteral("да"), Qt::CaseInsensitive) == 0 || w == QStringLiteral("1") ? QStringLiteral("да")
                                                                                                 : QStringLiteral("нет");
}

TfmGoodsFound::TfmGoodsFound(ChoiceMode mode, const QList<FoundGood> &rows, GoodsAdder *adder, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_rows(rows), m_adder(adder)
{
    setObjectName(QStringLiteral("fmGoodsFound"));
    setWindowTitle(mode == ChoiceMode::Barcode ? QStringLiteral("По ШТРИХКОДУ найдено:")
                                               : QStringLiteral("По 'весовому' ШК найдено: "));
    // One model row per found good, in the same order as m_rows; takeCurrent relies on the grid
    // row being an index into m_rows.
    m_model = new QStandardItemModel(int(rows.size()), ColumnCount, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("ID товара"), QStringLiteral("Штрихкод"), QStringLiteral("Наименование"),
                                        QStringLiteral("Цена"), QStringLiteral("Ед.изм"), QStringLiteral("Весовой"),
                                        QStringLiteral("Марк.")});
    for (int r = 0; r < rows.size(); ++r) {
        const FoundGood &g = rows.at(r);
        // The price cell is left empty when markType is 51 or more; the list must match the Column
        // order above.
        const QStringList cells = {QString::number(g.id), g.barcode, g.name, g.markType < 51 ? g.price : QString(),
                                   g.unitText, weighedText(g.goodW), MarkTypes::displayName(g.markType)};
        for (int c = 0; c < ColumnCount; ++c)
            m_model->setItem(r, c, new QStandardItem(cells.at(c)));
    }
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridFound"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // The ID column is shown only in the weight-barcode mode.
    m_grid->setColumnHidden(ColId, mode == ChoiceMode::Barcode);
    m_grid->setColumnWidth(ColBarcode, mode == ChoiceMode::Barcode ? 136 : 150);
    m_grid->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    m_ok = new QPushButton(QStringLiteral("ОК"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    auto *close = new QPushButton(QStringLiteral("ЗАКРЫТЬ"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // Enter takes the good whichever button holds the focus (a scanner's Enter included).
    close->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TfmGoodsFound::takeCurrent);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            takeCurrent();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(800, 320);
    // The name cell of the first row becomes current so that OK or Enter works at once; with no
    // rows nothing is current, so currentIndex returns -1 and takeCurrent does nothing.
    if (!rows.isEmpty())
        setCurrentIndex(0);
}

int TfmGoodsFound::currentIndex() const
{
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void TfmGoodsFound::setCurrentIndex(int row) { m_grid->setCurrentIndex(m_model->index(row, ColName)); }

void TfmGoodsFound::takeCurrent()
{
    const int row = currentIndex();
    // With no current row, a row outside m_rows or no adder, the window simply stays open.
    if (row < 0 || row >= m_rows.size() || !m_adder)
        return;
    // A refused choice leaves the window open, so the cashier can try another row or close.
    if (m_adder->acceptChoice(m_mode, m_rows.at(row))) {
        m_taken = row;
        accept();
    }
}

void TfmGoodsFound::keyPressEvent(QKeyEvent *event)
{
    // Enter is handled here and not by QDialog's default-button logic; focus moves to OK first and
    // the choice goes through the same check as the button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_ok->setFocus();
        takeCurrent();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::optional<int> TfmGoodsFound::choose(ChoiceMode mode, const QList<FoundGood> &rows, GoodsAdder *adder, QWidget *parent)
{
    TfmGoodsFound window(mode, rows, adder, parent);
    // Both conditions must hold, because Accepted alone does not prove a row was stored.
    if (window.exec() == QDialog::Accepted && window.takenIndex() >= 0)
        return window.takenIndex();
    return std::nullopt;
}
