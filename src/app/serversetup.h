#pragma once
// Setting a shop's database up on a Firebird server for several tills: the server's
// administrator creates a dedicated database user for the workplaces with a random password,
// that user creates (and so owns) the database, and the account is written to tirel.ini.
#include <QString>

class QTextStream;

namespace ServerSetup {

// The dedicated user the workplaces log in as.
inline constexpr const char *WorkplaceUser = "TIREL";

// A random password of letters and digits (only characters that need no quoting anywhere).
QString randomPassword(int length = 24);

// --init-db --server SERVER --database PATH. The administrator's name and password come from
// ISC_USER (default SYSDBA) and ISC_PASSWORD, or the password from the first line of standard
// input when ISC_PASSWORD is not set: never from the command line. Exit code 0 on success.
int initDatabase(const QString &baseDir, const QString &server, const QString &database, bool demo,
                 QTextStream &out, QTextStream &err);

} // namespace ServerSetup
