#pragma once
// The small window shown while the register checks a marking code (caption "Проверка КМ"): a
// running gauge, what is going on, and "ОСТАНОВИТЬ", which ends the wait for the national
// system. It stays on top and modal while the check runs and cannot be closed meanwhile.
#include "marking/fiscalstoragecheck.h"

#include <QDialog>
#include <QTimer>

class FiscalDriver;
class Prompt;
class QLabel;
class QProgressBar;
class QPushButton;

class TfmCodeValidationProcess : public QDialog {
    Q_OBJECT
public:
    // Shows itself for the stages of the check and hides when it ends.
    explicit TfmCodeValidationProcess(FiscalStorageCheck &check, QWidget *parent = nullptr);

    // The check of one unit's code in the register with this window over owner: questions go
    // through prompt, the final message is shown through it too. The unit may be added when the
    // outcome allows it; its planned status and online result are kept with the unit.
    static FiscalStorageOutcome check(FiscalDriver &driver, Prompt &prompt, const FiscalStorageUnit &unit,
                                      QWidget *owner);
    // The same with the message boxes of owner.
    static FiscalStorageOutcome check(FiscalDriver &driver, const FiscalStorageUnit &unit, QWidget *owner);

    QProgressBar *gauge = nullptr;
    QLabel *lblText = nullptr;
    QPushButton *btnStop = nullptr;

protected:
    // Escape is "ОСТАНОВИТЬ" while it can stop; the window itself never closes by it.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showStage(FiscalStorageCheck::Stage stage);
    void step();

    FiscalStorageCheck &m_check;
    QTimer m_progress;
};
