#pragma once
// The layouts of price tags and labels and their printing. An A4 sheet carries as many tags of
// its size as fit, with cutting lines; a label is a page of its own size, repeated for the
// copies. Every tag shows the organisation text, the name, the price large with its unit, the
// country, the good's code (when chosen) and the barcode as a real symbol with its digits.
#include "backoffice/barcodesymbol.h"
#include "backoffice/pricetags.h"

#include <QRectF>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace PriceTagPrint {

// Page size and margins of a format on a printer or PDF writer (A4 for sheets, the label's own
// size for labels).
void setUpPage(QPagedPaintDevice &device, int format);
// The tags of one page of an A4 sheet format, in millimetres from the page's corner.
QList<QRectF> sheetCells(int format);
// Draws every tag of the job, page after page, on a device set up by setUpPage.
bool paint(QPagedPaintDevice &device, const PriceTagJob &job);
// One tag inside `rect` (device pixels); `dotsPerMm` converts millimetres to them.
void drawTag(QPainter &painter, const QRectF &rect, double dotsPerMm, const PriceTagRow &row, const PriceTagJob &job);
// The bars of a symbol filling `rect`.
void drawBarcode(QPainter &painter, const QRectF &rect, const BarcodeSymbol &symbol);

// The job written to a PDF file; false when the file cannot be written.
bool toPdf(const QString &path, const PriceTagJob &job);
// The preview window, from which the tags go to a printer.
void preview(const PriceTagJob &job, QWidget *parent);

} // namespace PriceTagPrint
