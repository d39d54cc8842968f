#pragma once
// SIGTERM (a shutdown) and SIGINT end the program through its event loop, like a confirmed
// exit: the work in progress finishes (a check record is written or kept), the windows close,
// the database closes. The handler itself only writes the signal's number into a pipe (the only
// work a signal handler may safely do); the event loop reads it and reports it.
//
// The embedded database engine puts handlers of its own on both signals when it first opens a
// database; they shut the engine down under the running program. install() is therefore
// called again once the database is open, replacing them.
#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One at a time: the handlers write to the newest object's pipe.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool isActive() const { return m_notifier != nullptr; }
    // (Re)puts the handlers on SIGTERM and SIGINT.
    void install();

signals:
    void received(int signalNumber);

private:
    void readPipe();

    int m_readFd = -1;
    int m_writeFd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
