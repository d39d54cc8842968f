#pragma once
// Shows an engine's message in the system's message box (nothing for an empty one).
#include "db/prompt.h"

class QWidget;

void showMessage(const Message &message, QWidget *parent = nullptr);
