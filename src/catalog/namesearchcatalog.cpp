#include "catalog/namesearchcatalog.h"

#include "db/ansi.h"
#include "db/statement.h"

namespace {

// The list's order: by name, then by price compared as text padded with zeros. The join keeps
// the rows the country list gives a good (one per matching country row).
const QString CatalogSelect = QStringLiteral(
    "SELECT GOOD_ID, UPPER(GOOD_NAME), GOOD_PARENTGROUP, COUNTRY_ID_RECORD, "
    "LPAD(GOOD_PRICE, 15, '0') AS PRICE_NORM "
    "FROM GOODS LEFT JOIN COUNTRIES ON ") + QLatin1String(NameSearchCatalog::CountryJoin)
    + QStringLiteral(" WHERE GOOD_ISGOOD=1 ORDER BY GOOD_NAME, PRICE_NORM COLLATE PXW_CYRL");

qint64 recordOf(const QVariant &v) { return v.isNull() ? -1 : v.toLongLong(); }

} // namespace

NameSearchCatalog::NameSearchCatalog(QSqlDatabase db) : m_db(db) {}

qint64 NameSearchCatalog::currentVersion(bool *known) const
{
    // The database counts the commits that change a name, a price, a group or a country.
    Statement version(QStringLiteral("SELECT GEN_ID(GEN_GOODS_LIST, 0) FROM RDB$DATABASE"), m_db);
    const QVariant now = version.scalar();
    *known = !now.isNull();
    return now.toLongLong();
}

bool NameSearchCatalog::isCurrent() const
{
    bool known = false;
    const qint64 now = currentVersion(&known);
    return m_loaded && known && now == m_version;
}

void NameSearchCatalog::adopt(Snapshot snapshot)
{
    m_entries = std::move(snapshot.entries);
    m_version = snapshot.version;
    m_loaded = snapshot.loaded;
    m_error.clear();
}

bool NameSearchCatalog::refresh()
{
    bool known = false;
    const qint64 now = currentVersion(&known);
    if (m_loaded && known && now == m_version)
        return true;
    Statement st(CatalogSelect, m_db);
    if (!st.select()) {
        m_error = st.error();
        return false;
    }
    QList<Entry> entries;
    while (st.next()) {
        Entry e;
        e.id = st.value(0).toLongLong();
        const QVariant name = st.value(1);
        e.hasName = !name.isNull();
        e.upperName = name.toString();
        const QVariant parent = st.value(2);
        e.hasParent = !parent.isNull();
        e.parent = parent.toLongLong();
        e.countryRecord = recordOf(st.value(3));
        entries.append(e);
    }
    m_entries = std::move(entries);
    m_version = known ? now : -1; // without the count every search reads it again
    m_loaded = known;
    m_error.clear();
    return true;
}

QList<int> NameSearchCatalog::match(const QList<Entry> &catalog, bool wholeCatalog, qint64 groupId,
                                    const QString &filterText, bool startsWith)
{
    const QString text = filterText.trimmed().toUpper();
    QList<int> found;
    if (Ansi::firstForeign(text) >= 0)
        return found;
    for (int i = 0; i < catalog.size(); ++i) {
        const Entry &e = catalog.at(i);
        if (!wholeCatalog && (!e.hasParent || e.parent != groupId))
            continue;
        if (!text.isEmpty()) {
            if (!e.hasName)
                continue;
            if (startsWith ? !e.upperName.startsWith(text) : !e.upperName.contains(text))
                continue;
        }
        found.append(i);
    }
    return found;
}
