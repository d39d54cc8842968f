#include "marking/soldcodes.h"

#include "db/statement.h"
#include "db/codetables.h"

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

bool soldCheckApplies(const TGoodInfo &good)
{
    if (good.Weighting == 1 && good.Edizm == CodeTables::UnitLitre)
        return false;
    return !(good.Edizm == CodeTables::UnitKilogram && good.MarkType != 13);
}

SoldCodeCheck judgeSoldCode(const StoredSold &stored, bool detailed, const TGoodInfo &good)
{
    using C = SoldCodeCheck;
    if (!soldCheckApplies(good) || !stored)
        return {};
    if (stored->trimmed().isEmpty())
        return {C::SoldOut, T::soldBefore()};
    const auto f = parsePackFraction(*stored);
    if (!detailed) {
        if (f && f->sold == f->total)
            return {C::SoldOut, T::soldBefore()};
        return {};
    }
    if (!f || f->sold <= 0 || f->total <= 0)
        return {C::BadValue, T::badStoredValue()};
    if (f->sold >= f->total)
        return {C::SoldOut, QString()};
    if (good.Numerator == good.Denominator)
        return {C::TooMany, T::wholePackAfterParts(f->sold, f->total)};
    if (good.Denominator == f->total) {
        if (qint64(f->sold) + good.Numerator <= f->total)
            return {};
        return {C::TooMany, T::moreThanLeft(f->sold, f->total)};
    }
    return {C::OtherPackSize, T::otherPackSize(good.Denominator, f->total)};
}

SoldCodeCheck judgeReturnAgainstSold(const StoredSold &stored, const TGoodInfo &good)
{
    if (good.Numerator == good.Denominator || !stored)
        return {};
    const auto f = parsePackFraction(*stored);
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
