#pragma once
// The sales report on paper or in a PDF file: the caption with the period and the group, then
// the grid's columns and rows drawn as the grid draws them, page after page, the column titles
// repeated at the top of every page and the page number at the foot.
#include "backoffice/salesreport.h"

class QPagedPaintDevice;
class QWidget;

struct SalesReportPrintout {
    SalesReportRequest request;
    QString groupName;        // "Номенклатура" for the root
    QList<SalesReportRow> rows;
};

namespace SalesReportPrint {

void setUpPage(QPagedPaintDevice &device);
bool paint(QPagedPaintDevice &device, const SalesReportPrintout &report);
bool toPdf(const QString &path, const SalesReportPrintout &report);
// The preview window, from which the report goes to a printer.
void preview(const SalesReportPrintout &report, QWidget *parent);

} // namespace SalesReportPrint
