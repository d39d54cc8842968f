/*
 * Reads and writes the ATOL exchange file without touching the database. The writer's record puts
 * each value at a fixed 1-based field number, fills skipped fields with empty ones, and stores the
 * unit as its position in CodeTables::unitCodes. AtolReader must have readHeader called first;
 * after that, each call to next returns one item. Command lines set m_mode, which decides whether
 * the lines after them are read as goods, read as barcodes, or skipped. goodsRecord checks the
 * fields in turn and reports the first bad one as that line's fault.
 */
#include "catalog/exchange/atolformat.h"

#include "catalog/exchange/exchangetexts.h"
#include "db/codetables.h"
#include "db/markedline.h"
#include "db/money.h"

#include <QRegularExpression>

namespace AtolFormat {

// A position is an index into CodeTables::unitCodes(), so this function and positionOfUnit are
// inverses for every listed code.
std::optional<int> unitAtPosition(int position)
{
    const QList<int> codes = CodeTables::unitCodes();
    if (position < 0 || position >= codes.size())
        return std::nullopt;
    return codes.at(position);
}

std::optional<int> positionOfUnit(int code)
{
    const qsizetype at = CodeTables::unitCodes().indexOf(code);
    return at < 0 ? std::nullopt : std::optional<int>(int(at));
}

QStringList header() { return {QStringLiteral("##@@&&"), QStringLiteral("#"), QString(), QStringLiteral("$$$ADDQUANTITY")}; }

namespace {

int signNumber(const QString &letters)
{
    static const char16_t *const signs[] = {u"Т", u"АТ", u"Р", u"У", u"СПР"};
    for (int i = 0; i < 5; ++i)
        if (letters == QString::fromUtf16(signs[i]))
            return i + 1;
    // Letters that are not recognised fall back to sign 1.
    return 1;
}

} // namespace

QString record(const GoodRecord &good, const QStringList &barcodes)
{
    QString line;
    line.reserve(200);
    int written = 0;
    // Field `no` (empty ones before it are filled in); each field is followed by ";".
    auto field = [&](int no, const QString &value) {
        // Pads with one ";" per skipped field. After field 3, written is 3, so field(5) adds one
        // ";" for the empty field 4, then the value and its own ";", leaving written at 5.
        for (; written < no - 1; ++written)
            line += QLatin1Char(';');
        line += value;
        line += QLatin1Char(';');
        ++written;
    };
    field(1, QString::number(good.id));
    field(2, ExchangeFile::oneLine(barcodes.join(QLatin1Char(','))));
    // A ";" in the name would split the field, so it is written as U+00A4, and goodsRecord turns
    // it back.
    field(3, ExchangeFile::oneLine(good.name).replace(QLatin1Char(';'), QChar(0x00A4)));
    field(5, good.price.isEmpty() ? QStringLiteral("0") : good.price);
    field(8, good.fractional() ? QStringLiteral("1") : QStringLiteral("0"));
    field(13, QString::number(signNumber(good.type)));
    field(14, QStringLiteral("1"));
    field(16, QString::number(good.parent));
    field(17, good.isGood ? QStringLiteral("1") : QStringLiteral("0"));
    bool ok = false;
    const int vat = good.nalog.toInt(&ok);
    // A rate that is not a number, or not valid in CodeTables, is written as 6. This is the same
    // value goodsRecord assumes for an empty VAT field.
    field(23, QString::number(ok && CodeTables::isValidTaxRate(vat) ? vat : 6));
    field(55, QString::number(good.markType));
    field(61, good.countryCode);
    const auto position = good.unitCode ? positionOfUnit(*good.unitCode) : std::nullopt;
    // The last field, 66, ends the line with its own ";". A missing or unknown unit code leaves
    // this field empty, and goodsRecord reads that as position 0.
    field(FieldCount, position ? QString::number(*position) : QString());
    return line;
}

} // namespace AtolFormat

namespace {

const QString kHeader = QStringLiteral("##@@&&");
constexpr int MaxName = 80;
constexpr int MaxBarcode = 40;

bool isComment(QStringView trimmed) { return trimmed.isEmpty() || trimmed.startsWith(u"//"); }

// Accepts 0, 4, 5 and 9 through LastKnownMarkType. Any other code makes the goods record a fault.
bool markTypeAccepted(int code) { return code == 0 || code == 4 || code == 5 || (code >= 9 && code <= LastKnownMarkType); }

std::optional<int> integer(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QStringView AtolReader::nextMeaningful()
{
    // Skips blank and "//" lines. At the end of input it returns a null view; a meaningful line is
    // never empty, so readHeader can tell the two apart.
    while (!m_lines.atEnd()) {
        const QStringView line = m_lines.next().trimmed();
        if (!isComment(line))
            return line;
    }
    return {};
}

QString AtolReader::readHeader()
{
    const QStringView first = nextMeaningful();
    if (first.isNull())
        return ExchangeTexts::EmptyAtol;
    if (first != kHeader)
        return ExchangeTexts::NotAtol;
    // "@" means already loaded and "#" means the file may be loaded. Anything else, including the
    // end of the file, is refused as not ATOL.
    const QStringView status = nextMeaningful();
    if (status == u"@")
        return ExchangeTexts::AtolAlreadyLoaded;
    if (status != u"#")
        return ExchangeTexts::NotAtol;
    return {};
}

AtolReader::Item AtolReader::next()
{
    while (!m_lines.atEnd()) {
        const QStringView line = m_lines.next().trimmed();
        const int number = m_lines.lineNumber();
        if (isComment(line))
            continue;
        if (line.startsWith(u"$$$")) {
            // command returns End for commands that only change the mode. Those are passed over
            // and reading continues with the next line.
            Item item = command(line, number);
            if (item.kind != Kind::End)
                return item;
            continue;
        }
        // The mode starts as Goods, so records that come straight after the header are read as
        // goods.
        switch (m_mode) {
        case Mode::Goods:
            return goodsRecord(line, number);
        case Mode::Barcodes:
            return barcodeRecord(line, number);
        case Mode::AfterDelete:
            return {Kind::Skipped, number, {}, {}, 0, ExchangeTexts::SkipAfterDelete.arg(m_command)};
        case Mode::OtherSection:
            return {Kind::Skipped, number, {}, {}, 0, ExchangeTexts::SkipSection.arg(m_command)};
        }
    }
    return {};
}

AtolReader::Item AtolReader::command(QStringView line, int number)
{
    const QString name = line.toString().toUpper();
    m_command = name;
    // The name was uppercased, so commands match in any case. The three quantity commands all read
    // goods the same way.
    if (name == u"$$$ADDQUANTITY" || name == u"$$$REPLACEQUANTITY" || name == u"$$$REPLACEQUANTITYWITHOUTSALE") {
        m_mode = Mode::Goods;
    } else if (name == u"$$$ADDBARCODES") {
        m_mode = Mode::Barcodes;
    } else if (name == u"$$$DELETEALLWARES" || name == u"$$$DELETEALLBARCODES") {
        // Records after a delete command are skipped until another command changes the mode. The
        // delete itself is returned so the caller can act on it.
        m_mode = Mode::AfterDelete;
        Item item;
        item.kind = name == u"$$$DELETEALLWARES" ? Kind::DeleteAllWares : Kind::DeleteAllBarcodes;
        item.line = number;
        return item;
    } else {
        m_mode = Mode::OtherSection;
    }
    return {};
}

AtolReader::Item AtolReader::goodsRecord(QStringView line, int number)
{
    // Counts goods records, not lines. An id fault reports this count, while the other faults
    // report the line number.
    ++m_goodsRecords;
    Item item;
    item.line = number;
    auto fault = [&item](const QString &message) {
        item.kind = Kind::Fault;
        item.text = message;
        return item;
    };
    // Fields beyond 66 are dropped, and fields the line lacks stay as null views. Those read as
    // empty, so field(no) yields an empty view for a missing field.
    QStringView f[AtolFormat::FieldCount];
    int count = 0;
    for (QStringView field : line.tokenize(QLatin1Char(';'))) {
        if (count == AtolFormat::FieldCount)
            break;
        f[count++] = field.trimmed();
    }
    auto field = [&f](int no) { return f[no - 1]; };

    ExchangeRecord &rec = item.record;
    GoodRecord &g = rec.good;
    rec.line = number;
    const auto id = ExchangeFile::positiveId(field(1));
    if (!id)
        return fault(ExchangeTexts::atolBadId(m_goodsRecords));
    g.id = *id;
    QString name = field(3).toString();
    // Undoes the writer's replacement of ";" by U+00A4, then cuts the name to 80 characters.
    name.replace(QChar(0x00A4), QLatin1Char(';'));
    g.name = ExchangeFile::inCodePage(name).left(MaxName);

    const QStringView kind = field(17);
    if (kind.isEmpty() || kind == u"1")
        g.isGood = true;
    else if (kind == u"0")
        g.isGood = false;
    else
        return fault(ExchangeTexts::atolBadKind(number));
    const QStringView parent = field(16);
    if (!parent.isEmpty()) {
        const auto p = integer(parent);
        if (!p)
            return fault(ExchangeTexts::atolBadParent(number));
        g.parent = *p;
    }
    item.kind = Kind::Goods;
    // A group stops here: only its id, name, kind and parent are read. The price, flag, sign,
    // unit, VAT, country and mark fields are ignored.
    if (!g.isGood)
        return item;

    const auto price = Money::parse(field(5));
    // Unreadable or negative prices are faults, as is a price whose Money text is longer than 10
    // characters.
    if (!price || price->isNegative() || price->toText().size() > 10)
        return fault(ExchangeTexts::atolBadPrice(number));
    g.price = price->toText();

    // Only the part of field 8 before the first "," is used. Empty or "1" gives "да", matching the
    // "1" the writer puts for fractional goods.
    const QStringView flag = field(8).split(QLatin1Char(',')).constFirst().trimmed();
    if (flag.isEmpty() || flag == u"1")
        g.w = QStringLiteral("да");
    else if (flag == u"0")
        g.w = QStringLiteral("нет");
    else
        return fault(ExchangeTexts::atolBadFlags(number));

    const auto sign = integer(field(13));
    if (!sign || *sign < 1 || *sign > 4)
        return fault(ExchangeTexts::atolBadSign(number));
    g.type = CodeTables::paymentObjectLetters(*sign);

    const QStringView unit = field(66);
    // An empty field means position 0. A non-number, or a position outside the unit list, leaves
    // the unit unset instead of making a fault.
    const auto position = unit.isEmpty() ? std::optional<int>(0) : integer(unit);
    if (position)
        g.unitCode = AtolFormat::unitAtPosition(*position);
    if (g.unitCode)
        g.unitText = CodeTables::unitName(*g.unitCode);

    const QStringView vatField = field(23);
    const auto vat = vatField.isEmpty() ? std::optional<int>(6) : integer(vatField);
    if (!vat || !CodeTables::isValidTaxRate(*vat))
        return fault(ExchangeTexts::atolBadVat(number));
    g.nalog = QString::number(*vat);

    const auto country = integer(field(61));
    // Country codes 1..999 are kept zero-padded to three digits, so 7 becomes "007". Anything else
    // leaves the country empty without a fault.
    if (country && *country >= 1 && *country <= 999)
        g.countryCode = QStringLiteral("%1").arg(*country, 3, 10, QLatin1Char('0'));

    const QStringView markField = field(55);
    const auto mark = markField.isEmpty() ? std::optional<int>(0) : integer(markField);
    if (!mark || !markTypeAccepted(*mark))
        return fault(ExchangeTexts::atolBadMarkType(number));
    g.markType = *mark;

    rec.barcodes = ExchangeFile::barcodeList(field(2), true);
    return item;
}

AtolReader::Item AtolReader::barcodeRecord(QStringView line, int number)
{
    // Splits at ";" with any blanks around it, or at runs of blanks. So "4600 ; 12" and "4600 12"
    // both give barcode "4600" for good 12.
    static const QRegularExpression separators(QStringLiteral("\\s*;\\s*|\\s+"));
    const QString text = line.toString();
    const QStringList fields = text.split(separators);
    Item item;
    item.line = number;
    item.kind = Kind::Skipped;
    const QString barcode = ExchangeFile::inCodePage(fields.value(0).trimmed()).left(MaxBarcode);
    bool ok = false;
    // A missing or non-numeric second field leaves ok false, so the line is skipped as having no
    // owner.
    const int goodId = fields.value(1).trimmed().toInt(&ok);
    if (barcode.isEmpty())
        item.text = ExchangeTexts::SkipNoBarcode;
    else if (!ok)
        item.text = ExchangeTexts::SkipBadBarcodeOwner;
    else {
        item.kind = Kind::Barcode;
        item.barcode = barcode;
        item.goodId = goodId;
    }
    return item;
}
