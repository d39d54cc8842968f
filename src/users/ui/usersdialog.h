#pragma once
// The users list and its editing dialog. Passwords and card codes are never shown: the grid
// masks them, and the editing dialog starts with both fields empty ("keep as it is").
#include "users/userstore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

class TfmUserEdit : public QDialog {
    Q_OBJECT
public:
    // Add mode without a row; change mode with the row to edit.
    explicit TfmUserEdit(const Session &session, QWidget *parent = nullptr);
    TfmUserEdit(const Session &session, const UserRow &row, QWidget *parent = nullptr);

    int savedId() const { return m_savedId; }
    QString heading() const;

    QLineEdit *fullNameEdit() const { return m_fio; }
    QLineEdit *innEdit() const { return m_inn; }
    QLineEdit *postEdit() const { return m_post; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *cardEdit() const { return m_card; }
    QComboBox *rightsBox() const { return m_rights; }
    QCheckBox *clearCardBox() const { return m_clearCard; }

public slots:
    void save(); // "OK"

private:
    void build(bool adding);

    Session m_session;
    int m_id = 0;
    int m_savedId = 0;
    QLabel *m_heading = nullptr;
    QLineEdit *m_fio = nullptr;
    QLineEdit *m_inn = nullptr;
    QLineEdit *m_post = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_card = nullptr;
    QComboBox *m_rights = nullptr;
    QCheckBox *m_clearCard = nullptr;
};

// The main window detaches its second key hook before exec() and attaches it after.
class TfmUsers : public QDialog {
    Q_OBJECT
public:
    static const QString MaskedText;

    // The users of the session's database; the session's cashier cannot delete himself.
    explicit TfmUsers(const Session &session, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    int currentId() const;
    bool selectId(int id);

public slots:
    void reload(int positionOnId = 0);
    void addUser();
    void editUser();
    void deleteUser();

private:
    Session m_session;
    QTableWidget *m_grid;
};
