#pragma once
// "Информация по чеку": shows what was paid and prints the check through CheckPrinter. With
// "печатать чек" ticked in the payment dialog it prints by itself 100 ms after it is shown.
// When it closes after a printed check it calls the sale-reset function it was given.
#include "fiscal/checkprint.h"
#include "fiscal/ui/goodscheckprint.h"
#include "ui/messages.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class TfmCheckInfo : public QDialog {
    Q_OBJECT
public:
    // Prints on the session's register and records the check in its database.
    TfmCheckInfo(const CheckPrintJob &job, bool printAtOnce, const QString &recipientCaption, const Session &session,
                 QWidget *parent = nullptr);

    // Called once when the window closes after a printed check.
    void setResetSale(std::function<void()> reset) { m_resetSale = std::move(reset); }
    CheckPrinter &printer() { return m_printer; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *cancelButton() const { return m_cancel; }
    // "предоплатой:" and "Сдача:" as shown.
    QLabel *prepaymentLabel() const { return m_prepayment; }
    QLabel *changeLabel() const { return m_change; }

    void printCheck();
    // "ТОВАРНЫЙ ЧЕК": a sale's goods check in the print preview (or where a test says).
    void printGoodsCheck();
    void setGoodsCheckOutput(GoodsCheckPrint::Output output) { m_goodsCheckOutput = std::move(output); }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void updateButtons();

    CheckPrintJob m_job;
    Session m_session;
    MessageBoxPrompt m_prompt{this};
    CheckPrinter m_printer;
    bool m_printAtOnce = false;
    bool m_started = false;
    QPushButton *m_print = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_prepayment = nullptr;
    QLabel *m_change = nullptr;
    std::function<void()> m_resetSale;
    GoodsCheckPrint::Output m_goodsCheckOutput;
};
