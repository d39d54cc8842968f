#pragma once
// Change of cashier while the program runs: a name chosen from the list and its password.
#include "db/session.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TfmReAuthor : public QDialog {
    Q_OBJECT
public:
    // Sets session.cashier to the user who confirmed.
    explicit TfmReAuthor(const Session &session, QWidget *parent = nullptr);
    ~TfmReAuthor() override;

    QComboBox *loginBox() const { return m_login; }
    QLineEdit *passwordEdit() const { return m_password; }

public slots:
    void confirm(); // "ОК", and Enter

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Session m_session;
    QComboBox *m_login;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
