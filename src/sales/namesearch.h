#pragma once
// The name search over the catalog: its query and the list model behind the search window
// (sales/ui/namesearchwindow.h).
#include "catalog/namesearchcatalog.h"
#include "sales/goodslookup.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>


struct NameFilter {
    QString text;          // as typed; trimmed and upper-cased by the query
    bool startsWith = false;
    bool wholeCatalog = true;
    int groupId = 0;
};

// The goods of the name search as a list that reads its rows from the database as they come into
// view. A filter is applied to the catalog's order (NameSearchCatalog) without a statement, and
// the columns of the rows are read page by page when the view scrolls to them
// (canFetchMore/fetchMore). Rows come by name and then by price (compared as text padded with
// zeros to 15 characters), goods only, never groups; "%" and "_" in the text match themselves;
// a text with a character the database's code page lacks, or longer than any name, finds nothing.
class NameSearchModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColId, ColName, ColPrice, ColWeighed, ColUnit, ColCountry, ColStock, ColumnCount };
    static constexpr int PageSize = 50;

    // Without a catalog of the caller's the model keeps its own.
    explicit NameSearchModel(QSqlDatabase db, NameSearchCatalog *catalog = nullptr,
                             QObject *parent = nullptr);
    ~NameSearchModel() override;

    void setHeaderLabels(const QStringList &labels) { m_headers = labels; }
    // Applies the filter to the catalog (brought up to date first) and reads the first page.
    // False when the database refused; the rows shown before stay.
    bool setFilter(const NameFilter &filter);
    // Reads every matching row.
    bool fetchAll();
    QString error() const { return m_error; }

    // Goods matching the filter, read or not yet read.
    int matchCount() const { return int(m_matches.size()); }
    const FoundGood &good(int row) const { return m_rows.at(row); }
    const QList<FoundGood> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    bool fetchPage();

    QSqlDatabase m_db;
    NameSearchCatalog *m_catalog;
    std::unique_ptr<NameSearchCatalog> m_ownCatalog;
    QStringList m_headers;
    QList<NameSearchCatalog::Entry> m_entries; // the catalog as the filter found it
    QList<int> m_matches;       // indexes into m_entries, in list order
    QList<FoundGood> m_rows;    // the rows read so far: the first rows of m_matches
    QString m_error;
    std::unique_ptr<Statement> m_page;
};

namespace NameSearch {
// Goods matching the filter, every row at once (NameSearchModel over the whole result).
QList<FoundGood> find(const NameFilter &filter, QSqlDatabase db, QString *error = nullptr);

struct Group {
    int id;
    QString name;
    int parent;
};
QList<Group> groups(QSqlDatabase db);
} // namespace NameSearch
