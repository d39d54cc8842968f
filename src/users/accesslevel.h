#pragma once
// What the logged-in user may do in the main window.
#include <QString>

enum class AccessLevel {
    Full = 0,    // role "админ"
    Cashier = 1, // role "кассир" and every other role text
    Service = 2, // restricted service login
};

namespace Roles {
inline const QString Admin = QStringLiteral("админ");
inline const QString Cashier = QStringLiteral("кассир");
} // namespace Roles

// Role text of USERS.USER_RIGHTS to access level. The database compares the upper-cased role
// with trailing blanks ignored, so "Админ " gives full rights and " админ" does not.
AccessLevel accessLevelOfRole(const QString &role);
