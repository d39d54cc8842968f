/*
 * Opens the catalog's modal windows from the main menu. Each function builds its dialog on the
 * stack and runs it to completion, and only the country chooser reads a result back.
 */
#include "catalog/ui/catalogwindows.h"

#include "catalog/ui/countrywindows.h"
#include "catalog/ui/tfmgoods.h"

namespace CatalogWindows {

void openCatalog(QSqlDatabase db, QWidget *parent)
{
    TfmGoods window(db, parent);
    window.exec();
}

void openCountries(QSqlDatabase db, QWidget *parent)
{
    TfmCountries window(db, TfmCountries::Upkeep, parent);
    window.exec();
}

std::optional<QString> chooseCountryForCheckLine(QSqlDatabase db, QWidget *parent)
{
    TfmCountries window(db, TfmCountries::CheckLine, parent);
    // Anything but acceptance, such as "ЗАКРЫТЬ" or the window's close box, yields nothing.
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.chosenCode();
}

} // namespace CatalogWindows
