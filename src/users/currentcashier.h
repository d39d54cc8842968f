#pragma once
// The logged-in user of a run (the program keeps one and hands it on in its Session).
#include "users/accesslevel.h"

#include <QString>

// Names of the windows through which a login happens; the access level step looks at them.
namespace LoginWindow {
inline const QString Author = QStringLiteral("fmAuthor");     // login dialog (password or card)
inline const QString ReAuthor = QStringLiteral("fmReAuthor"); // change of cashier
inline const QString Sales = QStringLiteral("fmReg");         // card scanned on the sales screen
} // namespace LoginWindow

// One user as the login queries return it.
struct CashierRecord {
    int userId = 0;
    QString fullName;
    QString inn;
    QString post;
    AccessLevel accessLevel = AccessLevel::Cashier;
};

struct CurrentCashier : CashierRecord {
    QString loginWindow; // empty until the first login

    bool isLoggedIn() const { return !loginWindow.isEmpty(); }
    void set(const CashierRecord &record, const QString &window);
    void clear();
};

// The service login's record: id -1, full name as typed, level 2.
CashierRecord serviceCashier(const QString &name);
