#include "emulatedregister.h"

#include "boxprompt.h"
#include "db/demodata.h"
#include "db/settingsstore.h"
#include "fiscal/fiscaldriver.h"
#include "fiscal/shiftoperations.h"
#include "sales/ui/checkprintdialog.h"
#include "sales/ui/paymentdialog.h"
#include "sales/ui/tfmreg.h"
#include "ui/keyboardlayout.h"
#include "ui/messages.h"
#include "ui/scanbuffer.h"
#include "users/currentcashier.h"
#include "users/userstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QJsonDocument>
#include <QTableView>
#include <QTest>

EmulatedRegister::EmulatedRegister()
{
    qputenv("TIREL_KKT_DIR", m_dir.path().toUtf8());
    FiscalDriver::releaseShared();
    FiscalDriver::setSharedLibraryName(FiscalDriver::defaultLibraryName());
}

EmulatedRegister::~EmulatedRegister()
{
    FiscalDriver::releaseShared();
    qunsetenv("TIREL_KKT_DIR");
}

QString EmulatedRegister::tape() const
{
    QFile f(m_dir.path() + QStringLiteral("/journal.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString EmulatedRegister::lastReceipt() const
{
    const QString t = tape();
    const qsizetype at = t.lastIndexOf(QStringLiteral("КАССОВЫЙ ЧЕК"));
    return at < 0 ? QString() : t.mid(at);
}

QList<QJsonObject> EmulatedRegister::markingCalls() const
{
    QList<QJsonObject> calls;
    QFile f(m_dir.path() + QStringLiteral("/marking.jsonl"));
    if (!f.open(QIODevice::ReadOnly))
        return calls;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (!line.isEmpty())
            calls.append(QJsonDocument::fromJson(line).object());
    }
    return calls;
}

DemoShop::DemoShop() : m_db(std::make_unique<TestDatabase>())
{
    if (!m_kkt.isValid())
        m_error = QStringLiteral("no folder for the register");
    else if (!m_db->isOpen())
        m_error = m_db->error();
    else if (!DemoData::fill(m_db->connection()))
        m_error = QStringLiteral("the demo catalog was not written");
    else if (!SettingsStore(m_db->connection()).write(QLatin1String(SettingKey::TaxSystem), QStringLiteral("1")))
        m_error = QStringLiteral("the tax system was not written");
}

void scanOnSalesScreen(TfmReg &window, const QString &code)
{
    QWidget *target = window.grid();
    for (QChar c : code)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(Qt::Key_0 + c.digitValue()), QString(c), Qt::NoModifier);
    QTest::keyClick(target, Qt::Key_Return);
    window.scanBuffer()->expire();
}

QString logInAndOpenShift()
{
    UserStore users;
    int id = 0;
    if (users.createFirstAdministrator(QStringLiteral("Иванова Мария"), QStringLiteral("secret"), &id) != SaveResult::Ok)
        return QStringLiteral("no administrator");
    CashierRecord who;
    if (users.checkPassword(id, QStringLiteral(" secret "), &who) != LoginResult::Ok)
        return QStringLiteral("the password was not taken");
    CurrentCashier::instance().set(who, QStringLiteral("fmAuthor"));
    if (!KktCommands::connectRegister(boxPrompt()) || !KktCommands::openShift(boxPrompt(), KktCashier{who.fullName, who.inn}))
        return Messages::lastText();
    return QString();
}

std::unique_ptr<TfmReg> showSalesScreen(QSqlDatabase db)
{
    auto window = std::make_unique<TfmReg>(TfmReg::Options{}, nullptr, db);
    window->setKeyboardLayout(std::make_unique<FixedKeyboardLayout>(KeyboardLayout::English));
    window->resize(1024, 768);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    QCoreApplication::processEvents();
    return window;
}

bool payAndPrint(QWidget *modal, const QString &electronic, bool &printed)
{
    if (auto *payment = qobject_cast<TfmPayment *>(modal)) {
        PaymentForm &form = payment->form();
        form.setTicked(PayField::Electronic, true);
        if (form.activeField() != PayField::Electronic)
            form.toggleActive(PayField::Electronic);
        form.clearActive();
        form.typeText(electronic.isEmpty() ? form.total().toText() : electronic);
        if (electronic.isEmpty())
            form.setTicked(PayField::Cash, false);
        payment->pressOk();
        return true;
    }
    if (auto *info = qobject_cast<TfmCheckInfo *>(modal)) {
        if (info->printer().recordWritten() || info->printer().recordKept()) {
            printed = true;
            info->cancelButton()->click();
        }
        return true;
    }
    return false;
}
