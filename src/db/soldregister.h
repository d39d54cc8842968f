#pragma once
// The register of sold marking codes as the database keeps it (table MARKCODESOLD): the key of a
// code, the stored value, what a printed check leaves in it, and the statements that read and
// write it. The check record writes its sold codes through this in its own transaction; the
// tests of a code before a sale or a return build on it (marking/soldcodes.h).
//
// A code has no row until its first printed sale. FRACTIONALCOUNT empty: the code is sold
// completely (a whole unit, or a pack sold up to its size); "s/t": s parts of a pack of t are
// sold.
#include "db/checktypes.h"
#include "db/codetables.h"
#include "db/identcode.h"

#include <QDate>
#include <QSqlDatabase>

#include <optional>

// What the register holds for a code: nothing when the code was never sold, else its trimmed
// FRACTIONALCOUNT.
using StoredSold = std::optional<QString>;

// Whether the register keeps the codes of such a unit: not a volume good measured in litres, nor a
// unit weighed in kilograms unless it is dairy (13).
bool soldCodeKept(int markType, int unit, bool measured);
// The same for a print-ready position: measured in litres or kilograms by its unit.
bool soldCodeKept(const CheckPosition &position);

// What the register says to selling `numerator` of `denominator` parts of a pack of the code
// (equal, or 0 and 0, for a whole unit or pack), and the stored s/t it judged by.
enum class SaleVerdict { Free, SoldOut, BadValue, WholeAfterParts, TooMany, OtherPackSize };
struct SaleJudgement {
    SaleVerdict verdict = SaleVerdict::Free;
    PackFraction stored;
};
SaleJudgement judgeSale(const StoredSold &stored, int numerator, int denominator);

// The value the register keeps after a printed sale (operation 1) or return (operation 2) of the
// code: count is the row's fraction "n/m", empty (or "0/0", "m/m") for a whole unit or pack. Empty means sold
// completely after a sale and nothing left sold (the row goes) after a return.
QString NewSoldCount(const StoredSold &stored, const QString &count, CodeTables::OperationType operation);

// The parts of a pack of `denominator` the register holds as sold: all of them for a code sold
// completely, s of a stored "s/t" of the same size, 0 otherwise (StockRule::Line::partsSoldBefore).
int partsSoldBefore(const StoredSold &stored, int denominator);

// --- against the database (the connection is the caller's; a statement joins its transaction) ---

struct SoldLookup {
    StoredSold stored;
    QString error;  // empty when the read succeeded
};
SoldLookup readSoldCode(QSqlDatabase db, const QString &identCode);

struct SoldCount {
    QString count;
    QString error;  // empty when the read succeeded
};
SoldCount NewSoldCount(QSqlDatabase db, const QString &identCode, const QString &count, CodeTables::OperationType operation);

// What one printed marked row leaves in the register.
struct SoldEntry {
    QString identCode;
    QString fraction;  // "n/m", empty for a whole unit or pack
    QString parent;    // identification code of the enclosing pack
    bool operator==(const SoldEntry &) const = default;
};
// The entry of a print-ready row: rows of a marked good whose full code is longer than 28
// characters; nothing for the others.
std::optional<SoldEntry> soldEntryOf(const CheckPosition &position);
// The identification codes of a sale's rows (operation 1) that the register refuses to sell again:
// sold completely, or beyond what is left of their pack — by this till or another one. Empty for
// other operations and when every code is free; the error is set when the register cannot be read.
QStringList codesSoldBefore(QSqlDatabase db, const QList<CheckPosition> &rows, CodeTables::OperationType operation,
                            QString *error = nullptr);
// The register's answer to the sale of one entry, from the value just read for its code.
bool sellsAgain(const SoldEntry &entry, const StoredSold &stored);

// The unique index that keeps one row per code in the register: two tills writing the same code
// at once clash on it, and the second finds the code sold when it tries again.
inline const QString SoldCodeIndex = QStringLiteral("UX_MARKCODESOLD_IDENT");

// Writes the entry after a printed check of the operation through SOLD_IC_WRITE_PROC: a sale
// stores the new count (mode 1); a return stores it when something stays sold (mode 1) and
// deletes the code otherwise (mode 3). Purchases and their returns write nothing. Runs inside
// the caller's transaction when one is open; false with the error when a statement fails.
bool recordSoldCode(QSqlDatabase db, const SoldEntry &entry, CodeTables::OperationType operation, const QDate &date,
                    QString *error = nullptr);
// The same from the value the caller has just read for the code in its transaction.
bool recordSoldCode(QSqlDatabase db, const SoldEntry &entry, CodeTables::OperationType operation, const QDate &date,
                    const StoredSold &stored, QString *error = nullptr);
