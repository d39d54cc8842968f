#pragma once
// What logins do to the main window: access levels, the workplace lock, the cashier labels.
//
// The main window hands its parts over as a WorkplaceHost (workplaceParts()); a part it lacks is
// null and skipped, and a widget that is no WorkplaceHost has no parts at all, so these
// functions work on any QWidget.
//
// Lock flag contract: the main window carries the dynamic bool property "locked" (read it with
// MainWindowAccess::isLocked()). Only lock() and unlock() change it. The host is told when the
// lock begins, so it can clear its entry line and close its on-screen numeric keyboard.
#include "db/session.h"
#include "users/currentcashier.h"

class QAction;
class QLabel;
class QMenu;
class QWidget;

// The parts of the main window that logins, access levels and the lock change.
struct WorkplaceParts {
    QMenu *documentMenu = nullptr;
    QMenu *databaseMenu = nullptr;
    QMenu *kktMenu = nullptr;
    QMenu *reportsMenu = nullptr;
    QMenu *serviceMenu = nullptr;
    QAction *changeCashier = nullptr;
    QAction *lock = nullptr;
    QAction *users = nullptr;
    QAction *settings = nullptr;
    QAction *priceTags = nullptr;
    QWidget *mainPanel = nullptr;
    QWidget *grid = nullptr;
    QWidget *rightPanel = nullptr;
    QWidget *bottomPanel = nullptr;
    QWidget *taxPayPanel = nullptr;
    QWidget *scalePanel = nullptr;
    QWidget *barcodeButton = nullptr;
    QWidget *codeButton = nullptr;
    QWidget *nameSearchButton = nullptr;
    QLabel *post = nullptr;
    QLabel *user = nullptr;
    QLabel *inn = nullptr;
};

class WorkplaceHost {
public:
    virtual ~WorkplaceHost() = default;
    // Called by lock() after the flag is set: clear the entry line, close the numeric keyboard.
    virtual void workplaceLocked() = 0;
    virtual WorkplaceParts workplaceParts() const = 0;
};

namespace MainWindowAccess {

inline constexpr const char *LockedProperty = "locked";
// On lblUser: the id of the user who logged in by a card on the sales screen.
inline constexpr const char *UserIdProperty = "userId";

// Menus, panels and buttons by access level; then, for a login through the login dialog, the
// buttons "ШК", "КОД" and "Поиск по названию" are enabled. Levels 0 and 1 do not undo level 2.
void applyAccessLevel(QWidget *mainWindow, AccessLevel level, const QString &loginWindow);
// The same for the cashier logged in.
void applyAccessLevel(QWidget *mainWindow, const CurrentCashier &cashier);

// The post label: the post and two spaces ("Кассир  " without a post); the user label: the full name.
void showCashier(QWidget *mainWindow, const CashierRecord &cashier);
// The INN label: the INN when it is exactly 12 digits, else empty.
void showInn(QWidget *mainWindow, const QString &inn);

bool isLocked(const QWidget *mainWindow);
void lock(QWidget *mainWindow);
void unlock(QWidget *mainWindow);

// After "Смена кассира" ended with OK: labels from the cashier, unlock, access level.
void afterCashierChange(QWidget *mainWindow, const CurrentCashier &cashier);
// A card row handed over by the sales screen: the user becomes the cashier (window "fmReg"),
// labels and the INN label are set, the workplace is unlocked and the access level applied.
void cardLogin(QWidget *mainWindow, CurrentCashier &cashier, const CashierRecord &user);
// Looks the scanned code up as a user card in the session's database and, when found, does
// cardLogin() on session.cashier. False (and no change at all, the lock included) when no user
// has this card.
bool loginByCard(QWidget *mainWindow, const Session &session, const QString &scannedCode);

// Menu "Смена кассира": shows the change-of-cashier dialog modally; on OK afterCashierChange().
// True when the cashier changed.
bool changeCashier(QWidget *mainWindow, const Session &session);
// Menu "Пользователи": the users window, modal.
void showUsers(QWidget *mainWindow, const Session &session);

} // namespace MainWindowAccess
