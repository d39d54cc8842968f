#include "backoffice/salesreport.h"

#include "db/salessummary.h"
#include "db/statement.h"

#include <QHash>

namespace SalesReportTexts {
QStringList columnTitles()
{
    return {QStringLiteral("Код (ID)"),
            QStringLiteral("Наименование"),
            QStringLiteral("Кол-во"),
            QStringLiteral("Цена за ед.,\r\nруб."),
            QStringLiteral("Сумма продажи,\r\nруб."),
            QStringLiteral("Сумма продажи\r\nбез скидки, руб."),
            QStringLiteral("Размер скидки,\r\nруб."),
            QStringLiteral("% скидки")};
}
} // namespace SalesReportTexts

SalesReportVariant SalesReportRequest::variant() const
{
    if (!withSubgroups)
        return SalesReportVariant::OneGroup;
    return groupId == 0 ? SalesReportVariant::WholeCatalog : SalesReportVariant::GroupTree;
}

namespace SalesReport {

namespace {

const QString SaleHeaderText = QStringLiteral(" По чекам 'ПРИХОД':");
const QString ReturnHeaderText = QStringLiteral(" По чекам 'ВОЗВРАТ ПРИХОДА':");
const QString FullPrepayment = QStringLiteral("Предоплата 100% ");
const QString Prepayment = QStringLiteral("Предоплата ");
const QString Advance = QStringLiteral("Аванс ");
const QString FullPayment = QStringLiteral("Полный расчет ");

using S = SalesReportSection;
using St = SectionStyle;
using C = ItemColumns;
using Src = SectionSource;

S money(int code, St style, const QString &label, int checkType)
{
    return {code, style, label, C::SumOnly, Src::Money, checkType, 0};
}
S subtotal(int code, const QString &label, int checkType, int sign)
{
    return {code, St::Subtotal, label, C::SumOnly, Src::Lines, checkType, sign};
}
S item(int code, C columns, int checkType, int sign)
{
    return {code, St::Item, QString(), columns, Src::Lines, checkType, sign};
}
S separator(int code, int checkType, Src source = Src::Lines)
{
    return {code, St::Separator, QString(), C::SumOnly, source, checkType, 0};
}
S header(int code, int checkType, Src source = Src::Lines)
{
    return {code, checkType == 1 ? St::SaleHeader : St::ReturnHeader, checkType == 1 ? SaleHeaderText : ReturnHeaderText,
            C::SumOnly, source, checkType, 0};
}

QList<S> wholeCatalog()
{
    return {
        money(10, St::MoneyTotal, QStringLiteral("ПРИХОД (нал + безнал)"), 1),
        money(11, St::MoneyPart, QStringLiteral("нал  "), 1),
        money(12, St::MoneyPart, QStringLiteral("безнал  "), 1),
        money(13, St::MoneyPart, QStringLiteral("предоплатой  "), 1),
        money(20, St::MoneyTotal, QStringLiteral("ВОЗВРАТ ПРИХОДА"), 2),
        money(21, St::MoneyPart, QStringLiteral("нал  "), 2),
        money(22, St::MoneyPart, QStringLiteral("безнал  "), 2),
        separator(39, 1),
        header(40, 1),
        subtotal(41, FullPrepayment, 1, 1),
        item(42, C::AllDiscount, 1, 1),
        subtotal(43, Prepayment, 1, 2),
        item(44, C::WithSumMain, 1, 2),
        subtotal(45, Advance, 1, 3),
        subtotal(470, FullPayment, 1, 4),
        item(480, C::AllDiscount, 1, 4),
        separator(599, 2),
        header(600, 2),
        subtotal(610, FullPrepayment, 2, 1),
        item(620, C::SumOnly, 2, 1),
        subtotal(630, Prepayment, 2, 2),
        item(640, C::SumOnly, 2, 2),
        subtotal(650, Advance, 2, 3),
        subtotal(670, FullPayment, 2, 4),
        item(680, C::SumOnly, 2, 4),
    };
}

// The goods of one group, or of a group with its subgroups: no money and no advance rows.
QList<S> groupSections(bool tree)
{
    const Src always = tree ? Src::Always : Src::Lines;
    return {
        header(40, 1, always),
        subtotal(41, FullPrepayment, 1, 1),
        item(42, tree ? C::AllDiscount : C::SumOnly, 1, 1),
        subtotal(43, Prepayment, 1, 2),
        item(44, tree ? C::WithSumMain : C::SumOnly, 1, 2),
        subtotal(247, FullPayment, 1, 4),
        item(248, C::AllDiscount, 1, 4),
        separator(259, 2, always),
        header(260, 2, always),
        subtotal(261, FullPrepayment, 2, 1),
        item(262, C::SumOnly, 2, 1),
        subtotal(263, Prepayment, 2, 2),
        item(264, C::SumOnly, 2, 2),
        subtotal(265, FullPayment, 2, 4),
        item(266, C::SumOnly, 2, 4),
    };
}

// A stored money or quantity text (a point before the decimals) as an exact decimal; empty or
// blank counts as 0.
QString decimalOf(const QString &column, int scale)
{
    return QStringLiteral("IIF(%1 > '', CAST(%1 AS NUMERIC(18, %2)), 0)").arg(column).arg(scale);
}

// A fixed label as a text of the database's character set, so that it sorts with the names.
QString labelLiteral(const QString &label)
{
    QString quoted = label;
    quoted.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("CAST('%1' AS VARCHAR(150) CHARACTER SET WIN1251)").arg(quoted);
}

const QString GroupTreeCte = QStringLiteral(
    "GROUPS AS (SELECT GOOD_ID GROUP_ID FROM GOODS WHERE (GOOD_ID = ?) AND (GOOD_ISGOOD = 0) "
    "UNION ALL SELECT G.GOOD_ID FROM GOODS G JOIN GROUPS ON GROUPS.GROUP_ID = G.GOOD_PARENTGROUP "
    "WHERE G.GOOD_ISGOOD = 0)");

// The check lines of the period, with the goods' join and condition of the variant. The join
// to the header is by the line's document column alone ("+ 0" keeps the header's key out of
// it), so the period's headers are found by date and their lines by document.
QString linesFrom(SalesReportVariant variant)
{
    QString sql = QStringLiteral(
        " FROM DOCUMENTS D JOIN DOCUMENTS_DETAIL DD ON DD.DD_DOC_ID = D.DOC_ID + 0");
    if (variant != SalesReportVariant::WholeCatalog)
        sql += QStringLiteral(" JOIN GOODS G ON G.GOOD_ID = DD.DD_GOOD_ID");
    if (variant == SalesReportVariant::GroupTree)
        sql += QStringLiteral(" JOIN GROUPS GR ON GR.GROUP_ID = G.GOOD_PARENTGROUP");
    sql += QStringLiteral(" WHERE D.DOC_TYPE = 3 AND D.DOC_CHECK_TYPE IN (1, 2) AND D.DOC_DATE_D BETWEEN ? AND ?");
    sql += variant == SalesReportVariant::WholeCatalog ? QStringLiteral(" AND DD.DD_GOOD_PAYTYPE IN (1, 2, 3, 4)")
                                                       : QStringLiteral(" AND DD.DD_GOOD_PAYTYPE IN (1, 2, 4)");
    if (variant == SalesReportVariant::OneGroup)
        sql += QStringLiteral(" AND COALESCE(G.GOOD_PARENTGROUP, 0) = ?");
    return sql;
}

enum Kind { ItemKind = 0, SubtotalKind = 1, SeparatorKind = 2, HeaderKind = 3 };

Kind kindOf(const S &s)
{
    switch (s.style) {
    case St::Item: return ItemKind;
    case St::Subtotal: return SubtotalKind;
    case St::Separator: return SeparatorKind;
    default: return HeaderKind;
    }
}

// The section code of a line row of one kind: items and subtotals by check type and sign
// (CT * 10 + PT), separators and headers by check type and kind (CT * 10 + KIND); NULL where the
// variant has no such row; empty when the variant has no row of those kinds at all.
QString sectionCase(const QList<S> &sections, const QList<Kind> &kinds, const QString &key)
{
    QString sql = QStringLiteral("CASE ") + key;
    bool any = false;
    for (const S &s : sections) {
        const Kind kind = kindOf(s);
        if (s.source != Src::Lines || !kinds.contains(kind))
            continue;
        const int value = kind == ItemKind || kind == SubtotalKind ? s.checkType * 10 + s.paymentSign : s.checkType * 10 + kind;
        sql += QStringLiteral(" WHEN %1 THEN %2").arg(value).arg(s.code);
        any = true;
    }
    return any ? sql + QStringLiteral(" END") : QString();
}

QString labelCase(const QList<S> &sections, const QString &codeColumn)
{
    QString sql = QStringLiteral("CASE ") + codeColumn;
    for (const S &s : sections) {
        if (!s.label.isEmpty())
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(s.code).arg(labelLiteral(s.label));
    }
    return sql + QStringLiteral(" END");
}

QString rowsOfConstants(const QList<S> &sections, Src source, const QString &from)
{
    QString sql;
    for (const S &s : sections) {
        if (s.source != source)
            continue;
        if (!sql.isEmpty())
            sql += QStringLiteral(" UNION ALL ");
        sql += QStringLiteral("SELECT %1 SECTION FROM %2").arg(s.code).arg(from);
    }
    return sql;
}

// The items of the report: one row per check type, sign, good, name and price paid with the
// quantity, the sums and the number of lines, from the lines themselves.
QString itemsFromLines(SalesReportVariant variant)
{
    // Equal lines first, compared as stored: the texts become numbers once per kind of line.
    QString sql = QStringLiteral(
               "L AS (SELECT D.DOC_CHECK_TYPE CT, DD.DD_GOOD_PAYTYPE PT, DD.DD_GOOD_ID GID, DD.DD_GOOD_NAME GNAME, "
               "DD.DD_GOOD_PRICE_CURRENT PX, DD.DD_GOOD_COUNT QX, DD.DD_GOOD_PRICE_MAIN MX, COUNT(*) N")
         + linesFrom(variant) + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6, 7), ");
    // Line sum = round(quantity x price paid, 2); without discount the same with the price
    // before discount (the price paid when that is 0).
    sql += QStringLiteral("V AS (SELECT CT, PT, GID, GNAME, N, P, Q * N QN, ROUND(Q * P, 2) * N S, "
                          "ROUND(Q * IIF(M = 0, P, M), 2) * N SM FROM (SELECT CT, PT, GID, GNAME, N, ")
         + decimalOf(QStringLiteral("PX"), 2) + QStringLiteral(" P, ") + decimalOf(QStringLiteral("QX"), 3)
         + QStringLiteral(" Q, ") + decimalOf(QStringLiteral("MX"), 2) + QStringLiteral(" M FROM L) X), ");
    // One item per good, name and price paid.
    sql += QStringLiteral("I AS (SELECT CT, PT, GID, GNAME, P, SUM(QN) Q, SUM(S) S, SUM(SM) SM, SUM(N) N, "
                          "SUM(P * N) SP FROM V GROUP BY CT, PT, GID, GNAME, P), ");
    return sql;
}

// The rows of the summary that make up the period (ten dates, see summaryDates()): day rows of
// two ranges, month rows of a range of months, and day rows of two ranges taken away again
// (the days of a month read as a whole that lie outside the period).
QString summaryRows(SalesReportVariant variant)
{
    // The goods of a group, or of a group with its subgroups, are found first and their rows
    // read by good; the whole catalog reads the rows by date alone.
    QString sql;
    if (variant == SalesReportVariant::OneGroup)
        sql = QStringLiteral("GG AS (SELECT GOOD_ID FROM GOODS WHERE COALESCE(GOOD_PARENTGROUP, 0) = ?), ");
    if (variant == SalesReportVariant::GroupTree)
        sql = QStringLiteral("GG AS (SELECT G.GOOD_ID FROM GROUPS GR JOIN GOODS G ON G.GOOD_PARENTGROUP = GR.GROUP_ID), ");
    const QString from = variant == SalesReportVariant::WholeCatalog
                           ? QStringLiteral(" FROM SALES_SUMMARY WHERE ")
                           : QStringLiteral(" FROM GG JOIN SALES_SUMMARY ON SS_GOOD_ID = GG.GOOD_ID AND ");
    const QString columns = QStringLiteral("SS_DAY, SS_CHECK_TYPE, SS_PAYTYPE, SS_GOOD_ID, SS_GOOD_NAME, SS_PRICE, ");
    const QString added = QStringLiteral("SS_LINES, SS_COUNT, SS_SUM, SS_SUM_MAIN");
    const QString takenAway = QStringLiteral("-SS_LINES, -SS_COUNT, -SS_SUM, -SS_SUM_MAIN");
    const auto part = [&](int month, const QString &values) {
        return QStringLiteral("SELECT ") + columns + values + from
             + QStringLiteral("SS_MONTH = %1 AND SS_DAY BETWEEN ? AND ?").arg(month);
    };
    return sql + QStringLiteral("SS AS (") + part(0, added) + QStringLiteral(" UNION ALL ") + part(0, added)
         + QStringLiteral(" UNION ALL ") + part(1, added) + QStringLiteral(" UNION ALL ") + part(0, takenAway)
         + QStringLiteral(" UNION ALL ") + part(0, takenAway) + u')';
}

QString summarySigns(SalesReportVariant variant)
{
    return variant == SalesReportVariant::WholeCatalog ? QStringLiteral(" WHERE SS_PAYTYPE IN (1, 2, 3, 4)")
                                                       : QStringLiteral(" WHERE SS_PAYTYPE IN (1, 2, 4)");
}

// The same items from the summary: its rows are sums of whole lines, so adding them up per item
// gives what the lines give.
QString itemsFromSummary(SalesReportVariant variant)
{
    return summaryRows(variant)
         + QStringLiteral(", I AS (SELECT SS_CHECK_TYPE CT, SS_PAYTYPE PT, SS_GOOD_ID GID, SS_GOOD_NAME GNAME, "
                          "SS_PRICE P, SUM(SS_COUNT) Q, SUM(SS_SUM) S, SUM(SS_SUM_MAIN) SM, SUM(SS_LINES) N, "
                          "SS_PRICE * SUM(SS_LINES) SP FROM SS")
         + summarySigns(variant)
         + QStringLiteral(" GROUP BY SS_CHECK_TYPE, SS_PAYTYPE, SS_GOOD_ID, SS_GOOD_NAME, SS_PRICE "
                          "HAVING SUM(SS_LINES) > 0), ");
}

QString buildStatement(SalesReportVariant variant, bool fromSummary)
{
    const QList<S> &all = sections(variant);
    QString sql = QStringLiteral("WITH ");
    if (variant == SalesReportVariant::GroupTree)
        sql = QStringLiteral("WITH RECURSIVE ") + GroupTreeCte + QStringLiteral(", ");
    sql += fromSummary ? itemsFromSummary(variant) : itemsFromLines(variant);
    // The subtotal of each type and sign, and the separator and header of each type, from the
    // items added up once more by type and sign.
    sql += QStringLiteral("K AS (SELECT 1 KIND FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE "
                          "UNION ALL SELECT 3 FROM RDB$DATABASE), "
                          "TP AS (SELECT CT, PT, SUM(IIF(PT = 3, N, NULL)) SUBQ, SUM(IIF(PT = 3, SP, S)) SUBS, "
                          "ROW_NUMBER() OVER (PARTITION BY CT) RC FROM I GROUP BY CT, PT)");
    if (variant == SalesReportVariant::WholeCatalog) {
        sql += QStringLiteral(
                   ", M AS (SELECT COALESCE(SUM(IIF(CT = 1, C, 0)), 0) C1, COALESCE(SUM(IIF(CT = 1, E, 0)), 0) E1, "
                   "COALESCE(SUM(IIF(CT = 1, A, 0)), 0) A1, COALESCE(SUM(IIF(CT = 2, C, 0)), 0) C2, "
                   "COALESCE(SUM(IIF(CT = 2, E, 0)), 0) E2 FROM (SELECT DOC_CHECK_TYPE CT, ")
             + decimalOf(QStringLiteral("DOC_PAY_NAL"), 2) + QStringLiteral(" C, ")
             + decimalOf(QStringLiteral("DOC_PAY_EL"), 2) + QStringLiteral(" E, ")
             + decimalOf(QStringLiteral("DOC_PAY_ADVANCE"), 2)
             + QStringLiteral(" A FROM DOCUMENTS WHERE DOC_TYPE = 3 AND DOC_CHECK_TYPE IN (1, 2) "
                              "AND DOC_DATE_D BETWEEN ? AND ?) X), MK AS (")
             + rowsOfConstants(all, Src::Money, QStringLiteral("RDB$DATABASE")) + u')';
    }
    if (variant == SalesReportVariant::GroupTree)
        sql += QStringLiteral(", AK AS (") + rowsOfConstants(all, Src::Always, QStringLiteral("RDB$DATABASE")) + u')';

    // The report rows: SECTION, GID, GNAME, Q, P, S, SM (numbers in their exact scale). An item
    // is a row of I as it is; a subtotal adds up the items of its type and sign (an advance: the
    // number of lines and the sum of their prices); a separator and a header stand for a check
    // type that has lines.
    QString rows = QStringLiteral("SELECT SECTION, GID, GNAME, CAST(Q AS NUMERIC(18, 3)) Q, CAST(P AS NUMERIC(18, 2)) P, "
                                  "CAST(S AS NUMERIC(18, 2)) S, CAST(SM AS NUMERIC(18, 2)) SM FROM (SELECT ")
                 + sectionCase(all, {ItemKind}, QStringLiteral("CT * 10 + PT"))
                 + QStringLiteral(" SECTION, GID, GNAME, Q, P, S, SM FROM I) IT WHERE SECTION IS NOT NULL");
    const QString perType = sectionCase(all, {SeparatorKind, HeaderKind}, QStringLiteral("TP.CT * 10 + K.KIND"));
    rows += QStringLiteral(" UNION ALL SELECT SECTION, CAST(NULL AS INTEGER), ") + labelCase(all, QStringLiteral("SECTION"))
          + QStringLiteral(", CAST(IIF(KIND = 1, SUBQ, NULL) AS NUMERIC(18, 3)), CAST(NULL AS NUMERIC(18, 2)), "
                           "CAST(IIF(KIND = 1, SUBS, NULL) AS NUMERIC(18, 2)), CAST(NULL AS NUMERIC(18, 2)) "
                           "FROM (SELECT CASE K.KIND WHEN 1 THEN ")
          + sectionCase(all, {SubtotalKind}, QStringLiteral("TP.CT * 10 + TP.PT"))
          + (perType.isEmpty() ? QString() : QStringLiteral(" ELSE ") + perType)
          + QStringLiteral(" END SECTION, K.KIND, TP.SUBQ, TP.SUBS FROM TP JOIN K ON K.KIND = 1 OR TP.RC = 1) TK "
                           "WHERE SECTION IS NOT NULL");
    if (variant == SalesReportVariant::WholeCatalog) {
        rows += QStringLiteral(" UNION ALL SELECT MK.SECTION, CAST(NULL AS INTEGER), ") + labelCase(all, QStringLiteral("MK.SECTION"))
              + QStringLiteral(", CAST(NULL AS NUMERIC(18, 3)), CAST(NULL AS NUMERIC(18, 2)), "
                               "CAST(CASE MK.SECTION WHEN 10 THEN C1 + E1 WHEN 11 THEN C1 WHEN 12 THEN E1 WHEN 13 THEN A1 "
                               "WHEN 20 THEN C2 + E2 WHEN 21 THEN C2 WHEN 22 THEN E2 END AS NUMERIC(18, 2)), "
                               "CAST(NULL AS NUMERIC(18, 2)) FROM M LEFT JOIN MK ON 1 = 1 WHERE MK.SECTION <> 13 OR M.A1 > 0");
    }
    if (variant == SalesReportVariant::GroupTree) {
        rows += QStringLiteral(" UNION ALL SELECT AK.SECTION, CAST(NULL AS INTEGER), ") + labelCase(all, QStringLiteral("AK.SECTION"))
              + QStringLiteral(", CAST(NULL AS NUMERIC(18, 3)), CAST(NULL AS NUMERIC(18, 2)), CAST(NULL AS NUMERIC(18, 2)), "
                               "CAST(NULL AS NUMERIC(18, 2)) FROM AK");
    }
    // Numbers leave the database as their exact text.
    sql += QStringLiteral(" SELECT SECTION REP_SECTION, GID DD_GOOD_ID, GNAME DD_GOOD_NAME, CAST(Q AS VARCHAR(24)) G_COUNT, "
                          "CAST(P AS VARCHAR(24)) G_PRICE_CURRENT, CAST(S AS VARCHAR(24)) SUM_PRICE_CURRENT, "
                          "CAST(SM AS VARCHAR(24)) SUM_PRICE_MAIN FROM (")
         + rows + QStringLiteral(") T ORDER BY SECTION, GNAME COLLATE PXW_CYRL, P, GID");
    return sql;
}

std::optional<Money> moneyOf(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return Money::parse(v.toString().trimmed());
}

std::optional<Quantity> quantityOf(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return Quantity::parse(v.toString().trimmed());
}

// The discount columns of an item row: empty when there is no discount.
void setDiscount(SalesReportRow &row)
{
    if (!row.sum || !row.sumMain)
        return;
    const Money discount = *row.sumMain - *row.sum;
    if (discount.isZero())
        return;
    row.discount = discount;
    // round((1 - sum / sum without discount) x 100, 2), rounded once
    if (!row.sumMain->isZero())
        row.percent = Percent::fromRatio(decimal::Wide(discount.units()) * 100 * Percent::scale, row.sumMain->units());
}

SalesReportRow rowFrom(SalesReportVariant variant, Statement &st)
{
    SalesReportRow row;
    row.section = st.value(0).toInt();
    const SalesReportSection *s = section(variant, row.section);
    if (!s)
        return row;
    switch (s->style) {
    case St::Item:
        if (!st.value(1).isNull())
            row.goodId = st.value(1).toLongLong();
        row.name = st.value(2).toString();
        row.count = quantityOf(st.value(3));
        row.price = moneyOf(st.value(4));
        row.sum = moneyOf(st.value(5));
        if (s->columns != C::SumOnly)
            row.sumMain = moneyOf(st.value(6));
        if (s->columns == C::AllDiscount)
            setDiscount(row);
        break;
    case St::Subtotal:
        row.name = s->label;
        row.sum = moneyOf(st.value(5));
        if (s->paymentSign == 3)
            row.count = quantityOf(st.value(3));
        break;
    case St::MoneyTotal:
    case St::MoneyPart:
        row.name = s->label;
        row.sum = moneyOf(st.value(5)).value_or(Money());
        break;
    case St::SaleHeader:
    case St::ReturnHeader:
        row.name = s->label;
        break;
    case St::Separator:
        break;
    }
    return row;
}

QString withThousands(const QString &text)
{
    // "1234567.89" -> "1 234 567.89", the groups parted by a no-break space.
    const qsizetype point = text.indexOf(u'.');
    const qsizetype intEnd = point < 0 ? text.size() : point;
    const qsizetype intStart = text.startsWith(u'-') ? 1 : 0;
    QString out = text.mid(intEnd);
    for (qsizetype i = intEnd, n = 0; i > intStart; --i, ++n) {
        if (n > 0 && n % 3 == 0)
            out.prepend(QChar(0x00A0));
        out.prepend(text.at(i - 1));
    }
    return text.left(intStart) + out;
}

} // namespace

const QList<SalesReportSection> &sections(SalesReportVariant variant)
{
    static const QList<S> a = wholeCatalog();
    static const QList<S> b = groupSections(false);
    static const QList<S> c = groupSections(true);
    switch (variant) {
    case SalesReportVariant::WholeCatalog: return a;
    case SalesReportVariant::OneGroup: return b;
    case SalesReportVariant::GroupTree: break;
    }
    return c;
}

const SalesReportSection *section(SalesReportVariant variant, int code)
{
    for (const S &s : sections(variant)) {
        if (s.code == code)
            return &s;
    }
    return nullptr;
}

namespace {
// The texts of the six statements, made once.
QString statementOf(SalesReportVariant variant, bool fromSummary)
{
    using V = SalesReportVariant;
    static const QString texts[2][3] = {
        {buildStatement(V::WholeCatalog, false), buildStatement(V::OneGroup, false), buildStatement(V::GroupTree, false)},
        {buildStatement(V::WholeCatalog, true), buildStatement(V::OneGroup, true), buildStatement(V::GroupTree, true)}};
    const int index = variant == V::WholeCatalog ? 0 : variant == V::OneGroup ? 1 : 2;
    return texts[fromSummary ? 1 : 0][index];
}
} // namespace

QString statement(SalesReportVariant variant) { return statementOf(variant, false); }

QString summaryStatement(SalesReportVariant variant) { return statementOf(variant, true); }

QVariantList summaryDates(const QDate &from, const QDate &to)
{
    // Month by month: a whole month by its row; a month mostly inside the period by its row less
    // the days outside; a month mostly outside by the days inside. The months read by their rows
    // are always one run, and at most two runs of days are added and two taken away.
    QList<std::pair<QDate, QDate>> added, takenAway;
    QDate firstMonth, lastMonth;
    for (QDate month(from.year(), from.month(), 1); month.isValid() && month <= to; month = month.addMonths(1)) {
        const QDate end = month.addMonths(1).addDays(-1);
        const QDate a = std::max(from, month), b = std::min(to, end);
        if ((a == month && b == end) || 2 * (a.daysTo(b) + 1) > month.daysInMonth()) {
            if (!firstMonth.isValid())
                firstMonth = month;
            lastMonth = month;
            if (a > month)
                takenAway.append({month, a.addDays(-1)});
            if (b < end)
                takenAway.append({b.addDays(1), end});
        } else {
            added.append({a, b});
        }
    }
    const std::pair<QDate, QDate> none{to.addDays(1), to};
    while (added.size() < 2)
        added.append(none);
    while (takenAway.size() < 2)
        takenAway.append(none);
    if (!firstMonth.isValid()) {
        firstMonth = none.first;
        lastMonth = none.second;
    }
    return {added.at(0).first, added.at(0).second, added.at(1).first,     added.at(1).second,     firstMonth,
            lastMonth,         takenAway.at(0).first, takenAway.at(0).second, takenAway.at(1).first, takenAway.at(1).second};
}

QVariantList summaryValues(const SalesReportRequest &request)
{
    const QVariantList dates = summaryDates(request.from, request.to);
    switch (request.variant()) {
    case SalesReportVariant::WholeCatalog: return dates + QVariantList{request.from, request.to};
    case SalesReportVariant::OneGroup:
    case SalesReportVariant::GroupTree: break;
    }
    return QVariantList{request.groupId} + dates;
}

bool usesSummary(const SalesReportRequest &request, QSqlDatabase db)
{
    bool ok = false;
    return SalesSummary::isKept(db) && !SalesSummary::hasGaps(db, request.from, request.to, &ok) && ok;
}

QVariantList values(const SalesReportRequest &request)
{
    switch (request.variant()) {
    case SalesReportVariant::WholeCatalog: return {request.from, request.to, request.from, request.to};
    case SalesReportVariant::OneGroup: return {request.from, request.to, request.groupId};
    case SalesReportVariant::GroupTree: break;
    }
    return {request.groupId, request.from, request.to};
}

SalesReportOutcome build(const SalesReportRequest &request, QSqlDatabase db)
{
    SalesReportOutcome outcome;
    if (!request.from.isValid() || !request.to.isValid() || request.to < request.from) {
        outcome.message = Message::error(SalesReportTexts::BadPeriod);
        return outcome;
    }
    const SalesReportVariant variant = request.variant();
    // Whole days come from the summary the database keeps; the lines are read only when the
    // summary is not kept or cannot add up a day of the period.
    const bool summary = usesSummary(request, db);
    Statement st(summary ? summaryStatement(variant) : statement(variant), db);
    for (const QVariant &v : summary ? summaryValues(request) : values(request))
        st.bind(v);
    if (!st.select()) {
        outcome.message = Message::error(SalesReportTexts::Failed);
        return outcome;
    }
    while (st.next())
        outcome.rows.append(rowFrom(variant, st));
    st.query().finish();
    outcome.ok = true;
    return outcome;
}

QList<DailyTakings> dailyTakings(const SalesReportRequest &request, QSqlDatabase db, bool *ok)
{
    QList<DailyTakings> days;
    if (ok)
        *ok = false;
    if (!request.from.isValid() || !request.to.isValid() || request.to < request.from)
        return days;
    const SalesReportVariant variant = request.variant();
    QString sql;
    QVariantList bound;
    if (variant == SalesReportVariant::WholeCatalog) {
        sql = QStringLiteral("SELECT DOC_DATE_D, CAST(SUM(IIF(CT = 1, C + E, 0)) AS VARCHAR(24)), "
                             "CAST(SUM(IIF(CT = 2, C + E, 0)) AS VARCHAR(24)) FROM (SELECT DOC_DATE_D, DOC_CHECK_TYPE CT, ")
            + decimalOf(QStringLiteral("DOC_PAY_NAL"), 2) + QStringLiteral(" C, ") + decimalOf(QStringLiteral("DOC_PAY_EL"), 2)
            + QStringLiteral(" E FROM DOCUMENTS WHERE DOC_TYPE = 3 AND DOC_CHECK_TYPE IN (1, 2) AND DOC_DATE_D BETWEEN ? AND ?) X "
                             "GROUP BY DOC_DATE_D ORDER BY DOC_DATE_D");
        bound = {request.from, request.to};
    } else if (usesSummary(request, db)) {
        // The day rows of the summary alone: the whole period as the first run of days.
        sql = (variant == SalesReportVariant::GroupTree ? QStringLiteral("WITH RECURSIVE ") + GroupTreeCte + u','
                                                        : QStringLiteral("WITH"))
            + u' ' + summaryRows(variant)
            + QStringLiteral(" SELECT SS_DAY, CAST(SUM(IIF(SS_CHECK_TYPE = 1, SS_SUM, 0)) AS VARCHAR(24)), "
                             "CAST(SUM(IIF(SS_CHECK_TYPE = 2, SS_SUM, 0)) AS VARCHAR(24)) FROM SS")
            + summarySigns(variant) + QStringLiteral(" GROUP BY SS_DAY HAVING SUM(SS_LINES) > 0 ORDER BY SS_DAY");
        const QDate after = request.to.addDays(1);
        bound = {request.groupId, request.from, request.to, after, request.to, after, request.to,
                 after,           request.to,   after,      request.to};
    } else {
        sql = (variant == SalesReportVariant::GroupTree ? QStringLiteral("WITH RECURSIVE ") + GroupTreeCte + u' ' : QString())
            + QStringLiteral("SELECT DOC_DATE_D, CAST(SUM(IIF(CT = 1, S, 0)) AS VARCHAR(24)), CAST(SUM(IIF(CT = 2, S, 0)) AS VARCHAR(24)) "
                             "FROM (SELECT D.DOC_DATE_D, D.DOC_CHECK_TYPE CT, ROUND(")
            + decimalOf(QStringLiteral("DD.DD_GOOD_COUNT"), 3) + QStringLiteral(" * ")
            + decimalOf(QStringLiteral("DD.DD_GOOD_PRICE_CURRENT"), 2) + QStringLiteral(", 2) S") + linesFrom(variant)
            + QStringLiteral(") X GROUP BY DOC_DATE_D ORDER BY DOC_DATE_D");
        bound = values(request);
    }
    Statement st(sql, db);
    for (const QVariant &v : std::as_const(bound))
        st.bind(v);
    if (!st.select())
        return days;
    while (st.next()) {
        days.append({st.value(0).toDate(), moneyOf(st.value(1)).value_or(Money()),
                     moneyOf(st.value(2)).value_or(Money())});
    }
    st.query().finish();
    if (ok)
        *ok = true;
    return days;
}

QString cellText(SalesReportVariant variant, const SalesReportRow &row, int column)
{
    const SalesReportSection *s = section(variant, row.section);
    const bool thousands = variant == SalesReportVariant::GroupTree;
    const auto money = [thousands](const std::optional<Money> &m) {
        if (!m)
            return QString();
        return thousands ? withThousands(m->toText()) : m->toText();
    };
    const bool moneyRow = s && (s->style == St::MoneyTotal || s->style == St::MoneyPart);
    switch (column) {
    case 0: return row.goodId ? QString::number(*row.goodId) : QString();
    case 1: return row.name;
    case 2: return row.count ? row.count->toText() : QString();
    case 3: return money(row.price);
    case 4: return moneyRow ? money(row.sum.value_or(Money())) + u' ' : money(row.sum);
    case 5: return money(row.sumMain);
    case 6: return money(row.discount);
    case 7:
        if (!row.percent)
            return QString();
        return thousands ? withThousands(row.percent->toText()) : row.percent->toText();
    default: return QString();
    }
}

QByteArray toCsv(const SalesReportRequest &request, const QList<SalesReportRow> &rows)
{
    const auto field = [](QString text) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')) {
            text.replace(u'"', QStringLiteral("\"\""));
            text = u'"' + text + u'"';
        }
        return text;
    };
    const QString format = QStringLiteral("dd.MM.yyyy");
    QString out = QChar(0xFEFF) + SalesReportTexts::Caption + QStringLiteral(" за период с ")
                + request.from.toString(format) + QStringLiteral(" по ") + request.to.toString(format)
                + QStringLiteral("\r\n");
    QStringList titles;
    for (const QString &title : SalesReportTexts::columnTitles())
        titles << field(title);
    out += titles.join(u';') + QStringLiteral("\r\n");
    const auto number = [](const auto &value) { return value ? value->toText() : QString(); };
    for (const SalesReportRow &row : rows) {
        const QStringList cells = {row.goodId ? QString::number(*row.goodId) : QString(),
                                   field(row.name.trimmed()),
                                   number(row.count),
                                   number(row.price),
                                   number(row.sum),
                                   number(row.sumMain),
                                   number(row.discount),
                                   number(row.percent)};
        out += cells.join(u';') + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

} // namespace SalesReport
