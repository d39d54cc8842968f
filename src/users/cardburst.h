#pragma once
// A card reader types its code as a fast burst of keys. Every character restarts a 100 ms timer;
// while it runs the burst is "under way", and an Enter then ends a card read.
#include <QObject>
#include <QString>
#include <QTimer>

class CardBurst : public QObject {
    Q_OBJECT
public:
    explicit CardBurst(QObject *parent = nullptr);

    void add(const QString &text);
    bool isUnderWay() const { return m_underWay; }
    QString buffer() const { return m_buffer; }
    void clear();

public slots:
    // The timer fired: 100 ms without a character, so an Enter now is a hand's, not a reader's.
    void expire();

private:
    QTimer m_timer;
    QString m_buffer;
    bool m_underWay = false;
};
