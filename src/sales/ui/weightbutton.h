#pragma once
// The button "ВЕС" of the sales screen: reads the weight into the current line and tells the
// cashier what went wrong, if anything.
#include "sales/weightcommand.h"

class QWidget;

WeightOutcome pressWeightButton(CurrentCheck &check, ScaleConnection &scale, QWidget *parent = nullptr);
