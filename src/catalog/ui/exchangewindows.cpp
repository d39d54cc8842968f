/*
 * Starts the goods exchange from the main menu. ATOL load and unload ask for a file, then run the
 * exchange synchronously while a TfmProcessMovement dialog, passed in as the monitor, shows its
 * progress. When the run ends, the outcome's message is shown. CSV load and unload only open
 * TfmGoodsLoadSettings in the matching mode.
 */
#include "catalog/ui/exchangewindows.h"

#include "catalog/exchange/exchangetexts.h"
#include "catalog/exchange/goodsexchange.h"
#include "catalog/ui/tfmgoodsloadsettings.h"
#include "catalog/ui/tfmprocessmovement.h"

namespace ExchangeWindows {

namespace {

// Runs with the progress dialog shown, then closes it and shows the result.
ExchangeOutcome withProgress(TfmProcessMovement::Mode mode, QWidget *parent, const CatalogUi &ui,
                             CatalogUiContext &context, const std::function<ExchangeOutcome(ExchangeMonitor &)> &run)
{
    TfmProcessMovement dialog(mode, parent, ui);
    // show() rather than exec(), so the run proceeds on this thread while the dialog is visible.
    dialog.show();
    // The dialog itself is the ExchangeMonitor that the run reports to.
    const ExchangeOutcome outcome = run(dialog);
    dialog.finish();
    dialog.close();
    // The result is shown only after the progress dialog has closed.
    context.prompt().show(outcome.message);
    return outcome;
}

} // namespace

std::optional<ExchangeOutcome> loadAtol(QSqlDatabase db, QWidget *parent, const CatalogUi &ui)
{
    CatalogUiContext context(parent, ui);
    const QString path = context.chooseFile({ExchangeTexts::AtolLoadTitle, ExchangeTexts::AtolFilter, false, {}});
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return withProgress(TfmProcessMovement::Load, parent, ui, context,
                        [&](ExchangeMonitor &monitor) { return AtolExchange::load(db, path, monitor); });
}

std::optional<ExchangeOutcome> unloadAtol(QSqlDatabase db, QWidget *parent, const CatalogUi &ui)
{
    CatalogUiContext context(parent, ui);
    // The refusal is checked before any file is asked for, so the user never picks a path for an
    // unload that cannot run.
    const Message refusal = AtolExchange::unloadRefusal(db);
    if (!refusal.isEmpty()) {
        context.prompt().show(refusal);
        return std::nullopt;
    }
    const QString path = context.chooseFile(
        {ExchangeTexts::AtolUnloadTitle, ExchangeTexts::AtolFilter, true, QStringLiteral("txt")});
    if (path.isEmpty())
        return std::nullopt;
    return withProgress(TfmProcessMovement::Unload, parent, ui, context,
                        [&](ExchangeMonitor &monitor) { return AtolExchange::unload(db, path, monitor); });
}

void loadCsv(QSqlDatabase db, QWidget *parent, const CatalogUi &ui)
{
    CatalogUiContext context(parent, ui);
    TfmGoodsLoadSettings dialog(db, TfmGoodsLoadSettings::LoadMode, parent, ui);
    context.run(dialog);
}

void unloadCsv(QSqlDatabase db, QWidget *parent, const CatalogUi &ui)
{
    CatalogUiContext context(parent, ui);
    TfmGoodsLoadSettings dialog(db, TfmGoodsLoadSettings::UnloadMode, parent, ui);
    context.run(dialog);
}

} // namespace ExchangeWindows
