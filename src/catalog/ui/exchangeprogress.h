#pragma once
// The windows that show an exchange run: they redraw and let their events run now and then
// while the run goes on (on this thread), so their stop button is always heard.
#include "catalog/exchange/exchangeoutcome.h"

#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QWidget;

// When the run last let the window's events run: at most every 40 ms, and at once the first time.
class EventPace {
public:
    // True when it is time (the events have then been let run).
    bool yield();

private:
    QElapsedTimer m_last;
};

// The bar of a run, in thousandths of it ("ProgressBar1"), at 0.
QProgressBar *progressBar(QWidget *parent);
// A label in bold type.
QLabel *boldLabel(const QString &objectName, QWidget *parent);
