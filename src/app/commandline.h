#pragma once
#include <QString>
#include <QStringList>

struct CommandLine {
    bool initDb = false;
    bool demo = false;
    bool version = false;
    bool setServicePassword = false; // the password itself comes on standard input
    QString dataDir; // empty: the folder of the executable
    QString error;

    static CommandLine parse(const QStringList &arguments);
};
