#include "db/checktypes.h"

QString lineStatusText(LineStatus status)
{
    switch (status) {
    case LineStatus::Active: return QStringLiteral("A");
    case LineStatus::Merged: return QStringLiteral("R");
    case LineStatus::Free: break;
    }
    return {};
}

LineStatus lineStatusFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t == u"A")
        return LineStatus::Active;
    if (t == u"R")
        return LineStatus::Merged;
    return LineStatus::Free;
}

QString unitKindText(UnitKind kind)
{
    switch (kind) {
    case UnitKind::Piece: return QStringLiteral("P");
    case UnitKind::Weighed: return QStringLiteral("W");
    case UnitKind::Free: break;
    }
    return {};
}

QuantityFormat quantityFormatOf(UnitKind kind)
{
    switch (kind) {
    case UnitKind::Piece: return QuantityFormat::Piece;
    case UnitKind::Weighed: return QuantityFormat::Weighed;
    case UnitKind::Free: break;
    }
    return QuantityFormat::ByValue;
}

QString Discount::kindText() const
{
    switch (kind) {
    case DiscountKind::Percent: return QStringLiteral("P");
    case DiscountKind::Sum: return QStringLiteral("S");
    case DiscountKind::None: break;
    }
    return QStringLiteral("N");
}

QString Discount::valueText() const
{
    return value ? value->toShortText() : QString();
}

