#pragma once
// What a printed check takes from the batches (PORTIONS) of its goods. The check carries the
// batches chosen for a good on the good's first print-ready position; the check record counts
// them in its own transaction.
#include "db/money.h"
#include "db/portiontake.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace PortionStock {

// Adds `amount` (negative for a return) to the batch's taken quantity P_GOOD_COUNT_OFFS, never
// below 0, written with 3 decimals. Relative to the quantity as it stands (several tills take
// from one batch); a batch that is gone is left alone. Runs on the caller's connection and
// joins its transaction.
bool addTaken(QSqlDatabase db, int recordId, Quantity amount, QString *error = nullptr);

// The customs declaration number of a batch; empty when the batch is unknown or has none.
QString declarationOf(QSqlDatabase db, int recordId);

} // namespace PortionStock
