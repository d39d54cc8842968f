// The code check in the local marking service against a real service on loopback that answers
// from the test's table: statuses, malformed answers, every answer parameter of every mark type
// in its order, offline answers, prices, expiry, the request itself, the deadline and the stop.
#include "loopback.h"
#include "marking/tspiotcheck.h"
#include "marking/ui/tspiotwaitwindow.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>
#include <QtTest>

namespace {

// Fixed "today" handed to every check through setToday, so the expiry rows do not depend on the
// clock. passingCode expires one day later (2030-06-16). spoil moves the expiry to this same day,
// and the "expiry today" row shows that such a date already counts as expired.
const QDate kToday(2030, 6, 15);
// Request id echoed in every answer. It has to read as a UUID (see the "reqId not a uuid" row),
// and it becomes the UUID= part of the expected tag1265.
const QString kReqId = QStringLiteral("3f2a9c4e-1b7d-4e8a-9c21-5d6f7a8b9c0d");
// Request time as a string of digits. answer() sends it as a JSON number through toLongLong, while
// malformedAnswers and the nested case send it as a string. Both forms are accepted and give the
// same &Time= part of the requisite.
const QString kTime = QStringLiteral("1781500000123");
// Refusal expected when ogvs names FNS. Each recognised authority takes its own line ending in
// \r\n, and spoil, refusal and several singleTests rows share this text.
const QString kFnsBlocked = QStringLiteral("Продажа этого КМ заблокирована по решению ОГВ:   \r\nФНС России\r\n");

// The service: answers every request with the status and body the test set, and keeps what came.
struct ServicePeer {
    // Has one route, registered in the constructor; the handler captures this, so the route lives
    // exactly as long as the peer.
    QHttpServer server;
    // Port chosen by listen on loopback; it stays 0 when listening failed, which initTestCase and
    // the https test check first.
    quint16 port = 0;
    // HTTP status returned to every request; run sets it before each check, so a value from an
    // earlier test can never leak into a later one.
    int status = 200;
    QByteArray body;
    // Counts requests that reached the route. Tests compare it before and after to prove that a
    // check sent nothing at all.
    int requests = 0;
    // Body and headers of the most recent request only; each request overwrites both.
    QByteArray lastBody;
    QList<QPair<QByteArray, QByteArray>> lastHeaders;

    // With tls set, the test certificate and key are loaded. If either file cannot be opened,
    // sslSetup is skipped and the server stays plain HTTP, so the https test would then fail on
    // the trusted check.
    explicit ServicePeer(bool tls = false)
    {
        server.route(QStringLiteral("/api/v1/codes/check"), [this](const QHttpServerRequest &request) {
            ++requests;
            lastBody = request.body();
            lastHeaders = request.headers();
            // The int status is cast straight to StatusCode, so nonstandard values such as 499,
            // 514 or 599 go out on the wire unchanged.
            return QHttpServerResponse(QByteArrayLiteral("application/json"), body,
                                       QHttpServerResponder::StatusCode(status));
        });
        if (tls) {
            QFile cert(QFINDTESTDATA("data/peer-test.crt"));
            QFile key(QFINDTESTDATA("data/peer-test.key"));
            if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly))
                server.sslSetup(QSslCertificate(&cert), QSslKey(&key, QSsl::Rsa), QSsl::TlsV1_2OrLater);
        }
        port = server.listen(QHostAddress::LocalHost);
    }
    // The host can be replaced by a name, such as localhost, to reach the same port under a name
    // the certificate does not carry.
    QString url(const QString &scheme = QStringLiteral("http"), const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("%1://%2:%3/api/v1/codes/check").arg(scheme, host).arg(port);
    }
    // Header names are compared without case, as HTTP requires; the first match wins. An absent
    // header gives an empty array, so the QCOMPARE against the expected value fails visibly.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : lastHeaders)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return QByteArray();
    }
};

// A code object that passes every test of every mark type.
QJsonObject passingCode()
{
    // Every key holds a value that passes its test. Prices are in hundredths of the price unit
    // (the smp rows show 15000 equalling a price of 150.00), so 100 stays below 150.00. expireDate
    // falls one day after kToday.
    return QJsonObject{{"found", true},           {"valid", true},
                       {"verified", true},        {"utilised", true},
                       {"sold", false},           {"realizable", true},
                       {"isBlocked", false},      {"grayZone", false},
                       {"ogvs", QJsonArray{}},    {"expireDate", "2030-06-16T00:00:00.000Z"},
                       {"smp", 100},              {"mrp", 100}};
}

// Wraps one code into {"codesResponse":[element]}. Offline answers add the instance and version
// that acceptedAnswersAndTheRequisite expects as &Inst=lm-7&Ver=1.4.2. Keys in extra overwrite
// those already set.
QByteArray answer(const QJsonObject &code, bool offline = false, const QJsonObject &extra = {})
{
    QJsonObject element{{"reqId", kReqId}, {"reqTimestamp", kTime.toLongLong()}, {"codes", QJsonArray{code}}};
    if (offline) {
        element.insert("isCheckedOffline", true);
        element.insert("inst", "lm-7");
        element.insert("version", "1.4.2");
    }
    for (auto it = extra.begin(); it != extra.end(); ++it)
        element.insert(it.key(), it.value());
    return QJsonDocument(QJsonObject{{"codesResponse", QJsonArray{element}}}).toJson(QJsonDocument::Compact);
}

QString name(TParameterToCheck p)
{
    // Indexed by the enum's value, so this table must follow the declaration order of
    // TParameterToCheck. It is used only to label a failing parameterOrder row.
    static const char *names[] = {"pcNone", "pcFound", "pcValid", "pcVerified", "pcUtilised", "pcRealizable",
                                  "pcRealizableGZ", "pcSold", "pcIsBlocked", "pcIsBlockedAndVet", "pcIsBlockedAndRD",
                                  "pcExpirationDate", "pcExpirationDateOptional", "pcMinPriceSMP", "pcMinPriceMRP"};
    return QLatin1String(names[p]);
}

// What makes a parameter fail, and the refusal that failure gives.
void spoil(QJsonObject &code, TParameterToCheck p)
{
    // Parameters that share a key spoil it the same way. Both realizable variants clear
    // realizable. All three block variants set isBlocked with FNS, so each yields kFnsBlocked.
    // Both expiry variants move the date to today. 1000000 hundredths (10000.00) lifts smp or mrp
    // far above the 150.00 price.
    switch (p) {
    case pcFound: code["found"] = false; break;
    case pcValid: code["valid"] = false; break;
    case pcVerified: code["verified"] = false; break;
    case pcUtilised: code["utilised"] = false; break;
    case pcRealizable:
    case pcRealizableGZ: code["realizable"] = false; break;
    case pcSold: code["sold"] = true; break;
    case pcIsBlocked:
    case pcIsBlockedAndVet:
    case pcIsBlockedAndRD:
        code["isBlocked"] = true;
        code["ogvs"] = QJsonArray{"FNS"};
        break;
    case pcExpirationDate:
    case pcExpirationDateOptional: code["expireDate"] = "2030-06-15T00:00:00.000Z"; break;
    case pcMinPriceSMP: code["smp"] = 1000000; break;
    case pcMinPriceMRP: code["mrp"] = 1000000; break;
    case pcNone: break;
    }
}

QString refusal(TParameterToCheck p)
{
    // Texts are compared exactly, so the leading and trailing spaces, which differ from parameter
    // to parameter, are part of what is tested. The optional-expiry text ends without the period
    // and spaces.
    switch (p) {
    case pcFound: return QStringLiteral("Данный КМ не найден в ГИС МТ.   ");
    case pcValid: return QStringLiteral("Невалидная структура кода идентификации.   ");
    case pcVerified: return QStringLiteral("КМ содержит некорректный код проверки.   ");
    case pcUtilised: return QStringLiteral(" В ГИС МТ отсутствует информация о нанесении этого КМ.   ");
    case pcRealizable: return QStringLiteral("В ГИС МТ отсутствует информация о вводе этого КМ в оборот.   ");
    case pcRealizableGZ: return QStringLiteral(" В ГИС МТ отсутствует информация о вводе этого КМ в оборот.   ");
    case pcSold: return QStringLiteral(" Этот КМ выведен из оборота (продан).   ");
    case pcIsBlocked:
    case pcIsBlockedAndVet:
    case pcIsBlockedAndRD: return kFnsBlocked;
    case pcExpirationDate: return QStringLiteral("Истек срок годности этого КМ.   ");
    case pcExpirationDateOptional: return QStringLiteral("Истек срок годности этого КМ");
    case pcMinPriceSMP: return QStringLiteral("Цена товара ниже Единой Минимальной Цены (ЕМЦ).   ");
    case pcMinPriceMRP: return QStringLiteral("Цена товара ниже допустимой минимальной цены.   ");
    case pcNone: break;
    }
    // Reached only for pcNone; an empty text matches the empty description of an answer that
    // passes.
    return QString();
}

TspiotClient client(const QString &checksum = QStringLiteral("A1B2C3D4"))
{
    TspiotClient c;
    c.productCode = QStringLiteral("Тирел-А");
    c.productVersion = QStringLiteral("1.0.0.1");
    c.checksum = checksum;
    return c;
}

TGoodInfo good(int markType, const QString &price = QStringLiteral("150.00"), int packCount = 1)
{
    TGoodInfo g;
    g.MarkType = markType;
    // The literal is split after \x1d because a hex escape would otherwise swallow the following
    // hex digits "93abcd". The group separator itself stays inside the code that is sent.
    g.barcodeDMFull = QStringLiteral("0104606203098187215Mg1'K\x1d" "93abcd");
    g.CurrentPrice = price;
    g.PackCount = packCount;
    return g;
}

} // namespace

class TestTspiotCheck : public QObject {
    Q_OBJECT

    ServicePeer m_peer;

    // An empty url means the shared peer. Each check gets the fixed today, so expiry outcomes stay
    // stable.
    std::unique_ptr<TspiotCheck> makeCheck(const QString &url = QString(), int deadlineMs = 5000)
    {
        TspiotSettings s;
        s.url = url.isEmpty() ? m_peer.url() : url;
        s.deadlineMs = deadlineMs;
        auto check = std::make_unique<TspiotCheck>(s, client());
        check->setToday(kToday);
        return check;
    }

    // Runs one check of the good against the peer answering status and body.
    int run(TGoodInfo &g, int status, const QByteArray &body, TTspiotCheckResult *result = nullptr,
            TTspiotAnswer *answered = nullptr)
    {
        // The peer is set before the check is built, and every call builds a fresh check, so no
        // answer or result carries from one run to the next. The good is taken by reference
        // because the check writes tag1265, ParentIdentCode and PackCount back into it. Result and
        // answer are copied out before the check is destroyed.
        m_peer.status = status;
        m_peer.body = body;
        auto check = makeCheck();
        const int r = check->check(g);
        if (result)
            *result = check->result();
        if (answered)
            *answered = check->answer();
        return r;
    }

private slots:
    // A zero port means the peer could not listen, and every later test would fail for that reason
    // alone.
    void initTestCase() { QVERIFY(m_peer.port != 0); }

    void requestCarriesTheCodeAndTheClient()
    {
        TGoodInfo g = good(5);
        QCOMPARE(run(g, 200, answer(passingCode())), 0);
        // The code travels as base64 of the full barcode, group separator included.
        const QByteArray code = QByteArray("0104606203098187215Mg1'K\x1d" "93abcd").toBase64();
        QCOMPARE(m_peer.lastBody,
                 "{\"codes\":[\"" + code + "\"],\"client_info\":{\"name\":\"\\u0422\\u0438\\u0440\\u0435\\u043b-"
                 "\\u0410\",\"version\":\"1.0.0.1\",\"id\":\"" + TspiotClient::BuiltInId.toLatin1()
                 + "\",\"token\":\"A1B2C3D4\"}}");
        QCOMPARE(m_peer.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(m_peer.header("Accept"), QByteArray("application/json"));
        QCOMPARE(m_peer.header("User-Agent"), QByteArray("tirel"));
        // The built-in client id must parse as a UUID, since it is sent as the id.
        QVERIFY(QUuid::fromString(TspiotClient::BuiltInId).isNull() == false);
    }

    void missingChecksumSendsNothing()
    {
        // m_peer is shared by every test, so the counter is read before the check and compared
        // after it rather than against zero.
        const int before = m_peer.requests;
        TspiotSettings s;
        s.url = m_peer.url();
        TspiotCheck check(s, client(QString()));
        TGoodInfo g = good(5);
        // With an empty checksum the check returns -1, a value no other path in these tests gives.
        QCOMPARE(check.check(g), -1);
        QCOMPARE(check.result().Description,
                 QStringLiteral("Не могу сфоормировать запрос на проверку КМ в ТС ПИоТ, т.к.  \r\nне получен "
                                "обязательный параметр    \r\n'контрольная сумма исполняемого файла ПМСР'.    \r\n\r\n"
                                "Проверьте наличие библиотеки tirelprm.dll соответствующей версии.   "));
        // An unchanged counter proves the request was never sent.
        QCOMPARE(m_peer.requests, before);
    }

    // 203 and 204 return the status itself with an empty description. 400 has its own text, and
    // the listed ranges share one text per group. Any other status returns 1 with a generic prefix
    // followed by the body verbatim. 302 shows its body rather than being followed.
    void statusRows_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        const QString bad = QStringLiteral("Ответ от ТС ПИоТ:  \r\nошибка в запросе на проверку КМ.   \r\n"
                                           "Сообщите о проблеме разработчику программы.   ");
        const QString fault = QStringLiteral("Не могу проверить допустимость продажи КМ.   \r\nТехнический сбой ТС "
                                             "ПИоТ.  \r\nОбратитесь в техподдержку разработчика ТС ПИоТ.   ");
        const QString down = QStringLiteral("Ответ от ТС ПИоТ:   \r\nонлайн-сервис ГИС МТ недоступен.   \r\n"
                                            "Повторите попытку позже.   ");
        const QString cz = QStringLiteral("Ответ от ТС ПИоТ:   \r\nсервисы ЧЗ недоступны. Повторите запрос позже.   ");
        const QString other = QStringLiteral("Ошибка при взаимодействии с ТС ПИоТ.   \r\n");
        QTest::newRow("203 emergency") << 203 << QByteArray("{}") << 203 << QString();
        QTest::newRow("204 post-emergency") << 204 << QByteArray() << 204 << QString();
        QTest::newRow("400") << 400 << QByteArray("x") << 1 << bad;
        for (int s : {401, 404, 428, 430, 499})
            QTest::newRow(qPrintable(QString::number(s))) << s << QByteArray("x") << 1 << fault;
        for (int s : {429, 500, 503, 513, 515, 599})
            QTest::newRow(qPrintable(QString::number(s))) << s << QByteArray("x") << 1 << down;
        QTest::newRow("514") << 514 << QByteArray("x") << 1 << cz;
        QTest::newRow("201 other") << 201 << QByteArray("created") << 1 << other + QStringLiteral("created");
        QTest::newRow("302 not followed") << 302 << QByteArray("moved") << 1 << other + QStringLiteral("moved");
    }
    void statusRows()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, result);
        QFETCH(QString, text);
        TGoodInfo g = good(5);
        TTspiotCheckResult r;
        TTspiotAnswer a;
        QCOMPARE(run(g, status, body, &r, &a), result);
        QCOMPARE(r.Description, text);
        // Error in the answer carries the HTTP status for every row, including the rows that
        // return 1.
        QCOMPARE(a.Error, status);
    }

    // A body that is not a JSON object returns 2 with Error 2. Every structural fault after that
    // returns 1 with Error -2 and its own text.
    void malformedAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        // Here reqTimestamp is the string form of kTime, unlike answer(), which sends a number.
        const QJsonObject element{{"reqId", kReqId}, {"reqTimestamp", kTime}, {"codes", QJsonArray{passingCode()}}};
        const auto doc = [](const QJsonValue &codesResponse) {
            return QJsonDocument(QJsonObject{{"codesResponse", codesResponse}}).toJson(QJsonDocument::Compact);
        };
        // QJsonValue() is null, so "codes missing" sends codes with a null value rather than
        // leaving the key out. The same holds for "reqId missing".
        const auto withCodes = [&](const QJsonValue &codes) {
            QJsonObject e = element;
            e["codes"] = codes;
            return doc(QJsonArray{e});
        };
        // The row's value is written first. Offline defaults for inst and version are then added
        // only when absent, so a row that sets inst or version keeps its own value.
        const auto withValue = [&](const char *key, const QJsonValue &v, bool offline) {
            QJsonObject e = element;
            e[QLatin1String(key)] = v;
            if (offline) {
                e["isCheckedOffline"] = true;
                if (!e.contains("inst"))
                    e["inst"] = "i";
                if (!e.contains("version"))
                    e["version"] = "v";
            }
            return doc(QJsonArray{e});
        };
        const QString badValue = QStringLiteral("Некорректный ответ от ТС ПИоТ:   \r\nнедопустимое значение ключа '%1'.   ");

        // A top-level array is refused with the same text as unparsable input.
        QTest::newRow("not json") << QByteArray("{oops") << 2 << 2
                                  << QStringLiteral("Некорректная Json-строка ответа от ТС ПИоТ.   ");
        QTest::newRow("json array") << QByteArray("[1]") << 2 << 2
                                    << QStringLiteral("Некорректная Json-строка ответа от ТС ПИоТ.   ");
        // An empty object, an object lacking the array, and a number each get their own text, so
        // the check tells these three cases apart.
        QTest::newRow("no codesResponse") << QByteArray("{}") << 1 << -2
            << QStringLiteral("Некорректный Json-ответ от ТС ПИоТ:   \r\nотсутствует ключ ''codesResponse''.   ");
        QTest::newRow("object without array") << doc(QJsonObject{{"x", 1}}) << 1 << -2
            << QStringLiteral("Некорректный json-ответ от ТС ПИоТ:   \r\nотсутствует массив с ключом ''codesResponse''.   ");
        QTest::newRow("number") << doc(5) << 1 << -2
            << QStringLiteral("Некорректный ответ от ТС ПИоТ   \r\nотсутствует ключ ''codesResponse'' типа массив.   ");
        QTest::newRow("empty array") << doc(QJsonArray{}) << 1 << -2
            << QStringLiteral("Некорректный ответ от ТС ПИоТ:   \r\nмассив 'codesResponse' не содержит элементов.   ");
        // Exactly one element is accepted; two identical elements are still refused.
        QTest::newRow("two elements") << doc(QJsonArray{element, element}) << 1 << -2
            << QStringLiteral("Не могу обработать ответ от ТС ПИоТ, т.к.   \r\nмассив ''codesResponse'' содержит "
                              "несколько элементов.   ");
        QTest::newRow("element not object") << doc(QJsonArray{"x"}) << 1 << -2
            << QStringLiteral("Некорректный ответ от ТС ПИоТ:   \r\nэлемент массива ''codesResponse'' не является "
                              "объектом.   ");
        QTest::newRow("codes missing") << withCodes(QJsonValue()) << 1 << -2
            << QStringLiteral("Некорректный ответ от ТС ПИоТ:   \r\nотсутствует ключ ''codes'' типа массив.   ");
        QTest::newRow("codes empty") << withCodes(QJsonArray{}) << 1 << -2
            << QStringLiteral("Невозможно обработать ответ от ТС ПИоТ, т.к.   \r\nмассив ''codes'' не содержит "
                              "элементов.   ");
        QTest::newRow("codes two") << withCodes(QJsonArray{passingCode(), passingCode()}) << 1 << -2
            << QStringLiteral("Не могу обработать ответ от ТС ПИоТ:   \r\nмассив ''codes'' содержит несколько "
                              "элементов.   ");
        QTest::newRow("code not object") << withCodes(QJsonArray{7}) << 1 << -2
            << QStringLiteral("Некорректный ответ от ТС ПИоТ:   \r\nэлемент в массиве ''codes'' не является "
                              "объектом.   ");
        // The value contains &, the separator of the tag1265 pairs, but the refusal comes because
        // it is not a UUID.
        QTest::newRow("reqId not a uuid") << withValue("reqId", "abc&Time=1", false) << 1 << -2
                                          << badValue.arg("reqId");
        QTest::newRow("reqId missing") << withValue("reqId", QJsonValue(), false) << 1 << -2 << badValue.arg("reqId");
        QTest::newRow("reqTimestamp not digits") << withValue("reqTimestamp", "12:00", false) << 1 << -2
                                                 << badValue.arg("reqTimestamp");
        QTest::newRow("reqTimestamp fraction") << withValue("reqTimestamp", 1.5, false) << 1 << -2
                                               << badValue.arg("reqTimestamp");
        // & and = would break the name=value&name=value form of the requisite, so inst and version
        // values containing them are refused.
        QTest::newRow("inst with &") << withValue("inst", "a&Ver=9", true) << 1 << -2 << badValue.arg("inst");
        QTest::newRow("version with =") << withValue("version", "v=2", true) << 1 << -2 << badValue.arg("version");
        // The 256 limit applies to the whole requisite, not to inst alone. UUID= (5) + 36 + &Time=
        // (6) + 13 + &Inst= (6) + 250 + &Ver= (5) + v (1) = 322 characters, more than 256, even
        // though inst itself is only 250 long.
        QTest::newRow("requisite too long") << withValue("inst", QString(250, QLatin1Char('i')), true) << 1 << -2
            << QStringLiteral("Некорректный ответ от ТС ПИоТ:   \r\nотраслевой реквизит (тег 1265) длиннее 256 "
                              "символов.   ");
    }
    void malformedAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, result);
        QFETCH(int, error);
        QFETCH(QString, text);
        TGoodInfo g = good(5);
        TTspiotCheckResult r;
        // Every row answers 200, so only the body decides the outcome.
        QCOMPARE(run(g, 200, body, &r), result);
        QCOMPARE(r.Error, error);
        QCOMPARE(r.Description, text);
    }

    void acceptedAnswersAndTheRequisite()
    {
        // The online requisite is UUID=<reqId>&Time=<reqTimestamp>, which is written both into the
        // good and into the answer.
        const QString online = QStringLiteral("UUID=") + kReqId + QStringLiteral("&Time=") + kTime;
        TGoodInfo g = good(5);
        TTspiotCheckResult r;
        TTspiotAnswer a;
        QCOMPARE(run(g, 200, answer(passingCode()), &r, &a), 0);
        QCOMPARE(g.tag1265, online);
        QCOMPARE(a.tag1265, online);
        QVERIFY(!r.OfflineCheck);
        // Codes holds the single code object and CodesResponse holds the element around it, each
        // serialised as JSON text.
        QCOMPARE(QJsonDocument::fromJson(a.Codes.toUtf8()).object(), passingCode());
        QVERIFY(QJsonDocument::fromJson(a.CodesResponse.toUtf8()).object().contains("codes"));

        // The array may come inside an object under the same key.
        const QJsonObject element{{"reqId", kReqId}, {"reqTimestamp", kTime}, {"codes", QJsonArray{passingCode()}}};
        // The array may sit one level deeper under the same key; it is serialised with indentation
        // here, and that whitespace is accepted too.
        const QByteArray nested = QJsonDocument(QJsonObject{{"codesResponse", QJsonObject{{"codesResponse",
                                                             QJsonArray{element}}}}}).toJson();
        TGoodInfo n = good(5);
        QCOMPARE(run(n, 200, nested), 0);
        QCOMPARE(n.tag1265, online);

        // Offline: only the block is tested, and the requisite names the instance and version.
        QJsonObject failing = passingCode();
        for (const char *key : {"found", "valid", "verified", "realizable"})
            failing[QLatin1String(key)] = false;
        failing["expireDate"] = "2000-01-01";
        TGoodInfo o = good(13);
        QCOMPARE(run(o, 200, answer(failing, true), &r), 0);
        QVERIFY(r.OfflineCheck);
        QCOMPARE(o.tag1265, online + QStringLiteral("&Inst=lm-7&Ver=1.4.2"));
        // The block is the one test that still runs offline; it refuses with the same FNS text as
        // online.
        spoil(failing, pcIsBlocked);
        QCOMPARE(run(o, 200, answer(failing, true), &r), 2);
        QCOMPARE(r.Description, kFnsBlocked);
    }

    // Each row lists the parameters a mark type tests, in the order they are tested online.
    // Offline, only the block is tested, with type 16 also testing mrp. The last group of types
    // tests nothing.
    void parameterOrder_data()
    {
        QTest::addColumn<int>("markType");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QList<TParameterToCheck>>("order");
        using L = QList<TParameterToCheck>;
        const auto row = [](int type, bool offline, const L &order) {
            QTest::addRow("%d %s", type, offline ? "offline" : "online") << type << offline << order;
        };
        row(4, false, {pcFound, pcValid, pcVerified, pcSold, pcRealizableGZ, pcIsBlocked, pcMinPriceSMP});
        for (int t : {5, 9, 10})
            row(t, false, {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlockedAndRD});
        for (int t : {11, 27})
            row(t, false, {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlocked});
        row(12, false, {pcFound, pcSold, pcIsBlocked, pcValid, pcVerified, pcRealizableGZ});
        row(13, false, {pcFound, pcSold, pcValid, pcVerified, pcUtilised, pcRealizable, pcIsBlockedAndVet,
                        pcExpirationDate});
        row(15, false, {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlockedAndRD, pcExpirationDateOptional});
        row(16, false, {pcFound, pcSold, pcValid, pcVerified, pcIsBlocked, pcRealizableGZ, pcMinPriceMRP});
        row(17, false, {pcFound, pcValid, pcVerified, pcSold, pcRealizable, pcIsBlockedAndRD, pcExpirationDate});
        for (int t : {19, 23, 25, 28, 34})
            row(t, false, {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlocked, pcExpirationDate});
        for (int t : {20, 30})
            row(t, false, {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlocked, pcExpirationDateOptional});
        row(26, false, {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlockedAndVet, pcExpirationDate});
        row(29, false, {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlockedAndVet, pcExpirationDateOptional});
        for (int t : {4, 5, 9, 10, 11, 12, 13, 15, 17, 19, 20, 23, 25, 26, 27, 28, 29, 30, 34})
            row(t, true, {pcIsBlocked});
        row(16, true, {pcIsBlocked, pcMinPriceMRP});
        for (int t : {0, 7, 32, 33, 35, 36, 37})
            row(t, false, {});
    }
    // Each parameter spoiled together with every later one: the earliest spoiled one answers.
    void parameterOrder()
    {
        QFETCH(int, markType);
        QFETCH(bool, offline);
        QFETCH(QList<TParameterToCheck>, order);
        // A pack count of 3 exercises the price tests with more than one pack; for type 16 the
        // count is reset to 1 (see singleTests).
        TGoodInfo g = good(markType, QStringLiteral("150.00"), 3);
        TTspiotCheckResult r;
        // The unspoiled code must pass with an empty description before any spoiled run means
        // anything.
        QCOMPARE(run(g, 200, answer(passingCode(), offline), &r), 0);
        QCOMPARE(r.Description, QString());
        for (qsizetype i = 0; i < order.size(); ++i) {
            QJsonObject code = passingCode();
            for (qsizetype j = i; j < order.size(); ++j)
                spoil(code, order[j]);
            TGoodInfo unit = good(markType, QStringLiteral("150.00"), 3);
            // Every spoiled run gives 2, the refusal result, whatever the parameter.
            QCOMPARE(run(unit, 200, answer(code, offline), &r), 2);
            QVERIFY2(r.Description == refusal(order[i]), qPrintable(name(order[i]) + ": " + r.Description));
        }
        // A type that tests nothing lets everything through.
        if (order.isEmpty()) {
            QJsonObject code = passingCode();
            for (TParameterToCheck p : {pcFound, pcSold, pcIsBlocked, pcExpirationDate})
                spoil(code, p);
            TGoodInfo unit = good(markType);
            QCOMPARE(run(unit, 200, answer(code, offline), &r), 0);
        }
    }

    // changes overwrite keys of passingCode and removed deletes keys. The expected result is also
    // compared with Error, so the two always agree in these rows.
    void singleTests_data()
    {
        QTest::addColumn<int>("markType");
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        const QString unreadable = QStringLiteral("отсутствует или имеет некорректное значение ключ '%1'.   ");
        const QString noKey = QStringLiteral("отсутствует ключ '%1' или некорректное значение ключа.   ");
        const QString handle = QStringLiteral("Не могу обработать ответ от ТС ПИоТ:   \r\n");
        const QString blocked = QStringLiteral("Продажа этого КМ заблокирована.   ");

        // found missing and found given as the string "true" get the same text, so only a JSON
        // boolean counts. Found's text starts with a space, while valid's does not.
        QTest::newRow("found missing") << 5 << QJsonObject{} << QStringList{"found"} << 1
                                       << QStringLiteral(" ") + handle + noKey.arg("found");
        QTest::newRow("found as text") << 5 << QJsonObject{{"found", "true"}} << QStringList{} << 1
                                       << QStringLiteral(" ") + handle + noKey.arg("found");
        QTest::newRow("valid missing") << 5 << QJsonObject{} << QStringList{"valid"} << 1 << handle + noKey.arg("valid");
        QTest::newRow("verified null") << 5 << QJsonObject{{"verified", QJsonValue()}} << QStringList{} << 1
                                       << handle + noKey.arg("verified");
        QTest::newRow("utilised missing") << 13 << QJsonObject{} << QStringList{"utilised"} << 1
                                          << QStringLiteral(" ") + handle + unreadable.arg("utilised");
        QTest::newRow("sold missing") << 5 << QJsonObject{} << QStringList{"sold"} << 1
                                      << QStringLiteral(" ") + handle + unreadable.arg("sold");
        QTest::newRow("realizable missing") << 5 << QJsonObject{} << QStringList{"realizable"} << 1
                                            << QStringLiteral(" ") + handle + unreadable.arg("realizable");
        // The same missing realizable under type 4's gray-zone test gives the text without the
        // leading space.
        QTest::newRow("realizable missing, gray zone test") << 4 << QJsonObject{} << QStringList{"realizable"} << 1
                                                            << handle + unreadable.arg("realizable");
        // realizable false passes for type 4 as long as grayZone is true.
        QTest::newRow("gray zone lets it through") << 4 << QJsonObject{{"realizable", false}, {"grayZone", true}}
                                                   << QStringList{} << 0 << QString();
        // A missing grayZone counts as not gray, so type 12 refuses just as pcRealizableGZ does.
        QTest::newRow("gray zone missing") << 12 << QJsonObject{{"realizable", false}} << QStringList{"grayZone"} << 2
            << QStringLiteral(" В ГИС МТ отсутствует информация о вводе этого КМ в оборот.   ");

        const QJsonObject isBlocked{{"isBlocked", true}};
        const auto blockedWith = [&](const QJsonValue &ogvs) {
            QJsonObject o = isBlocked;
            o["ogvs"] = ogvs;
            return o;
        };
        // FNS is recognised and XYZ is skipped, so only FNS appears in the list.
        QTest::newRow("blocked: known and unknown authority") << 11 << blockedWith(QJsonArray{"FNS", "XYZ"})
                                                              << QStringList{} << 2 << kFnsBlocked;
        // Authority names match without regard to case, and a non-string entry such as 5 is
        // skipped. Each recognised authority is listed on its own line.
        QTest::newRow("blocked: two authorities, any case") << 11 << blockedWith(QJsonArray{"mvd", 5, "Rar"})
            << QStringList{} << 2
            << QStringLiteral("Продажа этого КМ заблокирована по решению ОГВ:   \r\nМВД России\r\n"
                              "Росалкогольтабакконтроль\r\n");
        // With no recognised authority, or no ogvs at all, the generic text has four trailing
        // spaces, unlike blocked, which has three.
        QTest::newRow("blocked: none known") << 11 << blockedWith(QJsonArray{"XYZ"}) << QStringList{} << 2
                                             << QStringLiteral("Продажа этого КМ заблокирована.    ");
        QTest::newRow("blocked: ogvs missing") << 11 << isBlocked << QStringList{"ogvs"} << 2
                                               << QStringLiteral("Продажа этого КМ заблокирована.    ");
        // An ogvs that is not an array gets its own text rather than the generic one.
        QTest::newRow("blocked: ogvs not array") << 11 << blockedWith("FNS") << QStringList{} << 2
            << QStringLiteral("Продажа товара заблокирована.   \r\nНе могу определить источник блокировки, т.к.   \r\n"
                              "ключ 'ogvs' не является массивом   \r\n(некорректный ответ от ТС ПИоТ).   ");
        // A missing isBlocked passes, while a non-boolean value returns 1.
        QTest::newRow("isBlocked missing passes") << 11 << QJsonObject{} << QStringList{"isBlocked"} << 0 << QString();
        QTest::newRow("isBlocked as text") << 11 << QJsonObject{{"isBlocked", "no"}} << QStringList{} << 1
            << handle + QStringLiteral("некорректное значение ключа 'isBlocked'.   ");
        // For the vet variant, VETRF, matched in any case, gives its own reason.
        QTest::newRow("vet: VETRF") << 13 << blockedWith(QJsonArray{"vetrf"}) << QStringList{} << 2
                                    << QStringLiteral("Продажа этого КМ заблокирована   \r\nиз-за аннулированного ВСД.  ");
        // A recognised authority wins over VETRF even when VETRF comes first in the array.
        QTest::newRow("vet: authority first") << 26 << blockedWith(QJsonArray{"VETRF", "FNS"}) << QStringList{} << 2
                                              << kFnsBlocked;
        QTest::newRow("vet: other") << 29 << blockedWith(QJsonArray{}) << QStringList{} << 2 << blocked;
        // Unlike type 11, a missing ogvs under the vet variant gives an error text rather than the
        // generic block.
        QTest::newRow("vet: ogvs missing") << 13 << isBlocked << QStringList{"ogvs"} << 2
            << QStringLiteral("Продажа товара заблокирована.   \r\nНе могу определить инициатора блокировки, т.к.   \r\n"
                              "ключ 'ogvs' отсутствует или не является массивом   \r\n(некорректный ответ от ТС ПИоТ).   ");
        // The RD variant skips the non-string 7 and recognises RD.
        QTest::newRow("rd: RD") << 5 << blockedWith(QJsonArray{7, "RD"}) << QStringList{} << 2
            << QStringLiteral("Продажа этого КМ заблокирована   \r\nиз-за сведений о прекращении или   \r\n"
                              "признании РД недействительным.   ");
        QTest::newRow("rd: other") << 15 << blockedWith(QJsonArray{"XYZ"}) << QStringList{} << 2 << blocked;
        // Each block variant words the non-array ogvs case differently, and here an object is
        // sent.
        QTest::newRow("rd: ogvs not array") << 17 << blockedWith(QJsonObject{}) << QStringList{} << 2
            << QStringLiteral("Продажа этого КМ заблокирована.   \r\nПричину блокировки определить не удалось, т.к.   \r\n"
                              "ключ 'ogvs' не является Json-массивом   \r\n(некорректный ответ от ТС ПИоТ).   ");

        // An expiry equal to today is expired; only a later day passes.
        QTest::newRow("expiry today") << 13 << QJsonObject{{"expireDate", "2030-06-15T00:00:00.000Z"}} << QStringList{}
                                      << 2 << QStringLiteral("Истек срок годности этого КМ.   ");
        // The time of day does not matter: late on the 15th is still today.
        QTest::newRow("expiry today, late in the day") << 17 << QJsonObject{{"expireDate", "2030-06-15T23:59:59Z"}}
            << QStringList{} << 2 << QStringLiteral("Истек срок годности этого КМ.   ");
        QTest::newRow("expiry tomorrow") << 13 << QJsonObject{{"expireDate", "2030-06-16T00:00:00.000Z"}}
                                         << QStringList{} << 0 << QString();
        // 01:00 at +03:00 on the 16th is 22:00 UTC on the 15th, which is today, so the code is
        // refused. The date is compared after conversion to UTC.
        QTest::newRow("expiry tomorrow in Moscow is today in UTC") << 13
            << QJsonObject{{"expireDate", "2030-06-16T01:00:00+03:00"}} << QStringList{} << 2
            << QStringLiteral("Истек срок годности этого КМ.   ");
        // A bare date without a time is accepted.
        QTest::newRow("expiry date only") << 19 << QJsonObject{{"expireDate", "2030-06-16"}} << QStringList{} << 0
                                          << QString();
        // A missing or unreadable expiry returns 3 for type 13, a different result from the 2 of a
        // refusal.
        QTest::newRow("expiry missing asks") << 13 << QJsonObject{} << QStringList{"expireDate"} << 3
            << QStringLiteral(" Не могу проверить срок годности КМ.   \r\nОтсутствует ключ 'expireDate'.   ");
        QTest::newRow("expiry unreadable asks") << 13 << QJsonObject{{"expireDate", "soon"}} << QStringList{} << 3
            << QStringLiteral(" Не могу проверить срок годности КМ.   \r\nНекорректное значение ключа 'expireDate'.   ");
        // Type 15 tests expiry as optional: a missing or non-string value passes, and only a past
        // date refuses, with the short text.
        QTest::newRow("water: expiry missing passes") << 15 << QJsonObject{} << QStringList{"expireDate"} << 0
                                                      << QString();
        QTest::newRow("water: expiry unreadable passes") << 15 << QJsonObject{{"expireDate", 5}} << QStringList{} << 0
                                                         << QString();
        QTest::newRow("water: expired") << 15 << QJsonObject{{"expireDate", "2030-06-14"}} << QStringList{} << 2
                                        << QStringLiteral("Истек срок годности этого КМ");

        const QString belowSmp = QStringLiteral("Цена товара ниже Единой Минимальной Цены (ЕМЦ).   ");
        const QString smpError = QStringLiteral(
            "При проверке параметра 'Допустимая минимальная цена' произошла ошибка.   \r\nСбой в программе (цена "
            "товара) или \r\nнекорректное значение ключа 'smp' в ответе от ТС ПИоТ.   ");
        // The good costs 150.00 for one pack.
        QTest::newRow("smp equal") << 4 << QJsonObject{{"smp", 15000}} << QStringList{} << 0 << QString();
        // 15000.9 is less than one whole hundredth above the price of 15000, and it does not
        // refuse; 15001 does.
        QTest::newRow("smp 0.9 kopeck above") << 4 << QJsonObject{{"smp", 15000.9}} << QStringList{} << 0 << QString();
        QTest::newRow("smp one kopeck above") << 4 << QJsonObject{{"smp", 15001}} << QStringList{} << 2 << belowSmp;
        // smp may also come as a numeric string.
        QTest::newRow("smp as text") << 4 << QJsonObject{{"smp", "15001"}} << QStringList{} << 2 << belowSmp;
        // Without smp, type 4 passes, and nothing after the smp test runs.
        QTest::newRow("smp missing ends the tests") << 4 << QJsonObject{} << QStringList{"smp"} << 0 << QString();
        // smp is per unit and is multiplied by packageQuantity: 1501 × 10 = 15010, above 15000, is
        // refused, while 1500 × 10 = 15000 passes.
        QTest::newRow("smp per unit of the package") << 4 << QJsonObject{{"smp", 1501}, {"packageQuantity", 10}}
                                                     << QStringList{} << 2 << belowSmp;
        QTest::newRow("smp per unit, equal") << 4 << QJsonObject{{"smp", 1500}, {"packageQuantity", 10}}
                                             << QStringList{} << 0 << QString();
        QTest::newRow("smp unreadable") << 4 << QJsonObject{{"smp", "many"}} << QStringList{} << 1 << smpError;
        // A packageQuantity of 2.5 or 0 is an error (result 1), not a refusal.
        QTest::newRow("packageQuantity unreadable") << 4 << QJsonObject{{"packageQuantity", 2.5}} << QStringList{} << 1
                                                    << smpError;
        QTest::newRow("packageQuantity zero") << 4 << QJsonObject{{"packageQuantity", 0}} << QStringList{} << 1
                                              << smpError;

        const QString belowMrp = QStringLiteral("Цена товара ниже допустимой минимальной цены.   ");
        // Type 16 is given 10 packs by singleTests, yet mrp 15000 equals the price, so the price
        // of one pack is compared.
        QTest::newRow("mrp equal") << 16 << QJsonObject{{"mrp", 15000}} << QStringList{} << 0 << QString();
        QTest::newRow("mrp one kopeck above") << 16 << QJsonObject{{"mrp", 15001}} << QStringList{} << 2 << belowMrp;
        // Unlike smp, a missing mrp returns 3.
        QTest::newRow("mrp missing asks") << 16 << QJsonObject{} << QStringList{"mrp"} << 3
            << QStringLiteral("Не могу проверить параметр 'Допустимая минимальная цена'   .\r\nОтсутствует или имеет "
                              "некорректное значение ключ 'mrp'.   ");
        QTest::newRow("mrp unreadable") << 16 << QJsonObject{{"mrp", true}} << QStringList{} << 1
            << QStringLiteral("При проверке критерия 'допустимая минимальная цена' произошла ошибка.   \r\nСбой в "
                              "программе (цена товара) или \r\nнекорректное значение ключа 'mrp' в ответе от ТС ПИоТ.   ");
    }
    void singleTests()
    {
        QFETCH(int, markType);
        QFETCH(QJsonObject, changes);
        QFETCH(QStringList, removed);
        QFETCH(int, result);
        QFETCH(QString, text);
        QJsonObject code = passingCode();
        for (auto it = changes.begin(); it != changes.end(); ++it)
            code[it.key()] = it.value();
        for (const QString &key : removed)
            code.remove(key);
        // Mark type 16 tests the price of one pack whatever pack count the good had.
        TGoodInfo g = good(markType, QStringLiteral("150.00"), markType == 16 ? 10 : 1);
        TTspiotCheckResult r;
        QCOMPARE(run(g, 200, answer(code), &r), result);
        QCOMPARE(r.Description, text);
        QCOMPARE(r.Error, result);
        // The check writes PackCount back into the good, so the caller sees 1 afterwards.
        if (markType == 16)
            QCOMPARE(g.PackCount, 1);
    }

    void unreadablePriceOfTheGood()
    {
        // A price that cannot be read fails the smp test with result 1, even though the answer's
        // smp is readable.
        TGoodInfo g = good(4, QStringLiteral("сто"));
        TTspiotCheckResult r;
        QCOMPARE(run(g, 200, answer(passingCode()), &r), 1);
        QVERIFY(r.Description.startsWith(QStringLiteral("При проверке параметра 'Допустимая минимальная цена'")));
    }

    void parentOfAUnit()
    {
        QJsonObject code = passingCode();
        // For a unit package, parent overwrites whatever ParentIdentCode the good held.
        code["packageType"] = "unit";
        code["parent"] = "0104606203098187215Parent";
        TGoodInfo g = good(5);
        g.ParentIdentCode = QStringLiteral("old");
        QCOMPARE(run(g, 200, answer(code)), 0);
        QCOMPARE(g.ParentIdentCode, QStringLiteral("0104606203098187215Parent"));
        // The same good is reused, so this run starts from the parent value just written. Any
        // other package type clears it.
        code["packageType"] = "GROUP";
        QCOMPARE(run(g, 200, answer(code)), 0);
        QCOMPARE(g.ParentIdentCode, QString());
    }

    void refusedConnectionIsAnError()
    {
        // The test needs a loopback port where no server is listening; a 0 means none was found.
        const quint16 closedPort = closedLoopbackPort();
        QVERIFY(closedPort != 0);
        auto check = makeCheck(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort));
        TGoodInfo g = good(5);
        QCOMPARE(check->check(g), 1);
        // Transport failures set Error 1000 in the answer instead of an HTTP status.
        QCOMPARE(check->answer().Error, 1000);
        QVERIFY(check->result().Description.startsWith(QStringLiteral("Ошибка при взаимодействии с ТС ПИоТ.   \r\n")));
        QVERIFY(check->result().Description.size() > 40);
    }

    void silentServiceMeetsTheDeadline()
    {
        // Accepts connections and never answers. held shows the request reached the socket, so it
        // was the deadline, not a refused connection, that ended the check.
        QTcpServer silent;
        QList<QTcpSocket *> held;
        connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // A deadline of 1000 ms is shown as 1 s in the text; check() must return well within 5 s.
        auto check = makeCheck(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()), 1000);
        TGoodInfo g = good(5);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(check->check(g), 1);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!held.isEmpty());
        QCOMPARE(check->answer().Error, 1000);
        QCOMPARE(check->result().Description, QStringLiteral("Ошибка при взаимодействии с ТС ПИоТ.   \r\n"
                                                             "ТС ПИоТ не ответил за 1 с.   \r\n"
                                                             "Повторите попытку позже.   "));
    }

    void stopButtonEndsTheWait()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // A 60 s deadline means only the stop button can end this wait within the 10 s limit
        // below.
        auto check = makeCheck(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()), 60000);
        TspiotWaitWindow window(*check);
        bool shownWhileWaiting = false;
        // waitStarted fires once the wait begins. A 200 ms timer on the window then records
        // whether the window is visible and presses stop, from inside the check's own wait.
        connect(check.get(), &TspiotCheck::waitStarted, this, [&] {
            QTimer::singleShot(200, &window, [&] {
                shownWhileWaiting = window.isVisible();
                window.btnStop->click();
            });
        });
        TGoodInfo g = good(5);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(check->check(g), 1);
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(shownWhileWaiting);
        // The window must be hidden again once the check returns.
        QVERIFY(!window.isVisible());
        QCOMPARE(check->result().Description, QStringLiteral("Ошибка при взаимодействии с ТС ПИоТ.   \r\n"
                                                             "Проверка КМ в ТС ПИоТ остановлена.   "));
    }

    void httpsVerifiesTheCertificateAndHost()
    {
        // A TLS peer of its own, so its request count starts at 0 and reflects only this test.
        ServicePeer secure(true);
        QVERIFY(secure.port != 0);
        secure.body = answer(passingCode());
        const QString pinned = QFINDTESTDATA("data/peer-test.crt");
        const auto checkAt = [&](const QString &url, const QString &certificate) {
            TspiotSettings s;
            s.url = url;
            s.deadlineMs = 5000;
            // The pinned file is passed as the CA certificate; an empty name leaves only the
            // system's trusted certificates.
            s.caCertificateFile = certificate;
            auto check = std::make_unique<TspiotCheck>(s, client());
            check->setToday(kToday);
            return check;
        };
        TGoodInfo g = good(5);
        auto trusted = checkAt(secure.url(QStringLiteral("https")), pinned);
        QCOMPARE(trusted->check(g), 0);
        QCOMPARE(secure.requests, 1);

        // Not among the system's trusted certificates; and the pinned one names 127.0.0.1 only.
        auto untrusted = checkAt(secure.url(QStringLiteral("https")), QString());
        QCOMPARE(untrusted->check(g), 1);
        auto otherName = checkAt(secure.url(QStringLiteral("https"), QStringLiteral("localhost")), pinned);
        QCOMPARE(otherName->check(g), 1);
        // The count still being 1 proves that neither refused TLS connection reached the route.
        QCOMPARE(secure.requests, 1);

        // A CA file that cannot be read stops the check with a text naming the path.
        auto missing = checkAt(secure.url(QStringLiteral("https")), QStringLiteral("/nonexistent/peer.crt"));
        QCOMPARE(missing->check(g), 1);
        QCOMPARE(missing->result().Description,
                 QStringLiteral("Ошибка при взаимодействии с ТС ПИоТ.   \r\nНе удалось прочитать сертификат из файла "
                                "'/nonexistent/peer.crt'.   "));
    }

    void runsOnlyForSalesOfCheckedTypesInPermissiveMode()
    {
        // The check applies only when the first flag is true, the operation is a sale and the mark
        // type is tested; 32 is in parameterOrder's no-test group, and 40 is not listed at all.
        QVERIFY(TspiotCheck::applies(true, CodeTables::Sale, 13));
        QVERIFY(!TspiotCheck::applies(false, CodeTables::Sale, 13));
        QVERIFY(!TspiotCheck::applies(true, CodeTables::SaleReturn, 13));
        QVERIFY(!TspiotCheck::applies(true, CodeTables::Sale, 32));
        QVERIFY(!TspiotCheck::applies(true, CodeTables::Sale, 40));
    }

    void transportRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("transport");
        using T = MarkingHttp::Transport;
        QTest::newRow("https anywhere") << "https://example.org/x" << int(T::Secure);
        QTest::newRow("http localhost") << "http://localhost:5995/x" << int(T::PlainLocal);
        QTest::newRow("http loopback") << "http://127.0.0.2:5995" << int(T::PlainLocal);
        QTest::newRow("http 10/8") << "http://10.1.2.3" << int(T::PlainLocal);
        QTest::newRow("http 172.16/12") << "http://172.31.255.1" << int(T::PlainLocal);
        QTest::newRow("http 172.32 is public") << "http://172.32.0.1" << int(T::Refused);
        QTest::newRow("http 192.168/16") << "http://192.168.0.10:8080" << int(T::PlainLocal);
        QTest::newRow("http link-local") << "http://169.254.10.1" << int(T::PlainLocal);
        QTest::newRow("http public") << "http://198.51.100.7/x" << int(T::Refused);
        QTest::newRow("http ipv6 loopback") << "http://[::1]:80/" << int(T::PlainLocal);
        QTest::newRow("http ipv6 unique-local") << "http://[fd00::5]/" << int(T::PlainLocal);
        QTest::newRow("http ipv6 public") << "http://[2001:db8::1]/" << int(T::Refused);
        QTest::newRow("http ipv4-mapped private") << "http://[::ffff:192.168.1.1]/" << int(T::PlainLocal);
        QTest::newRow("http by name") << "http://lm-server:5995" << int(T::PlainByName);
        QTest::newRow("ftp") << "ftp://127.0.0.1/" << int(T::Refused);
        QTest::newRow("no scheme") << "127.0.0.1:5995" << int(T::Refused);
        QTest::newRow("empty") << "" << int(T::Refused);
    }
    void transportRules()
    {
        QFETCH(QString, url);
        QFETCH(int, transport);
        QCOMPARE(int(MarkingHttp::transportOf(QUrl(url))), transport);
    }

    void plainHttpByNameMustResolveLocally()
    {
        m_peer.status = 200;
        m_peer.body = answer(passingCode());
        // localhost is a name (PlainByName), and it resolves to loopback, so the plain request is
        // allowed and reaches the peer.
        auto check = makeCheck(QStringLiteral("http://localhost:%1/api/v1/codes/check").arg(m_peer.port));
        TGoodInfo g = good(5);
        QCOMPARE(check->check(g), 0);
    }

    void emptyAddressIsAClearError()
    {
        // Default settings carry an empty url, and the error names it between quotes.
        TspiotSettings s;
        TspiotCheck check(s, client());
        TGoodInfo g = good(5);
        QCOMPARE(check.check(g), 1);
        QVERIFY(check.result().Description.startsWith(
            QStringLiteral("Ошибка при взаимодействии с ТС ПИоТ.   \r\nНекорректный адрес ''.")));
    }
};

// QTEST_MAIN creates a QApplication when Qt Widgets is linked, which the wait window in
// stopButtonEndsTheWait needs.
QTEST_MAIN(TestTspiotCheck)
#include "tst_tspiotcheck.moc"
