#pragma once
// The gate before the main window: nobody reaches it without logging in.
#include "db/session.h"

class QWidget;

namespace LoginGate {

// The question asked when the database has no users yet, and what the program says when it
// ends because the cashier declined.
extern const char *const NoUsersQuestion;
extern const char *const NoUsersEnd;

enum class FirstAdministrator { NotNeeded, Created, Declined };

// When the database is open and has no users, asks whether to create the first administrator
// ("Да" preselected) and shows that dialog.
FirstAdministrator offerFirstAdministrator(const Session &session, QWidget *parent = nullptr);

// Offers the first administrator when needed, then shows the login dialog modally. True when
// someone logged in (session.cashier is filled): the main window may be shown. False: the
// program ends without showing it; declining the first administrator says so first, since
// nobody could log in.
bool run(const Session &session, QWidget *parent = nullptr);

} // namespace LoginGate
