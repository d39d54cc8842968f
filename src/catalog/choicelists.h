#pragma once
// The choice lists of the goods card, the group operations and the settings pages: each entry
// is a text with its code. Units and mark types offered in the card are the shop's own subsets
// (QUANTITYMEASURESUSED, MARKTYPEUSED) and fall back to the full fixed lists when those are
// empty; the subsets are kept here too, each saved whole or not at all.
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

// Every unit of the fiscal data format in code order, as the settings page lists them.
QList<Choice> allUnits();
// Every mark type the settings page offers, in its order.
QList<Choice> allMarkTypes();

// The units offered in unit lists: the shop's subset in its order, else the fixed list.
QList<Choice> cardUnits(QSqlDatabase db);
// The mark types offered in the goods card: "немаркированный товар" (0) first, then the shop's
// subset by name, else every mark type of the card list.
QList<Choice> cardMarkTypes(QSqlDatabase db);

// The shop's subsets as stored (empty when none or on a failed read).
QList<Choice> usedUnits(QSqlDatabase db);
QList<Choice> usedMarkTypes(QSqlDatabase db);
// Replace a subset, in one transaction: the table is either the new list or as it was.
CatalogOutcome saveUsedUnits(QSqlDatabase db, const QList<Choice> &units);
CatalogOutcome saveUsedMarkTypes(QSqlDatabase db, const QList<Choice> &markTypes);

// Adding to a chosen list: the position of the entry with that code, appending it when absent.
int addChoice(QList<Choice> &list, const Choice &entry);

} // namespace ChoiceLists
