#pragma once
// The shop's local marking module (ЛМ ЧЗ): its connection data in the settings (the token and
// the password sealed, see SecretSettings), the status request and the start of its
// initialisation. Every module request carries the Basic authorisation when a profile and a
// password are set. Answers become a message with its icon; the window only shows them. A
// question in the middle of the initialisation goes to the prompt the caller passes.
#include "db/prompt.h"
#include "marking/markinghttp.h"

#include <QJsonObject>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct LocalModuleSettings {
    QString host;      // scheme, host and port, e.g. "https://192.168.1.20:5995"
    QString token;     // the taxpayer's authentication token
    QString profile;   // the module's user name
    QString password;
    QString caCertificateFile;  // optional: trusted alone for a self-signed module
    int deadlineMs = 15000;

    bool operator==(const LocalModuleSettings &) const = default;
};

// The connection data as stored: LMHost, LMToken, LMProfile, LMPassword, LMCertificate.
struct LocalModuleStore {
    LocalModuleStore(QSqlDatabase db, const QString &keyFolder) : db(db), keyFolder(keyFolder) {}

    struct Loaded {
        LocalModuleSettings settings;
        QString error;  // a stored token or password that does not open; empty when all read
    };
    Loaded load() const;
    // Writes the four values trimmed (an empty one removes its key), all or nothing. Empty on
    // success, else the message to show.
    QString save(const LocalModuleSettings &settings) const;

    QSqlDatabase db;
    QString keyFolder;
};

// A command ends with a Message (its icon and text); an empty text shows nothing (the user
// answered No).

class LocalModule : public QObject {
    Q_OBJECT
public:
    // Asked before a repeated initialisation; true goes on.
    using Prompt = std::function<bool(const QString &question)>;

    explicit LocalModule(QObject *parent = nullptr);

    // "СТАТУС": the module's version, status, last synchronisation and taxpayer number.
    Message status(const LocalModuleSettings &settings);
    // "ИНИЦИАЛИЗАЦИЯ": checks the fields, asks the module's status and, where the status allows
    // (asking first when the module is already initialised), starts the initialisation.
    Message initialise(const LocalModuleSettings &settings, const Prompt &ask);
    // Ends the running wait; the command reports it stopped.
    void stop() { m_exchange.stop(); }
    bool isWaiting() const { return m_exchange.isWaiting(); }

    // The status text of an answer, each part falling back when its key is missing or of the
    // wrong type; lastSync is milliseconds since 1970 (UTC).
    static QString statusText(const QJsonObject &answer);

signals:
    void waitStarted();
    void waitEnded();

private:
    MarkingHttp::Peer peer(const LocalModuleSettings &settings, const char *path) const;
    static QString noAnswerText(const MarkingHttp::Reply &reply, int deadlineMs);

    MarkingHttp::Exchange m_exchange;
};
