#pragma once
// The choices of the settings dialog: the items of its drop-down lists with the values they
// stand for, the full lists of units and mark types, and the rules of the two lists "in use".
#include "catalog/choicelists.h"

#include <QList>
#include <QString>

#include <optional>

// An entry of a unit or mark-type list: its text and its code.
struct ListEntry {
    QString name;
    int code = 0;
    bool operator==(const ListEntry &) const = default;
};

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
// The 24 units of the fiscal data format in code order, "шт" 0 first.
QList<ListEntry> allUnits();
// The mark types the goods card can offer, in the order of the page "Типы маркировки".
QList<ListEntry> allMarkTypes();
// The value of a choice list that equals the stored text read as a whole number; none when it
// is not a number or no item has it.
std::optional<int> chosen(const QList<Choice> &choices, const QString &stored);
} // namespace OptionsChoices

// A list "in use" (units used by the program, mark types shown in the goods card) with the
// selection the window shows: it never holds a code twice.
class UsedList {
public:
    explicit UsedList(QList<ListEntry> entries = {}) : m_entries(std::move(entries)) {}

    const QList<ListEntry> &entries() const { return m_entries; }
    int selected() const { return m_selected; }
    void select(int index) { m_selected = index >= 0 && index < m_entries.size() ? index : -1; }

    // Appends the entry and selects it; when an entry of the same code is already there, only
    // selects that one. Returns the selected index.
    int add(const ListEntry &entry);
    // Removes the entry at the index and selects the one before it (the first when the first
    // was removed; none when the list is empty). Returns the selected index.
    int remove(int index);

private:
    QList<ListEntry> m_entries;
    int m_selected = -1;
};
