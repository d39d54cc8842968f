#pragma once
// A small catalog to try the program with at once: groups, piece and weighed goods with prices
// and barcodes, the in-store weight prefix 22 and a few goods of other countries.
#include <QSqlDatabase>

namespace DemoData {

// Fills the catalog when it holds no goods and no groups; true when it was filled or already
// had goods, false when writing failed (nothing is left half-written).
bool fill(QSqlDatabase db);

} // namespace DemoData
