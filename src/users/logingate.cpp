/*
 * Runs the start-up login: when an open database has no users, it offers to create the first
 * administrator, then it shows the login dialog.
 */
#include "users/logingate.h"

#include "app/datamodule.h"
#include "app/messages.h"
#include "users/authordialog.h"
#include "users/firstadmindialog.h"
#include "users/userstore.h"

namespace LoginGate {

const char *const NoUsersQuestion = "В базе данных нет ни одного пользователя.    \r\n"
                                    "Создать администратора?    ";

bool offerFirstAdministrator(QWidget *parent)
{
    DataModule *data = DataModule::current();
    // Opens the connection when it is closed; with no data module or a failed open, nothing is
    // offered.
    if (!data || !(data->db().isOpen() || data->open()))
        return false;
    UserStore users;
    if (users.hasUsers() || !users.loginList())
        return false; // users exist, or the table cannot be read: nothing to offer
    if (!Messages::ask(QString::fromUtf8(NoUsersQuestion), parent))
        return false;
    TfmFirstAdmin dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}

bool run(QWidget *parent)
{
    offerFirstAdministrator(parent);
    TfmAuthor dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace LoginGate
