#pragma once
// The catalog lookups behind adding goods: by barcode (exact, by prefix, tobacco pack, DataMatrix
// GTIN), by weight-barcode product code, by id, and the weight-prefix test. Every code reaches
// the database as a bound value; scanner data may hold quotes.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// One catalog row as the lookups return it.
struct FoundGood {
    qint64 id = 0;
    QString name;
    QString price;          // GOOD_PRICE as stored
    QString goodType;       // GOOD_TYPE: payment-object letters
    QString goodW;          // GOOD_W as stored
    bool weighed = false;   // FRACTIONAL_ALLOW
    QString unitText;       // GOOD_EDIZM
    std::optional<int> unitCode; // GOOD_EDIZM_FFD; empty when null
    QString taxText;        // GOOD_NALOG, trimmed
    QString country;        // GOOD_COUNTRY_CODE, trimmed
    int markType = 0;
    int packCount = 0;
    QString barcode;        // GOOD_BARCODE of the matching row (empty for lookups by id)
    QString unitName;       // name of the unit when its code is valid (name search)
    QString countryName;    // COUNTRIES.COUNTRY_NAME (name search)
    QString stock;          // GOOD_COUNT (name search)

    // 0 when the stored code is not a number.
    int countryCode() const;
    bool isForeign() const { const int c = countryCode(); return c != 0 && c != 643; }
    bool hasValidUnit() const;
};

class Statement;

// The twelve leading columns every goods lookup selects, in their order: id, name, price,
// type, GOOD_W, weighing flag, unit text, unit code, tax, country, mark type, pack count.
FoundGood readFoundGood(const Statement &st);

// A weight barcode cut into its parts: the product-code range and the weight in grams.
struct WeightBarcode {
    QString lower;  // five digits
    QString upper;  // five digits
    int grams = 0;
    static WeightBarcode parse(const QString &code);
};

class GoodsLookup {
public:
    explicit GoodsLookup(QSqlDatabase db);

    // Whether the first two characters of the code are a registered weight prefix.
    bool isWeightPrefix(const QString &code);
    // The ordinary lookup by the code's length (EAN with prefix fallback, tobacco pack code,
    // DataMatrix with GTIN and serial). gtin receives the GTIN used, if any.
    QList<FoundGood> byBarcode(const QString &code, QString *gtin = nullptr);
    // Weighed, unmarked goods whose barcode is a number of at most five digits in the range.
    QList<FoundGood> byWeightCode(const WeightBarcode &wb);
    // A good (never a group) by id.
    QList<FoundGood> byId(qint64 id);

    // Empty when the last statement ran; the database's text when it failed.
    QString error() const { return m_error; }

    static QString withoutLeadingZeros(const QString &code);

private:
    QList<FoundGood> barcodeRows(const QString &condition, const QString &value);
    // Runs the bound statement and reads every row; the error is kept for error().
    QList<FoundGood> rowsOf(Statement &st);

    QSqlDatabase m_db;
    QString m_error;
};
