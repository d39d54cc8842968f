#pragma once
// The choice lists of the goods card, the group operations and the settings pages: each entry
// is a text with its code. Units and mark types offered in the card are the shop's own subsets
// (QUANTITYMEASURESUSED, MARKTYPEUSED) and fall back to the full fixed lists when those are
// empty. The subsets are read and written here only, each rewritten whole or not at all, and
// edited by the rules of UsedList.
#include "catalog/catalogprompt.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct Choice {
    QString text;
    int code = 0;
    bool operator==(const Choice &) const = default;
};

namespace ChoiceLists {

// Payment-object signs of the card: 1 "товар, кроме подакцизного" .. 4 "услуга".
QList<Choice> paymentTypes();
// The letters stored for a type entry 1..4 ("Т", "АТ", "Р", "У"); "Т" for anything else.
QString typeLetters(int typeCode);
// The type entry of stored letters; 0 when the letters are none of the four.
int typeFromLetters(const QString &letters);

// The twelve VAT rates, codes 1..12.
QList<Choice> vatRates();

// Every unit of the fiscal data format in code order, as the settings page lists them: "шт" 0
// first, the last code named "иное".
QList<Choice> allUnits();
// Every mark type the settings page "Типы маркировки" offers, in its order and wording.
QList<Choice> allMarkTypes();

// The units offered in unit lists: the shop's subset in its order, else the fixed list.
QList<Choice> cardUnits(QSqlDatabase db);
// The mark types offered in the goods card: "немаркированный товар" (0) first, then the shop's
// subset by name, else every mark type of the card list.
QList<Choice> cardMarkTypes(QSqlDatabase db);

// The shop's subsets as stored (empty when none or on a failed read).
QList<Choice> usedUnits(QSqlDatabase db);
QList<Choice> usedMarkTypes(QSqlDatabase db);
// Rewrite a subset inside the caller's open Transaction (which rolls back on a failure): the
// message of the failing step, the deletion's or an insertion's.
CatalogOutcome writeUsedUnits(QSqlDatabase db, const QList<Choice> &units);
CatalogOutcome writeUsedMarkTypes(QSqlDatabase db, const QList<Choice> &markTypes);
// Replace a subset, in one transaction of its own: the table is either the new list or as it was.
CatalogOutcome saveUsedUnits(QSqlDatabase db, const QList<Choice> &units);
CatalogOutcome saveUsedMarkTypes(QSqlDatabase db, const QList<Choice> &markTypes);

// Adding to a chosen list: the position of the entry with that code, appending it when absent.
int addChoice(QList<Choice> &list, const Choice &entry);

} // namespace ChoiceLists

// A list "in use" (units used by the program, mark types shown in the goods card) with the
// selection the window shows: it never holds a code twice.
class UsedList {
public:
    explicit UsedList(QList<Choice> entries = {}) : m_entries(std::move(entries)) {}

    const QList<Choice> &entries() const { return m_entries; }
    int selected() const { return m_selected; }
    void select(int index) { m_selected = index >= 0 && index < m_entries.size() ? index : -1; }

    // Appends the entry and selects it; when an entry of the same code is already there, only
    // selects that one. Returns the selected index.
    int add(const Choice &entry);
    // Removes the entry at the index and selects the one before it (the first when the first
    // was removed; none when the list is empty). Returns the selected index.
    int remove(int index);

private:
    QList<Choice> m_entries;
    int m_selected = -1;
};
