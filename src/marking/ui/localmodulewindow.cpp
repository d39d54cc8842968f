/*
 * Edits the connection settings of the local marking module (host, token, profile, password) and
 * runs its status and initialisation requests. On opening, the fields are filled from
 * LocalModuleStore. settings() builds a request from the loaded values, overlaid with the trimmed
 * fields and the deadline, and both save and the two requests use it. The module's waitStarted and
 * waitEnded signals lock every control except ОСТАНОВИТЬ for the length of a request. Each reply
 * is shown through MessageBoxPrompt, and the host field warns about unencrypted http.
 */
#include "marking/ui/localmodulewindow.h"

#include "ui/messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The token and password fields get Password echo. Every field has its context menu turned off.
QLineEdit *edit(QWidget *parent, QLineEdit::EchoMode mode = QLineEdit::Normal)
{
    auto *e = new QLineEdit(parent);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    e->setEchoMode(mode);
    return e;
}

} // namespace

TfmLocalModuleWorking::TfmLocalModuleWorking(QSqlDatabase db, const QString &keyFolder, QWidget *parent)
    : QDialog(parent), m_store(db, keyFolder)
{
    setWindowTitle(QStringLiteral("Работа с ЛМ ЧЗ"));

    auto *group = new QGroupBox(this);
    edLMHost = edit(group);
    edToken = edit(group, QLineEdit::Password);
    edToken->setToolTip(QStringLiteral("Аутентификационный токен УОТ"));
    edProfile = edit(group);
    edPassword = edit(group, QLineEdit::Password);
    btnSave = new QPushButton(QStringLiteral("СОХРАНИТЬ"), group);
    lblPlainHttp = new QLabel(group);
    lblPlainHttp->setWordWrap(true);
    lblPlainHttp->setStyleSheet(QStringLiteral("color: #b00000;"));
    // The label stays hidden until hostChanged finds a plain-http host.
    lblPlainHttp->hide();
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Хост ЛМ"), edLMHost);
    form->addRow(QString(), lblPlainHttp);
    form->addRow(QStringLiteral("ТОКЕН"), edToken);
    form->addRow(QStringLiteral("ПРОФИЛЬ"), edProfile);
    form->addRow(QStringLiteral("ПАРОЛЬ"), edPassword);
    form->addRow(QString(), btnSave);

    btnInit = new QPushButton(QStringLiteral("ИНИЦИАЛИЗАЦИЯ"), this);
    btnStatus = new QPushButton(QStringLiteral("СТАТУС"), this);
    btnStop = new QPushButton(QStringLiteral("ОСТАНОВИТЬ"), this);
    // Only setWaiting turns the stop button on, and it does so only while the module waits.
    btnStop->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("ЗАКРЫТЬ"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnInit);
    buttons->addWidget(btnStatus);
    buttons->addWidget(btnStop);
    buttons->addStretch();
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnSave, &QPushButton::clicked, this, &TfmLocalModuleWorking::save);
    connect(btnStatus, &QPushButton::clicked, this, &TfmLocalModuleWorking::showStatus);
    connect(btnInit, &QPushButton::clicked, this, &TfmLocalModuleWorking::initialise);
    connect(btnStop, &QPushButton::clicked, &m_module, &LocalModule::stop);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before the fields are filled, so setText on a non-empty loaded host already fires
    // hostChanged and shows any warning on opening.
    connect(edLMHost, &QLineEdit::textChanged, this, &TfmLocalModuleWorking::hostChanged);
    connect(&m_module, &LocalModule::waitStarted, this, [this] { setWaiting(true); });
    connect(&m_module, &LocalModule::waitEnded, this, [this] { setWaiting(false); });

    // The fields are filled even when loading reports an error. The warning then appears before
    // the window is shown.
    const LocalModuleStore::Loaded loaded = m_store.load();
    m_loaded = loaded.settings;
    edLMHost->setText(m_loaded.host);
    edToken->setText(m_loaded.token);
    edProfile->setText(m_loaded.profile);
    edPassword->setText(m_loaded.password);
    if (!loaded.error.isEmpty())
        Messages::warning(loaded.error, this);
}

void TfmLocalModuleWorking::open(QSqlDatabase db, const QString &keyFolder, QWidget *parent)
{
    // With WA_DeleteOnClose the window deletes itself once exec's modal loop ends with the close.
    auto *window = new TfmLocalModuleWorking(db, keyFolder, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

LocalModuleSettings TfmLocalModuleWorking::settings() const
{
    // Starting from the loaded settings keeps any value the form does not edit. Only the four
    // fields and the deadline are replaced.
    LocalModuleSettings s = m_loaded;
    s.host = edLMHost->text().trimmed();
    s.token = edToken->text().trimmed();
    s.profile = edProfile->text().trimmed();
    s.password = edPassword->text().trimmed();
    s.deadlineMs = m_deadlineMs;
    return s;
}

void TfmLocalModuleWorking::reject()
{
    // ЗАКРЫТЬ is disabled during a wait, so in practice Escape is what reaches here. It stops the
    // request, and the window stays open.
    if (m_module.isWaiting()) {
        m_module.stop();
        return;
    }
    QDialog::reject();
}

void TfmLocalModuleWorking::save()
{
    // An empty string means the save succeeded. Any other text is the error to show.
    const QString error = m_store.save(settings());
    if (!error.isEmpty())
        Messages::error(error, this);
}

void TfmLocalModuleWorking::showStatus() { report(m_module.status(settings())); }

void TfmLocalModuleWorking::initialise()
{
    // Initialisation may put questions to the user. The lambda answers them with a message box
    // over this window.
    report(m_module.initialise(settings(), [this](const QString &question) { return Messages::ask(question, this); }));
}

void TfmLocalModuleWorking::report(const Message &message)
{
    MessageBoxPrompt(this).show(message);
}

void TfmLocalModuleWorking::setWaiting(bool waiting)
{
    // Locking the fields and the other buttons keeps the settings and any second request from
    // changing while one request runs.
    for (QWidget *w : {static_cast<QWidget *>(edLMHost), static_cast<QWidget *>(edToken),
                       static_cast<QWidget *>(edProfile), static_cast<QWidget *>(edPassword),
                       static_cast<QWidget *>(btnSave), static_cast<QWidget *>(btnInit),
                       static_cast<QWidget *>(btnStatus), static_cast<QWidget *>(btnClose)})
        w->setEnabled(!waiting);
    btnStop->setEnabled(waiting);
}

void TfmLocalModuleWorking::hostChanged()
{
    // The host is trimmed the same way as in settings(), so the warning judges the exact value
    // that would be sent.
    const QUrl url(edLMHost->text().trimmed());
    switch (MarkingHttp::transportOf(url)) {
    case MarkingHttp::Transport::PlainLocal:
    case MarkingHttp::Transport::PlainByName:
        lblPlainHttp->setText(QStringLiteral("Внимание: соединение с ЛМ не шифруется (http).\n"
                                             "Допустимо только внутри сети магазина."));
        lblPlainHttp->show();
        break;
    case MarkingHttp::Transport::Refused:
        // A refused http URL with a host is explained as plain http outside the store network. Any
        // other refusal, such as an empty host or another scheme, just hides the label.
        if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && !url.host().isEmpty()) {
            lblPlainHttp->setText(QStringLiteral("Соединение без шифрования (http) с адресом вне сети магазина "
                                                 "запрещено: укажите https://"));
            lblPlainHttp->show();
            break;
        }
        lblPlainHttp->hide();
        break;
    case MarkingHttp::Transport::Secure:
        lblPlainHttp->hide();
        break;
    }
}
