#pragma once
// Loading the catalog from an exchange file and unloading it to one, in the ATOL format and
// in CSV, without windows: the windows, the command line and the tests run the same code.
//
// A load is one transaction: it is committed only at the end of the file, so the catalog is
// either as it was (a fault in the file, a stop, a database failure) or holds the whole file
// but for the lines it passed over, which the result counts and lists with their reasons. An
// unload writes a temporary file that takes its name only when it is complete.
#include "catalog/exchange/exchangeoutcome.h"

#include <QSqlDatabase>
#include <QString>

class Prompt;

namespace AtolExchange {

// Whether the catalog can be unloaded at all (asked before the file is chosen): the refusal,
// or an empty message.
Message unloadRefusal(QSqlDatabase db);
ExchangeOutcome load(QSqlDatabase db, const QString &path, ExchangeMonitor &monitor);
ExchangeOutcome unload(QSqlDatabase db, const QString &path, ExchangeMonitor &monitor);

} // namespace AtolExchange

namespace CsvExchange {

// The group of a CSV load receives new goods and limits the updates to its own goods (0, the
// root: no limit); the group of an unload is the one whose goods are written (0: all goods).
// A line whose code is a group's asks the prompt whether to go on without it; a stop request
// asks whether to stop.
ExchangeOutcome load(QSqlDatabase db, const QString &path, int group, Prompt &prompt, ExchangeMonitor &monitor);

struct UnloadOptions {
    bool header = true; // the line of field names and an empty line first
    bool words = true;  // codes as words ("весовой", "кг", "20%") rather than numbers
};
Message unloadRefusal(QSqlDatabase db, int group);
ExchangeOutcome unload(QSqlDatabase db, const QString &path, int group, const UnloadOptions &options, Prompt &prompt,
                       ExchangeMonitor &monitor);

} // namespace CsvExchange
