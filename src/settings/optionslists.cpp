#include "settings/optionslists.h"

#include "db/codetables.h"
#include "marking/marktypes.h"

namespace OptionsChoices {

QList<Choice> operations()
{
    QList<Choice> list;
    for (int code = CodeTables::Sale; code <= CodeTables::ExpenseReturn; ++code)
        list.append({CodeTables::operationName(code), code});
    return list;
}

QList<Choice> taxSystems()
{
    return {{QStringLiteral("УСН(доход)"), 2}, {QStringLiteral("УСН(доход-расход)"), 4}, {QStringLiteral("Патент"), 32},
            {QStringLiteral("ОСН(общая)"), 1}, {QStringLiteral("ЕСХН"), 16}, {QString(), 0}};
}

QList<Choice> payTypes()
{
    return {{QString(), PayTypeNone}, {QStringLiteral("наличными"), 0}, {QStringLiteral("безналичными"), 1},
            {QStringLiteral("предоплатой"), 2}};
}

QList<Choice> timeZones()
{
    QList<Choice> list;
    for (int code = 1; code <= 11; ++code) {
        const int fromMoscow = code - 2;
        QString msk = QStringLiteral("МСК");
        if (fromMoscow != 0)
            msk += (fromMoscow > 0 ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(qAbs(fromMoscow));
        list.append({QStringLiteral("%1 - %2 (UTC+%3)").arg(code).arg(msk).arg(code + 1), code});
    }
    return list;
}

QList<ListEntry> allUnits()
{
    QList<ListEntry> list;
    for (int code : CodeTables::unitCodes())
        // This list names the last code in the singular.
        list.append({code == 255 ? QStringLiteral("иное") : CodeTables::unitName(code), code});
    return list;
}

QList<ListEntry> allMarkTypes()
{
    QList<ListEntry> list;
    for (const auto &[name, code] : MarkTypes::cardList())
        if (code != MarkTypes::NotMarked)
            list.append({name, code});
    return list;
}

std::optional<int> chosen(const QList<Choice> &choices, const QString &stored)
{
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    for (const Choice &c : choices)
        if (c.value == value)
            return value;
    return std::nullopt;
}

} // namespace OptionsChoices

int UsedList::add(const ListEntry &entry)
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).code == entry.code) {
            m_selected = i;
            return i;
        }
    m_entries.append(entry);
    m_selected = int(m_entries.size()) - 1;
    return m_selected;
}

int UsedList::remove(int index)
{
    if (index < 0 || index >= m_entries.size())
        return m_selected;
    m_entries.removeAt(index);
    m_selected = m_entries.isEmpty() ? -1 : qMax(0, index - 1);
    return m_selected;
}
