#include "catalog/exchange/exchangerun.h"

#include "app/statement.h"
#include "catalog/exchange/exchangetexts.h"
#include "catalog/goodcolumns.h"

#include <QFile>
#include <QHash>

namespace ExchangeRun {

std::optional<QByteArray> readFile(const QString &path, ExchangeOutcome &refusal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refusal.result = ExchangeOutcome::Result::Refused;
        refusal.message = Message::error(ExchangeTexts::FileBusy);
        return std::nullopt;
    }
    return file.readAll();
}

namespace {

QString condition(const Selection &selection)
{
    return selection.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + selection.where;
}

void bindAll(Statement &st, const QVariantList &values)
{
    for (const QVariant &v : values)
        st.bind(v);
}

// The barcodes of the selected rows, each row's in barcode order, blank ones left out.
std::optional<QHash<qint64, QStringList>> barcodesOf(QSqlDatabase db, const Selection &selection)
{
    Statement st(QStringLiteral("SELECT B.GOOD_ID, B.GOOD_BARCODE FROM GOODS_BARCODE B")
                     + (selection.where.isEmpty()
                            ? QString()
                            : QStringLiteral(" WHERE B.GOOD_ID IN (SELECT GOOD_ID FROM GOODS") + condition(selection)
                                  + QLatin1Char(')'))
                     + QStringLiteral(" ORDER BY B.GOOD_ID, B.GOOD_BARCODE"),
                 db);
    bindAll(st, selection.values);
    if (!st.select())
        return std::nullopt;
    QHash<qint64, QStringList> barcodes;
    while (st.next()) {
        const QString code = st.value(1).toString().trimmed();
        if (!code.isEmpty())
            barcodes[st.value(0).toLongLong()].append(code);
    }
    return barcodes;
}

} // namespace

std::optional<int> count(QSqlDatabase db, const Selection &selection)
{
    Statement st(QStringLiteral("SELECT COUNT(*) FROM GOODS") + condition(selection), db);
    bindAll(st, selection.values);
    const QVariant n = st.scalar();
    if (!n.isValid())
        return std::nullopt;
    return n.toInt();
}

ExchangeOutcome unload(QSqlDatabase db, const QString &path, const Selection &selection, const Unload &unload,
                       ExchangeMonitor &monitor)
{
    ExchangeOutcome outcome;
    auto failed = [&outcome](ExchangeOutcome::Result result, const QString &text) {
        outcome.result = result;
        outcome.message = text.isEmpty() ? Message() : Message::error(text);
        return outcome;
    };
    ExchangeWriter writer(path);
    if (!writer.open())
        return failed(ExchangeOutcome::Result::Refused, ExchangeTexts::FileBusy);
    const auto total = count(db, selection);
    const auto barcodes = barcodesOf(db, selection);
    Statement rows(GoodColumns::select() + QStringLiteral(" FROM GOODS") + condition(selection)
                       + QStringLiteral(" ORDER BY ") + selection.order,
                   db);
    bindAll(rows, selection.values);
    if (!total || !barcodes || !rows.select())
        return failed(ExchangeOutcome::Result::Failed, ExchangeTexts::NoConnection);
    for (const QString &line : unload.header)
        writer.writeLine(line);
    ExchangeCounts &counts = outcome.counts;
    while (true) {
        counts.permille = *total > 0 ? int(qint64(counts.unloaded) * 1000 / *total) : 0;
        if (monitor.progress(counts)) {
            if (!unload.confirmStop || unload.confirmStop())
                return failed(ExchangeOutcome::Result::Stopped, QString());
            monitor.resume();
        }
        if (!rows.next())
            break;
        const GoodRecord good = GoodColumns::read(rows);
        writer.writeLine(unload.line(good, barcodes->value(good.id)));
        ++counts.unloaded;
    }
    if (!writer.commit())
        return failed(ExchangeOutcome::Result::Failed, ExchangeTexts::FileUnwritable);
    counts.permille = 1000;
    return outcome;
}

} // namespace ExchangeRun
