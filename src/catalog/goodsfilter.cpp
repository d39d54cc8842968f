#include "catalog/goodsfilter.h"

namespace GoodsFilter {

QString conditions(bool wholeCatalog, int groupId, const QString &text, bool startsWith, QVariantList *values)
{
    // An ASCII escape character reaches the database as one byte whatever the character set;
    // the escape character itself is escaped in the typed text too.
    const QChar escape = u'\\';
    QString sql;
    if (!wholeCatalog) {
        sql += QStringLiteral(" AND GOOD_PARENTGROUP=?");
        values->append(groupId);
    }
    QString pattern = text.trimmed().toUpper();
    if (pattern.isEmpty())
        return sql;
    if (startsWith) {
        sql += QStringLiteral(" AND UPPER(GOOD_NAME) STARTING WITH ?");
    } else {
        pattern.replace(QString(escape), QString(escape) + escape);
        pattern.replace(QStringLiteral("%"), QString(escape) + u'%').replace(QStringLiteral("_"), QString(escape) + u'_');
        pattern = u'%' + pattern + u'%';
        sql += QStringLiteral(" AND UPPER(GOOD_NAME) LIKE ? ESCAPE '") + escape + u'\'';
    }
    values->append(pattern);
    return sql;
}

} // namespace GoodsFilter
