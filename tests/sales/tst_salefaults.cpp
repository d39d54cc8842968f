// What reaches the register after the sales screen was used the way a cashier uses it: the
// returned document's fiscal sign, the cashier's INN after a change of cashier, the tax system
// after a printed check and the barcode of a good added again by scan. Everything runs on the
// real sales screen against the emulated register; the paper tape is read back.
#include "ui/messages.h"
#include "boxprompt.h"
#include "ui/uinames.h"
#include "db/settingsstore.h"
#include "sales/ui/checkprintdialog.h"
#include "fiscal/shiftoperations.h"
#include "sales/currentcheck.h"
#include "sales/ui/paymentdialog.h"
#include "sales/ui/tfmreg.h"
#include "salesscreen.h"
#include "testdatabase.h"
#include "users/currentcashier.h"
#include "users/ui/reauthordialog.h"
#include "users/userstore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

const QString Milk = QStringLiteral("4601234567893");
const QString ReturnHintAfterReset = QStringLiteral("Фискальный признак документа, \n\r по которому осуществляется возврат ");
const QString InnA = QStringLiteral("500100732259");
const QString InnB = QStringLiteral("772801234567");

int addUser(const Session &session, const QString &name, const QString &inn, const QString &password)
{
    UserInput in;
    in.fullName = name;
    in.inn = inn;
    in.password = password;
    in.rights = QStringLiteral("админ");
    int id = 0;
    UserStore(session).save(0, in, &id);
    return id;
}

} // namespace

class TestSaleFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<SalesScreen> m_screen;
    TfmReg *m_window = nullptr; // the screen's window, once open

    CurrentCheck *check() const { return m_window->check(); }
    QLineEdit *returnSign() const { return m_window->findChild<QLineEdit *>(QLatin1String(RegName::ReturnSign)); }
    void typeReturnSign(const QString &digits)
    {
        returnSign()->setFocus();
        QVERIFY(returnSign()->hasFocus());
        QTest::keyClicks(returnSign(), digits);
        m_window->grid()->setFocus();
    }
    QLabel *taxLabel() const { return m_window->findChild<QLabel *>(QLatin1String(RegName::TaxSystem)); }

    QString tape() const { return m_screen->shop().kkt().tape(); }
    QString lastReceipt() const { return m_screen->shop().kkt().lastReceipt(); }
    void scan(const QString &code) { m_screen->scan(code); }

    // Settles and prints the check, paid electronically, answering each window as a cashier.
    bool settleAndPrint()
    {
        bool printed = false;
        QElapsedTimer waited;
        waited.start();
        m_screen->answerModals([&printed, &waited](QWidget *modal) {
            if (auto *payment = qobject_cast<TfmPayment *>(modal)) {
                PaymentForm &form = payment->form();
                form.setTicked(PayField::Cash, false);
                payment->pressOk();
            } else if (auto *info = qobject_cast<TfmCheckInfo *>(modal)) {
                if (info->printer().recordWritten() || info->printer().recordKept()) {
                    printed = true;
                    info->cancelButton()->click();
                } else if (waited.elapsed() > 5000) {
                    info->cancelButton()->click(); // the print failed: the messages tell why
                }
            }
        });
        if (!m_screen->press(RegName::BtnSettle))
            qWarning().noquote() << m_screen->fault();
        m_screen->answerModals(nullptr);
        if (!printed)
            for (const Messages::Shown &m : Messages::shown())
                qWarning().noquote() << "shown:" << m.text;
        return printed;
    }

private slots:
    void initTestCase()
    {
        m_screen = std::make_unique<SalesScreen>();
        QVERIFY2(m_screen->error().isEmpty(), qPrintable(m_screen->error()));
        QVERIFY(SettingsStore(m_screen->shop().db().connection()).write(QLatin1String(SettingKey::OperDefault), QStringLiteral("1")));

        const int a = addUser(m_screen->shop().session(), QStringLiteral("Алексеева Анна"), InnA, QStringLiteral("a"));
        addUser(m_screen->shop().session(), QStringLiteral("Борисов Борис"), InnB, QStringLiteral("b"));
        CashierRecord who;
        QCOMPARE(UserStore(m_screen->shop().session()).checkPassword(a, QStringLiteral("a"), &who), LoginResult::Ok);
        m_screen->shop().cashier().set(who, QStringLiteral("fmAuthor"));
        QVERIFY2(KktCommands::connectRegister(boxPrompt(), m_screen->shop().kkt().driver()), qPrintable(Messages::lastText()));
        QVERIFY2(KktCommands::openShift(boxPrompt(), m_screen->shop().kkt().driver(), KktCashier{who.fullName, who.inn}), qPrintable(Messages::lastText()));
        // Money in the drawer for the returns below.
        QVERIFY(KktCommands::cashIncome(boxPrompt(), m_screen->shop().kkt().driver(), KktCashier{who.fullName, who.inn}, [] { return QStringLiteral("5000"); }));

        QVERIFY2(m_screen->open(), qPrintable(m_screen->error()));
        m_window = &m_screen->window();
    }

    // Each case starts from an empty sale, whatever the one before left.
    void init()
    {
        QVERIFY2(m_screen->reset(), qPrintable(m_screen->error()));
    }

    void cleanupTestCase()
    {
        m_window = nullptr;
        m_screen.reset();
    }

    // What the field shows is what is sent: cancelling the check empties it, and so does the
    // new sale after a printed return, which also gets back the field's plain hint.
    void returnSignOnScreenIsTheOneSent()
    {
        QVERIFY2(m_screen->press("MOperSaleReturn"), qPrintable(m_screen->fault()));
        QCOMPARE(check()->header().operationType, 2);
        QVERIFY(returnSign()->isVisible());
        typeReturnSign(QStringLiteral("1111"));
        QCOMPARE(check()->header().returnFiscalSign, QStringLiteral("1111"));
        scan(Milk);
        QVERIFY2(m_screen->press(RegName::BtnCancelCheck), qPrintable(m_screen->fault()));
        QVERIFY(!check()->hasLines());
        QCOMPARE(returnSign()->text(), QString());
        QCOMPARE(check()->header().returnFiscalSign, QString());

        typeReturnSign(QStringLiteral("2222"));
        scan(Milk);
        QVERIFY2(settleAndPrint(), qPrintable(Messages::lastText()));
        QVERIFY2(lastReceipt().contains(QStringLiteral("ФП ВОЗВРАЩАЕМОГО ДОКУМЕНТА: 2222")), qPrintable(lastReceipt()));

        QCOMPARE(check()->header().operationType, 1);
        QCOMPARE(returnSign()->text(), QString());
        QCOMPARE(returnSign()->toolTip(), ReturnHintAfterReset);
        QVERIFY2(m_screen->press("MOperSaleReturn"), qPrintable(m_screen->fault()));
        QCOMPARE(returnSign()->text(), check()->header().returnFiscalSign);
    }

    // "УСН (доход)" chosen for one check; after it is printed the label is the default again and
    // the next check settles.
    void taxSystemLabelReturnsAfterPrint()
    {
        QVERIFY2(m_screen->press("MTax2"), qPrintable(m_screen->fault()));
        QCOMPARE(taxLabel()->text(), QStringLiteral("УСН (доход)"));
        scan(Milk);
        QVERIFY2(settleAndPrint(), qPrintable(Messages::lastText()));
        QCOMPARE(check()->header().taxSystem, 1);
        QCOMPARE(taxLabel()->text(), QStringLiteral("ОСН (общая)"));
        QCOMPARE(taxLabel()->property("tag").toInt(), 1);

        Messages::clearShown();
        scan(Milk);
        QVERIFY2(settleAndPrint(), qPrintable(Messages::lastText()));
        QVERIFY2(lastReceipt().contains(QStringLiteral("СНО: ОСН")), qPrintable(lastReceipt()));
    }

    // Added by its id, then scanned: the line keeps the scanned barcode, which is sent as the
    // product code.
    void scannedAgainKeepsTheBarcode()
    {
        m_window->setEntryText(QStringLiteral("101"));
        QVERIFY2(m_screen->press(UiName::BtnCode), qPrintable(m_screen->fault()));
        QCOMPARE(check()->dataText(1, 7), QString());
        scan(Milk);
        QCOMPARE(check()->line(1).quantity, Quantity::fromWhole(2));
        QCOMPARE(check()->dataText(1, 7), Milk);
        QVERIFY2(settleAndPrint(), qPrintable(Messages::lastText()));
        QVERIFY2(lastReceipt().contains(QStringLiteral("КОД ТОВАРА ") + Milk), qPrintable(lastReceipt()));
    }

    // After "Смена кассира" the shift documents carry the new cashier's INN.
    void shiftDocumentsCarryTheNewCashiersInn()
    {
        m_screen->answerModals([](QWidget *modal) {
            if (auto *dialog = qobject_cast<TfmReAuthor *>(modal)) {
                dialog->loginBox()->setCurrentIndex(dialog->loginBox()->findText(QStringLiteral("Борисов Борис")));
                dialog->passwordEdit()->setText(QStringLiteral("b"));
                dialog->confirm();
            }
        });
        QVERIFY2(m_screen->press(UiName::ActChangeCashier), qPrintable(m_screen->fault()));
        m_screen->answerModals(nullptr);
        QCOMPARE(m_screen->shop().cashier().fullName, QStringLiteral("Борисов Борис"));

        QVERIFY2(m_screen->pressMenuEntry(UiName::MenuKKT, QStringLiteral("X-отчет суточный")), qPrintable(m_screen->fault()));
        const QString t = tape();
        const QString report = t.mid(t.lastIndexOf(QStringLiteral("X-ОТЧЕТ")));
        QVERIFY2(report.contains(QStringLiteral("Борисов Борис")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("ИНН КАССИРА ") + InnB), qPrintable(report));
        QVERIFY(!report.contains(InnA));
    }
};

QTEST_MAIN(TestSaleFaults)
#include "tst_salefaults.moc"
