#pragma once
// Whether the register answered the last connection attempt, and the text of the register
// label that goes with it. Every command that calls Open updates it; windows follow changed().
// One lives in each DriverSlot: the status belongs to the register of that driver.
#include <QObject>
#include <QString>

class KktStatus : public QObject
{
    Q_OBJECT
public:
    KktStatus();

    static QString notConnectedText();

    bool connected() const { return m_connected; }
    QString labelText() const { return m_labelText; }

    void markConnected(const QString &modelName, const QString &serialNumber);
    void markDisconnected();

signals:
    void changed();

private:
    bool m_connected = false;
    QString m_labelText;
};
