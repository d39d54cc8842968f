// Batches of a good for a check line: which batches are offered, the amounts typed for them,
// the earlier choice shown again, the sum against the line's quantity, the declaration number of
// a line, the taken quantity of a batch, and the batch window offscreen.
#include "db/statement.h"
#include "backoffice/portions.h"
#include "backoffice/stockdocument.h"
#include "backoffice/ui/portionwindows.h"
#include "catalogfixture.h"
#include "recordingprompt.h"
#include "stockfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace F = CatalogFixture;
namespace S = StockFixture;

namespace {
// Builds a HandPortion from text fields the way a saved choice holds them. An empty good text
// parses to 0 through toLongLong. The amount must parse, because value() is taken without a check.
HandPortion handRow(const QString &good, const QString &record, const QString &amount)
{
    return {good.toLongLong(), record.toLongLong(), Quantity::parse(amount).value()};
}
} // namespace

// Every test starts from init's data: good 10 with confirmed batches of 2, 1 and 4 (DECL-A,
// DECL-B, DECL-C) and good 11 with one batch of 5 (DECL-W). So m_batches holds four ids: indexes 0
// to 2 for good 10 and 3 for good 11.
class TestPortions : public DatabaseTest {
    Q_OBJECT
    RecordingPrompt m_prompt;
    QList<int> m_batches; // record ids, oldest first

    // A posted receipt of the good with one batch per declaration: {quantity, declaration}.
    void receive(int good, const QDate &date, const QList<QStringList> &lines)
    {
        // Each line gets a receipt of its own, so every quantity and declaration becomes a
        // separate batch with its own document and record id.
        for (const QStringList &l : lines) {
            StockDocument doc(db(), DocKind::Receipt, QString());
            QVERIFY(doc.openNew(date).ok);
            const int row = *doc.addGood(good, nullptr);
            QVERIFY(doc.setCell(row, StockDocument::Column::First, l[0]).accepted);
            QVERIFY(doc.setCell(row, StockDocument::Column::Second, l[1]).accepted);
            QVERIFY(doc.save().ok);
            QVERIFY(doc.post().ok);
            // The batch id is read as the largest record id right after posting. This relies on
            // posting adding one PORTIONS row whose id is above every earlier one.
            m_batches << F::count(db(), QStringLiteral("SELECT MAX(P_RECORD_ID) FROM PORTIONS"));
        }
    }
    // Returns the taken quantity as stored text, so a comparison also checks the three-decimal
    // format.
    QString taken(int record)
    {
        Statement st(QStringLiteral("SELECT P_GOOD_COUNT_OFFS FROM PORTIONS WHERE P_RECORD_ID=?"), db());
        st.bind(record);
        return st.scalar().toString();
    }

private slots:
    void init()
    {
        QCOMPARE(freshDatabase(), QString());
        m_prompt.clear();
        m_batches.clear();
        QVERIFY(F::country(db(), 1, 276, QStringLiteral("Германия")));
        QVERIFY(F::good(db(), 10, QStringLiteral("Сыр"), QStringLiteral("900.00"), 0, QStringLiteral("276"), 11,
                        QStringLiteral("да")));
        QVERIFY(F::good(db(), 11, QStringLiteral("Часы"), QStringLiteral("5000.00"), 0, QStringLiteral("276")));
        // Good 10 is received first and good 11 a day later, in this order. That order fixes the
        // oldest-first order of m_batches and of the rows offered for good 10.
        receive(10, QDate(2024, 3, 1), {{"2", "DECL-A"}, {"1", "DECL-B"}, {"4", "DECL-C"}});
        receive(11, QDate(2024, 3, 2), {{"5", "DECL-W"}});
    }
    // m_db is reset after each test, and the next init starts over with freshDatabase.
    void cleanup() { m_db.reset(); }

    // Available is the received quantity less the taken one. DECL-B, with 1 received and 1.000
    // taken, has nothing left and drops out. DECL-C, with 4 received and 1,5 taken, offers 2.500.
    // The total 4.500 is 2.000 from DECL-A plus 2.500.
    void onlyConfirmedBatchesWithSomethingLeftAreOffered()
    {
        QVERIFY(Statement(QStringLiteral("UPDATE PORTIONS SET P_GOOD_COUNT_OFFS='1.000' WHERE P_RECORD_ID=%1")
                              .arg(m_batches[1]), db()).exec()); // all taken
        // The taken value is written with a decimal comma and is still read as 1.5.
        QVERIFY(Statement(QStringLiteral("UPDATE PORTIONS SET P_GOOD_COUNT_OFFS='1,5' WHERE P_RECORD_ID=%1")
                              .arg(m_batches[2]), db()).exec());
        PortionChoice choice(db(), 10);
        QVERIFY(choice.load({}));
        QVERIFY(choice.goodFound());
        QCOMPARE(choice.goodName(), QStringLiteral("Сыр"));
        QCOMPARE(choice.countryName(), QStringLiteral("Германия"));
        QVERIFY(choice.fractional());
        QCOMPARE(choice.rows().size(), 2);
        QCOMPARE(choice.rows()[0].declaration, QStringLiteral("DECL-A"));
        QCOMPARE(choice.rows()[0].available.toText(), QStringLiteral("2.000")); // empty taken: all of it
        QCOMPARE(choice.rows()[0].documentText(), QStringLiteral(" № 1 от 01.03.2024"));
        QCOMPARE(choice.rows()[1].available.toText(), QStringLiteral("2.500"));
        QCOMPARE(choice.total().toText(), QStringLiteral("4.500"));
        // An unposted receipt's batch is not offered.
        StockDocument doc(db(), DocKind::Receipt, QString());
        // The receipt is found through the document id of batch 0 and then unposted. Reloading the
        // same choice leaves only DECL-C, so load reads the batches again instead of keeping its
        // earlier rows.
        QVERIFY(doc.openExisting(F::count(db(), QStringLiteral("SELECT P_DOC_ID FROM PORTIONS WHERE P_RECORD_ID=%1")
                                                    .arg(m_batches[0]))).ok);
        QVERIFY(doc.unpost().ok);
        QVERIFY(choice.load({}));
        QCOMPARE(choice.rows().size(), 1);
        // A good that is not there.
        PortionChoice none(db(), 999);
        // Loading a missing good still succeeds; only goodFound tells the two cases apart.
        QVERIFY(none.load({}));
        QVERIFY(!none.goodFound());
    }

    // A row ticks each batch of the good whose amount is not "-" and types that amount. The
    // expected list comes after the other good's row and holds this good's live rows as position
    // in m_batches and amount.
    void amountsAreCheckedInOrder_data()
    {
        QTest::addColumn<int>("good");
        QTest::addColumn<QStringList>("amounts"); // per batch of the good; "-" not ticked
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("hand"); // record index:amount
        const int refused = PortionChoice::Outcome::Refused, chosen = PortionChoice::Outcome::Chosen,
                  unchanged = PortionChoice::Outcome::Unchanged;
        const QString mismatch = "Количество, указанное для товара в чеке, не совпадает     \n\r"
                                 " с общим количеством, указанном Вами для списания партий.    ";
        // For good 10 the rows are DECL-A (2 left), DECL-B (1) and DECL-C (4). Here 1 plus ,5
        // makes 1.5, equal to the line, so batch 0 gets 1.000 and batch 1 gets 0.500.
        QTest::newRow("one and a half from two batches") << 10 << QStringList{"1", ",5", "-"} << "1.5" << chosen << ""
                                                         << QStringList{"0:1.000", "1:0.500"};
        // Here 1 plus .5 makes 1.5 against a line of 2, so the sums differ.
        QTest::newRow("the sum differs from the line") << 10 << QStringList{"1", ".5", "-"} << "2" << refused << mismatch
                                                       << QStringList{};
        QTest::newRow("two points") << 10 << QStringList{"1.2.3", "-", "-"} << "1" << refused
                                    << "Некорректный формат данных.     " << QStringList{};
        QTest::newRow("letters") << 10 << QStringList{"1a", "-", "-"} << "1" << refused
                                 << "Некорректный формат данных.     " << QStringList{};
        // 2.5 matches the line but exceeds the 2 left in DECL-A, so the amount is refused although
        // the sum agrees.
        QTest::newRow("more than left") << 10 << QStringList{"2.5", "-", "-"} << "2.5" << refused
                                        << "Введенное количество больше доступного!    " << QStringList{};
        // Good 11 is counted in pieces, so a fractional amount is refused. Its single batch is
        // index 3 of m_batches, as the whole-number row expects.
        QTest::newRow("piece good in parts") << 11 << QStringList{"2.5"} << "2.5" << refused
                                             << "Для штучного товара вводимое количество     \n\rдолжно быть ЦЕЛЫМ числом. "
                                             << QStringList{};
        QTest::newRow("piece good whole") << 11 << QStringList{"2"} << "2" << chosen << "" << QStringList{"3:2.000"};
        // A ticked row with nothing typed yields Unchanged and no message.
        QTest::newRow("nothing typed") << 10 << QStringList{"", "-", "-"} << "1" << unchanged << "" << QStringList{};
    }
    void amountsAreCheckedInOrder()
    {
        QFETCH(int, good);
        QFETCH(QStringList, amounts);
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QStringList, hand);
        PortionChoice choice(db(), good);
        // Another good's row stays; this good's earlier row goes.
        const QList<HandPortion> before{handRow("77", "5", "1.000"), handRow(QString::number(good), "999", "9.000")};
        QVERIFY(choice.load(before));
        for (int i = 0; i < amounts.size(); ++i) {
            if (amounts[i] == QStringLiteral("-"))
                continue;
            // The row is ticked before its amount is set, since an unticked row takes no amount.
            choice.toggle(i);
            QVERIFY(choice.setAmount(i, amounts[i]));
        }
        // confirm gets the earlier hand rows together with the line, so it can keep other goods'
        // rows and retire this good's.
        const PortionChoice::Outcome out = choice.confirm(line, before);
        QCOMPARE(int(out.kind), kind);
        QCOMPARE(out.message.text, message);
        if (kind != PortionChoice::Outcome::Chosen)
            return;
        QStringList rows;
        for (const HandPortion &r : out.hand) {
            // Dead rows, such as this good's earlier one for record 999, are skipped, so only live
            // rows are compared.
            if (r.isDead())
                continue;
            // Rows of good 77 show as "other". The rest map back to the batch's position in
            // m_batches, so the expected strings do not depend on real ids.
            rows << (r.goodId == 77 ? QStringLiteral("other")
                                    : QString::number(m_batches.indexOf(int(r.recordId))) + u':' + r.amount.toText());
        }
        QCOMPARE(rows, QStringList{"other"} + hand);
    }

    void theEarlierChoiceIsShownAgain()
    {
        // The hand holds two live rows for batch 2 and, for batch 0, one with no good. That row
        // ticks nothing, and of the two live rows the first one sets the amount.
        const QList<HandPortion> hand{handRow("10", QString::number(m_batches[2]), "0.750"),
                                         handRow("", QString::number(m_batches[0]), "1.000"), // dead
                                         handRow("10", QString::number(m_batches[2]), "3.000")};
        PortionChoice choice(db(), 10);
        QVERIFY(choice.load(hand));
        QVERIFY(!choice.rows()[0].chosen);
        QVERIFY(choice.rows()[2].chosen);
        QCOMPARE(choice.rows()[2].amount, QStringLiteral("0.750")); // the first live row wins
        choice.toggle(2);
        QVERIFY(choice.rows()[2].amount.isEmpty()); // unticking empties the amount
        QVERIFY(!choice.setAmount(2, QStringLiteral("1"))); // only ticked rows take an amount
    }

    void declarationNumbersUpTo32Characters()
    {
        // Spaces around the number are trimmed before the 32-character limit applies. A text of
        // spaces only is accepted.
        QCOMPARE(DeclarationNumber::accept(QStringLiteral(" ") + QString(32, u'7') + QStringLiteral(" ")).number,
                 QString(32, u'7'));
        const auto tooLong = DeclarationNumber::accept(QString(33, u'7'));
        QVERIFY(!tooLong.accepted);
        QCOMPARE(tooLong.message.text, QStringLiteral("Номер тамож.декларации не может быть длиннее 32 символов.    "));
        QVERIFY(DeclarationNumber::accept(QStringLiteral("  ")).accepted);
    }

    // Taken quantities add up at three decimals: 1.5 plus 0.25 gives 1.750. Taking 5 off that
    // would go below zero, and 0.000 is stored instead. A batch id that matches no row still
    // reports success.
    void takenQuantityGrowsAndShrinks()
    {
        const int batch = m_batches[2];
        QVERIFY(PortionStock::addTaken(db(), batch, *Quantity::parse(u"1.5")));
        QCOMPARE(taken(batch), QStringLiteral("1.500"));
        QVERIFY(PortionStock::addTaken(db(), batch, *Quantity::parse(u"0.25")));
        QCOMPARE(taken(batch), QStringLiteral("1.750"));
        QVERIFY(PortionStock::addTaken(db(), batch, -*Quantity::parse(u"5")));
        QCOMPARE(taken(batch), QStringLiteral("0.000"));
        QVERIFY(PortionStock::addTaken(db(), 99999, Quantity::fromWhole(1))); // a batch that is gone
    }

    void theWindowTicksTypesAndChooses()
    {
        // The window opens for good 10 with a line of 1,5 and an earlier row taking 1.000 from
        // batch 0. The total 7.000 is 2 plus 1 plus 4. The grid columns used are the tick at 0,
        // the declaration at 2, available at 3 and the amount at 4.
        TfmAvailablePortions w(db(), 10, QStringLiteral("1,5"), {handRow("10", QString::number(m_batches[0]), "1.000")},
                               nullptr, {&m_prompt, {}});
        QCOMPARE(w.windowTitle(), QStringLiteral("Доступные партии"));
        QCOMPARE(w.nameLabel()->text(), QStringLiteral("Сыр"));
        QCOMPARE(w.totalLabel()->text(), QStringLiteral("7.000"));
        QCOMPARE(w.grid()->rowCount(), 3);
        QCOMPARE(w.grid()->item(0, 0)->checkState(), Qt::Checked);
        QCOMPARE(w.grid()->item(0, 4)->text(), QStringLiteral("1.000"));
        QCOMPARE(w.grid()->item(1, 2)->text(), QStringLiteral("DECL-B"));
        QCOMPARE(w.grid()->item(1, 3)->text(), QStringLiteral("1.000"));
        w.confirm(); // 1.000 against 1,5
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // The refusal text goes through m_prompt instead of a message box.
        QVERIFY(m_prompt.last().startsWith(QStringLiteral("Количество, указанное для товара в чеке, не совпадает")));
        // Ticking DECL-B and typing .5 brings the sum to 1.5, matching the line.
        w.toggle(1);
        w.setAmount(1, QStringLiteral(".5"));
        w.confirm();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(w.changed());
        QCOMPARE(w.hand().size(), 3); // the old row, dead, and the two chosen
        QVERIFY(w.hand()[0].isDead());
        QCOMPARE(w.hand()[2].amount.toText(), QStringLiteral("0.500"));
        // No batch at all: the list is disabled and says so in red.
        QVERIFY(Statement(QStringLiteral("UPDATE PORTIONS SET P_CONFIRM=0"), db()).exec());
        TfmAvailablePortions empty(db(), 10, QStringLiteral("1"), {}, nullptr, {&m_prompt, {}});
        QVERIFY(!empty.grid()->isEnabled());
        QCOMPARE(empty.listLabel()->text(), QStringLiteral("Нет доступных партий с указанным номером тамож. декларации!"));
        QCOMPARE(empty.totalLabel()->text(), QStringLiteral("0.000"));
        // For a good that is not there, the name label shows fixed text and the grid is disabled
        // as well.
        TfmAvailablePortions missing(db(), 999, QStringLiteral("1"), {}, nullptr, {&m_prompt, {}});
        QCOMPARE(missing.nameLabel()->text(), QStringLiteral("нет данных"));
        QVERIFY(!missing.grid()->isEnabled());
        // The declaration window.
        TfmDeclareNumber declare(nullptr, {&m_prompt, {}});
        QCOMPARE(declare.windowTitle(), QStringLiteral("Номер таможенной декларации"));
        declare.edit()->setText(QString(33, u'1'));
        declare.confirm();
        QCOMPARE(declare.result(), int(QDialog::Rejected));
        // Surrounding spaces are dropped from the number the window returns.
        declare.edit()->setText(QStringLiteral(" 10702010/150324/0001234 "));
        declare.confirm();
        QCOMPARE(declare.result(), int(QDialog::Accepted));
        QCOMPARE(declare.number(), QStringLiteral("10702010/150324/0001234"));
    }
};

QTEST_MAIN(TestPortions)
#include "tst_portions.moc"
