#pragma once
// SIGTERM (a shutdown) and SIGINT end the program through its event loop, like a confirmed
// exit: the work in progress finishes (a check record is written or kept), the windows close,
// the database closes. Both signals are blocked in the thread that creates this object (create
// it before the database is opened, so the engine's threads inherit the block) and read from a
// signal descriptor by the event loop, which reports them.
//
// No handler is involved. The embedded engine puts handlers of its own on both signals when it
// first opens a database, and they would shut it down under the running program; and a signal
// that interrupts a waiting call leaves the engine unable to let go of the database at the end
// (its detach never returns). A blocked signal does neither.
#include <QObject>

#include <csignal>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One at a time: the newest object reads both signals.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool isActive() const { return m_notifier != nullptr; }
    // Blocks both signals again in the calling thread.
    void install();
    // Blocks both signals in the calling thread. Called first in main(), before any thread
    // starts, it blocks them in every thread of the program: a thread that did not block them
    // would take them with the default action or the engine's handler.
    static void blockInThisThread();

signals:
    void received(int signalNumber);

private:
    void readSignal();

    int m_fd = -1;
    sigset_t m_previousMask;
    QSocketNotifier *m_notifier = nullptr;
};
