/*
 * Checks the sales screen's input rules apart from the screen itself. The rules covered are the
 * entry line's digit filter, the mapping of Cyrillic keys to their Latin key positions, the
 * ScanBuffer that tells a scanner burst from typed keys by layout and key timing, the layout
 * guessed from the text it sees, the count dialog's per-mode typing and "00" key, and Enter
 * pressed on a Cancel or Close button. The pure functions are fed data rows. Each widget case
 * builds its own dialog, so no state carries from one case to the next.
 */
#include "sales/ui/countinput.h"
#include "boxprompt.h"
#include "sales/currentcheck.h"
#include "sales/ui/goodsfound.h"
#include "ui/keyboardlayout.h"
#include "ui/scanbuffer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestSalesInput : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs the keys typed into an empty entry with the text that results. Leading zeros
    // drop, a first point or comma becomes "0.", a second point and a third decimal are ignored,
    // non-digits vanish, and eleven digits are kept.
    void entryLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("entry");
        QTest::newRow("leading zeros") << "007" << "7";
        QTest::newRow("point first") << "." << "0.";
        QTest::newRow("comma first") << "," << "0.";
        QTest::newRow("second point") << "1.2." << "1.2";
        QTest::newRow("two decimals") << "1.234" << "1.23";
        QTest::newRow("letters ignored") << "1a*-b 2" << "12";
        QTest::newRow("long number") << "12345678901" << "12345678901";
    }
    void entryLine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, entry);
        QCOMPARE(SalesInput::applyToEntry(QString(), typed), entry);
    }

    void latinCounterparts_data()
    {
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("latin");
        QTest::newRow("digits") << "4601234567890" << "4601234567890";
        // Each Cyrillic letter maps to the Latin character on the same key, for example Х→{, Ъ→},
        // Ё→~ in upper case and х→[, ё→` in lower case.
        QTest::newRow("upper") << "ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ" << "QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~";
        QTest::newRow("lower") << "йцукенгшщзхъфывапролджэячсмитьбюё" << "qwertyuiop[]asdfghjkl;'zxcvbnm,.`";
        // Shifted digit symbols of the Russian layout map to the Latin symbols on the same keys,
        // for example " → @ and № → #. Characters shared by both layouts pass through unchanged.
        QTest::newRow("punctuation") << "\";:?.,№!%()*+-=_" << "@$^&/?#!%()*+-=_";
        // A marking code read while the Russian layout is active is turned back into its Latin
        // form, for example Ы→S and ЙЦУ→QWE.
        QTest::newRow("gs1 code") << "0104601234000011215Ы<ЙЦУ" << "0104601234000011215S<QWE";
    }
    void latinCounterparts()
    {
        QFETCH(QString, russian);
        QFETCH(QString, latin);
        QCOMPARE(SalesInput::toLatin(russian), latin);
    }

    void physicalKeys()
    {
        // A Latin key code is returned as it is, and a Cyrillic key code such as Ш (0x0428) gives
        // its Latin key, I. With key code 0 the text decides: ц gives W and в gives D, while х
        // gives 0.
        QCOMPARE(SalesInput::physicalKey(Qt::Key_I, QString()), int(Qt::Key_I));
        QCOMPARE(SalesInput::physicalKey(0x0428, QString()), int(Qt::Key_I)); // Ш
        QCOMPARE(SalesInput::physicalKey(0, QStringLiteral("ц")), int(Qt::Key_W));
        QCOMPARE(SalesInput::physicalKey(0, QStringLiteral("в")), int(Qt::Key_D));
        QCOMPARE(SalesInput::physicalKey(0, QStringLiteral("х")), 0);
    }

    void scanBufferConvertsByLayout()
    {
        ScanBuffer buffer;
        // The buffer keeps the raw characters as typed and their Latin conversion side by side.
        // takeScan hands over the Latin text and ends the burst.
        for (QChar c : QStringLiteral("01ЙЦ"))
            buffer.add(QString(c), KeyboardLayout::Russian);
        QVERIFY(buffer.isUnderWay());
        QCOMPARE(buffer.raw(), QStringLiteral("01ЙЦ"));
        QCOMPARE(buffer.takeScan(), QStringLiteral("01QW"));
        QVERIFY(!buffer.isUnderWay());
        buffer.add(QStringLiteral("5"), 1031); // another layout: nothing in the Latin buffer
        QCOMPARE(buffer.takeScan(), QString());
    }

    void pauseHandsTypedCharactersOver()
    {
        ScanBuffer buffer;
        QSignalSpy typed(&buffer, &ScanBuffer::typed);
        // With no key times given, expire() hands all the characters so far to the typed signal as
        // one string, "12", and empties both buffers.
        buffer.add(QStringLiteral("1"), KeyboardLayout::English);
        buffer.add(QStringLiteral("2"), KeyboardLayout::English);
        buffer.expire();
        QCOMPARE(typed.size(), 1);
        QCOMPARE(typed.first().first().toString(), QStringLiteral("12"));
        QVERIFY(buffer.raw().isEmpty() && buffer.latin().isEmpty() && !buffer.isUnderWay());
    }

    // The event loop was held up: the timer cut a burst whose keys came less than 100 ms apart.
    // The rest of that code is never taken for a code; a burst after a real pause is.
    void burstCutByTheTimerIsNotACode()
    {
        ScanBuffer buffer;
        QSignalSpy paused(&buffer, &ScanBuffer::paused);
        // Keys come 5 ms apart, starting at an arbitrary time, so they form a scanner-speed burst.
        quint64 t = 100000;
        for (QChar c : QStringLiteral("0104606"))
            buffer.add(QString(c), KeyboardLayout::English, t += 5);
        // expire() cuts the burst and emits paused with the part read so far. The keys that follow
        // are still 5 ms apart, so they count as the rest of that cut burst, and takeScan gives
        // nothing for it.
        buffer.expire();
        QCOMPARE(paused.first().first().toString(), QStringLiteral("0104606"));
        for (QChar c : QStringLiteral("203098187215Mg1AAAA93hJ9b"))
            buffer.add(QString(c), KeyboardLayout::English, t += 5);
        QVERIFY(buffer.isUnderWay());
        QCOMPARE(buffer.takeScan(), QString());

        for (QChar c : QStringLiteral("123"))
            buffer.add(QString(c), KeyboardLayout::English, t += 5);
        buffer.expire();
        // The gap before the next key is 400 ms plus 5, well over 100 ms, so the 13 digits after
        // it are taken as a fresh code.
        t += 400;
        for (QChar c : QStringLiteral("4601234567893"))
            buffer.add(QString(c), KeyboardLayout::English, t += 5);
        QCOMPARE(buffer.takeScan(), QStringLiteral("4601234567893"));
        // Without the keys' times nothing is judged.
        buffer.add(QStringLiteral("7"), KeyboardLayout::English);
        // Without times the cut is not judged: after "7" expires, "8" alone is returned as the
        // scan.
        buffer.expire();
        buffer.add(QStringLiteral("8"), KeyboardLayout::English);
        QCOMPARE(buffer.takeScan(), QStringLiteral("8"));
    }

    void inferredLayout()
    {
        // The guess starts as English. Digits leave it unchanged, a Cyrillic letter switches it to
        // Russian, and a Latin letter switches it back.
        InferredKeyboardLayout layout;
        QCOMPARE(layout.current(), KeyboardLayout::English);
        layout.observeText(QStringLiteral("5"));
        QCOMPARE(layout.current(), KeyboardLayout::English);
        layout.observeText(QStringLiteral("ж"));
        QCOMPARE(layout.current(), KeyboardLayout::Russian);
        layout.observeText(QStringLiteral("1"));
        QCOMPARE(layout.current(), KeyboardLayout::Russian);
        layout.observeText(QStringLiteral("q"));
        QCOMPARE(layout.current(), KeyboardLayout::English);
    }

    void countEntry_data()
    {
        // Mode 1 is quantity and mode 2 is price, as the row names show. Price keeps two decimals
        // ("12.345" → "12.34") and quantity three. A quantity stops at ten digits, while the entry
        // line above kept eleven.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("price") << 2 << "12.345" << "12.34";
        QTest::newRow("quantity") << 1 << "12.345" << "12.345";
        QTest::newRow("zero then five") << 1 << "05" << "5";
        QTest::newRow("point first") << 2 << "." << "0.";
        QTest::newRow("eleven digits") << 1 << "12345678901" << "1234567890";
        QTest::newRow("comma") << 2 << "3,5" << "3.5";
        QTest::newRow("letters") << 2 << "a1b" << "1";
    }
    void countEntry()
    {
        QFETCH(int, mode);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QString t;
        // Keys are typed one at a time, and each result is fed back as the text the next key is
        // typed onto.
        for (QChar c : keys)
            t = CountEntry::type(t, c, mode);
        QCOMPARE(t, text);
    }

    void doubleZero_data()
    {
        // The "00" key appends two zeros to a whole number but only as many as fit in ten digits:
        // "123456789" takes one zero. An empty entry gets a single "0". A fraction is padded to
        // three decimals for quantity and two for price. Mode 3 (deposit) leaves "1.5" unchanged.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty") << 1 << "" << "0";
        QTest::newRow("whole") << 1 << "5" << "500";
        QTest::newRow("one fits") << 1 << "123456789" << "1234567890";
        QTest::newRow("qty one decimal") << 1 << "1.5" << "1.500";
        QTest::newRow("qty two decimals") << 1 << "1.55" << "1.550";
        QTest::newRow("price no decimal") << 2 << "1." << "1.00";
        QTest::newRow("price one decimal") << 2 << "1.5" << "1.50";
        QTest::newRow("deposit decimals") << 3 << "1.5" << "1.5";
    }
    void doubleZero()
    {
        QFETCH(int, mode);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(CountEntry::typeDoubleZero(before, mode), after);
    }

    void countInputTakesKeysTypedIntoItsField()
    {
        // Keys sent to the edCount field reach the dialog's text. Backspace removes the last
        // digit, Shift+С changes nothing, and Delete clears the whole text.
        TfmCountInput dialog;
        dialog.setMode(TfmCountInput::Quantity);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("edCount"));
        QTest::keyClicks(field, QStringLiteral("125"));
        QCOMPARE(dialog.text(), QStringLiteral("125"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(dialog.text(), QStringLiteral("12"));
        // Shift+С under the Russian layout is a letter, not the keypad's clear key.
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key(0x0421), QStringLiteral("С"), Qt::ShiftModifier);
        QCOMPARE(dialog.text(), QStringLiteral("12"));
        QTest::keyClick(field, Qt::Key_Delete);
        QCOMPARE(dialog.text(), QString());
    }

    void enterOnCancelStillConfirms()
    {
        // In cash-deposit mode the callback records the amount and reports success. Enter pressed
        // on the Cancel button still accepts the dialog and deposits 2.50 from the text "2.5".
        TfmCountInput dialog;
        dialog.setMode(TfmCountInput::CashDeposit);
        std::optional<Money> deposited;
        dialog.setCashDeposit([&](Money amount) {
            deposited = amount;
            return true;
        });
        dialog.setText(QStringLiteral("2.5"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(deposited);
        QCOMPARE(*deposited, *Money::parse(u"2.50"));
    }

    void enterOnCloseInChoiceTakesTheGood()
    {
        // The choice window is given two identical weighed goods. After row 1 is selected, Enter
        // on the Close button takes that row and accepts the window.
        CurrentCheck check;
        GoodsAdder adder(boxPrompt(), &check, QSqlDatabase()); // the choice window needs no database
        FoundGood good;
        good.id = 5;
        good.name = QStringLiteral("Сыр весовой");
        good.price = QStringLiteral("899.00");
        good.weighed = true;
        good.unitCode = 11;
        good.country = QStringLiteral("643");
        TfmGoodsFound window(ChoiceMode::Weight, {good, good}, &adder);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setCurrentIndex(1);
        QTest::keyClick(window.findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::Key_Return);
        QCOMPARE(window.takenIndex(), 1);
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }
};

// QTEST_MAIN gives a full QApplication, which the dialogs shown here need.
QTEST_MAIN(TestSalesInput)
#include "tst_salesinput.moc"
