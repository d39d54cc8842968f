#pragma once
// The sales screen on a test shop, driven the way a cashier drives it. Every GUI test of the
// sales screen and of what is wired onto it uses this one fixture:
//  - the shop: DemoShop (the demo catalog on the emulated register) or an empty database whose
//    goods the test writes itself (Setup::catalog), with its session;
//  - the window: a TfmReg with the test's options and, before it is shown, the test's wiring
//    (edit commands, office windows: Setup::wire), shown offscreen at 1024×768 with a fixed
//    English keyboard layout;
//  - typing, scanning and the typing pause on it;
//  - a button or action pressed by its object name, or a menu entry by its text, refused when
//    the screen has none or it is disabled;
//  - message boxes answered by the message-box answerer (questions "Да" unless the test says
//    otherwise), every other modal window by one function of the test;
//  - reset(): the process state a case may leave behind put back, so one screen serves all
//    the cases of a test class.
// A second screen made while one lives (another set-up for one case) has a shop of its own; its
// register is the process's until it goes.
#include "emulatedregister.h"
#include "modalanswers.h"
#include "sales/ui/tfmreg.h"

#include <QString>
#include <functional>
#include <memory>

class CurrentCheck;
class FixedKeyboardLayout;

class SalesScreen {
public:
    struct Setup {
        TfmReg::Options options;
        ShopCatalog catalog = ShopCatalog::Demo;
        // What the program wires onto the screen, run once the window is made and before it
        // is shown (each time the screen is opened).
        std::function<void(TfmReg &)> wire;
        // False: the window is made and wired but never shown (its first show runs the start-up
        // sequence, which a test of the wiring alone does without).
        bool shown = true;
    };

    // The shop is made at once (error() says what failed); the window by open().
    SalesScreen();
    explicit SalesScreen(Setup setup);
    ~SalesScreen();
    SalesScreen(const SalesScreen &) = delete;
    SalesScreen &operator=(const SalesScreen &) = delete;

    QString error() const { return m_error; }
    DemoShop &shop() { return *m_shop; }
    TfmReg &window() { return *m_window; }
    CurrentCheck &check();
    // The screen's layout, English when the screen is opened or reset; a case switches it with
    // set(). A case that installs a layout of its own on the window gets this one back from
    // reset() (until then this one is gone).
    FixedKeyboardLayout &keyboardLayout() { return *m_layout; }

    // Makes a new screen on the shop's session (the one before, if any, goes), wires it, shows
    // it at 1024×768 (unless Setup::shown is false) and waits until it is active; false
    // (error() says why) when it did not come up.
    bool open();
    // A scanner's burst ended by Enter, then the typing pause.
    void scan(const QString &code);
    // Digits and letters typed on the screen, key by key, without Enter.
    void type(const QString &text);
    void enter();
    // The typing pause: what was typed no longer counts as a scanner's burst.
    void pause();

    // Message boxes: questions answered Yes (true) or No (false) from now on.
    void answerQuestions(bool yes);
    // The function that answers each other modal window from now on, whatever runs it (a
    // press, a scan, a command the test calls): ModalAnswers. None: modal windows are left alone.
    using ModalAnswer = ModalAnswers::Answer;
    void answerModals(ModalAnswer answer);
    // Clicks the button or triggers the action of this object name and returns when the
    // command has run; false, with fault() saying why, when the screen has none or it is disabled.
    bool press(const char *objectName);
    // The same for the entry of the menu of this object name shown as text (without the
    // marker of its underlined letter).
    bool pressMenuEntry(const char *menuName, const QString &text);
    QString fault() const { return m_fault; }

    // Before each case, the state after a printed check: questions answered "Да", nothing
    // recorded, no modal answer, the check empty with the header defaults of the settings and
    // a sale chosen, the workplace unlocked, the entry line and scan buffer empty, the English
    // layout, 1024×768, the grid focused. A screen the case closed is opened again (false when
    // it did not come up).
    bool reset();

    // The first administrator (Иванова Мария) logs in and opens the register's shift; the
    // message that stopped it, or empty.
    QString logInAndOpenShift();

private:
    void installEnglishLayout();
    bool trigger(QAction *action, QPushButton *button, const QString &name);

    Setup m_setup;
    std::unique_ptr<DemoShop> m_shop;
    std::unique_ptr<TfmReg> m_window;
    FixedKeyboardLayout *m_layout = nullptr;
    ModalAnswers m_answers;
    QString m_error;
    QString m_fault;
};

// A scanner's burst into any window (the sales screen's grid, a dialog waiting for a code):
// each character as its key with its text (letters and digits of the Latin keyboard by their
// key, anything else as an unknown key), then Enter.
void scanInto(QWidget *target, const QString &code);

// The cashier's answer to the payment dialog (electronic: that amount, the rest cash; empty: all
// of it electronic) and to the check-information window once the check is printed (printed is
// set then). False when modal is neither.
bool payAndPrint(QWidget *modal, const QString &electronic, bool &printed);
