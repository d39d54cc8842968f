#pragma once
// The main window's register menu "   ККТ   " and the register label. The main window creates
// one KktMenu, adds menu() to its menu bar and driverVersionAction() to its help menu, and tells
// it who the cashier is and whether the check holds marking codes.
#include "db/session.h"
#include "fiscal/shiftoperations.h"
#include "ui/messages.h"

#include <QObject>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QWidget;

// Start-up: connect the register without messages and show in lblKKT the model name, "  № " and
// the serial number, or "не подключена". True when connected.
bool showRegisterAtStart(DriverSlot &driver, QLabel *lblKKT);

class KktMenu : public QObject
{
    Q_OBJECT
public:
    // The commands work on the session's driver (and, cancelling an open receipt, its database).
    // askAmount: the deposit amount of "Внесение денег в кассу" (empty or "0": none).
    KktMenu(const Session &session, QWidget *parent, QLabel *lblKKT, std::function<QString(QWidget *)> askAmount);

    QMenu *menu() const { return m_menu; }
    QAction *driverVersionAction() const { return m_version; }

    // The logged-in user (the texts of lblUser and lblINN).
    void setCashierSource(std::function<KktCashier()> source) { m_cashier = std::move(source); }
    // True while the check holds a marking code: the register commands are then locked.
    void setMarkedCheckTest(std::function<bool()> test) { m_markedCheck = std::move(test); }
    // The deposit amount dialog; by default the number-entry dialog in its deposit mode.
    void setAmountAsker(std::function<QString(QWidget *)> asker) { m_askAmount = std::move(asker); }

    QAction *connectAction() const { return m_connect; }
    QAction *openShiftAction() const { return m_openShift; }
    QAction *closeShiftAction() const { return m_closeShift; }
    QAction *xReportAction() const { return m_xReport; }
    QAction *cashInAction() const { return m_cashIn; }
    QAction *cancelReceiptAction() const { return m_cancelReceipt; }

    // Enables the items by the connected flag and the marking codes of the check.
    void updateActions();

private:
    void showStatus();
    KktCashier cashier() const;
    KktWait waitWindow();

    Session m_session;
    QWidget *m_parent;
    MessageBoxPrompt m_prompt;
    QLabel *m_lblKKT;
    QMenu *m_menu;
    QAction *m_connect;
    QAction *m_openShift;
    QAction *m_closeShift;
    QAction *m_xReport;
    QAction *m_cashIn;
    QAction *m_cancelReceipt;
    QAction *m_version;
    std::function<KktCashier()> m_cashier;
    std::function<bool()> m_markedCheck;
    std::function<QString(QWidget *)> m_askAmount;
};
