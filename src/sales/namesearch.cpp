#include "sales/namesearch.h"

#include "db/statement.h"
#include "db/codetables.h"
#include "catalog/goodsfilter.h"

#include <QSqlError>

namespace {

// The rows of the list, in name order along the name index so that the first rows come without
// the whole catalog being read; goods of one name are put in price order as they are read
// (NameOrderedRows). A country code that is not a number joins no country instead of failing
// the statement; a code the country list holds twice gives a row per country row.
const QString SearchSelect = QStringLiteral(
    "SELECT GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_TYPE, GOOD_W, "
    "CASE WHEN UPPER(GOOD_W)='ДА' OR GOOD_W='1' THEN 1 ELSE 0 END AS FRACTIONAL_ALLOW, "
    "GOOD_EDIZM, GOOD_EDIZM_FFD, GOOD_NALOG, GOOD_COUNTRY_CODE, "
    "COALESCE(GOOD_MARKTYPE,0) AS GOOD_MARKTYPE, GOOD_PACKCOUNT, GOOD_COUNT, COUNTRY_NAME, "
    "LPAD(GOOD_PRICE, 15, '0') AS PRICE_NORM "
    "FROM GOODS LEFT JOIN COUNTRIES ON COUNTRY_CODE = IIF(TRIM(GOOD_COUNTRY_CODE) SIMILAR TO '[0-9]{1,3}', "
    "CAST(TRIM(GOOD_COUNTRY_CODE) AS INTEGER), NULL) WHERE GOOD_ISGOOD=1");
} // namespace

NameSearchModel::NameSearchModel(QSqlDatabase db, QObject *parent)
    : QAbstractTableModel(parent), m_db(db.isValid() ? db : QSqlDatabase::database())
{
}

NameSearchModel::~NameSearchModel() { closeCursor(); }

void NameSearchModel::closeCursor()
{
    if (m_cursor)
        m_cursor->query().finish();
    m_cursor.reset();
    m_order.clear();
    m_ready.clear();
}

bool NameSearchModel::setFilter(const NameFilter &filter)
{
    QVariantList values;
    const QString sql = SearchSelect
        + GoodsFilter::conditions(filter.wholeCatalog, filter.groupId, filter.text, filter.startsWith, &values)
        + QStringLiteral(" ORDER BY GOOD_NAME");
    auto cursor = std::make_unique<Statement>(sql, m_db);
    for (const QVariant &v : std::as_const(values))
        cursor->bind(v);
    if (!cursor->select()) {
        m_error = cursor->error();
        return false;
    }
    beginResetModel();
    closeCursor();
    m_cursor = std::move(cursor);
    m_rows.clear();
    endResetModel();
    m_error.clear();
    return fetchPage();
}

// Reads the next page of rows from the open list and appends them. Goods of one name are
// settled together, so more than a page may be ready; the rest waits for the next page.
bool NameSearchModel::fetchPage()
{
    while (m_cursor && m_ready.size() < PageSize) {
        if (!m_cursor->next()) {
            const QSqlError error = m_cursor->query().lastError();
            m_order.flush(m_ready);
            m_cursor->query().finish();
            m_cursor.reset();
            if (error.isValid())
                m_error = error.text();
            break;
        }
        FoundGood g = readFoundGood(*m_cursor);
        g.stock = m_cursor->value(12).toString().trimmed();
        g.countryName = m_cursor->value(13).toString().trimmed();
        g.unitName = g.hasValidUnit() ? g.unitText : QString();
        m_order.add(g, m_cursor->value(1).toString(), m_cursor->value(14).toString(), m_ready);
    }
    const QList<FoundGood> page = m_ready.mid(0, PageSize);
    m_ready.remove(0, page.size());
    if (!page.isEmpty()) {
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + page.size()) - 1);
        m_rows.append(page);
        endInsertRows();
    }
    return m_error.isEmpty();
}

bool NameSearchModel::fetchAll()
{
    while (canFetchMore(QModelIndex())) {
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
    return !parent.isValid() && (m_cursor || !m_ready.isEmpty());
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
                 db.isValid() ? db : QSqlDatabase::database());
    QList<Group> list;
    if (st.select()) {
        while (st.next())
            list.append({st.value(0).toInt(), st.value(1).toString().trimmed(), st.value(2).toInt()});
    }
    return list;
}

} // namespace NameSearch
