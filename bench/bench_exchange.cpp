// The goods exchange over 100,000 goods with 200,000 barcodes in a real database: loading an
// ATOL file and a CSV file of them, each into a new database, against a plain prepared INSERT
// of the same rows into the same tables (load_ratio: load time / insert time), and unloading
// 100,000 goods in both formats. The longest pause between two progress calls tells how long
// a window would wait for its events during the run. The unloads also print the processor time
// they took (cpu_ms), which a busy machine stretches less than the clock. With --unloads only
// the catalog is made and unloaded.
#include "db/statement.h"
#include "benchsupport.h"
#include "catalog/exchange/atolformat.h"
#include "catalog/exchange/csvformat.h"
#include "catalog/exchange/goodsexchange.h"
#include "db/ansi.h"
#include "recordingprompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <ctime>

namespace {

constexpr int GoodCount = 100000;
constexpr int BarcodesPerGood = 2;

const QStringList nouns = {"Молоко", "Кефир", "Сыр", "Творог", "Масло", "Хлеб", "Печенье", "Чай", "Кофе", "Сок",
                           "Вода", "Колбаса", "Рыба", "Крупа", "Мыло", "Шампунь", "Носки", "Батарейки"};
const QStringList adjectives = {"классический", "домашний", "отборный", "свежий", "деревенский", "детский",
                                "особый", "премиум", "эконом", "золотой", "ароматный", "нежный"};

GoodRecord goodAt(int i)
{
    GoodRecord g;
    g.id = i + 1;
    g.name = nouns.at(i % nouns.size()) + u' ' + adjectives.at((i / nouns.size()) % adjectives.size())
           + QStringLiteral(" %1").arg(i % 997);
    g.price = QStringLiteral("%1.%2").arg(10 + i % 2000).arg(i % 100, 2, 10, QLatin1Char('0'));
    g.w = i % 5 == 0 ? QStringLiteral("да") : QStringLiteral("нет");
    g.type = QStringLiteral("Т");
    g.unitCode = i % 5 == 0 ? 11 : 0;
    g.unitText = i % 5 == 0 ? QStringLiteral("кг") : QStringLiteral("шт");
    g.nalog = QString::number(1 + i % 12);
    g.markType = 0;
    return g;
}

QStringList barcodesAt(int i)
{
    QStringList list;
    for (int b = 0; b < BarcodesPerGood; ++b)
        list << QString::number(4600000000000LL + qint64(i) * BarcodesPerGood + b);
    return list;
}

bool writeFile(const QString &path, const QStringList &header, const std::function<QString(int)> &line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &h : header)
        file.write(Ansi::encode(h) + "\r\n");
    for (int i = 0; i < GoodCount; ++i)
        file.write(Ansi::encode(line(i)) + "\r\n");
    return true;
}

// The plain insert of the same rows: two statements prepared once, one transaction.
bool rawInsert(QSqlDatabase db, QTextStream &out)
{
    Transaction tr(db);
    QSqlQuery goods(db);
    QSqlQuery barcodes(db);
    goods.prepare(QStringLiteral("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_EDIZM, "
                                 "GOOD_EDIZM_FFD, GOOD_NALOG, GOOD_ISGOOD, GOOD_PARENTGROUP, GOOD_COUNTRY_CODE, "
                                 "GOOD_MARKTYPE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 0, NULL, ?)"));
    barcodes.prepare(QStringLiteral("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (?, ?, '1')"));
    for (int i = 0; i < GoodCount; ++i) {
        const GoodRecord g = goodAt(i);
        for (const QVariant &v : {QVariant(g.id), QVariant(g.name), QVariant(g.price), QVariant(g.w), QVariant(g.type),
                                  QVariant(g.unitText), QVariant(*g.unitCode), QVariant(g.nalog), QVariant(g.markType)})
            goods.addBindValue(v);
        if (!goods.exec()) {
            out << "insert failed: " << goods.lastError().text() << "\n";
            return false;
        }
        for (const QString &code : barcodesAt(i)) {
            barcodes.addBindValue(g.id);
            barcodes.addBindValue(code);
            if (!barcodes.exec())
                return false;
        }
    }
    return tr.commit();
}

// Measures the longest time between two progress calls.
class PauseMeter : public ExchangeMonitor {
public:
    bool progress(const ExchangeCounts &) override
    {
        if (m_timer.isValid())
            longest = qMax(longest, m_timer.nsecsElapsed() / 1e6);
        m_timer.start();
        return false;
    }
    double longest = 0;

private:
    QElapsedTimer m_timer;
};

int count(QSqlDatabase db, const char *sql) { return Statement(QString::fromLatin1(sql), db).scalar().toInt(); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const bool unloadsOnly = app.arguments().contains(QStringLiteral("--unloads"));
    QTemporaryDir files;
    const QString atolPath = files.filePath(QStringLiteral("goods.txt"));
    const QString csvPath = files.filePath(QStringLiteral("goods.csv"));
    if (!writeFile(atolPath, AtolFormat::header(), [](int i) { return AtolFormat::record(goodAt(i), barcodesAt(i)); })
        || !writeFile(csvPath, {}, [](int i) { return CsvFormat::record(goodAt(i), barcodesAt(i), true); })) {
        out << "cannot write the files\n";
        return 1;
    }

    // Rounds of the plain insert and the two loads, each into a new database; the medians are
    // compared, so that a busier moment of the machine weighs on all three alike.
    const int rounds = unloadsOnly ? 1 : 3;
    RecordingPrompt prompt;
    Bench::Database raw; // kept: the unloads read it
    QList<double> rawTimes;
    QList<double> atolTimes;
    QList<double> csvTimes;
    double atolPause = 0;
    double csvPause = 0;
    bool loadsOk = true;
    auto timed = [&out](const std::function<bool(QSqlDatabase)> &run, Bench::Database &data, QList<double> &times) {
        if (!data.open(out))
            return false;
        QElapsedTimer timer;
        timer.start();
        const bool ok = run(data.db());
        times.append(timer.nsecsElapsed() / 1e6);
        return ok;
    };
    auto loaded = [](QSqlDatabase db) {
        return count(db, "SELECT COUNT(*) FROM GOODS") == GoodCount
            && count(db, "SELECT COUNT(*) FROM GOODS_BARCODE") == GoodCount * BarcodesPerGood;
    };
    for (int round = 0; round < rounds; ++round) {
        Bench::Database rawRound;
        Bench::Database &rawData = round == 0 ? raw : rawRound;
        if (!timed([&out](QSqlDatabase db) { return rawInsert(db, out); }, rawData, rawTimes))
            return 1;
        if (unloadsOnly)
            break;
        Bench::Database atolData;
        PauseMeter atolMeter;
        loadsOk = timed([&](QSqlDatabase db) { return AtolExchange::load(db, atolPath, atolMeter).done(); }, atolData,
                        atolTimes)
               && loaded(atolData.db()) && loadsOk;
        atolPause = qMax(atolPause, atolMeter.longest);
        Bench::Database csvData;
        PauseMeter csvMeter;
        loadsOk = timed([&](QSqlDatabase db) { return CsvExchange::load(db, csvPath, 0, prompt, csvMeter).done(); },
                        csvData, csvTimes)
               && loaded(csvData.db()) && loadsOk;
        csvPause = qMax(csvPause, csvMeter.longest);
        out << "round " << round + 1 << ": raw_insert ms=" << rawTimes.last() << " load_atol ms=" << atolTimes.last()
            << " load_csv ms=" << csvTimes.last() << "\n";
        out.flush();
    }
    auto median = [](QList<double> times) {
        std::sort(times.begin(), times.end());
        return times.at(times.size() / 2);
    };
    const double rawMs = median(rawTimes);
    if (!unloadsOnly) {
        out << "exchange_raw_insert median_ms=" << rawMs << "\n";
        out << "exchange_load_atol median_ms=" << median(atolTimes) << "\n";
        out << "exchange_load_atol load_ratio=" << QString::number(median(atolTimes) / rawMs, 'f', 2) << "\n";
        out << "exchange_load_atol_longest_pause_ms=" << QString::number(atolPause, 'f', 1) << "\n";
        out << "exchange_load_csv median_ms=" << median(csvTimes) << "\n";
        out << "exchange_load_csv load_ratio=" << QString::number(median(csvTimes) / rawMs, 'f', 2) << "\n";
        out << "exchange_load_csv_longest_pause_ms=" << QString::number(csvPause, 'f', 1) << "\n";
    }
    out.flush();

    // The unloads read the catalog the raw insert made.
    const int runs = 3;
    bool unloaded = true;
    double unloadPause = 0;
    auto unloadTimes = [&](const char *name, const std::function<bool(ExchangeMonitor &)> &run) {
        QList<double> cpu;
        const double ms = Bench::medianMs(runs, [&](int) {
            PauseMeter meter; // each run on its own: the time between runs is no pause
            const std::clock_t start = std::clock();
            unloaded = run(meter) && unloaded;
            unloadPause = qMax(unloadPause, meter.longest);
            cpu.append(double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC);
        });
        out << name << " median_ms=" << ms << " cpu_ms=" << QString::number(median(cpu), 'f', 0) << "\n";
        out.flush();
    };
    unloadTimes("exchange_unload_atol", [&](ExchangeMonitor &meter) {
        return AtolExchange::unload(raw.db(), files.filePath(QStringLiteral("out.txt")), meter).done();
    });
    unloadTimes("exchange_unload_csv", [&](ExchangeMonitor &meter) {
        return CsvExchange::unload(raw.db(), files.filePath(QStringLiteral("out.csv")), 0, {}, prompt, meter).done();
    });
    out << "exchange_unload_longest_pause_ms=" << QString::number(unloadPause, 'f', 1) << "\n";
    return loadsOk && unloaded ? 0 : 1;
}
