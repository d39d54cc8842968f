#include "app/commandline.h"

#include "marking/markcode.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextStream>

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
        else if (a == QLatin1String("--parse-mark")) {
            bool ok = false;
            if (i + 2 < arguments.size())
                cl.markType = arguments.at(i + 1).toInt(&ok);
            if (!ok) {
                cl.error = QStringLiteral("--parse-mark: нужны тип маркировки (число) и код");
                break;
            }
            cl.parseMark = true;
            cl.markCode = arguments.at(i + 2);
            i += 2;
        } else if (a == QLatin1String("--load-goods") && i + 1 < arguments.size())
            cl.loadGoods = arguments.at(++i);
        else if (a == QLatin1String("--unload-goods") && i + 1 < arguments.size())
            cl.unloadGoods = arguments.at(++i);
        else if (a == QLatin1String("--format") && i + 1 < arguments.size()) {
            cl.goodsFormat = arguments.at(++i).toLower();
            if (cl.goodsFormat != QLatin1String("atol") && cl.goodsFormat != QLatin1String("csv"))
                cl.error = QStringLiteral("--format: atol или csv");
        } else if (a == QLatin1String("--data-dir") && i + 1 < arguments.size())
            cl.dataDir = arguments.at(++i);
        else if (a == QLatin1String("--server") && i + 1 < arguments.size())
            cl.server = arguments.at(++i);
        else if (a == QLatin1String("--database") && i + 1 < arguments.size())
            cl.database = arguments.at(++i);
        else if (a.startsWith(QLatin1String("--data-dir=")))
            cl.dataDir = a.mid(11);
        else if (a.startsWith(QLatin1String("-platform")) || a.startsWith(QLatin1String("-style")))
            ++i; // Qt's own options, already taken by QApplication
        else
            cl.error = QStringLiteral("Неизвестный параметр: %1").arg(a);
    }
    if (cl.error.isEmpty() && (!cl.server.isEmpty() || !cl.database.isEmpty())
        && (!cl.initDb || cl.server.isEmpty() || cl.database.isEmpty()))
        cl.error = QStringLiteral("--server и --database задаются вместе и только с --init-db");
    return cl;
}

QString markCodeAsScanned(const QString &typed)
{
    static const QRegularExpression separator(QStringLiteral("<GS>|\\\\x1d|\\x{1d}"),
                                              QRegularExpression::CaseInsensitiveOption);
    return QString(typed).remove(separator);
}

int runParseMark(const CommandLine &cl, QTextStream &out)
{
    const auto parts = parseMarkCodeParts(markCodeAsScanned(cl.markCode), cl.markType);
    if (!parts) {
        out << "null\n";
        return 1;
    }
    out << QJsonDocument(parts->toJson(cl.markType & 0xff)).toJson(QJsonDocument::Compact) << "\n";
    return 0;
}
