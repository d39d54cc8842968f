#include "catalog/exchange/goodsexchange.h"

#include "catalog/exchange/atolformat.h"
#include "catalog/exchange/csvformat.h"
#include "catalog/exchange/exchangerun.h"
#include "catalog/exchange/exchangetexts.h"
#include "catalog/exchange/goodsloader.h"

using Result = ExchangeOutcome::Result;

namespace {

ExchangeOutcome ended(ExchangeOutcome outcome, Result result, const Message &message)
{
    outcome.result = result;
    outcome.message = message;
    return outcome;
}

// The counts of a load as the monitor and the result show them.
void track(ExchangeCounts &counts, int line, int permille, const SkippedLines &skipped)
{
    counts.lines = line;
    counts.permille = permille;
    counts.skipped = skipped.count();
}

} // namespace

namespace AtolExchange {

Message unloadRefusal(QSqlDatabase db)
{
    if (!db.isOpen())
        return Message::error(ExchangeTexts::NoConnection);
    const auto rows = ExchangeRun::count(db, {});
    if (!rows)
        return Message::error(ExchangeTexts::NoConnection);
    if (*rows == 0)
        return Message::error(ExchangeTexts::AtolCatalogEmpty);
    return {};
}

ExchangeOutcome load(QSqlDatabase db, const QString &path, ExchangeMonitor &monitor)
{
    ExchangeOutcome outcome;
    const auto bytes = ExchangeRun::readFile(path, outcome);
    if (!bytes)
        return outcome;
    AtolReader reader(*bytes);
    const QString refusal = reader.readHeader();
    if (!refusal.isEmpty())
        return ended(outcome, Result::Refused, Message::error(refusal));
    GoodsLoader loader(db);
    if (!loader.begin())
        return ended(outcome, Result::Failed, Message::error(ExchangeTexts::LoadFailed));
    ExchangeCounts &counts = outcome.counts;
    while (true) {
        track(counts, reader.lineNumber(), reader.permille(), outcome.skipped);
        if (monitor.progress(counts))
            return ended(outcome, Result::Stopped, Message::info(ExchangeTexts::LoadStopped));
        const AtolReader::Item item = reader.next();
        QString reason;
        switch (item.kind) {
        case AtolReader::Kind::End:
            break;
        case AtolReader::Kind::Fault:
            return ended(outcome, Result::Failed, Message::error(item.text));
        case AtolReader::Kind::Skipped:
            reason = item.text;
            break;
        case AtolReader::Kind::Goods:
            reason = loader.writeAtolRecord(item.record);
            if (reason.isEmpty())
                ++counts.loaded;
            break;
        case AtolReader::Kind::Barcode:
            reason = loader.addBarcode(item.goodId, item.barcode);
            if (reason.isEmpty())
                ++counts.barcodes;
            break;
        case AtolReader::Kind::DeleteAllWares:
        case AtolReader::Kind::DeleteAllBarcodes: {
            const bool wares = item.kind == AtolReader::Kind::DeleteAllWares;
            monitor.step(wares ? ExchangeTexts::DeletingWares : ExchangeTexts::DeletingBarcodes);
            if (!(wares ? loader.deleteAllWares() : loader.deleteAllBarcodes()))
                return ended(outcome, Result::Failed,
                             Message::error(wares ? ExchangeTexts::DeleteAllWaresFailed
                                                  : ExchangeTexts::DeleteAllBarcodesFailed));
            monitor.step(QString());
            break;
        }
        }
        if (loader.broken())
            return ended(outcome, Result::Failed, Message::error(ExchangeTexts::LoadFailed));
        if (!reason.isEmpty())
            outcome.skipped.add(item.line, reason);
        if (item.kind == AtolReader::Kind::End)
            break;
    }
    if (!loader.commit())
        return ended(outcome, Result::Failed, Message::error(ExchangeTexts::LoadFailed));
    track(counts, reader.lineNumber(), 1000, outcome.skipped);
    return ended(outcome, Result::Done,
                 Message::info(ExchangeTexts::atolLoaded(counts.loaded) + outcome.skipped.text()));
}

ExchangeOutcome unload(QSqlDatabase db, const QString &path, ExchangeMonitor &monitor)
{
    const Message refusal = unloadRefusal(db);
    if (!refusal.isEmpty())
        return ended({}, Result::Refused, refusal);
    // Groups first, then goods, each by code.
    ExchangeRun::Unload how;
    how.parts = {{QStringLiteral("GOOD_ISGOOD IS DISTINCT FROM 1"), {}}, {QStringLiteral("GOOD_ISGOOD=1"), {}}};
    how.header = AtolFormat::header();
    how.line = &AtolFormat::record;
    ExchangeOutcome outcome = ExchangeRun::unload(db, path, how, monitor);
    if (outcome.done())
        outcome.message = Message::info(ExchangeTexts::atolUnloadDone(outcome.counts.unloaded));
    return outcome;
}

} // namespace AtolExchange

namespace CsvExchange {

ExchangeOutcome load(QSqlDatabase db, const QString &path, int group, Prompt &prompt, ExchangeMonitor &monitor)
{
    ExchangeOutcome outcome;
    const auto bytes = ExchangeRun::readFile(path, outcome);
    if (!bytes)
        return outcome;
    CsvReader reader(*bytes);
    GoodsLoader loader(db);
    if (!loader.begin())
        return ended(outcome, Result::Failed, Message::error(ExchangeTexts::LoadFailed));
    ExchangeCounts &counts = outcome.counts;
    while (true) {
        track(counts, reader.lineNumber(), reader.permille(), outcome.skipped);
        if (monitor.progress(counts)) {
            if (prompt.ask(ExchangeTexts::AskStopCsvLoad))
                return ended(outcome, Result::Stopped, {});
            monitor.resume();
        }
        const CsvReader::Item item = reader.next();
        if (item.kind == CsvReader::Kind::End)
            break;
        if (item.kind == CsvReader::Kind::Blank)
            continue;
        if (item.kind == CsvReader::Kind::Fault)
            return ended(outcome, Result::Failed, Message::error(item.text));
        const GoodRecord &good = item.record.good;
        const auto row = loader.find(good.id);
        QString reason;
        if (!row) {
            reason = loader.insertCsvGood(item.record, group);
            if (reason.isEmpty())
                ++counts.loaded;
        } else if (!row->isGood) {
            if (!prompt.ask(ExchangeTexts::csvCodeOfGroup(item.line, good.id, loader.nameOf(good.id))))
                return ended(outcome, Result::Stopped, Message::warning(ExchangeTexts::CsvLoadAborted));
            reason = ExchangeTexts::SkipGroupCode;
        } else if (group == 0 || group == row->parent) {
            reason = loader.updateCsvGood(item.record);
            if (reason.isEmpty())
                ++counts.updated;
        } else {
            reason = ExchangeTexts::SkipOtherGroup;
        }
        if (loader.broken())
            return ended(outcome, Result::Failed, Message::error(ExchangeTexts::LoadFailed));
        if (!reason.isEmpty())
            outcome.skipped.add(item.line, reason);
    }
    if (!loader.commit())
        return ended(outcome, Result::Failed, Message::error(ExchangeTexts::LoadFailed));
    track(counts, reader.lineNumber(), 1000, outcome.skipped);
    return ended(outcome, Result::Done,
                 Message::info(ExchangeTexts::csvLoaded(counts.lines, counts.loaded, counts.updated)
                               + outcome.skipped.text()));
}

namespace {

ExchangeRun::Selection selection(int group)
{
    if (group == 0)
        return {QStringLiteral("GOOD_ISGOOD=1"), {}};
    return {QStringLiteral("GOOD_ISGOOD=1 AND GOOD_PARENTGROUP=?"), {group}};
}

} // namespace

Message unloadRefusal(QSqlDatabase db, int group)
{
    const auto rows = ExchangeRun::count(db, selection(group));
    if (!rows)
        return Message::error(ExchangeTexts::NoConnection);
    if (*rows == 0)
        return Message::error(group == 0 ? ExchangeTexts::CsvCatalogEmpty : ExchangeTexts::CsvGroupEmpty);
    return {};
}

ExchangeOutcome unload(QSqlDatabase db, const QString &path, int group, const UnloadOptions &options, Prompt &prompt,
                       ExchangeMonitor &monitor)
{
    const Message refusal = unloadRefusal(db, group);
    if (!refusal.isEmpty())
        return ended({}, Result::Refused, refusal);
    ExchangeRun::Unload how;
    how.parts = {selection(group)};
    if (options.header)
        how.header = {CsvFormat::header(), QString()};
    const bool words = options.words;
    how.line = [words](const GoodRecord &good, const QStringList &barcodes) {
        return CsvFormat::record(good, barcodes, words);
    };
    how.confirmStop = [&prompt]() { return prompt.ask(ExchangeTexts::AskStopCsvUnload); };
    ExchangeOutcome outcome = ExchangeRun::unload(db, path, how, monitor);
    if (outcome.done())
        outcome.message = Message::info(ExchangeTexts::GoodsUnloaded + QString::number(outcome.counts.unloaded));
    return outcome;
}

} // namespace CsvExchange
