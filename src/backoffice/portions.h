#pragma once
// Batches (PORTIONS) of a good in the check: the confirmed batches of a good that still have
// something left, the choice of how much of a check line is taken from which batch, the
// customs declaration number typed for a line, and the count of what was taken from a batch.
//
// The choice works on the check's list of hand-chosen batches (arrPortionsHand, `HandPortion`:
// good id, batch record id, amount); a row whose good id is 0 is dead.
#include "catalog/catalogprompt.h"
#include "db/money.h"
#include "db/checktypes.h"
#include "db/portionstock.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace PortionTexts {
inline const QString Caption = QStringLiteral("Доступные партии");
inline const QString GoodLabel = QStringLiteral("Наименование товара:");
inline const QString CountryLabel = QStringLiteral("Страна происхождения:");
inline const QString ListLabel = QStringLiteral("Доступные партии с указанным номером тамож. декларации:");
inline const QString TotalLabel = QStringLiteral(" Доступное количество, всего:");
inline const QString NoData = QStringLiteral("нет данных");
inline const QString NoPortions = QStringLiteral("Нет доступных партий с указанным номером тамож. декларации!");
inline const QString DocumentColumn = QStringLiteral("Документ поступления");
inline const QString DeclarationColumn = QStringLiteral("№ тамож. декларации");
inline const QString AvailableColumn = QStringLiteral("Доступное количество");
inline const QString TakeColumn = QStringLiteral("Списать");
inline const QString OkButton = QStringLiteral("OK");
inline const QString CloseButton = QStringLiteral("ЗАКРЫТЬ");
inline const QString BadFormat = QStringLiteral("Некорректный формат данных.     ");
inline const QString MoreThanAvailable = QStringLiteral("Введенное количество больше доступного!    ");
inline const QString PieceWhole = QStringLiteral(
    "Для штучного товара вводимое количество     \n\rдолжно быть ЦЕЛЫМ числом. ");
inline const QString Mismatch = QStringLiteral(
    "Количество, указанное для товара в чеке, не совпадает     \n\r"
    " с общим количеством, указанном Вами для списания партий.    ");
inline const QString ReadFailed = QStringLiteral("При чтении данных о партиях товара произошла ошибка БД.    ");

inline const QString DeclarationCaption = QStringLiteral("Номер таможенной декларации");
inline const QString DeclarationTooLong = QStringLiteral(
    "Номер тамож.декларации не может быть длиннее 32 символов.    ");
} // namespace PortionTexts

// One row of the batch list.
struct PortionRow {
    int recordId = 0;
    int documentNumber = 0;
    QDate date;
    QString declaration;
    Quantity available;
    bool chosen = false;
    QString amount; // what the cashier typed, or the amount chosen before

    // " № " number " от " date (dd.MM.yyyy).
    QString documentText() const;
};

class PortionChoice {
public:
    PortionChoice(QSqlDatabase db, qint64 goodId);

    // Reads the good and its batches, ticking the batches the hand-chosen list already takes from
    // (the first live row of a batch wins). False when the database refused.
    bool load(const QList<HandPortion> &hand);
    bool goodFound() const { return m_found; }
    QString goodName() const { return m_name; }
    QString countryName() const { return m_country; }
    // Whether amounts may be fractional: a marked good with a unit other than pieces, an
    // unmarked good whose GOOD_W is "да".
    bool fractional() const { return m_fractional; }
    const QList<PortionRow> &rows() const { return m_rows; }
    // The sum of what the batches have left.
    Quantity total() const;

    // A click on the tick column; unticking empties the amount.
    void toggle(int row);
    // Only the amount of a ticked row can be typed.
    bool setAmount(int row, const QString &text);

    struct Outcome {
        enum Kind { Refused, Unchanged, Chosen };
        Kind kind = Refused;
        Message message;
        int row = -1; // the row whose amount was refused
        QList<HandPortion> hand;
    };
    // "OK" for a check line of `lineQuantity` (as the grid shows it): the hand-chosen list with
    // this good's rows replaced, or nothing to change, or the refusal.
    Outcome confirm(const QString &lineQuantity, const QList<HandPortion> &hand);

    QString error() const { return m_error; }

private:
    QSqlDatabase m_db;
    qint64 m_goodId;
    bool m_found = false;
    QString m_name;
    QString m_country;
    bool m_fractional = false;
    QList<PortionRow> m_rows;
    QString m_error;
};

namespace DeclarationNumber {
// "OK" of the declaration window: the trimmed number (empty empties the cell), or the refusal.
struct Result {
    bool accepted = false;
    QString number;
    Message message;
};
Result accept(const QString &typed);
} // namespace DeclarationNumber
