#pragma once
// Number entry at a touch-screen workplace: the entry dialog TfmCountInput (quantity, price,
// cash deposit, weight) with its own keypad, and the on-screen numeric keyboard TfmNumKeyboard
// that types into the sales screen's entry line.
#include "db/money.h"

#include <QDialog>
#include <functional>

class CurrentCheck;
class QLineEdit;
class QPushButton;

// The typing rules of the entry dialog, apart from any widget.
namespace CountEntry {
inline constexpr int MaxLength = 10;
int decimalsOf(int mode);
// One typed character (a comma counts as a point; other characters are ignored).
QString type(const QString &text, QChar c, int mode);
// The key "00".
QString typeDoubleZero(const QString &text, int mode);
} // namespace CountEntry

namespace CountInputTexts {
inline const QString BadFormat = QStringLiteral("Недопустимый формат набранных данных  ");
inline const QString BadFormatCaption = QStringLiteral("Ошибка ввода");
} // namespace CountInputTexts

class TfmCountInput : public QDialog {
    Q_OBJECT
public:
    enum Mode { Quantity = 1, Price = 2, CashDeposit = 3, Weight = 5 };

    explicit TfmCountInput(QWidget *parent = nullptr);

    // The caller sets the mode and the caption, then exec().
    void setMode(int mode);
    int mode() const { return m_mode; }
    // Modes 1 and 2 apply the value to the current line of this check.
    void setCheck(CurrentCheck *check) { m_check = check; }
    // Mode 3 hands the amount over (the register's cash income); true when done.
    void setCashDeposit(std::function<bool(Money)> deposit) { m_deposit = std::move(deposit); }

    QString text() const;
    void setText(const QString &text);
    // Mode 5: the weight confirmed, three decimals.
    ::Quantity weight() const { return m_weight; }

    // Keypad keys by their captions: "0".."9", "00", ".", "С", "<-".
    void pressKey(const QString &key);
    // The tall key or Enter.
    void confirm();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void clean();
    bool applyQuantityOrPrice(const QString &value);

    QLineEdit *m_field;
    QPushButton *m_ok;
    int m_mode = 0;
    CurrentCheck *m_check = nullptr;
    std::function<bool(Money)> m_deposit;
    ::Quantity m_weight;
};

// The floating numeric keyboard of the sales screen. It only emits what was tapped; the sales
// screen routes the keys into its own key handling.
class TfmNumKeyboard : public QDialog {
    Q_OBJECT
public:
    explicit TfmNumKeyboard(QWidget *parent = nullptr);

    // 1 while it serves the main window, 0 when closed.
    int servingTag() const { return m_tag; }
    void showFor(QWidget *mainWindow);
    void closeKeyboard();

    // The one instance of the process (created hidden on first use).
    static TfmNumKeyboard *instance(QWidget *mainWindow = nullptr);

signals:
    // A digit, "." or "*" was tapped.
    void character(const QString &text);
    void clearPressed();
    void backspacePressed();
    // A key pressed on the physical keyboard while this window has the focus.
    void keyForwarded(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int m_tag = 0;
};

// The number-entry dialog in its deposit mode: the amount confirmed, empty when cancelled or 0.
QString askAmountByKeypad(QWidget *parent);
