#pragma once
// What a load or an unload of an exchange file reports while it runs and what it came to.
#include "db/prompt.h"

#include <QString>
#include <QStringList>

struct ExchangeCounts {
    int lines = 0;     // lines of the file read so far
    int loaded = 0;    // records that added a good (or, in the ATOL format, wrote a good or group)
    int updated = 0;   // records that changed an existing good (CSV)
    int barcodes = 0;  // barcode records applied (ATOL format)
    int unloaded = 0;  // goods written to the file
    int skipped = 0;   // lines passed over
    int permille = 0;  // how far the run is, in thousandths
};

// Whoever shows a run: it hears of each line or row and says whether to stop.
class ExchangeMonitor {
public:
    virtual ~ExchangeMonitor() = default;
    // Before each line or row, with the counts so far. A window redraws now and then and lets
    // its events run here (that is how its stop button is seen). True when a stop was asked for.
    virtual bool progress(const ExchangeCounts &counts)
    {
        Q_UNUSED(counts);
        return false;
    }
    // The step under way (the commands of the ATOL format); empty when it is over.
    virtual void step(const QString &caption) { Q_UNUSED(caption); }
    // The person chose to go on after all: the stop request is taken back.
    virtual void resume() {}
};

// The lines a load passed over: their number, and the first of them with the reason. A run of
// consecutive lines passed over for the same reason is one entry.
class SkippedLines {
public:
    static constexpr int Listed = 100;

    void add(int line, const QString &reason);
    int count() const { return m_count; }
    // One entry per run of lines, "строка N: reason" (at most Listed of them).
    QStringList entries() const;
    // The text that follows a load's result; empty when no line was passed over.
    QString text() const;

private:
    struct Run {
        int first;
        int last;
        QString reason;
    };
    QList<Run> m_runs;
    int m_count = 0;
    bool m_more = false;
};

struct ExchangeOutcome {
    enum class Result {
        Done,    // the catalog holds the file (load) or the file holds the catalog (unload)
        Refused, // nothing was begun: the file or the catalog does not allow it
        Failed,  // a line of the file or the database failed: nothing of the run is kept
        Stopped, // stopped by the person: nothing of the run is kept
    };
    Result result = Result::Done;
    Message message; // the message of the result; a window may show less of it
    ExchangeCounts counts;
    SkippedLines skipped;

    bool done() const { return result == Result::Done; }
};
