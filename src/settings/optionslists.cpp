#include "settings/optionslists.h"

#include "db/codetables.h"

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
    // This page names two types at more length than the goods card does, and lists them later.
    static const QList<ListEntry> list = {
        {QStringLiteral("табачная продукция"), 4},       {QStringLiteral("альтерн. табачная продукция"), 12},
        {QStringLiteral("вода"), 15},                     {QStringLiteral("безалкогольные напитки"), 23},
        {QStringLiteral("никотинсодержащая продукция"), 16}, {QStringLiteral("обувь"), 5},
        {QStringLiteral("легкая промышленность"), 11},    {QStringLiteral("шины"), 10},
        {QStringLiteral("духи и туалетная вода"), 9},     {QStringLiteral("молочная продукция"), 13},
        {QStringLiteral("пиво (в потребительской таре)"), 17}, {QStringLiteral("безалкогольное пиво"), 25},
        {QStringLiteral("антисептик"), 20},               {QStringLiteral("БАД"), 19},
        {QStringLiteral("ветпрепараты"), 28},             {QStringLiteral("велосипеды"), 27},
        {QStringLiteral("икра"), 26},                     {QStringLiteral("корма для животных"), 29},
        {QStringLiteral("растительные масла"), 30},       {QStringLiteral("моторные масла"), 34},
        {QStringLiteral("бытовая химия"), 35},            {QStringLiteral("консервированные продукты"), 32},
        {QStringLiteral("бакалейные товары"), 33},        {QStringLiteral("игрушки"), 36},
    };
    return list;
}

std::optional<int> chosen(const QList<Choice> &choices, const QString &stored)
{
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    for (const Choice &c : choices)
        if (c.code == value)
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
