#pragma once
// A database without users cannot be logged into; this dialog makes its first administrator.
#include "db/session.h"

#include <QDialog>

class QLineEdit;

class TfmFirstAdmin : public QDialog {
    Q_OBJECT
public:
    explicit TfmFirstAdmin(const Session &session, QWidget *parent = nullptr);

    QLineEdit *fullNameEdit() const { return m_fio; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *repeatEdit() const { return m_repeat; }

public slots:
    void save();

private:
    Session m_session;
    QLineEdit *m_fio;
    QLineEdit *m_password;
    QLineEdit *m_repeat;
};
