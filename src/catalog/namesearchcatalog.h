#pragma once
// The catalog's goods in list order, kept in memory between name searches and filters.
#include <QList>
#include <QSqlDatabase>
#include <QString>

// What the name search and the catalog's name filter look at for every good of the catalog (the
// upper-cased name, the group, the country row the good joins), in the list's order: by name,
// then by price compared as text padded with zeros. Read once and read again only when the
// catalog's list has changed since (the database counts each commit that changes a name, a
// price, a group or a country code), so the sales screen and the catalog window each keep one
// for all their searches and a search opened again shows its rows at once. A good joining
// several country rows has an entry for each.
class NameSearchCatalog {
public:
    struct Entry {
        qint64 id = 0;
        QString upperName;      // UPPER(GOOD_NAME) as the database gives it
        bool hasName = false;
        bool hasParent = false;
        qint64 parent = 0;
        qint64 countryRecord = -1; // the country row joined to the good, -1 for none
    };
    // The join of a good to its country rows: a country code that is not a number joins no
    // country instead of failing the statement.
    static constexpr const char *CountryJoin =
        "COUNTRY_CODE = IIF(TRIM(GOOD_COUNTRY_CODE) SIMILAR TO '[0-9]{1,3}', CAST(TRIM(GOOD_COUNTRY_CODE) AS INTEGER), NULL)";

    explicit NameSearchCatalog(QSqlDatabase db);
    // Brings the list up to date; false when the database refused (error() tells why).
    bool refresh();
    // Whether a list has been read and the catalog has not changed since (reads the count only).
    bool isCurrent() const;

    // The list as read, to be handed to a catalog of another connection to the same database
    // (one read by a worker thread on a connection of its own).
    struct Snapshot {
        QList<Entry> entries;
        qint64 version = -1;
        bool loaded = false;
    };
    Snapshot snapshot() const { return {m_entries, m_version, m_loaded}; }
    void adopt(Snapshot snapshot);
    const QList<Entry> &entries() const { return m_entries; }
    QString error() const { return m_error; }

    // The entries (indexes into `entries`, in list order) that the conditions of every goods
    // list pick (GoodsFilter::conditions): UPPER(GOOD_NAME) LIKE '%text%' (or STARTING WITH the
    // text) with "%" and "_" taken literally, and GOOD_PARENTGROUP equal to the group unless the
    // whole catalog. The upper-cased names are the database's own, so both agree on every
    // character; a text with a character the database's code page lacks finds nothing.
    static QList<int> match(const QList<Entry> &entries, bool wholeCatalog, qint64 groupId, const QString &text,
                            bool startsWith);

private:
    qint64 currentVersion(bool *known) const;

    QSqlDatabase m_db;
    bool m_loaded = false;
    qint64 m_version = -1;
    QList<Entry> m_entries;
    QString m_error;
};
