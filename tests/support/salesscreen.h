#pragma once
// The sales screen on a test shop, driven the way a cashier drives it: the shop of DemoShop (the
// demo catalog on the emulated register) with its session, the TfmReg shown offscreen with the
// English keyboard layout; typing and scanning into it; a button or menu action pressed by its
// object name, refused when the screen has none or it is disabled; each modal window that comes
// up while a command runs answered by one function; and the process state a case may leave
// behind (message boxes, the check, the operation, the lock) put back by reset().
#include "emulatedregister.h"
#include "sales/ui/tfmreg.h"

#include <QString>
#include <functional>
#include <memory>

class CurrentCheck;

class SalesScreen {
public:
    // The shop is made at once (error() says what failed); the window by open().
    explicit SalesScreen(const TfmReg::Options &options = {});
    ~SalesScreen();
    SalesScreen(const SalesScreen &) = delete;
    SalesScreen &operator=(const SalesScreen &) = delete;

    QString error() const { return m_error; }
    DemoShop &shop() { return *m_shop; }
    TfmReg &window() { return *m_window; }
    CurrentCheck &check();

    // Creates the screen on the shop's session, shows it at 1024×768 and waits until it is
    // active; false (error() says why) when it did not come up.
    bool open();
    // A scanner's burst of digits ended by Enter, then the typing pause.
    void scan(const QString &code);
    // Digits and Latin letters typed on the screen, key by key, without Enter.
    void type(const QString &text);
    void enter();

    // The function that answers each modal window while press() runs (checked every 20 ms);
    // none: modal windows are left to the message-box answerer alone.
    using ModalAnswer = std::function<void(QWidget *modal)>;
    void answerModals(ModalAnswer answer) { m_answer = std::move(answer); }
    // Clicks the button or triggers the action of this object name and returns when the
    // command has run; false, with fault() saying why, when the screen has none or it is disabled.
    bool press(const char *objectName);
    QString fault() const { return m_fault; }

    // Before each case: questions answered "Да", nothing recorded, no modal answer, the check
    // empty, a sale, the workplace unlocked, the grid focused.
    void reset();

    // The first administrator (Иванова Мария) logs in and opens the register's shift; the
    // message that stopped it, or empty.
    QString logInAndOpenShift();

private:
    TfmReg::Options m_options;
    std::unique_ptr<DemoShop> m_shop;
    std::unique_ptr<TfmReg> m_window;
    ModalAnswer m_answer;
    QString m_error;
    QString m_fault;
};

// The cashier's answer to the payment dialog (electronic: that amount, the rest cash; empty: all
// of it electronic) and to the check-information window once the check is printed (printed is
// set then). False when modal is neither.
bool payAndPrint(QWidget *modal, const QString &electronic, bool &printed);
