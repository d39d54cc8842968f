#include "sales/ui/refusalbox.h"

#include "ui/messages.h"

void showRefusal(const CheckRefusal &refusal, QWidget *parent)
{
    // The message service keeps every box without a caption, so the caption is not shown.
    Messages::error(refusal.text, parent);
}

void showRefusals(const CheckRefusals &refusals, QWidget *parent)
{
    for (const CheckRefusal &r : refusals)
        showRefusal(r, parent);
}
