#pragma once
// The fixed texts of the goods catalog and its reference lists: captions, labels and every
// message a catalog window shows. Trailing spaces and line breaks are part of the texts.
#include <QList>
#include <QPair>
#include <QString>

namespace CatalogTexts {

// --- captions and labels ---
inline const QString RootGroup = QStringLiteral("Номенклатура");
inline const QString CatalogCaption = QStringLiteral("Номенклатура");
inline const QString WholeCatalog = QStringLiteral("по всей базе");
inline const QString FilterStarts = QStringLiteral("начинается с ...");
inline const QString FilterContains = QStringLiteral("входит в наименование");
inline const QString AddCaption = QStringLiteral("Добавить номенклатуру");
inline const QString EditCaption = QStringLiteral("Редактировать номенклатуру");
inline const QString Fractional = QStringLiteral("разрешена продажа дробного количества");
inline const QString BarcodesLabel = QStringLiteral("Штрихкоды (EAN-8, EAN-13)");
inline const QString BarcodesColumn = QStringLiteral("Штрихкоды");
inline const QString BarcodeAddHint = QStringLiteral("Добавить штрихкод");
inline const QString BarcodeDeleteHint = QStringLiteral("Удалить штрихкод");
inline const QString WeightBarcodesLabel = QStringLiteral("ШК EAN-8, EAN-13/Коды весового товара");
inline const QString WeightBarcodesColumn = QStringLiteral("ШК/Код вес.товара");
inline const QString WeightBarcodeAddHint = QStringLiteral("Добавить 'ШК/код весового товара'");
inline const QString WeightBarcodeDeleteHint = QStringLiteral("Удалить 'ШК/код весового товара'");
inline const QString ShownWeightBarcodeAddHint = QStringLiteral("Добавить 'ШК EAN/код весового товара'");
inline const QString ShownWeightBarcodeDeleteHint = QStringLiteral("Удалить 'ШК EAN/код весового товара'");
inline const QString GroupNewCaption = QStringLiteral("Новая группа");
inline const QString GroupEditCaption = QStringLiteral("Изменить группу");
inline const QString GroupIdHint = QStringLiteral("ID присваивается автоматически.");
inline const QString GroupSelectCaption = QStringLiteral("Выбор группы");
inline const QString GroupSettingsCaption = QStringLiteral("Параметры для всех товаров в группе");
inline const QString GroupOperations = QStringLiteral("Групповые операции");
inline const QString CountriesCaption = QStringLiteral("Страны по ОКСМ");
inline const QString CountryNewCaption = QStringLiteral("Страны мира: НОВАЯ");
inline const QString CountryEditCaption = QStringLiteral("Страны мира: РЕДАКТИРОВАТЬ");
inline const QString PrefixCaption = QStringLiteral("Дополнительные установки");
inline const QString PrefixLabel = QStringLiteral("Префикс ШК весового товара");

// --- the goods editor ---
inline const QString BadId = QStringLiteral(" Недопустимое значение ID товара.     ");
// " Штрих-код " barcode " уже назначен другому товару:     \r\n  код " id "    " name "    "
QString barcodeTaken(const QString &barcode, qint64 ownerId, const QString &ownerName);
inline const QString NoUnit = QStringLiteral(" Не указаны единицы измерения (мера количества).     ");
inline const QString BadUnitCode = QStringLiteral(" Некорректное значение параметра 'единицы измерения'.     ");
inline const QString UnreadableUnit = QStringLiteral(" Некорректное значение реквизита 'единицы измерения'.     ");
inline const QString BadPrice = QStringLiteral(" Некорректная цена!     ");
inline const QString BadMarkedType = QStringLiteral(
    " Некорректное значение реквизита 'Признак предмета расчета'.     \r\n\r\nДопустимые значения для "
    "маркированного товара:     \r\n 'ТОВАР' , 'ПОДАКЦИЗНЫЙ ТОВАР'.     ");
inline const QString BadPackCount = QStringLiteral(" Некорректное значение в поле 'Количество в упаковке'.     ");
inline const QString EmptyPackCount = QStringLiteral(
    " Для маркированного товара с установленным признаком     \r\n 'Разрешена продажа дробного количества' "
    "можно указать     \r\n количество единиц в упаковке.     \r\n (поле 'Кол-во в упаковке') \r\n\r\n кн. ОК - "
    "понял, оставить как есть\r\n кн. ОТМЕНА - понял, хочу указать количество в упаковке ");
inline const QString SaveData = QStringLiteral("Сохранить данные?       ");
inline const QString OutsideFilter = QStringLiteral(
    "Вводимая информация не будет отображена в списке,     \n\rт.к. наименование не соответствует условию "
    "отбора.\n\r\n\rВсё равно продолжить?");
inline const QString InsertFailed = QStringLiteral(" Сбой сервера БД при записи данных.     ");
inline const QString UpdateFailed = QStringLiteral(" Сбой сервера БД при обновлении данных.     ");
inline const QString BarcodesClearFailed = QStringLiteral("Ошибка сервера при обработке данных.   ");
inline const QString BarcodesWriteFailed = QStringLiteral("Ошибка сервера при обработке штрихкодов.   ");
inline const QString ReadFailed = QStringLiteral("Ошибка при получении данных о товаре.   ");

// --- goods and groups in the catalog window ---
// "Удалить позицию  \n\r\"" name "\" ?        "
QString deleteGood(const QString &name);
inline const QString DeleteGoodFailed = QStringLiteral("Ошибка сервера при удалении записи.    ");
inline const QString GroupIdFailed = QStringLiteral("Ошибка сервера при выполнении процедуры");
inline const QString NoNewGroupName = QStringLiteral("Не задано название новой группы   ");
inline const QString CreateGroupFailed = QStringLiteral("Сбой сервера при создании новой группы   ");
inline const QString NoGroupName = QStringLiteral("Не задано название группы   ");
inline const QString UpdateGroupFailed = QStringLiteral("Сбой сервера при обновлении данных    ");
inline const QString GroupOwnParent = QStringLiteral("Группа не может быть родительской для самой себя.     ");
// "Недопустимое действие :     \r\n  Группа '" chosen "' является дочерней в группе '" edited "'     "
QString groupIsChild(const QString &chosen, const QString &edited);
// "Вы желаете удалить группу '" name "' ?    "
QString deleteGroup(const QString &name);
// "Группа '" name "' не может быть удалена,      \n\rт.к. содержит вложения (группы, товары). "
QString groupNotEmpty(const QString &name);
inline const QString DeleteGroupFailed = QStringLiteral("Сбой сервера при удалении позиции");
inline const QString MoveGoodFailed = QStringLiteral("Ошибка базы данных при выполнении действия    ");
inline const QString MoveGroupFailed = QStringLiteral("Ошибка БД при перемещении группы.     ");
// "Указанные параметры будут применены ко всем товарам в группе '" name "' (включая подгруппы). "
QString groupSettingsNote(const QString &name);
// The question of the group operations: one line per chosen field (its label and the chosen text).
QString groupOperationQuestion(const QString &name, const QList<QPair<QString, QString>> &lines);
inline const QString TypeLine = QStringLiteral(" Признак предмета расчета:   ");
inline const QString MarkTypeLine = QStringLiteral(" Тип маркировки:   ");
inline const QString VatLine = QStringLiteral(" Ставка НДС:   ");
inline const QString UnitLine = QStringLiteral(" Мера количества:   ");
inline const QString GroupOpFailed = QStringLiteral("При выполнении операции произошел сбой сервера БД.      ");
inline const QString GroupOpDone = QStringLiteral("Операция успешно выполнена!     ");

// --- countries ---
inline const QString RussiaUndeletable = QStringLiteral("Удаление записи невозможно!!!    ");
// "Вы хотите удалить страну  '' name '' ?     " for the countries named in the list of
// questions, "Удалить из списка запись  '' name '' ?     " for every other one.
QString deleteCountry(int code, const QString &name);
inline const QString DeleteCountryCaption = QStringLiteral("Удалить?");
inline const QString DeleteCountryFailed = QStringLiteral("Ошибка БД при удалении записи.    ");
inline const QString BadChosenCountry = QStringLiteral("Некорректный код страны.    ");
inline const QString BadCountryCode = QStringLiteral("Некорректный код страны.     ");
inline const QString AddCountryFailed = QStringLiteral("Ошибка БД при записи страны.     ");
inline const QString EditCountryFailed = QStringLiteral("Ошибка БД при редактировании записи.      ");

// --- weight-barcode prefixes ---
inline const QString PrefixClearFailed = QStringLiteral("Ошибка сервера при сохранении данных.      ");
inline const QString PrefixWriteFailed = QStringLiteral("Ошибка сервера при записи данных     ");
// A prefix that is not a two-digit number.
QString badPrefix(const QString &item);

// --- rewriting the lists of units and mark types in use (the settings dialog shows them too) ---
inline const QString MarkTypesClearFailed = QStringLiteral(
    "При сохранении настроек произошла ошибка.   \r\nПерезапустите программу и повторите попытку.   ");
inline const QString MarkTypesWriteFailed = QStringLiteral(
    "При сохранении настроек произошла ошибка.    \r\nПерезапустите программу и повторите попытку.    ");
inline const QString UnitsClearFailed = QStringLiteral(
    " При сохранении данных 'единицы измерения' произошла ошибка.     \r\n\r\n Перезапустите программу и "
    "повторите попытку.     ");
inline const QString UnitsWriteFailed = QStringLiteral(
    " При записи данных 'единицы измерения' произошла ошибка.     \r\n\r\n Перезапустите программу и "
    "повторите попытку.     ");

} // namespace CatalogTexts
