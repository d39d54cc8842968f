#pragma once
// The goods exchange file of the ATOL cash-register software: a header "##@@&&", a status line
// ("#" not yet loaded, "@" already loaded), commands beginning with "$$$" and records of
// ";"-separated fields numbered from 1. Comment lines ("//...") and blank lines may stand
// anywhere. The reader turns a file into goods, groups, barcodes and commands, or the fault of a
// line; the writer makes the lines of an unload. Neither touches the database.
#include "catalog/exchange/exchangefile.h"

#include <optional>

namespace AtolFormat {

constexpr int FieldCount = 66;
// Field 66 holds the position of the unit in the unit list (0 "шт", 1 "г", 2 "кг" ... 23
// "иные"), both on load and on unload. The unit code of a position; nothing outside 0..23.
std::optional<int> unitAtPosition(int position);
// The position of a unit code; nothing for a code that is not a unit.
std::optional<int> positionOfUnit(int code);

// The first lines of an unload: "##@@&&", "#", an empty line and "$$$ADDQUANTITY".
QStringList header();
// The record of a good or group: the 66 fields, each followed by ";".
QString record(const GoodRecord &good, const QStringList &barcodes);

} // namespace AtolFormat

class AtolReader {
public:
    enum class Kind {
        Goods,             // a good or group record: `record`
        Barcode,           // a barcode of a good: `barcode`, `goodId`
        DeleteAllWares,    // the command, to act on at once
        DeleteAllBarcodes,
        Skipped,           // a line passed over: `text` says why
        Fault,             // a line that makes the file unloadable: `text` is the message
        End,
    };
    struct Item {
        Kind kind = Kind::End;
        int line = 0;
        ExchangeRecord record;
        QString barcode;
        qint64 goodId = 0;
        QString text;
    };

    explicit AtolReader(const QByteArray &bytes) : m_lines(bytes) {}

    // The header and the status line: empty when the file may be loaded, else the refusal.
    QString readHeader();
    // The next item after the header. Comment lines, and commands that only set how the
    // records after them are read, are passed over.
    Item next();

    int lineNumber() const { return m_lines.lineNumber(); }
    int permille() const { return m_lines.permille(); }

private:
    enum class Mode { Goods, Barcodes, AfterDelete, OtherSection };

    QStringView nextMeaningful();
    Item command(QStringView line, int number);
    Item goodsRecord(QStringView line, int number);
    Item barcodeRecord(QStringView line, int number);

    ExchangeLines m_lines;
    Mode m_mode = Mode::Goods;
    QString m_command; // the command that set the mode
    int m_goodsRecords = 0;
};
