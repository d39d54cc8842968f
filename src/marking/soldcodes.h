#pragma once
// The tests made against the register of sold marking codes before a sale or a return, and the
// part of a pack being sold. What the register stores and what a printed check leaves in it are
// the database's (db/soldregister.h). The rules are plain functions over the stored value; the
// functions taking a connection read the register and apply them.
#include "db/checktypes.h"
#include "db/soldregister.h"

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

// The answer of a test against the register and the text shown for it.
struct SoldCodeCheck {
    enum Answer { Free = 0, SoldOut = 1, BadValue = -1, TooMany = -2, OtherPackSize = -3 };
    int answer = Free;
    QString description;
    bool operator==(const SoldCodeCheck &) const = default;
};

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

// --- against the database (the connection is the caller's; a read joins its transaction) ---

// The tests of a code before a sale (both forms) and a return of a part of a pack. A failed read
// refuses (answer -1) with the database's message.
SoldCodeCheck CheckSoldCode(QSqlDatabase db, const QString &identCode, bool detailed, const TGoodInfo &good);
SoldCodeCheck CheckReturnAgainstSold(QSqlDatabase db, const QString &identCode, const TGoodInfo &good);
