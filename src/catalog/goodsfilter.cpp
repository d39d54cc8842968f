#include "catalog/goodsfilter.h"

namespace GoodsFilter {

namespace {
// An ASCII escape character reaches the database as one byte whatever the character set;
// the escape character itself is escaped in the typed text too.
constexpr QChar Escape = u'\\';
} // namespace

QString containsPattern(const QString &text)
{
    QString pattern = text;
    pattern.replace(QString(Escape), QString(Escape) + Escape);
    pattern.replace(QStringLiteral("%"), QString(Escape) + u'%').replace(QStringLiteral("_"), QString(Escape) + u'_');
    return u'%' + pattern + u'%';
}

QString likeEscape() { return QStringLiteral(" ESCAPE '") + Escape + u'\''; }

QString conditions(bool wholeCatalog, int groupId, const QString &text, bool startsWith, QVariantList *values)
{
    QString sql;
    if (!wholeCatalog) {
        sql += QStringLiteral(" AND GOOD_PARENTGROUP=?");
        values->append(groupId);
    }
    const QString pattern = text.trimmed().toUpper();
    if (pattern.isEmpty())
        return sql;
    if (startsWith) {
        sql += QStringLiteral(" AND UPPER(GOOD_NAME) STARTING WITH ?");
        values->append(pattern);
    } else {
        sql += QStringLiteral(" AND UPPER(GOOD_NAME) LIKE ?") + likeEscape();
        values->append(containsPattern(pattern));
    }
    return sql;
}

} // namespace GoodsFilter
