#pragma once
// The login dialog at start-up: a name from the list and its password, or a card.
#include "db/session.h"
#include "users/cardburst.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfmAuthor : public QDialog {
    Q_OBJECT
public:
    // Logs into session.cashier through the database of session.data.
    explicit TfmAuthor(const Session &session, QWidget *parent = nullptr);
    ~TfmAuthor() override;

    QComboBox *loginBox() const { return m_login; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *connectButton() const { return m_connect; }
    CardBurst &cardBurst() { return m_card; }

    // Pause of "Подключиться к БД" between dropping and re-opening the connection.
    int reconnectPauseMs = 1000;

public slots:
    void connectDatabase();
    void reconnect();
    void tryLogin();      // "OK"
    void loginByCard();   // Ctrl+I, or Enter at the end of a card burst
    void clearEntries();  // "ОТМЕНА"
    void closeProgram();  // "ЗАКРЫТЬ ПРОГРАММУ"
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool fillLoginList();
    void showConnected(bool connected);
    int chosenUserId() const;
    void quit();

    Session m_session;
    QComboBox *m_login;
    QLineEdit *m_password;
    QLabel *m_status;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_connect;
    QPushButton *m_close;
    CardBurst m_card;
    bool m_quitConfirmed = false;
};
