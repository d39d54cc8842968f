/*
 * Tracks a card reader's burst: add appends the text and restarts the single-shot 100 ms timer,
 * expire ends the burst, and clear empties the buffer.
 */
#include "users/cardburst.h"

CardBurst::CardBurst(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(100);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CardBurst::expire);
}

void CardBurst::add(const QString &text)
{
    m_buffer += text;
    m_timer.start();
    m_underWay = true;
}

void CardBurst::clear()
{
    m_buffer.clear();
}

void CardBurst::expire()
{
    m_timer.stop();
    m_underWay = false;
}
