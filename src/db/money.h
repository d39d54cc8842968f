#pragma once
// Exact decimal numbers for money and quantities. The register works in decimal, so the
// check must too: binary floating point turns 1.15 x 1.5 into 1.72 where the register
// prints 1.73. Values are whole units of the last decimal (kopecks, thousandths) in 64 bits;
// products and quotients are formed exactly in 128 bits and rounded once, half away from zero.
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace decimal {

using Wide = __int128;

constexpr qint64 powerOfTen(int digits)
{
    qint64 p = 1;
    for (int i = 0; i < digits; ++i)
        p *= 10;
    return p;
}

// numerator / denominator rounded to the nearest whole, halves away from zero.
qint64 divideRounded(Wide numerator, Wide denominator);

// Reads "-12.345", "12,5", " 7 " into units of 10^-digits (extra decimals rounded half away
// from zero). Either a point or a comma separates the decimals; nothing else is accepted.
std::optional<qint64> parseUnits(QStringView text, int digits);

// The strict form a register's protocol takes: a point as the only separator and no more than
// `digits` decimals; anything else is not a number.
std::optional<qint64> parseExactUnits(QStringView text, int digits);

// Fixed notation with exactly `digits` decimals and a point, whatever the locale.
QString unitsToText(qint64 units, int digits);

// The shortest text of the value: no trailing zeros, no point for whole numbers ("12.5", "10").
QString unitsToShortText(qint64 units, int digits);

} // namespace decimal

// A decimal number with a fixed count of decimals.
template <int Digits>
class Fixed {
public:
    static constexpr int digits = Digits;
    static constexpr qint64 scale = decimal::powerOfTen(Digits);

    constexpr Fixed() = default;
    static constexpr Fixed fromUnits(qint64 units) { return Fixed(units); }
    static constexpr Fixed fromWhole(qint64 whole) { return Fixed(whole * scale); }
    // numerator / denominator (both in units of this type) rounded half away from zero.
    static Fixed fromRatio(decimal::Wide numerator, decimal::Wide denominator)
    {
        return Fixed(decimal::divideRounded(numerator, denominator));
    }
    static std::optional<Fixed> parse(QStringView text)
    {
        const auto units = decimal::parseUnits(text, Digits);
        if (!units)
            return std::nullopt;
        return Fixed(*units);
    }

    constexpr qint64 units() const { return m_units; }
    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }
    constexpr bool isWhole() const { return m_units % scale == 0; }
    constexpr qint64 wholePart() const { return m_units / scale; }

    // The same value with another count of decimals, rounded half away from zero.
    template <int Other>
    Fixed<Other> rounded() const
    {
        if constexpr (Other >= Digits)
            return Fixed<Other>::fromUnits(m_units * decimal::powerOfTen(Other - Digits));
        else
            return Fixed<Other>::fromRatio(m_units, decimal::powerOfTen(Digits - Other));
    }

    QString toText() const { return decimal::unitsToText(m_units, Digits); }
    QString toShortText() const { return decimal::unitsToShortText(m_units, Digits); }

    constexpr Fixed operator-() const { return Fixed(-m_units); }
    constexpr Fixed operator+(Fixed o) const { return Fixed(m_units + o.m_units); }
    constexpr Fixed operator-(Fixed o) const { return Fixed(m_units - o.m_units); }
    constexpr Fixed &operator+=(Fixed o) { m_units += o.m_units; return *this; }
    constexpr Fixed &operator-=(Fixed o) { m_units -= o.m_units; return *this; }
    constexpr auto operator<=>(const Fixed &) const = default;

private:
    constexpr explicit Fixed(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

// Money in whole kopecks; its text has 2 decimals ("12.50").
using Money = Fixed<2>;
// Quantities in thousandths (grams of a kilogram); weighed goods show 3 decimals.
using Quantity = Fixed<3>;
// Discount percents and other rates; 4 decimals are more than the cashier can type.
using Rate = Fixed<4>;

// Money rounded half away from zero to whole kopecks.
template <int Digits>
Money round2(Fixed<Digits> value)
{
    return value.template rounded<2>();
}

// price x quantity, exact, then rounded to kopecks.
Money multiply(Money price, Quantity quantity);
// The exact sum of price x quantity over several lines is kept in these units (10^-5).
decimal::Wide exactProduct(Money price, Quantity quantity);
Money moneyFromExactProduct(decimal::Wide exact);
// total / quantity rounded to kopecks (the unit price of a discounted sum); zero for no quantity.
Money divide(Money total, Quantity quantity);
// price - price x percent / 100, rounded to kopecks.
Money lessPercent(Money price, Rate percent);

// How a quantity is shown: pieces as whole numbers, weighed goods with 3 decimals, and
// lines of no kind by their value.
enum class QuantityFormat { Piece, Weighed, ByValue };
QString formatQuantity(Quantity quantity, QuantityFormat format);
inline QString formatMoney(Money money) { return money.toText(); }
