#include "catalog/goodsfilter.h"

#include "db/ansi.h"

namespace GoodsFilter {

namespace {
// An ASCII escape character reaches the database as one byte whatever the character set;
// the escape character itself is escaped in the typed text too.
constexpr QChar Escape = u'\\';
constexpr int NameLength = 80; // GOODS.GOOD_NAME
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
    // A text longer than any name, or with a character the database's code page lacks, is in
    // no name; as a value it would only make the database refuse the statement.
    if (pattern.size() > NameLength || Ansi::firstForeign(pattern) >= 0)
        return sql + QStringLiteral(" AND 1=0");
    if (startsWith) {
        sql += QStringLiteral(" AND UPPER(GOOD_NAME) STARTING WITH ?");
        values->append(pattern);
    } else {
        // The pattern is longer than the text it looks for: its own length is given.
        sql += QStringLiteral(" AND UPPER(GOOD_NAME) LIKE CAST(? AS VARCHAR(%1))").arg(2 * NameLength + 2) + likeEscape();
        values->append(containsPattern(pattern));
    }
    return sql;
}

} // namespace GoodsFilter
