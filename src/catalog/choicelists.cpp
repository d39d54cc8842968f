/*
 * Builds the text-and-code lists that the goods card and settings pages offer, and stores the
 * shop's unit and mark-type subsets. Fixed lists come from code tables or from literals here.
 * readChoices reads the subsets from two tables, the write functions rewrite them inside a
 * transaction the caller has already opened, and the save functions wrap a write in a transaction
 * of their own. addChoice keeps a list free of duplicate codes, and UsedList uses it so its
 * selection follows additions and removals.
 */
#include "catalog/choicelists.h"

#include "db/statement.h"
#include "catalog/catalogtexts.h"
#include "db/codetables.h"
#include "marking/marktypes.h"

namespace ChoiceLists {

namespace {

// Indexed by type code minus one, so typeLetters and typeFromLetters are inverses through this
// order.
const char16_t *const typeLetterTable[] = {u"Т", u"АТ", u"Р", u"У"};

// Column 0 gives the trimmed text and column 1 the code. A failed select returns an empty list,
// the same as an empty table, so callers cannot tell the two apart.
QList<Choice> readChoices(QSqlDatabase db, const QString &sql)
{
    QList<Choice> list;
    Statement st(sql, db);
    if (!st.select())
        return list;
    while (st.next())
        list.append({st.value(0).toString().trimmed(), st.value(1).toInt()});
    return list;
}

} // namespace

QList<Choice> paymentTypes()
{
    return {{QStringLiteral("товар, кроме подакцизного"), 1},
            {QStringLiteral("подакцизный товар"), 2},
            {QStringLiteral("работа"), 3},
            {QStringLiteral("услуга"), 4}};
}

QString typeLetters(int typeCode)
{
    // Out-of-range codes fall back to 1, including the 0 that typeFromLetters returns for unknown
    // letters. For example, typeLetters(7) gives "Т".
    if (typeCode < 1 || typeCode > 4)
        typeCode = 1;
    return QString::fromUtf16(typeLetterTable[typeCode - 1]);
}

int typeFromLetters(const QString &letters)
{
    for (int i = 0; i < 4; ++i)
        if (letters.trimmed() == QString::fromUtf16(typeLetterTable[i]))
            return i + 1;
    return 0;
}

QList<Choice> vatRates()
{
    QList<Choice> list;
    for (int code : CodeTables::taxRateCodes()) {
        const QString name = CodeTables::taxRateName(code);
        // An empty name from the code table is shown as not taxed, so every rate code still has
        // readable text.
        list.append({name.isEmpty() ? QStringLiteral("НДС не облагается") : name, code});
    }
    return list;
}

QList<Choice> allUnits()
{
    QList<Choice> list;
    for (int code : CodeTables::unitCodes())
        list.append({code == 255 ? QStringLiteral("иное") : CodeTables::unitName(code), code});
    return list;
}

QList<Choice> allMarkTypes()
{
    // The entries follow the settings page's display order, not code order. A code absent from
    // this array is never offered.
    static const int order[] = {4, 12, 15, 23, 16, 5, 11, 10, 9, 13, 17, 25, 20, 19, 28, 27, 26, 29, 30, 34, 35, 32, 33, 36};
    QList<Choice> list;
    for (int code : order)
        list.append({MarkTypes::pageName(code), code});
    return list;
}

QList<Choice> usedUnits(QSqlDatabase db)
{
    // writeUsedUnits stores each entry's list position in QMU_ORDERNUMBER, so ordering by it
    // returns the saved order.
    return readChoices(db, QStringLiteral("SELECT QMU_PRINTVALUE, QMU_FFDVALUE FROM QUANTITYMEASURESUSED "
                                          "ORDER BY QMU_ORDERNUMBER"));
}

QList<Choice> usedMarkTypes(QSqlDatabase db)
{
    return readChoices(db, QStringLiteral("SELECT MARKTYPENAME, MARKTYPECODE FROM MARKTYPEUSED "
                                          "ORDER BY MARKTYPENAME COLLATE PXW_CYRL"));
}

QList<Choice> cardUnits(QSqlDatabase db)
{
    QList<Choice> list = usedUnits(db);
    // A non-empty subset replaces the full list. Only an empty subset, or a failed read, falls
    // back to every unit code.
    if (!list.isEmpty())
        return list;
    for (int code : CodeTables::unitCodes())
        list.append({CodeTables::unitName(code), code});
    return list;
}

QList<Choice> cardMarkTypes(QSqlDatabase db)
{
    const QList<Choice> used = usedMarkTypes(db);
    // The not-marked entry always comes first with its card wording. Subset entries with that code
    // are skipped, so it appears only once.
    QList<Choice> list{{MarkTypes::find(MarkTypes::NotMarked)->cardName, MarkTypes::NotMarked}};
    if (!used.isEmpty()) {
        for (const Choice &c : used)
            if (c.code != MarkTypes::NotMarked)
                list.append(c);
        return list;
    }
    // The fallback leaves out card-list entries that have an empty name.
    for (const auto &[name, code] : MarkTypes::cardList())
        if (code != MarkTypes::NotMarked && !name.isEmpty())
            list.append({name, code});
    return list;
}

CatalogOutcome writeUsedUnits(QSqlDatabase db, const QList<Choice> &units)
{
    Q_ASSERT(Transaction::isOpenOn(db));
    // The table is cleared and then refilled from the list, so the stored subset becomes exactly
    // the given list. An empty list leaves the table empty, which the card lists later treat as
    // having no subset.
    if (!Statement(QStringLiteral("DELETE FROM QUANTITYMEASURESUSED"), db).exec())
        return CatalogOutcome::failed(CatalogTexts::UnitsClearFailed);
    for (int j = 0; j < units.size(); ++j) {
        Statement st(QStringLiteral("INSERT INTO QUANTITYMEASURESUSED (QMU_ORDERNUMBER, QMU_PRINTVALUE, QMU_FFDVALUE) "
                                    "VALUES (?, ?, ?)"),
                     db);
        // The position j, counted from 0, becomes QMU_ORDERNUMBER, which usedUnits sorts by.
        st.bind(j).bind(units.at(j).text).bind(units.at(j).code);
        if (!st.exec())
            return CatalogOutcome::failed(CatalogTexts::UnitsWriteFailed);
    }
    return CatalogOutcome::done();
}

CatalogOutcome writeUsedMarkTypes(QSqlDatabase db, const QList<Choice> &markTypes)
{
    Q_ASSERT(Transaction::isOpenOn(db));
    if (!Statement(QStringLiteral("DELETE FROM MARKTYPEUSED"), db).exec())
        return CatalogOutcome::failed(CatalogTexts::MarkTypesClearFailed);
    // No order column is written here, because usedMarkTypes reads these rows back sorted by name.
    for (const Choice &c : markTypes) {
        Statement st(QStringLiteral("INSERT INTO MARKTYPEUSED (MARKTYPENAME, MARKTYPECODE) VALUES (?, ?)"), db);
        st.bind(c.text).bind(c.code);
        if (!st.exec())
            return CatalogOutcome::failed(CatalogTexts::MarkTypesWriteFailed);
    }
    return CatalogOutcome::done();
}

namespace {

// A writer in a transaction of its own: a transaction that does not begin fails as the
// deletion would, a commit that fails as an insertion would.
CatalogOutcome saveWhole(QSqlDatabase db, const QList<Choice> &list,
                         CatalogOutcome (*write)(QSqlDatabase, const QList<Choice> &), const QString &clearFailed,
                         const QString &writeFailed)
{
    Transaction tr(db);
    if (!tr.isActive())
        return CatalogOutcome::failed(clearFailed);
    const CatalogOutcome written = write(db, list);
    if (!written.ok)
        return written;
    // A write failure returns its own message before commit, so nothing is committed. A commit
    // failure is reported with the insertion message.
    return tr.commit() ? CatalogOutcome::done() : CatalogOutcome::failed(writeFailed);
}

} // namespace

CatalogOutcome saveUsedUnits(QSqlDatabase db, const QList<Choice> &units)
{
    return saveWhole(db, units, writeUsedUnits, CatalogTexts::UnitsClearFailed, CatalogTexts::UnitsWriteFailed);
}

CatalogOutcome saveUsedMarkTypes(QSqlDatabase db, const QList<Choice> &markTypes)
{
    return saveWhole(db, markTypes, writeUsedMarkTypes, CatalogTexts::MarkTypesClearFailed,
                     CatalogTexts::MarkTypesWriteFailed);
}

int addChoice(QList<Choice> &list, const Choice &entry)
{
    // Entries match by code only. Adding a code already present returns its index and keeps the
    // existing text.
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).code == entry.code)
            return i;
    list.append(entry);
    return int(list.size()) - 1;
}

} // namespace ChoiceLists

int UsedList::add(const Choice &entry)
{
    m_selected = ChoiceLists::addChoice(m_entries, entry);
    return m_selected;
}

int UsedList::remove(int index)
{
    // An out-of-range index changes nothing and returns the current selection.
    if (index < 0 || index >= m_entries.size())
        return m_selected;
    m_entries.removeAt(index);
    // Selects the entry before the removed one. Removing index 2 of [a, b, c] selects 1 (b), while
    // removing index 0 selects 0, which is now the former second entry.
    m_selected = m_entries.isEmpty() ? -1 : qMax(0, index - 1);
    return m_selected;
}
