#pragma once
// The sales report: the checks of a period summed in one statement whose rows carry a section
// code (money taken and returned by payment kind, then the goods sold and returned by the
// payment-method sign of their lines). The report covers the whole catalog, the goods directly
// in one group, or a group with all its subgroups; the section codes differ by that choice,
// and the grid draws each row by its section.
//
// Money is summed exactly: the texts of the check records become decimals in the database and
// Money here, never binary floating point. Every value (dates, group) is a bound parameter.
#include "db/money.h"
#include "db/prompt.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace SalesReportTexts {
inline const QString Caption = QStringLiteral("Отчет: продажи");
inline const QString BadPeriod = QStringLiteral("Неверно задан период   ");
inline const QString Building = QStringLiteral("Формирую отчет. Ждите...");
inline const QString WithSubgroups = QStringLiteral("включая подгруппы");
inline const QString PeriodFrom = QStringLiteral("За период с");
inline const QString PeriodTo = QStringLiteral("по");
inline const QString Build = QStringLiteral("сформировать");
inline const QString Close = QStringLiteral("ЗАКРЫТЬ");
inline const QString Failed = QStringLiteral("При формировании отчета произошла ошибка БД.    \r\nПопробуйте ещё раз.");
// The grid's column titles, in column order.
QStringList columnTitles();
} // namespace SalesReportTexts

enum class SalesReportVariant {
    WholeCatalog, // the root with its subgroups: every check line, and the money of the checks
    OneGroup,     // the goods directly in one group (the root: the goods outside any group)
    GroupTree,    // a group with all its subgroups
};

struct SalesReportRequest {
    QDate from;
    QDate to;
    int groupId = 0;          // 0: the root "Номенклатура"
    bool withSubgroups = true;

    SalesReportVariant variant() const;
};

// How the grid draws a row of a section.
enum class SectionStyle {
    Item,           // a good: drawn as it is
    MoneyTotal,     // "ПРИХОД (нал + безнал)" green / "ВОЗВРАТ ПРИХОДА" red, bold italic
    MoneyPart,      // "нал  ", "безнал  ", "предоплатой  ": label and sum right-aligned in blue
    SaleHeader,     // " По чекам 'ПРИХОД':" green italic
    ReturnHeader,   // " По чекам 'ВОЗВРАТ ПРИХОДА':" red italic
    Subtotal,       // label right-aligned in blue, sum blue bold
    Separator,      // an empty row
};

// Where the rows of a section come from.
enum class SectionSource {
    Money,   // the payments of the checks (whole catalog only); the row is always there
    Lines,   // the check lines: items and their subtotal, or a separator / header present
             // when the check type has lines
    Always,  // a header or separator present whatever the period holds
};

// Which columns an item row of a section fills beyond id, name, quantity and price.
enum class ItemColumns { SumOnly, WithSumMain, AllDiscount };

struct SalesReportSection {
    int code = 0;
    SectionStyle style = SectionStyle::Item;
    QString label;                          // the name column of a row that is not a good
    ItemColumns columns = ItemColumns::SumOnly;
    SectionSource source = SectionSource::Lines;
    int checkType = 0;                      // 1 sale, 2 return of sale (lines and money)
    int paymentSign = 0;                    // 1..4 for items and subtotals, 0 otherwise
};

// A discount in percent, with the 2 decimals it is shown with.
using Percent = Fixed<2>;

struct SalesReportRow {
    int section = 0;
    std::optional<qint64> goodId;
    QString name;
    std::optional<Quantity> count;   // the advance rows count lines here (whole numbers)
    std::optional<Money> price;
    std::optional<Money> sum;
    std::optional<Money> sumMain;
    std::optional<Money> discount;   // empty when there is none
    std::optional<Percent> percent;  // empty without discount

    bool operator==(const SalesReportRow &) const = default;
};

// The money taken or given back on one day (for the chart beside the grid).
struct DailyTakings {
    QDate day;
    Money sales;
    Money returns;
    bool operator==(const DailyTakings &) const = default;
};

struct SalesReportOutcome {
    bool ok = false;
    Message message;                 // the refusal or failure to show; empty on success
    QList<SalesReportRow> rows;
};

namespace SalesReport {

// The sections of a variant in code order.
const QList<SalesReportSection> &sections(SalesReportVariant variant);
// The section of a code in a variant; nullptr for an unknown code.
const SalesReportSection *section(SalesReportVariant variant, int code);

// The statement of a variant; its values in binding order come from values().
QString statement(SalesReportVariant variant);
QVariantList values(const SalesReportRequest &request);
// The same report from the per-day and per-month sales summary (db/salessummary.h), with its
// values; build() uses it whenever the summary is kept and has no gap in the period.
QString summaryStatement(SalesReportVariant variant);
QVariantList summaryValues(const SalesReportRequest &request);
// The summary's date ranges of a period, five pairs: two runs of days added, the run of months
// read by their month rows (by first days), two runs of days taken away (the days outside the
// period of a month read whole). An empty run has its start after its end.
QVariantList summaryDates(const QDate &from, const QDate &to);
bool usesSummary(const SalesReportRequest &request, QSqlDatabase db);

// The whole report. A period that ends before it starts is refused with its message.
SalesReportOutcome build(const SalesReportRequest &request, QSqlDatabase db);

// The money of the period's checks per day: what the report counts for the choice (check
// payments for the whole catalog, line sums of the chosen goods otherwise). Days without
// checks are left out. Empty (and *ok false) when the statement failed.
QList<DailyTakings> dailyTakings(const SalesReportRequest &request, QSqlDatabase db, bool *ok = nullptr);

// The report as CSV: a title line with the period, the column titles, every row as shown
// (labels, numbers with a point), separated by ";" with CR LF line ends, UTF-8 with a BOM so
// that spreadsheet programs read it right.
QByteArray toCsv(const SalesReportRequest &request, const QList<SalesReportRow> &rows);

// A cell as the grid shows it (column 0..7: id, name, quantity, price, sum, sum without
// discount, discount, percent). Money of a group with subgroups gets thousands separators.
QString cellText(SalesReportVariant variant, const SalesReportRow &row, int column);

} // namespace SalesReport
