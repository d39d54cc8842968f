#pragma once
// How the main window reaches the back office: the stock document lists, the partner list, the
// partner chooser behind the buyer dialog's "...", the two batch windows of a check line, the sales
// report and the price-tag list.
#include "backoffice/documentkinds.h"
#include "catalog/ui/catalogui.h"
#include "db/checktypes.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <utility>

class QWidget;

namespace BackofficeWindows {

// "База данных" → "Склад" → "Инвентаризация", "Поступление товаров", "Оприходование", "Списание":
// the list of documents of that kind, modal. userName is written as the author of what is saved
// or posted (the cashier's full name, "ZELTO" for the service login).
void openStockDocuments(QSqlDatabase db, DocKind kind, const QString &userName, QWidget *parent);

// "База данных" → "Контрагенты": the partner list, modal.
void openPartners(QSqlDatabase db, QWidget *parent);

// The buyer dialog's "...": the chooser of active buyers; the chosen partner's full name and INN,
// or nothing when it was closed. Bound to a connection and a parent it fits TfmBuyer::BuyerChooser:
//   [db, this] { return BackofficeWindows::chooseBuyer(db, this); }
// ui: how the chooser runs (shown modally unless given).
std::optional<std::pair<QString, QString>> chooseBuyer(QSqlDatabase db, QWidget *parent, const CatalogUi &ui = {});

// "Документ" → "Доступные партии" for the current check line: its good id and its quantity as the
// grid shows it. `hand` is the check's list of hand-chosen batches (arrPortionsHand); true when
// the window replaced this good's rows in it.
bool choosePortions(QSqlDatabase db, qint64 goodId, const QString &lineQuantity, QList<HandPortion> &hand,
                    QWidget *parent);

// Grid column 11 of a check line: the declaration number typed (empty empties the cell), or
// nothing when the window was closed.
std::optional<QString> enterDeclarationNumber(QWidget *parent);

// "Отчеты" → "Продажи": the sales report, modal.
void openSalesReport(QSqlDatabase db, QWidget *parent);
// "Сервис" → "Печать ценников": the price-tag list, modal (the menu item follows the access
// level).
void openPriceTags(QSqlDatabase db, QWidget *parent);

} // namespace BackofficeWindows
