#include "sales/namesearch.h"

#include "db/statement.h"
#include "db/codetables.h"

namespace {

// The columns of the rows shown, for a page of goods at a time.
const QString PageSelect = QStringLiteral(
    "SELECT GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_TYPE, GOOD_W, "
    "CASE WHEN UPPER(GOOD_W)='ДА' OR GOOD_W='1' THEN 1 ELSE 0 END AS FRACTIONAL_ALLOW, "
    "GOOD_EDIZM, GOOD_EDIZM_FFD, GOOD_NALOG, GOOD_COUNTRY_CODE, "
    "COALESCE(GOOD_MARKTYPE,0) AS GOOD_MARKTYPE, GOOD_PACKCOUNT, GOOD_COUNT, COUNTRY_NAME, COUNTRY_ID_RECORD "
    "FROM GOODS LEFT JOIN COUNTRIES ON ") + QLatin1String(NameSearchCatalog::CountryJoin)
    + QStringLiteral(" WHERE GOOD_ISGOOD=1 AND GOOD_ID IN (");

qint64 recordOf(const QVariant &v) { return v.isNull() ? -1 : v.toLongLong(); }

} // namespace

NameSearchModel::NameSearchModel(QSqlDatabase db, NameSearchCatalog *catalog, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_catalog(catalog)
{
    if (!m_catalog) {
        m_ownCatalog = std::make_unique<NameSearchCatalog>(m_db);
        m_catalog = m_ownCatalog.get();
    }
}

NameSearchModel::~NameSearchModel() = default;

bool NameSearchModel::setFilter(const NameFilter &filter)
{
    if (!m_catalog->refresh()) {
        m_error = m_catalog->error();
        return false;
    }
    beginResetModel();
    m_entries = m_catalog->entries();
    m_matches = NameSearchCatalog::match(m_entries, filter.wholeCatalog, filter.groupId, filter.text, filter.startsWith);
    m_rows.clear();
    endResetModel();
    return fetchPage();
}

// Reads the columns of the next page of matching rows and appends them. The page statement
// has one placeholder per row of a page and is prepared once.
bool NameSearchModel::fetchPage()
{
    const int first = int(m_rows.size());
    int last = std::min(int(m_matches.size()), first + PageSize);
    if (first >= last)
        return true;
    if (!m_page) {
        QString sql = PageSelect;
        for (int i = 0; i < PageSize; ++i)
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
        m_page = std::make_unique<Statement>(sql + u')', m_db);
    }
    Statement &st = *m_page;
    st.clearBindings();
    for (int i = first; i < first + PageSize; ++i)
        st.bind(m_entries.at(m_matches.at(std::min(i, last - 1))).id); // a short page repeats its last good
    if (!st.select()) {
        m_error = st.error();
        return false;
    }
    QHash<QPair<qint64, qint64>, FoundGood> read;
    while (st.next()) {
        FoundGood g = readFoundGood(st);
        g.stock = st.value(12).toString().trimmed();
        g.countryName = st.value(13).toString().trimmed();
        g.unitName = g.hasValidUnit() ? g.unitText : QString();
        read.insert({g.id, recordOf(st.value(14))}, g);
    }
    QList<FoundGood> page;
    for (int i = first; i < last; ++i) {
        const NameSearchCatalog::Entry &e = m_entries.at(m_matches.at(i));
        // A good removed since the catalog was read is left out.
        if (const auto it = read.constFind({e.id, e.countryRecord}); it != read.constEnd())
            page.append(*it);
        else
            m_matches.remove(i--), --last;
    }
    if (!page.isEmpty()) {
        beginInsertRows(QModelIndex(), first, first + int(page.size()) - 1);
        m_rows.append(page);
        endInsertRows();
    }
    m_error.clear();
    return true;
}

bool NameSearchModel::fetchAll()
{
    while (m_rows.size() < m_matches.size()) {
        if (!fetchPage())
            return false;
    }
    return true;
}

int NameSearchModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int NameSearchModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant NameSearchModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == ColPrice ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const FoundGood &g = m_rows.at(index.row());
    switch (index.column()) {
    case ColId: return QString::number(g.id) + QStringLiteral("  ");
    case ColName: return g.name;
    case ColPrice: return g.price;
    case ColWeighed: return g.goodW;
    case ColUnit: return g.unitName;
    case ColCountry: return g.countryName;
    case ColStock: return g.stock;
    default: return {};
    }
}

QVariant NameSearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool NameSearchModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_rows.size() < m_matches.size();
}

void NameSearchModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        fetchPage();
}

namespace NameSearch {

QList<FoundGood> find(const NameFilter &filter, QSqlDatabase db, QString *error)
{
    NameSearchModel model(db);
    const bool ok = model.setFilter(filter) && model.fetchAll();
    if (error)
        *error = ok ? QString() : model.error();
    return ok ? model.rows() : QList<FoundGood>();
}

QList<Group> groups(QSqlDatabase db)
{
    Statement st(QStringLiteral("SELECT GOOD_ID, GOOD_NAME, GOOD_PARENTGROUP FROM GOODS WHERE GOOD_ISGOOD=0 "
                                "ORDER BY GOOD_PARENTGROUP, GOOD_NAME"),
                 db);
    QList<Group> list;
    if (st.select()) {
        while (st.next())
            list.append({st.value(0).toInt(), st.value(1).toString().trimmed(), st.value(2).toInt()});
    }
    return list;
}

} // namespace NameSearch
