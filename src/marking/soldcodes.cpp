/*
 * Tests a marking code against the register of sold codes before a sale or a return, and words the
 * refusals. CheckSoldCode and CheckReturnAgainstSold read the stored value with readSoldCode and
 * pass it to judgeSoldCode or judgeReturnAgainstSold. Those two judge only the stored value and
 * the good's fraction. Each Check function skips the read when its judge could only answer free.
 */
#include "marking/soldcodes.h"

#include "db/statement.h"
#include "db/codetables.h"

// The text is numerator, slash, denominator: set(1, 4) gives "1/4" and keeps 1 and 4 beside it.
void PendingFraction::set(int n, int m)
{
    numerator = n;
    denominator = m;
    text = QString::number(n) + u'/' + QString::number(m);
}

namespace SoldCodeTexts {

QString soldBefore() { return QStringLiteral("Этот КМ, по данным из БД, был продан ранее.   "); }

QString badStoredValue()
{
    return QStringLiteral("Этот КМ, по данным из БД, был продан ранее,   \r\n"
                          "но проданное количество имеет некорректное значение   \r\n"
                          "(очевидно, произошел сбой при записи данных в БД).   ");
}

namespace {
// The shared tail of both pack refusals, naming what was sold of the pack before: 3 sold of 10
// reads "3/10".
QString soldBeforeOfPack(int sold, int total)
{
    return QStringLiteral("\r\nРанее было продано ") + QString::number(sold) + u'/' + QString::number(total)
         + QStringLiteral(" упаковки   \r\nс этим кодом идентификации.   ");
}
} // namespace

QString wholePackAfterParts(int sold, int total)
{
    return QStringLiteral(" Невозможно продать указанное количество.   ") + soldBeforeOfPack(sold, total);
}

QString moreThanLeft(int sold, int total)
{
    return QStringLiteral("Указанное Вами количество больше допустимого.   ") + soldBeforeOfPack(sold, total);
}

QString otherPackSize(int entered, int stored)
{
    return QStringLiteral("Вы указали 'Всего в упаковке' ") + QString::number(entered)
         + QStringLiteral("   \r\nРанее был продан этот КИ с указанным количеством в упаковке ")
         + QString::number(stored);
}

QString returnOtherPackSize(int stored)
{
    return QStringLiteral("Этот КМ ранее был продан со значением 'Всего в упаковке' = ") + QString::number(stored)
         + QStringLiteral("\r\nВозврат с другим значением этого параметра НЕВОЗМОЖЕН!");
}

} // namespace SoldCodeTexts

namespace T = SoldCodeTexts;

// Weighting 1 is passed on as the weighed flag; soldCodeKept decides which types and units the
// register keeps.
bool soldCheckApplies(const TGoodInfo &good)
{
    return soldCodeKept(good.MarkType, good.Edizm, good.Weighting == 1);
}

SoldCodeCheck judgeSoldCode(const StoredSold &stored, bool detailed, const TGoodInfo &good)
{
    using C = SoldCodeCheck;
    // A good the register does not keep, or a code with no stored value, is free to sell.
    if (!soldCheckApplies(good) || !stored)
        return {};
    // A blank stored value stands for a unit sold whole, so the code is sold out in both forms.
    if (stored->trimmed().isEmpty())
        return {C::SoldOut, T::soldBefore()};
    // Quick form: a stored "10/10" is sold out, while "3/10" or a value that does not parse as a
    // fraction lets the sale go on.
    if (!detailed) {
        const auto f = parsePackFraction(*stored);
        if (f && f->sold == f->total)
            return {C::SoldOut, T::soldBefore()};
        return {};
    }
    // judgeSale weighs the part being sold against the stored fraction; each verdict maps to one
    // answer, and a sold-out code carries no text here.
    const SaleJudgement j = judgeSale(stored, good.Numerator, good.Denominator);
    switch (j.verdict) {
    case SaleVerdict::Free: return {};
    case SaleVerdict::SoldOut: return {C::SoldOut, QString()};
    case SaleVerdict::BadValue: return {C::BadValue, T::badStoredValue()};
    case SaleVerdict::WholeAfterParts: return {C::TooMany, T::wholePackAfterParts(j.stored.sold, j.stored.total)};
    case SaleVerdict::TooMany: return {C::TooMany, T::moreThanLeft(j.stored.sold, j.stored.total)};
    case SaleVerdict::OtherPackSize: return {C::OtherPackSize, T::otherPackSize(good.Denominator, j.stored.total)};
    }
    return {};
}

SoldCodeCheck judgeReturnAgainstSold(const StoredSold &stored, const TGoodInfo &good)
{
    // A whole unit or pack (numerator equal to denominator, 0/0 included) and a code never sold
    // are not tested.
    if (good.Numerator == good.Denominator || !stored)
        return {};
    const auto f = parsePackFraction(*stored);
    // Only the pack size must match: a code sold as part of a 10-pack refuses a return of 1/5,
    // naming 10; an unparsable stored value lets the return through.
    if (f && f->total != good.Denominator)
        return {SoldCodeCheck::BadValue, T::returnOtherPackSize(f->total)};
    return {};
}

namespace {
SoldCodeCheck readFailed(const QString &error)
{
    return {SoldCodeCheck::BadValue, databaseErrorText(error)};
}
} // namespace

SoldCodeCheck CheckSoldCode(QSqlDatabase db, const QString &identCode, bool detailed, const TGoodInfo &good)
{
    if (!soldCheckApplies(good))
        return {};
    const SoldLookup lookup = readSoldCode(db, identCode);
    // A failed read refuses with answer -1 and the database's text rather than letting the sale
    // through.
    if (!lookup.error.isEmpty())
        return readFailed(lookup.error);
    return judgeSoldCode(lookup.stored, detailed, good);
}

SoldCodeCheck CheckReturnAgainstSold(QSqlDatabase db, const QString &identCode, const TGoodInfo &good)
{
    if (good.Numerator == good.Denominator)
        return {};
    const SoldLookup lookup = readSoldCode(db, identCode);
    if (!lookup.error.isEmpty())
        return readFailed(lookup.error);
    return judgeReturnAgainstSold(lookup.stored, good);
}
