#include "devices/ui/weightbutton.h"

#include "devices/ui/showmessage.h"
#include "sales/refusalbox.h"

WeightOutcome pressWeightButton(CurrentCheck &check, ScaleConnection &scale, QWidget *parent)
{
    const WeightOutcome outcome = applyScaleWeight(check, scale);
    showMessage(outcome.message, parent);
    showRefusals(outcome.refusals, parent);
    return outcome;
}
