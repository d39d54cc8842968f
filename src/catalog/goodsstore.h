#pragma once
// The catalog's writes and reads of single goods and groups: a good with all its barcodes in
// one transaction, deletion, new ids, groups (create, rename or move, delete when empty), moves
// by drag and drop and the group operations over a whole subtree. Every typed value reaches
// the database as a bound value.
#include "catalog/catalogprompt.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// One row of GOODS as the catalog reads and writes it.
struct GoodRecord {
    qint64 id = 0;
    QString name;
    QString price;        // "12.50"; empty for groups
    QString w;            // "да" / "нет" as stored
    QString type;         // payment-object letters
    QString unitText;     // GOOD_EDIZM
    std::optional<int> unitCode; // GOOD_EDIZM_FFD
    QString nalog;        // GOOD_NALOG
    bool isGood = true;
    int parent = 0;
    QString countryCode;  // GOOD_COUNTRY_CODE as stored ("004"), empty for none
    int markType = 0;
    std::optional<int> packCount;
    QString countryName;  // of the country list, when the code is in it

    bool fractional() const;
};

// What the group operations set on every good of a subtree; an empty field is left alone.
struct GroupSettings {
    std::optional<int> typeCode;  // 1..4
    std::optional<int> markType;
    std::optional<int> vatCode;
    std::optional<int> unitCode;
    QString unitText;

    bool isEmpty() const { return !typeCode && !markType && !vatCode && !unitCode; }
};

class GoodsStore {
public:
    explicit GoodsStore(QSqlDatabase db) : m_db(db) {}

    // The id proposed for a new good: the largest id plus one.
    std::optional<qint64> nextGoodId();
    // MAX_GOOD_ID_PROC: an id that no row uses and that no other caller is given.
    std::optional<qint64> newGroupId();

    std::optional<GoodRecord> read(qint64 id);
    // The good's barcodes through BARCODE_RECEIVING_PROC; nullopt when the read failed.
    std::optional<QStringList> barcodes(qint64 id);
    // The other good that owns a barcode: its id and name. nullopt: nobody, or the read failed
    // (then error() is set).
    std::optional<QPair<qint64, QString>> barcodeOwner(const QString &barcode, qint64 exceptId);

    // Inserts (add) or updates the good and replaces its barcodes (blank rows skipped), all in
    // one transaction: on any failure the good and its barcodes stay as they were.
    CatalogOutcome saveGood(const GoodRecord &good, const QStringList &barcodes, bool add);
    CatalogOutcome deleteGood(qint64 id);

    CatalogOutcome createGroup(qint64 id, const QString &name, int parent);
    // Renames the group and sets its parent; a parent inside its own subtree is refused.
    CatalogOutcome updateGroup(qint64 id, const QString &name, int parent);
    // Deletes an empty group; one with goods or groups inside is refused.
    CatalogOutcome deleteGroup(int id, const QString &name);
    // The group (or 0) of a row; nullopt when there is no such row or the read failed.
    std::optional<int> parentOf(qint64 id);

    CatalogOutcome moveGood(qint64 id, int targetGroup);
    CatalogOutcome moveGroup(int id, int targetGroup);

    // The group and all its subgroups at any depth (recursive query); empty on failure.
    QList<int> subtree(int groupId);
    // Sets the chosen attributes on every good of the group and its subgroups, in one
    // transaction.
    CatalogOutcome applyToGroup(int groupId, const GroupSettings &settings);

    QString error() const { return m_error; }

private:
    QSqlDatabase m_db;
    QString m_error;
};
