#pragma once
// A check as the database keeps it (DOCUMENTS and DOCUMENTS_DETAIL): read back for the check
// search, for a return from a found sale and for the goods check. Values stay as stored; the
// numbers the lists need are parsed once here.
#include "db/codetables.h"
#include "db/money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <optional>

struct RecordedLine {
    qint64 goodId = 0;
    QString name;
    QString paymentObject;     // DD_GOOD_TYPE: the FFD tag 1212 code as printed
    QString listPriceText;     // DD_GOOD_PRICE_MAIN
    QString priceText;         // DD_GOOD_PRICE_CURRENT, the price after discounts
    QString quantityText;      // DD_GOOD_COUNT
    std::optional<int> unit;   // DD_GOOD_EDIZM
    std::optional<int> taxRate;
    CodeTables::PaymentMethod paymentMethod{};  // DD_GOOD_PAYTYPE as stored (0 until read)
    QString declaration;
    QString gtin;
    QString serial;
    QString markCode;          // DD_DM_FULL
    int markType = 0;
    int country = 0;
    QString fraction;          // DD_FRACTIONAL_COUNT

    std::optional<Money> price() const { return Money::parse(priceText.trimmed()); }
    std::optional<Quantity> quantity() const { return Quantity::parse(quantityText.trimmed()); }
    // Weighed or measured: a quantity written with decimals, or a unit other than pieces.
    bool weighed() const;
};

struct RecordedCheck {
    int id = 0;
    QDate date;
    QTime time;
    CodeTables::OperationType operationType{};  // DOC_CHECK_TYPE as stored (0 until read)
    std::optional<CodeTables::TaxSystem> taxSystem;
    QString total;
    QString cash;
    QString electronic;
    QString prepayment;
    QString fiscalSign;
    QString cashier;
    QString buyerName;
    QString buyerInn;
    QList<RecordedLine> lines;
};

class Statement;

namespace RecordedChecks {

// The columns of a header row, which headerFrom() reads.
QString headerColumns();
// The header of the row a statement over headerColumns() stands on (without lines).
RecordedCheck headerFrom(const Statement &row);
RecordedLine lineFrom(const Statement &row);
// The detail statement of one document (one bound value: the document id).
QString detailStatement();

class Reader {
public:
    explicit Reader(QSqlDatabase db) : m_db(db) {}
    // The header and lines of a cash check; nothing when there is none or the read failed
    // (error() tells which).
    std::optional<RecordedCheck> read(int documentId);
    QList<RecordedLine> lines(int documentId);
    QString error() const { return m_error; }

private:
    QSqlDatabase m_db;
    QString m_error;
};

} // namespace RecordedChecks
