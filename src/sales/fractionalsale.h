#pragma once
// Selling or returning a part of a marked pack: the rules of the fractional-sale dialog (the two
// fields, the test against the register of sold codes, the price test against the check) and
// the dialog itself, which only shows what the rules answer.
#include "db/codetables.h"
#include "marking/soldcodes.h"


class CurrentCheck;

namespace FractionalTexts {
QString notSpecifiedSold();                 // " Не указано продаваемое количество.  "
QString notSpecifiedTotal();                // " Не указано значение 'Всего в упаковке'.     "
QString tooLong(const QString &field);      // seven characters or more
QString notDigits(const QString &field);    // a character that is not a digit
QString zero(const QString &field);         // the value 0
QString soldAboveTotal();
QString returnNotInteger(const QString &field);
QString returnAboveTotal();
QString alreadySold();                      // "Этот КМ уже продан ранее.   "
QString saleImpossible(const QString &description);  // description + "\r\n\r\nПродажа этого КМ невозможна!   "
QString priceDiffers(Money unitPrice, int row, const QString &linePrice);
} // namespace FractionalTexts

// What pressing "ОК" leads to: a message (shown with the error icon when not empty) and whether
// the dialog stays open, closes with OK or closes with Cancel.
struct FractionalOutcome {
    enum Close { Stay, Accept, Reject };
    Close close = Stay;
    QString message;
    bool operator==(const FractionalOutcome &) const = default;
};

// The rules behind the dialog, for one operation (1 sale, 2 return, other: the price test only)
// on the good being added. Sets Numerator, Denominator, Flags (bit 0: the sold-codes test ran,
// bit 1: a fraction was entered), Description and the pending fraction.
class FractionalSale {
public:
    // Digits a count field takes at the most.
    static constexpr int MaxDigits = 6;

    FractionalSale(CodeTables::OperationType operation, TGoodInfo &good, PendingFraction &pending, QSqlDatabase db,
                   const CurrentCheck *check);

    // The dialog opens: the pending fraction is forgotten.
    void open() { m_pending.clear(); }
    // What "Всего в упаковке" starts with: the good's pack count when it has 1 to 6 digits.
    QString initialTotal() const;
    // "ОК" with the fields' texts and the whole-pack box.
    FractionalOutcome confirm(const QString &sold, const QString &total, bool wholly);

private:
    FractionalOutcome confirmSale(const QString &sold, const QString &total, bool wholly);
    FractionalOutcome confirmReturn(const QString &returned, const QString &total, bool wholly);
    FractionalOutcome afterSoldCheck(const SoldCodeCheck &check);
    FractionalOutcome priceTest() const;
    SoldCodeCheck detailedSoldCheck();

    CodeTables::OperationType m_operation;
    TGoodInfo &m_good;
    PendingFraction &m_pending;
    QSqlDatabase m_db;
    const CurrentCheck *m_check;
};
