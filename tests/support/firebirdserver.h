#pragma once
// A Firebird server of the test's own, on loopback: a temporary root folder with its own
// firebird.conf (a free port, its own security database made with the server's tools and a
// random administrator password), the package's server program started as a child process.
// No system service is touched and no fixed port is used.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // The server program of the package; empty when it is not installed.
    static QString program();

    // Prepares the folder and the security database; error() says what failed.
    bool prepare();
    bool start();
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    QString address() const { return QStringLiteral("127.0.0.1/%1").arg(m_port); }
    QString folder() const { return m_root.path(); }
    QString adminPassword() const { return m_adminPassword; }
    QString error() const { return m_error; }

private:
    bool waitForPort(bool open, int ms) const;

    QTemporaryDir m_root;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_adminPassword;
    QString m_error;
};
