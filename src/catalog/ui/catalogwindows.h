#pragma once
// How the main menu opens the catalog's windows.
#include <QSqlDatabase>
#include <QString>
#include <optional>

class QWidget;

namespace CatalogWindows {

// "База данных" → "Товары": the catalog window, modal.
void openCatalog(QSqlDatabase db, QWidget *parent);
// "База данных" → "Страны мира": the country list for upkeep, modal.
void openCountries(QSqlDatabase db, QWidget *parent);
// A country for a check line (double click on its country column): the code as stored, or
// nothing when the list was closed.
std::optional<QString> chooseCountryForCheckLine(QSqlDatabase db, QWidget *parent);

} // namespace CatalogWindows
