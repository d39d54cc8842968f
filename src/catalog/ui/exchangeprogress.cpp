#include "catalog/ui/exchangeprogress.h"

#include <QCoreApplication>

bool EventPace::yield()
{
    if (m_last.isValid() && m_last.elapsed() < 40)
        return false;
    m_last.restart();
    QCoreApplication::processEvents();
    return true;
}
