#pragma once
// The parts of a run that both exchange formats share: reading the file to load, and the
// unload of a selection of the catalog row by row into a file put in place only when whole.
#include "catalog/exchange/exchangefile.h"
#include "catalog/exchange/exchangeoutcome.h"

#include <QSqlDatabase>
#include <QVariantList>
#include <functional>
#include <optional>

namespace ExchangeRun {

// The bytes of the file to load; nothing when it cannot be read (the refusal is then set).
std::optional<QByteArray> readFile(const QString &path, ExchangeOutcome &refusal);

// Goods (and groups) of GOODS that match a condition, read in code order.
struct Selection {
    QString where;       // "GOOD_ISGOOD=1 AND GOOD_PARENTGROUP=?"; empty: every row
    QVariantList values; // the values of the condition's "?"
};
// How many rows the selection holds; nothing when the read failed.
std::optional<int> count(QSqlDatabase db, const Selection &selection);

struct Unload {
    QList<Selection> parts;                                              // written one after the other
    QStringList header;                                                  // lines before the rows
    std::function<QString(const GoodRecord &, const QStringList &)> line; // the line of a row
    // Asked when a stop was requested: true stops. Unset: every request stops.
    std::function<bool()> confirmStop;
};
// Writes the selected rows to the file, each with its barcodes (blank ones left out, in
// barcode order). On success the result is Done with the count; a stop or a failure leaves no
// file (and an older file of that name as it was).
ExchangeOutcome unload(QSqlDatabase db, const QString &path, const Unload &unload, ExchangeMonitor &monitor);

} // namespace ExchangeRun
