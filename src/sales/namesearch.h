#pragma once
// The name search over the catalog: its query and the list model behind the search window
// (sales/ui/namesearchwindow.h).
#include "catalog/nameorder.h"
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
// view: setFilter() opens the list and reads its first page, the view asks for the next pages as
// it scrolls (canFetchMore/fetchMore). Rows come by name and then by price (compared as text
// padded with zeros to 15 characters), goods only, never groups; "%" and "_" in the text match
// themselves; a text with a character the database's code page lacks, or longer than any name,
// finds nothing.
class NameSearchModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColId, ColName, ColPrice, ColWeighed, ColUnit, ColCountry, ColStock, ColumnCount };
    static constexpr int PageSize = 50;

    explicit NameSearchModel(QSqlDatabase db = QSqlDatabase(), QObject *parent = nullptr);
    ~NameSearchModel() override;

    void setHeaderLabels(const QStringList &labels) { m_headers = labels; }
    // Opens the list for the filter and reads its first page. False when the database refused
    // (error() tells why); the rows shown before then stay.
    bool setFilter(const NameFilter &filter);
    // Reads every remaining row.
    bool fetchAll();
    QString error() const { return m_error; }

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
    void closeCursor();

    QSqlDatabase m_db;
    QStringList m_headers;
    std::unique_ptr<Statement> m_cursor; // open while rows remain to be read
    NameOrderedRows<FoundGood> m_order;
    QList<FoundGood> m_ready;            // read and in order, not yet shown
    QList<FoundGood> m_rows;             // the rows read so far
    QString m_error;
};

namespace NameSearch {
// Goods matching the filter, every row at once (NameSearchModel over the whole result).
QList<FoundGood> find(const NameFilter &filter, QSqlDatabase db = QSqlDatabase(), QString *error = nullptr);

struct Group {
    int id;
    QString name;
    int parent;
};
QList<Group> groups(QSqlDatabase db = QSqlDatabase());
} // namespace NameSearch
