/*
 * Sends one HTTP request to a marking peer and waits for it inside a nested event loop, so the
 * windows stay responsive. send() first checks the address (transportOf, and for plain http to a
 * host name a lookup where every address must be local). It then builds the request with headers,
 * optional Basic authorisation and a TLS configuration, and waits on the shared deadline. m_loop
 * holds the running loop; stop(), the reply's finished signal and the lookup callback all end the
 * wait through it, and a non-null m_loop refuses a second request. OrderedJson builds request
 * bodies whose members keep the order they were added in.
 */
#include "marking/markinghttp.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <functional>

namespace MarkingHttp {

namespace {

// The JSON text of one value as Qt writes it (strings escaped), without the array around it.
QString valueText(const QJsonValue &value)
{
    // Wrapping the value in a one-element array lets Qt escape it, and the surrounding brackets
    // are then cut off. For example, the string a"b becomes "a\"b" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QList<QSslCertificate> readCertificates(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    // PEM is tried first and DER only when PEM yields nothing. A missing file or unreadable
    // content gives an empty list, which send() reports as a refusal.
    QList<QSslCertificate> certificates = QSslCertificate::fromData(data, QSsl::Pem);
    if (certificates.isEmpty())
        certificates = QSslCertificate::fromData(data, QSsl::Der);
    return certificates;
}

} // namespace

OrderedJson &OrderedJson::add(const QString &name, const QJsonValue &value)
{
    // Each member is stored as ready-made "name":value text. Calling add twice with the same name
    // keeps both members.
    m_members << valueText(name) + QLatin1Char(':') + valueText(value);
    return *this;
}

OrderedJson &OrderedJson::add(const QString &name, const OrderedJson &object)
{
    m_members << valueText(name) + QLatin1Char(':') + object.text();
    return *this;
}

// Members are joined in insertion order. For example, add("a", 1) followed by add("b", true) gives
// {"a":1,"b":true}.
QString OrderedJson::text() const { return QLatin1Char('{') + m_members.join(QLatin1Char(',')) + QLatin1Char('}'); }

QByteArray OrderedJson::bytes() const
{
    // Outside strings Qt writes ASCII only, so every other character stands inside a string.
    const QString json = text();
    QByteArray out;
    out.reserve(json.size());
    for (QChar c : json) {
        if (c.unicode() < 128)
            out.append(char(c.unicode()));
        else
            out.append("\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0'));
    }
    return out;
}

bool isLocalAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        const QHostAddress a(v4);
        // The address is rebuilt as plain IPv4 so isInSubnet compares it against IPv4 networks,
        // even when it came in mapped form.
        return a.isLoopback() || a.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8)
               || a.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12)
               || a.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16)
               || a.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16);
    }
    // Any other protocol, such as an unparsed or unknown address, counts as not local.
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    return address.isLoopback() || address.isInSubnet(QHostAddress(QStringLiteral("fc00::")), 7)
           || address.isInSubnet(QHostAddress(QStringLiteral("fe80::")), 10);
}

Transport transportOf(const QUrl &url)
{
    // An invalid URL or one without a host is refused before its scheme is even looked at.
    if (!url.isValid() || url.host().isEmpty())
        return Transport::Refused;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return Transport::Secure;
    if (scheme != QLatin1String("http"))
        return Transport::Refused;
    const QString host = url.host();
    // "localhost" is taken as local by name, without any lookup.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return Transport::PlainLocal;
    QHostAddress address;
    // An IP literal is judged right here: a local one is allowed and any other is refused, with no
    // lookup.
    if (address.setAddress(host))
        return isLocalAddress(address) ? Transport::PlainLocal : Transport::Refused;
    // Any other name is decided only after a lookup, in checkResolvedHost.
    return Transport::PlainByName;
}

namespace Texts {

QString badAddress(const QString &url)
{
    return QStringLiteral("Некорректный адрес '") + url
           + QStringLiteral("'.   \r\nАдрес должен начинаться с https:// или http://   ");
}

QString plainOutsideShop(const QString &host)
{
    return QStringLiteral("Соединение без шифрования (http) с адресом '") + host
           + QStringLiteral("' запрещено:   \r\nhttp допускается только с этим компьютером или с локальной сетью "
                            "магазина.   \r\nДля другого адреса укажите https://   ");
}

QString certificateUnreadable(const QString &file)
{
    return QStringLiteral("Не удалось прочитать сертификат из файла '") + file + QStringLiteral("'.   ");
}

} // namespace Texts

Exchange::Exchange(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    // Redirects are not followed: a 3xx answer comes back to the caller as its status and body.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

Reply Exchange::get(const Peer &peer, const Headers &headers) { return send("GET", peer, headers, QByteArray()); }

Reply Exchange::post(const Peer &peer, const QByteArray &body, const Headers &headers)
{
    return send("POST", peer, headers, body);
}

void Exchange::stop()
{
    // With no wait running, the call leaves m_stopped untouched, so an old stop cannot end a later
    // request.
    if (!m_loop)
        return;
    m_stopped = true;
    m_loop->quit();
}

Reply::Outcome Exchange::waitFor(int deadlineMs)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    // The deadline only records that it fired and quits the loop. waitFor then tells a timeout
    // apart from a stop or an answer.
    connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // A negative remaining time becomes 0, so the timer fires as soon as the loop starts and the
    // wait ends as TimedOut.
    deadline.start(qMax(0, deadlineMs));
    // While this is set, stop(), the finished handler and the lookup callback can reach the loop,
    // and send() refuses any nested request.
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    // Stop is checked before the timeout, so a stop that happens in the same loop round as the
    // deadline reports Stopped.
    if (m_stopped)
        return Reply::Stopped;
    return timedOut ? Reply::TimedOut : Reply::Answered;
}

Reply::Outcome Exchange::checkResolvedHost(const QString &host, int deadlineMs, QString *error)
{
    bool done = false;
    QHostInfo info;
    QPointer<Exchange> self(this);
    // The callback captures the stack locals by reference, and the QPointer guards against the
    // Exchange itself being gone.
    const int id = QHostInfo::lookupHost(host, this, [&, self](const QHostInfo &result) {
        info = result;
        done = true;
        // The loop is quit only if a wait is running. A result that arrives before waitFor starts
        // just sets done.
        if (self && self->m_loop)
            self->m_loop->quit();
    });
    // If the lookup already finished during the call, the wait is skipped.
    const Reply::Outcome waited = done ? Reply::Answered : waitFor(deadlineMs);
    if (waited != Reply::Answered) {
        // On timeout or stop the lookup is aborted, so its callback does not write into the locals
        // of this returned frame.
        QHostInfo::abortHostLookup(id);
        return waited;
    }
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        *error = info.errorString();
        return Reply::TransportError;
    }
    // A single address outside the shop refuses the whole name, even when other addresses are
    // local.
    for (const QHostAddress &address : info.addresses()) {
        if (!isLocalAddress(address)) {
            *error = Texts::plainOutsideShop(host);
            return Reply::Refused;
        }
    }
    return Reply::Answered;
}

Reply Exchange::send(const QByteArray &verb, const Peer &peer, const Headers &headers, const QByteArray &body)
{
    Reply reply;
    // A second request can arrive from a window event handled inside the running nested loop; it
    // is refused instead of nesting another wait.
    if (m_loop) {
        reply.outcome = Reply::Refused;
        reply.error = QStringLiteral("Предыдущий запрос ещё не завершён.   ");
        return reply;
    }
    const Transport transport = transportOf(peer.url);
    if (transport == Transport::Refused) {
        reply.outcome = Reply::Refused;
        const QString scheme = peer.url.scheme().toLower();
        // Plain http with a host gets the outside-shop text; any other refusal, such as a bad
        // scheme or no host, gets the bad-address text.
        reply.error = scheme == QLatin1String("http") && !peer.url.host().isEmpty()
                          ? Texts::plainOutsideShop(peer.url.host())
                          : Texts::badAddress(peer.url.toString());
        return reply;
    }

    QNetworkRequest request(peer.url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, peer.http2);
    // Manual cookie control stops the manager from loading or storing cookies on its own.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("User-Agent", "tirel");
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    // Authorisation is added only when both the user and the password are non-empty; the
    // credentials are encoded as UTF-8 "user:password" in base64.
    if (!peer.user.isEmpty() && !peer.password.isEmpty())
        request.setRawHeader("Authorization",
                             "Basic " + (peer.user + QLatin1Char(':') + peer.password).toUtf8().toBase64());
    if (transport == Transport::Secure) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        // VerifyPeer checks both the certificate chain and the host name.
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!peer.caCertificateFile.isEmpty()) {
            const QList<QSslCertificate> pinned = readCertificates(peer.caCertificateFile);
            if (pinned.isEmpty()) {
                reply.outcome = Reply::Refused;
                reply.error = Texts::certificateUnreadable(peer.caCertificateFile);
                return reply;
            }
            // setCaCertificates replaces the system's trusted set, so only the certificates from
            // the file are trusted for this request.
            tls.setCaCertificates(pinned);
        }
        request.setSslConfiguration(tls);
    }

    // This is reset right before a wait can start, so a stop from an earlier request does not
    // carry over.
    m_stopped = false;
    QElapsedTimer clock;
    clock.start();
    emit waitStarted();
    // The destructor runs on every return below, so each waitStarted is always followed by exactly
    // one waitEnded.
    struct EndSignal {
        Exchange *self;
        ~EndSignal() { emit self->waitEnded(); }
    } endSignal{this};

    // The lookup uses up part of the deadline. For example, with 15000 ms and a lookup taking 4000
    // ms, the request wait gets 11000 ms.
    if (transport == Transport::PlainByName) {
        reply.outcome = checkResolvedHost(peer.url.host(), peer.deadlineMs, &reply.error);
        if (reply.outcome != Reply::Answered)
            return reply;
    }

    QNetworkReply *network = m_manager->sendCustomRequest(request, verb, body);
    // The finished handler only quits the running loop, and waitFor then reports Answered.
    connect(network, &QNetworkReply::finished, this, [this] {
        if (m_loop)
            m_loop->quit();
    });
    // The remaining time is computed from the start of the clock, so the lookup and the request
    // share one overall deadline.
    reply.outcome = network->isFinished() ? Reply::Answered
                                          : waitFor(peer.deadlineMs - int(clock.elapsed()));
    // A wait that ended while the reply was still unfinished counts as timed out.
    if (reply.outcome != Reply::Answered || !network->isFinished()) {
        if (reply.outcome == Reply::Answered)
            reply.outcome = Reply::TimedOut;
        // Disconnecting before abort() keeps the finished signal that abort() emits from quitting
        // some later request's loop.
        network->disconnect(this);
        network->abort();
        network->deleteLater();
        return reply;
    }
    const QVariant status = network->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Any HTTP status, including 4xx and 5xx, counts as Answered with its reason and body. Only a
    // reply without a status becomes a transport error.
    if (status.isValid()) {
        reply.status = status.toInt();
        reply.reason = network->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        reply.body = network->readAll();
    } else {
        reply.outcome = Reply::TransportError;
        reply.error = network->errorString();
    }
    network->deleteLater();
    return reply;
}

} // namespace MarkingHttp
