#include "fiscal/inflightcheck.h"

#include "fiscal/checkfiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace InFlightJournal {

namespace {

QString stageName(InFlightCheck::Stage stage)
{
    return stage == InFlightCheck::Stage::Closed ? QStringLiteral("closed") : QStringLiteral("closing");
}

} // namespace

Read read(const QString &path)
{
    Read result;
    QFile file(path);
    if (!file.exists())
        return result;
    result.state = Read::Unreadable;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("файл не читается: ") + file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty()) {
        result.error = QStringLiteral("пустой файл");
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    const QJsonObject json = document.object();
    const QString stage = json.value("stage").toString();
    bool numberOk = false;
    const qint64 before = json.value("documentBefore").toString().toLongLong(&numberOk);
    const auto record = CheckRecord::fromJson(json.value("record").toObject());
    if (!document.isObject() || !record || !numberOk || record->checkId.isEmpty()
        || (stage != stageName(InFlightCheck::Stage::Closing) && stage != stageName(InFlightCheck::Stage::Closed))) {
        result.error = parseError.error != QJsonParseError::NoError
                           ? QStringLiteral("не JSON: ") + parseError.errorString()
                           : QStringLiteral("не запись чека");
        return result;
    }
    result.state = Read::Present;
    result.check.stage = stage == stageName(InFlightCheck::Stage::Closed) ? InFlightCheck::Stage::Closed
                                                                         : InFlightCheck::Stage::Closing;
    result.check.documentBefore = before;
    result.check.record = *record;
    return result;
}

bool write(const InFlightCheck &check, const QString &path, QString *error)
{
    const QJsonObject json{{"stage", stageName(check.stage)},
                           {"documentBefore", QString::number(check.documentBefore)},
                           {"record", check.record.toJson()}};
    return DurableFile::write(path, QJsonDocument(json).toJson(), error);
}

bool remove(const QString &path)
{
    return DurableFile::remove(path);
}

} // namespace InFlightJournal
