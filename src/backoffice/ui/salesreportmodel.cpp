/*
 * Presents the sales report rows to a grid view. setReport swaps the variant and the rows inside a
 * model reset, so attached views re-read everything. Cell text comes from SalesReport::cellText.
 * Alignment, colour and font all come from the static styleOf, which looks up the row's section
 * for the variant and decides by section style and column.
 */
#include "backoffice/ui/salesreportmodel.h"

namespace {
const QColor Green(0, 128, 0);
const QColor Red(Qt::red);
const QColor Blue(Qt::blue);
// Column indices that styleOf styles by section.
constexpr int NameColumn = 1;
constexpr int SumColumn = 4;
} // namespace

SalesReportModel::SalesReportModel(QObject *parent) : QAbstractTableModel(parent) {}

void SalesReportModel::setReport(SalesReportVariant variant, const QList<SalesReportRow> &rows)
{
    beginResetModel();
    m_variant = variant;
    m_rows = rows;
    endResetModel();
}

void SalesReportModel::clear() { setReport(m_variant, {}); }

QString SalesReportModel::title(int column)
{
    // A column with no title yields an empty string, and CR LF breaks become "\n".
    QString text = SalesReportTexts::columnTitles().value(column);
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

SalesReportModel::CellStyle SalesReportModel::styleOf(SalesReportVariant variant, const SalesReportRow &row, int column)
{
    CellStyle style;
    // Column 0 and columns 2 onward are right-aligned, which leaves column 1 as the only
    // left-aligned column by default.
    if (column >= 2)
        style.alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (column == 0)
        style.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // A row whose section the variant does not know keeps the default style.
    const SalesReportSection *section = SalesReport::section(variant, row.section);
    if (!section)
        return style;
    // A section with checkType 1 counts as a sale; its MoneyTotal name is green, and any other
    // check type makes it red.
    const bool sale = section->checkType == 1;
    switch (section->style) {
    case SectionStyle::Item:
    case SectionStyle::Separator:
        break;
    case SectionStyle::MoneyTotal:
        if (column == NameColumn) {
            style.colour = sale ? Green : Red;
            style.bold = style.italic = true;
        } else if (column == SumColumn) {
            style.bold = true;
        }
        break;
    case SectionStyle::MoneyPart:
        if (column == NameColumn || column == SumColumn) {
            style.colour = Blue;
            style.alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        break;
    case SectionStyle::SaleHeader:
    case SectionStyle::ReturnHeader:
        if (column == NameColumn) {
            style.colour = section->style == SectionStyle::SaleHeader ? Green : Red;
            style.italic = true;
        }
        break;
    case SectionStyle::Subtotal:
        if (column == NameColumn) {
            style.colour = Blue;
            style.alignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (column == SumColumn) {
            style.colour = Blue;
            style.bold = true;
        }
        break;
    }
    return style;
}

int SalesReportModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int SalesReportModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant SalesReportModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give no data for any role.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SalesReportRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return SalesReport::cellText(m_variant, row, index.column());
    case SectionRole:
        return row.section;
    case Qt::TextAlignmentRole:
        // styleOf is worked out again for each role a view asks about.
        return int(styleOf(m_variant, row, index.column()).alignment);
    case Qt::ForegroundRole:
        return styleOf(m_variant, row, index.column()).colour;
    case Qt::FontRole: {
        const CellStyle style = styleOf(m_variant, row, index.column());
        // Plain cells return no font, so the view's own font applies.
        if (!style.bold && !style.italic)
            return {};
        QFont font;
        font.setBold(style.bold);
        font.setItalic(style.italic);
        return font;
    }
    default:
        return {};
    }
}

QVariant SalesReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header shows nothing.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return title(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}
