#pragma once
// Object names of the main window's parts that more than one file names (the sales screen, the
// access code's test stand-in, the tests). The main window gives its widgets and actions exactly
// these names; code reaches the parts through the window's typed members, tests may look them up
// by name.
namespace UiName {
inline constexpr const char *MainWindow = "fmReg";

// Menus (QMenu objects; their menuAction() is what gets hidden or disabled)
inline constexpr const char *MenuFile = "MFile";             // "Файл"
inline constexpr const char *MenuDocument = "MDocument";     // "Документ"
inline constexpr const char *MenuDatabase = "MDatabase";     // "База данных"
inline constexpr const char *MenuReports = "MReports";       // "   Отчеты   "
inline constexpr const char *MenuService = "MService";       // "Сервис"
inline constexpr const char *MenuKKT = "MKKT";               // "   ККТ   "

// Actions (QAction objects)
inline constexpr const char *ActChangeCashier = "MChangeCashier"; // "Смена кассира"
inline constexpr const char *ActLock = "MLock";                   // "Блокировка РМ"
inline constexpr const char *ActExit = "MExit";                   // "Завершить работу"
inline constexpr const char *ActUsers = "MUsers";                 // "Пользователи"
inline constexpr const char *ActSettings = "MSettings";           // "Настройки"
inline constexpr const char *ActPriceTags = "MPriceTags";         // "Печать ценников"

// Areas and controls (QWidget objects)
inline constexpr const char *PanelMain = "pnlMain";       // main panel around the check
inline constexpr const char *PanelRight = "pnlRight";     // right column of command buttons
inline constexpr const char *PanelBottom = "pnlBottom";   // bottom area
inline constexpr const char *PanelTaxPay = "pnlTaxPay";   // tax system and payment sign in the top bar
inline constexpr const char *PanelScale = "pnlScale";     // scale indicator
inline constexpr const char *GoodsGrid = "GoodsGrid";
inline constexpr const char *BtnBarcode = "btnBarcode";       // "ШК"
inline constexpr const char *BtnCode = "btnCode";             // "КОД"
inline constexpr const char *BtnNameSearch = "btnNameSearch"; // "Поиск по названию"
inline constexpr const char *LabelPost = "lblPost";
inline constexpr const char *LabelUser = "lblUser";
inline constexpr const char *LabelINN = "lblINN";
inline constexpr const char *LabelKKT = "lblKKT";
inline constexpr const char *MenuPaymentSign = "MPaySign"; // the payment-sign menu of the top bar
inline constexpr const char *MenuGrid = "PMGrid";          // the check grid's context menu

// The workplace-lock window over the main window (its direct child while the lock lasts)
inline constexpr const char *LockedMessage = "fmLockedMessage";
} // namespace UiName
