#pragma once
// The cashier's corrections of the check under composition: remove a line, cancel the whole
// check, change quantity or price, enter a line at a free price and name such a line. The
// commands ask and refuse through the message service; dialogs they need are reached through
// the small callbacks below, which the sales window connects to its windows and tests supply.
#include "sales/currentcheck.h"
#include "sales/editoptions.h"


#include <functional>
#include <optional>


namespace LineEditMessages {
inline const QString FreePriceName = QStringLiteral("позиция по свободной цене");
QString removeQuestion(const QString &name, int row);
inline const QString CancelQuestion = QStringLiteral("Вы действительно желаете аннулировать весь чек?");
inline const QString UnknownPaymentMethod = QStringLiteral(
    " При работе программы произошла ошибка:     \r\n   ''неизвестный признак способа расчета''.     \r\n\r\n"
    " Перезапустите программу и продолжите работу.     \r\n\r\n Сообщите о проблеме разработчику программы.     ");
inline const QString MarkedPiecesMismatch = QStringLiteral(
    "При обработке количества маркированного товара в чеке    \r\n произошел сбой в работе приложения. \r\n\r\n"
    "Перезапустите программу и продолжите работу.   \r\n\r\n При повторении ошибки обратитесь к разработчику. ");
inline const QString MarkedWeighedMismatch = QStringLiteral(
    "При обработке количества маркированного товара в чеке    \r\n произошел сбой в работе приложения. \r\n\r\n"
    "Перезапустите программу. \r\n\r\n При повторении ошибки обратитесь к разработчику. ");
inline const QString QuantityCaption = QStringLiteral("Ввод количества");
inline const QString PriceCaption = QStringLiteral("Ввод/изменение цены");
} // namespace LineEditMessages

// Modes of the number entry dialog these commands open.
enum EntryMode { EntryQuantity = 1, EntryPrice = 2 };

// The number entry dialog: opened in a mode with a caption; it hands every confirmed non-zero
// value (text with a point) to `apply`, and closes when `apply` returns true.
using EntryApply = std::function<bool(const QString &value)>;
using EntryOpener = std::function<void(int mode, const QString &caption, const EntryApply &apply)>;

// The marked-quantity dialog of a marked line.
struct MarkedQuantityRequest {
    int markType = 0;
    QString name;
    qint64 goodId = 0;
    int codesCounted = 0;
};
using MarkedQuantityOpener = std::function<void(const MarkedQuantityRequest &)>;

// The tax-rate question: the label text in, 21..32 out, nothing when cancelled.
using TaxRateAsker = std::function<std::optional<int>(const QString &label)>;

// The name dialog of a free-price line; returns the choice or nothing when cancelled.
struct FreeLineNaming {
    QString name;
    QString paymentObject;      // "Т", "АТ", "Р" or "У"
    std::optional<int> unitCode;
};
using NameAsker = std::function<std::optional<FreeLineNaming>(const FreeLineNaming &current)>;

class LineEdits {
public:
    enum class RemoveSource { Cashier, MarkedQuantityDialog };

    LineEdits(CurrentCheck &check, EditOptions options, Prompt &prompt);

    void setEntryOpener(EntryOpener open) { m_openEntry = std::move(open); }
    void setMarkedQuantityOpener(MarkedQuantityOpener open) { m_openMarked = std::move(open); }
    void setTaxRateAsker(TaxRateAsker ask) { m_askTaxRate = std::move(ask); }
    void setNameAsker(NameAsker ask) { m_askName = std::move(ask); }
    void setCountryOpener(std::function<void(int row)> open) { m_openCountry = std::move(open); }
    void setDeclarationOpener(std::function<void(int row)> open) { m_openDeclaration = std::move(open); }

    // Each returns true when it changed the check (or opened the dialog that will).
    bool removeLine(RemoveSource source = RemoveSource::Cashier);
    bool cancelCheck();
    bool changeQuantity(const QString &inputLine = {});
    bool changePrice(const QString &inputLine = {});
    // Entry dialog results; true closes the dialog.
    bool applyQuantity(const QString &value);
    bool applyPrice(const QString &value);
    bool freePriceLine(const QString &inputLine);
    bool changeName();
    // The grid's double-click on a cell (row 1.., column of the grid).
    void cellDoubleClicked(int row, int column, const QString &inputLine = {});

    // The quantity of a marked line agrees with its codes in the code list.
    enum class CodesAgreement { Agree, PiecesDiffer, WeighedDiffer };
    CodesAgreement markedQuantityAgreement(int row, int *codesCounted = nullptr) const;
    // The payment-object letters of the name dialog, in its order.
    static QStringList paymentObjectLetters();
    static QStringList paymentObjectTitles();

private:
    bool currentLineEditable(const QString &inputLine) const;
    std::optional<QString> askTaxCode();

    CurrentCheck &m_check;
    Prompt &m_prompt;
    EditOptions m_options;
    EntryOpener m_openEntry;
    MarkedQuantityOpener m_openMarked;
    TaxRateAsker m_askTaxRate;
    NameAsker m_askName;
    std::function<void(int)> m_openCountry;
    std::function<void(int)> m_openDeclaration;
};
