#include "app/startup.h"

#include "app/datamodule.h"
#include "app/demodata.h"
#include "app/messages.h"
#include "db/schemaupgrade.h"
#include "sales/tfmreg.h"
#include "users/logingate.h"

#include <QApplication>

namespace Startup {

int initDatabase(DataModule &data, bool demo, QTextStream &out, QTextStream &err)
{
    QString error;
    const bool existed = data.fileExists();
    if (!data.openOrCreate(&error)) {
        err << "Не удалось подготовить базу данных " << data.filePath() << ":\n" << error << "\n";
        return 1;
    }
    // A file created just now was brought to the full schema while it was built.
    SchemaUpgrade upgrade(data.db());
    if (existed && !upgrade.run())
        err << "Не все шаги обновления схемы выполнены, см. " << upgrade.logPath() << "\n";
    if (demo && !DemoData::fill(data.db())) {
        err << "Не удалось заполнить демонстрационный каталог\n";
        return 1;
    }
    out << (existed ? "База данных обновлена: " : "База данных создана: ") << data.filePath() << "\n";
    return 0;
}

int runProgram(DataModule &data)
{
    QString error;
    if (!data.openOrCreate(&error)) {
        Messages::error(QStringLiteral("Не удалось открыть базу данных:\r\n%1").arg(error));
        return 1;
    }
    // Nobody reaches the sales screen without logging in.
    if (!LoginGate::run())
        return 0;
    TfmReg window(nullptr, data.db());
    window.showMaximized();
    return QApplication::exec();
}

} // namespace Startup
