#pragma once
// How passwords and card codes are kept: never in the clear.
//
// Passwords: PBKDF2-HMAC-SHA256 with a random salt, stored as
//   "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"   (118 characters at the default count).
// Card codes: HMAC-SHA256 under a key of this installation, stored as "hmac-sha256$<hex>"; the
// key lives in the file card.key beside the database file, never in the database, so a copy of
// the database alone does not reveal which card opens which account.
// Service password: a password hash in the file service.pwd beside the database file. Without
// that file the service login does not exist.
#include <QByteArray>
#include <QString>

namespace PasswordHash {
inline constexpr int DefaultIterations = 100000;

// Hash of the password as given (callers trim first).
QString make(const QString &password, int iterations = DefaultIterations);
// Whether a stored value is in our hashed form (anything else is an old clear-text value).
bool isHash(const QString &stored);
// Whether the password matches a stored hash; false for anything that is not a hash.
bool verify(const QString &password, const QString &stored);
} // namespace PasswordHash

class CardKey {
public:
    // The key file in the given folder (normally the database folder).
    explicit CardKey(const QString &folder);

    // The card code as it is stored and looked up. Empty when no key can be read or created.
    QString digest(const QString &cleanCode);
    QString keyPath() const { return m_path; }

    static bool isDigest(const QString &stored);
    // A card reader's burst without carriage returns, line feeds and spaces.
    static QString clean(const QString &raw);

private:
    QByteArray key();

    QString m_path;
    QByteArray m_key;
};

class ServicePassword {
public:
    static const QString LoginName; // "ZELTO"

    explicit ServicePassword(const QString &folder);

    bool isConfigured() const;
    // Stores the hash of the trimmed password; an empty password removes the service login.
    bool set(const QString &password);
    // The exact (case-sensitive, trimmed) service name with the configured service password.
    bool matches(const QString &typedName, const QString &typedPassword) const;
    QString path() const { return m_path; }

private:
    QString storedHash() const;
    QString m_path;
};
