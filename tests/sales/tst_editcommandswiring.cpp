#include "ui/messages.h"
#include "db/codetables.h"
#include "sales/currentcheck.h"
#include "sales/ui/editcommandswiring.h"
#include "sales/ui/tfmreg.h"
#include "testdatabase.h"
#include "fiscal/fiscaldriver.h"
#include "users/currentcashier.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

NewCheckLine good(qint64 id, const QString &price, int markType = 0)
{
    NewCheckLine nl;
    nl.goodId = id;
    nl.name = QStringLiteral("Товар %1").arg(id);
    nl.listPrice = *Money::parse(price);
    nl.markType = markType;
    nl.unitCode = QStringLiteral("0");
    nl.taxCode = QStringLiteral("1");
    return nl;
}

} // namespace

class TestEditCommandsWiring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wiredOnce();
    void freePriceButtonTakesEntryLine();
    void cancelLineFromMenu();
    void operationFromMenu();
    void paymentMethodMarks();
    void taxSystemLabel();
    void checkDiscountDialogFromButton();
    void gridMenuFollowsCheckDiscount();

private:
    std::unique_ptr<TestDatabase> m_db;
    // The run's driver (never loaded by these tests) and cashier.
    DriverSlot m_driver;
    CurrentCashier m_cashier;
    std::unique_ptr<TfmReg> m_screen;
    CurrentCheck *check() { return m_screen->check(); }
};

void TestEditCommandsWiring::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
}

void TestEditCommandsWiring::init()
{
    Messages::clearShown();
    Messages::setAnswerer([](Messages::Kind, const QString &) { return true; });
    TfmReg::Options options;
    options.connectRegister = false;
    options.editCommands = false;
    m_screen = std::make_unique<TfmReg>(options, nullptr, m_db->session(&m_driver, &m_cashier));
    wireEditCommands(*m_screen, EditOptions::fixed(QStringLiteral("10"), true));
}

void TestEditCommandsWiring::cleanup()
{
    m_screen.reset();
    Messages::clearAnswerer();
}

void TestEditCommandsWiring::wiredOnce()
{
    EditCommands *commands = EditCommands::of(*m_screen);
    QVERIFY(commands);
    QCOMPARE(wireEditCommands(*m_screen), commands);
}

void TestEditCommandsWiring::freePriceButtonTakesEntryLine()
{
    m_screen->setEntryText(QStringLiteral("125.5"));
    m_screen->button(RegName::BtnFreePrice)->click();
    QVERIFY(check()->isActive(1));
    QCOMPARE(check()->dataText(1, 0), QStringLiteral("125.50"));
    QCOMPARE(m_screen->entryText(), QString());
    m_screen->setEntryText(QStringLiteral("0"));
    m_screen->button(RegName::BtnFreePrice)->click();
    QCOMPARE(check()->activeRows().size(), 1);
}

void TestEditCommandsWiring::cancelLineFromMenu()
{
    check()->writeNewLine(good(1, QStringLiteral("10.00")));
    check()->recalculate();
    m_screen->action(RegName::ActCancelLine)->trigger();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), LineEditMessages::removeQuestion(QStringLiteral("Товар 1"), 1));
    QVERIFY(!check()->isActive(1));
}

void TestEditCommandsWiring::operationFromMenu()
{
    m_screen->action("MOperSaleReturn")->trigger();
    QCOMPARE(check()->header().operationType, int(CodeTables::SaleReturn));
    QCOMPARE(m_screen->findChild<QLabel *>(QLatin1String(RegName::OperationType))->text(),
             QStringLiteral("ВОЗВРАТ ПРИХОДА"));
    QVERIFY(!m_screen->button(RegName::BtnDiscountCheck)->isEnabled());
    check()->writeNewLine(good(2, QStringLiteral("50.00"), 2));
    check()->recalculate();
    m_screen->action("MOperSale")->trigger();
    QCOMPARE(check()->header().operationType, int(CodeTables::SaleReturn));
    QCOMPARE(Messages::lastText(), AttributeMessages::MarkedGoodNoOperationChange);
    EditCommands::of(*m_screen)->operationPopup()->actions().first()->trigger();
    QCOMPARE(Messages::lastText(), AttributeMessages::MarkedGoodNoOperationChangeSalePopup);
}

void TestEditCommandsWiring::paymentMethodMarks()
{
    check()->writeNewLine(good(1, QStringLiteral("10.00")));
    check()->recalculate();
    QAction *advance = m_screen->action("MPayAdvance");
    advance->trigger();
    QCOMPARE(check()->header().paymentMethod, int(CodeTables::Advance));
    QVERIFY(advance->isChecked());
    QVERIFY(!m_screen->action(RegName::ActPayFull)->isChecked());
    auto *label = m_screen->findChild<QLabel *>(QLatin1String(RegName::PaymentSign));
    QCOMPARE(label->text(), QStringLiteral("АВАНС"));
    QCOMPARE(label->toolTip(), QStringLiteral("Признак способа расчета\r\n''АВАНС''"));
    advance->trigger();  // unticking on a non-empty check is refused
    QCOMPARE(Messages::lastText(), AttributeMessages::BackToFullPaymentOnNonEmptyAdvance);
    QVERIFY(advance->isChecked());
    QCOMPARE(check()->header().paymentMethod, int(CodeTables::Advance));
}

void TestEditCommandsWiring::taxSystemLabel()
{
    m_screen->action("MTax2")->trigger();
    QCOMPARE(check()->header().taxSystem, int(CodeTables::SimplifiedIncome));
    QCOMPARE(m_screen->findChild<QLabel *>(QLatin1String(RegName::TaxSystem))->text(), QStringLiteral("УСН (доход) с НДС"));
    EditCommands::of(*m_screen)->taxSystemPopup()->actions().last()->trigger();  // the hidden "ЕНВД"
    QCOMPARE(check()->header().taxSystem, int(CodeTables::SimplifiedIncome));
}

void TestEditCommandsWiring::checkDiscountDialogFromButton()
{
    check()->writeNewLine(good(1, QStringLiteral("1000.00")));
    check()->recalculate();
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TfmDiscount *>(QApplication::activeModalWidget());
        seen = dialog != nullptr;
        if (!dialog)
            return;
        dialog->selectMode(DiscountMode::Sum);
        for (QChar c : QStringLiteral("100.01"))
            dialog->pressKey(c);
        dialog->pressEnter();  // above the limit of 10%: stays open
        dialog->pressClear();
        for (QChar c : QStringLiteral("100"))
            dialog->pressKey(c);
        dialog->pressEnter();
    });
    m_screen->button(RegName::BtnDiscountCheck)->click();
    QVERIFY(seen);
    QCOMPARE(Messages::lastText(), DiscountMessages::LimitExceeded);
    QCOMPARE(check()->checkTotal().toText(), QStringLiteral("900.00"));
    QVERIFY(!m_screen->button(RegName::BtnDiscountLine)->isEnabled());
}

void TestEditCommandsWiring::gridMenuFollowsCheckDiscount()
{
    check()->writeNewLine(good(1, QStringLiteral("100.00")));
    check()->recalculate();
    check()->giveCheckDiscount(Discount::percent(Rate::fromWhole(5)));
    QMenu *grid = m_screen->findChild<QMenu *>(QStringLiteral("PMGrid"));
    QVERIFY(grid);
    emit grid->aboutToShow();
    QVERIFY(!m_screen->action("PMLineDiscount")->isVisible());
    QVERIFY(m_screen->action("PMCheckDiscount")->isVisible());
}

QTEST_MAIN(TestEditCommandsWiring)
#include "tst_editcommandswiring.moc"
