// One sale from settlement to the database record, against the emulated register and a real
// embedded database: what the register printed, what the database holds, and every refusal.
#include "app/messages.h"
#include "app/statement.h"
#include "fiscal/checkprint.h"
#include "fiscal/checkprintdialog.h"
#include "fiscal/fiscaldriver.h"
#include "fiscal/pendingrecords.h"
#include "sales/currentcheck.h"
#include "sales/payment.h"
#include "sales/settlement.h"
#include "samplesale.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <memory>

using Messages::Kind;

using SampleSale::money;

class TestCheckPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_kkt;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<FiscalDriver> m_control;
    std::function<bool(Kind, const QString &)> m_answer;

    FiscalDriver &control() { return *m_control; }

    QString journal()
    {
        QFile file(m_kkt->filePath("journal.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void openShift()
    {
        control().setParam(1021, "Кассир Сидоров");
        QCOMPARE(control().openShift(), 0);
    }

    int receiptType()
    {
        control().queryStatus();
        return control().getParamInt(LIBFPTR_PARAM_RECEIPT_TYPE);
    }

    int lastDocumentNumber()
    {
        control().queryLastDocument();
        return control().getParamInt(LIBFPTR_PARAM_DOCUMENT_NUMBER);
    }

    QString scalarText(const QString &sql)
    {
        return Statement(sql, m_db->connection()).scalar().toString();
    }

    int documentCount() { return scalarText("SELECT COUNT(*) FROM DOCUMENTS WHERE DOC_TYPE = 3").toInt(); }
    QString stock(int id) { return scalarText("SELECT GOOD_COUNT FROM GOODS WHERE GOOD_ID = " + QString::number(id)); }

    void composeSale(CurrentCheck &check, int operation = 1, int method = 4)
    {
        QVERIFY(SampleSale::compose(check, operation, method));
    }

    bool settle(CurrentCheck &check, int taxAnswer = 21) { return SampleSale::settle(check, taxAnswer); }

    CheckPrintJob jobFor(const CurrentCheck &check, Money cash, const QString &cashier = "Иванов Иван")
    {
        return SampleSale::job(check, cash, cashier);
    }

    CheckPrinter::State printSale(CheckPrinter &printer, const CheckPrintJob &job)
    {
        printer.setFiles(files());
        return printer.print(job);
    }

    CheckFiles files() { return CheckFiles::in(QDir(m_db->baseDir()).filePath("DB")); }
    QString pendingFolder() { return files().pendingFolder; }

private slots:
    void init()
    {
        m_kkt = std::make_unique<QTemporaryDir>();
        qputenv("TIREL_KKT_DIR", m_kkt->path().toUtf8());
        FiscalDriver::releaseShared();
        FiscalDriver::setSharedLibraryName(FiscalDriver::defaultLibraryName());
        QVERIFY(FiscalDriver::shared());
        m_control = std::make_unique<FiscalDriver>();
        QVERIFY(control().isLoaded());
        control().open();
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
        QVERIFY(SampleSale::addGoods(m_db->connection()));
        m_answer = [](Kind, const QString &) { return true; };
        Messages::setAnswerer([this](Kind kind, const QString &text) { return m_answer(kind, text); });
        Messages::clearShown();
    }

    void cleanup()
    {
        Messages::clearAnswerer();
        FiscalDriver::releaseShared();
        m_control.reset();
        m_db.reset();
        m_kkt.reset();
        qunsetenv("TIREL_KKT_DIR");
    }

    void wholeSale()
    {
        openShift();
        CurrentCheck check;
        composeSale(check);
        QCOMPARE(check.checkTotal(), money("458.22"));
        QVERIFY(settle(check));
        QCOMPARE(check.checkFull().size(), 2);
        CheckPrinter printer;
        QCOMPARE(printSale(printer, jobFor(check, money("200.00"))), CheckPrinter::Printed);
        QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
        QVERIFY(printer.recordWritten());

        const QString tape = journal();
        QVERIFY(tape.contains("КАССОВЫЙ ЧЕК № 1. ПРИХОД"));
        QVERIFY(tape.contains("Молоко 3,2%\n"));
        QVERIFY(tape.contains(QRegularExpression("  2 шт x 80\\.91 +=161\\.82")));
        QVERIFY(tape.contains("  НДС 10%"));
        QVERIFY(tape.contains(QRegularExpression("  0\\.456 кг x 650\\.00 +=296\\.40")));
        QVERIFY(tape.contains("  НДС 20%"));
        QVERIFY(tape.contains("КОД ТОВАРА 4601234567893"));
        QVERIFY(!tape.contains("КОД ТОВАРА 2200002004560"));
        QVERIFY(tape.contains(QRegularExpression("ИТОГ +=458\\.22")));
        const qsizetype electronic = tape.indexOf(QRegularExpression("  БЕЗНАЛИЧНЫМИ +=258\\.22"));
        const qsizetype cash = tape.indexOf(QRegularExpression("  НАЛИЧНЫМИ +=200\\.00"));
        QVERIFY(electronic > 0 && cash > electronic);
        QVERIFY(tape.contains("Иванов Иван\n"));

        QCOMPARE(documentCount(), 1);
        Statement head("SELECT DOC_CHECK_TYPE, DOC_NUMBER, DOC_FPD, DOC_SUMM_FULL, DOC_PAY_NAL, DOC_PAY_EL, "
                       "DOC_PAY_ADVANCE, DOC_SNO, DOC_USER, DOC_BUYER_NAME, DOC_ID FROM DOCUMENTS",
                       m_db->connection());
        QVERIFY(head.select() && head.next());
        QCOMPARE(head.value(0).toInt(), 1);
        QCOMPARE(head.value(1).toInt(), lastDocumentNumber());
        QVERIFY(!head.text("DOC_FPD").isEmpty());
        QCOMPARE(head.text("DOC_SUMM_FULL"), QString("458.22"));
        QCOMPARE(head.text("DOC_PAY_NAL"), QString("200.00"));
        QCOMPARE(head.text("DOC_PAY_EL"), QString("258.22"));
        QVERIFY(head.value(6).isNull());
        QCOMPARE(head.value(7).toInt(), 1);
        QCOMPARE(head.text("DOC_USER"), QString("Иванов Иван"));
        QVERIFY(head.value(9).isNull());
        const int id = head.value(10).toInt();
        head.query().finish();

        Statement lines("SELECT DD_GOOD_ID, DD_GOOD_NAME, DD_GOOD_TYPE, DD_GOOD_PRICE_MAIN, DD_GOOD_PRICE_CURRENT, "
                        "DD_GOOD_COUNT, DD_GOOD_EDIZM, DD_GOOD_PAYTYPE, DD_TAXRATE, DD_GTIN, DD_DM_FULL, "
                        "DD_FRACTIONAL_COUNT FROM DOCUMENTS_DETAIL WHERE DD_DOC_ID = ? ORDER BY DD_GOOD_ID",
                        m_db->connection());
        QVERIFY(lines.bind(id).select());
        QVERIFY(lines.next());
        QCOMPARE(lines.value(0).toInt(), 1);
        QCOMPARE(lines.text("DD_GOOD_TYPE"), QString("1"));
        QCOMPARE(lines.text("DD_GOOD_PRICE_MAIN"), QString("89.90"));
        QCOMPARE(lines.text("DD_GOOD_PRICE_CURRENT"), QString("80.91"));
        QCOMPARE(lines.text("DD_GOOD_COUNT"), QString("2"));
        QCOMPARE(lines.value(6).toInt(), 0);
        QCOMPARE(lines.value(7).toInt(), 4);
        QCOMPARE(lines.value(8).toInt(), 2);
        QCOMPARE(lines.text("DD_GTIN"), QString("4601234567893"));
        QVERIFY(lines.value(10).isNull());
        QVERIFY(!lines.value(11).isNull());
        QVERIFY(lines.next());
        QCOMPARE(lines.text("DD_GOOD_COUNT"), QString("0.456"));
        QCOMPARE(lines.value(6).toInt(), 11);
        QVERIFY(!lines.next());
        lines.query().finish();

        QCOMPARE(stock(1), QString("8"));
        QCOMPARE(stock(2), QString("4.544"));

        // Never sent twice.
        QCOMPARE(printer.print(jobFor(check, money("200.00"))), CheckPrinter::Printed);
        QCOMPARE(documentCount(), 1);
        QCOMPARE(journal().count("КАССОВЫЙ ЧЕК"), 1);

        resetSaleAfterPrint(check, 1, 1);
        QVERIFY(!check.hasLines());
        QVERIFY(check.checkFull().isEmpty());
        QCOMPARE(check.header().paymentMethod, 4);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cashier");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opened");
        const QString badUser = CheckPrintTexts::badCashier();
        QTest::newRow("closed shift") << "closed" << "Иванов" << CheckPrintTexts::shiftClosed() << false;
        QTest::newRow("expired shift") << "expired" << "Иванов" << CheckPrintTexts::shiftExpired() << false;
        QTest::newRow("service login") << "" << "ZELTO" << badUser << false;
        QTest::newRow("empty cashier") << "" << "   " << badUser << false;
        QTest::newRow("unreachable") << "silent" << "Иванов" << CheckPrintTexts::noLink() << false;
        QTest::newRow("not closed") << "notclosed" << "Иванов" << CheckPrintTexts::notClosed() << true;
        QTest::newRow("registration refused") << "registration" << "Иванов" << "Неверная цена    " << true;
        QTest::newRow("payment refused") << "payment" << "Иванов" << "Оплата отклонена    " << true;
        QTest::newRow("buyer name too long") << "buyer" << "Иванов"
                                             << CheckRecordTexts::wontFit("x").section("x", 0, 0) << false;
    }

    void refusals()
    {
        QFETCH(QString, fault);
        QFETCH(QString, cashier);
        QFETCH(QString, message);
        QFETCH(bool, opened);
        if (fault != "closed")
            openShift();
        if (fault == "expired")
            control().setSetting("Clock/OffsetSeconds", 25 * 3600);
        if (fault == "silent")
            control().setSetting("Connection/Connected", false);
        if (fault == "notclosed")
            control().setSetting("Faults/ReceiptNotClosed", true);
        if (fault == "registration") {
            control().setSetting("Faults/registration/Code", 21);
            control().setSetting("Faults/registration/Description", "Неверная цена");
        }
        if (fault == "payment") {
            control().setSetting("Faults/payment/Code", 24);
            control().setSetting("Faults/payment/Description", "Оплата отклонена");
        }
        CurrentCheck check;
        composeSale(check);
        QVERIFY(settle(check));
        Messages::clearShown();
        CheckPrinter printer;
        CheckPrintJob job = jobFor(check, money("458.22"), cashier);
        if (fault == "buyer") {
            job.buyerFlag = true;
            job.buyerName = QString(51, u'Я');
            job.buyerInn = "7701234567";
        }
        QCOMPARE(printSale(printer, job), CheckPrinter::NotPrinted);
        QVERIFY(!Messages::shown().isEmpty());
        QCOMPARE(int(Messages::shown().first().kind), int(Kind::Error));
        QVERIFY2(Messages::shown().first().text.startsWith(message), qPrintable(Messages::shown().first().text));
        QCOMPARE(documentCount(), 0);
        QCOMPARE(stock(1), QString("10"));
        control().setSetting("Connection/Connected", true);
        QCOMPARE(receiptType(), int(LIBFPTR_RT_CLOSED));
        QCOMPARE(journal().contains("ЧЕК АННУЛИРОВАН"), opened);
        QVERIFY(!journal().contains("КАССОВЫЙ ЧЕК"));
    }

    // The receipt could not be cancelled after a refused position: the cashier learns that it
    // is still open instead of seeing only the reason for cancelling.
    void refusedCancellationIsTold()
    {
        openShift();
        control().setSetting("Faults/registration/Code", 21);
        control().setSetting("Faults/registration/Description", "Неверная цена");
        control().setSetting("Faults/cancelReceipt/Code", 2);
        control().setSetting("Faults/cancelReceipt/Description", "Нет связи");
        CurrentCheck check;
        composeSale(check);
        QVERIFY(settle(check));
        Messages::clearShown();
        CheckPrinter printer;
        QCOMPARE(printSale(printer, jobFor(check, money("458.22"))), CheckPrinter::NotPrinted);
        QCOMPARE(Messages::shown().size(), 2);
        QCOMPARE(Messages::shown().at(0).text, QString("Неверная цена    "));
        QCOMPARE(Messages::shown().at(1).text, QString("Нет связи    "));
        QCOMPARE(int(Messages::shown().at(1).kind), int(Kind::Error));
        QCOMPARE(documentCount(), 0);
    }

    void longCashierNameFitted()
    {
        openShift();
        CurrentCheck check;
        composeSale(check);
        QVERIFY(settle(check));
        CheckPrinter printer;
        QCOMPARE(printSale(printer, jobFor(check, money("458.22"), QString(60, u'Я'))), CheckPrinter::Printed);
        QCOMPARE(scalarText("SELECT DOC_USER FROM DOCUMENTS"), QString(50, u'Я'));
        QVERIFY(journal().contains(QString(50, u'Я') + "\n"));
    }

    void noDriverObject()
    {
        FiscalDriver::releaseShared();
        CurrentCheck check;
        composeSale(check);
        QVERIFY(settle(check));
        Messages::clearShown();
        CheckPrinter printer;
        QCOMPARE(printSale(printer, jobFor(check, money("458.22"))), CheckPrinter::NotPrinted);
        QCOMPARE(Messages::lastText(), CheckPrintTexts::noDriver());
    }

    void kopeckShortfallRefused()
    {
        openShift();
        CurrentCheck check;
        composeSale(check);
        QVERIFY(settle(check));
        CheckPrintJob job = jobFor(check, money("458.21"));
        job.payment.electronic = Money();
        Messages::clearShown();
        CheckPrinter printer;
        QCOMPARE(printSale(printer, job), CheckPrinter::NotPrinted);
        QCOMPARE(Messages::lastText(), CheckPrintTexts::paymentMismatch());
        QVERIFY(!journal().contains("ЧЕК ПРИХОД"));
    }

    void silentAboutClosing_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::newRow("answers on retry") << true;
        QTest::newRow("judged by document number") << false;
    }

    // The register closes the document but does not answer whether it did: the check is
    // recorded once, either when it answers again or by its last document number.
    void silentAboutClosing()
    {
        QFETCH(bool, retry);
        openShift();
        control().setSetting("Faults/checkDocumentClosed/Code", 2);
        control().setSetting("Faults/checkDocumentClosed/Description", "Нет связи");
        int asked = 0;
        m_answer = [&](Kind kind, const QString &text) {
            if (kind == Kind::Question && text.startsWith("ККТ не ответила")) {
                ++asked;
                if (retry)
                    control().setSetting("Faults/checkDocumentClosed/Code", 0);
                return retry;
            }
            return true;
        };
        CurrentCheck check;
        composeSale(check);
        QVERIFY(settle(check));
        CheckPrinter printer;
        QCOMPARE(printSale(printer, jobFor(check, money("458.22"))), CheckPrinter::Printed);
        QCOMPARE(asked, 1);
        QCOMPARE(documentCount(), 1);
        QCOMPARE(journal().count("КАССОВЫЙ ЧЕК"), 1);
        QVERIFY(!journal().contains("ЧЕК АННУЛИРОВАН"));
    }

    void prepaymentAndAdvance_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("rows");
        QTest::newRow("prepayment 100%") << 1 << 2;
        QTest::newRow("advance") << 3 << 1;
    }

    void prepaymentAndAdvance()
    {
        QFETCH(int, method);
        QFETCH(int, rows);
        openShift();
        CurrentCheck check;
        composeSale(check, 1, method);
        QVERIFY(settle(check, 22));
        QCOMPARE(check.checkFull().size(), rows);
        CheckPrinter printer;
        QCOMPARE(printSale(printer, jobFor(check, money("458.22"))), CheckPrinter::Printed);
        QCOMPARE(documentCount(), 1);
        QCOMPARE(scalarText("SELECT COUNT(*) FROM DOCUMENTS_DETAIL").toInt(), rows);
        QCOMPARE(scalarText("SELECT MIN(DD_GOOD_TYPE) FROM DOCUMENTS_DETAIL"), QString("10"));
        QCOMPARE(scalarText("SELECT MIN(DD_GOOD_PAYTYPE) FROM DOCUMENTS_DETAIL").toInt(), method);
        QVERIFY(journal().contains("  НДС 10%"));
        if (method == 3)
            QVERIFY(journal().contains(QRegularExpression("\n \n  1 шт x 458\\.22 +=458\\.22")));
        QCOMPARE(stock(1), QString("10"));
        QCOMPARE(stock(2), QString("5.000"));
    }

    void returnRaisesStock()
    {
        openShift();
        CurrentCheck check;
        composeSale(check, 2);
        check.setReturnFiscalSign("1234567890");
        QVERIFY(settle(check));
        CheckPrinter printer;
        QCOMPARE(printSale(printer, jobFor(check, Money())), CheckPrinter::Printed);
        QVERIFY(journal().contains("ВОЗВРАТ ПРИХОДА"));
        QVERIFY(journal().contains("ФП ВОЗВРАЩАЕМОГО ДОКУМЕНТА: 1234567890"));
        QCOMPARE(stock(1), QString("12"));
        QCOMPARE(stock(2), QString("5.456"));
    }

    // The database is gone when the check is printed: the record waits beside the database
    // and is written at the next start, once.
    void failedWriteKeptAndWrittenOnce()
    {
        openShift();
        CurrentCheck check;
        composeSale(check);
        QVERIFY(settle(check));
        Messages::clearShown();
        m_db->module().close();
        CheckPrinter printer;
        QCOMPARE(printSale(printer, jobFor(check, money("458.22"))), CheckPrinter::Printed);
        QVERIFY(!printer.recordWritten());
        QVERIFY(printer.recordKept());
        QCOMPARE(PendingRecords::count(pendingFolder()), 1);
        QCOMPARE(Messages::shown().size(), 2);
        QCOMPARE(Messages::shown().at(0).text, CheckRecordTexts::headerFailed());
        QVERIFY(Messages::shown().at(1).text.contains(PendingRecords::waitingText(1)));

        QVERIFY(m_db->module().open());
        const QString file = QDir(pendingFolder()).entryList(QDir::Files).value(0);
        QVERIFY(QFile::copy(QDir(pendingFolder()).filePath(file), m_kkt->filePath("copy.json")));
        PendingRecords::ReplayResult result = PendingRecords::replay(files(), m_db->connection());
        QCOMPARE(result.written, 1);
        QCOMPARE(result.remaining, 0);
        QCOMPARE(documentCount(), 1);
        QCOMPARE(stock(1), QString("8"));
        QCOMPARE(scalarText("SELECT DOC_NUMBER FROM DOCUMENTS").toInt(), lastDocumentNumber());

        result = PendingRecords::replay(files(), m_db->connection());
        QCOMPARE(result.written, 0);
        // A file that comes back (a crash between commit and removal) is not written twice.
        QVERIFY(QFile::copy(m_kkt->filePath("copy.json"), QDir(pendingFolder()).filePath(file)));
        result = PendingRecords::replay(files(), m_db->connection());
        QCOMPARE(result.written, 0);
        QCOMPARE(result.alreadyPresent, 1);
        QCOMPARE(result.remaining, 0);
        QCOMPARE(documentCount(), 1);
        QCOMPARE(stock(1), QString("8"));
    }

    // The window prints by itself when shown, and resets the sale once when it closes.
    void checkInfoWindowPrintsAndResets()
    {
        openShift();
        CurrentCheck check;
        composeSale(check);
        QVERIFY(settle(check));
        CheckPrintJob job = jobFor(check, money("200.00"));
        job.payment.handedOver = money("500.00");
        TfmCheckInfo window(job, true, QString());
        window.printer().setFiles(files());
        int resets = 0;
        window.setResetSale([&] { ++resets; resetSaleAfterPrint(check, 1, 1); });
        QCOMPARE(window.labelText("lblChange"), QString("300.00"));
        QCOMPARE(window.labelText("lblPrepayment"), QString("- "));
        QVERIFY(!window.printButton()->isEnabled());
        QCOMPARE(window.cancelButton()->text(), QString("ЗАКРЫТЬ"));
        window.show();
        QTRY_COMPARE(window.printer().state(), CheckPrinter::Printed);
        QCOMPARE(documentCount(), 1);
        window.cancelButton()->click();
        QCOMPARE(resets, 1);
        QVERIFY(!check.hasLines());
    }

    void paymentFormDrivesThePrint()
    {
        openShift();
        CurrentCheck check;
        composeSale(check);
        QVERIFY(settle(check));
        PaymentForm form;
        form.start(check.checkTotal(), 0);
        form.setTicked(PayField::Electronic, true);
        form.toggleActive(PayField::Electronic);
        form.typeText("258.22");
        QCOMPARE(form.text(PayField::Cash), QString("200.00"));
        QVERIFY(form.confirm());
        CheckPrintJob job = checkPrintJob(check, 1, form.payment(), "Иванов", false, 0, "0");
        CheckPrinter printer;
        QCOMPARE(printSale(printer, job), CheckPrinter::Printed);
        QVERIFY(journal().contains(QRegularExpression("  БЕЗНАЛИЧНЫМИ +=258\\.22")));
    }
};

QTEST_MAIN(TestCheckPrint)
#include "tst_checkprint.moc"
