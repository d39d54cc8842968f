#pragma once
// Exact decimals written as text with a point: "123.45" with 2 decimals is 12345 units.
// Shared by the driver layer and the driver libraries, which must not use binary floating point
// for money or quantities.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace DecimalText {

// Reads "12", "12.5", "-0.05" as a whole number of 10^-decimals units. More fractional digits
// than allowed, blanks inside, or anything but digits, one point and a leading minus: nullopt.
inline std::optional<qint64> parse(const QString &text, int decimals)
{
    QString t = text.trimmed();
    bool negative = t.startsWith(u'-');
    if (negative)
        t.remove(0, 1);
    const qsizetype point = t.indexOf(u'.');
    const QString whole = point < 0 ? t : t.left(point);
    const QString fraction = point < 0 ? QString() : t.mid(point + 1);
    if ((whole.isEmpty() && fraction.isEmpty()) || fraction.size() > decimals || whole.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : whole + fraction.leftJustified(decimals, u'0')) {
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return negative ? -value : value;
}

inline QString format(qint64 value, int decimals)
{
    const bool negative = value < 0;
    QString digits = QString::number(negative ? -value : value).rightJustified(decimals + 1, u'0');
    if (decimals > 0)
        digits.insert(digits.size() - decimals, u'.');
    return negative ? u'-' + digits : digits;
}

// numerator / denominator rounded half away from zero.
inline qint64 divideRounded(qint64 numerator, qint64 denominator)
{
    const qint64 half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

} // namespace DecimalText
