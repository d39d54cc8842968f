#include "sales/editoptions.h"

#include "db/settingsstore.h"

EditOptions EditOptions::fromSettings()
{
    EditOptions o;
    o.maxDiscountText = [] { return OptionsFile().read(QStringLiteral("[MaxDiscount]")); };
    o.usnWithVat = [] { return SettingsStore().usnWithNds(); };
    o.optionsEmail = [] { return OptionsFile().read(QStringLiteral("[Email]")); };
    return o;
}

EditOptions EditOptions::fixed(const QString &maxDiscount, bool usnWithVat, const QString &email)
{
    EditOptions o;
    o.maxDiscountText = [maxDiscount] { return maxDiscount; };
    o.usnWithVat = [usnWithVat] { return usnWithVat; };
    o.optionsEmail = [email] { return email; };
    return o;
}
