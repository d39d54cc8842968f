/*
 * Hashes passwords with salted PBKDF2-SHA256 and card codes with HMAC-SHA256 under a key file, and
 * keeps the service password's hash in its own file. make writes the dollar-separated form that
 * isHash checks and verify parses. CardKey loads its key on the first digest. ServicePassword
 * rereads its file on every check.
 */
#include "users/credentials.h"

#include "db/keyfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>

namespace {

const QString kPasswordScheme = QStringLiteral("pbkdf2-sha256");
const QString kCardScheme = QStringLiteral("hmac-sha256$");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kCardKeyBytes = 32;

// Takes the iteration count as a parameter so verify rehashes with the count stored in each hash,
// not the current default.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kHashBytes);
}

// Compares without stopping at the first difference, so timing tells nothing about the hash.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

namespace PasswordHash {

QString make(const QString &password, int iterations)
{
    const QByteArray salt = randomBytes(kSaltBytes);
    // Example at 100000 iterations: "pbkdf2-sha256$100000$", then 32 hex digits of salt, a dollar
    // and 64 hex digits of hash, 118 characters in all.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kPasswordScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(password, salt, iterations).toHex()));
}

bool isHash(const QString &stored)
{
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    // Four dollar-separated parts, a positive count and a 64-character hash are required; the salt
    // is only checked for being non-empty.
    return parts.size() == 4 && parts[0] == kPasswordScheme && parts[1].toInt() > 0 && !parts[2].isEmpty()
           && parts[3].size() == kHashBytes * 2;
}

bool verify(const QString &password, const QString &stored)
{
    if (!isHash(stored))
        return false;
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    return sameBytes(derive(password, salt, parts[1].toInt()), expected);
}

} // namespace PasswordHash

CardKey::CardKey(const QString &folder) : m_path(QDir(folder).filePath(QStringLiteral("card.key"))) {}

QByteArray CardKey::key()
{
    // An empty key is not cached, so a later call tries the file again.
    if (m_key.isEmpty())
        m_key = KeyFile(m_path, kCardKeyBytes).key();
    return m_key;
}

QString CardKey::digest(const QString &cleanCode)
{
    const QByteArray k = key();
    // A missing key and an empty code both give an empty string.
    if (k.isEmpty() || cleanCode.isEmpty())
        return QString();
    const QByteArray mac = QMessageAuthenticationCode::hash(cleanCode.toUtf8(), k, QCryptographicHash::Sha256);
    return kCardScheme + QString::fromLatin1(mac.toHex());
}

bool CardKey::isDigest(const QString &stored) { return stored.trimmed().startsWith(kCardScheme); }

QString CardKey::clean(const QString &raw)
{
    QString code = raw;
    // Tabs and all other characters stay part of the code.
    code.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
    return code;
}

const QString ServicePassword::LoginName = QStringLiteral("ZELTO");

ServicePassword::ServicePassword(const QString &folder)
    : m_path(QDir(folder).filePath(QStringLiteral("service.pwd")))
{
}

QString ServicePassword::storedHash() const
{
    QFile file(m_path);
    // A missing or unreadable file gives an empty string, which isHash rejects, so the service
    // login is off.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll()).trimmed();
}

bool ServicePassword::isConfigured() const { return PasswordHash::isHash(storedHash()); }

bool ServicePassword::set(const QString &password)
{
    // Succeeds when the file is already gone or was removed.
    if (password.trimmed().isEmpty())
        return !QFile::exists(m_path) || QFile::remove(m_path);
    return writePrivateFile(m_path, PasswordHash::make(password.trimmed()).toLatin1() + '\n');
}

bool ServicePassword::matches(const QString &typedName, const QString &typedPassword) const
{
    // Both set and matches trim the password, so " pw " matches the hash of "pw"; the trimmed name
    // must equal LoginName exactly.
    if (typedName.trimmed() != LoginName || typedPassword.trimmed().isEmpty())
        return false;
    return PasswordHash::verify(typedPassword.trimmed(), storedHash());
}
