// Checksum of the running executable: SHA-256 of its file, upper-case hex, as a wide string.
// The string stays owned by the library; callers copy it at once.
#include <QCryptographicHash>
#include <QFile>
#include <string>

namespace {

std::wstring &lastChecksum()
{
    static thread_local std::wstring value;
    return value;
}

QString executablePath()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

} // namespace

extern "C" __attribute__((visibility("default"))) const wchar_t *GetCheckSum(int version, int major, int minor)
{
    Q_UNUSED(version);
    Q_UNUSED(major);
    Q_UNUSED(minor);
    lastChecksum().clear();
    QFile exe(executablePath());
    if (exe.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (hash.addData(&exe))
            lastChecksum() = QString::fromLatin1(hash.result().toHex().toUpper()).toStdWString();
    }
    return lastChecksum().c_str();
}
