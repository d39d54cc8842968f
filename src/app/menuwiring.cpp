#include "app/menuwiring.h"

#include "backoffice/ui/backofficewindows.h"
#include "catalog/ui/catalogwindows.h"
#include "catalog/ui/exchangewindows.h"
#include "marking/ui/localmodulewindow.h"
#include "marking/ui/markingtypewindow.h"
#include "sales/ui/tfmreg.h"
#include "settings/ui/companywindow.h"
#include "ui/uinames.h"
#include "users/currentcashier.h"

#include <QAction>
#include <functional>

namespace MenuWiring {

void wireOfficeWindows(TfmReg &window, QSqlDatabase db, const QString &keyFolder)
{
    QWidget *parent = &window;
    auto open = [&window](const char *name, std::function<void()> show) {
        if (QAction *action = window.action(name))
            QObject::connect(action, &QAction::triggered, &window, show);
    };
    open("MCompany", [db, parent] { TfmCompany::open(db, parent); });
    open("MGoods", [db, parent] { CatalogWindows::openCatalog(db, parent); });
    open("MCountries", [db, parent] { CatalogWindows::openCountries(db, parent); });
    open("MLoadAtol", [db, parent] { ExchangeWindows::loadAtol(db, parent); });
    open("MLoadCsv", [db, parent] { ExchangeWindows::loadCsv(db, parent); });
    open("MUnloadAtol", [db, parent] { ExchangeWindows::unloadAtol(db, parent); });
    open("MUnloadCsv", [db, parent] { ExchangeWindows::unloadCsv(db, parent); });
    for (const auto &[name, kind] : {std::pair{"MStock1", DocKind::Inventory}, std::pair{"MStock2", DocKind::Receipt},
                                     std::pair{"MStock3", DocKind::Overplus}, std::pair{"MStock4", DocKind::WriteOff}}) {
        const DocKind docKind = kind;
        open(name, [db, parent, docKind] {
            BackofficeWindows::openStockDocuments(db, docKind, CurrentCashier::instance().fullName, parent);
        });
    }
    open("MPartners", [db, parent] { BackofficeWindows::openPartners(db, parent); });
    open("MSalesReport", [db, parent] { BackofficeWindows::openSalesReport(db, parent); });
    open(UiName::ActPriceTags, [db, parent] { BackofficeWindows::openPriceTags(db, parent); });
    open("MLocalModule", [db, keyFolder, parent] { TfmLocalModuleWorking::open(db, keyFolder, parent); });
    open("MMarkTypes", [parent] {
        TfmMarkingType types(parent);
        types.exec();
    });
}

} // namespace MenuWiring
