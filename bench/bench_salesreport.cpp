// The sales report over a month of 100,000 checks with 1,000,000 lines (5,000 goods in 100
// groups; sales and returns, every payment-method sign, discounts, weighed goods): from
// "сформировать" to the filled grid model, for the whole catalog and for a group with its
// subgroups. The data is made by the database itself in one block.
#include "db/datamodule.h"
#include "db/salessummary.h"
#include "db/statement.h"
#include "backoffice/salesreport.h"
#include "backoffice/ui/salesreportmodel.h"
#include "benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int Runs = 5;

const char *const FillGoods = R"SQL(EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
BEGIN
  WHILE (i <= 100) DO BEGIN
    INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP)
      VALUES (:i, 'Группа ' || :i, 0, IIF(:i > 10, MOD(:i, 10) + 1, 0));
    i = i + 1;
  END
  i = 1;
  WHILE (i <= 5000) DO BEGIN
    INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_ISGOOD, GOOD_PARENTGROUP, GOOD_EDIZM, GOOD_W)
      VALUES (:i + 100, 'Товар номер ' || :i, CAST(10 + MOD(:i, 500) AS VARCHAR(10)) || '.50', 1, MOD(:i, 100) + 1, 'шт', 'нет');
    i = i + 1;
  END
END)SQL";

// 100,000 checks over March 2024, 10 lines each; every 50th a return, every 11th paid by
// another sign than full payment; every 4th line discounted, every 5th weighed.
const char *const FillChecks = R"SQL(EXECUTE BLOCK AS
DECLARE d INTEGER = 1;
DECLARE l INTEGER;
DECLARE g INTEGER;
DECLARE ct INTEGER;
DECLARE doc INTEGER;
BEGIN
  WHILE (d <= 100000) DO BEGIN
    ct = IIF(MOD(d, 50) = 0, 2, 1);
    INSERT INTO DOCUMENTS (DOC_TYPE, DOC_CHECK_TYPE, DOC_NUMBER, DOC_DATE_D, DOC_TIME_T, DOC_PAY_NAL, DOC_PAY_EL, DOC_PAY_ADVANCE)
      VALUES (3, :ct, :d, DATEADD(MOD(:d, 31) DAY TO DATE '2024-03-01'), TIME '12:00:00', '100.00',
              IIF(MOD(:d, 3) = 0, '50.25', '0.00'), IIF(MOD(:d, 7) = 0, '10.00', NULL))
      RETURNING DOC_ID INTO :doc;
    l = 0;
    WHILE (l < 10) DO BEGIN
      g = MOD(:d * 7 + :l * 131, 5000) + 1;
      INSERT INTO DOCUMENTS_DETAIL (DD_DOC_ID, DD_GOOD_ID, DD_GOOD_NAME, DD_GOOD_TYPE, DD_GOOD_PRICE_MAIN,
          DD_GOOD_PRICE_CURRENT, DD_GOOD_COUNT, DD_GOOD_PAYTYPE)
        VALUES (:doc, :g + 100, 'Товар номер ' || :g, '1', CAST(10 + MOD(:g, 500) AS VARCHAR(10)) || '.50',
          IIF(MOD(:l, 4) = 0, CAST(9 + MOD(:g, 500) AS VARCHAR(10)) || '.45', CAST(10 + MOD(:g, 500) AS VARCHAR(10)) || '.50'),
          IIF(MOD(:l, 5) = 0, '0.' || CAST(100 + MOD(:d, 900) AS VARCHAR(3)), CAST(1 + MOD(:l, 3) AS VARCHAR(2))),
          IIF(MOD(:d, 11) = 0, 1 + MOD(:l, 3), 4));
      l = l + 1;
    END
    d = d + 1;
  END
END)SQL";

} // namespace

int main(int argc, char **argv)
{
    Bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // Given a folder, the database is made and kept there (to look at the plans afterwards).
    QTemporaryDir temp;
    const QString folder = Bench::keptFolder(argc, argv, temp, out);
    if (folder.isEmpty())
        return 1;
    DataModule data(folder);
    QString error;
    if (!data.create(&error) || !data.setForcedWrites(data.filePath(), false, &error) || !data.open(&error)) {
        out << "cannot create the database: " << error << "\n";
        return 1;
    }
    QSqlDatabase db = data.db();
    QElapsedTimer timer;
    timer.start();
    Statement goods(QString::fromUtf8(FillGoods), db);
    Statement checks(QString::fromUtf8(FillChecks), db);
    if (!goods.exec() || !checks.exec()) {
        out << "cannot fill the checks: " << goods.error() << checks.error() << "\n";
        return 1;
    }
    out << "fill_checks ms=" << timer.elapsed() << " lines="
        << Statement(QStringLiteral("SELECT COUNT(*) FROM DOCUMENTS_DETAIL"), db).scalar().toInt() << "\n";
    out.flush();

    const auto measure = [&](const SalesReportRequest &request, int *rows) {
        return Bench::medianMs(Runs, [&](int) {
            SalesReportModel model;
            const SalesReportOutcome outcome = SalesReport::build(request, db);
            model.setReport(request.variant(), outcome.rows);
            *rows = model.rowCount();
        });
    };
    int rows = 0;
    const double whole = measure({QDate(2024, 3, 1), QDate(2024, 3, 31), 0, true}, &rows);
    out << "report_1m_lines median_ms=" << qRound(whole) << " rows=" << rows << "\n";
    out.flush();
    const double group = measure({QDate(2024, 3, 1), QDate(2024, 3, 31), 1, true}, &rows);
    out << "report_1m_lines_group median_ms=" << qRound(group) << " rows=" << rows << "\n";
    // Days rather than a whole month: the summary's day rows.
    const double days = measure({QDate(2024, 3, 2), QDate(2024, 3, 30), 0, true}, &rows);
    out << "report_1m_lines_days median_ms=" << qRound(days) << " rows=" << rows << "\n";
    out.flush();

    // What the upgrade does once for a database of older checks: the summary filled from the
    // lines in one transaction.
    timer.restart();
    QString fillError;
    const bool filled = SalesSummary::fillAndKeep(db, &fillError);
    out << "summary_fill_1m_lines ms=" << timer.elapsed() << (filled ? "" : " failed: ") << fillError << "\n";
    // The same report from the lines themselves (the summary marked unusable for the month), once.
    {
        Transaction tr(db);
        Statement(QStringLiteral("INSERT INTO SALES_SUMMARY_GAPS (SSG_DAY) VALUES (DATE '2024-03-15')"), db).exec();
        timer.restart();
        const SalesReportOutcome outcome = SalesReport::build({QDate(2024, 3, 1), QDate(2024, 3, 31), 0, true}, db);
        out << "report_1m_lines_from_lines ms=" << timer.elapsed() << " rows=" << outcome.rows.size() << "\n";
    }
    return 0;
}
