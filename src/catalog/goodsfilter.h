#pragma once
// The conditions by which every list of goods is narrowed: one group (unless the whole
// catalog) and a name filter, either "starts with" or "contains". The typed text is trimmed
// and upper-cased and reaches the statement as a bound value; "%", "_" and quotes in it match
// themselves.
#include <QString>
#include <QVariantList>

namespace GoodsFilter {

// The text to append after "WHERE GOOD_ISGOOD=1"; the values are appended in binding order.
QString conditions(bool wholeCatalog, int groupId, const QString &text, bool startsWith, QVariantList *values);

} // namespace GoodsFilter
