#include "backoffice/ui/backofficewindows.h"

#include "backoffice/ui/tfmpricetagprepare.h"
#include "backoffice/ui/tfmreportsales.h"

namespace BackofficeWindows {

void openSalesReport(QSqlDatabase db, QWidget *parent)
{
    TfmReportSales window(db, parent);
    window.exec();
}

void openPriceTags(QSqlDatabase db, QWidget *parent)
{
    TfmPriceTagPrepare window(db, parent);
    window.exec();
}

} // namespace BackofficeWindows
