#pragma once
// The users list: who may log in, how, and its upkeep through USERS_IO_PROC.
// Passwords and card codes are handed to the database only in the forms of credentials.h.
#include "db/session.h"
#include "users/currentcashier.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct UserListEntry {
    int id = 0;
    QString fullName;
};

// One row of the users window. Password and card are never read out: only whether they exist.
struct UserRow {
    int id = 0;
    QString fullName;
    QString post;
    QString inn;
    QString rights;
    bool hasPassword = false;
    bool hasCard = false;
};

// What the editing dialog saves. In change mode an empty password or card keeps the stored one;
// clearCard removes the card.
struct UserInput {
    QString fullName;
    QString inn;
    QString post;
    QString password;
    QString card;
    QString rights;
    bool clearCard = false;
};

enum class LoginResult { Ok, EmptyPassword, NotFound, WrongPassword, DatabaseError };

enum class SaveResult { Ok, ForbiddenName, MissingFields, Failed };

// What the cashier is told when a user could not be saved; empty for Ok.
QString saveRefusalText(SaveResult result, bool adding);

class UserStore {
public:
    // keyFolder holds the card key (credentials.h): the database folder.
    UserStore(QSqlDatabase db, const QString &keyFolder);
    explicit UserStore(const Session &session);

    // Full names for the login list, sorted the Russian way. nullopt when the query failed.
    std::optional<QList<UserListEntry>> loginList() const;
    bool hasUsers() const;
    std::optional<UserRow> row(int id) const;
    std::optional<QList<UserRow>> rows() const;

    // Checks the typed password of user `id` (both trimmed). A clear-text password of an old
    // database is accepted once and then stored hashed.
    LoginResult checkPassword(int id, const QString &typed, CashierRecord *who = nullptr) const;

    // The user whose card produced this reader burst (cleaned of CR, LF and spaces first).
    // A clear-text card code of an old database is found once and then stored hashed.
    std::optional<CashierRecord> findByCard(const QString &burst) const;

    // Adds (id 0) or changes a user; the new or same id comes back in *savedId.
    SaveResult save(int id, const UserInput &input, int *savedId = nullptr, QString *error = nullptr) const;
    bool remove(int id, QString *error = nullptr) const;

    // The first administrator of a database that has no users yet; refused once any user exists.
    SaveResult createFirstAdministrator(const QString &fullName, const QString &password,
                                        int *savedId = nullptr) const;

private:
    std::optional<int> callUsersIo(int mode, int id, const QStringList &texts, QString *error) const;
    std::optional<CashierRecord> cardRow(const QString &stored) const;
    void restore(const QString &column, const QString &value, int id) const;

    QSqlDatabase m_db;
    QString m_keyFolder;
};
