/*
 * Draws the sales report onto a paged device. setUpPage sets an A4 landscape layout with
 * millimetre margins. paint puts the caption and group line on the first page and a shaded
 * two-line title row at the top of every page, then draws one line per report row, starting a new
 * page when the next row would reach the footer band. toPdf and preview both hand setUpPage and
 * the same paint closure to PagePrint, so the PDF file and the preview window are drawn by one
 * routine. paint takes the page size from the device's layout, so the layout set by setUpPage
 * decides how many rows fit on a page.
 */
#include "backoffice/ui/salesreportprint.h"

#include "backoffice/ui/pageprint.h"
#include "backoffice/ui/salesreportmodel.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPageLayout>
#include <QPainter>

namespace SalesReportPrint {

namespace {

// Column widths as parts of the page's width: id, name, quantity, price, sum, without
// discount, discount, percent.
constexpr double Widths[SalesReportModel::ColumnCount] = {0.08, 0.34, 0.08, 0.10, 0.11, 0.12, 0.10, 0.07};

// The style hint lets Qt substitute another sans-serif face when the named family is not
// installed.
QFont reportFont(double points, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace

void setUpPage(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 10, 10, 10),
                                     QPageLayout::Millimeter));
}

bool paint(QPagedPaintDevice &device, const SalesReportPrintout &report)
{
    QPainter p;
    if (!p.begin(&device))
        return false;
    const SalesReportVariant variant = report.request.variant();
    // Only the size of the margin rectangle is used, and drawing starts at 0,0.
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QRectF area(0, 0, page.width(), page.height());
    const QFont body = reportFont(8);
    const QFontMetricsF metrics(body, &device);
    // For example, a line spacing of 10 px gives rows 13.5 px high, and title rows twice that.
    const double rowHeight = metrics.lineSpacing() * 1.35;
    const double cellPad = metrics.averageCharWidth() * 0.6;
    QList<double> lefts;
    double x = area.left();
    // Builds each column's left edge from the running sum of the width fractions, which add up to
    // 1. For an area 1000 px wide this gives 0, 80, 420, 500, 600, 710, 830 and 930, and the last
    // column ends at 1000.
    for (double w : Widths) {
        lefts << x;
        x += w * area.width();
    }
    const auto cellRect = [&](int column, double y) {
        return QRectF(lefts.at(column) + cellPad, y, Widths[column] * area.width() - 2 * cellPad, rowHeight);
    };
    const QString format = QStringLiteral("dd.MM.yyyy");
    const QString caption = SalesReportTexts::Caption + QStringLiteral(" за период с ") + report.request.from.toString(format)
                          + QStringLiteral(" по ") + report.request.to.toString(format);
    const QString group = QStringLiteral("Группа: ") + report.groupName
                        + (report.request.withSubgroups ? QStringLiteral(" (") + SalesReportTexts::WithSubgroups + u')'
                                                        : QString());
    // Zero means no page has been started yet; startPage relies on this to skip the footer and
    // newPage for the first page.
    int pageNumber = 0;
    double y = 0;
    // The footer is drawn inside the last row-height band of the area, right-aligned, and shows
    // the current pageNumber.
    const auto footer = [&] {
        p.setFont(reportFont(7));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), area.bottom() - rowHeight, area.width(), rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Страница %1").arg(pageNumber));
    };
    // Before opening the next page, startPage finishes the current one with its footer, and it
    // returns false if the device refuses a new page. Only page 1 carries the caption and group
    // lines.
    const auto startPage = [&]() -> bool {
        if (pageNumber > 0) {
            footer();
            if (!device.newPage())
                return false;
        }
        ++pageNumber;
        y = area.top();
        if (pageNumber == 1) {
            p.setPen(Qt::black);
            p.setFont(reportFont(12, true));
            const double h = QFontMetricsF(p.font(), &device).lineSpacing() * 1.3;
            p.drawText(QRectF(area.left(), y, area.width(), h), Qt::AlignLeft | Qt::AlignVCenter, caption);
            y += h;
            p.setFont(reportFont(9));
            p.drawText(QRectF(area.left(), y, area.width(), rowHeight), Qt::AlignLeft | Qt::AlignVCenter, group);
            y += rowHeight * 1.4;
        }
        // The column titles, two lines each.
        p.setFont(reportFont(7.5, true));
        p.setPen(Qt::black);
        // The grey brush fills the title rectangle; it is cleared again after the titles so that
        // later shapes are not filled.
        p.setBrush(QColor(235, 235, 235));
        const double titleHeight = rowHeight * 2;
        p.drawRect(QRectF(area.left(), y, area.width(), titleHeight));
        for (int c = 0; c < SalesReportModel::ColumnCount; ++c) {
            if (c > 0)
                p.drawLine(QPointF(lefts.at(c), y), QPointF(lefts.at(c), y + titleHeight));
            p.drawText(QRectF(lefts.at(c) + cellPad, y, Widths[c] * area.width() - 2 * cellPad, titleHeight),
                       Qt::AlignCenter | Qt::TextWordWrap, SalesReportModel::title(c));
        }
        p.setBrush(Qt::NoBrush);
        y += titleHeight;
        return true;
    };
    if (!startPage())
        return false;
    // Rows stop 1.2 row heights above the bottom, which keeps them clear of the footer band.
    const double bottom = area.bottom() - rowHeight * 1.2;
    for (const SalesReportRow &row : report.rows) {
        if (y + rowHeight > bottom && !startPage())
            return false;
        for (int c = 0; c < SalesReportModel::ColumnCount; ++c) {
            const QString text = SalesReport::cellText(variant, row, c);
            // Empty cells are skipped without changing the font or pen.
            if (text.isEmpty())
                continue;
            const SalesReportModel::CellStyle style = SalesReportModel::styleOf(variant, row, c);
            p.setFont(reportFont(8, style.bold, style.italic));
            p.setPen(style.colour);
            const QRectF cell = cellRect(c, y);
            // Text that does not fit is cut at the right with an ellipsis, so every row stays
            // exactly one row high.
            const QString shown = QFontMetricsF(p.font(), &device).elidedText(text, Qt::ElideRight, cell.width());
            p.drawText(cell, int(style.alignment), shown);
        }
        p.setPen(QColor(200, 200, 200));
        p.drawLine(QPointF(area.left(), y + rowHeight), QPointF(area.right(), y + rowHeight));
        y += rowHeight;
    }
    // startPage only draws footers for pages it leaves, so the last page needs its own footer
    // here.
    footer();
    return p.end();
}

bool toPdf(const QString &path, const SalesReportPrintout &report)
{
    // The closure captures report by reference; report must outlive this call.
    return PagePrint::toPdf(path, SalesReportTexts::Caption, 300, setUpPage,
                            [&report](QPagedPaintDevice &device) { return paint(device, report); });
}

void preview(const SalesReportPrintout &report, QWidget *parent)
{
    PagePrint::preview(SalesReportTexts::Caption, parent, setUpPage,
                       [&report](QPagedPaintDevice &device) { return paint(device, report); });
}

} // namespace SalesReportPrint
