#pragma once
// Small pieces the back-office windows share.
#include <QString>

class QAbstractItemView;
class QPushButton;
class QWidget;

namespace UiParts {
// Read-only lists move by one record per wheel step: installs that on the view's viewport.
void installRowWheel(QAbstractItemView *view);
// A command button of a window, found by its object name; never the default button.
QPushButton *commandButton(QWidget *owner, const char *name, const QString &text);
} // namespace UiParts
