#pragma once
// What a check takes from one batch (PORTIONS) of its good, and the text a print-ready position
// keeps it as. Qt Core only: the check's value types carry it (db/checktypes.h); the statements
// that move the batches are in db/portionstock.h.
#include "db/money.h"

#include <QList>
#include <QString>

namespace PortionStock {

// An amount taken from one batch.
struct Take {
    int recordId = 0;
    Quantity amount;
    bool operator==(const Take &) const = default;
};
// As a position keeps them in files: "record id:amount" of each batch, joined by ";" (the
// amount with 3 decimals).
QString takesText(const QList<Take> &takes);
// The batches of that text; a part that cannot be read is skipped.
QList<Take> takesOf(const QString &text);

} // namespace PortionStock
