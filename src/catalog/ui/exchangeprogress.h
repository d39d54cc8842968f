#pragma once
// The windows that show an exchange run: they redraw and let their events run now and then
// while the run goes on (on this thread), so their stop button is always heard.
#include "catalog/exchange/exchangeoutcome.h"

#include <QElapsedTimer>

// When the run last let the window's events run: at most every 40 ms, and at once the first time.
class EventPace {
public:
    // True when it is time (the events have then been let run).
    bool yield();

private:
    QElapsedTimer m_last;
};
