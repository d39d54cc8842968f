#pragma once
// How the main menu opens the goods exchange: "База данных" → "Загрузить товары" and
// "Выгрузить товары", each with "Формат АТОЛ" and "Формат  csv".
#include "catalog/exchange/exchangeoutcome.h"
#include "catalog/ui/catalogui.h"

#include <QSqlDatabase>
#include <optional>

class QWidget;

namespace ExchangeWindows {

// ATOL format: asks for the file, runs with the progress dialog (the other windows blocked)
// and shows the result. Nothing when no file was chosen or the catalog cannot be unloaded.
std::optional<ExchangeOutcome> loadAtol(QSqlDatabase db, QWidget *parent, const CatalogUi &ui = {});
std::optional<ExchangeOutcome> unloadAtol(QSqlDatabase db, QWidget *parent, const CatalogUi &ui = {});
// CSV: the dialog TfmGoodsLoadSettings in load or unload mode, modal.
void loadCsv(QSqlDatabase db, QWidget *parent, const CatalogUi &ui = {});
void unloadCsv(QSqlDatabase db, QWidget *parent, const CatalogUi &ui = {});

} // namespace ExchangeWindows
