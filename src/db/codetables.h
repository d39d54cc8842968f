#pragma once
// The code tables every window of the register shares: operation types, payment-method signs,
// payment-object signs, tax rates, units of measure and tax systems, read both ways.
#include <QList>
#include <QString>

#include <optional>

namespace CodeTables {

// --- operation type (FFD "признак расчета") ---
// A fixed underlying type: a code read at an edge (settings, SQL, a file) may hold any number.
enum OperationType : int { Sale = 1, SaleReturn = 2, Expense = 3, ExpenseReturn = 4 };
bool isValidOperation(int code);
// "Приход", "Возврат прихода", ...; empty for an unknown code.
QString operationName(int code);
// "ПРИХОД", "ВОЗВРАТ ПРИХОДА", ...; empty for an unknown code.
QString operationUpperName(int code);
// Either spelling (any case); 0 when the text names no operation.
int operationFromName(const QString &name);
// The setting `OperDefault`: 1 to 4, anything else gives 1.
int operationFromSetting(const QString &value);

// --- payment-method sign (FFD tag 1214) ---
enum PaymentMethod : int { Prepayment100 = 1, Prepayment = 2, Advance = 3, FullPayment = 4 };
bool isValidPaymentMethod(int code);
// "ПРЕДОПЛАТА 100%", "ПРЕДОПЛАТА", "АВАНС", "ПОЛНЫЙ РАСЧЕТ"; empty for an unknown code.
QString paymentMethodName(int code);
// "Предоплата 100%", "Предоплата (частичная)", "Аванс", "Полный расчет" (menu items); empty for
// an unknown code.
QString paymentMethodTitle(int code);
int paymentMethodFromName(const QString &name);

// --- payment-object sign (letters of GOOD_TYPE, FFD tag 1212) ---
// Letters to code; anything unknown reads as 1 ("Т").
int paymentObjectCode(const QString &letters);
// Code to letters; empty for a code outside 1 to 13.
QString paymentObjectLetters(int code);
// A check cell holds either letters or the code itself.
int paymentObjectCodeFromCell(const QString &cell);
// Marked goods print 33 for "Т" and 31 for "АТ"; 0 for any other sign (refused).
int markedPaymentObjectCode(const QString &letters);
constexpr int PrepaymentPaymentObject = 10;

// --- tax rates (GOOD_NALOG) ---
bool isValidTaxRate(int code);
// "20%", "10%", ... ; code 6 (no VAT) and unknown codes give an empty name.
QString taxRateName(int code);
QList<int> taxRateCodes();
// The tax-rate question answers code + 20.
constexpr int TaxRateAnswerOffset = 20;

// --- units of measure (GOOD_EDIZM_FFD, FFD tag 2108) ---
bool isValidUnit(int code);
// A stored unit text: valid only when it is one of the 24 codes (empty is invalid).
bool isValidUnitText(const QString &text);
// "шт", "кг", ...; empty for an invalid code.
QString unitName(int code);
std::optional<int> unitFromName(const QString &name);
QList<int> unitCodes();
constexpr int UnitPiece = 0;
constexpr int UnitKilogram = 11;
constexpr int UnitLitre = 41;

// --- tax systems (FFD tag 1055) ---
// NoTaxSystem: none chosen (or the setting holds none the check may carry).
enum TaxSystem : int { NoTaxSystem = 0, General = 1, SimplifiedIncome = 2, SimplifiedIncomeExpense = 4, Imputed = 8,
                 Agricultural = 16, Patent = 32 };
// The systems a check may carry: 1, 2, 4, 16, 32 (8 is known but refused).
bool isAllowedTaxSystem(int code);
bool isKnownTaxSystem(int code);
QList<int> allowedTaxSystems();
// The name shown for the code; for the simplified systems the name with VAT when the
// setting `USNWithNDS` is not 0. Empty for an unknown code.
QString taxSystemName(int code, bool usnWithVat);
// A shown text is accepted when it equals either name of its code.
bool taxSystemNameMatches(int code, const QString &text);

// A barcode (without its leading zeros) of the in-store range: its first two digits are 20 to 29,
// so it means nothing outside the shop (weight barcodes of the shop's scales among them).
bool isInStoreBarcode(const QString &barcode);

} // namespace CodeTables
