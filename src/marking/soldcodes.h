#pragma once
// The register of sold marking codes (table MARKCODESOLD): what is stored for a code, the tests
// made against it before a sale or a return, and what a printed check leaves in it.
//
// A code has no row until its first printed sale. FRACTIONALCOUNT empty: the code is sold
// completely (a whole unit, or a pack sold up to its size); "s/t": s parts of a pack of t are
// sold. The rules are plain functions over the stored value; the functions taking a connection
// read (or write) the register and apply them.
#include "db/checktypes.h"

#include <QDate>
#include <QSqlDatabase>

#include <optional>

// The part of a pack being sold or returned, handed to the code check in the fiscal storage:
// "n/m" with its numbers, or empty and 0/0 for a whole pack.
struct PendingFraction {
    QString text;
    int numerator = 0;
    int denominator = 0;

    void clear() { *this = PendingFraction(); }
    void set(int n, int m);
    bool operator==(const PendingFraction &) const = default;
};

// What the register holds for a code: nothing when the code was never sold, else its trimmed
// FRACTIONALCOUNT.
using StoredSold = std::optional<QString>;

// The answer of a test against the register and the text shown for it.
struct SoldCodeCheck {
    enum Answer { Free = 0, SoldOut = 1, BadValue = -1, TooMany = -2, OtherPackSize = -3 };
    int answer = Free;
    QString description;
    bool operator==(const SoldCodeCheck &) const = default;
};

// s/t of a stored or entered fraction: exactly one "/" between two integers.
struct PackFraction {
    int sold = 0;
    int total = 0;
};
std::optional<PackFraction> parsePackFraction(const QString &text);

namespace SoldCodeTexts {
QString soldBefore();          // "Этот КМ, по данным из БД, был продан ранее.   "
QString badStoredValue();
QString wholePackAfterParts(int sold, int total);
QString moreThanLeft(int sold, int total);
QString otherPackSize(int entered, int stored);
QString returnOtherPackSize(int stored);
} // namespace SoldCodeTexts

// Weighed goods, and volume goods sold in parts, are not kept in the register (dairy weighed in
// kilograms is).
bool soldCheckApplies(const TGoodInfo &good);

// The rules over a stored value. The good supplies Weighting, Edizm, MarkType, Numerator and
// Denominator (equal, 0 and 0, for a whole unit or pack).
// Quick form: only a code sold completely answers 1. Detailed form: also judges the part being
// sold against what was sold of the pack before.
SoldCodeCheck judgeSoldCode(const StoredSold &stored, bool detailed, const TGoodInfo &good);
// A part of a pack may come back only with the pack size it was sold with.
SoldCodeCheck judgeReturnAgainstSold(const StoredSold &stored, const TGoodInfo &good);
// The value the register keeps after a printed sale (operation 1) or return (operation 2) of the
// code: count is the row's fraction "n/m", empty (or "0/0", "m/m") for a whole unit or pack. Empty means sold
// completely after a sale and nothing left sold (the row goes) after a return.
QString NewSoldCount(const StoredSold &stored, const QString &count, int operation);

// The parts of a pack of `denominator` the register holds as sold: all of them for a code sold
// completely, s of a stored "s/t" of the same size, 0 otherwise (StockRule::Line::partsSoldBefore).
int partsSoldBefore(const StoredSold &stored, int denominator);

// --- against the database (the connection is the caller's; a read joins its transaction) ---

struct SoldLookup {
    StoredSold stored;
    QString error;  // empty when the read succeeded
};
SoldLookup readSoldCode(QSqlDatabase db, const QString &identCode);

// The tests of a code before a sale (both forms) and a return of a part of a pack. A failed read
// refuses (answer -1) with the database's message.
SoldCodeCheck CheckSoldCode(QSqlDatabase db, const QString &identCode, bool detailed, const TGoodInfo &good);
SoldCodeCheck CheckReturnAgainstSold(QSqlDatabase db, const QString &identCode, const TGoodInfo &good);

struct SoldCount {
    QString count;
    QString error;  // empty when the read succeeded
};
SoldCount NewSoldCount(QSqlDatabase db, const QString &identCode, const QString &count, int operation);

// What one printed marked row leaves in the register.
struct SoldEntry {
    QString identCode;
    QString fraction;  // "n/m", empty for a whole unit or pack
    QString parent;    // identification code of the enclosing pack
    bool operator==(const SoldEntry &) const = default;
};
// The entry of a print-ready row: rows of a marked good whose full code is longer than 28
// characters; nothing for the others.
std::optional<SoldEntry> soldEntryOf(const CheckFullRow &row);
// Writes the entry after a printed check of the operation through SOLD_IC_WRITE_PROC: a sale
// stores the new count (mode 1); a return stores it when something stays sold (mode 1) and
// deletes the code otherwise (mode 3). Purchases and their returns write nothing. Runs inside
// the caller's transaction when one is open; false with the error when a statement fails.
bool recordSoldCode(QSqlDatabase db, const SoldEntry &entry, int operation, const QDate &date, QString *error = nullptr);
