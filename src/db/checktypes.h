#pragma once
// The records around the check under composition: line statuses and kinds, discounts,
// refusals with their fixed texts, and the side lists (marking codes, hand-chosen batches,
// print-ready positions, the good being added).
#include "db/markedline.h"
#include "db/money.h"
#include "db/portiontake.h"
#include "db/prompt.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// --- the texts the cashier sees when the check refuses something ---
namespace CheckMessages {
inline const QString PriceConflict = QStringLiteral(
    "Наличие в чеке нескольких единиц одного товара   \r\nпо разным ценам НЕ допускается.   ");
inline const QString PercentTooLarge = QStringLiteral("Вы задали очень большой   \n\rпроцент скидки");
inline const QString PercentTooLargeCaption = QStringLiteral("Недопустимый размер скидки");
inline const QString SumDiscountInvalid = QStringLiteral("Недопустимый размер скидки.     ");
inline const QString BadDataFormat = QStringLiteral(
    "Недопустимый формат данных. Перезапустите приложение.   \n\r"
    "Если ошибка повторится, обратитесь к разработчику.");
inline const QString BadDataFormatCaption = QStringLiteral("Ошибка программы");
inline const QString FractionalPiece = QStringLiteral(
    "Для штучного товара не допускается   \n\rуказывать дробное количество");
inline const QString LineDiscountUnderCheckDiscount = QStringLiteral(
    "Невозможно задать скидку на позицию,    \n\rт.к. задана скидка на весь чек.");
inline const QString OperationUnavailableCaption = QStringLiteral("Операция не доступна");
// Settlement: a line without a name.
inline QString missingName(int row)
{
    return QStringLiteral(" Отсутствует название товара в строке ") + QString::number(row) + QStringLiteral("     ");
}
} // namespace CheckMessages

// A refusal: the message text to show and, where the box has one, its caption.
struct CheckRefusal {
    QString text;
    QString caption;
    bool operator==(const CheckRefusal &) const = default;
};
using CheckRefusals = QList<CheckRefusal>;

// A refusal is shown as an error; message boxes carry no caption, so its caption is not shown.
inline void showRefusal(Prompt &prompt, const CheckRefusal &refusal) { prompt.error(refusal.text); }
inline void showRefusals(Prompt &prompt, const CheckRefusals &refusals)
{
    for (const CheckRefusal &r : refusals)
        showRefusal(prompt, r);
}

// Line status, column 0: "A" active, "R" merged into another line, empty (or "E") free.
enum class LineStatus { Free, Active, Merged };
QString lineStatusText(LineStatus status);
LineStatus lineStatusFromText(const QString &text);

// Unit kind, column 2: "P" pieces, "W" weighed or measured, empty on a free-price line ("F").
enum class UnitKind { Free, Piece, Weighed };
QString unitKindText(UnitKind kind);
QuantityFormat quantityFormatOf(UnitKind kind);

// Discount kinds as kept in the hidden data: "N" none, "P" percent, "S" money amount.
enum class DiscountKind { None, Percent, Sum };

// A discount of the check (row 0) or of one line. The value is a percent or an amount of money;
// a kind "N" value may be empty or "0", which both mean no discount.
struct Discount {
    DiscountKind kind = DiscountKind::None;
    std::optional<Rate> value;

    static Discount none() { return {}; }
    static Discount noneZero() { return {DiscountKind::None, Rate()}; }
    static Discount percent(Rate p) { return {DiscountKind::Percent, p}; }
    static Discount sum(Money s) { return {DiscountKind::Sum, s.rounded<4>()}; }

    bool isNone() const { return kind == DiscountKind::None; }
    Rate rate() const { return value.value_or(Rate()); }
    Money amount() const { return round2(rate()); }
    // "N", "P" or "S"
    QString kindText() const;
    // the value as the shortest decimal text ("10", "12.5"); empty when none is kept
    QString valueText() const;
    bool operator==(const Discount &) const = default;
};


// Layout modes of the check grid (kept in the grid's tag).
enum GridLayoutMode { LayoutPlain = 5, LayoutWithDiscount = 6, LayoutLegalEntityReturn = 7 };

// n of m parts of a pack sold in parts ("n/m"; as the register of sold codes keeps it too).
struct PackFraction {
    int sold = 0;
    int total = 0;
    QString text() const { return QString::number(sold) + u'/' + QString::number(total); }
    bool operator==(const PackFraction &) const = default;
};
// Exactly one "/" between two integers (spaces around them allowed); nothing otherwise.
std::optional<PackFraction> parsePackFraction(const QString &text);

// One print-ready position: what the register prints for it and the record of the check keeps.
struct CheckPosition {
    qint64 goodId = 0;              // 0 for a free-price line and the advance
    QString name;                   // must not be empty (but on the advance)
    int paymentObject = 0;          // FFD tag 1212 code
    Money basePrice;                // list price
    Money price;                    // current unit price
    Quantity quantity;
    // Weighed quantities keep 3 decimals; other whole quantities are written without a point.
    QuantityFormat quantityFormat = QuantityFormat::ByValue;
    QString country;                // country code as the line holds it (leading zeros kept)
    QString customsDeclaration;     // FFD tag 1231
    // What the good takes from its batches; on the good's first position only.
    QList<PortionStock::Take> batches;
    int markType = 0;               // 0 for an unmarked good
    QString gtin;                   // GTIN / product code
    QString serial;
    std::optional<int> stockFactor; // pack count of a marked unit; none on prepayment positions
    QString markCode;               // full marking code
    int taxRate = 0;                // tax rate code (GOOD_NALOG)
    int unit = 0;                   // unit of measure, FFD tag 2108
    // What the marking service said of the code; none on unmarked positions.
    std::optional<int> onlineValidation;
    std::optional<int> plannedStatus;
    std::optional<PackFraction> fraction;  // a part of a pack sold in parts
    QString industryRequisite;      // FFD tag 1265 with the recipe data
    QString parentIdentCode;        // identification code of the enclosing pack

    QString quantityText() const { return formatQuantity(quantity, quantityFormat); }
    // "n/m"; empty when the position is no part of a pack
    QString fractionText() const { return fraction ? fraction->text() : QString(); }
    QString batchesText() const { return PortionStock::takesText(batches); }
    // The same position as kept: equal stored texts (a weighed 2.000 is not a counted 2).
    bool operator==(const CheckPosition &other) const;

    // The form kept in files (a check waiting for the database, the check in flight): 21 texts
    // in a fixed order. A non-empty text that is no number where one belongs makes the whole
    // position unreadable; an empty one reads as none (0 for a code, price or quantity).
    static constexpr int storedTextCount = 21;
    QStringList storedTexts() const;
    static std::optional<CheckPosition> fromStoredTexts(const QStringList &texts);
};

// arrSerialGTIN: one marking code added to the check. Removing the good from the check clears
// its codes to the empty code (good id 0), which stays in the list until the check is cleared.
struct CheckMarkCode {
    qint64 goodId = 0;
    QString gtin;
    QString serial;
    QString parentIdentCode;    // identification code of the enclosing pack of a whole unit
    QString fullCode;           // the code as scanned
    int plannedStatus = 0;      // what the register was told the code becomes
    int onlineValidation = 0;   // what the marking service said of the code
    PackFraction fraction;      // 0/0 unless a part of a pack sold in parts
    int stockFactor = 0;        // packs a tobacco code stands for in the stock; 0 for others
    int unitCode = 0;           // unit of measure, FFD tag 2108
    // 1 a whole unit, 0 a part of a pack, the weight or volume (3 decimals) of a measured unit
    Quantity amount;
    QString industryRequisite;  // FFD tag 1265 text
    QString recipe;             // recipe data, trimmed

    void clear() { *this = CheckMarkCode(); }
    bool operator==(const CheckMarkCode &) const = default;
};

// arrPortionsHand: a batch chosen by hand for a line. A row whose good id is 0 is dead: choosing
// the good's batches again or removing the good from the check kills its rows, which stay in the
// list until the check is cleared.
struct HandPortion {
    qint64 goodId = 0;
    int recordId = 0;     // PORTIONS.P_RECORD_ID, as the batch rows keep it
    Quantity amount;      // taken from the batch, kept with 3 decimals

    bool isDead() const { return goodId == 0; }
    void kill() { goodId = 0; }
    bool operator==(const HandPortion &) const = default;
};

// The good being added; cleared before and after every addition.
struct TGoodInfo {
    int ID = 0;
    QString GTIN;
    QString EAN;
    QString barcodeFull;
    QString barcodeDMFull;
    QString GoodType;
    QString Description;
    QString Name;
    QString Recipe;
    int MarkType = 0;
    int Edizm = 0;
    int Nalog = 0;
    int Weighting = 0;
    int PackCount = 0;
    int Numerator = 0;
    int Denominator = 0;
    int Flags = 0;
    // kilograms; thousandths are exact, as every quantity of the check
    Quantity Weight;
    QString Serial;
    QString IdentCode;
    QString ParentIdentCode;
    QString tag1265;
    QString CurrentPrice;
    QString MaxPrice;
    // the two prices above as numbers, kept exact like all money
    Money MaxPriceF;
    Money CurrentPriceF;
    int Country = 0;
    bool MarkPrevSoldChecked = false;

    void clear() { *this = TGoodInfo(); }
};
