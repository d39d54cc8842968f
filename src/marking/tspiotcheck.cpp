/*
 * Checks one marking code with the local marking service (ТС ПИоТ) before a sale. check posts the
 * code as JSON, byStatus maps the HTTP status, answerOk unpacks the single response element and
 * builds the industry requisite (tag 1265), and interpret runs the tests that parametersFor lists
 * for the mark type. The first test that gives a verdict ends the run. m_answer keeps the raw
 * status, the body and the parsed pieces; m_result keeps the final error, text and offline flag;
 * check resets both. applies decides whether check should be called at all.
 */
#include "marking/tspiotcheck.h"

#include "db/codetables.h"
#include "db/money.h"
#include "marking/marktypes.h"
#include "db/settingsstore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace MarkingHttp;

const QString TspiotClient::BuiltInId = QStringLiteral("6f1d2c3e-8b47-4a95-b0e2-7c5d9a14f3b8");

namespace {

// Texts for failures before or around the exchange; each becomes m_result.Description through
// finish.
const QString kNoChecksum = QStringLiteral(
    "Не могу сфоормировать запрос на проверку КМ в ТС ПИоТ, т.к.  \r\nне получен обязательный параметр    \r\n"
    "'контрольная сумма исполняемого файла ПМСР'.    \r\n\r\nПроверьте наличие библиотеки tirelprm.dll "
    "соответствующей версии.   ");
const QString kStatus400 = QStringLiteral(
    "Ответ от ТС ПИоТ:  \r\nошибка в запросе на проверку КМ.   \r\nСообщите о проблеме разработчику программы.   ");
const QString kStatus4xx = QStringLiteral(
    "Не могу проверить допустимость продажи КМ.   \r\nТехнический сбой ТС ПИоТ.  \r\n"
    "Обратитесь в техподдержку разработчика ТС ПИоТ.   ");
const QString kStatus5xx = QStringLiteral(
    "Ответ от ТС ПИоТ:   \r\nонлайн-сервис ГИС МТ недоступен.   \r\nПовторите попытку позже.   ");
const QString kStatus514 = QStringLiteral("Ответ от ТС ПИоТ:   \r\nсервисы ЧЗ недоступны. Повторите запрос позже.   ");
const QString kExchangeFailed = QStringLiteral("Ошибка при взаимодействии с ТС ПИоТ.   \r\n");
const QString kStopped = QStringLiteral("Проверка КМ в ТС ПИоТ остановлена.   ");

// One text for each structural step of answerOk and industryRequisite that can fail on a malformed
// answer.
const QString kBadJson = QStringLiteral("Некорректная Json-строка ответа от ТС ПИоТ.   ");
const QString kNoCodesResponse = QStringLiteral(
    "Некорректный Json-ответ от ТС ПИоТ:   \r\nотсутствует ключ ''codesResponse''.   ");
const QString kNoInnerArray = QStringLiteral(
    "Некорректный json-ответ от ТС ПИоТ:   \r\nотсутствует массив с ключом ''codesResponse''.   ");
const QString kCodesResponseNotArray = QStringLiteral(
    "Некорректный ответ от ТС ПИоТ   \r\nотсутствует ключ ''codesResponse'' типа массив.   ");
const QString kCodesResponseEmpty = QStringLiteral(
    "Некорректный ответ от ТС ПИоТ:   \r\nмассив 'codesResponse' не содержит элементов.   ");
const QString kCodesResponseMany = QStringLiteral(
    "Не могу обработать ответ от ТС ПИоТ, т.к.   \r\nмассив ''codesResponse'' содержит несколько элементов.   ");
const QString kCodesResponseNotObject = QStringLiteral(
    "Некорректный ответ от ТС ПИоТ:   \r\nэлемент массива ''codesResponse'' не является объектом.   ");
const QString kCodesNotArray = QStringLiteral(
    "Некорректный ответ от ТС ПИоТ:   \r\nотсутствует ключ ''codes'' типа массив.   ");
const QString kCodesEmpty = QStringLiteral(
    "Невозможно обработать ответ от ТС ПИоТ, т.к.   \r\nмассив ''codes'' не содержит элементов.   ");
const QString kCodesMany = QStringLiteral(
    "Не могу обработать ответ от ТС ПИоТ:   \r\nмассив ''codes'' содержит несколько элементов.   ");
const QString kCodesNotObject = QStringLiteral(
    "Некорректный ответ от ТС ПИоТ:   \r\nэлемент в массиве ''codes'' не является объектом.   ");

// Names the key whose value cannot go into the requisite.
QString badRequisiteValue(const QString &key)
{
    return QStringLiteral("Некорректный ответ от ТС ПИоТ:   \r\nнедопустимое значение ключа '") + key
           + QStringLiteral("'.   ");
}
const QString kRequisiteTooLong = QStringLiteral(
    "Некорректный ответ от ТС ПИоТ:   \r\nотраслевой реквизит (тег 1265) длиннее 256 символов.   ");
// The limit holds for the whole requisite text, online and offline parts together.
constexpr int kRequisiteMax = 256;

// Texts of the parameter tests, in pairs: a refusal when the answer says no, and an unreadable
// text when the key is missing or of the wrong type.
const QString kNotFound = QStringLiteral("Данный КМ не найден в ГИС МТ.   ");
const QString kFoundUnreadable = QStringLiteral(
    " Не могу обработать ответ от ТС ПИоТ:   \r\nотсутствует ключ 'found' или некорректное значение ключа.   ");
const QString kNotValid = QStringLiteral("Невалидная структура кода идентификации.   ");
const QString kValidUnreadable = QStringLiteral(
    "Не могу обработать ответ от ТС ПИоТ:   \r\nотсутствует ключ 'valid' или некорректное значение ключа.   ");
const QString kNotVerified = QStringLiteral("КМ содержит некорректный код проверки.   ");
const QString kVerifiedUnreadable = QStringLiteral(
    "Не могу обработать ответ от ТС ПИоТ:   \r\nотсутствует ключ 'verified' или некорректное значение ключа.   ");
const QString kNotUtilised = QStringLiteral(" В ГИС МТ отсутствует информация о нанесении этого КМ.   ");
const QString kUtilisedUnreadable = QStringLiteral(
    " Не могу обработать ответ от ТС ПИоТ:   \r\nотсутствует или имеет некорректное значение ключ 'utilised'.   ");
const QString kSoldRealizable = QStringLiteral("Этот КМ выведен из оборота (продан).   ");
const QString kSold = QStringLiteral(" Этот КМ выведен из оборота (продан).   ");
const QString kSoldUnreadable = QStringLiteral(
    " Не могу обработать ответ от ТС ПИоТ:   \r\nотсутствует или имеет некорректное значение ключ 'sold'.   ");
const QString kNotRealizable = QStringLiteral("В ГИС МТ отсутствует информация о вводе этого КМ в оборот.   ");
const QString kRealizableUnreadable = QStringLiteral(
    " Не могу обработать ответ от ТС ПИоТ:   \r\nотсутствует или имеет некорректное значение ключ 'realizable'.   ");
const QString kNotRealizableGZ = QStringLiteral(" В ГИС МТ отсутствует информация о вводе этого КМ в оборот.   ");
const QString kRealizableGZUnreadable = QStringLiteral(
    "Не могу обработать ответ от ТС ПИоТ:   \r\nотсутствует или имеет некорректное значение ключ 'realizable'.   ");
const QString kBlockedBy = QStringLiteral("Продажа этого КМ заблокирована по решению ОГВ:   \r\n");
const QString kBlockedUnknown = QStringLiteral("Продажа этого КМ заблокирована.    ");
const QString kBlocked = QStringLiteral("Продажа этого КМ заблокирована.   ");
const QString kBlockedNoOgvs = QStringLiteral(
    "Продажа товара заблокирована.   \r\nНе могу определить источник блокировки, т.к.   \r\n"
    "ключ 'ogvs' не является массивом   \r\n(некорректный ответ от ТС ПИоТ).   ");
const QString kBlockedVet = QStringLiteral("Продажа этого КМ заблокирована   \r\nиз-за аннулированного ВСД.  ");
const QString kBlockedVetNoOgvs = QStringLiteral(
    "Продажа товара заблокирована.   \r\nНе могу определить инициатора блокировки, т.к.   \r\n"
    "ключ 'ogvs' отсутствует или не является массивом   \r\n(некорректный ответ от ТС ПИоТ).   ");
const QString kBlockedRD = QStringLiteral(
    "Продажа этого КМ заблокирована   \r\nиз-за сведений о прекращении или   \r\nпризнании РД недействительным.   ");
const QString kBlockedRDNoOgvs = QStringLiteral(
    "Продажа этого КМ заблокирована.   \r\nПричину блокировки определить не удалось, т.к.   \r\n"
    "ключ 'ogvs' не является Json-массивом   \r\n(некорректный ответ от ТС ПИоТ).   ");
const QString kBlockedUnreadable = QStringLiteral(
    "Не могу обработать ответ от ТС ПИоТ:   \r\nнекорректное значение ключа 'isBlocked'.   ");
const QString kNoExpireDate = QStringLiteral(
    " Не могу проверить срок годности КМ.   \r\nОтсутствует ключ 'expireDate'.   ");
const QString kBadExpireDate = QStringLiteral(
    " Не могу проверить срок годности КМ.   \r\nНекорректное значение ключа 'expireDate'.   ");
const QString kExpired = QStringLiteral("Истек срок годности этого КМ.   ");
const QString kExpiredOptional = QStringLiteral("Истек срок годности этого КМ");
const QString kBelowSmp = QStringLiteral("Цена товара ниже Единой Минимальной Цены (ЕМЦ).   ");
const QString kSmpUnreadable = QStringLiteral(
    "При проверке параметра 'Допустимая минимальная цена' произошла ошибка.   \r\n"
    "Сбой в программе (цена товара) или \r\nнекорректное значение ключа 'smp' в ответе от ТС ПИоТ.   ");
const QString kNoMrp = QStringLiteral(
    "Не могу проверить параметр 'Допустимая минимальная цена'   .\r\n"
    "Отсутствует или имеет некорректное значение ключ 'mrp'.   ");
const QString kBelowMrp = QStringLiteral("Цена товара ниже допустимой минимальной цены.   ");
const QString kMrpUnreadable = QStringLiteral(
    "При проверке критерия 'допустимая минимальная цена' произошла ошибка.   \r\n"
    "Сбой в программе (цена товара) или \r\nнекорректное значение ключа 'mrp' в ответе от ТС ПИоТ.   ");

// The deadline in seconds with up to four significant digits: 15000 ms reads "15", 2500 ms reads
// "2.5".
QString timedOut(int deadlineMs)
{
    return QStringLiteral("ТС ПИоТ не ответил за ") + QString::number(deadlineMs / 1000.0, 'g', 4)
           + QStringLiteral(" с.   \r\nПовторите попытку позже.   ");
}

// The authorities that may block a sale, by their code in "ogvs".
const QList<QPair<QString, QString>> &authorities()
{
    // Built once on first call. The key is matched against "ogvs" entries ignoring case; the name
    // goes into the refusal.
    static const QList<QPair<QString, QString>> list{
        {QStringLiteral("RAR"), QStringLiteral("Росалкогольтабакконтроль")},
        {QStringLiteral("FTS"), QStringLiteral("ФТС России")},
        {QStringLiteral("FNS"), QStringLiteral("ФНС России")},
        {QStringLiteral("RSHN"), QStringLiteral("Россельхознадзор")},
        {QStringLiteral("MVD"), QStringLiteral("МВД России")},
        {QStringLiteral("RZN"), QStringLiteral("Росздравнадзор")},
    };
    return list;
}

QString jsonText(const QJsonObject &object)
{
    // Compact form, so the text kept in m_answer has no line breaks.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A boolean read strictly: a missing key or another type gives nothing.
std::optional<bool> flag(const QJsonObject &object, const QString &key)
{
    // The string "true" or the number 1 gives nothing, which the tests treat as unreadable rather
    // than as true.
    const QJsonValue v = object.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

// A whole number written as a JSON number, exactly.
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    // toInteger yields 0 for a number with a fraction, so the comparison rejects it: 2.5 gives 0,
    // and 0 differs from 2.5. A value of 3.0 gives 3.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    const qint64 whole = v.toInteger();
    if (double(whole) != d)
        return std::nullopt;
    return whole;
}

// A string value as it is, or the text of a whole number.
QString textOf(const QJsonValue &v)
{
    // Anything else, including a missing key, gives the empty text, which the UUID and digit
    // checks then reject.
    if (v.isString())
        return v.toString();
    if (const auto whole = wholeNumber(v))
        return QString::number(*whole);
    return QString();
}

// A number of kopecks written as a JSON number or as text.
std::optional<Rate> kopecksOf(const QJsonValue &v)
{
    // A string is trimmed and parsed; a whole number is taken as is; a fractional number is first
    // written with Rate::digits decimals and then parsed, so both forms go through the same
    // parser.
    if (v.isString())
        return Rate::parse(v.toString().trimmed());
    if (const auto whole = wholeNumber(v))
        return Rate::fromWhole(*whole);
    if (v.isDouble())
        return Rate::parse(QString::number(v.toDouble(), 'f', Rate::digits));
    return std::nullopt;
}

// Whether price / count (roubles) is below minimum (kopecks) by more than 0.9 kopeck.
bool belowMinimum(Money price, qint64 count, Rate minimum)
{
    // Cross-multiplied so that price is never divided by count. Divided through by Rate::scale,
    // the test is (minimum − 0.9) × count > price.units. With minimum at 100 and count 2 the bound
    // is 198.2, so a price of 198 units is refused and 199 passes. The products are formed in
    // decimal::Wide.
    const decimal::Wide lhs = decimal::Wide(minimum.units()) * count - decimal::Wide(9) * (Rate::scale / 10) * count;
    const decimal::Wide rhs = decimal::Wide(price.units()) * Rate::scale;
    return lhs > rhs;
}

bool isCanonicalUuid(const QString &text)
{
    // The 8-4-4-4-12 hex form, either case, anchored at both ends; the pattern is compiled once.
    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return uuid.match(text).hasMatch();
}

bool isDigits(const QString &text)
{
    // Only ASCII digits count, and an empty text fails, so a missing reqTimestamp is refused.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A value of the requisite may hold no separator of its pairs and no control character.
bool fitsRequisite(const QString &text)
{
    // "&" and "=" would split the requisite's key=value pairs, and codes below 32 include CR and
    // LF; an empty value fits.
    for (QChar c : text)
        if (c == QLatin1Char('&') || c == QLatin1Char('=') || c.unicode() < 32)
            return false;
    return true;
}

} // namespace

// The timeout setting is in seconds and becomes milliseconds here; only the URL is trimmed.
TspiotSettings TspiotSettings::read(const SettingsStore &settings)
{
    TspiotSettings s;
    s.url = settings.read(QLatin1String(SettingKey::URL_Tspiot)).trimmed();
    s.deadlineMs = settings.tspiotTimeout() * 1000;
    s.caCertificateFile = settings.read(QLatin1String(SettingKey::TspiotCertificate));
    return s;
}

TspiotCheck::TspiotCheck(const TspiotSettings &settings, const TspiotClient &client, QObject *parent)
    : QObject(parent), m_settings(settings), m_client(client)
{
    // The exchange's wait signals are passed on, so the owner of the check sees a wait start and
    // end while post blocks.
    connect(&m_exchange, &Exchange::waitStarted, this, &TspiotCheck::waitStarted);
    connect(&m_exchange, &Exchange::waitEnded, this, &TspiotCheck::waitEnded);
}

// A post in progress then ends with the outcome Stopped, which check words as kStopped.
void TspiotCheck::stop() { m_exchange.stop(); }

// m_today replaces the clock when it is set; expiry compares against this date.
QDate TspiotCheck::today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

// Records the error and text in m_result and hands back the result unchanged, so a caller can
// write return finish(...).
int TspiotCheck::finish(int result, const QString &text, int error)
{
    m_result.Error = error;
    m_result.Description = text;
    return result;
}

// All three must hold: permissive mode is on, the operation is a sale (never a return), and the
// mark type is marked permissive in the table.
bool TspiotCheck::applies(bool permissiveModeOn, CodeTables::OperationType operation, int markType)
{
    return permissiveModeOn && operation == CodeTables::Sale && MarkTypes::isPermissive(markType);
}

// The order of each list is the order of testing, and the first verdict wins, so for mark type 4 a
// code both unfound and sold is refused as unfound. A mark type not listed gives an empty list,
// online or offline, and interpret then allows the code.
QList<TParameterToCheck> TspiotCheck::parametersFor(int markType, bool offline)
{
    QList<TParameterToCheck> online;
    switch (markType) {
    case 4:
        online = {pcFound, pcValid, pcVerified, pcSold, pcRealizableGZ, pcIsBlocked, pcMinPriceSMP};
        break;
    case 5: case 9: case 10:
        online = {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlockedAndRD};
        break;
    case 11: case 27:
        online = {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlocked};
        break;
    case 12:
        online = {pcFound, pcSold, pcIsBlocked, pcValid, pcVerified, pcRealizableGZ};
        break;
    case 13:
        online = {pcFound, pcSold, pcValid, pcVerified, pcUtilised, pcRealizable, pcIsBlockedAndVet, pcExpirationDate};
        break;
    case 15:
        online = {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlockedAndRD, pcExpirationDateOptional};
        break;
    case 16:
        online = {pcFound, pcSold, pcValid, pcVerified, pcIsBlocked, pcRealizableGZ, pcMinPriceMRP};
        break;
    case 17:
        online = {pcFound, pcValid, pcVerified, pcSold, pcRealizable, pcIsBlockedAndRD, pcExpirationDate};
        break;
    case 19: case 23: case 25: case 28: case 34:
        online = {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlocked, pcExpirationDate};
        break;
    case 20: case 30:
        online = {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlocked, pcExpirationDateOptional};
        break;
    case 26:
        online = {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlockedAndVet, pcExpirationDate};
        break;
    case 29:
        online = {pcFound, pcSold, pcValid, pcVerified, pcRealizable, pcIsBlockedAndVet, pcExpirationDateOptional};
        break;
    default:
        return {};
    }
    // Offline only the blocking test runs, plus the MRP test for type 16. Types 13, 26 and 29,
    // which test the veterinary source online, fall back to the plain blocking test.
    if (!offline)
        return online;
    if (markType == 16)
        return {pcIsBlocked, pcMinPriceMRP};
    return {pcIsBlocked};
}

int TspiotCheck::check(TGoodInfo &good)
{
    // Both records are reset, so nothing from an earlier code survives a return before the
    // request.
    m_answer = TTspiotAnswer();
    m_result = TTspiotCheckResult();
    // With no checksum no request is sent at all, since it is the token of client_info.
    if (m_client.checksum.trimmed().isEmpty())
        return finish(TspiotResult::NoChecksum, kNoChecksum);

    // The full code goes as Base64 of its UTF-8 bytes in a one-element "codes" array; OrderedJson
    // keeps client_info's keys in the order written.
    const QByteArray body =
        OrderedJson()
            .add(QStringLiteral("codes"), QJsonArray{QString::fromLatin1(good.barcodeDMFull.toUtf8().toBase64())})
            .add(QStringLiteral("client_info"), OrderedJson()
                                                    .add(QStringLiteral("name"), m_client.productCode)
                                                    .add(QStringLiteral("version"), m_client.productVersion)
                                                    .add(QStringLiteral("id"), m_client.clientId)
                                                    .add(QStringLiteral("token"), m_client.checksum))
            .bytes();
    Peer peer;
    peer.url = QUrl(m_settings.url);
    peer.deadlineMs = m_settings.deadlineMs;
    peer.caCertificateFile = m_settings.caCertificateFile;
    const Reply reply = m_exchange.post(peer, body, {{"Content-Type", "application/json"}, {"Accept", "application/json"}});

    // Only an answered request carries an HTTP status; every other outcome becomes NoAnswer with
    // its text, which byStatus appends to its generic exchange-failure message for any status it
    // does not list.
    switch (reply.outcome) {
    case Reply::Answered:
        m_answer.Error = reply.status;
        m_answer.Description = QString::fromUtf8(reply.body);
        break;
    case Reply::TimedOut:
        m_answer.Error = TspiotResult::NoAnswer;
        m_answer.Description = timedOut(m_settings.deadlineMs);
        break;
    case Reply::Stopped:
        m_answer.Error = TspiotResult::NoAnswer;
        m_answer.Description = kStopped;
        break;
    case Reply::TransportError:
    case Reply::Refused:
        m_answer.Error = TspiotResult::NoAnswer;
        m_answer.Description = reply.error;
        break;
    }
    return byStatus(good);
}

int TspiotCheck::byStatus(TGoodInfo &good)
{
    const int status = m_answer.Error;
    // 200 is the only status whose body is read.
    if (status == 200)
        return answerOk(good);
    // 203 and 204 end with empty texts; the caller tells the two results apart.
    if (status == 203)
        return finish(TspiotResult::Emergency, QString());
    if (status == 204)
        return finish(TspiotResult::PostEmergency, QString());
    if (status == 400)
        return finish(TspiotResult::Failed, kStatus400);
    // 429 is kept out of the 4xx group and gets the "try later" text of 5xx. 514 is tested before
    // the 5xx range, or it would get that text too.
    if (status > 400 && status < 500 && status != 429)
        return finish(TspiotResult::Failed, kStatus4xx);
    if (status == 514)
        return finish(TspiotResult::Failed, kStatus514);
    if (status == 429 || (status >= 500 && status < 600))
        return finish(TspiotResult::Failed, kStatus5xx);
    return finish(TspiotResult::Failed, kExchangeFailed + m_answer.Description);
}

int TspiotCheck::answerOk(TGoodInfo &good)
{
    // A body that is not a JSON object refuses with Refused, not Failed.
    const QJsonDocument doc = QJsonDocument::fromJson(m_answer.Description.toUtf8());
    if (!doc.isObject())
        return finish(TspiotResult::Refused, kBadJson);
    const QJsonObject root = doc.object();
    if (!root.contains(QStringLiteral("codesResponse")))
        return malformed(kNoCodesResponse);
    const QJsonValue codesResponse = root.value(QStringLiteral("codesResponse"));
    QJsonArray responses;
    // Two shapes are accepted: "codesResponse" as the array itself, or as an object holding the
    // array under the same key.
    if (codesResponse.isObject()) {
        const QJsonValue inner = codesResponse.toObject().value(QStringLiteral("codesResponse"));
        if (!inner.isArray())
            return malformed(kNoInnerArray);
        responses = inner.toArray();
    } else if (codesResponse.isArray()) {
        responses = codesResponse.toArray();
    } else {
        return malformed(kCodesResponseNotArray);
    }
    // Exactly one element is required, since one code was sent.
    if (responses.isEmpty())
        return malformed(kCodesResponseEmpty);
    if (responses.size() > 1)
        return malformed(kCodesResponseMany);
    if (!responses.at(0).isObject())
        return malformed(kCodesResponseNotObject);
    const QJsonObject element = responses.at(0).toObject();
    m_answer.CodesResponse = jsonText(element);

    // A missing or non-boolean isCheckedOffline counts as an online check.
    const bool offline = flag(element, QStringLiteral("isCheckedOffline")).value_or(false);
    // The requisite is built before "codes" is looked at; a bad value ends the check with Failed,
    // and its text is passed to malformed.
    const std::optional<QString> requisite = industryRequisite(element, offline);
    if (!requisite)
        return TspiotResult::Failed;
    // tag1265 is written into the good before any test runs, so a good whose code is refused still
    // carries it.
    m_answer.tag1265 = *requisite;
    good.tag1265 = *requisite;
    m_result.OfflineCheck = offline;

    const QJsonValue codes = element.value(QStringLiteral("codes"));
    if (!codes.isArray())
        return malformed(kCodesNotArray);
    const QJsonArray codeList = codes.toArray();
    if (codeList.isEmpty())
        return malformed(kCodesEmpty);
    if (codeList.size() > 1)
        return malformed(kCodesMany);
    if (!codeList.at(0).isObject())
        return malformed(kCodesNotObject);
    const QJsonObject code = codeList.at(0).toObject();
    m_answer.Codes = jsonText(code);
    return interpret(code, offline, good);
}

std::optional<QString> TspiotCheck::industryRequisite(const QJsonObject &element, bool offline)
{
    // Both values go through textOf, so a reqTimestamp of 12345, given as a number or as text,
    // reads "12345".
    const QString reqId = textOf(element.value(QStringLiteral("reqId")));
    const QString time = textOf(element.value(QStringLiteral("reqTimestamp")));
    if (!isCanonicalUuid(reqId)) {
        malformed(badRequisiteValue(QStringLiteral("reqId")));
        return std::nullopt;
    }
    if (!isDigits(time)) {
        malformed(badRequisiteValue(QStringLiteral("reqTimestamp")));
        return std::nullopt;
    }
    // Online: "UUID=<reqId>&Time=<time>". With a 13-digit time that is 60 characters; the offline
    // "&Inst=" and "&Ver=" add 11 more, so inst and version together may take up to 185.
    QString requisite = QStringLiteral("UUID=") + reqId + QStringLiteral("&Time=") + time;
    if (offline) {
        // Missing inst or version gives empty values, which fit and leave "&Inst=&Ver=" in the
        // text.
        const QString inst = textOf(element.value(QStringLiteral("inst")));
        const QString version = textOf(element.value(QStringLiteral("version")));
        for (const auto &[key, value] : {std::pair{QStringLiteral("inst"), inst}, std::pair{QStringLiteral("version"), version}}) {
            if (!fitsRequisite(value)) {
                malformed(badRequisiteValue(key));
                return std::nullopt;
            }
        }
        requisite += QStringLiteral("&Inst=") + inst + QStringLiteral("&Ver=") + version;
    }
    if (requisite.size() > kRequisiteMax) {
        malformed(kRequisiteTooLong);
        return std::nullopt;
    }
    return requisite;
}

int TspiotCheck::interpret(const QJsonObject &code, bool offline, TGoodInfo &good)
{
    // m_result is preset to Allowed with no text, which stands when every test passes or the list
    // is empty.
    finish(TspiotResult::Allowed, QString());
    const QJsonValue packageType = code.value(QStringLiteral("packageType"));
    // The parent is taken only for packageType "UNIT" in any case; otherwise it is cleared so an
    // earlier value does not stay. A missing or non-string "parent" gives empty.
    if (packageType.isString() && packageType.toString().compare(QLatin1String("UNIT"), Qt::CaseInsensitive) == 0)
        good.ParentIdentCode = code.value(QStringLiteral("parent")).toString();
    else
        good.ParentIdentCode.clear();
    // For type 16 the count minPrice uses is forced to 1, so the MRP is compared with the price of
    // one unit.
    if (good.MarkType == 16)
        good.PackCount = 1;
    // Any verdict stops the loop, an Allowed one too: a missing "smp" ends testing there with
    // Allowed.
    for (TParameterToCheck parameter : parametersFor(good.MarkType, offline)) {
        if (const std::optional<Verdict> verdict = test(parameter, code, good))
            return finish(verdict->result, verdict->text);
    }
    return TspiotResult::Allowed;
}

std::optional<TspiotCheck::Verdict> TspiotCheck::test(TParameterToCheck parameter, const QJsonObject &code,
                                                       const TGoodInfo &good) const
{
    using V = std::optional<Verdict>;
    // A missing or non-boolean key gives Failed, because the answer cannot be judged; false gives
    // Refused.
    const auto mustBeTrue = [&code](const char *key, const QString &refusal, const QString &unreadable) -> V {
        const std::optional<bool> value = flag(code, QLatin1String(key));
        if (!value)
            return Verdict{TspiotResult::Failed, unreadable};
        if (!*value)
            return Verdict{TspiotResult::Refused, refusal};
        return std::nullopt;
    };
    // A sold code is refused with the text the calling test chooses.
    const auto notSold = [&code](const QString &refusal) -> V {
        const std::optional<bool> sold = flag(code, QStringLiteral("sold"));
        if (!sold)
            return Verdict{TspiotResult::Failed, kSoldUnreadable};
        if (*sold)
            return Verdict{TspiotResult::Refused, refusal};
        return std::nullopt;
    };
    // A blocked code: the authorities named in "ogvs", else the special source the test knows.
    const auto blocked = [&code](const QString &noOgvs, bool missingOgvsIsBad, const QString &otherPlaceholder,
                                 const QString &specialCode, const QString &specialText, const QString &plain) -> V {
        // isBlocked missing or false passes; present but not boolean gives Failed.
        const QJsonValue isBlocked = code.value(QStringLiteral("isBlocked"));
        if (isBlocked.isUndefined())
            return std::nullopt;
        if (!isBlocked.isBool())
            return Verdict{TspiotResult::Failed, kBlockedUnreadable};
        if (!isBlocked.toBool())
            return std::nullopt;
        const QJsonValue ogvs = code.value(QStringLiteral("ogvs"));
        // Without "ogvs" the plain and RD tests refuse at once; the veterinary test goes on to
        // refuse with its noOgvs text.
        if (ogvs.isUndefined() && !missingOgvsIsBad)
            return Verdict{TspiotResult::Refused, specialCode.isEmpty() ? kBlockedUnknown : plain};
        if (!ogvs.isArray())
            return Verdict{TspiotResult::Refused, noOgvs};
        QString names;
        bool special = false;
        // A non-string entry becomes the placeholder, which matches no authority key and neither
        // special code, so it adds nothing.
        for (const QJsonValue &entry : ogvs.toArray()) {
            const QString authority = entry.isString() ? entry.toString() : otherPlaceholder;
            for (const auto &[key, name] : authorities())
                if (authority.compare(key, Qt::CaseInsensitive) == 0)
                    names += name + QStringLiteral("\r\n");
            if (!specialCode.isEmpty() && authority.compare(specialCode, Qt::CaseInsensitive) == 0)
                special = true;
        }
        // Known authorities win over the special source, in "ogvs" order, a repeated entry
        // repeated. Under the veterinary test ["FNS","VETRF"] names ФНС России, ["VETRF"] gives
        // kBlockedVet, and ["XYZ"] gives kBlocked.
        if (!names.isEmpty())
            return Verdict{TspiotResult::Refused, kBlockedBy + names};
        if (special)
            return Verdict{TspiotResult::Refused, specialText};
        // With no special code this is the plain blocking test, so an array naming no known
        // authority gives kBlockedUnknown.
        return Verdict{TspiotResult::Refused, specialCode.isEmpty() ? kBlockedUnknown : plain};
    };

    switch (parameter) {
    case pcNone:
        return std::nullopt;
    case pcFound:
        return mustBeTrue("found", kNotFound, kFoundUnreadable);
    case pcValid:
        return mustBeTrue("valid", kNotValid, kValidUnreadable);
    case pcVerified:
        return mustBeTrue("verified", kNotVerified, kVerifiedUnreadable);
    case pcUtilised:
        return mustBeTrue("utilised", kNotUtilised, kUtilisedUnreadable);
    case pcRealizable:
        // "sold" is tested first, so a sold code is refused as sold rather than as not brought
        // into circulation.
        if (V sold = notSold(kSoldRealizable))
            return sold;
        return mustBeTrue("realizable", kNotRealizable, kRealizableUnreadable);
    case pcRealizableGZ: {
        if (V sold = notSold(kSoldRealizable))
            return sold;
        const std::optional<bool> realizable = flag(code, QStringLiteral("realizable"));
        if (!realizable)
            return Verdict{TspiotResult::Failed, kRealizableGZUnreadable};
        // A code not realizable passes when "grayZone" is true; a missing or non-boolean grayZone
        // counts as false, while a missing "realizable" gives Failed.
        if (*realizable || flag(code, QStringLiteral("grayZone")).value_or(false))
            return std::nullopt;
        return Verdict{TspiotResult::Refused, kNotRealizableGZ};
    }
    case pcSold:
        return notSold(kSold);
    case pcIsBlocked:
        return blocked(kBlockedNoOgvs, false, QStringLiteral("UnknownOGV"), QString(), QString(), QString());
    case pcIsBlockedAndVet:
        return blocked(kBlockedVetNoOgvs, true, QStringLiteral("UnknownBlockSource"), QStringLiteral("VETRF"),
                       kBlockedVet, kBlocked);
    case pcIsBlockedAndRD:
        return blocked(kBlockedRDNoOgvs, false, QStringLiteral("UnknownBlockSource"), QStringLiteral("RD"),
                       kBlockedRD, kBlocked);
    case pcExpirationDate:
        return expiry(code, false);
    case pcExpirationDateOptional:
        return expiry(code, true);
    case pcMinPriceSMP:
    case pcMinPriceMRP:
        return minPrice(parameter, code, good);
    }
    return std::nullopt;
}

std::optional<TspiotCheck::Verdict> TspiotCheck::expiry(const QJsonObject &code, bool optional) const
{
    const QJsonValue value = code.value(QStringLiteral("expireDate"));
    // A missing date passes the optional test; the required test asks the cashier (Ask) instead of
    // refusing.
    if (value.isUndefined())
        return optional ? std::nullopt : std::optional<Verdict>(Verdict{TspiotResult::Ask, kNoExpireDate});
    QDate date;
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        // A date-time with no zone is read as UTC, and only its UTC date is kept; a text that is
        // no date-time is tried as a plain ISO date.
        QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (moment.isValid()) {
            if (moment.timeSpec() == Qt::LocalTime)
                moment.setTimeSpec(Qt::UTC);
            date = moment.toUTC().date();
        } else {
            date = QDate::fromString(text, Qt::ISODate);
        }
    }
    // A non-string value never yields a date and takes this branch like a text that did not parse.
    if (!date.isValid())
        return optional ? std::nullopt : std::optional<Verdict>(Verdict{TspiotResult::Ask, kBadExpireDate});
    // The code passes only if its date is after today, so a date equal to today refuses it.
    if (date > today())
        return std::nullopt;
    return Verdict{TspiotResult::Refused, optional ? kExpiredOptional : kExpired};
}

std::optional<TspiotCheck::Verdict> TspiotCheck::minPrice(TParameterToCheck parameter, const QJsonObject &code,
                                                           const TGoodInfo &good) const
{
    const bool smp = parameter == pcMinPriceSMP;
    const QJsonValue limitValue = code.value(smp ? QStringLiteral("smp") : QStringLiteral("mrp"));
    // A missing "smp" allows the sale outright; a missing "mrp" asks the cashier.
    if (limitValue.isUndefined())
        return smp ? Verdict{TspiotResult::Allowed, QString()} : Verdict{TspiotResult::Ask, kNoMrp};
    const Verdict unreadable{TspiotResult::Failed, smp ? kSmpUnreadable : kMrpUnreadable};
    const std::optional<Rate> limit = kopecksOf(limitValue);
    // The price of the good must parse as Money, or the test fails as unreadable along with a bad
    // limit.
    const std::optional<Money> price = Money::parse(good.CurrentPrice);
    if (!limit || !price)
        return unreadable;
    qint64 count = good.PackCount;
    // For SMP a "packageQuantity" replaces PackCount as the count: a number must be whole, a
    // string must parse as an integer, and any other type fails.
    if (smp && code.contains(QStringLiteral("packageQuantity"))) {
        const QJsonValue quantity = code.value(QStringLiteral("packageQuantity"));
        const std::optional<qint64> whole = quantity.isString() ? std::optional<qint64>() : wholeNumber(quantity);
        bool ok = false;
        const qint64 fromText = quantity.toString().toLongLong(&ok);
        if (!whole && !ok)
            return unreadable;
        count = whole ? *whole : fromText;
    }
    // A zero or negative count fails rather than reaching the division-free comparison, where it
    // would turn the bound around.
    if (count <= 0)
        return unreadable;
    if (belowMinimum(*price, count, *limit))
        return Verdict{TspiotResult::Refused, smp ? kBelowSmp : kBelowMrp};
    return std::nullopt;
}
