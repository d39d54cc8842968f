/*
 * Maps role text to an access level, and fills or empties the logged-in user.
 */
#include "users/currentcashier.h"

AccessLevel accessLevelOfRole(const QString &role)
{
    QString r = role;
    // Only trailing blanks go: "Админ " becomes Full, while " админ" stays Cashier.
    while (r.endsWith(QLatin1Char(' ')))
        r.chop(1);
    return r.toUpper() == Roles::Admin.toUpper() ? AccessLevel::Full : AccessLevel::Cashier;
}

void CurrentCashier::set(const CashierRecord &record, const QString &window)
{
    static_cast<CashierRecord &>(*this) = record;
    loginWindow = window;
}

// A default object has an empty loginWindow, so isLoggedIn turns false.
void CurrentCashier::clear() { *this = CurrentCashier(); }

CashierRecord serviceCashier(const QString &name)
{
    CashierRecord r;
    r.userId = -1;
    r.fullName = name;
    r.accessLevel = AccessLevel::Service;
    return r;
}
