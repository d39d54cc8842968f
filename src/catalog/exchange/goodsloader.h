#pragma once
// Where a load of either exchange format writes. The whole file is one transaction, committed
// only at its end; each record runs inside a savepoint of its own, so that a record the
// database refuses is undone alone and everything before it stays. The loader knows the codes
// of the catalog as they stand inside the load (read once at the start, kept up to date as it
// writes), so that a record costs only its own writes. Every value is a bound parameter.
#include "db/statement.h"
#include "catalog/exchange/exchangefile.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <memory>
#include <optional>

class GoodsLoader {
public:
    explicit GoodsLoader(QSqlDatabase db);
    ~GoodsLoader(); // undoes everything unless committed
    GoodsLoader(const GoodsLoader &) = delete;
    GoodsLoader &operator=(const GoodsLoader &) = delete;

    // Begins the transaction and reads the codes; false when the database fails.
    bool begin();
    bool commit();
    void rollback();
    // A savepoint could not be set or gone back to: the load cannot go on.
    bool broken() const { return m_broken; }

    struct Row {
        bool isGood = true;
        int parent = 0;
    };
    // The row of a code as it stands inside the load.
    std::optional<Row> find(qint64 id) const;
    QString nameOf(qint64 id);

    // Each writes one record and returns empty, or returns why the record was passed over
    // (then nothing of it is kept).
    // A record of the ATOL format: the good or group is inserted or every column of the format
    // overwritten, and its barcodes replaced.
    QString writeAtolRecord(const ExchangeRecord &record);
    // A new good of a CSV file in the group, with its barcodes.
    QString insertCsvGood(const ExchangeRecord &record, int group);
    // An existing good from a CSV file (its group and country stay), with its barcodes replaced.
    QString updateCsvGood(const ExchangeRecord &record);
    // A barcode of a good, unless the good has it already.
    QString addBarcode(qint64 id, const QString &barcode);

    // The commands of the ATOL format, inside the load's transaction. Deleting every good takes
    // their barcodes with them.
    bool deleteAllWares();
    bool deleteAllBarcodes();

private:
    // Runs the writes of one record inside its savepoint; their reason when they failed.
    QString inSavepoint(const std::function<QString()> &writes);
    QString replaceBarcodes(qint64 id, const QStringList &barcodes);

    QSqlDatabase m_db;
    std::unique_ptr<Transaction> m_transaction;
    QHash<qint64, Row> m_rows;
    QSet<qint64> m_withBarcodes;
    bool m_broken = false;

    // Prepared once inside the transaction and run for every record.
    Statement m_savepoint;
    Statement m_backToSavepoint;
    Statement m_insertAtol;
    Statement m_updateAtol;
    Statement m_insertCsv;
    Statement m_updateCsv;
    Statement m_clearBarcodes;
    Statement m_insertBarcode;
    Statement m_findBarcode;
};
