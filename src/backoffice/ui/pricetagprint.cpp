/*
 * Lays out price tags and labels and draws them on a paged device, both for a PDF file and for the
 * print preview. setUpPage sizes the page: labels get their own size, and sheet formats get A4.
 * paint then walks the job's rows: a label gets one page per copy, while sheet formats fill the
 * cells from sheetCells and start a new page when the cells run out. Each tag is cut into weighted
 * horizontal bands, and every text is shrunk by fit until it fits its band. Sizes are in
 * millimetres and become device pixels through dotsPerMm, taken from the device's logical DPI.
 */
#include "backoffice/ui/pricetagprint.h"

#include "backoffice/ui/pageprint.h"
#include "db/money.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QTextLayout>

namespace PriceTagPrint {

namespace {

constexpr double SheetMargin = 5.0; // mm around the tags of an A4 sheet
constexpr double Padding = 0.06;    // part of the smaller side kept free inside a tag

// DejaVu Sans, with a sans-serif style hint; the size never goes below 2 pt.
QFont tagFont(double pointSize, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(std::max(pointSize, 2.0));
    font.setBold(bold);
    return font;
}

// The lines of a text broken at spaces to the width, for the painter's font.
QStringList wrapped(const QString &text, const QFont &font, QPaintDevice *device, double width)
{
    // Greedy wrap: a word joins the current line while the joined width stays within `width`. A
    // single word wider than `width` still gets its own unbroken line, and fit checks for that
    // case. Text with no words gives no lines.
    QStringList lines;
    const QFontMetricsF metrics(font, device);
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// The largest font (up to `maxPoints`) at which the text, wrapped into at most `maxLines`
// lines, fits the rectangle; its lines.
struct Fitted {
    QFont font;
    QStringList lines;
};

Fitted fit(const QString &text, const QRectF &rect, double maxPoints, int maxLines, bool bold, QPaintDevice *device)
{
    Fitted f;
    // Sizes are tried from maxPoints down in 10% steps, for example 10, 9, 8.1, and so on. A size
    // fits when the line count, the total line height and the width of every line all fit the
    // rectangle. If maxPoints is under 2, the loop does not run and no lines are returned.
    for (double points = maxPoints; points >= 2.0; points *= 0.9) {
        f.font = tagFont(points, bold);
        f.lines = wrapped(text, f.font, device, rect.width());
        const QFontMetricsF metrics(f.font, device);
        bool fits = f.lines.size() <= maxLines && f.lines.size() * metrics.lineSpacing() <= rect.height();
        for (const QString &line : std::as_const(f.lines))
            fits = fits && metrics.horizontalAdvance(line) <= rect.width();
        if (fits)
            return f;
    }
    // Too long even at the smallest size: as many lines as fit, the last one cut.
    const QFontMetricsF metrics(f.font, device);
    // The fallback keeps the last font tried. `room` is the number of lines the height holds,
    // capped at maxLines and at least 1. Extra lines are dropped, and each remaining line is
    // elided at the right edge.
    const int room = std::max(1, std::min(maxLines, int(rect.height() / metrics.lineSpacing())));
    while (f.lines.size() > room)
        f.lines.removeLast();
    for (QString &line : f.lines)
        line = metrics.elidedText(line, Qt::ElideRight, rect.width());
    return f;
}

void drawFitted(QPainter &p, const Fitted &f, const QRectF &rect, Qt::Alignment align)
{
    p.setFont(f.font);
    const QFontMetricsF metrics(f.font, p.device());
    const double lineHeight = metrics.lineSpacing();
    // The block of lines starts at the top unless the alignment asks for vertical centring or the
    // bottom.
    double y = rect.top();
    if (align & Qt::AlignVCenter)
        y += (rect.height() - lineHeight * f.lines.size()) / 2;
    else if (align & Qt::AlignBottom)
        y += rect.height() - lineHeight * f.lines.size();
    for (const QString &line : f.lines) {
        // Each line is drawn in its own slot one line tall. It keeps the caller's horizontal
        // alignment and is centred vertically in the slot.
        p.drawText(QRectF(rect.left(), y, rect.width(), lineHeight), int(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                   line);
        y += lineHeight;
    }
}

// Text fitted to a rectangle whose size in points comes from its height.
void drawText(QPainter &p, const QString &text, const QRectF &rect, double dotsPerMm, int maxLines, bool bold,
              Qt::Alignment align = Qt::AlignCenter)
{
    // Nothing is drawn for empty text or for a rectangle with no area.
    if (text.isEmpty() || rect.height() <= 0 || rect.width() <= 0)
        return;
    // One line filling the height: its size in points (1 mm = 2.835 pt), a little under.
    const double heightMm = rect.height() / dotsPerMm / maxLines;
    // Worked example: a rect 10 mm tall with maxLines 1 starts at 10 × 2.835 × 0.8 ≈ 22.7 pt. With
    // maxLines 3, each line gets a third of that.
    const double maxPoints = heightMm * 2.835 * 0.8;
    drawFitted(p, fit(text, rect, maxPoints, maxLines, bold, p.device()), rect, align);
}

QString priceText(const QString &stored)
{
    // Shows the money value's own text when the stored string parses, otherwise the stored string
    // trimmed.
    const auto money = Money::parse(stored);
    return money ? money->toText() : stored.trimmed();
}

// The barcodes of one run, each encoded once: labels repeat a barcode for their copies, and a
// good may stand in the list more than once.
class SymbolCache {
public:
    const BarcodeSymbol &of(const QString &code)
    {
        // Each code is encoded the first time it is asked for. An empty code maps to an empty
        // symbol without being encoded.
        auto it = m_symbols.constFind(code);
        if (it == m_symbols.constEnd())
            it = m_symbols.insert(code, code.isEmpty() ? BarcodeSymbol() : BarcodeSymbol::encode(code));
        return it.value();
    }

private:
    QHash<QString, BarcodeSymbol> m_symbols;
};

void drawTagWith(QPainter &p, const QRectF &rect, double dotsPerMm, const PriceTagRow &row, const PriceTagJob &job,
                 const BarcodeSymbol &symbol);

} // namespace

// Label formats get a page exactly the label's size. Others get portrait A4. Both have zero page
// margins, because sheet margins come from sheetCells centring its grid.
void setUpPage(QPagedPaintDevice &device, int format)
{
    const PriceTagFormat::Size size = PriceTagFormat::size(format);
    if (PriceTagFormat::isLabel(format)) {
        const QPageSize page(QSizeF(size.width, size.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        device.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    } else {
        device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    }
}

// Cells run row by row across as many whole columns and rows as fit inside the A4 sheet less
// SheetMargin on each side, centred on the page. For example, with 50×30 mm tags: columns =
// int(200/50) = 4, rows = int(287/30) = 9, left = (210−200)/2 = 5, top = (297−270)/2 = 13.5. A
// non-positive size gives no cells.
QList<QRectF> sheetCells(int format)
{
    const PriceTagFormat::Size size = PriceTagFormat::size(format);
    QList<QRectF> cells;
    if (size.width <= 0 || size.height <= 0)
        return cells;
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const int columns = int((a4.width() - 2 * SheetMargin) / size.width);
    const int rows = int((a4.height() - 2 * SheetMargin) / size.height);
    const double left = (a4.width() - columns * size.width) / 2;
    const double top = (a4.height() - rows * size.height) / 2;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            cells.append(QRectF(left + c * size.width, top + r * size.height, size.width, size.height));
    }
    return cells;
}

void drawBarcode(QPainter &p, const QRectF &rect, const BarcodeSymbol &symbol)
{
    if (symbol.isEmpty() || symbol.width <= 0)
        return;
    // `module` is the width of one symbol unit in the rect. Each bar is placed and sized in units
    // and spans the full height.
    const double module = rect.width() / symbol.width;
    // save and restore keep the caller's pen and brush.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const BarcodeSymbol::Bar &bar : symbol.bars)
        p.drawRect(QRectF(rect.left() + bar.x * module, rect.top(), bar.width * module, rect.height()));
    p.restore();
}

void drawTag(QPainter &p, const QRectF &rect, double dotsPerMm, const PriceTagRow &row, const PriceTagJob &job)
{
    // Unlike paint, this encodes the barcode again on every call, with no cache.
    drawTagWith(p, rect, dotsPerMm, row, job, row.barcode.isEmpty() ? BarcodeSymbol() : BarcodeSymbol::encode(row.barcode));
}

namespace {

void drawTagWith(QPainter &p, const QRectF &rect, double dotsPerMm, const PriceTagRow &row, const PriceTagJob &job,
                 const BarcodeSymbol &symbol)
{
    // For example, a 58×40 mm tag keeps 40 × 0.06 = 2.4 mm free on each side.
    const double pad = std::min(rect.width(), rect.height()) * Padding;
    const QRectF inner = rect.adjusted(pad, pad, -pad, -pad);
    const bool label = PriceTagFormat::isLabel(job.format);
    const QString organisation = job.organisation.trimmed();

    // Bands from top to bottom, by weight.
    struct Band {
        double weight;
        QRectF rect;
    };
    // Each band's height is its weight's share of the inner height; a weight of 0 gives a band no
    // height. With a one-line organisation, a price and a barcode, the total is 1 + 3 + 2.8 + 1 +
    // 3 = 10.8, so the name gets 3/10.8 of the height. Details shrink to 0.8 on labels whose inner
    // height is under 25 mm.
    Band org{organisation.isEmpty() ? 0.0 : (organisation.contains(u'\n') ? 1.6 : 1.0), {}};
    Band name{3.0, {}};
    Band price{job.printPrice ? 2.8 : 0.0, {}};
    Band details{label && inner.height() < 25 * dotsPerMm ? 0.8 : 1.0, {}};
    Band barcode{symbol.isEmpty() ? 0.0 : 3.0, {}};
    Band *bands[] = {&org, &name, &price, &details, &barcode};
    double total = 0;
    for (const Band *b : bands)
        total += b->weight;
    double y = inner.top();
    for (Band *b : bands) {
        const double h = inner.height() * b->weight / total;
        b->rect = QRectF(inner.left(), y, inner.width(), h);
        y += h;
    }

    p.setPen(Qt::black);
    if (!organisation.isEmpty()) {
        // The organisation is split at CR LF, and each piece gets an equal slice of its band,
        // drawn in one line.
        const QStringList lines = organisation.split(QStringLiteral("\r\n"));
        const double lineHeight = org.rect.height() / lines.size();
        for (int i = 0; i < lines.size(); ++i)
            drawText(p, lines.at(i).trimmed(),
                     QRectF(org.rect.left(), org.rect.top() + i * lineHeight, org.rect.width(), lineHeight), dotsPerMm, 1,
                     false);
        // A rule under the organisation band separates it from the name.
        p.drawLine(QPointF(org.rect.left(), org.rect.bottom()), QPointF(org.rect.right(), org.rect.bottom()));
    }
    // The name starts 5% below its band's top and may wrap to three bold lines.
    drawText(p, row.name, name.rect.adjusted(0, name.rect.height() * 0.05, 0, 0), dotsPerMm, 3, true);
    if (job.printPrice) {
        // The number takes the left 72%, right-aligned. The remaining strip stacks the currency
        // (15%–50% of the height) above "за <unit>" (50%–85%).
        const QRectF number(price.rect.left(), price.rect.top(), price.rect.width() * 0.72, price.rect.height());
        const QRectF currency(number.right(), price.rect.top(), price.rect.width() - number.width(), price.rect.height());
        drawText(p, priceText(row.price), number, dotsPerMm, 1, true, Qt::AlignRight | Qt::AlignVCenter);
        const QString unit = row.unit.isEmpty() ? QString() : QStringLiteral("за ") + row.unit;
        drawText(p, QStringLiteral("руб."), currency.adjusted(currency.width() * 0.08, currency.height() * 0.15, 0,
                                                                -currency.height() * 0.5),
                 dotsPerMm, 1, false, Qt::AlignLeft | Qt::AlignVCenter);
        drawText(p, unit, currency.adjusted(currency.width() * 0.08, currency.height() * 0.5, 0, -currency.height() * 0.15),
                 dotsPerMm, 1, false, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The details line holds the code when printCode is set, and the country when there is one.
    // The unit appears here only when no price is printed, since otherwise it sits beside the
    // price. The parts are joined by three spaces on one line.
    QStringList info;
    if (job.printCode)
        info << QStringLiteral("Код: ") + QString::number(row.goodId);
    if (!row.country.isEmpty())
        info << QStringLiteral("Страна: ") + row.country;
    if (!job.printPrice && !row.unit.isEmpty())
        info << QStringLiteral("Ед.: ") + row.unit;
    drawText(p, info.join(QStringLiteral("   ")), details.rect, dotsPerMm, 1, false);
    if (!symbol.isEmpty()) {
        // The barcode area starts 5% down. The bars take its top 74%, and the symbol's digits fill
        // the rest.
        const QRectF area = barcode.rect.adjusted(0, barcode.rect.height() * 0.05, 0, 0);
        const QRectF bars(area.left(), area.top(), area.width(), area.height() * 0.74);
        drawBarcode(p, bars, symbol);
        drawText(p, symbol.text, QRectF(area.left(), bars.bottom(), area.width(), area.bottom() - bars.bottom()),
                 dotsPerMm, 1, false);
    }
}

} // namespace

bool paint(QPagedPaintDevice &device, const PriceTagJob &job)
{
    // The cache lives for one paint call, so a repeated barcode is encoded once per run.
    SymbolCache symbols;
    QPainter p;
    if (!p.begin(&device))
        return false;
    // Pixels per millimetre from the logical DPI; for example, 600 dpi / 25.4 ≈ 23.6.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    const auto mm = [dotsPerMm](const QRectF &r) {
        return QRectF(r.left() * dotsPerMm, r.top() * dotsPerMm, r.width() * dotsPerMm, r.height() * dotsPerMm);
    };
    bool first = true;
    // The first page comes from begin(), so newPage is asked for only from the second page on. A
    // refused page ends paint with false.
    const auto newPage = [&] {
        if (!first && !device.newPage())
            return false;
        first = false;
        return true;
    };
    if (PriceTagFormat::isLabel(job.format)) {
        const PriceTagFormat::Size size = PriceTagFormat::size(job.format);
        const QRectF whole = mm(QRectF(0, 0, size.width, size.height));
        for (const PriceTagRow &row : job.rows) {
            // Every row gets at least one copy, even when copies is zero or negative.
            for (int copy = 0; copy < std::max(1, job.copies); ++copy) {
                if (!newPage())
                    return false;
                drawTagWith(p, whole, dotsPerMm, row, job, symbols.of(row.barcode));
            }
        }
    } else {
        const QList<QRectF> cells = sheetCells(job.format);
        if (cells.isEmpty())
            return false;
        QPen cut(Qt::gray);
        cut.setWidthF(0.2 * dotsPerMm);
        for (int i = 0; i < job.rows.size(); ++i) {
            // A new page starts every cells.size() rows; with 36 cells, rows 0, 36 and 72 open
            // pages.
            if (i % cells.size() == 0 && !newPage())
                return false;
            const QRectF cell = mm(cells.at(i % cells.size()));
            // The pen is set again on each pass because drawTagWith leaves it black. The grey 0.2
            // mm outline marks where to cut.
            p.setPen(cut);
            p.setBrush(Qt::NoBrush);
            p.drawRect(cell);
            drawTagWith(p, cell, dotsPerMm, job.rows.at(i), job, symbols.of(job.rows.at(i).barcode));
        }
    }
    // The result of end() decides the return value.
    return p.end();
}

bool toPdf(const QString &path, const PriceTagJob &job)
{
    // toPdf and preview both hand setUpPage and paint to PagePrint as callbacks, so the PDF and
    // the preview draw the same pages.
    return PagePrint::toPdf(
        path, PriceTagTexts::Caption, 600, [&job](QPagedPaintDevice &device) { setUpPage(device, job.format); },
        [&job](QPagedPaintDevice &device) { return paint(device, job); });
}

void preview(const PriceTagJob &job, QWidget *parent)
{
    PagePrint::preview(
        PriceTagTexts::Caption, parent, [&job](QPagedPaintDevice &device) { setUpPage(device, job.format); },
        [&job](QPagedPaintDevice &device) { return paint(device, job); });
}

} // namespace PriceTagPrint
