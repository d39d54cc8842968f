#pragma once
// One line of the check: a row of the grid together with its row of hidden data.
// The values are typed; gridText() and dataText() give the texts the screen, the printer
// and the database see.
#include "db/checktypes.h"

// Grid columns.
enum class GridColumn {
    Status = 0,
    GoodId = 1,
    UnitKind = 2,
    Number = 3,
    Name = 4,
    Price = 5,
    Quantity = 6,
    Sum = 7,
    Discount = 8,
    PaymentObject = 9,
    Country = 10,
    CustomsDeclaration = 11,
};
constexpr int GridColumnCount = 12;

// Hidden data columns of a line row.
enum class DataColumn {
    ListPrice = 0,
    DiscountKind = 1,
    DiscountValue = 2,
    DiscountKindBeforeSum = 3,
    DiscountValueBeforeSum = 4,
    MarkType = 5,
    CodePrice = 6,
    Barcode = 7,
    UnitCode = 8,
    TaxCode = 9,
    WeighingFlag = 10,
};
constexpr int DataColumnCount = 11;

struct CheckLine {
    // --- grid ---
    LineStatus status = LineStatus::Free;
    qint64 goodId = 0;              // 0 on a free-price line
    UnitKind unitKind = UnitKind::Free;
    int number = 0;                 // position number among the active lines; 0 shows empty
    QString name;
    Money price;                    // current unit price after discount
    Quantity quantity;
    Money sum;
    std::optional<Money> discountAmount;  // empty when the line has none
    QString paymentObject;          // GOOD_TYPE letters or a number
    QString country;                // ISO numeric code
    QString customsDeclaration;

    // --- hidden data (present once the line has been written) ---
    bool hasData = false;
    Money listPrice;                // the base of all recalculation
    Discount discount;
    Discount discountBeforeSum;     // kind and value before the last sum discount
    int markType = 0;
    std::optional<Money> codePrice; // a price taken from a tobacco-style code
    QString barcode;
    QString unitCode;               // GOOD_EDIZM_FFD
    QString taxCode;                // GOOD_NALOG
    QString weighingFlag;           // "1" weighed, "0" piece, empty when not known

    bool isActive() const { return status == LineStatus::Active; }
    bool isFree() const { return status == LineStatus::Free; }
    QString goodIdText() const { return goodId ? QString::number(goodId) : QString(); }
    QString quantityText() const { return formatQuantity(quantity, quantityFormatOf(unitKind)); }
    bool hasNonZeroDiscount() const { return discountAmount && !discountAmount->isZero(); }

    QString gridText(GridColumn column) const;
    QString gridText(int column) const;
    QString dataText(DataColumn column) const;
    QString dataText(int column) const;
};
