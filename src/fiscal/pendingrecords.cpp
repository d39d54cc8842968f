#include "fiscal/pendingrecords.h"

#include "app/datamodule.h"
#include "app/messages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>

namespace PendingRecords {

namespace {

const QString suffix = QStringLiteral(".json");

QStringList recordFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Name);
}

QString fileNameFor(const CheckRecord &record)
{
    // Sorted by time; the unique part keeps two records of one moment apart.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + u'-'
         + QString::number(record.documentNumber) + u'-'
         + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8) + suffix;
}

std::optional<CheckRecord> readRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return CheckRecord::fromJson(document.object());
}

} // namespace

QString defaultFolder()
{
    const DataModule *module = DataModule::current();
    const QString dbDir = module ? module->dbDir() : DataModule::executableDir() + QStringLiteral("/DB");
    return dbDir + QStringLiteral("/pending");
}

bool keep(const CheckRecord &record, const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create ") + folder;
        return false;
    }
    QSaveFile file(QDir(folder).filePath(fileNameFor(record)));
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(QJsonDocument(record.toJson()).toJson());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

int count(const QString &folder)
{
    return int(recordFiles(folder).size());
}

ReplayResult replay(const QString &folder, QSqlDatabase db)
{
    ReplayResult result;
    const QDir dir(folder);
    for (const QString &name : recordFiles(folder)) {
        const QString path = dir.filePath(name);
        const auto record = readRecord(path);
        if (!record) {
            ++result.unreadable;
            continue;
        }
        const CheckRecordWriter::Result written = CheckRecordWriter::write(*record, db);
        if (!written.ok())
            continue;
        (written.outcome == CheckRecordWriter::Outcome::Written ? result.written : result.alreadyPresent)++;
        QFile::remove(path);
    }
    result.remaining = count(folder);
    return result;
}

QString waitingText(int count)
{
    return QStringLiteral(" Напечатанных чеков, ожидающих записи в БД: ") + QString::number(count) + QStringLiteral("     ");
}

ReplayResult replayAndReport(bool quietWhenNothing, QWidget *parent)
{
    const QString folder = defaultFolder();
    const int before = count(folder);
    if (before == 0 && quietWhenNothing)
        return {};
    const ReplayResult result = replay(folder);
    QString text = QStringLiteral(" Записано в БД напечатанных чеков: ") + QString::number(result.written)
                 + QStringLiteral("     \r\n") + waitingText(result.remaining);
    if (result.remaining > 0)
        Messages::warning(text, parent);
    else
        Messages::info(text, parent);
    return result;
}

} // namespace PendingRecords
