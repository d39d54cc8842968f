#pragma once
// Checks recorded the way the program records them (CheckRecordWriter), from a few texts per
// line: for tests of what is read back from sold lines (reports, summaries).
#include "fiscal/checkrecord.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace SoldLines {

struct Line {
    qint64 id;
    QString name;
    QString quantity;
    QString price;     // paid
    QString mainPrice; // before discount, "0" or empty: the price paid
};

// Writes the check with these lines (a piece good of tax rate 6 each); false when refused.
bool record(QSqlDatabase db, CheckRecord check, const QList<Line> &lines);

} // namespace SoldLines
