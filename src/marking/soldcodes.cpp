#include "marking/soldcodes.h"

#include "db/statement.h"
#include "db/codetables.h"
#include "marking/markcode.h"

void PendingFraction::set(int n, int m)
{
    numerator = n;
    denominator = m;
    text = QString::number(n) + u'/' + QString::number(m);
}

std::optional<PackFraction> parsePackFraction(const QString &text)
{
    const QStringList halves = text.split(u'/');
    if (halves.size() != 2)
        return std::nullopt;
    bool soldOk = false;
    bool totalOk = false;
    const PackFraction f{halves.at(0).trimmed().toInt(&soldOk), halves.at(1).trimmed().toInt(&totalOk)};
    if (!soldOk || !totalOk)
        return std::nullopt;
    return f;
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

QString NewSoldCount(const StoredSold &stored, const QString &count, int operation)
{
    const auto entered = parsePackFraction(count);
    // "0/0" and "m/m" are the whole pack, as an empty count.
    if (count.trimmed().isEmpty() || (entered && (entered->total == 0 || entered->sold == entered->total)))
        return QString();
    if (operation == CodeTables::Sale) {
        if (!stored)
            return count;
        const auto sold = parsePackFraction(*stored);
        if (stored->isEmpty() || !sold || !entered || sold->total != entered->total)
            return QString();
        const qint64 now = qint64(sold->sold) + entered->sold;
        return now < entered->total ? QString::number(now) + u'/' + QString::number(entered->total) : QString();
    }
    if (operation != CodeTables::SaleReturn || !stored || !entered || entered->sold < 0)
        return QString();
    const int total = entered->total;
    if (stored->isEmpty()) {
        // A completely sold code: what stays sold is the pack less the part returned.
        const qint64 left = qint64(total) - entered->sold;
        return left > 0 ? QString::number(left) + u'/' + QString::number(total) : QString();
    }
    const auto sold = parsePackFraction(*stored);
    if (!sold || sold->total != total || entered->sold >= sold->sold)
        return QString();
    return QString::number(qint64(sold->sold) - entered->sold) + u'/' + QString::number(total);
}

int partsSoldBefore(const StoredSold &stored, int denominator)
{
    if (!stored)
        return 0;
    if (stored->isEmpty())
        return denominator;
    const auto sold = parsePackFraction(*stored);
    return sold && sold->total == denominator ? sold->sold : 0;
}

SoldLookup readSoldCode(QSqlDatabase db, const QString &identCode)
{
    SoldLookup result;
    Statement read(QStringLiteral("SELECT FRACTIONALCOUNT FROM MARKCODESOLD WHERE IDENTCODE = ? ORDER BY RECORD_ID DESC"),
                   db);
    read.bind(identCode);
    if (!read.select()) {
        result.error = read.error();
        return result;
    }
    if (read.next())
        result.stored = read.value(0).toString().trimmed();
    read.query().finish();
    return result;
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

SoldCount NewSoldCount(QSqlDatabase db, const QString &identCode, const QString &count, int operation)
{
    const SoldLookup lookup = readSoldCode(db, identCode);
    if (!lookup.error.isEmpty())
        return {QString(), lookup.error};
    return {NewSoldCount(lookup.stored, count, operation), QString()};
}

std::optional<SoldEntry> soldEntryOf(const CheckFullRow &row)
{
    bool ok = false;
    const int markType = row[FullColumn::MarkType].trimmed().toInt(&ok);
    const QString &full = row[FullColumn::MarkCode];
    if (!ok || markType == 0 || full.size() <= 28)
        return std::nullopt;
    return SoldEntry{IdentCodeOf(full), row[FullColumn::Fraction], row[FullColumn::ParentIdentCode]};
}

bool recordSoldCode(QSqlDatabase db, const SoldEntry &entry, int operation, const QDate &date, QString *error)
{
    if (operation != CodeTables::Sale && operation != CodeTables::SaleReturn)
        return true;
    const SoldCount count = NewSoldCount(db, entry.identCode, entry.fraction, operation);
    if (!count.error.isEmpty()) {
        if (error)
            *error = count.error;
        return false;
    }
    const bool keep = operation == CodeTables::Sale || !count.count.isEmpty();
    Statement write(QStringLiteral("EXECUTE PROCEDURE SOLD_IC_WRITE_PROC(:I_MODE, :I_IDENTCODE, :I_PARENT, :I_COUNT, "
                                   ":I_DATESALE)"),
                    db);
    write.bind(QStringLiteral("I_MODE"), keep ? 1 : 3)
        .bind(QStringLiteral("I_IDENTCODE"), entry.identCode)
        .bind(QStringLiteral("I_PARENT"), keep ? entry.parent : QStringLiteral(""))
        .bind(QStringLiteral("I_COUNT"), keep ? count.count : QStringLiteral(""))
        .bind(QStringLiteral("I_DATESALE"), date);
    if (write.exec())
        return true;
    if (error)
        *error = write.error();
    return false;
}
