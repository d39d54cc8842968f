#pragma once
// Discounts on the whole check and on single lines: when they may be given, the rules of the
// discount dialog (typing, the limit from options.sys, storing), and the visibility of the
// discount items of the grid's context menu. The dialog widget only forwards keys to
// DiscountEntry, so a test drives every rule without a window.
#include "sales/currentcheck.h"


#include <functional>
#include <optional>


namespace DiscountMessages {
inline const QString LimitExceeded = QStringLiteral("Недопустимый размер скидки    ");
// The line sum-discount limit has one space less; both texts are what the cashier knows.
inline const QString LineSumLimitExceeded = QStringLiteral("Недопустимый размер скидки   ");
inline const QString BadFormat = QStringLiteral(
    "Недопустимый формат вводимых данных.     \n\rВведите корректные данные\n\rСообщите о проблеме разработчику.");
inline const QString BadFormatCaption = QStringLiteral("Ошибка");
inline const QString CheckCaption = QStringLiteral("Задать скидку на чек");
inline const QString LineCaption = QStringLiteral("Задать скидку на позицию");
} // namespace DiscountMessages

enum class DiscountLevel { Check = 1, Line = 2 };
enum class DiscountMode { Percent = 1, Sum = 2 };

// The discount limit in percent from the options-file text; none for 0, empty or not a number.
std::optional<Money> discountLimitFrom(const QString &maxDiscountText);

// The state and the rules of the discount dialog.
class DiscountEntry {
public:
    enum class Outcome { Close, StayOpen };

    DiscountEntry(CurrentCheck &check, DiscountLevel level, std::function<QString()> maxDiscountText, Prompt &prompt);

    DiscountLevel level() const { return m_level; }
    QString caption() const;
    DiscountMode mode() const { return m_mode; }
    void setMode(DiscountMode mode) { m_mode = mode; }
    QString percentText() const { return m_percent; }
    QString sumText() const { return m_sum; }
    QString text() const { return m_mode == DiscountMode::Percent ? m_percent : m_sum; }

    void type(QChar key);
    void backspace();
    void clearField();
    // Both fields empty, percent mode (the dialog is hidden or shown again).
    void reset();
    // Enter: checks the value against the limit and what the recalculation accepts, stores it.
    Outcome enter();

private:
    QString &field() { return m_mode == DiscountMode::Percent ? m_percent : m_sum; }
    Outcome enterForCheck(const QString &v, std::optional<Money> limit);
    Outcome enterForLine(const QString &v, std::optional<Money> limit);
    std::optional<Discount> limitedDiscount(Rate value, Money base, std::optional<Money> limit,
                                            const QString &sumLimitMessage) const;
    Outcome store(const std::optional<CheckRefusal> &refusal, const std::function<CheckRefusals()> &give);

    CurrentCheck &m_check;
    Prompt &m_prompt;
    DiscountLevel m_level;
    std::function<QString()> m_maxDiscountText;
    DiscountMode m_mode = DiscountMode::Percent;
    QString m_percent;
    QString m_sum;
};

// What opens the discount dialog; the window shows TfmDiscount, tests record the level.
using DiscountDialogOpener = std::function<void(DiscountLevel)>;

// The two discount commands of the sales window and the context-menu rules.
class DiscountCommands {
public:
    DiscountCommands(CurrentCheck &check, DiscountDialogOpener open, Prompt &prompt);

    // True when the dialog was opened.
    bool giveLineDiscount();
    bool giveCheckDiscount();

    struct ContextMenuState {
        bool checkDiscountVisible = false;
        bool lineDiscountVisible = false;
        bool changePriceVisible = true;
    };
    static ContextMenuState contextMenuState(const CurrentCheck &check);

private:
    CurrentCheck &m_check;
    Prompt &m_prompt;
    DiscountDialogOpener m_open;
};
