/*
 * Helpers for the exchange progress windows. EventPace lets queued events run at most every 40 ms
 * during a run on the GUI thread. Two builders make the run's bar and a bold label.
 */
#include "catalog/ui/exchangeprogress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

bool EventPace::yield()
{
    // An invalid timer means this is the first call, so events run at once.
    if (m_last.isValid() && m_last.elapsed() < 40)
        return false;
    m_last.restart();
    QCoreApplication::processEvents();
    return true;
}

QProgressBar *progressBar(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    // The range of 0 to 1000 lets callers report progress in thousandths.
    bar->setRange(0, 1000);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QLabel *boldLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}
