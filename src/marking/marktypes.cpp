/*
 * Holds the table of mark types (codes, names for the card, list, settings page and dialogs,
 * accepted code layouts, keys) and the lookups over it, plus the names of the code layouts.
 * buildTable() builds the table once and all() keeps it for the life of the program. Every lookup
 * by code goes through find(), a linear search that returns a pointer into that static table. Row
 * order matters: MarkTypeFromText takes the first row with a matching key, and supportedList keeps
 * that order among equal titles.
 */
#include "marking/marktypes.h"

#include <algorithm>

QString dmFormatName(int format)
{
    // The names are indexed by layout value, in the same order as the layout table in
    // markcode.cpp.
    static const char *const names[DMFormatCount] = {
        "dmf_29_Price",
        "dmf_29_NULLPRICE",
        "dmfGS1_ser7Sep8005_6PriceSep93_4_N",
        "dmfGS1_ser7Sep8005_6NULLPriceSep93_4_N",
        "dmfGS1_ser6Sep93_4",
        "dmfGS1_ser7Sep93_4",
        "dmfGS1_ser8Sep93_4",
        "dmfGS1_ser6Sep91_4Sep92_44",
        "dmfGS1_ser6Sep93_4Sep3103_6",
        "dmfGS1_ser8Sep93_4Sep3103_6",
        "dmfGS1_ser13Sep93_4",
        "dmfGS1_ser13Sep91_4Sep92_44",
        "dmfGS1_ser7Sep93_4Sep335Y_6",
        "dmfGS1_ser13Sep91_4Sep92_88",
    };
    // Out-of-range values, including negative ones, give a null text instead of reading past the
    // array.
    return format >= 0 && format < DMFormatCount ? QString::fromLatin1(names[format]) : QString();
}

namespace MarkTypes {

namespace {

// A null text and an empty one are treated differently: pageName() tests isNull, while listName
// users such as displayName test isEmpty.
const QString none; // a null text: the code has no entry in that list
// This is non-null but empty, so isNull-based checks see it as set.
const QString empty = QStringLiteral("");

// Converts a UTF-16 literal, so the Cyrillic texts do not depend on the source file's encoding.
QString t(const char16_t *text) { return QString::fromUtf16(text); }

// A code every list knows by the same five kinds of texts.
MarkType named(int code, const QString &card, const QString &list, const QString &shortName, const QString &caption,
               const QString &title, QList<TDMFormats> formats, bool permissive, QStringList keys)
{
    // pageName starts out null, so pageName() falls back to the card name unless withPageName sets
    // it.
    return MarkType{code, card, list, shortName, caption, title, std::move(formats), permissive, std::move(keys), none};
}

// A row whose settings-page name is longer than its card name.
MarkType withPageName(MarkType row, const QString &pageName)
{
    row.pageName = pageName;
    return row;
}

// A code reserved in the dialogs only: no layout, no title, no key.
MarkType reserved(int code, const QString &shortName, const QString &caption)
{
    // Reserved rows have no card name, formats or keys and are not permissive. Their title is
    // null, so supportedList leaves them out, and their empty list name makes displayName give
    // "unknown".
    return MarkType{code, none, empty, shortName, caption, none, {}, false, {}, none};
}

QList<MarkType> buildTable()
{
    // The "[M] " prefix starts every named row's caption. Rows whose caption is the bare "[M]" are
    // reserved codes.
    const QString M = QStringLiteral("[M] ");
    return {
        named(0, t(u"немаркированный товар"), t(u"немаркированный товар"), empty, none, none, {}, false,
              {empty, t(u"нет"), QStringLiteral("0")}),
        named(4, t(u"табачная продукция"), t(u"табачная продукция"), t(u"табак"), M + t(u"Табачная продукция"),
              t(u"Табачная продукция"), {dmf_29_Price, dmfGS1_ser7Sep8005_6PriceSep93_4_N}, true,
              {t(u"таба"), QStringLiteral("4")}),
        named(5, t(u"обувь"), t(u"обувь"), t(u"обувь"), M + t(u"Обувные товары"), t(u"Обувные товары"),
              {dmfGS1_ser13Sep91_4Sep92_88}, true, {t(u"обув"), QStringLiteral("5")}),
        reserved(7, t(u"иной"), QStringLiteral("[M]")),
        reserved(8, t(u"фототовары"), M + t(u"Фототовары")),
        named(9, t(u"духи и туалетная вода"), t(u"духи и туалетная вода"), t(u"парфюм"),
              M + t(u"Духи и туалетная вода"), t(u"Духи и туалетная вода"), {dmfGS1_ser13Sep91_4Sep92_44}, true,
              {t(u"духи"), t(u"парф"), QStringLiteral("9")}),
        named(10, t(u"шины"), t(u"шины"), t(u"шины"), M + t(u"Шины"), t(u"Шины"), {dmfGS1_ser13Sep91_4Sep92_44}, true,
              {t(u"шины"), QStringLiteral("10")}),
        named(11, t(u"легкая промышленность"), t(u"легкая промышленность"), t(u"легпром"),
              M + t(u"Товары легкой промышленности"), t(u"Товары легкой промышленности"),
              {dmfGS1_ser13Sep91_4Sep92_44}, true,
              {t(u"легп"), t(u"легк"), t(u"одеж"), t(u"бель"), QStringLiteral("11")}),
        named(12, t(u"альтерн. табачная продукция"), t(u"альтерн. табачная промышленность"), t(u"альтерн.табак"),
              M + t(u"Альтернативная табачная продукция"), t(u"Альтернативная табачная продукция"),
              {dmf_29_NULLPRICE, dmfGS1_ser7Sep93_4}, true, {t(u"альт"), QStringLiteral("12")}),
        named(13, t(u"молочная продукция"), t(u"молочная продукция"), t(u"молочка"), M + t(u"Молочная продукция"),
              t(u"Молочная продукция"),
              {dmfGS1_ser6Sep93_4, dmfGS1_ser8Sep93_4, dmfGS1_ser6Sep93_4Sep3103_6, dmfGS1_ser8Sep93_4Sep3103_6}, true,
              {t(u"моло"), QStringLiteral("13")}),
        named(15, t(u"вода"), t(u"вода"), t(u"вода"), M + t(u"Упакованная вода"), t(u"Упакованная вода"),
              {dmfGS1_ser13Sep93_4, dmfGS1_ser6Sep93_4}, true, {t(u"вода"), QStringLiteral("15")}),
        named(16, t(u"никотинсодержащая продукция"), t(u"никотинсодержащая продукция"), t(u"никотин"),
              M + t(u"Никотинсодержащая продукция"), t(u"Никотинсодержащая продукция"),
              {dmf_29_NULLPRICE, dmfGS1_ser7Sep8005_6NULLPriceSep93_4_N}, true, {t(u"нико"), QStringLiteral("16")}),
        named(17, t(u"пиво (в потребительской таре)"), t(u"пиво (в потребительской таре)"), t(u"пиво"),
              M + t(u"Пиво в потребительской таре"), t(u"Пиво в потребительской таре"),
              {dmfGS1_ser7Sep93_4, dmfGS1_ser7Sep93_4Sep335Y_6}, true, {t(u"пиво"), QStringLiteral("17")}),
        reserved(18, empty, QStringLiteral("[M]")),
        named(19, t(u"БАД"), t(u"БАД"), t(u"БАД"), M + t(u"Биологически активная добавка"),
              t(u"Биологически активные добавки"), {dmfGS1_ser13Sep91_4Sep92_44, dmfGS1_ser13Sep93_4}, true,
              {t(u"бад"), QStringLiteral("19")}),
        named(20, t(u"антисептик"), t(u"антисептик"), t(u"антисептик"), M + t(u"Антисептик"), t(u"Антисептики"),
              {dmfGS1_ser13Sep91_4Sep92_44, dmfGS1_ser13Sep93_4}, true, {t(u"анти"), QStringLiteral("20")}),
        reserved(21, empty, QStringLiteral("[M]")),
        reserved(22, empty, QStringLiteral("[M]")),
        named(23, t(u"безалкогольные напитки"), t(u"безалкогольные напитки"), t(u"б/а напитки"),
              M + t(u"Безалкогольные напитки"), t(u"Безалкогольные напитки"), {dmfGS1_ser13Sep93_4}, true,
              {t(u"б/ан"), QStringLiteral("23")}),
        named(25, t(u"безалкогольное пиво"), t(u"безалкогольное пиво"), t(u"б/а пиво"), M + t(u"Безалкогольное пиво"),
              t(u"Безалкогольное пиво"), {dmfGS1_ser7Sep93_4}, true, {t(u"б/ап"), QStringLiteral("25")}),
        named(26, t(u"икра"), t(u"морепродукты (икра)"), t(u"икра"), M + t(u"Морепродукты (икра)"),
              t(u"Морепродукты (икра)"), {dmfGS1_ser6Sep91_4Sep92_44, dmfGS1_ser6Sep93_4}, true,
              {t(u"икра"), QStringLiteral("26")}),
        named(27, t(u"велосипеды"), t(u"велосипеды"), t(u"велосипеды"), M + t(u"Велосипеды"), t(u"Велосипеды"),
              {dmfGS1_ser13Sep91_4Sep92_44}, true, {t(u"вело"), QStringLiteral("27")}),
        named(28, t(u"ветпрепараты"), t(u"ветпрепараты"), t(u"ветпрепараты"), M + t(u"Ветпрепараты"),
              t(u"Ветпрепараты"), {dmfGS1_ser13Sep91_4Sep92_44}, true, {t(u"ветп"), QStringLiteral("28")}),
        named(29, t(u"корма для животных"), t(u"корм для животных"), t(u"корм для животных"),
              M + t(u"Корм для животных"), t(u"Корма для животных"),
              {dmfGS1_ser6Sep91_4Sep92_44, dmfGS1_ser6Sep93_4}, true, {t(u"корм"), QStringLiteral("29")}),
        named(30, t(u"растительные масла"), t(u"растительные масла"), t(u"растительное масло"),
              M + t(u"Растительные масла"), t(u"Растительные масла"),
              {dmfGS1_ser13Sep91_4Sep92_44, dmfGS1_ser13Sep93_4}, true,
              {t(u"раст"), t(u"рмас"), t(u"р/ма"), QStringLiteral("30")}),
        reserved(31, empty, QStringLiteral("[M]")),
        withPageName(named(32, t(u"консервы"), t(u"консервы"), t(u"консервы"), M + t(u"Консервы"),
                           t(u"Консервированные продукты"), {dmfGS1_ser6Sep91_4Sep92_44, dmfGS1_ser6Sep93_4}, false,
                           {t(u"конс"), QStringLiteral("32")}),
                     t(u"консервированные продукты")),
        withPageName(named(33, t(u"бакалея"), t(u"бакалея"), t(u"бакалейные товары"), M + t(u"Бакалейные товары"),
                           t(u"Бакалейные товары"), {dmfGS1_ser13Sep91_4Sep92_44, dmfGS1_ser13Sep93_4}, false,
                           {t(u"бака"), QStringLiteral("33")}),
                     t(u"бакалейные товары")),
        named(34, t(u"моторные масла"), t(u"моторные масла"), t(u"моторное масло"), M + t(u"Моторные масла"),
              t(u"Моторные масла"), {dmfGS1_ser13Sep91_4Sep92_44, dmfGS1_ser13Sep93_4}, true,
              {t(u"мото"), t(u"ммас"), t(u"м/ма"), t(u"мотм"), QStringLiteral("34")}),
        named(35, t(u"бытовая химия"), t(u"бытовая химия"), t(u"бытовая химия"), M + t(u"Бытовая химия"),
              t(u"Бытовая химия"), {dmfGS1_ser6Sep91_4Sep92_44, dmfGS1_ser6Sep93_4}, false,
              {t(u"быто"), t(u"бытх"), t(u"б/хи"), QStringLiteral("35")}),
        named(36, t(u"игрушки"), t(u"игрушки"), t(u"игрушки"), M + t(u"Игрушки"), t(u"Игрушки"),
              {dmfGS1_ser13Sep91_4Sep92_44, dmfGS1_ser6Sep93_4}, false, {t(u"игру"), QStringLiteral("36")}),
    };
}

} // namespace

const QList<MarkType> &all()
{
    // The table is built on first use and lives until the program ends, so pointers returned by
    // find() stay valid.
    static const QList<MarkType> table = buildTable();
    return table;
}

const MarkType *find(int code)
{
    // This is a linear scan over the table. An unknown code gives nullptr, and every accessor
    // below turns that into an empty text, empty list or false.
    for (const MarkType &m : all()) {
        if (m.code == code)
            return &m;
    }
    return nullptr;
}

QString listName(int code)
{
    const MarkType *m = find(code);
    return m ? m->listName : QString();
}

QString displayName(int code)
{
    // Codes above LastKnownCode are treated as unknown even if the table had a row for them.
    // Reserved rows also show "unknown" because their list name is empty.
    const QString name = code > LastKnownCode ? QString() : listName(code);
    return name.isEmpty() ? QStringLiteral("unknown") : name;
}

bool hasCodeList(int code)
{
    // This is decided by code ranges, not by the table. For example, code 8 has a row but falls
    // between 7 and 9, so it gives false.
    return code == Tobacco || code == 5 || code == 7 || (code >= 9 && code <= Dairy)
        || (code >= 15 && code <= LastKnownCode);
}

QString shortName(int code)
{
    const MarkType *m = find(code);
    return m ? m->shortName : QString();
}

QString caption(int code)
{
    const MarkType *m = find(code);
    return m ? m->caption : QString();
}

QString title(int code)
{
    const MarkType *m = find(code);
    return m ? m->title : QString();
}

QList<TDMFormats> formats(int code)
{
    const MarkType *m = find(code);
    return m ? m->formats : QList<TDMFormats>();
}

bool isPermissive(int code)
{
    const MarkType *m = find(code);
    return m && m->permissive;
}

QList<QPair<QString, int>> cardList()
{
    // This is the order of the card's drop-down. Each code here has a named row in buildTable, so
    // find() never returns null for them.
    static const int order[] = {0, 4, 12, 15, 23, 16, 5, 11, 10, 9, 13, 17, 25, 20, 19, 28, 27, 26, 29, 30, 32, 34, 35, 33, 36};
    QList<QPair<QString, int>> list;
    // The card name is paired with its code; reserved codes are not listed.
    for (int code : order)
        list.append({find(code)->cardName, code});
    // A final entry made of a null text and code 0 follows the 25 listed types.
    list.append({QString(), 0});
    return list;
}

QString pageName(int code)
{
    const MarkType *m = find(code);
    if (!m)
        return QString();
    // Only the rows built through withPageName (32 and 33) have a page name of their own; every
    // other row falls back to its card name.
    return m->pageName.isNull() ? m->cardName : m->pageName;
}

QStringList supportedList()
{
    QList<const MarkType *> titled;
    for (const MarkType &m : all()) {
        // Only rows with a title are listed, which leaves out code 0 and the reserved codes.
        if (!m.title.isEmpty())
            titled.append(&m);
    }
    // The sort ignores case and is stable, so rows with the same title keep their table order.
    std::stable_sort(titled.begin(), titled.end(),
                     [](const MarkType *a, const MarkType *b) { return a->title.compare(b->title, Qt::CaseInsensitive) < 0; });
    QStringList lines;
    QString previous;
    for (const MarkType *m : std::as_const(titled)) {
        // Only adjacent exact duplicates are skipped. Titles that differ only in case both stay,
        // because the sort ignores case but this comparison does not.
        if (m->title == previous)
            continue;
        previous = m->title;
        // A non-permissive type is marked with "* ", for example "* Бытовая химия"; permissive
        // types are indented by two spaces instead.
        lines.append((m->permissive ? QStringLiteral("  ") : QStringLiteral("* ")) + m->title);
    }
    return lines;
}

} // namespace MarkTypes

int MarkTypeFromText(const QString &text)
{
    // The match is exact and ignores case. For example, "ОБУВ" and "5" both give 5, but the full
    // name "обувь" matches no key.
    for (const MarkTypes::MarkType &m : MarkTypes::all()) {
        for (const QString &key : m.keys) {
            if (key.compare(text, Qt::CaseInsensitive) == 0)
                return m.code;
        }
    }
    // -1 means that no key of any row matched the text.
    return -1;
}
