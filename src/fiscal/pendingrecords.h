#pragma once
// Printed checks whose database record could not be written. A check on paper must never be
// missing from the database, so its complete record waits in a file of its own in
// <database folder>/pending/ until it is written: at the next start and from the menu.
// Each file is removed only after its record was committed (or found already present),
// so a replay interrupted at any point writes every check exactly once.
#include "fiscal/checkrecord.h"

#include <QString>

class QWidget;

namespace PendingRecords {

// <folder of the current database>/pending
QString defaultFolder();

// Keeps the record in a new file of the folder, written atomically; false when it could not.
bool keep(const CheckRecord &record, const QString &folder = defaultFolder(), QString *error = nullptr);
// How many printed checks wait for their record.
int count(const QString &folder = defaultFolder());

struct ReplayResult {
    int written = 0;        // newly written to the database
    int alreadyPresent = 0; // found in the database already; their files are gone too
    int unreadable = 0;     // files that are no record (left where they are)
    int remaining = 0;      // still waiting afterwards
};
ReplayResult replay(const QString &folder = defaultFolder(), QSqlDatabase db = QSqlDatabase());

QString waitingText(int count);
// Start-up and the menu command: writes what waits and tells the cashier what still waits
// (at start-up nothing is said when nothing waits).
ReplayResult replayAndReport(bool quietWhenNothing, QWidget *parent = nullptr);

} // namespace PendingRecords
