#pragma once
// What the tests of the goods exchange share: files written in the exchange code page, the
// whole catalog as text to compare before and after, and monitors that stop a run.
#include "catalog/exchange/exchangeoutcome.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <climits>

namespace ExchangeFixture {

// Writes the text in the code page (as given: the caller chooses CR LF or LF).
bool writeFile(const QString &path, const QString &text);
// The file read back from the code page.
QString readFile(const QString &path);
// Every row of GOODS (all columns) and of GOODS_BARCODE, one line each, in code order.
QStringList catalog(QSqlDatabase db);

} // namespace ExchangeFixture

// Asks to stop once the run has reached the given line (or unloaded that many goods); after
// resume() it asks again at `nextStop`.
class StopAt : public ExchangeMonitor {
public:
    explicit StopAt(int line, int nextStop = INT_MAX) : m_line(line), m_next(nextStop) {}
    bool progress(const ExchangeCounts &counts) override
    {
        ++calls;
        return qMax(counts.lines, counts.unloaded) >= m_line;
    }
    void step(const QString &caption) override { steps << caption; }
    void resume() override
    {
        ++resumed;
        m_line = m_next;
    }
    int calls = 0;
    int resumed = 0;
    QStringList steps;

private:
    int m_line;
    int m_next;
};
