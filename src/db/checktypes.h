#pragma once
// The records around the check under composition: line statuses and kinds, discounts,
// refusals with their fixed texts, and the side lists (marking codes, hand-chosen batches,
// print-ready positions, the good being added).
#include "db/markedline.h"
#include "db/money.h"
#include "db/prompt.h"

#include <QList>
#include <QString>

#include <array>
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

// A row of text cells addressed by a column enum.
template <typename Column, int Count>
struct TextRow {
    static constexpr int columnCount = Count;
    std::array<QString, Count> cells;

    QString &operator[](Column c) { return cells[static_cast<int>(c)]; }
    const QString &operator[](Column c) const { return cells[static_cast<int>(c)]; }
    QString text(int column) const { return column >= 0 && column < Count ? cells[column] : QString(); }
    void clear() { cells = {}; }
    bool operator==(const TextRow &) const = default;
};

// arrCheckFull: one print-ready position; 21 text columns.
enum class FullColumn {
    GoodId = 0,            // good id, trimmed
    Name,                  // name (must not be empty)
    PaymentObject,         // FFD tag 1212 code
    BasePrice,             // list price
    Price,                 // current unit price
    Quantity,              // quantity
    Country,               // country code
    CustomsDeclaration,    // FFD tag 1231
    PortionRecordId,       // record id of the customs-declaration batch
    MarkType,              // mark type code
    Gtin,                  // GTIN / product code
    Serial,                // serial number
    StockFactor,           // stock factor of a marked unit
    MarkCode,              // full marking code
    TaxRate,               // tax rate code
    Unit,                  // unit of measure code, FFD tag 2108
    OnlineValidation,      // online validation result of the code
    PlannedStatus,         // planned status of the marked item
    Fraction,              // "numerator/denominator" of a fractional sale
    IndustryRequisite,     // FFD tag 1265 with the recipe data
    ParentIdentCode,       // parent identification code
};
using CheckFullRow = TextRow<FullColumn, 21>;

// arrSerialGTIN: one marking code added to the check; 17 text columns.
enum class GtinColumn {
    GoodId = 0,
    Gtin,
    Serial,
    ParentIdentCode,
    FullCode,
    PlannedStatus,
    OnlineValidation,
    Numerator,          // "0" unless sold in parts
    Denominator,        // "0" unless sold in parts
    StockFactor,        // always "0"
    UnitCode,
    Amount,             // "1" whole unit, "0" fractional sale, 3-decimal quantity for weighed/volume
    IndustryRequisite,  // FFD tag 1265 text
    Recipe,             // recipe data, trimmed
    Reserved14,
    Reserved15,
    Reserved16,
};
using SerialGtinRow = TextRow<GtinColumn, 17>;

// arrPortionsHand: a batch chosen by hand for a line; a row with an empty good id is dead.
enum class PortionColumn { GoodId = 0, RecordId, Amount };
using PortionHandRow = TextRow<PortionColumn, 3>;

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
