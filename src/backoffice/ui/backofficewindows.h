#pragma once
// How the main menu opens the back-office windows of reports and price tags.
#include <QSqlDatabase>

class QWidget;

namespace BackofficeWindows {

// "Отчеты" → "Продажи": the sales report, modal.
void openSalesReport(QSqlDatabase db, QWidget *parent);
// "Сервис" → "Печать ценников": the price-tag list, modal (the menu item follows the access
// level).
void openPriceTags(QSqlDatabase db, QWidget *parent);

} // namespace BackofficeWindows
