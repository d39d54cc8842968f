#pragma once
// The mark types of the goods catalog (column GOOD_MARKTYPE; null reads as 0, 0 is "not
// marked"): their names in the several lists and messages, the code layouts a scanned code of
// each type may have, whether the permissive-mode check in the local marking service runs for
// it, and the words by which an exchange file names it. One table holds all of it.
#include "db/markedline.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The layouts of a scanned marking code (values 0 to 13 in this order).
enum TDMFormats : int {
    dmf_29_Price = 0,
    dmf_29_NULLPRICE,
    dmfGS1_ser7Sep8005_6PriceSep93_4_N,
    dmfGS1_ser7Sep8005_6NULLPriceSep93_4_N,
    dmfGS1_ser6Sep93_4,
    dmfGS1_ser7Sep93_4,
    dmfGS1_ser8Sep93_4,
    dmfGS1_ser6Sep91_4Sep92_44,
    dmfGS1_ser6Sep93_4Sep3103_6,
    dmfGS1_ser8Sep93_4Sep3103_6,
    dmfGS1_ser13Sep93_4,
    dmfGS1_ser13Sep91_4Sep92_44,
    dmfGS1_ser7Sep93_4Sep335Y_6,
    dmfGS1_ser13Sep91_4Sep92_88,
};
constexpr int DMFormatCount = 14;
// "dmf_29_Price", ...; empty for a value outside the enumeration.
QString dmFormatName(int format);

namespace MarkTypes {

constexpr int NotMarked = 0;
constexpr int Tobacco = 4;
constexpr int Dairy = 13;
constexpr int Nicotine = 16;
constexpr int Beer = 17;
constexpr int VeterinaryDrugs = 28;
// The highest code the table describes.
constexpr int LastCode = 36;
// Codes above this one are beyond what the program knows at all ("unknown" in lists).
constexpr int LastKnownCode = LastKnownMarkType;

// One row of the table. A null text is "none" (the code has no entry in that list); an empty
// text is an entry without words.
struct MarkType {
    int code = 0;
    QString cardName;   // the drop-down list of the goods card and the settings dialog
    QString listName;   // the goods list (`MarkTypeNames`)
    QString shortName;  // exchange files with words for numbers (`MarkTypeShortNames`)
    QString caption;    // the marking dialogs and their refusals (`MarkTypeCaptions`)
    QString title;      // the list of supported mark types (`MarkTypeTitles`)
    QList<TDMFormats> formats; // accepted layouts in trial order (`MarkTypeFormats`)
    bool permissive = false;   // the local marking service checks it (`PermissiveModeMarkTypes`)
    QStringList keys;          // words that name it in an exchange file (`MarkTypeKeys`)
    QString pageName;          // the settings page "Типы маркировки", where it words the type at
                               // more length than the card; null: as the card
};

// Every row, by ascending code.
const QList<MarkType> &all();
// The row of a code, or nullptr for a code the table does not hold (1 to 3, 6, 14, 24, above 36,
// negative).
const MarkType *find(int code);

// The goods list name; empty for a code without one.
QString listName(int code);
// What a list of goods shows in its mark-type column: the goods list name, or "unknown" for a
// code above 50 or without a name.
QString displayName(int code);
// The export short name; empty for 0 and codes without one.
QString shortName(int code);
// The dialog caption ("[M] Обувные товары"); empty when the code has none, and the caller shows
// its fixed fall-back text.
QString caption(int code);
// The title in the list of supported mark types; empty when the code has none.
QString title(int code);
// The layouts a code of this mark type may have, in trial order; empty: every code is refused.
QList<TDMFormats> formats(int code);
// Whether the permissive-mode check in the local marking service runs before a sale.
bool isPermissive(int code);
// Whether the units of this mark type are listed one by one in the marking-code list of the check.
bool hasCodeList(int code);

// The drop-down list of the goods card: (text, code) in the list's order, ending with one empty
// entry that also stands for 0.
QList<QPair<QString, int>> cardList();
// The name on the settings page "Типы маркировки": the card name unless the page words it
// otherwise; empty for a code the table does not hold.
QString pageName(int code);
// The list of supported mark types: every code with a title, sorted by title without
// duplicates; "  " before a title the local marking service checks, "* " before the others.
QStringList supportedList();

} // namespace MarkTypes

// The code named by a word of an exchange file: the caller passes the first four characters of
// the lower-cased word. The keys are searched code by code in ascending order; the comparison
// ignores case. The empty text and "нет" give 0; no match gives -1.
int MarkTypeFromText(const QString &text);
