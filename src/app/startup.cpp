#include "app/startup.h"

#include "app/datamodule.h"
#include "app/messages.h"
#include "db/schemaupgrade.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace Startup {

int initDatabase(DataModule &data, bool demo, QTextStream &out, QTextStream &err)
{
    QString error;
    const bool existed = data.fileExists();
    if (!data.openOrCreate(&error)) {
        err << "Не удалось подготовить базу данных " << data.filePath() << ":\n" << error << "\n";
        return 1;
    }
    SchemaUpgrade upgrade(data.db());
    if (!upgrade.run())
        err << "Не все шаги обновления схемы выполнены, см. " << upgrade.logPath() << "\n";
    Q_UNUSED(demo);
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
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Тирел-А")));
    window.show();
    return QApplication::exec();
}

} // namespace Startup
