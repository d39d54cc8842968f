#pragma once
// The small window shown while the local marking service checks a code: what is going on and
// "ОСТАНОВИТЬ", which ends the wait (the check then gives its result 1 with the message that it
// was stopped). It keeps the cashier from other commands while it is up.
#include <QDialog>

class QPushButton;
class TspiotCheck;

class TspiotWaitWindow : public QDialog {
    Q_OBJECT
public:
    // Shows itself for every wait of the check and hides when the wait ends.
    explicit TspiotWaitWindow(TspiotCheck &check, QWidget *parent = nullptr);

    QPushButton *btnStop = nullptr;

protected:
    // Escape stops the wait as the button does.
    void reject() override;

private:
    TspiotCheck &m_check;
};
