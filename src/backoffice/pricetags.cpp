/*
 * Maps price-tag format codes to a template name, a size text and a size in millimetres through
 * one lookup table. It also builds a tag's barcode-font text and organisation lines, and keeps the
 * working list of goods in GOODS_TEMP. fill and add both select goods through GoodsSelect, read
 * every row into memory, finish the select, and then pass each row to append. append splits the
 * barcode into its two columns and runs GOODS_TEMP_ADDRECORD, and the transaction is committed
 * only after every append succeeds. The list is emptied through the GOODS_TEMP_EDIT procedure,
 * while remove and discard delete rows directly.
 */
#include "backoffice/pricetags.h"

#include "app/statement.h"
#include "catalog/goodsfilter.h"

namespace PriceTagFormat {

namespace {
// One format: its dialog code, template name, displayed size and millimetre size.
struct Entry {
    int code;
    const char *templateName;
    const char *sizeText;
    Size size;
};
// Codes 3..5 cover FirstSheet..LastSheet and 30..35 cover FirstLabel..LastLabel, so every code
// that isSheet or isLabel accepts has an entry here.
const Entry entries[] = {
    {3, "PriceTagSmall", "50 x 40 ", {50, 40}},   {4, "PriceTagMiddle", "60 x 75", {60, 75}},
    {5, "PriceTagBig", "80 x 60", {80, 60}},      {30, "Sticker30x20", "30 x 20", {30, 20}},
    {31, "Sticker40x30", "40 x 30", {40, 30}},    {32, "Sticker43x25", "43 x 25", {43, 25}},
    {33, "Sticker58x30", "58 x 30", {58, 30}},    {34, "Sticker58x40", "58 x 40", {58, 40}},
    {35, "Sticker58x60", "58 x 60", {58, 60}},
};
// A linear search that returns nullptr for an unknown code such as Cancelled (2). The three
// lookups below turn that into an empty string or a zero Size.
const Entry *entry(int code)
{
    for (const Entry &e : entries) {
        if (e.code == code)
            return &e;
    }
    return nullptr;
}
} // namespace

bool isSheet(int code) { return code >= FirstSheet && code <= LastSheet; }
bool isLabel(int code) { return code >= FirstLabel && code <= LastLabel; }

QString templateName(int code)
{
    const Entry *e = entry(code);
    return e ? QString::fromLatin1(e->templateName) : QString();
}

QString sizeText(int code)
{
    const Entry *e = entry(code);
    return e ? QString::fromLatin1(e->sizeText) : QString();
}

Size size(int code)
{
    const Entry *e = entry(code);
    return e ? e->size : Size{};
}

// The index is an offset from the first code of its kind: sheet index 1 gives 4, and label index 5
// gives 35. A negative or too large index, such as sheet index 3, gives Cancelled.
int codeOf(bool sheet, int sizeIndex)
{
    if (sheet)
        return sizeIndex >= 0 && sizeIndex <= LastSheet - FirstSheet ? FirstSheet + sizeIndex : Cancelled;
    return sizeIndex >= 0 && sizeIndex <= LastLabel - FirstLabel ? FirstLabel + sizeIndex : Cancelled;
}

// For a label format, " 3 " gives 3, while "0", "-2", "" or "abc" give 1. A sheet format ignores
// the text.
int copiesOf(int code, const QString &typed)
{
    if (!isLabel(code))
        return 1;
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 1;
}

} // namespace PriceTagFormat

namespace PriceTagRules {

// Any character outside 0..9 gives an empty result, and so does a length other than 8 or 13,
// including an empty barcode.
QString eanFontText(const QString &barcode)
{
    for (const QChar c : barcode) {
        if (c < u'0' || c > u'9')
            return {};
    }
    const auto digit = [&](int i) { return barcode.at(i).unicode() - u'0'; };
    const auto letter = [](char16_t base, int d) { return QChar(char16_t(base + d)); };
    QString text;
    // EAN-8 is built as ':', the first four digits as letters from 'A', then '*', the last four
    // digits as letters from 'a', then '+'. For example, "12345670" gives ":BCDE*fgha+".
    if (barcode.size() == 8) {
        text += u':';
        for (int i = 0; i < 4; ++i)
            text += letter(u'A', digit(i));
        text += u'*';
        for (int i = 4; i < 8; ++i)
            text += letter(u'a', digit(i));
        return text + u'+';
    }
    if (barcode.size() != 13)
        return {};
    // The parity of digits 2 to 7 (set A or B) by the first digit.
    static const char *const parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                           "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
    // In EAN-13 the first digit stays a digit and picks the parity row. Each of the next six
    // digits becomes 'A'+d in set A or 'K'+d in set B, so "5000000000001" (row "ABBAAB") gives
    // "5AKKAAK*aaaaab+".
    text += barcode.at(0);
    const char *sets = parity[digit(0)];
    for (int i = 1; i <= 6; ++i)
        text += letter(sets[i - 1] == 'A' ? u'A' : u'K', digit(i));
    text += u'*';
    for (int i = 7; i < 13; ++i)
        text += letter(u'a', digit(i));
    return text + u'+';
}

// The length is checked on the trimmed text. A 13-character code containing a non-digit still
// keeps its digits, but its font text is an empty string rather than nullopt. Any other length
// leaves both columns empty.
BarcodeColumns barcodeColumns(const QString &barcode)
{
    const QString code = barcode.trimmed();
    if (code.size() != 8 && code.size() != 13)
        return {};
    return {code, eanFontText(code)};
}

QString organisationText(int format, const QString &organisation, bool withSalesPoint, const QString &salesPoint)
{
    const QString name = organisation.trimmed();
    if (!withSalesPoint || !PriceTagFormat::isSheet(format))
        return name;
    // Indexed by format - FirstSheet, which the isSheet check keeps in 0..2. For format 4 a
    // 24-character name gets the second line, while a 25-character name stays alone.
    static const int longest[] = {25, 24, 29}; // the name must leave room for the sales point
    if (name.size() > longest[format - PriceTagFormat::FirstSheet])
        return name;
    return name + QStringLiteral("\r\n") + salesPoint.trimmed();
}

} // namespace PriceTagRules

namespace {

// A null QVariant that still carries the QString type, bound where a barcode column is absent.
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }

QVariant orNull(const std::optional<QString> &text) { return text ? QVariant(*text) : nullText(); }

// The select of the goods with their unit, country and barcodes: one row per barcode, one for a
// good without any. A country name longer than the list's column is cut to fit.
const QString GoodsSelect = QStringLiteral(
    "SELECT A.GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_EDIZM, SUBSTRING(COUNTRY_NAME FROM 1 FOR 32), GOOD_BARCODE FROM ("
    "SELECT GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_EDIZM, COUNTRY_NAME "
    "FROM GOODS LEFT JOIN COUNTRIES ON GOOD_COUNTRY_CODE=COUNTRY_CODE WHERE (GOOD_ISGOOD=1)");
// Closes the derived table that GoodsSelect leaves open after its WHERE, so any conditions placed
// between the two extend that WHERE.
const QString GoodsSelectEnd = QStringLiteral(") A LEFT JOIN GOODS_BARCODE B ON A.GOOD_ID=B.GOOD_ID");

// Mode 1 of GOODS_TEMP_EDIT; returns true only when the procedure ran.
bool emptyList(QSqlDatabase db)
{
    Statement st(QStringLiteral("EXECUTE PROCEDURE GOODS_TEMP_EDIT(1, 0, NULL, NULL, NULL, NULL)"), db);
    return st.exec();
}

} // namespace

// Groups are the GOODS rows with GOOD_ISGOOD=0. When the select fails, the list is empty and *ok
// is false.
QList<PriceTagList::Group> PriceTagList::groups(bool *ok) const
{
    QList<Group> list;
    Statement st(QStringLiteral("SELECT GOOD_ID, GOOD_NAME FROM GOODS WHERE GOOD_ISGOOD=0 ORDER BY GOOD_NAME COLLATE PXW_CYRL"),
                 m_db);
    const bool read = st.select();
    while (read && st.next())
        list.append({st.value(0).toInt(), st.value(1).toString().trimmed()});
    if (ok)
        *ok = read;
    return list;
}

bool PriceTagList::empty() const { return emptyList(m_db); }

bool PriceTagList::append(qint64 id, const QString &name, const QVariant &price, const QVariant &unit,
                          const QVariant &country, const QString &barcode) const
{
    // A good without a barcode arrives with an empty string, so both barcode columns are bound as
    // NULL.
    const PriceTagRules::BarcodeColumns columns = PriceTagRules::barcodeColumns(barcode);
    Statement st(QStringLiteral("EXECUTE PROCEDURE GOODS_TEMP_ADDRECORD(?, ?, ?, ?, ?, ?, ?)"), m_db);
    st.bind(id).bind(name).bind(price).bind(unit).bind(country).bind(orNull(columns.digits)).bind(orNull(columns.fontText));
    return st.exec();
}

// The list is emptied and filled in one transaction: a failure leaves it as it was.
Message PriceTagList::fill(std::optional<int> groupId, const QString &nameText) const
{
    const Message failed = Message::error(PriceTagTexts::FillFailed);
    Transaction tr(m_db);
    // The list is emptied inside the same transaction, before the select runs.
    if (!tr.isActive() || !emptyList(m_db))
        return failed;
    QVariantList values;
    // The filter returns SQL text with ? placeholders and puts their values into values, which are
    // bound below in the same order.
    const QString conditions = GoodsFilter::conditions(!groupId.has_value(), groupId.value_or(0), nameText, false, &values);
    Statement st(GoodsSelect + conditions + GoodsSelectEnd + QStringLiteral(" ORDER BY GOOD_NAME COLLATE PXW_CYRL, A.GOOD_ID, B.GOOD_BARCODE"),
                 m_db);
    for (const QVariant &v : std::as_const(values))
        st.bind(v);
    if (!st.select())
        return failed;
    struct Found {
        qint64 id;
        QString name;
        // Kept as QVariant so that a NULL price, unit or country reaches the procedure as NULL.
        QVariant price, unit, country;
        QString barcode;
    };
    QList<Found> found;
    while (st.next())
        found.append({st.value(0).toLongLong(), st.value(1).toString(), st.value(2), st.value(3), st.value(4),
                      st.value(5).toString()});
    // Every row is read and the select finished before any append, so no result set stays open
    // while the procedure statements run on the same connection.
    st.query().finish();
    for (const Found &f : std::as_const(found)) {
        if (!append(f.id, f.name, f.price, f.unit, f.country, f.barcode))
            return failed;
    }
    // Nothing is committed unless every row was appended.
    return tr.commit() ? Message() : failed;
}

Message PriceTagList::add(qint64 goodId) const
{
    const Message failed = Message::error(PriceTagTexts::AddFailed);
    Transaction tr(m_db);
    if (!tr.isActive())
        return failed;
    Statement st(GoodsSelect + QStringLiteral(" AND GOOD_ID=?") + GoodsSelectEnd + QStringLiteral(" ORDER BY B.GOOD_BARCODE"),
                 m_db);
    st.bind(goodId);
    // A good id with no GOODS row, or one that belongs to a group, selects nothing; the
    // transaction still commits and an empty Message is returned.
    if (!st.select())
        return failed;
    QList<QVariantList> found;
    while (st.next())
        found.append({st.value(1), st.value(2), st.value(3), st.value(4), st.value(5)});
    st.query().finish();
    for (const QVariantList &f : std::as_const(found)) {
        if (!append(goodId, f.at(0).toString(), f.at(1), f.at(2), f.at(3), f.at(4).toString()))
            return failed;
    }
    return tr.commit() ? Message() : failed;
}

bool PriceTagList::remove(int recordId) const
{
    Statement st(QStringLiteral("DELETE FROM GOODS_TEMP WHERE G_RECORD_ID=?"), m_db);
    st.bind(recordId);
    return st.exec();
}

Message PriceTagList::clear() const
{
    return emptyList(m_db) ? Message() : Message::error(PriceTagTexts::ClearFailed);
}

void PriceTagList::discard() const
{
    // The result of the delete is not checked.
    Statement(QStringLiteral("DELETE FROM GOODS_TEMP"), m_db).exec();
}

QList<PriceTagRow> PriceTagList::rows(bool *ok) const
{
    QList<PriceTagRow> list;
    // Column 5 (G_DECLAR_NUMBER) becomes barcode and column 7 (G_BARCODE) becomes fontText. The
    // rows come back in the order they were added, by G_RECORD_ID.
    Statement st(QStringLiteral("SELECT G_ID, G_NAME, G_PRICE, G_EDIZM, G_COUNTRY, G_DECLAR_NUMBER, G_RECORD_ID, G_BARCODE "
                                "FROM GOODS_TEMP ORDER BY G_RECORD_ID"),
                 m_db);
    const bool read = st.select();
    while (read && st.next()) {
        PriceTagRow row;
        row.goodId = st.value(0).toLongLong();
        row.name = st.value(1).toString().trimmed();
        row.price = st.value(2).toString().trimmed();
        row.unit = st.value(3).toString().trimmed();
        row.country = st.value(4).toString().trimmed();
        row.barcode = st.value(5).toString().trimmed();
        row.recordId = st.value(6).toInt();
        row.fontText = st.value(7).toString().trimmed();
        list.append(row);
    }
    if (ok)
        *ok = read;
    return list;
}
