#pragma once
// The list of goods for price tags and labels, kept in the working table GOODS_TEMP: filled by
// conditions (a group, a part of the name) or good by good, each row with the good's price,
// unit, country and one of its barcodes; and the rules of what a tag carries (the template of
// a format, the organisation text, the barcode as text for a barcode font).
#include "db/prompt.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace PriceTagTexts {
inline const QString Caption = QStringLiteral("Печать ценников");
inline const QString FormatCaption = QStringLiteral("Выберите формат печати");
inline const QString FillFailed = QStringLiteral(
    "При заполнении списка произошла ошибка БД.    \r\nПроверьте, запущен ли сервер FireBird, \r\nи попробуйте ещё раз.");
inline const QString AddFailed = QStringLiteral(
    "При добавлении в  список произошла ошибка БД.    \r\nПроверьте, запущен ли сервер FireBird, \r\nи попробуйте ещё раз.");
inline const QString ClearFailed = QStringLiteral(
    "При очистке списка произошла ошибка БД.    \r\nПерезапустите сервер FireBird, \r\nи попробуйте ещё раз.");
inline const QString PrintFailed = QStringLiteral("Не удалось напечатать ценники.    ");
} // namespace PriceTagTexts

// One row of the list (GOODS_TEMP).
struct PriceTagRow {
    int recordId = 0;      // G_RECORD_ID
    qint64 goodId = 0;     // G_ID
    QString name;          // G_NAME
    QString price;         // G_PRICE, as stored
    QString unit;          // G_EDIZM
    QString country;       // G_COUNTRY
    QString barcode;       // G_DECLAR_NUMBER: the barcode, 8 or 13 characters, or empty
    QString fontText;      // G_BARCODE: the barcode as barcode-font text, or empty

    bool operator==(const PriceTagRow &) const = default;
};

// The formats of the format dialog: 2 cancelled, 3..5 an A4 sheet of tags, 30..35 labels.
namespace PriceTagFormat {
constexpr int Cancelled = 2;
constexpr int FirstSheet = 3, LastSheet = 5;
constexpr int FirstLabel = 30, LastLabel = 35;

bool isSheet(int code);
bool isLabel(int code);
// "PriceTagSmall" ... "Sticker58x60"; empty for any other code.
QString templateName(int code);
// The size as the dialog names it ("50 x 40 ", "60 x 75", ... "58 x 60").
QString sizeText(int code);
// Width and height of one tag or label in millimetres.
struct Size {
    int width = 0;
    int height = 0;
};
Size size(int code);
// The dialog's choice as a code: an A4 size index 0..2 or a label size index 0..5.
int codeOf(bool sheet, int sizeIndex);
// The copies the dialog returns: 1 for a sheet; for labels the number typed (1 when it is empty
// or not a positive number).
int copiesOf(int code, const QString &typed);
} // namespace PriceTagFormat

// What is printed on every tag of one run.
struct PriceTagJob {
    int format = PriceTagFormat::Cancelled;
    QString templateName;
    QString organisation;  // one or two lines (CR LF between them)
    int copies = 1;
    bool printCode = true;  // "код товара"
    bool printPrice = true; // "цену"
    QList<PriceTagRow> rows;
};

namespace PriceTagRules {

// The barcode as text for an EAN barcode font: 8 or 13 digits, else empty. The check digit is
// not verified.
QString eanFontText(const QString &barcode);
// The barcode columns of a row: the trimmed barcode when it has 8 or 13 characters, with its
// font text; nothing otherwise.
struct BarcodeColumns {
    std::optional<QString> digits;
    std::optional<QString> fontText;
};
BarcodeColumns barcodeColumns(const QString &barcode);

// The organisation text of a tag: the trimmed name (or full name); on an A4 sheet with the
// sales-point box ticked and a name short enough for the tag (25, 24, 29 characters for the
// three sizes), the name, CR LF and the trimmed sales point.
QString organisationText(int format, const QString &organisation, bool withSalesPoint, const QString &salesPoint);

} // namespace PriceTagRules

// The working list in the database. Every condition reaches the statements as a bound value.
class PriceTagList {
public:
    explicit PriceTagList(QSqlDatabase db) : m_db(db) {}

    struct Group {
        int id = 0;
        QString name;
    };
    // The groups by name, as the list "Товар в группе: " shows them.
    QList<Group> groups(bool *ok = nullptr) const;

    // Empties the list (GOODS_TEMP_EDIT mode 1); false when the database refused.
    bool empty() const;
    // "Заполнить": empties the list and fills it with the goods of the group (when given) whose
    // upper-cased name contains the text ("%", "_" and quotes taken literally), one row per
    // barcode. A failure is told with its message; the rows added so far stay.
    Message fill(std::optional<int> groupId, const QString &nameText) const;
    // "Добавить позицию в список": the good with one row per barcode.
    Message add(qint64 goodId) const;
    // "Удалить позицию из списка": silently nothing when the database refuses.
    bool remove(int recordId) const;
    // "Очистить".
    Message clear() const;
    // Closing the window: the list is left empty.
    void discard() const;

    QList<PriceTagRow> rows(bool *ok = nullptr) const;

private:
    bool append(qint64 id, const QString &name, const QVariant &price, const QVariant &unit, const QVariant &country,
                const QString &barcode) const;

    QSqlDatabase m_db;
};
