#include "salesscreen.h"

#include "boxprompt.h"
#include "fiscal/shiftoperations.h"
#include "sales/currentcheck.h"
#include "sales/ui/checkprintdialog.h"
#include "sales/ui/paymentdialog.h"
#include "users/userstore.h"
#include "ui/keyboardlayout.h"
#include "ui/messages.h"
#include "ui/uinames.h"
#include "users/ui/mainwindowaccess.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

void answerQuestionsYes()
{
    Messages::setAnswerer([](Messages::Kind kind, const QString &) { return kind == Messages::Kind::Question; });
}

} // namespace

SalesScreen::SalesScreen(const TfmReg::Options &options) : m_options(options), m_shop(std::make_unique<DemoShop>())
{
    m_error = m_shop->error();
    answerQuestionsYes();
}

SalesScreen::~SalesScreen()
{
    m_window.reset();
    m_shop.reset();
    Messages::clearAnswerer();
}

CurrentCheck &SalesScreen::check() { return *m_window->check(); }

bool SalesScreen::open()
{
    if (!m_error.isEmpty())
        return false;
    m_window = std::make_unique<TfmReg>(m_options, nullptr, m_shop->session());
    m_window->setKeyboardLayout(std::make_unique<FixedKeyboardLayout>(KeyboardLayout::English));
    m_window->resize(1024, 768);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        m_error = QStringLiteral("the sales screen was not shown");
        return false;
    }
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get())) {
        m_error = QStringLiteral("the sales screen did not become active");
        return false;
    }
    QCoreApplication::processEvents();
    Messages::clearShown();
    return true;
}

void SalesScreen::scan(const QString &code) { scanOnSalesScreen(*m_window, code); }

void SalesScreen::type(const QString &text)
{
    for (QChar c : text) {
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode();
        QTest::sendKeyEvent(QTest::Click, m_window->grid(), Qt::Key(key), QString(c), Qt::NoModifier);
    }
}

void SalesScreen::enter() { QTest::keyClick(m_window->grid(), Qt::Key_Return); }

bool SalesScreen::press(const char *objectName)
{
    m_fault.clear();
    QPushButton *button = m_window->button(objectName);
    QAction *action = button ? nullptr : m_window->action(objectName);
    if (!button && !action) {
        m_fault = QStringLiteral("the sales screen has no button or action %1").arg(QLatin1String(objectName));
        return false;
    }
    if (button ? !button->isEnabled() : !action->isEnabled()) {
        m_fault = QStringLiteral("%1 is disabled").arg(QLatin1String(objectName));
        return false;
    }
    QTimer answers;
    if (m_answer) {
        QObject::connect(&answers, &QTimer::timeout, &answers, [this] {
            if (QWidget *modal = QApplication::activeModalWidget())
                m_answer(modal);
        });
        answers.start(20);
    }
    if (button)
        button->click();
    else
        action->trigger();
    return true;
}

void SalesScreen::reset()
{
    answerQuestionsYes();
    Messages::clearShown();
    m_answer = nullptr;
    m_fault.clear();
    if (!m_window)
        return;
    check().clear();
    if (QAction *sale = m_window->action("MOperSale"))
        sale->trigger();
    if (MainWindowAccess::isLocked(m_window.get()))
        MainWindowAccess::unlock(m_window.get());
    m_window->clearInput();
    m_window->grid()->setFocus();
    Messages::clearShown();
}

QString SalesScreen::logInAndOpenShift()
{
    UserStore users(m_shop->session());
    int id = 0;
    if (users.createFirstAdministrator(QStringLiteral("Иванова Мария"), QStringLiteral("secret"), &id) != SaveResult::Ok)
        return QStringLiteral("the administrator was not created");
    CashierRecord who;
    if (users.checkPassword(id, QStringLiteral(" secret "), &who) != LoginResult::Ok)
        return QStringLiteral("the password was not taken");
    m_shop->cashier().set(who, QStringLiteral("fmAuthor"));
    DriverSlot &driver = m_shop->kkt().driver();
    if (!KktCommands::connectRegister(boxPrompt(), driver)
        || !KktCommands::openShift(boxPrompt(), driver, KktCashier{who.fullName, who.inn}))
        return Messages::lastText();
    return QString();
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
