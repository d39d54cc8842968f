/*
 * Dialog that takes a full name and a password typed twice. OK hands them to UserStore to create
 * the first administrator, and the dialog accepts only when that succeeds.
 */
#include "users/ui/firstadmindialog.h"

#include "ui/messages.h"
#include "users/userstore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmFirstAdmin::TfmFirstAdmin(const Session &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_fio(new QLineEdit(this)), m_password(new QLineEdit(this)), m_repeat(new QLineEdit(this))
{
    setObjectName(QStringLiteral("fmFirstAdmin"));
    setWindowTitle(QStringLiteral("Администратор"));
    m_password->setEchoMode(QLineEdit::Password);
    m_repeat->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("ФИО *"), m_fio);
    form->addRow(QStringLiteral("Пароль *"), m_password);
    form->addRow(QStringLiteral("Повтор пароля *"), m_repeat);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("ОТМЕНА"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("В базе данных нет пользователей.\r\nСоздайте администратора."), this));
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfmFirstAdmin::save);
    // Cancel rejects, so exec returns Rejected and no administrator is made.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmFirstAdmin::save()
{
    // The two entries are compared trimmed, so a difference only in outer blanks is not a
    // mismatch.
    if (m_password->text().trimmed() != m_repeat->text().trimmed()) {
        Messages::error(QStringLiteral("Пароли не совпадают.    "), this);
        return;
    }
    // The password is passed as typed, not trimmed. A refusal from the store is shown, and the
    // dialog stays open for another try.
    const SaveResult result = UserStore(m_session).createFirstAdministrator(m_fio->text(), m_password->text());
    if (result == SaveResult::Ok)
        accept();
    else
        Messages::error(saveRefusalText(result, true), this);
}
