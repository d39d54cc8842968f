#pragma once
// Connects the check-editing commands (line edits, discounts, settlement attributes) to the
// buttons, menu items, labels and signals of the sales screen. The screen's menu items and
// shortcuts press its buttons; these commands answer the buttons.
#include "sales/ui/attributedialogs.h"
#include "sales/ui/changenamedialog.h"
#include "sales/ui/discountdialog.h"

#include <QObject>

#include <memory>

class QAction;
class QMenu;
class TfmReg;

// Owns the command objects of one sales screen; a child of the screen.
class EditCommands : public QObject {
public:
    EditCommands(TfmReg &screen, EditOptions options);
    // The commands wired to the screen, or null.
    static EditCommands *of(const TfmReg &screen);

    LineEdits &lineEdits() { return *m_lineEdits; }
    DiscountCommands &discounts() { return *m_discounts; }
    SettlementAttributes &attributes() { return *m_attributes; }
    // The pop-up menus of the operation-type and tax-system labels.
    QMenu *operationPopup() const { return m_operationPopup; }
    QMenu *taxSystemPopup() const { return m_taxPopup; }

    void openDiscountDialog(DiscountLevel level);
    void openOperationDialog();
    void openBuyerDialog();
    // The buyer dialog's "...": the partner chooser the program hands in (none: the button is off).
    void setBuyerChooser(TfmBuyer::BuyerChooser choose) { m_buyerChooser = std::move(choose); }
    const TfmBuyer::BuyerChooser &buyerChooser() const { return m_buyerChooser; }
    void openRecipientDialog();
    // A payment-method item was clicked (its check mark already toggled).
    void paymentMethodClicked(QAction *item);
    void chooseTaxSystem(int code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireButtons();
    void wireOperation();
    void wirePaymentMethod();
    void wireTaxSystem();
    void wireOtherMenuItems();
    void openEntryDialog(int mode, const QString &caption);
    void showPaymentMethod();
    void showTaxSystem();
    void adjustGridMenu();

    TfmReg &m_screen;
    EditOptions m_options;
    std::unique_ptr<LineEdits> m_lineEdits;
    std::unique_ptr<DiscountCommands> m_discounts;
    std::unique_ptr<SettlementAttributes> m_attributes;
    QMenu *m_operationPopup = nullptr;
    QMenu *m_taxPopup = nullptr;
    TfmBuyer::BuyerChooser m_buyerChooser;
};

// Creates the commands for the screen (settings read from the database and options.sys); a
// screen that already has them keeps the ones it has.
EditCommands *wireEditCommands(TfmReg &screen);
EditCommands *wireEditCommands(TfmReg &screen, EditOptions options);
