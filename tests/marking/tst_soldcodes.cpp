/*
 * Tests the register of sold marking codes in MARKCODESOLD: checks before a sale or return, the
 * value a sale or return leaves, writes through recordSoldCode and reading stored values back.
 * Each data-driven test builds its code from a prefix and the data tag, so rows never share an
 * entry, puts the row's stored value in place with store, then calls the function and compares its
 * answer, description or new count. A stored value is either absent (StoredSold()), empty
 * (StoredSold(QString()), a code sold completely) or a fraction such as "3/10" of parts sold.
 * recordedSalesAndReturns follows one pack and one whole unit through successive writes.
 */
#include "db/statement.h"
#include "marking/soldcodes.h"
#include "testdatabase.h"

#include <QtTest>

// Lets TGoodInfo be used as a QTest data column.
Q_DECLARE_METATYPE(TGoodInfo)

namespace {

// Expected descriptions. The 3/10 and 12 texts hold only for rows whose stored value is 3/10 and
// whose typed pack size is 12.
const QString soldBefore = QStringLiteral("Этот КМ, по данным из БД, был продан ранее.   ");
const QString badValue = QStringLiteral(
    "Этот КМ, по данным из БД, был продан ранее,   \r\nно проданное количество имеет некорректное значение   \r\n"
    "(очевидно, произошел сбой при записи данных в БД).   ");
const QString moreThanLeft3of10 = QStringLiteral(
    "Указанное Вами количество больше допустимого.   \r\nРанее было продано 3/10 упаковки   \r\n"
    "с этим кодом идентификации.   ");
const QString wholeAfter3of10 = QStringLiteral(
    " Невозможно продать указанное количество.   \r\nРанее было продано 3/10 упаковки   \r\n"
    "с этим кодом идентификации.   ");
const QString otherSize12 = QStringLiteral(
    "Вы указали 'Всего в упаковке' 12   \r\nРанее был продан этот КИ с указанным количеством в упаковке 10");
const QString returnOtherSize10 = QStringLiteral(
    "Этот КМ ранее был продан со значением 'Всего в упаковке' = 10\r\nВозврат с другим значением этого параметра "
    "НЕВОЗМОЖЕН!");

// A stored value: "-" no row, "NULL" a null value, anything else the text stored.
const QString noRow = QStringLiteral("-");

} // namespace

// Runs without widgets under QTEST_GUILESS_MAIN, sharing one test database through m_db.
class TestSoldCodes : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    QSqlDatabase db() const { return m_db->connection(); }

    // Puts the stored value of a code into the register as an older release left it.
    void store(const QString &identCode, const QString &value)
    {
        // Only this code's row is deleted, so rows written by other data tags stay in place.
        QVERIFY(Statement(QStringLiteral("DELETE FROM MARKCODESOLD WHERE IDENTCODE = ?"), db()).bind(identCode).exec());
        if (value == noRow)
            return;
        Statement insert(QStringLiteral("INSERT INTO MARKCODESOLD (IDENTCODE, FRACTIONALCOUNT) VALUES (?, ?)"), db());
        // "NULL" binds a null QString variant, so FRACTIONALCOUNT becomes SQL NULL; checkSoldCode
        // treats it like an empty value (sold before).
        insert.bind(identCode).bind(value == QLatin1String("NULL") ? QVariant(QMetaType(QMetaType::QString)) : value);
        QVERIFY2(insert.exec(), qPrintable(insert.error()));
    }

    StoredSold storedOf(const QString &identCode)
    {
        const SoldLookup lookup = readSoldCode(db(), identCode);
        // QVERIFY returns from its function without a value, so it sits in a void lambda. A
        // failure is logged and storedOf still returns lookup.stored.
        [&] { QVERIFY2(lookup.error.isEmpty(), qPrintable(lookup.error)); }();
        return lookup.stored;
    }

    // Numerator and denominator 0/0 stand for a whole pack, as in the "whole pack" rows. The
    // defaults give a good that is looked up in parts.
    static TGoodInfo unit(int numerator, int denominator, int markType = 9, int edizm = 0, int weighting = 1)
    {
        TGoodInfo g;
        g.MarkType = markType;
        g.Edizm = edizm;
        g.Weighting = weighting;
        g.Numerator = numerator;
        g.Denominator = denominator;
        return g;
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
    }

    void checkSoldCode_data()
    {
        // Answers in the rows: 0 free, 1 sold before, -1 unreadable stored value, -2 more than is
        // left, -3 another pack size.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("detailed");
        QTest::addColumn<TGoodInfo>("good");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("description");

        const TGoodInfo whole = unit(0, 0, 5, 0, 0);
        QTest::newRow("never sold, quick") << noRow << false << whole << 0 << "";
        QTest::newRow("never sold, detailed") << noRow << true << whole << 0 << "";
        QTest::newRow("sold completely, quick") << "" << false << whole << 1 << soldBefore;
        QTest::newRow("sold completely, detailed") << "" << true << whole << 1 << soldBefore;
        QTest::newRow("null value, detailed") << "NULL" << true << whole << 1 << soldBefore;
        // Quick mode does not compare parts: stored 3/10 answers 0 for any count.
        QTest::newRow("3/10, quick") << "3/10" << false << unit(7, 10) << 0 << "";
        QTest::newRow("3/10, 7 of 10") << "3/10" << true << unit(7, 10) << 0 << "";
        // 3 + 8 = 11 exceeds 10, so the answer is -2.
        QTest::newRow("3/10, 8 of 10") << "3/10" << true << unit(8, 10) << -2 << moreThanLeft3of10;
        QTest::newRow("3/10, 2 of 12") << "3/10" << true << unit(2, 12) << -3 << otherSize12;
        QTest::newRow("3/10, whole pack") << "3/10" << true << unit(0, 0) << -2 << wholeAfter3of10;
        // A full 10/10 counts as sold before even in quick mode. 12/10 answers 1 with no
        // description when detailed and 0 when quick.
        QTest::newRow("10/10, quick") << "10/10" << false << unit(1, 10) << 1 << soldBefore;
        QTest::newRow("12/10, detailed") << "12/10" << true << unit(1, 10) << 1 << "";
        QTest::newRow("12/10, quick") << "12/10" << false << unit(1, 10) << 0 << "";
        // Unreadable values pass the quick check and give -1 only when detailed; "3/10/2" and
        // "0/10" are unreadable too.
        QTest::newRow("unreadable, quick") << "a/10" << false << unit(1, 10) << 0 << "";
        QTest::newRow("unreadable, detailed") << "a/10" << true << unit(1, 10) << -1 << badValue;
        QTest::newRow("two slashes, detailed") << "3/10/2" << true << unit(1, 10) << -1 << badValue;
        QTest::newRow("0/10, detailed") << "0/10" << true << unit(1, 10) << -1 << badValue;
        // 15000 + 85000 is exactly 100000, so there is still room.
        QTest::newRow("large pack, room left") << "15000/100000" << true << unit(85000, 100000) << 0 << "";
        // Whether the register is consulted depends on MarkType, Edizm and Weighting: the same
        // stored "" answers 0 for 15/11/1 and 17/41/1 but 1 for 13/11/1 and 17/41/0.
        QTest::newRow("weighed, not looked up") << "" << true << unit(0, 0, 15, 11, 1) << 0 << "";
        QTest::newRow("weighed dairy is looked up") << "" << true << unit(0, 0, 13, 11, 1) << 1 << soldBefore;
        QTest::newRow("volume in parts, not looked up") << "" << true << unit(0, 0, 17, 41, 1) << 0 << "";
        QTest::newRow("volume whole, looked up") << "" << false << unit(0, 0, 17, 41, 0) << 1 << soldBefore;
    }

    void checkSoldCode()
    {
        QFETCH(QString, stored);
        QFETCH(bool, detailed);
        QFETCH(TGoodInfo, good);
        QFETCH(int, answer);
        QFETCH(QString, description);
        // The data tag makes the code unique per row, so no earlier row's value can leak in.
        const QString code = QStringLiteral("c:") + QString::fromLatin1(QTest::currentDataTag());
        store(code, stored);
        const SoldCodeCheck check = CheckSoldCode(db(), code, detailed, good);
        QCOMPARE(check.answer, answer);
        QCOMPARE(check.description, description);
    }

    void checkReturnAgainstSold_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<TGoodInfo>("good");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("description");
        // Only a pack-size mismatch fails a return; a code sold completely or never sold passes.
        QTest::newRow("other pack size") << "3/10" << unit(2, 12) << -1 << returnOtherSize10;
        QTest::newRow("same pack size") << "3/10" << unit(2, 10) << 0 << "";
        QTest::newRow("whole pack") << "3/10" << unit(0, 0) << 0 << "";
        QTest::newRow("sold completely") << "" << unit(2, 12) << 0 << "";
        QTest::newRow("never sold") << noRow << unit(2, 12) << 0 << "";
    }

    void checkReturnAgainstSold()
    {
        QFETCH(QString, stored);
        QFETCH(TGoodInfo, good);
        QFETCH(int, answer);
        QFETCH(QString, description);
        const QString code = QStringLiteral("r:") + QString::fromLatin1(QTest::currentDataTag());
        store(code, stored);
        const SoldCodeCheck check = CheckReturnAgainstSold(db(), code, good);
        QCOMPARE(check.answer, answer);
        QCOMPARE(check.description, description);
    }

    void newSoldCount_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("expected");
        // Sales add to the stored value: 3/10 + 6/10 = 9/10, while 3/10 + 7/10 fills the pack and
        // gives "". Returns subtract, with "" counting as the full pack: 10/10 − 2/10 = 8/10 and
        // 100000 − 15000 = 85000.
        QTest::newRow("sale, whole unit") << 1 << noRow << "" << "";
        QTest::newRow("sale, first part") << 1 << noRow << "3/10" << "3/10";
        QTest::newRow("sale, more parts") << 1 << "3/10" << "6/10" << "9/10";
        QTest::newRow("sale, the rest") << 1 << "3/10" << "7/10" << "";
        QTest::newRow("sale, other size") << 1 << "3/10" << "2/12" << "";
        QTest::newRow("sale, after sold completely") << 1 << "" << "3/10" << "";
        QTest::newRow("sale, unreadable stored") << 1 << "x/10" << "2/10" << "";
        QTest::newRow("sale, large pack") << 1 << noRow << "15000/100000" << "15000/100000";
        QTest::newRow("sale, whole pack 0/0") << 1 << noRow << "0/0" << "";
        QTest::newRow("return 2 of a sold-out code") << 2 << "" << "2/10" << "8/10";
        QTest::newRow("return 3 of 3/10") << 2 << "3/10" << "3/10" << "";
        QTest::newRow("return 1 of 3/10") << 2 << "3/10" << "1/10" << "2/10";
        QTest::newRow("return, never sold") << 2 << noRow << "2/10" << "";
        QTest::newRow("return, other size") << 2 << "3/10" << "2/12" << "";
        QTest::newRow("return, whole unit") << 2 << "" << "" << "";
        QTest::newRow("return, unreadable count") << 2 << "" << "2-10" << "";
        QTest::newRow("return of a large pack part") << 2 << "" << "15000/100000" << "85000/100000";
        QTest::newRow("purchase") << 3 << "3/10" << "1/10" << "";
    }

    void newSoldCount()
    {
        QFETCH(int, operation);
        QFETCH(QString, stored);
        QFETCH(QString, count);
        QFETCH(QString, expected);
        const QString code = QStringLiteral("n:") + QString::fromLatin1(QTest::currentDataTag());
        store(code, stored);
        const SoldCount result = NewSoldCount(db(), code, count, CodeTables::OperationType(operation));
        // No row may report an error, including unreadable, mismatched or never-sold inputs; those
        // give "".
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.count, expected);
    }

    // Printed sales and returns of one pack and of whole units, through the register's procedure.
    void recordedSalesAndReturns()
    {
        const QDate day(2024, 6, 14);
        const QString pack = QStringLiteral("0104606203098187215Mg1'Kab");
        store(pack, noRow);
        QString error;
        // The first sale stores 15000/100000. 80000 more makes 95000, and the last 5000 completes
        // the pack, stored as an empty value that checkSoldCode then reports as sold.
        QVERIFY2(recordSoldCode(db(), {pack, QStringLiteral("15000/100000"), QString()}, CodeTables::Sale, day, &error), qPrintable(error));
        QCOMPARE(storedOf(pack), StoredSold(QStringLiteral("15000/100000")));
        QVERIFY(recordSoldCode(db(), {pack, QStringLiteral("80000/100000"), QString()}, CodeTables::Sale, day));
        QCOMPARE(storedOf(pack), StoredSold(QStringLiteral("95000/100000")));
        QVERIFY(recordSoldCode(db(), {pack, QStringLiteral("5000/100000"), QString()}, CodeTables::Sale, day));
        QCOMPARE(storedOf(pack), StoredSold(QString()));
        QCOMPARE(CheckSoldCode(db(), pack, false, unit(1, 100000)).answer, 1);
        // A part comes back: the rest stays sold; the rest comes back too: the code is free.
        QVERIFY(recordSoldCode(db(), {pack, QStringLiteral("2/10"), QString()}, CodeTables::SaleReturn, day));
        QCOMPARE(storedOf(pack), StoredSold(QStringLiteral("8/10")));
        QVERIFY(recordSoldCode(db(), {pack, QStringLiteral("8/10"), QString()}, CodeTables::SaleReturn, day));
        QCOMPARE(storedOf(pack), StoredSold());

        // A whole unit sold with its parent pack, then returned.
        CheckPosition row;
        row.markType = 4;
        row.markCode = QStringLiteral("046062030981877Ar,Ua-AB,8mXJ4");
        row.parentIdentCode = QStringLiteral("parent");
        // The identity code is the first 21 characters of the mark code; cut to 28 characters, the
        // same code yields no entry.
        const auto entry = soldEntryOf(row);
        QVERIFY(entry);
        QCOMPARE(entry->identCode, QStringLiteral("046062030981877Ar,Ua-"));
        QVERIFY(recordSoldCode(db(), *entry, CodeTables::Sale, day));
        Statement read(QStringLiteral("SELECT FRACTIONALCOUNT, PARENT, DATESALE FROM MARKCODESOLD WHERE IDENTCODE = ?"), db());
        read.bind(entry->identCode);
        QVERIFY(read.select() && read.next());
        // A whole unit is stored with an empty FRACTIONALCOUNT, its parent code and the sale date.
        QCOMPARE(read.value(0).toString(), QString());
        QCOMPARE(read.value(1).toString(), QStringLiteral("parent"));
        QCOMPARE(read.value(2).toDate(), day);
        // Ends the open select so its result set is released before the next writes.
        read.query().finish();
        // A purchase writes nothing, so the stored value stays empty; the later return removes the
        // row.
        QVERIFY(recordSoldCode(db(), *entry, CodeTables::Expense, day)); // a purchase writes nothing
        QCOMPARE(storedOf(entry->identCode), StoredSold(QString()));
        QVERIFY(recordSoldCode(db(), *entry, CodeTables::SaleReturn, day));
        QCOMPARE(storedOf(entry->identCode), StoredSold());

        // Unmarked rows and short codes leave no entry.
        row.markType = 0;
        QVERIFY(!soldEntryOf(row));
        row.markType = 4;
        row.markCode = row.markCode.left(28);
        QVERIFY(!soldEntryOf(row));
    }

    // Inside the caller's transaction the write is undone with it.
    void recordJoinsTheCallersTransaction()
    {
        const QString code = QStringLiteral("in-transaction");
        store(code, noRow);
        {
            // tr leaves its scope without a commit, and the row is gone afterwards, so
            // recordSoldCode writes inside the caller's transaction and is rolled back with it.
            Transaction tr(db());
            QVERIFY(tr.isActive());
            QVERIFY(recordSoldCode(db(), {code, QString(), QString()}, CodeTables::Sale, QDate(2024, 6, 14)));
            QCOMPARE(storedOf(code), StoredSold(QString()));
        }
        QCOMPARE(storedOf(code), StoredSold());
    }

    void partsSoldBeforeOfStoredValues()
    {
        // No row means 0 parts sold and an empty value means the full pack (10). A stored fraction
        // with another denominator (3/12 against 10) counts as 0.
        QCOMPARE(partsSoldBefore(StoredSold(), 10), 0);
        QCOMPARE(partsSoldBefore(StoredSold(QString()), 10), 10);
        QCOMPARE(partsSoldBefore(StoredSold(QStringLiteral("3/10")), 10), 3);
        QCOMPARE(partsSoldBefore(StoredSold(QStringLiteral("3/12")), 10), 0);
        PendingFraction pending;
        pending.set(3, 10);
        QCOMPARE(pending.text, QStringLiteral("3/10"));
        pending.clear();
        QCOMPARE(pending, PendingFraction());
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication, enough because no widgets are used here.
QTEST_GUILESS_MAIN(TestSoldCodes)
#include "tst_soldcodes.moc"
