#pragma once
// The rules of the goods card: how a stored good fills its fields, when the pack field shows,
// and the checks and steps of saving it, in their order. The card hands over what its fields
// hold; questions go through the prompt, refusals come back with their message.
#include "catalog/catalogprompt.h"
#include "catalog/goodsstore.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <optional>

// What the card's fields hold when "ОК" is pressed.
struct GoodForm {
    QString idText;
    QString name;
    QString priceText;
    bool unitChosen = false;
    QVariant unitCode;       // the code carried by the chosen unit entry
    QString unitText;        // its text
    std::optional<int> typeCode; // 1..4, none chosen
    std::optional<int> vatCode;
    bool fractional = false;
    int parent = 0;
    QString countryCode;     // "004", empty for none
    std::optional<int> markType;
    QString packText;
    QStringList barcodes;    // grid rows as they stand
};

struct GoodSaveResult {
    bool saved = false;
    Message message;         // the refusal or failure to show; empty after a No
    int barcodeRow = -1;     // the grid row to move to (a barcode of another good)
    qint64 id = 0;
    bool outsideFilter = false; // saved after the warning that the list will not show it
};

class GoodEditor {
public:
    explicit GoodEditor(QSqlDatabase db) : m_db(db), m_store(db) {}

    // The pack field shows for a marked good sold by the piece with fractional sale allowed.
    static bool packVisible(std::optional<int> unitCode, std::optional<int> markType, bool fractional);

    // How a stored good fills the card.
    static std::optional<int> cardUnit(const GoodRecord &good);  // a valid unit code, or none
    static int cardVat(const GoodRecord &good);                   // 6 when not a number
    static int cardCountryCode(const GoodRecord &good);           // 0: none shown
    static QString cardCountryText(const GoodRecord &good);       // "(004) Афганистан" or empty
    static QString cardPack(const GoodRecord &good);              // empty unless 1..999999

    // Checks the card and, when every check passes and the questions are answered Yes, writes
    // the good with its barcodes (add: a new row; otherwise the row of the ID field).
    GoodSaveResult save(const GoodForm &form, bool add, const QString &catalogFilter, Prompt &prompt);

private:
    QSqlDatabase m_db;
    GoodsStore m_store;
};
