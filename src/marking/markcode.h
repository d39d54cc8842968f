#pragma once
// Reading a scanned marking code: which layout of its mark type it has, and its parts (GTIN,
// serial number, identification code, maximum retail price, net weight), with the full code
// rebuilt with its group separators. One table describes every layout; nothing here touches a
// window or the database.
#include "db/money.h"
#include "marking/marktypes.h"
#include "db/checktypes.h"
#include "db/identcode.h"

#include <QJsonObject>
#include <QStringView>

#include <optional>

// What a layout read out of a code.
struct MarkCodeParts {
    TDMFormats layout = dmf_29_Price;
    QString gtin;
    QString serial;
    QString identCode;  // the identification part: what the register of sold codes keys on
    QString fullCode;   // the code with its group separators
    std::optional<Money> price;      // maximum retail price; set by the price layouts only
    std::optional<Quantity> weight;  // net weight in kilograms; set by the weight layouts only
    int packCount = 0;  // units of a tobacco code: 1 a pack, 10 a carton; 0 other layouts

    // The fields as the diagnostic command prints them: layout, GTIN, Serial, IdentCode,
    // barcodeDMFull, and MaxPrice, CurrentPrice, Weight, PackCount where the layout sets them
    // (PackCount for tobacco only).
    QJsonObject toJson(int markType) const;
};

// The first layout of the mark type (low byte of markType) that accepts the code, with its
// parts; nothing when none does. A code holding a control character (a group separator
// included) is never accepted: the scanner sends none, and one inside a field would cut the
// identification code short.
std::optional<MarkCodeParts> parseMarkCodeParts(QStringView code, int markType);

// The parser over the good being added: 0 when a layout of markType accepted the code, -1
// otherwise. Serial, Weight and barcodeDMFull are cleared first; on success GTIN, Serial,
// barcodeDMFull and IdentCode are set, the prices (text and number) by the price layouts, Weight
// by the weight layouts and PackCount by the tobacco layouts when info.MarkType is 4. After a
// failure GTIN, IdentCode, the prices and PackCount keep their values.
int ParseMarkCode(const QString &code, int markType, TGoodInfo &info, TDMFormats *layout = nullptr);

// The maximum retail price of a 29-character tobacco code: four characters in base 80 of the
// price alphabet, in kopecks. Nothing for another length or a character outside the alphabet.
std::optional<qint64> DecodeMrpCode(QStringView text);

// What a tobacco code stands for, read from a full code as stored (group separators allowed):
// 1 a pack, 10 a carton; 0 for another mark type or a code no tobacco layout accepts. The
// marked-unit list carries it for the stock of the check (column 12 of the print-ready row).
int packCountOfCode(const QString &fullCode, int markType);

// True when a marked unit of the check has this identification code (exact, case-sensitive).
bool IsCodeInCheck(const QString &identCode, const QList<CheckMarkCode> &units);

// The character the same key gives in the US English layout for one typed under the Russian
// layout; QChar(0) when there is none (the character is dropped).
QChar ToLatinLayout(QChar typed);
