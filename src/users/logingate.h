#pragma once
// The gate before the main window: nobody reaches it without logging in.
class QWidget;

namespace LoginGate {

// The question asked when the database has no users yet.
extern const char *const NoUsersQuestion;

// When the database is open and has no users, asks whether to create the first administrator
// and shows that dialog. True when an administrator now exists.
bool offerFirstAdministrator(QWidget *parent = nullptr);

// Offers the first administrator when needed, then shows the login dialog modally. True when
// someone logged in (CurrentCashier is filled): the main window may be shown. False: the
// program ends without showing it.
bool run(QWidget *parent = nullptr);

} // namespace LoginGate
