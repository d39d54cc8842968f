/*
 * Reads and writes the ten-column semicolon file without touching the database. CsvReader::next
 * takes one line at a time and splits it with split. It then turns each column into a GoodRecord
 * field through the single-field readers and stops with a fault at the first column it cannot
 * read. record writes the same columns in the same order, either as numbers or as words, in forms
 * those readers accept again.
 */
#include "catalog/exchange/csvformat.h"

#include "catalog/exchange/exchangetexts.h"
#include "db/codetables.h"
#include "db/money.h"
#include "marking/marktypes.h"

namespace {

constexpr int MaxName = 80;

// Removes every whitespace character, not only those at the ends. For example, "1 234,50" becomes
// "1234,50".
QString withoutBlanks(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (QChar ch : text)
        if (!ch.isSpace())
            result.append(ch);
    return result;
}

} // namespace

namespace CsvFormat {

QStringList split(QStringView line)
{
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        QString field;
        qsizetype start = i;
        // Blanks before an opening quote are skipped. For an unquoted field, i does not move, so
        // the field keeps its leading blanks.
        while (start < n && line[start] == QLatin1Char(' '))
            ++start;
        if (start < n && line[start] == QLatin1Char('"')) {
            i = start + 1;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    // A doubled quote inside quotes becomes one literal quote, and a single quote
                    // closes the field.
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field.append(QLatin1Char('"'));
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.append(line[i++]);
            }
        }
        // Unquoted text, or what follows a closing quote, up to the separator.
        const qsizetype sep = line.indexOf(QLatin1Char(';'), i);
        const qsizetype end = sep < 0 ? n : sep;
        // Any text after the closing quote, up to the ";", is appended as is, so ` "a""b" x;5`
        // gives `a"b x` and `5`. An unclosed quote takes the rest of the line.
        field.append(line.sliced(i, end - i));
        fields.append(field);
        if (sep < 0)
            break;
        i = sep + 1;
    }
    // Padded to at least 11 fields, so the reader can use f.at(0) through f.at(9) on any line.
    while (fields.size() < FieldCount + 1)
        fields.append(QString());
    return fields;
}

std::optional<QString> paymentSign(const QString &field)
{
    static const struct {
        const char16_t *key;
        const char16_t *sign;
    } keys[] = {
        {u"t", u"Т"},      {u"\u0442", u"Т"},      {u"товар", u"Т"},     {u"1", u"Т"},
        {u"at", u"АТ"},    {u"\u0430\u0442", u"АТ"}, {u"\u0430t", u"АТ"}, {u"a\u0442", u"АТ"},
        {u"2", u"АТ"},     {u"подакц", u"АТ"},
        {u"\u0440", u"Р"}, {u"p", u"Р"},           {u"работа", u"Р"},    {u"work", u"Р"},   {u"3", u"Р"},
        {u"y", u"У"},      {u"\u0443", u"У"},      {u"услуга", u"У"},    {u"4", u"У"},
        {u"", u"Т"},
    };
    // Only the first six characters of the blank-free, lowercased text are compared. So "Подакц.
    // товар" and the writer's "подакц.товар" both give "АТ", and an empty field gives "Т".
    const QString key = withoutBlanks(field).trimmed().toLower().left(6);
    for (const auto &k : keys)
        if (key == QString::fromUtf16(k.key))
            return QString::fromUtf16(k.sign);
    return std::nullopt;
}

std::optional<bool> fractional(const QString &field)
{
    const QString t = field.trimmed().toLower();
    // Weighed is "0" or a word starting with "в". Piece is empty, "1" or a word starting with "ш".
    // These are the forms record writes.
    if (t == u"0" || t.startsWith(u'в'))
        return true;
    if (t.isEmpty() || t == u"1" || t.startsWith(u'ш'))
        return false;
    return std::nullopt;
}

std::optional<int> unit(const QString &field)
{
    QString t = withoutBlanks(field);
    if (t.isEmpty())
        return CodeTables::UnitPiece;
    bool ok = false;
    const int code = t.toInt(&ok);
    // A number is taken as the unit code itself and must be valid. Otherwise names are compared
    // with dots removed and case ignored, so "КГ." matches a unit named "кг".
    if (ok)
        return CodeTables::isValidUnit(code) ? std::optional<int>(code) : std::nullopt;
    const QString key = t.remove(QLatin1Char('.')).toUpper();
    for (int c : CodeTables::unitCodes())
        if (CodeTables::unitName(c).remove(QLatin1Char('.')).toUpper() == key)
            return c;
    return std::nullopt;
}

int vatRate(const QString &field)
{
    // Every "НДС" is removed in any case first, so "НДС 20%" reads the same as "20%".
    const QString t = QString(field).remove(QStringLiteral("НДС"), Qt::CaseInsensitive).trimmed();
    if (t.isEmpty())
        return 6;
    // "не облагается", "нет", and "без" of "без НДС"
    if (t.left(2).toUpper() == u"НЕ" || t.left(3).toUpper() == u"БЕЗ")
        return 6;
    int code = -1;
    // Without "%" or "/", the number is the rate code itself. "2" gives code 2, while "20" means
    // code 20, which is rejected unless CodeTables accepts it.
    if (!t.contains(QLatin1Char('%')) && !t.contains(QLatin1Char('/'))) {
        bool ok = false;
        const int number = withoutBlanks(t).toInt(&ok);
        code = ok ? number : -1;
    } else {
        static const char16_t *const keys[] = {u"20",   u"10", u"20/120", u"10/110", u"0",     u"",
                                               u"5",    u"7",  u"5/105",  u"7/107",  u"22",    u"22/122"};
        // With "%" or "/", the text is looked up as a percentage. "20%" gives key "20" at index 0,
        // so code 1, and "10/110" gives code 4. A bare "%" leaves an empty key and gives code 6.
        const QString key = withoutBlanks(QString(t).remove(QLatin1Char('%')));
        for (int i = 0; i < 12; ++i)
            if (key == QString::fromUtf16(keys[i]))
                code = i + 1;
    }
    return CodeTables::isValidTaxRate(code) ? code : -1;
}

QString header() { return ExchangeTexts::CsvHeader; }

QString record(const GoodRecord &good, const QStringList &barcodes, bool words)
{
    QString line;
    line.reserve(200);
    auto add = [&line](const QString &field) {
        if (!line.isEmpty())
            line += QLatin1Char(';');
        line += QLatin1Char('"');
        // Every field is quoted with inner quotes doubled, which is the form split reads back.
        if (field.contains(QLatin1Char('"')))
            line += QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\""));
        else
            line += field;
        line += QLatin1Char('"');
    };
    add(QString::number(good.id));
    add(ExchangeFile::oneLine(barcodes.join(QLatin1Char(','))));
    add(ExchangeFile::oneLine(good.name).remove(QLatin1Char('"')));
    // A decimal comma in the price is written as a dot.
    add(QString(good.price).replace(QLatin1Char(','), QLatin1Char('.')));
    const int type = CodeTables::paymentObjectCode(good.type);
    if (words) {
        static const QString signWords[] = {QStringLiteral("товар"), QStringLiteral("подакц.товар"),
                                            QStringLiteral("работа"), QStringLiteral("услуга")};
        // A type outside 1..4 is written as the word for sign 1. When words is false, the raw
        // number is written instead.
        add(signWords[type >= 1 && type <= 4 ? type - 1 : 0]);
    } else {
        add(QString::number(type));
    }
    const bool weighed = good.fractional();
    static const QString weighedWords[] = {QStringLiteral("штучный"), QStringLiteral("весовой")};
    // Weighed goods are written as "0" and piece goods as "1", matching fractional().
    add(words ? weighedWords[weighed] : QString::number(weighed ? 0 : 1));
    if (good.unitCode && CodeTables::isValidUnit(*good.unitCode))
        add(words ? CodeTables::unitName(*good.unitCode) : QString::number(*good.unitCode));
    else
        add(QStringLiteral("???"));
    add(words ? MarkTypes::shortName(good.markType) : QString::number(good.markType));
    bool ok = false;
    int vat = good.nalog.trimmed().toInt(&ok);
    // A rate that is not a number is written as 6.
    if (!ok)
        vat = 6;
    add(words ? CodeTables::taxRateName(vat) : QString::number(vat));
    const bool pack = good.packCount && *good.packCount >= 1 && *good.packCount <= 999999;
    add(pack ? QString::number(*good.packCount) : QString());
    return line;
}

} // namespace CsvFormat

CsvReader::Item CsvReader::next()
{
    Item item;
    if (m_lines.atEnd())
        return item;
    const QStringView line = m_lines.next();
    const int number = m_lines.lineNumber();
    item.line = number;
    item.kind = Kind::Blank;
    // A line that holds only ";" and blanks is passed over as Blank.
    if (line.toString().remove(QLatin1Char(';')).trimmed().isEmpty())
        return item;
    const QStringList f = CsvFormat::split(line);
    if (number == 1 && f.at(0).toLower().contains(QStringLiteral("код")))
        return item;

    auto fault = [&item](const QString &message) {
        item.kind = Kind::Fault;
        item.text = message;
        return item;
    };
    ExchangeRecord &rec = item.record;
    GoodRecord &g = rec.good;
    rec.line = number;

    const auto id = ExchangeFile::positiveId(f.at(0));
    if (!id)
        return fault(ExchangeTexts::csvBadId(number));
    g.id = *id;

    // Blanks inside the price are removed before parsing. The price must not be negative, and its
    // formatted text may be at most 10 characters.
    const QString priceText = withoutBlanks(f.at(3));
    const auto price = Money::parse(priceText);
    if (!price || price->isNegative() || price->toText().size() > 10)
        return fault(ExchangeTexts::csvBadPrice(number));
    g.price = price->toText();

    g.name = ExchangeFile::inCodePage(f.at(2).trimmed().remove(QLatin1Char('"'))).left(MaxName);

    const auto sign = CsvFormat::paymentSign(f.at(4));
    if (!sign)
        return fault(ExchangeTexts::csvBadSign(number));
    g.type = *sign;

    const auto weighed = CsvFormat::fractional(f.at(5));
    if (!weighed)
        return fault(ExchangeTexts::csvBadFractional(number));
    g.w = *weighed ? QStringLiteral("да") : QStringLiteral("нет");

    const auto unit = CsvFormat::unit(f.at(6));
    if (!unit)
        return fault(ExchangeTexts::csvBadUnit(number));
    g.unitCode = *unit;
    g.unitText = CodeTables::unitName(*unit);

    // The mark type is recognised from the first four characters left after removing blanks and
    // dots and lowercasing. A negative result means the text was not recognised.
    const int mark = MarkTypeFromText(withoutBlanks(f.at(7)).remove(QLatin1Char('.')).toLower().left(4));
    if (mark < 0)
        return fault(ExchangeTexts::csvBadMarkType(number));
    g.markType = mark;

    const int vat = CsvFormat::vatRate(f.at(8));
    if (vat < 0)
        return fault(ExchangeTexts::csvBadVat(number));
    g.nalog = QString::number(vat);

    bool ok = false;
    const int pack = withoutBlanks(f.at(9)).toInt(&ok);
    // The pack count is kept only for a marked good (mark not 0) whose column 6 reads as weighed,
    // and only within 1..999999. Otherwise it is dropped without a fault.
    if (ok && pack >= 1 && pack <= 999999 && mark != 0 && *weighed)
        g.packCount = pack;

    // Barcodes are read last, after every check has passed, with blanks removed from the whole
    // column.
    rec.barcodes = ExchangeFile::barcodeList(withoutBlanks(f.at(1)), false);
    item.kind = Kind::Goods;
    return item;
}
