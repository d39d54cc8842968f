#pragma once
// Goods in a semicolon-separated file of ten columns, one good per line, in a form that a
// spreadsheet opens and a person edits: code, barcodes, name, price, payment-object sign,
// piece or weighed, unit, mark type, VAT rate and units in a pack. Codes may be written as
// numbers or as words ("весовой", "табак", "20%"). Fields may be quoted ("" inside quotes is
// one quote). The reader turns a file into goods or the fault of a line; the writer makes the
// lines of an unload. Neither touches the database.
#include "catalog/exchange/exchangefile.h"

namespace CsvFormat {

constexpr int FieldCount = 10;

// The fields of a line: split at ";" outside quotes, at least eleven (padded with empty ones).
QStringList split(QStringView line);

// The readings of single fields; nothing (or -1) when the field is not recognised.
std::optional<QString> paymentSign(const QString &field);   // "Т", "АТ", "Р", "У"
std::optional<bool> fractional(const QString &field);       // true: "да"
std::optional<int> unit(const QString &field);              // the unit code
int vatRate(const QString &field);                          // 1..12, else -1

// The optional first line of an unload (followed by one empty line).
QString header();
// The line of a good: ten quoted fields joined by ";". `words`: codes as words, else as numbers.
QString record(const GoodRecord &good, const QStringList &barcodes, bool words);

} // namespace CsvFormat

class CsvReader {
public:
    enum class Kind {
        Goods,  // `record`
        Blank,  // an empty line, a line of only ";" or the header line: passed over
        Fault,  // `text` is the message; the file cannot be loaded
        End,
    };
    struct Item {
        Kind kind = Kind::End;
        int line = 0;
        ExchangeRecord record;
        QString text;
    };

    explicit CsvReader(const QByteArray &bytes) : m_lines(bytes) {}

    Item next();

    int lineNumber() const { return m_lines.lineNumber(); }
    int permille() const { return m_lines.permille(); }

private:
    ExchangeLines m_lines;
};
