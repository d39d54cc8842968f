#include "app/commandline.h"
#include "app/datamodule.h"
#include "app/startup.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tirel"));
    QApplication::setApplicationVersion(QStringLiteral(TIREL_VERSION));

    const CommandLine cl = CommandLine::parse(QApplication::arguments());
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!cl.error.isEmpty()) {
        err << cl.error << "\nИспользование: tirel [--init-db [--demo]] [--data-dir DIR] [--version]\n";
        return 2;
    }
    if (cl.version) {
        out << "tirel " << TIREL_VERSION << "\n";
        return 0;
    }
    DataModule data(cl.dataDir.isEmpty() ? DataModule::executableDir() : cl.dataDir);
    if (cl.initDb)
        return Startup::initDatabase(data, cl.demo, out, err);
    return Startup::runProgram(data);
}
