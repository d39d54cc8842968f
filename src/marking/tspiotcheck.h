#pragma once
// The check of one marking code in the local marking service (TS PIoT) before a sale in
// permissive mode: the request for the code, the wait for the answer (with an overall deadline
// and a stop), and how the HTTP status and the JSON answer become one result with the message
// the cashier sees. The answer values that go into the check's industry requisite (tag 1265)
// are checked before they are used. No window here: the caller shows the result.
#include "marking/markinghttp.h"
#include "db/checktypes.h"
#include "db/codetables.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class SettingsStore;

// What the service answered, as it came.
struct TTspiotAnswer {
    int Error = 0;          // the HTTP status, or 1000 when no answer came
    QString Description;    // the body, or why no answer came
    QString CodesResponse;  // JSON text of the single element of "codesResponse"
    QString Codes;          // JSON text of the single element of "codes"
    QString tag1265;
};

// What the check decided.
struct TTspiotCheckResult {
    int Error = 0;          // the result, except -2 for a malformed answer (whose result is 1)
    QString Description;    // the message for the cashier (the question for result 3)
    bool OfflineCheck = false;  // the service answered from its offline data
};

enum TParameterToCheck : int {
    pcNone = 0,
    pcFound,
    pcValid,
    pcVerified,
    pcUtilised,
    pcRealizable,
    pcRealizableGZ,
    pcSold,
    pcIsBlocked,
    pcIsBlockedAndVet,
    pcIsBlockedAndRD,
    pcExpirationDate,
    pcExpirationDateOptional,
    pcMinPriceSMP,
    pcMinPriceMRP,
};

namespace TspiotResult {
constexpr int Allowed = 0;        // sale allowed
constexpr int Failed = 1;         // no decision: show the message, the unit is not added
constexpr int Refused = 2;        // sale refused
constexpr int Ask = 3;            // ask the cashier the message; Yes goes on
constexpr int Emergency = 203;    // the national system is in emergency mode: go on
constexpr int PostEmergency = 204; // ... in post-emergency mode: go on
constexpr int NoChecksum = -1;    // nothing was sent for want of the program's checksum
constexpr int Malformed = -2;     // TTspiotCheckResult::Error of a malformed answer (result 1)
constexpr int NoAnswer = 1000;    // TTspiotAnswer::Error when no answer came
} // namespace TspiotResult

// Who asks: the cash software's identity that the service requires.
struct TspiotClient {
    static const QString BuiltInId;  // this cash software's client identifier

    QString productCode;     // sent as the client name
    QString productVersion;
    QString checksum;        // of the executable, from the companion library; sent as the token
    QString clientId = BuiltInId;
};

// Where the service is and how long a check may take.
struct TspiotSettings {
    QString url;                 // posted to unchanged
    int deadlineMs = 15000;      // the whole wait, connection included
    QString caCertificateFile;   // optional: trusted alone for a self-signed service over https

    // URL_Tspiot (trimmed), TspiotTimeout (seconds), TspiotCertificate.
    static TspiotSettings read(const SettingsStore &settings);
};

class TspiotCheck : public QObject {
    Q_OBJECT
public:
    TspiotCheck(const TspiotSettings &settings, const TspiotClient &client, QObject *parent = nullptr);

    // Checks the good's full code (barcodeDMFull, with its group separators) and returns the
    // result (TspiotResult). Reads MarkType, PackCount and CurrentPrice; writes tag1265 and
    // ParentIdentCode, and PackCount 1 for mark type 16. The caller's thread keeps processing
    // events while the service thinks; the caller keeps another check from starting meanwhile.
    int check(TGoodInfo &good);
    // Ends a running wait: the check gives result 1 with its message. Nothing when none runs.
    void stop();
    bool isWaiting() const { return m_exchange.isWaiting(); }

    const TTspiotAnswer &answer() const { return m_answer; }
    const TTspiotCheckResult &result() const { return m_result; }

    // Whether a unit goes through this check: permissive mode on, a sale (operation 1), and a
    // mark type the service checks.
    static bool applies(bool permissiveModeOn, CodeTables::OperationType operation, int markType);
    // The answer parameters tested for a mark type, in test order (empty: nothing is tested).
    static QList<TParameterToCheck> parametersFor(int markType, bool offline);

    // The day the expiry tests compare with; the current date unless set.
    void setToday(const QDate &today) { m_today = today; }

signals:
    void waitStarted();
    void waitEnded();

private:
    struct Verdict {
        int result;
        QString text;
    };
    int finish(int result, const QString &text, int error);
    int finish(int result, const QString &text) { return finish(result, text, result); }
    int byStatus(TGoodInfo &good);
    int answerOk(TGoodInfo &good);
    int malformed(const QString &text) { return finish(TspiotResult::Failed, text, TspiotResult::Malformed); }
    std::optional<QString> industryRequisite(const QJsonObject &element, bool offline);
    int interpret(const QJsonObject &code, bool offline, TGoodInfo &good);
    std::optional<Verdict> test(TParameterToCheck parameter, const QJsonObject &code, const TGoodInfo &good) const;
    std::optional<Verdict> expiry(const QJsonObject &code, bool optional) const;
    std::optional<Verdict> minPrice(TParameterToCheck parameter, const QJsonObject &code, const TGoodInfo &good) const;
    QDate today() const;

    TspiotSettings m_settings;
    TspiotClient m_client;
    MarkingHttp::Exchange m_exchange;
    TTspiotAnswer m_answer;
    TTspiotCheckResult m_result;
    QDate m_today;
};
