// A till in a child process, for the tests that kill it at chosen moments of a sale: it opens the
// database of --data-dir like the program, settles what an earlier run left (--recover), sells
// the sample sale on the emulated register (--sell) and reports on standard output. The register
// ($TIREL_KKT_DIR) is told by its own fault settings where to kill the process; the record
// writer kills it right after a chosen commit (--kill-after-commits N).
//
//   --close-db        the database connection is gone before the print (the record waits)
//   --retry           questions are answered Yes once (the state question: ask the register again)
//   --die             SIGKILL at the end instead of a normal exit
//   --stay            wait in the event loop until SIGTERM or SIGINT ends the process
//   --sell-count N    sells the sample sale N times, one check after another, writing waiting
//                     records whenever the database answers again; at the end waits (up to
//                     a minute) for the last of them and reports "SOLD <printed> PENDING <left> KEPT <n>",
//                     n the sales after which a record was waiting
//   --stop-file F     with --sell-count: stops selling once the file F exists
#include "db/datamodule.h"
#include "ui/messages.h"
#include "app/startup.h"
#include "app/terminationsignals.h"
#include "fiscal/checkprint.h"
#include "fiscal/checkreconcile.h"
#include "fiscal/fiscaldriver.h"
#include "fiscal/pendingrecords.h"
#include "sales/currentcheck.h"
#include "samplesale.h"
#include "boxprompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTextStream>

#include <csignal>
#include <unistd.h>

namespace {

QString stateName(CheckPrinter::State state)
{
    switch (state) {
    case CheckPrinter::Printed: return QStringLiteral("printed");
    case CheckPrinter::Unresolved: return QStringLiteral("unresolved");
    case CheckPrinter::NotPrinted: break;
    }
    return QStringLiteral("notprinted");
}

QString oneLine(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String(" | ")).simplified();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto value = [&](const char *name) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    const auto flag = [&](const char *name) { return args.contains(QLatin1String(name)); };
    QTextStream out(stdout);

    TerminationSignals termination;
    Startup::endOnSignals(termination);
    QObject::connect(&termination, &TerminationSignals::received, [&out](int signalNumber) {
        out << "SIGNAL " << signalNumber << Qt::endl;
    });
    bool retry = flag("--retry");
    Messages::setAnswerer([&out, &retry](Messages::Kind kind, const QString &text) {
        out << "MESSAGE " << int(kind) << ' ' << oneLine(text) << Qt::endl;
        const bool yes = retry && kind == Messages::Kind::Question;
        retry = false;
        return yes;
    });

    DataModule data(value("--data-dir"));
    const OpenOutcome opened = data.openChecked();
    termination.install();
    if (!opened.ok()) {
        out << "DATABASE " << opened.detail << Qt::endl;
        return 3;
    }
    DriverSlot slot;
    const Session session{&data, &slot, nullptr};
    FiscalDriver *driver = slot.get();
    if (!driver) {
        out << "NO DRIVER" << Qt::endl;
        return 3;
    }
    const int killAfter = value("--kill-after-commits").toInt();
    int commits = 0;
    const CheckRecordWriter::Writer writer = [&](const CheckRecord &record, QSqlDatabase db) {
        const CheckRecordWriter::Result result = CheckRecordWriter::write(record, db);
        if (result.outcome == CheckRecordWriter::Outcome::Written && ++commits == killAfter)
            ::kill(::getpid(), SIGKILL);
        return result;
    };

    if (flag("--recover")) {
        const CheckRecovery::StartOutcome recovered = CheckRecovery::recover(driver, CheckFiles::in(data.dbDir()), data.db(), true, writer);
        out << "RECOVERY " << int(recovered.reconciliation.outcome) << " written " << recovered.written
            << " remaining " << recovered.remaining << Qt::endl;
        if (!recovered.text.isEmpty())
            out << "REPORT " << oneLine(recovered.text) << Qt::endl;
    }
    if (flag("--sell")) {
        CurrentCheck check;
        SampleSale::compose(check);
        SampleSale::settle(check);
        if (flag("--close-db"))
            data.close();
        CheckPrinter printer(boxPrompt(), session);
        printer.setRecordWriter(writer);
        const CheckPrinter::State state = printer.print(SampleSale::job(check, SampleSale::money("200.00")));
        out << "STATE " << stateName(state) << Qt::endl;
    }
    if (const int count = value("--sell-count").toInt(); count > 0) {
        int printed = 0, kept = 0;
        const CheckFiles files = CheckFiles::in(data.dbDir());
        const QString stopFile = value("--stop-file");
        const auto toldToStop = [&] { return !stopFile.isEmpty() && QFile::exists(stopFile); };
        const auto settlePending = [&] {
            if (PendingRecords::count(files.pendingFolder) > 0 && data.reconnect())
                PendingRecords::replay(files, data.db(), writer);
            return PendingRecords::count(files.pendingFolder);
        };
        for (int i = 0; i < count && !toldToStop(); ++i) {
            settlePending();
            CurrentCheck check;
            SampleSale::compose(check);
            SampleSale::settle(check);
            CheckPrinter printer(boxPrompt(), session);
            printer.setRecordWriter(writer);
            if (printer.print(SampleSale::job(check, SampleSale::money("200.00"))) == CheckPrinter::Printed)
                ++printed;
            if (PendingRecords::count(files.pendingFolder) > 0)
                ++kept;
        }
        QElapsedTimer waited;
        waited.start();
        int left = settlePending();
        while (left > 0 && waited.elapsed() < 60000) {
            QThread::msleep(200);
            left = settlePending();
        }
        out << "SOLD " << printed << " PENDING " << left << " KEPT " << kept << Qt::endl;
    }
    if (flag("--die"))
        ::kill(::getpid(), SIGKILL);
    if (flag("--stay"))
        return QCoreApplication::exec();
    return 0;
}
