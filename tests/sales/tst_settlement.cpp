// "РАСЧЕТ": the checks in their order, the questions, and the print-ready positions.
#include "ui/messages.h"
#include "boxprompt.h"
#include "db/codetables.h"
#include "sales/settlement.h"

#include <QTest>

using Messages::Kind;

namespace {

// Parses a fixed test amount and takes the value straight from the parse result.
Money money(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// Builds a one-piece line whose barcode ends in the id: id 2 gives "4600000000002", which the
// settled row later carries as its gtin. Tax code and unit default to "1" and "0".
NewCheckLine good(qint64 id, const char *price, const QString &tax = "1", const QString &unit = "0")
{
    NewCheckLine nl;
    nl.goodId = id;
    nl.name = QStringLiteral("Товар %1").arg(id);
    nl.listPrice = money(price);
    nl.paymentObject = QStringLiteral("У");
    nl.country = QStringLiteral("643");
    nl.barcode = QStringLiteral("460000000000%1").arg(id);
    nl.unitCode = unit;
    nl.taxCode = tax;
    return nl;
}

} // namespace

class TestSettlement : public QObject {
    Q_OBJECT

    bool m_answer = true;
    // Each prompt passed to askTaxRate is recorded here, so a case can check which questions were
    // asked and in what order.
    QStringList m_taxQuestions;
    // The rate returned to every tax question. Cases set it to 22 to pick a rate, or to 0 to end
    // the settlement.
    int m_taxAnswer = 21;

    // Runs one settlement. It passes the USN option and the tax-system label, and routes tax-rate
    // questions to the recorded members. The result reports whether the check is ready to print.
    SettlementResult settle(CurrentCheck &check, const QString &usn = "0", const QString &label = {})
    {
        SettlementContext context;
        context.usnWithNds = usn;
        context.taxSystemLabel = label;
        context.askTaxRate = [this](const QString &prompt) {
            m_taxQuestions << prompt;
            return m_taxAnswer;
        };
        return Settlement(check, context, boxPrompt()).run();
    }

    // 100.00 with tax code 1 plus 50.50 with tax code 2, a total of 150.50, which the advance
    // question quotes.
    void twoLines(CurrentCheck &check, int taxSystem = 1)
    {
        check.setTaxSystem(taxSystem);
        check.writeNewLine(good(1, "100.00"));
        check.writeNewLine(good(2, "50.50", "2"));
        check.recalculate();
    }

private slots:
    // Resets what the last case changed. Every yes/no question is answered with m_answer, and the
    // shown list is emptied so each case sees only its own messages.
    void init()
    {
        m_answer = true;
        m_taxQuestions.clear();
        m_taxAnswer = 21;
        Messages::setAnswerer([this](Kind, const QString &) { return m_answer; });
        Messages::clearShown();
    }

    void cleanup() { Messages::clearAnswerer(); }

    // With the default payment method there are no questions and no messages, and there is one
    // print row per line. Row 1 is the second line, with tax code "2" giving rate 2 and "У" giving
    // payment object 4.
    void fullPaymentRows()
    {
        CurrentCheck check;
        twoLines(check);
        const SettlementResult r = settle(check);
        QVERIFY(r.ready);
        QCOMPARE(r.taxSystem, 1);
        QCOMPARE(r.paymentCaption, QString(" Расчет с покупателем (ПРИХОД)"));
        QVERIFY(Messages::shown().isEmpty());
        QVERIFY(m_taxQuestions.isEmpty());
        QCOMPARE(check.checkFull().size(), 2);
        const CheckPosition &row = check.checkFull().at(1);
        QCOMPARE(QString::number(row.goodId), QString("2"));
        QCOMPARE(row.name, QString("Товар 2"));
        QCOMPARE(QString::number(row.paymentObject), QString("4"));
        QCOMPARE(row.basePrice.toText(), QString("50.50"));
        QCOMPARE(row.price.toText(), QString("50.50"));
        QCOMPARE(row.quantityText(), QString("1"));
        QCOMPARE(row.country, QString("643"));
        QCOMPARE(QString::number(row.markType), QString("0"));
        QCOMPARE(row.gtin, QString("4600000000002"));
        QCOMPARE(QString::number(row.stockFactor.value_or(-1)), QString("0"));
        QCOMPARE(QString::number(row.taxRate), QString("2"));
        QCOMPARE(QString::number(row.unit), QString("0"));
        QVERIFY(row.markCode.isEmpty());
    }

    // A check that totals zero is not settled, and no message is shown.
    void zeroTotalDoesNothing()
    {
        CurrentCheck check;
        check.setTaxSystem(1);
        check.writeNewLine(good(1, "0.00"));
        check.recalculate();
        QVERIFY(!settle(check).ready);
        QVERIFY(Messages::shown().isEmpty());
    }

    // Each row sets the operation, payment method, tax system, USN option, unit code and name of a
    // one-line check, and names the error text that refuses it. A name of one space counts as
    // missing.
    void refusals_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("taxSystem");
        QTest::addColumn<QString>("usn");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("expense with prepayment")
            << 3 << 1 << 1 << "0" << "0" << "Товар"
            << " Признак способа расчета ''ПРЕДОПЛАТА 100%'' не поддерживается     \r\n"
               " для признака расчета ''РАСХОД''.     ";
        QTest::newRow("imputed tax system") << 1 << 4 << 8 << "0" << "0" << "Товар" << SettlementTexts::imputedTaxSystem();
        QTest::newRow("no tax system") << 1 << 4 << 0 << "0" << "0" << "Товар"
                                       << " Не указана или некорректное значение СНО.    ";
        QTest::newRow("no name") << 1 << 4 << 1 << "0" << "0" << " "
                                 << " Позиция 1:\r\n Отсутствует наименование товара/услуги.    ";
        QTest::newRow("bad unit") << 1 << 4 << 1 << "0" << "7" << "Товар"
                                  << " Позиция 1:\r\n некорректное значение реквизита 'мера количества'.     ";
        QTest::newRow("bad usn option") << 1 << 4 << 2 << "5" << "0" << "Товар" << SettlementTexts::badUsnOptionFull();
        QTest::newRow("bad usn option prepayment")
            << 1 << 2 << 2 << "5" << "0" << "Товар" << SettlementTexts::badUsnOptionPrepayment();
    }

    void refusals()
    {
        QFETCH(int, operation);
        QFETCH(int, method);
        QFETCH(int, taxSystem);
        QFETCH(QString, usn);
        QFETCH(QString, unit);
        QFETCH(QString, name);
        QFETCH(QString, message);
        CurrentCheck check;
        check.setTaxSystem(taxSystem);
        check.setOperationType(operation);
        check.setPaymentMethod(method);
        NewCheckLine nl = good(1, "10.00", "1", unit);
        nl.name = name;
        check.writeNewLine(nl);
        check.recalculate();
        // The label given matches tax system 2, so in the USN rows only the USN option can fail,
        // not the label.
        const QString label = taxSystem == 2 ? CodeTables::taxSystemName(2, false) : QString();
        QVERIFY(!settle(check, usn, label).ready);
        QCOMPARE(Messages::lastText(), message);
        QCOMPARE(int(Messages::shown().last().kind), int(Kind::Error));
    }

    // A label that does not name the check's tax system (1 here) stops the settlement.
    void labelMustNameTheTaxSystem()
    {
        CurrentCheck check;
        twoLines(check);
        QVERIFY(!settle(check, "0", "УСН доход").ready);
        QCOMPARE(Messages::lastText(), SettlementTexts::badTaxSystem());
    }

    // Payment method 3 asks one confirmation quoting the 150.50 total and one tax question with no
    // line number. The two lines then become a single unnamed row of 150.50, with payment object
    // 10.
    void advanceRowAfterConfirmation()
    {
        CurrentCheck check;
        twoLines(check);
        check.setPaymentMethod(3);
        m_taxAnswer = 22;
        QVERIFY(settle(check).ready);
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::shown().first().text,
                 " Установлен признак способа расчета ''АВАНС''.     \r\n\r\n"
                 " Кассовый чек будет содержать только одну позицию без наименования     \r\n на сумму 150.50"
                 "\r\n\r\n Продолжить? ");
        QCOMPARE(m_taxQuestions, QStringList{"Укажите ставку НДС"});
        QCOMPARE(check.checkFull().size(), 1);
        const CheckPosition &row = check.checkFull().first();
        QVERIFY(row.name.isEmpty());
        QCOMPARE(QString::number(row.paymentObject), QString("10"));
        QCOMPARE(row.price.toText(), QString("150.50"));
        QCOMPARE(row.quantityText(), QString("1"));
        QCOMPARE(QString::number(row.taxRate), QString("2"));
    }

    // Method 1 also asks for confirmation. Answering no stops the settlement before any tax
    // question.
    void declinedConfirmationEnds()
    {
        CurrentCheck check;
        twoLines(check);
        check.setPaymentMethod(1);
        m_answer = false;
        QVERIFY(!settle(check).ready);
        QVERIFY(m_taxQuestions.isEmpty());
    }

    // Method 2 asks for a tax rate line by line and keeps each line's own price, giving payment
    // object 10 on each row.
    void prepaymentAsksEveryLine()
    {
        CurrentCheck check;
        twoLines(check);
        check.setPaymentMethod(2);
        QVERIFY(settle(check).ready);
        QCOMPARE(m_taxQuestions, QStringList({"Укажите ставку НДС для товара в строке 1",
                                              "Укажите ставку НДС для товара в строке 2"}));
        QCOMPARE(check.checkFull().at(1).basePrice.toText(), QString("50.50"));
        QCOMPARE(QString::number(check.checkFull().at(1).paymentObject), QString("10"));
    }

    // Only the line with an empty tax code is asked about, and answering 0 ends the settlement
    // without a ready check.
    void missingTaxCodeAsksAndCancelEnds()
    {
        CurrentCheck check;
        check.setTaxSystem(1);
        check.writeNewLine(good(1, "10.00"));
        check.writeNewLine(good(2, "10.00", ""));
        check.recalculate();
        m_taxAnswer = 0;
        QVERIFY(!settle(check).ready);
        QCOMPARE(m_taxQuestions, QStringList{"Укажите ставку НДС для товара в строке 2"});
    }

    // Tax system 2 with USN option "0" asks nothing and puts rate 6 on every row.
    void simplifiedWithoutVat()
    {
        CurrentCheck check;
        twoLines(check, 2);
        QVERIFY(settle(check, "0", CodeTables::taxSystemName(2, false)).ready);
        QVERIFY(m_taxQuestions.isEmpty());
        QCOMPARE(QString::number(check.checkFull().at(0).taxRate), QString("6"));
        QCOMPARE(QString::number(check.checkFull().at(1).taxRate), QString("6"));
    }

    void advanceBuyerChecks_data()
    {
        QTest::addColumn<QString>("inn");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("last");
        QTest::newRow("ten digits") << "7701234567" << true << true << QString();
        QTest::newRow("no inn, go on") << "" << true << true << SettlementTexts::noBuyerInn();
        QTest::newRow("no inn, stop") << "" << false << false << SettlementTexts::noBuyerInn();
        QTest::newRow("bad inn") << "12345" << true << false << SettlementTexts::badBuyerInn();
    }

    void advanceBuyerChecks()
    {
        QFETCH(QString, inn);
        QFETCH(bool, answer);
        QFETCH(bool, ready);
        QFETCH(QString, last);
        CurrentCheck check;
        twoLines(check);
        check.setPaymentMethod(3);
        check.setBuyer("ООО Ромашка", inn);
        // The advance confirmation, whose text starts with " Установлен", is always accepted. The
        // row's answer applies only to the buyer question.
        Messages::setAnswerer([answer](Kind, const QString &text) {
            return text.startsWith(" Установлен") || answer;
        });
        // A ten-digit INN passes without a question. An empty INN asks whether to go on, and the
        // answer decides the result. A five-digit INN is refused whatever the answer.
        QCOMPARE(settle(check).ready, ready);
        if (!last.isEmpty())
            QCOMPARE(Messages::lastText(), last);
    }

    // Three marked units with three codes become three rows of quantity 1, each with its own
    // serial. "Т" with mark type 5 gives payment object 33.
    void markedGoodRowsPerCode()
    {
        CurrentCheck check;
        check.setTaxSystem(1);
        NewCheckLine nl = good(7, "150.00");
        nl.markType = 5;
        nl.paymentObject = "Т";
        nl.quantity = Quantity::fromWhole(3);
        check.writeNewLine(nl);
        check.recalculate();
        for (int i = 0; i < 3; ++i) {
            CheckMarkCode unit;
            unit.goodId = 7;
            unit.gtin = "04600000000007";
            unit.serial = QString("SER%1").arg(i);
            unit.fullCode = QString("0104600000000007215SER%1").arg(i);
            unit.amount = Quantity::fromWhole(1);
            check.serialGtin().append(unit);
        }
        QVERIFY(settle(check).ready);
        QCOMPARE(check.checkFull().size(), 3);
        QCOMPARE(QString::number(check.checkFull().at(2).paymentObject), QString("33"));
        QCOMPARE(check.checkFull().at(2).quantityText(), QString("1"));
        QCOMPARE(check.checkFull().at(2).serial, QString("SER2"));
        QCOMPARE(QString::number(check.checkFull().at(2).markType), QString("5"));
    }

    // Names of up to 50 characters are kept as they are. A 51-character name is cut to 47
    // characters plus "...", which is 50 in all.
    void shortName()
    {
        QCOMPARE(SettlementTexts::shortName(QString(50, u'а')), QString(50, u'а'));
        QCOMPARE(SettlementTexts::shortName(QString(51, u'а')), QString(47, u'а') + "...");
    }
};

// The settlement runs without widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestSettlement)
#include "tst_settlement.moc"
