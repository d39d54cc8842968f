#include "users/ui/authordialog.h"

#include "db/datamodule.h"
#include "ui/messages.h"
#include "ui/scanbuffer.h"
#include "users/credentials.h"
#include "users/currentcashier.h"
#include "users/userstore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false); // Enter never presses a button here
    b->setDefault(false);
    return b;
}

bool isEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

TfmAuthor::TfmAuthor(const Session &session, QWidget *parent)
    : QDialog(parent),
      m_session(session),
      m_login(new QComboBox(this)),
      m_password(new QLineEdit(this)),
      m_status(new QLabel(this)),
      m_ok(plainButton(QStringLiteral("OK"), this)),
      m_cancel(plainButton(QStringLiteral("ОТМЕНА"), this)),
      m_connect(plainButton(QStringLiteral("Подключиться к БД"), this)),
      m_close(plainButton(QStringLiteral("ЗАКРЫТЬ ПРОГРАММУ"), this)),
      m_card(this)
{
    setObjectName(LoginWindow::Author);
    setWindowTitle(QStringLiteral("Авторизация"));
    m_login->setEditable(true);
    m_login->setInsertPolicy(QComboBox::NoInsert);
    m_password->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Пользователь"), m_login);
    form->addRow(QStringLiteral("Пароль"), m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_connect);
    bottom->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    layout->addLayout(bottom);

    connect(m_ok, &QPushButton::clicked, this, &TfmAuthor::tryLogin);
    connect(m_cancel, &QPushButton::clicked, this, &TfmAuthor::clearEntries);
    connect(m_connect, &QPushButton::clicked, this, &TfmAuthor::reconnect);
    connect(m_close, &QPushButton::clicked, this, &TfmAuthor::closeProgram);
}

TfmAuthor::~TfmAuthor() { qApp->removeEventFilter(this); }

void TfmAuthor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Installed on show and removed on hide and in the destructor, so keys are watched only while
    // the dialog is up.
    qApp->installEventFilter(this);
    m_login->clear();
    m_password->clear();
    connectDatabase();
    m_password->setFocus();
}

void TfmAuthor::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

bool TfmAuthor::fillLoginList()
{
    const auto users = UserStore(m_session).loginList();
    m_login->clear();
    if (!users)
        return false;
    for (const UserListEntry &u : *users)
        m_login->addItem(u.fullName, u.id);
    // No user is preselected: the name field starts empty.
    m_login->setCurrentIndex(-1);
    m_login->setEditText(QString());
    return true;
}

void TfmAuthor::showConnected(bool connected)
{
    m_status->setText(connected ? QStringLiteral("Есть соединение с БД") : QStringLiteral("Нет соединения с БД"));
    m_status->setStyleSheet(connected ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
    m_ok->setEnabled(connected);
    m_connect->setEnabled(!connected);
}

void TfmAuthor::connectDatabase()
{
    DataModule *data = m_session.data;
    // If the open fails, the list is not filled, OK stays disabled and Connect stays enabled.
    const bool open = data && (data->db().isOpen() || data->open());
    showConnected(open && fillLoginList());
}

void TfmAuthor::reconnect()
{
    if (DataModule *data = m_session.data)
        data->close();
    m_status->setText(QStringLiteral("Пытаюсь подключиться к БД. Ждите..."));
    m_status->setStyleSheet(QStringLiteral("color: blue;"));
    // A local event loop waits reconnectPauseMs (1000 ms by default) while still handling events,
    // so the blue status text is painted before the new attempt.
    QEventLoop pause;
    QTimer::singleShot(reconnectPauseMs, &pause, &QEventLoop::quit);
    pause.exec();
    connectDatabase();
    if (m_ok->isEnabled())
        m_cancel->setEnabled(true);
}

int TfmAuthor::chosenUserId() const
{
    const QString text = m_login->currentText();
    const int current = m_login->currentIndex();
    // The edit text may have been typed over the selected item, so the index counts only while its
    // text still matches; otherwise an exact text search decides. Example: picking a user and then
    // typing "ZELTO" gives -1.
    if (current >= 0 && m_login->itemText(current) == text)
        return m_login->itemData(current).toInt();
    const int found = m_login->findText(text, Qt::MatchExactly);
    return found >= 0 ? m_login->itemData(found).toInt() : -1;
}

void TfmAuthor::tryLogin()
{
    const QString name = m_login->currentText();
    if (name.isEmpty())
        return;
    const int id = chosenUserId();
    if (id < 0) {
        // Not a user of the list: only the configured service login, with its own password.
        if (ServicePassword(m_session.dbDir()).matches(name, m_password->text())) {
            m_session.cashier->set(serviceCashier(name.trimmed()), LoginWindow::Author);
            accept();
        }
        // A failed service login shows no message.
        return;
    }
    // Only this blank check trims; checkPassword gets the password as typed.
    if (m_password->text().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("Введите пароль пользователя ") + name + QStringLiteral(".    "), this);
        return;
    }
    CashierRecord who;
    switch (UserStore(m_session).checkPassword(id, m_password->text(), &who)) {
    case LoginResult::Ok:
        m_session.cashier->set(who, LoginWindow::Author);
        accept();
        break;
    case LoginResult::NotFound:
        Messages::error(QStringLiteral("Выбранный Вами пользователь не найден в БД.    \r\n"
                                       "Очевидно, произошел какой-то сбой при запуске программы.    \r\n\r\n"
                                       "Перезапустите программу.    "),
                        this);
        break;
    case LoginResult::WrongPassword:
    case LoginResult::EmptyPassword:
        Messages::error(QStringLiteral("Неверный пароль.    "), this);
        break;
    case LoginResult::DatabaseError:
        // A database failure disables OK and enables Connect, as a lost connection would.
        showConnected(false);
        break;
    }
}

void TfmAuthor::loginByCard()
{
    const QString code = CardKey::clean(m_card.buffer());
    m_card.clear();
    if (code.isEmpty())
        return;
    // The filter lets printable keys through, so the burst's characters also reached the focused
    // control; the name and password fields are emptied for that reason.
    m_login->setCurrentIndex(-1);
    m_login->setEditText(QString());
    m_password->clear();
    const auto who = UserStore(m_session).findByCard(code);
    if (!who) {
        Messages::error(QStringLiteral("Карта авторизации не найдена      "), this);
        return;
    }
    m_session.cashier->set(*who, LoginWindow::Author);
    accept();
}

void TfmAuthor::clearEntries()
{
    m_login->clear();
    m_login->setEditText(QString());
    m_password->clear();
    m_card.clear();
}

void TfmAuthor::quit()
{
    m_quitConfirmed = true;
    // Setting the flag before QDialog::reject lets the overridden reject and closeEvent pass
    // without asking again.
    QDialog::reject();
}

void TfmAuthor::closeProgram()
{
    if (Messages::ask(QStringLiteral("Вы желаете завершить работу с программой?     "), this))
        quit();
}

void TfmAuthor::reject()
{
    // Escape and the window's close both come here, so leaving always needs a yes.
    if (m_quitConfirmed || Messages::ask(QStringLiteral("Вы желаете завершить работу?    "), this))
        quit();
}

void TfmAuthor::closeEvent(QCloseEvent *event)
{
    if (!isVisible() || m_quitConfirmed) {
        event->accept();
        return;
    }
    reject();
    // Still visible means the question was answered no, so the window stays open.
    if (isVisible())
        event->ignore();
}

bool TfmAuthor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key travels from the focused control up to its parents; count it once, where it starts.
    QWidget *first = focusWidget() ? focusWidget() : this;
    if (watched != first)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (isEnter(key)) {
        // Enter counts as the end of a card only within 100 ms of the last character; a hand-typed
        // Enter is swallowed as well.
        if (m_card.isUnderWay())
            loginByCard();
        return true; // never presses a button
    }
    if ((key->modifiers() & Qt::ControlModifier) && SalesInput::physicalKey(key->key(), key->text()) == Qt::Key_I) {
        loginByCard();
        return true;
    }
    if (key->key() == Qt::Key_Delete) {
        // Delete empties the card buffer but still edits the focused field.
        m_card.clear();
        return false;
    }
    const QString text = key->text();
    // Control characters such as Tab or Escape add nothing to the card buffer.
    if (!text.isEmpty() && text.at(0).isPrint())
        m_card.add(text);
    return false;
}
