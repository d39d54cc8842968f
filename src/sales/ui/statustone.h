#pragma once
// The colours of the sales screen's status labels.
#include "sales/showsequence.h"

#include <QColor>

inline QColor statusToneColor(StatusTone tone)
{
    switch (tone) {
    case StatusTone::Fine: return QColor(Qt::darkGreen);
    case StatusTone::Attention: return QColor(Qt::red);
    case StatusTone::Unset: break;
    }
    return QColor();
}
