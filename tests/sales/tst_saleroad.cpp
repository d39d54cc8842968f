// The whole road of one sale on the real sales screen: log in, scan a piece good and a weighed
// good by weight barcode, give a check discount, settle, pay part cash and part electronically,
// print on the emulated register; then the paper tape and the database are read back.
#include "ui/messages.h"
#include "boxprompt.h"
#include "db/statement.h"
#include "db/settingsstore.h"
#include "sales/ui/checkprintdialog.h"
#include "fiscal/shiftoperations.h"
#include "sales/currentcheck.h"
#include "sales/ui/discountdialog.h"
#include "sales/ui/paymentdialog.h"
#include "sales/ui/tfmreg.h"
#include "salesscreen.h"
#include "testdatabase.h"
#include "users/currentcashier.h"
#include "users/userstore.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

namespace {

// Reads a good's GOOD_COUNT by id and trims surrounding spaces, so the stock can be compared as
// text, for example against "23.766".
QString stock(QSqlDatabase db, int goodId)
{
    Statement st(QStringLiteral("SELECT GOOD_COUNT FROM GOODS WHERE GOOD_ID=?"), db);
    st.bind(goodId);
    return st.scalar().toString().trimmed();
}

} // namespace

// QtTest runs the private slots in the order they are declared, and every slot shares the one
// SalesScreen, so each case builds on the one before: the login opens the shift, the sale prints
// the receipt, and the last two cases read back what that sale left.
class TestSaleRoad : public QObject {
    Q_OBJECT

    std::unique_ptr<SalesScreen> m_screen;

    // Answers each modal window of the road as it comes up, the way the cashier would.
    void actOnModalWindows(bool &printed)
    {
        // The handler is called for each modal window that comes up during the press that follows.
        // It holds the caller's printed flag by reference, which is why cleanup clears the handler
        // before that variable goes out of scope.
        m_screen->answerModals([&printed](QWidget *modal) {
            // A 10% check discount: percent mode, then the keys '1' and '0', then Enter.
            if (auto *discount = qobject_cast<TfmDiscount *>(modal)) {
                discount->selectMode(DiscountMode::Percent);
                for (QChar c : QStringLiteral("10"))
                    discount->pressKey(c);
                discount->pressEnter();
            } else {
                // Every other window goes to payAndPrint with 500. The tape later shows 500.00
                // paid electronically and 579.34 paid in cash.
                payAndPrint(modal, QStringLiteral("500"), printed);
            }
        });
    }

private slots:
    void initTestCase()
    {
        // The one screen is built here, and construction reports a failure through error() rather
        // than by throwing.
        m_screen = std::make_unique<SalesScreen>();
        QVERIFY2(m_screen->error().isEmpty(), qPrintable(m_screen->error()));
    }

    void cleanupTestCase() { m_screen.reset(); }
    // The modal answers of a case hold its own variables.
    void cleanup() { m_screen->answerModals(nullptr); }

    void logInAndOpenTheShift()
    {
        // An empty string means the login succeeded and the shift is open; otherwise the refusal
        // text explains why.
        const QString refused = m_screen->logInAndOpenShift();
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    }

    void sellOnTheSalesScreen()
    {
        QVERIFY2(m_screen->open(), qPrintable(m_screen->error()));

        m_screen->scan(QStringLiteral("4601234567893"));      // milk, 89.90
        m_screen->scan(QStringLiteral("2200123012343"));      // cheese by weight: 1.234 kg at 899.00
        CurrentCheck *check = &m_screen->check();
        QCOMPARE(check->activeRows().size(), 2);
        // 89.90 + 1.234 × 899.00 = 89.90 + 1109.37 (1109.366 rounded) = 1199.27.
        QCOMPARE(check->checkTotal().toText(), QStringLiteral("1199.27"));

        bool printed = false;
        actOnModalWindows(printed);
        QVERIFY2(m_screen->press(RegName::BtnDiscountCheck), qPrintable(m_screen->fault()));
        // 10% of 1199.27 is 119.927, taken as 119.93, and 1199.27 − 119.93 = 1079.34.
        QCOMPARE(check->checkTotal().toText(), QStringLiteral("1079.34"));

        // The payment and print windows open during this press and are answered by the handler set
        // above. printed becomes true only once the check has been printed.
        QVERIFY2(m_screen->press(RegName::BtnSettle), qPrintable(m_screen->fault()));
        QVERIFY2(printed, qPrintable(Messages::lastText()));
        // The sale is reset for the next buyer.
        QVERIFY(!check->hasLines());
    }

    void tapeShowsTheReceipt()
    {
        const QString text = m_screen->shop().kkt().lastReceipt();
        QVERIFY2(!text.isEmpty(), qPrintable(m_screen->shop().kkt().tape()));
        QVERIFY(text.contains(QStringLiteral("ПРИХОД")));
        QVERIFY(text.contains(QStringLiteral("Молоко пастеризованное 3,2% 1 л")));
        QVERIFY(text.contains(QStringLiteral("Сыр Российский весовой")));
        QVERIFY(text.contains(QStringLiteral("1.234 кг")));
        QVERIFY(text.contains(QStringLiteral("шт")));
        QVERIFY(text.contains(QStringLiteral("НДС 10%")));
        QVERIFY(text.contains(QStringLiteral("=1079.34")));
        // The electronic payment line must come before the cash line on the receipt.
        const int electronic = text.indexOf(QStringLiteral("БЕЗНАЛИЧНЫМИ"));
        const int cash = text.indexOf(QStringLiteral("НАЛИЧНЫМИ "));
        QVERIFY2(electronic >= 0 && cash >= 0 && electronic < cash, qPrintable(text));
        // The two parts add up to the check total: 500.00 + 579.34 = 1079.34.
        QVERIFY(text.contains(QStringLiteral("=500.00")));
        QVERIFY(text.contains(QStringLiteral("=579.34")));
    }

    void databaseHoldsTheCheckAndTheNewStock()
    {
        // The query has no filter, so the single next() that succeeds, followed by one that fails,
        // proves that this sale wrote exactly one document.
        Statement header(QStringLiteral("SELECT DOC_TYPE, DOC_CHECK_TYPE, DOC_SUMM_FULL, DOC_PAY_NAL, DOC_PAY_EL, "
                                        "DOC_USER, DOC_SNO, DOC_ID FROM DOCUMENTS"), m_screen->shop().db().connection());
        QVERIFY(header.select());
        QVERIFY(header.next());
        QCOMPARE(header.value(0).toInt(), 3);
        QCOMPARE(header.value(1).toInt(), 1);
        QCOMPARE(header.text(QStringLiteral("DOC_SUMM_FULL")), QStringLiteral("1079.34"));
        QCOMPARE(header.text(QStringLiteral("DOC_PAY_NAL")), QStringLiteral("579.34"));
        QCOMPARE(header.text(QStringLiteral("DOC_PAY_EL")), QStringLiteral("500.00"));
        QCOMPARE(header.text(QStringLiteral("DOC_USER")), QStringLiteral("Иванова Мария"));
        QCOMPARE(header.value(6).toInt(), 1);
        // The document's id ties its detail lines to it: two lines, one for each scanned good.
        const int docId = header.value(7).toInt();
        QVERIFY(!header.next());

        Statement lines(QStringLiteral("SELECT COUNT(*) FROM DOCUMENTS_DETAIL WHERE DD_DOC_ID=?"), m_screen->shop().db().connection());
        lines.bind(docId);
        QCOMPARE(lines.scalar().toInt(), 2);
        // Stock after the sale: good 101 is down to 49 after one piece, and good 116 is at 23.766,
        // which is 25 − 1.234 kg.
        QCOMPARE(stock(m_screen->shop().db().connection(), 101), QStringLiteral("49"));
        QCOMPARE(stock(m_screen->shop().db().connection(), 116), QStringLiteral("23.766"));
    }
};

// QTEST_MAIN creates a full QApplication, which the real sales screen and its windows need.
QTEST_MAIN(TestSaleRoad)
#include "tst_saleroad.moc"
