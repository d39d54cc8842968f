/*
 * Borderless, always-on-top overlay that shows the workplace-locked notice over its owner, with
 * the label switching between a Russian and an English text every 3 seconds. It never keeps
 * activation: activation is handed back to the owner, and on show it centres itself on the owner.
 * It deletes itself when closed.
 */
#include "users/ui/lockedmessage.h"

#include "ui/uinames.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

const QString TfmLockedMessage::RussianText = QStringLiteral("РАБОЧЕЕ МЕСТО ЗАБЛОКИРОВАНО");
const QString TfmLockedMessage::EnglishText = QStringLiteral("WORKPLACE LOCKED");

TfmLockedMessage::TfmLockedMessage(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_owner(owner),
      m_label(new QLabel(this)),
      m_timer(new QTimer(this))
{
    setObjectName(QLatin1String(UiName::LockedMessage));
    // The translucent background leaves only the label and the painted red frame visible.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    m_label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(m_label);
    resize(620, 140);
    showText(true);
    m_russianNext = true;
    m_timer->setInterval(3000);
    connect(m_timer, &QTimer::timeout, this, &TfmLockedMessage::tick);
    m_timer->start();
}

QString TfmLockedMessage::text() const { return m_label->text(); }

void TfmLockedMessage::tick()
{
    showText(m_russianNext);
    m_russianNext = !m_russianNext;
}

void TfmLockedMessage::showText(bool russian)
{
    QFont font = m_label->font();
    // The Russian text is longer, so it gets the smaller size.
    font.setPointSize(russian ? 22 : 30);
    font.setBold(true);
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color: red;"));
    m_label->setText(russian ? RussianText : EnglishText);
}

void TfmLockedMessage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::red, 4));
    p.setBrush(Qt::NoBrush);
    // Inset by 3 px so the 4 px pen, drawn centred on the outline, is not clipped at the widget's
    // edge.
    p.drawRoundedRect(rect().adjusted(3, 3, -3, -3), 18, 18);
}

bool TfmLockedMessage::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && m_owner) {
        // Keys and scans must keep going to the main window, where a card unlocks.
        m_owner->activateWindow();
        m_owner->setFocus();
    }
    return QWidget::event(event);
}

void TfmLockedMessage::showEvent(QShowEvent *event)
{
    if (m_owner) {
        // Uses the current size, 620 by 140 unless resized, to put its own centre on the owner's
        // centre.
        const QPoint centre = m_owner->mapToGlobal(m_owner->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}
