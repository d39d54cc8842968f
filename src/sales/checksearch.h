#pragma once
// The search over recorded checks: the filters of the "Найти чек" window turned into one
// statement with bound values, the texts its lists show for the stored codes, and the two
// lists themselves (the checks, newest first, read as the view scrolls; the lines of one check).
#include "fiscal/recordedcheck.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QSqlDatabase>
#include <QVariantList>
#include <memory>

struct CheckSearchFilter {
    QString fiscalSign;        // exact; empty: any
    bool byDate = false;
    QDate from;
    QDate to;
    bool byBuyer = false;
    QString buyerName;         // contained, any case
    QString buyerInn;          // exact
    bool salesOnly = false;    // a return of a sale is being composed
};

namespace CheckSearch {
// The header statement of the filter; its values are appended in binding order.
QString statementFor(const CheckSearchFilter &filter, QVariantList *values);
} // namespace CheckSearch

// What the lists show for stored values.
namespace CheckSearchTexts {
QString operation(int code);
QString taxSystem(std::optional<int> code);
// An amount cell: empty when zero within 0.01 or not a number, the stored text otherwise.
QString amount(const QString &stored);
QString paymentMethod(int code);
QString unit(std::optional<int> code);
QString taxRate(std::optional<int> code);
QString markType(int code);
QString country(int code);
} // namespace CheckSearchTexts

class Statement;

class CheckHeaderModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColDate, ColTime, ColOperation, ColTaxSystem, ColTotal, ColCash, ColElectronic, ColPrepayment,
                  ColFiscalSign, ColBuyerName, ColBuyerInn, ColumnCount };
    static constexpr int BatchSize = 100;

    explicit CheckHeaderModel(QSqlDatabase db, QObject *parent = nullptr);
    ~CheckHeaderModel() override;

    // Runs the search; false (and an empty list) when the statement failed.
    bool search(const CheckSearchFilter &filter);
    void clear();
    QString error() const { return m_error; }
    const RecordedCheck *check(int row) const;
    void fetchAll();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    QSqlDatabase m_db;
    std::unique_ptr<Statement> m_cursor;
    bool m_atEnd = true;
    QList<RecordedCheck> m_rows;
    QString m_error;
};

class CheckDetailModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColPrice, ColQuantity, ColUnit, ColTax, ColPaymentMethod, ColMarkType, ColFraction,
                  ColCountry, ColDeclaration, ColGtin, ColSerial, ColumnCount };

    explicit CheckDetailModel(QSqlDatabase db, QObject *parent = nullptr);

    // The lines of a document; 0 empties the list.
    bool showDocument(int documentId);
    int documentId() const { return m_documentId; }
    QString error() const { return m_error; }
    const RecordedLine *line(int row) const;
    static bool hiddenColumn(int column) { return column == ColCountry || column == ColDeclaration; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QSqlDatabase m_db;
    int m_documentId = 0;
    QList<RecordedLine> m_rows;
    QString m_error;
};
