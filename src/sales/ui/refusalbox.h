#pragma once
// Shows the refusals a check operation returned, one message box each.
#include "db/checktypes.h"

class QWidget;

// A refusal is shown as an error box; its caption, where it has one, goes with it.
void showRefusal(const CheckRefusal &refusal, QWidget *parent = nullptr);
void showRefusals(const CheckRefusals &refusals, QWidget *parent = nullptr);
