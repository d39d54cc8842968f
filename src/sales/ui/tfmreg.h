#pragma once
// The sales screen TfmReg: the check under composition with its commands, the entry line, the
// scanner and keyboard routing, the menus and the status panels.
//
// Later commands attach to the buttons and actions found by the names below (button(name),
// action(name)) with an ordinary QObject::connect on clicked()/triggered(); keyboard shortcuts,
// menu items and the grid's context menu already press those same buttons.
#include "db/session.h"
#include "sales/namesearch.h"
#include "sales/showsequence.h"
#include "ui/messages.h"
#include "ui/uinames.h"
#include "users/ui/mainwindowaccess.h"

#include <QLabel>
#include <QMainWindow>
#include <QSqlDatabase>
#include <memory>

class CheckItemModel;
class CurrentCheck;
class GoodsAdder;
class KeyboardLayout;
class MarkedGoods;
class ScreenMarkedChecks;
class KktMenu;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class DatabaseLink;
class ScanBuffer;
class TfmNumKeyboard;

// Object names of the sales screen beyond those other modules use (app/uinames.h).
namespace RegName {
inline constexpr const char *BtnFreePrice = "btnFreePrice";       // "Своб. цена"
inline constexpr const char *BtnWeight = "btnWeight";             // "ВЕС"
inline constexpr const char *BtnSettle = "btnSettle";             // "РАСЧЕТ"
inline constexpr const char *BtnCancelLine = "btnCancelLine";     // "Позицию"
inline constexpr const char *BtnCancelCheck = "btnCancelCheck";   // "Весь чек"
inline constexpr const char *BtnDiscountLine = "btnDiscountLine"; // "на позицию"
inline constexpr const char *BtnDiscountCheck = "btnDiscountCheck"; // "на чек"
inline constexpr const char *BtnPrice = "btnPrice";               // "Цену"
inline constexpr const char *BtnQuantity = "btnQuantity";         // "Количество"
inline constexpr const char *BtnBuyer = "btnBuyer";               // "Покупатель"
inline constexpr const char *BtnRecipient = "btnRecipient";       // "Телефон / e-mail"
inline constexpr const char *EntryLine = "lblVvod";
inline constexpr const char *RawBuffer = "lblVvodBegin";
inline constexpr const char *LatinBuffer = "lblVvodBeginEng";
inline constexpr const char *ReturnSign = "edFPD";
inline constexpr const char *LegalEntity = "chLE";
inline constexpr const char *SellerEmail = "edEmail";
inline constexpr const char *OperationType = "lblOperationType";
inline constexpr const char *OperationCaption = "lblOperationCaption";
inline constexpr const char *TaxSystem = "lblTaxSystem";
inline constexpr const char *PaymentSign = "lblPSR";
inline constexpr const char *Clock = "lblClock";
inline constexpr const char *DiscountTotal = "lblDiscount";
inline constexpr const char *CheckTotal = "lblChekItogo";
inline constexpr const char *BuyerName = "lblBuyer";
inline constexpr const char *BuyerInn = "lblBuyerInn";
inline constexpr const char *StatusPanel1 = "StatusPanel1";
inline constexpr const char *StatusPanel2 = "StatusPanel2";
inline constexpr const char *StatusPanel3 = "StatusPanel3";
inline constexpr const char *ClearPanel = "pnlClear";
inline constexpr const char *KeyboardPanel = "pnlKeyboard";
// Main menu items that stand for buttons or later commands
inline constexpr const char *MenuOperation = "MOperation"; // its items carry the operation code
inline constexpr const char *MenuHelp = "MHelp";
inline constexpr const char *ActCheckDiscount = "MCheckDiscount";
inline constexpr const char *ActLineDiscount = "MLineDiscount";
inline constexpr const char *ActCancelCheck = "MCancelCheck";
inline constexpr const char *ActCancelLine = "MCancelLine";
inline constexpr const char *ActChangeQuantity = "MChangeQuantity";
inline constexpr const char *ActChangePrice = "MChangePrice";
inline constexpr const char *ActNameSearch = "MNameSearch";
inline constexpr const char *ActSendRecipient = "MSendRecipient";
inline constexpr const char *ActSettle = "MSettle";
inline constexpr const char *ActPortions = "MPortions";
inline constexpr const char *ActPayFull = "MPayFull";
inline constexpr const char *ActAbout = "MAbout";
// Grid context menu
inline constexpr const char *PmEditName = "PMEditName";
} // namespace RegName

class TfmReg : public QMainWindow, public WorkplaceHost {
    Q_OBJECT
public:
    struct Options {
        bool connectRegister = true;  // step 5 of the first show
        QString libDir;               // companion library folder; empty: beside the program
        bool editCommands = true;     // line edits, discounts and attributes on the buttons
    };

    // The session gives the database, the register driver and the cashier of the run.
    TfmReg(QWidget *parent, const Session &session);
    TfmReg(const Options &options, QWidget *parent, const Session &session);
    ~TfmReg() override;

    // --- what later commands use ---
    const Session &session() const { return m_session; }
    CurrentCheck *check() const { return m_check; }
    CheckItemModel *model() const { return m_model; }
    GoodsAdder *adder() const { return m_adder.get(); }
    // Marked goods: the units scanned into the check and taken out of it again.
    MarkedGoods *markedGoods() const { return m_marked.get(); }
    Prompt &prompt() { return m_prompt; }
    QTableView *grid() const { return m_grid; }
    QPushButton *button(const char *objectName) const;
    QAction *action(const char *objectName) const;
    QMenu *menu(const char *objectName) const;
    // The parts the command wiring attaches to. The items of the operation and payment-sign
    // menus carry their code (QAction::data()).
    QMenu *operationMenu() const { return menu(RegName::MenuOperation); }
    QMenu *paymentSignMenu() const { return menu(UiName::MenuPaymentSign); }
    QMenu *gridMenu() const { return m_gridMenu; }
    QLabel *operationTypeLabel() const { return namedLabel(RegName::OperationType); }
    QLabel *operationCaptionLabel() const { return namedLabel(RegName::OperationCaption); }
    QLabel *taxSystemLabel() const { return namedLabel(RegName::TaxSystem); }
    QLabel *paymentSignLabel() const { return namedLabel(RegName::PaymentSign); }
    QWidget *scalePanel() const { return findChild<QWidget *>(QLatin1String(UiName::PanelScale)); }
    // The entry line (a number typed by the cashier).
    QString entryText() const;
    void setEntryText(const QString &text);
    // The entry line and both raw buffers.
    void clearInput();
    const ShowState &showState() const { return m_state; }
    // The settings dialog saved: the permissive-mode panel, the marking service's address and the
    // seller's e-mail follow it.
    void applySettings(bool permissiveModeOn, const QString &tspiotUrl, const QString &email);
    bool isLocked() const;

    // --- keyboard ---
    void setKeyboardLayout(std::unique_ptr<KeyboardLayout> layout);
    KeyboardLayout *keyboardLayout() const { return m_layout.get(); }
    ScanBuffer *scanBuffer() const { return m_scan; }
    TfmNumKeyboard *numKeyboard();

    // --- commands of this screen ---
    void addByBarcodeButton();
    void addByCodeButton();
    void openNameSearch();
    void lockWorkplace();
    void askExit();
    // The first show's sequence (runs once; public so a test can run it on a hidden window).
    void runShowSequence();
    void layOutProportionally();

    void workplaceLocked() override;

signals:
    // The cashier asked to rename a free-price line (double click on its name, Ctrl+N).
    void nameEditRequested(int row);
    // A double click on the country (10) or customs-declaration (11) column of a line.
    void gridCellCommand(int row, int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *namedLabel(const char *objectName) const { return findChild<QLabel *>(QLatin1String(objectName)); }
    void build();
    QWidget *buildTopBar();
    QWidget *buildRightColumn();
    QWidget *buildCentre();
    QWidget *buildBottom();
    void buildMenus();
    void buildGridMenu();
    void buildStatusBar();
    QPushButton *makeButton(const QString &caption, const QString &hint, const char *name);
    void wire();

    bool isMainWindowKey(QObject *watched) const;
    bool handleKeyPress(QKeyEvent *event);
    bool handleControlKey(QKeyEvent *event);
    bool bufferCharacter(QKeyEvent *event);
    static bool isMenuKey(const QKeyEvent *event);
    bool openMenuByKey(QKeyEvent *event);
    void takeScan();
    void applyTyped(const QString &characters);
    void pressButton(const char *name);
    void settleFromKeyboard();
    void toggleNumKeyboard();
    void closeNumKeyboard();
    void gridDoubleClick(int row, int column);
    void showGridMenu(const QPoint &pos);
    void updateDocumentMenu();
    void updateDatabaseMenu();
    void updateServiceMenu();
    void updateLockedCommands();
    void refreshTotals();
    void refreshHeader();
    void refreshColumns();
    void tickClock();
    void checkDatabaseLink();
    void showSequenceValues();
    void showTaxSystemDefault();
    void showPermissiveMode();
    void startNewSale();
    void wireMarkedGoods();
    void showEmergencyMode(const QString &text, const QString &hint);

    Session m_session;
    QSqlDatabase m_db;
    // The message boxes this screen hands to the engines it runs.
    MessageBoxPrompt m_prompt{this};
    std::unique_ptr<NameSearchCatalog> m_nameCatalog; // kept between name searches
    Options m_options;
    CurrentCheck *m_check;
    CheckItemModel *m_model;
    std::unique_ptr<GoodsAdder> m_adder;
    std::unique_ptr<ScreenMarkedChecks> m_markedChecks;
    std::unique_ptr<MarkedGoods> m_marked;
    std::unique_ptr<KeyboardLayout> m_layout;
    ScanBuffer *m_scan;
    ShowState m_state;
    bool m_shown = false;
    bool m_exitConfirmed = false;

    QTableView *m_grid = nullptr;
    QLabel *m_entry = nullptr;
    QLabel *m_raw = nullptr;
    QLabel *m_latin = nullptr;
    QLineEdit *m_returnSign = nullptr;
    QLineEdit *m_email = nullptr;
    QCheckBox *m_legalEntity = nullptr;
    QLabel *m_clearPanel = nullptr;
    QLabel *m_keyboardPanel = nullptr;
    QMenu *m_gridMenu = nullptr;
    KktMenu *m_kktMenu = nullptr;
    QTimer *m_clock = nullptr;
    std::unique_ptr<DatabaseLink> m_link;
    QTimer *m_linkTimer = nullptr;
};
