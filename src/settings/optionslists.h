#pragma once
// The choices of the settings dialog: the items of its drop-down lists with the values they
// stand for. The full lists of units and mark types and the rules of the two lists "in use"
// are the catalog's (ChoiceLists, UsedList).
#include "catalog/choicelists.h"

#include <QList>
#include <QString>

#include <optional>

namespace OptionsChoices {
// "Приход" 1 ... "Возврат расхода" 4.
QList<Choice> operations();
// "УСН(доход)" 2, "УСН(доход-расход)" 4, "Патент" 32, "ОСН(общая)" 1, "ЕСХН" 16, "" 0.
QList<Choice> taxSystems();
// "" 55, "наличными" 0, "безналичными" 1, "предоплатой" 2.
QList<Choice> payTypes();
constexpr int PayTypeNone = 55;
// The time zones of the fiscal data format, 1 to 11 (Moscow time minus one to plus nine).
QList<Choice> timeZones();
// The value of a choice list that equals the stored text read as a whole number; none when it
// is not a number or no item has it.
std::optional<int> chosen(const QList<Choice> &choices, const QString &stored);
} // namespace OptionsChoices
