#pragma once
// The stock of a good counted again from an inventory: the counted quantity, then every move
// dated on the inventory's day or later — posted receipts and overplus add, posted write-offs
// take, and each check line moves the stock exactly as the stock rule (db/stockrule.h) moved it
// when the check was recorded. So the stock a good has does not depend on whether an inventory
// was posted since its sales.
//
// The functions run on the caller's connection and join the caller's transaction.
#include "db/money.h"
#include "db/stockrule.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace StockRecount {

// A check line as the record keeps it, turned into the stock rule's line. fraction is
// DD_FRACTIONAL_COUNT ("n/m" of a pack sold in parts), markCode DD_DM_FULL.
StockRule::Line checkLine(int operationType, int paymentMethod, int markType, int unit, const QString &quantity,
                          const QString &fraction, const QString &markCode);

// The net move of the good by documents dated `since` or later.
std::optional<Quantity> movesSince(QSqlDatabase db, qint64 goodId, const QDate &since, QString *error);

// After inventory `documentId` was posted: every counted good of it that no later posted
// inventory holds gets its counted quantity plus the moves since the inventory's date.
bool afterPosting(QSqlDatabase db, int documentId, QString *error);
// After inventory `documentId` was unposted: every good of it that no later posted inventory
// holds is counted again from the latest earlier posted inventory of it; a good without one
// keeps its stock.
bool afterUnposting(QSqlDatabase db, int documentId, QString *error);

} // namespace StockRecount
