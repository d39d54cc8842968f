#pragma once
// What the benchmarks share: a new database in a temporary folder and the median of repeated
// runs.
#include "app/datamodule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace Bench {

// The median in milliseconds of `runs` calls of the action; each call is told its number.
inline double medianMs(int runs, const std::function<void(int)> &action)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        action(i);
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Benchmarks measure lookups and windows, not drawing: no screen is needed.
inline void useOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The folder a benchmark keeps its files in: the one named by its first argument (made when
// missing), else the temporary one. Empty, said on `out`, when it cannot be made.
inline QString keptFolder(int argc, char **argv, const QTemporaryDir &temp, QTextStream &out)
{
    const QString folder = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() : temp.path();
    if (QDir().mkpath(folder))
        return folder;
    out << "cannot make the folder " << folder << "\n";
    return QString();
}

// A new database of the full schema; says why on `out` when it cannot be made.
class Database {
public:
    bool open(QTextStream &out)
    {
        QString error;
        if (m_data.openOrCreate(&error))
            return true;
        out << "cannot create the database: " << error << "\n";
        return false;
    }
    QSqlDatabase db() const { return m_data.db(); }
    // Opens the database and fills it, printing how long the filling took.
    bool openAndFill(QTextStream &out, const std::function<bool(QSqlDatabase)> &fill)
    {
        if (!open(out))
            return false;
        QElapsedTimer timer;
        timer.start();
        if (!fill(db())) {
            out << "cannot fill the catalog\n";
            return false;
        }
        out << "fill_catalog ms=" << timer.elapsed() << "\n";
        out.flush();
        return true;
    }

private:
    QTemporaryDir m_dir;
    DataModule m_data{m_dir.path()};
};

} // namespace Bench
