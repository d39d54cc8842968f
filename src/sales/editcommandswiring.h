#pragma once
// Connects the check-editing commands (line edits, discounts, settlement attributes) to the
// buttons, menu items and signals of the sales screen.
#include "sales/attributes.h"
#include "sales/discounts.h"
#include "sales/lineedits.h"

#include <QObject>

#include <memory>

class TfmReg;

// Owns the command objects of one sales screen; a child of the screen.
class EditCommands : public QObject {
public:
    EditCommands(TfmReg &screen, EditOptions options);

    LineEdits &lineEdits() { return *m_lineEdits; }
    DiscountCommands &discounts() { return *m_discounts; }
    SettlementAttributes &attributes() { return *m_attributes; }

    void openDiscountDialog(DiscountLevel level);
    void openOperationDialog();
    void openBuyerDialog();
    void openRecipientDialog();

private:
    void wireButtons();
    void wireSignals();
    void openEntryDialog(int mode, const QString &caption);
    void refreshDiscountButtons();

    TfmReg &m_screen;
    EditOptions m_options;
    std::unique_ptr<LineEdits> m_lineEdits;
    std::unique_ptr<DiscountCommands> m_discounts;
    std::unique_ptr<SettlementAttributes> m_attributes;
};

// Creates the commands for the screen (settings read from the database and options.sys).
EditCommands *wireEditCommands(TfmReg &screen);
