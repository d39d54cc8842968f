#pragma once
// One request to a marking peer of the shop (the local marking service, the local module), the
// same way for both: https with the peer's certificate and host name verified (the system's
// trusted certificates, or only the one in a configured file for a self-signed local peer),
// TLS 1.2 or later; plain http only to this computer or the shop's private network; no cookies,
// no redirects followed; an overall deadline and a stop. The caller waits in a local event loop,
// so the windows keep working while the peer thinks.
#include <QByteArray>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

class QEventLoop;
class QNetworkAccessManager;

namespace MarkingHttp {

// A JSON object whose members keep the order they were added in (a peer may read them in that
// order). Every character outside printable ASCII is written as \u and four hexadecimal digits.
class OrderedJson {
public:
    OrderedJson &add(const QString &name, const QJsonValue &value);
    OrderedJson &add(const QString &name, const OrderedJson &object);
    QString text() const;
    QByteArray bytes() const;

private:
    QStringList m_members;
};

// This computer or a private network: loopback, 10/8, 172.16/12, 192.168/16, link-local
// 169.254/16, IPv6 unique-local fc00::/7 and link-local fe80::/10 (IPv4-mapped forms included).
bool isLocalAddress(const QHostAddress &address);

enum class Transport {
    Refused,          // not http(s), no host, or plain http to an address outside the shop
    Secure,           // https
    PlainLocal,       // http to "localhost" or a local address
    PlainByName,      // http to a host name: allowed when every address it resolves to is local
};
Transport transportOf(const QUrl &url);

// Where and how to send.
struct Peer {
    QUrl url;
    int deadlineMs = 15000;
    QString caCertificateFile; // empty: the system's trusted certificates
    bool http2 = true;
    // Basic authorization (RFC 7617) on the request when both are set.
    QString user;
    QString password;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Reply {
    enum Outcome { Answered, TransportError, TimedOut, Stopped, Refused };
    Outcome outcome = TransportError;
    int status = 0;      // HTTP status of an answer
    QString reason;      // its reason phrase
    QByteArray body;
    QString error;       // why no answer came (TransportError, Refused)

    bool answered() const { return outcome == Answered; }
};

// Texts of the refusals made before anything is sent.
namespace Texts {
QString badAddress(const QString &url);
QString plainOutsideShop(const QString &host);
QString certificateUnreadable(const QString &file);
} // namespace Texts

class Exchange : public QObject {
    Q_OBJECT
public:
    explicit Exchange(QObject *parent = nullptr);

    // Sends and waits for the answer, the deadline or stop(). One request at a time: a call while
    // another waits is refused.
    Reply get(const Peer &peer, const Headers &headers = {});
    Reply post(const Peer &peer, const QByteArray &body, const Headers &headers = {});

    // Ends the running wait (the stop button); nothing happens when nothing waits.
    void stop();
    bool isWaiting() const { return m_loop != nullptr; }

signals:
    // Around each wait, so a window can offer its stop button only then.
    void waitStarted();
    void waitEnded();

private:
    Reply send(const QByteArray &verb, const Peer &peer, const Headers &headers, const QByteArray &body);
    // Plain http to a host name: every address it resolves to must be local.
    Reply::Outcome checkResolvedHost(const QString &host, int deadlineMs, QString *error);
    Reply::Outcome waitFor(int deadlineMs);

    QNetworkAccessManager *m_manager;
    QEventLoop *m_loop = nullptr;
    bool m_stopped = false;
};

} // namespace MarkingHttp
