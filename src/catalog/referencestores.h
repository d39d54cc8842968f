#pragma once
// The small reference lists of the catalog: countries of origin by their OKSM code and the
// two-digit prefixes of weight barcodes printed by in-store scales.
#include "catalog/catalogprompt.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct Country {
    int record = 0;   // COUNTRY_ID_RECORD
    int code = 0;     // COUNTRY_CODE
    QString name;
};

class CountryStore {
public:
    explicit CountryStore(QSqlDatabase db) : m_db(db) {}

    // The list by name; nullopt when the read failed.
    std::optional<QList<Country>> list();
    // Names by code (the first record of a code that is listed twice).
    QHash<int, QString> names();
    // The name of a country code as a good stores it ("004"); empty when none.
    QString nameOf(const QString &goodCountryCode);

    // The editor's rule: exactly three digits once trimmed.
    static bool isValidCode(const QString &code);
    // A chosen country for the goods card: the code padded to three digits, or the refusal
    // when it is 0 or not a number.
    static std::optional<QString> cardCode(const QString &code, Message *refusal = nullptr);
    // "(" code ") " name, as the goods card shows a country.
    static QString cardText(const QString &code3, const QString &name);

    // Adds a country; the new record id, or the refusal / failure.
    CatalogOutcome add(const QString &code, const QString &name, int *record = nullptr);
    CatalogOutcome edit(int record, const QString &code, const QString &name);
    // Deletes after the question; Russia (643) is never deleted.
    CatalogOutcome remove(const Country &country, Prompt &prompt);

private:
    QSqlDatabase m_db;
};

class WeightPrefixes {
public:
    explicit WeightPrefixes(QSqlDatabase db) : m_db(db) {}

    // The stored prefixes, ascending; nullopt when the read failed.
    std::optional<QList<int>> read();
    // As the dialog shows them: "21;22".
    static QString toText(const QList<int> &prefixes);
    // The typed list (separated by ";", "," or blanks): every item must be a number of two
    // digits; the first that is not is named in the refusal.
    static std::optional<QList<int>> parse(const QString &text, Message *refusal = nullptr);
    // Replaces every prefix by the typed list, in one transaction.
    CatalogOutcome save(const QString &text);

private:
    QSqlDatabase m_db;
};
