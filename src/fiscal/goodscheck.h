#pragma once
// The goods check (товарный чек): a paper that lists the goods of a sale under the seller's
// heading and a running number. The heading and the next number live in GOODSCHECK_SETTINGS;
// each goods check issued takes the next number, fills GOODSCHECK with its lines and marks the
// sale with its number, all in one transaction. The layout is HTML for Qt's text document,
// which the windows print, preview or write to PDF.
#include "db/money.h"
#include "fiscal/recordedcheck.h"

#include <QDate>
#include <QSqlDatabase>

struct GoodsCheckSettings {
    QString headRow1;   // "Поставщик:"
    QString headRow2;
    QString headRow3;
    QString address;
    QString prefix;
    int nextNumber = 1;
    bool operator==(const GoodsCheckSettings &) const = default;
};

namespace GoodsCheckTexts {
QString onlySale();
QString saveFailed();
QString issueFailed();
// The post written before the seller's name.
QString sellerPost();
} // namespace GoodsCheckTexts

class GoodsCheckSettingsStore {
public:
    explicit GoodsCheckSettingsStore(QSqlDatabase db) : m_db(db) {}

    // The settings row; empty fields and number 1 when there is none; nothing when the read failed.
    std::optional<GoodsCheckSettings> load() const;
    // Writes the trimmed fields; the number as typed in the window (see startNumber()).
    // Empty on success, else the message to show.
    QString save(const GoodsCheckSettings &settings) const;
    // The typed start number: a non-zero whole number, otherwise 1 ("0015" is 15).
    static int startNumber(const QString &typed);

private:
    QSqlDatabase m_db;
};

struct GoodsCheckLine {
    int position = 0;
    qint64 code = 0;
    QString name;
    Money price;
    QString quantity;   // as sold
    QString unit;       // short name
    Money sum;
};

struct GoodsCheck {
    GoodsCheckSettings heading;
    int documentId = 0;
    QString number;      // prefix and number
    QDate date;
    QList<GoodsCheckLine> lines;
    Money total;
    QString sellerPost;
    QString sellerName;

    // The lines of a sale; a sale only.
    static std::optional<GoodsCheck> of(const RecordedCheck &sale);
    QString html() const;
};

// "Четыреста пятьдесят восемь рублей 22 копейки".
QString amountInWords(Money amount);

namespace GoodsChecks {

struct Issued {
    std::optional<GoodsCheck> check;
    QString message;     // the refusal or failure to show when there is no check
};

// Issues the goods check of a recorded sale: the next number, its lines in GOODSCHECK, the
// number on the sale and the number after it in the settings, in one transaction.
Issued issue(QSqlDatabase db, const RecordedCheck &sale, const QString &sellerPost);

} // namespace GoodsChecks
