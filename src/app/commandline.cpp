#include "app/commandline.h"

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine cl;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--init-db"))
            cl.initDb = true;
        else if (a == QLatin1String("--demo"))
            cl.demo = true;
        else if (a == QLatin1String("--set-service-password"))
            cl.setServicePassword = true;
        else if (a == QLatin1String("--version"))
            cl.version = true;
        else if (a == QLatin1String("--data-dir") && i + 1 < arguments.size())
            cl.dataDir = arguments.at(++i);
        else if (a.startsWith(QLatin1String("--data-dir=")))
            cl.dataDir = a.mid(11);
        else if (a.startsWith(QLatin1String("-platform")) || a.startsWith(QLatin1String("-style")))
            ++i; // Qt's own options, already taken by QApplication
        else
            cl.error = QStringLiteral("Неизвестный параметр: %1").arg(a);
    }
    return cl;
}
