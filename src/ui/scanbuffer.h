#pragma once
// Keys reaching the sales screen: a scanner types its code as a burst ended by Enter, a cashier
// types by hand. Every character restarts a 100 ms timer; an Enter while it runs ends a scan,
// and when it fires the burst was typed and its characters go to the entry line.
#include <QObject>
#include <QString>
#include <QTimer>

namespace SalesInput {

// The character the same key gives under the English (US) layout when typed under the Russian
// one; characters without a counterpart (the backslash, the slash, anything not on the Russian
// layout) are kept as they are.
QChar latinCounterpart(QChar russian);
QString toLatin(const QString &russian);

// The entry line after typed characters: a non-negative number with at most two decimals.
QString applyToEntry(const QString &entry, const QString &typed);

// The physical Latin letter or digit of a key whatever the layout (for shortcuts); 0 when none.
int physicalKey(int qtKey, const QString &text);

} // namespace SalesInput

class ScanBuffer : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseMs = 100;

    explicit ScanBuffer(QObject *parent = nullptr);

    // One typed character under the given layout id (1033, 1049, or another). stamp: the key
    // event's time in milliseconds when the platform gives one (0: unknown).
    void add(const QString &text, int layoutId, quint64 stamp = 0);
    // True from a character until the pause or until a scan is taken (the timer's tag 1).
    bool isUnderWay() const { return m_underWay; }
    // The Enter of a burst: the Latin buffer, trimmed; both buffers are emptied. Empty when the
    // timer cut the burst although its keys came less than the pause apart (the event loop was
    // held up): the rest of a code is never taken for a code.
    QString takeScan();
    void clear();

    QString raw() const { return m_raw; }
    QString latin() const { return m_latin; }

public slots:
    // The pause: the timer fired (tests call it to stand for 100 ms without a key).
    void expire();

signals:
    // The burst was typed by hand: its characters, trimmed.
    void typed(const QString &characters);
    // The same pause, with the characters in the Latin layout (trimmed).
    void paused(const QString &latin);
    void buffersChanged();

private:
    QTimer m_timer;
    QString m_raw;
    QString m_latin;
    bool m_underWay = false;
    quint64 m_lastStamp = 0;  // of the last character
    quint64 m_cutAt = 0;      // the last character's stamp when the timer dropped a burst
    bool m_broken = false;    // this burst goes on from one the timer dropped
};
