#pragma once
// The two ways the process runs: preparing the database from the command line, or the program.
#include <QTextStream>

class DataModule;

namespace Startup {

// Creates the database when missing, brings it to the current schema, optionally fills the
// demo catalog; prints where the file is. Returns the process exit code.
int initDatabase(DataModule &data, bool demo, QTextStream &out, QTextStream &err);

// Sets the password of the restricted service login (an empty one removes that login).
int setServicePassword(DataModule &data, const QString &password, QTextStream &out, QTextStream &err);

// Opens (or creates) the database and runs the windows until the program ends.
int runProgram(DataModule &data);

} // namespace Startup
