#pragma once
// Partners (SUPPLIERS): suppliers whose id a goods receipt records and buyers whose name and INN
// a check may carry. The list of the partner window, the short list of the chooser, and the
// writes of the partner editor. Every field and every filter reaches the database as a bound
// value, so names are stored exactly as typed (ООО 'Ромашка' included) and "%" or "_" in a
// filter match themselves.
#include "catalog/catalogprompt.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace PartnerTexts {
inline const QString ListCaption = QStringLiteral("Контрагенты");
inline const QString Suppliers = QStringLiteral("поставщики");
inline const QString Buyers = QStringLiteral("покупатели");
inline const QString FullNames = QStringLiteral("показывать полное название");
inline const QString ActiveOnly = QStringLiteral("только действующие");
inline const QString ListNameHint = QStringLiteral("фильтр на названию контрагента");
inline const QString InnHint = QStringLiteral("фильтр по ИНН");
inline const QString ListNameColumn = QStringLiteral("КОНТРАГЕНТ");
inline const QString InnColumn = QStringLiteral("ИНН");
inline const QString AddButton = QStringLiteral("ДОБАВИТЬ");
inline const QString AddHint = QStringLiteral("Добавить контрагента");
inline const QString EditButton = QStringLiteral("ИЗМЕНИТЬ");
inline const QString DeleteButton = QStringLiteral("УДАЛИТЬ");
inline const QString CloseButton = QStringLiteral("ЗАКРЫТЬ");
inline const QString OkButton = QStringLiteral("ОК");

inline const QString EditorNew = QStringLiteral("Контрагент. Новый");
inline const QString EditorEdit = QStringLiteral("Контрагент. Изменить");
inline const QString EditorView = QStringLiteral("Контрагент. Просмотр");
inline const QString NameFull = QStringLiteral("Полное название");
inline const QString NameShort = QStringLiteral("Сокращенное название");
inline const QString Inn = QStringLiteral("ИНН");
inline const QString Contacts = QStringLiteral("Контакты");
inline const QString Person = QStringLiteral("Контактное лицо");
inline const QString IsSupplier = QStringLiteral("поставщик");
inline const QString IsBuyer = QStringLiteral("покупатель");
inline const QString IsActive = QStringLiteral("действующий");

inline const QString ChooserCaption = QStringLiteral("Партнеры");
inline const QString ChooserNameHint = QStringLiteral("фильтр по названию");
inline const QString ChooserNameColumn = QStringLiteral("НАЗВАНИЕ");
inline const QString BuyersCaption = QStringLiteral("Покупатели");
inline const QString BuyerColumn = QStringLiteral("ПОКУПАТЕЛЬ");
inline const QString SuppliersCaption = QStringLiteral("Поставщики");
inline const QString SupplierColumn = QStringLiteral("ПОСТАВЩИК");

inline const QString NoName = QStringLiteral("Отсутствует название Контрагента.    ");
inline const QString NoStatus = QStringLiteral("Не указан статус контрагента (покупатель/поставщик).     ");
inline const QString OperationFailed = QStringLiteral("При выполнении операции произошла ошибка БД.    ");
inline const QString StatusFailed = QStringLiteral("При записи контрагента произошел сбой БД.     ");
inline const QString DeleteFailed = QStringLiteral("При выполнении операции произошел сбой СУБД.     ");
// "Удалить контрагента     \r\n" name " ?     "
QString deleteQuestion(const QString &name);
} // namespace PartnerTexts

struct Partner {
    int id = 0;
    QString nameFull;
    QString nameShort;
    QString inn;
    QString contacts;
    QString person;
    bool active = true;
    bool supplier = false;
    bool buyer = false;

    QString shownName(bool full) const { return full ? nameFull : nameShort; }
    // All texts trimmed.
    Partner trimmed() const;
    // Why the editor may not save it: both names blank, or neither supplier nor buyer.
    std::optional<Message> refusal() const;
    bool operator==(const Partner &) const = default;
};

// What the partner window lists.
struct PartnerFilter {
    bool suppliers = true;
    bool buyers = true;
    bool fullNames = true;
    bool activeOnly = true;
    QString name;
    QString inn;
};

// Who opened the chooser, which decides what it lists.
enum class PartnerChooser { None, Buyer, Supplier };

class PartnerStore {
public:
    explicit PartnerStore(QSqlDatabase db) : m_db(db) {}

    // The partner window's list, by shown name.
    std::optional<QList<Partner>> list(const PartnerFilter &filter);
    // The chooser's list: active buyers or active suppliers; nothing for any other opener.
    std::optional<QList<Partner>> chooserList(PartnerChooser opener, bool fullNames, const QString &name,
                                              const QString &inn);
    std::optional<Partner> read(int id);

    // Adds the partner with its statuses in one transaction; its new id on success.
    CatalogOutcome add(Partner &partner);
    CatalogOutcome update(const Partner &partner);
    // Asks, then deletes.
    CatalogOutcome remove(const Partner &partner, bool fullNames, Prompt &prompt);

    QString error() const { return m_error; }

private:
    std::optional<QList<Partner>> rows(const QString &sql, const QVariantList &values);

    QSqlDatabase m_db;
    QString m_error;
};

namespace PartnerNames {
// Leaving "Полное название" with text while the short name is blank copies it (trimmed) there;
// leaving the short name with text while the full name is blank copies it back. Gives the
// other field's new text, or nothing when it stays.
std::optional<QString> otherName(const QString &left, const QString &other);
} // namespace PartnerNames
