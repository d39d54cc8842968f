#include "app/menuwiring.h"

#include "backoffice/ui/backofficewindows.h"
#include "catalog/ui/catalogwindows.h"
#include "catalog/ui/exchangewindows.h"
#include "devices/scaleconnection.h"
#include "devices/ui/connectscalewindow.h"
#include "devices/ui/scaleindicator.h"
#include "marking/ui/localmodulewindow.h"
#include "marking/ui/markingtypewindow.h"
#include "sales/ui/editcommandswiring.h"
#include "sales/ui/tfmreg.h"
#include "sales/ui/weightbutton.h"
#include "settings/ui/companywindow.h"
#include "settings/ui/optionswindow.h"
#include "ui/uinames.h"
#include "users/currentcashier.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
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
        const CurrentCashier *cashier = window.session().cashier;
        open(name, [db, parent, docKind, cashier] {
            BackofficeWindows::openStockDocuments(db, docKind, cashier->fullName, parent);
        });
    }
    open("MPartners", [db, parent] { BackofficeWindows::openPartners(db, parent); });
    // The buyer dialog's "...": the partner chooser over the active buyers, above the dialog.
    if (EditCommands *commands = EditCommands::of(window)) {
        commands->setBuyerChooser([db, parent] {
            QWidget *modal = QApplication::activeModalWidget();
            return BackofficeWindows::chooseBuyer(db, modal ? modal : parent);
        });
    }
    open("MSalesReport", [db, parent] { BackofficeWindows::openSalesReport(db, parent); });
    open(UiName::ActPriceTags, [db, parent] { BackofficeWindows::openPriceTags(db, parent); });
    open("MLocalModule", [db, keyFolder, parent] { TfmLocalModuleWorking::open(db, keyFolder, parent); });
    open("MMarkTypes", [parent] {
        TfmMarkingType types(parent);
        types.exec();
    });

    // The scale: one live connection for the run, shown on the status bar, read by "ВЕС",
    // connected from the menu or the indicator's own menu, tested in the settings dialog.
    auto *scale = new ScaleConnection(&window);
    if (QWidget *panel = window.findChild<QWidget *>(QLatin1String(UiName::PanelScale))) {
        auto *indicator = new ScaleIndicator(panel, *scale);
        QObject::connect(indicator, &ScaleIndicator::connectRequested, &window,
                         [scale, db, keyFolder, parent] { TfmConnectScale::open(*scale, db, keyFolder, parent); });
    }
    open("MConnectScales", [scale, db, keyFolder, parent] { TfmConnectScale::open(*scale, db, keyFolder, parent); });
    if (QPushButton *weight = window.button(RegName::BtnWeight))
        QObject::connect(weight, &QPushButton::clicked, &window,
                         [&window, scale] { pressWeightButton(*window.check(), *scale, &window); });
    open(UiName::ActSettings, [&window, scale, db, keyFolder] {
        if (const auto applied = TfmOptions::open(db, keyFolder, *scale, &window))
            window.applySettings(applied->permissiveModeOn, applied->tspiotUrl, applied->email);
    });
}

} // namespace MenuWiring
