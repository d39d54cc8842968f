#include "fiscal/checkfiles.h"


#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString reasonSuffix = QStringLiteral(".reason.txt");

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A rename or a removal is only durable once the folder that lists it is on the disk.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

CheckFiles CheckFiles::in(const QString &dbDir)
{
    const QDir dir(dbDir);
    return {dir.filePath(QStringLiteral("checkinflight.json")), dir.filePath(QStringLiteral("pending")),
            dir.filePath(QStringLiteral("setaside"))};
}

namespace DurableFile {

bool makeFolder(const QString &folder, QString *error)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("не удалось создать папку ") + folder);
        return false;
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    syncFolder(QFileInfo(folder).absolutePath());
    return true;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!makeFolder(folder, error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    // Before any byte is written: nobody else may ever read it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // commit() flushes the temporary file to the disk before it renames it over the path.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    syncFolder(folder);
    return true;
}

bool remove(const QString &path)
{
    if (!QFile::exists(path))
        return true;
    if (!QFile::remove(path))
        return false;
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

} // namespace DurableFile

namespace SetAside {

bool move(const QString &path, const QString &reason, const QString &folder, QString *error)
{
    const QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz-"))
                       + QFileInfo(path).fileName();
    const QString target = QDir(folder).filePath(name);
    const QByteArray text = (QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral("  ")
                             + QFileInfo(path).absoluteFilePath() + u'\n' + reason + u'\n')
                                .toUtf8();
    if (!DurableFile::write(target + reasonSuffix, text, error))
        return false;
    if (!QFile::rename(path, target)) {
        setError(error, QStringLiteral("не удалось перенести ") + path + QStringLiteral(" в ") + folder);
        QFile::remove(target + reasonSuffix);
        return false;
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    syncFolder(folder);
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

QList<Entry> list(const QString &folder)
{
    QList<Entry> entries;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(reasonSuffix))
            continue;
        QFile reasonFile(dir.filePath(name + reasonSuffix));
        QString reason;
        if (reasonFile.open(QIODevice::ReadOnly))
            reason = QString::fromUtf8(reasonFile.readAll()).section(u'\n', 1).trimmed();
        entries.append({name, reason});
    }
    return entries;
}

} // namespace SetAside
