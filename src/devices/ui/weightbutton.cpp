#include "devices/ui/weightbutton.h"

#include "app/messages.h"
#include "sales/refusalbox.h"

WeightOutcome pressWeightButton(CurrentCheck &check, ScaleConnection &scale, QWidget *parent)
{
    const WeightOutcome outcome = applyScaleWeight(check, scale);
    MessageBoxPrompt(parent).show(outcome.message);
    showRefusals(outcome.refusals, parent);
    return outcome;
}
