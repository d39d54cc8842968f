/*
 * Matches a scanned marking code against the layouts its mark type allows and splits it into GTIN,
 * serial number, identification code, price, weight and pack count. One table row per layout holds
 * the fixed texts, field positions, price rule and tail position; apply() checks the length and
 * fixed texts, reads the price, then copies the fields out. parseMarkCodeParts tries the mark
 * type's layouts in the order its list gives and keeps the first that accepts. ParseMarkCode and
 * packCountOfCode build on that parser, and DecodeMrpCode reads the four-character price.
 */
#include "marking/markcode.h"

#include <array>

namespace {

// How a layout reads its price field.
enum class PriceRule {
    // None means the layout has no price field: readPrice then gives an empty price and never
    // rejects the code.
    None,
    Base80NonZero,   // four characters of the price alphabet, not zero
    Base80Zero,      // the same, zero
    KopecksNonZero,  // six digits of kopecks, not zero
    KopecksZero,     // the same, zero
};

struct FixedText {
    int at = 0;            // position counted from 1 in the code as scanned
    const char *text = nullptr;
};

// One layout. Positions count from 1 in the code as scanned (without separators). A GS1 layout
// gets a separator before each of its fixed texts that follow the serial number, and before the
// tail when the code runs past `tailAt`.
struct LayoutRule {
    // The format this row describes; layoutRules() is indexed by format value, so this must equal
    // the row's position in the table.
    TDMFormats format;
    int length = 0;        // exact length, or the least one when open-ended
    bool openEnded = false;
    bool neverAccepted = false;
    std::array<FixedText, 4> fixed{};
    int gtinAt = 3;
    int serialAt = 19;
    int serialLength = 0;
    PriceRule price = PriceRule::None;
    int priceAt = 0;
    int priceLength = 0;
    int weightAt = 0;      // first of the six digits of the net weight in grams
    int tailAt = 0;
    int packCount = 0;

    // Only GS1 rows have fixed texts, so an empty first slot marks a 29-character layout whose
    // full code is kept as scanned.
    bool isGs1() const { return fixed[0].text != nullptr; }
};

constexpr int GtinLength = 14;
constexpr int WeightDigits = 6;

constexpr FixedText ai01{1, "01"};
constexpr FixedText ai21{17, "21"};

// clang-format off
const std::array<LayoutRule, DMFormatCount> &layoutRules()
{
    // Rows follow TDMFormats order because parseMarkCodeParts indexes this table by format. Fields
    // left out take their defaults: no price, weight or tail, and a pack count of 0. For
    // dmf_29_Price, the GTIN is characters 1–14, the serial 15–21 and the price 22–25, and the
    // pack count is 1.
    static const std::array<LayoutRule, DMFormatCount> rules = {{
        {dmf_29_Price, 29, false, false, {}, 1, 15, 7, PriceRule::Base80NonZero, 22, 4, 0, 0, 1},
        {dmf_29_NULLPRICE, 29, false, false, {}, 1, 15, 7, PriceRule::Base80Zero, 22, 4, 0, 0, 0},
        {dmfGS1_ser7Sep8005_6PriceSep93_4_N, 41, true, false, {ai01, ai21, {26, "8005"}, {36, "93"}}, 3, 19, 7,
         PriceRule::KopecksNonZero, 30, 6, 0, 42, 10},
        {dmfGS1_ser7Sep8005_6NULLPriceSep93_4_N, 41, true, false, {ai01, ai21, {26, "8005"}, {36, "93"}}, 3, 19, 7,
         PriceRule::KopecksZero, 30, 6, 0, 42, 0},
        {dmfGS1_ser6Sep93_4, 30, false, false, {ai01, ai21, {25, "93"}}, 3, 19, 6},
        {dmfGS1_ser7Sep93_4, 31, false, false, {ai01, ai21, {26, "93"}}, 3, 19, 7},
        {dmfGS1_ser8Sep93_4, 32, false, false, {ai01, ai21, {27, "93"}}, 3, 19, 8},
        {dmfGS1_ser6Sep91_4Sep92_44, 76, false, false, {ai01, ai21, {25, "91"}, {31, "92"}}, 3, 19, 6},
        {dmfGS1_ser6Sep93_4Sep3103_6, 40, false, false, {ai01, ai21, {25, "93"}, {31, "3103"}}, 3, 19, 6,
         PriceRule::None, 0, 0, 35},
        {dmfGS1_ser8Sep93_4Sep3103_6, 42, false, false, {ai01, ai21, {27, "93"}, {33, "3103"}}, 3, 19, 8,
         PriceRule::None, 0, 0, 37},
        {dmfGS1_ser13Sep93_4, 37, false, false, {ai01, ai21, {32, "93"}}, 3, 19, 13},
        {dmfGS1_ser13Sep91_4Sep92_44, 83, true, false, {ai01, ai21, {32, "91"}, {38, "92"}}, 3, 19, 13},
        {dmfGS1_ser7Sep93_4Sep335Y_6, 0, false, true},
        {dmfGS1_ser13Sep91_4Sep92_88, 127, false, false, {ai01, ai21, {32, "91"}, {38, "92"}}, 3, 19, 13},
    }};
    return rules;
}
// clang-format on

// The characters of a code from position `at` (counted from 1).
QStringView field(QStringView code, int at, int length) { return code.mid(at - 1, length); }

// A neverAccepted row fails here whatever the length, so no code ever reaches its other fields.
bool lengthFits(const LayoutRule &rule, qsizetype length)
{
    if (rule.neverAccepted)
        return false;
    // Open-ended rows take any longer code. For example, a 45-character code fits the 41-character
    // minimum of the 8005 price layouts.
    return rule.openEnded ? length >= rule.length : length == rule.length;
}

bool fixedTextsMatch(const LayoutRule &rule, QStringView code)
{
    for (const FixedText &f : rule.fixed) {
        // Each fixed text must appear exactly at its position. Because the length is checked
        // first, every field read here lies inside the code.
        if (f.text && field(code, f.at, int(qstrlen(f.text))) != QLatin1String(f.text))
            return false;
    }
    return true;
}

bool hasControlCharacter(QStringView code)
{
    for (QChar c : code) {
        // Characters below space and DEL count as control characters. The group separator is among
        // them, so a code carrying its separators is rejected.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// A field of decimal digits only, as a number.
std::optional<qint64> digitsValue(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        // Any non-digit rejects the whole field. Six digits stay far below the range of qint64.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The price of the code in kopecks, or nothing when the layout refuses the field.
std::optional<std::optional<Money>> readPrice(const LayoutRule &rule, QStringView code)
{
    // The result has two levels. An empty outer value rejects the code, while an empty inner value
    // means the layout carries no price.
    if (rule.price == PriceRule::None)
        return std::optional<Money>();
    const QStringView text = field(code, rule.priceAt, rule.priceLength);
    const bool base80 = rule.price == PriceRule::Base80NonZero || rule.price == PriceRule::Base80Zero;
    // Base-80 layouts decode four alphabet characters; kopeck layouts read six decimal digits. A
    // field that fails to decode rejects the layout.
    const auto kopecks = base80 ? DecodeMrpCode(text) : digitsValue(text);
    if (!kopecks)
        return std::nullopt;
    const bool zeroWanted = rule.price == PriceRule::Base80Zero || rule.price == PriceRule::KopecksZero;
    // A zero price in a non-zero layout, or a non-zero price in a zero layout, rejects this
    // layout. The search then moves on to the mark type's next format, which may be the zero-price
    // variant.
    if ((*kopecks == 0) != zeroWanted)
        return std::nullopt;
    // Zero-price layouts accept the code but report no price, so toJson and ParseMarkCode write
    // none.
    if (zeroWanted)
        return std::optional<Money>();
    return std::optional<Money>(Money::fromUnits(*kopecks));
}

// The code with a separator before each application identifier after the serial number, and
// before the tail of a code longer than the layout's fixed part.
QString withSeparators(const LayoutRule &rule, QStringView code)
{
    // Separators go only before fixed texts that follow the serial number. The "01" and "21" at
    // positions 1 and 17 come before serialAt 19, so they are skipped.
    QList<int> before;
    for (const FixedText &f : rule.fixed) {
        if (f.text && f.at > rule.serialAt)
            before.append(f.at);
    }
    // A code exactly tailAt characters long also gets a separator, placed before its last
    // character. For example, a 42-character code in an 8005 layout gets separators before
    // positions 26, 36 and 42.
    if (rule.tailAt > 0 && code.size() >= rule.tailAt)
        before.append(rule.tailAt);
    QString full;
    full.reserve(code.size() + before.size());
    // This copies the code piece by piece. For dmfGS1_ser7Sep93_4 the list holds only 26, so the
    // result is characters 1–25, a separator, then characters 26–31.
    int from = 1;
    for (int at : std::as_const(before)) {
        full += field(code, from, at - from);
        full += GroupSeparator;
        from = at;
    }
    full += code.mid(from - 1);
    return full;
}

std::optional<MarkCodeParts> apply(const LayoutRule &rule, QStringView code)
{
    // Only a code with the right length and fixed texts reaches the field reads below, so field()
    // never runs past the code.
    if (!lengthFits(rule, code.size()) || !fixedTextsMatch(rule, code))
        return std::nullopt;
    // The price is read before any part is filled, so a price rejection leaves nothing half built.
    const auto price = readPrice(rule, code);
    if (!price)
        return std::nullopt;
    MarkCodeParts parts;
    parts.layout = rule.format;
    parts.gtin = field(code, rule.gtinAt, GtinLength).toString();
    parts.serial = field(code, rule.serialAt, rule.serialLength).toString();
    parts.price = *price;
    parts.packCount = rule.packCount;
    if (rule.isGs1()) {
        parts.fullCode = withSeparators(rule, code);
        // The identification code is everything before the first inserted separator; in the
        // dmfGS1_ser7Sep93_4 example that is the first 25 characters. If no separator were
        // inserted, indexOf would give -1 and left() would return the whole code.
        parts.identCode = parts.fullCode.left(parts.fullCode.indexOf(GroupSeparator));
    } else {
        parts.fullCode = code.toString();
        // The 29-character layouts have no separators, so the identification code comes from
        // IdentCodeOf applied to the unchanged code.
        parts.identCode = IdentCodeOf(parts.fullCode);
    }
    if (rule.weightAt > 0) {
        // Weight digits that fail to read give a weight of zero instead of rejecting the code.
        const auto grams = digitsValue(field(code, rule.weightAt, WeightDigits));
        parts.weight = Quantity::fromUnits(grams.value_or(0));
    }
    return parts;
}

const QString &priceAlphabet()
{
    // DecodeMrpCode uses each character's index in this string as its digit value and the string's
    // size as the base.
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!\"%&'*+-./_,:;=<>?");
    return alphabet;
}

} // namespace

QJsonObject MarkCodeParts::toJson(int markType) const
{
    QJsonObject json{
        {QStringLiteral("layout"), dmFormatName(layout)},
        {QStringLiteral("GTIN"), gtin},
        {QStringLiteral("Serial"), serial},
        {QStringLiteral("IdentCode"), identCode},
        {QStringLiteral("barcodeDMFull"), fullCode},
    };
    // Both price keys carry the same value, because a code holds only one price.
    if (price) {
        json.insert(QStringLiteral("MaxPrice"), price->toText());
        json.insert(QStringLiteral("CurrentPrice"), price->toText());
    }
    if (weight)
        json.insert(QStringLiteral("Weight"), weight->toText());
    // The pack count is printed only for tobacco, even though the tobacco layouts always set it.
    if (packCount > 0 && markType == MarkTypes::Tobacco)
        json.insert(QStringLiteral("PackCount"), packCount);
    return json;
}

std::optional<MarkCodeParts> parseMarkCodeParts(QStringView code, int markType)
{
    // This is checked once before any layout. A code carrying group separators must have them
    // removed first, as packCountOfCode does.
    if (hasControlCharacter(code))
        return std::nullopt;
    // Only the low byte of markType selects the list. Its order decides which layout wins when
    // more than one would accept the code.
    for (TDMFormats format : MarkTypes::formats(markType & 0xff)) {
        if (auto parts = apply(layoutRules()[format], code))
            return parts;
    }
    return std::nullopt;
}

int ParseMarkCode(const QString &code, int markType, TGoodInfo &info, TDMFormats *layout)
{
    // These three fields are cleared before parsing, so a rejected code leaves them empty. GTIN,
    // IdentCode, the prices and PackCount keep what they held before.
    info.Serial.clear();
    info.Weight = Quantity();
    info.barcodeDMFull.clear();
    const auto parts = parseMarkCodeParts(code, markType);
    if (!parts)
        return -1;
    info.GTIN = parts->gtin;
    info.Serial = parts->serial;
    info.barcodeDMFull = parts->fullCode;
    info.IdentCode = parts->identCode;
    if (parts->price) {
        info.MaxPrice = info.CurrentPrice = parts->price->toText();
        info.MaxPriceF = info.CurrentPriceF = *parts->price;
    }
    if (parts->weight)
        info.Weight = *parts->weight;
    // The check uses the good's own MarkType, not the markType argument, so parsing with the
    // tobacco list for a good of another type sets no pack count.
    if (parts->packCount > 0 && info.MarkType == MarkTypes::Tobacco)
        info.PackCount = parts->packCount;
    if (layout)
        *layout = parts->layout;
    return 0;
}

std::optional<qint64> DecodeMrpCode(QStringView text)
{
    // Any length other than 4 is refused, so a longer price field is never truncated silently.
    if (text.size() != 4)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        const qsizetype digit = priceAlphabet().indexOf(c);
        if (digit < 0)
            return std::nullopt;
        // This is a base-n number with the most significant character first. For example, "AAAB"
        // gives digits 0, 0, 0, 1 and so a value of 1.
        value = value * priceAlphabet().size() + digit;
    }
    return value;
}

int packCountOfCode(const QString &fullCode, int markType)
{
    if (markType != MarkTypes::Tobacco)
        return 0;
    QString scanned = fullCode;
    // The stored full code carries group separators, which the parser would reject as control
    // characters, so they are removed to get back the scanned form.
    scanned.remove(GroupSeparator);
    const auto parts = parseMarkCodeParts(scanned, markType);
    return parts ? parts->packCount : 0;
}

bool IsCodeInCheck(const QString &identCode, const QList<CheckMarkCode> &units)
{
    // An empty identification code never matches, even against a unit whose own code would reduce
    // to empty.
    if (identCode.isEmpty())
        return false;
    for (const CheckMarkCode &unit : units) {
        // Each unit's identification code is recomputed from its full code, so the comparison does
        // not depend on what a unit may have stored separately.
        if (IdentCodeOf(unit.fullCode) == identCode)
            return true;
    }
    return false;
}

QChar ToLatinLayout(QChar typed)
{
    // The Russian keys in the order of the US keys they sit on.
    static const QString russian = QStringLiteral("ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁйцукенгшщзхъфывапролджэячсмитьбюё\";:?,.№");
    static const QString latin = QStringLiteral("QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~qwertyuiop[]asdfghjkl;'zxcvbnm,.`@$^&?/#");
    // The two strings are matched by index; for example, 'Й' at index 0 gives 'Q'.
    const qsizetype i = russian.indexOf(typed);
    if (i >= 0)
        return latin.at(i);
    const char16_t c = typed.unicode();
    // Digits and a few symbols sit on the same keys in both layouts and pass through unchanged.
    // Anything else becomes QChar(0).
    if ((c >= u'0' && c <= u'9') || QStringView(u"!%()*+-=_").contains(typed))
        return typed;
    return QChar(0);
}
