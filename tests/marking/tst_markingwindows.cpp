/*
 * Tests the dialog that asks how much of a marked pack is sold or returned
 * (TfmQueryFractionalCount) and the marking-type window by driving their widgets and reading back
 * what they show. For each row of ok, the test resets the sold-code table MARKCODESOLD with store
 * and builds a CurrentCheck that may hold a line of the same good (addLine). It then opens the
 * dialog on the TGoodInfo from good and a PendingFraction, types into the fields and clicks OK.
 * The dialog writes its result into that TGoodInfo and PendingFraction, which the test inspects
 * together with the single message recorded by Messages. The answerer installed in initTestCase
 * answers false to every message for the whole run.
 */
#include "ui/messages.h"
#include "db/statement.h"
#include "sales/ui/fractionalsalewindow.h"
#include "marking/ui/markingtypewindow.h"
#include "sales/currentcheck.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// Marker that tells store to leave the table without a row for the code; the empty string instead
// stores an empty FRACTIONALCOUNT, which the rows treat as a code sold before.
const QString noRow = QStringLiteral("-");
// Shared by store and good so that the row written into the table belongs to the code the dialog
// looks up.
const QString identCode = QStringLiteral("0104606203098187215Mg1'K");
// Shared by good and addLine so that the check line and the dialog's good are the same good, which
// the price test relies on.
const qint64 goodId = 42;

QString bad(const char *field, const char *spaces, const char *range)
{
    return QStringLiteral(" Некорректное значение в поле '") + QString::fromUtf8(field) + QStringLiteral("'.")
         + QLatin1String(spaces) + QStringLiteral("\r\n\r\n Допустимое значение - целое число в диапазоне ")
         + QLatin1String(range) + QStringLiteral("     ");
}

// Suffix expected on the messages of rows where the code cannot be sold at all (another pack size,
// sold before, broken stored value).
const QString impossible = QStringLiteral("\r\n\r\nПродажа этого КМ невозможна!   ");

// Expected state after OK: Stays means the dialog is still visible; Ok and Cancel mean it closed
// with QDialog::Accepted or QDialog::Rejected.
enum Close { Stays, Ok, Cancel };

} // namespace

// Qt Test fixture whose private slots run in declaration order, sharing the test database held in
// m_db.
class TestMarkingWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    // Deletes every row of MARKCODESOLD, not only identCode's, so each data row starts from an
    // empty table. Any value other than noRow, including "", is then inserted as the code's
    // FRACTIONALCOUNT. A failing QVERIFY here only returns from store.
    void store(const QString &value)
    {
        QVERIFY(Statement(QStringLiteral("DELETE FROM MARKCODESOLD"), m_db->connection()).exec());
        if (value == noRow)
            return;
        Statement insert(QStringLiteral("INSERT INTO MARKCODESOLD (IDENTCODE, FRACTIONALCOUNT) VALUES (?, ?)"),
                         m_db->connection());
        QVERIFY(insert.bind(identCode).bind(value).exec());
    }

    // PackCount 10 becomes the pre-filled pack size, and CurrentPrice 100.00 is what the price
    // test divides by the parts. For example, 3 of 10 gives 10.00, matching a line at 10.00.
    static TGoodInfo good()
    {
        TGoodInfo g;
        g.ID = int(goodId);
        g.Name = QStringLiteral("Вода питьевая, упаковка 10 шт.");
        g.MarkType = 15;
        g.Weighting = 1;
        g.Edizm = 0;
        g.PackCount = 10;
        g.IdentCode = identCode;
        g.CurrentPrice = QStringLiteral("100.00");
        g.Flags = 3;
        return g;
    }

    // A check whose line of the good has this list price (none when empty).
    static void addLine(CurrentCheck &check, const QString &listPrice)
    {
        // An empty price leaves the check without a line, so the dialog's price test finds nothing
        // to compare against.
        if (listPrice.isEmpty())
            return;
        NewCheckLine nl;
        nl.goodId = goodId;
        nl.name = QStringLiteral("Вода");
        // Money::parse is dereferenced unchecked, so callers pass only parseable prices.
        nl.listPrice = *Money::parse(listPrice);
        nl.markType = 15;
        nl.unitCode = QStringLiteral("0");
        nl.taxCode = QStringLiteral("1");
        check.writeNewLine(nl);
        check.recalculate();
    }

private slots:
    void initTestCase()
    {
        // Runs once before all tests. If the database cannot be opened, QVERIFY2 fails with its
        // error text.
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
        // Every message is answered false, yet it is still recorded, which ok reads back with
        // lastText and shown.
        Messages::setAnswerer([](Messages::Kind, const QString &) { return false; });
    }

    // Removes the answerer after the last test so it does not outlive this fixture.
    void cleanupTestCase() { Messages::clearAnswerer(); }

    void ok_data()
    {
        // operation is cast to CodeTables::OperationType. The sections below use 1 for a sale, 2
        // for a return and 3 for the purchase row.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("stored");    // the register's value of the code, "-" none
        QTest::addColumn<QString>("linePrice"); // list price of the good's line in the check, "" none
        QTest::addColumn<QString>("sold");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("wholly");
        QTest::addColumn<int>("close");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");

        // --- validation of a sale: the first failure, the dialog stays ---
        QTest::newRow("nothing to sell") << 1 << noRow << "" << "" << "10" << false << int(Stays)
                                         << " Не указано продаваемое количество.  " << "" << 0 << 0;
        // "1a" fails the digit test, and its message differs from the zero case only by the space
        // before the final period.
        QTest::newRow("letter") << 1 << noRow << "" << "1a" << "10" << false << int(Stays)
                                << bad("Продать", "     ", "1...999999 .") << "" << 0 << 0;
        QTest::newRow("zero") << 1 << noRow << "" << "000" << "10" << false << int(Stays)
                              << bad("Продать", "     ", "1...999999.") << "" << 0 << 0;
        // A pack size of one space counts as not given and gets its own message, not the range
        // error.
        QTest::newRow("no pack size") << 1 << noRow << "" << "3" << " " << false << int(Stays)
                                      << " Не указано значение 'Всего в упаковке'.     " << "" << 0 << 0;
        QTest::newRow("pack size not digits") << 1 << noRow << "" << "3" << "1-0" << false << int(Stays)
                                              << bad("Всего в упаковке", "     ", "1...999999 .") << "" << 0 << 0;
        QTest::newRow("pack size zero") << 1 << noRow << "" << "3" << "0" << false << int(Stays)
                                        << bad("Всего в упаковке", "     ", "1...999999.") << "" << 0 << 0;
        // Validation errors are raised before the fraction is set, so pending stays empty and
        // numerator and denominator stay 0.
        QTest::newRow("more than the pack") << 1 << noRow << "" << "11" << "10" << false << int(Stays)
                                            << " Значение в поле 'Продать' не может быть больше     \r\n"
                                               " значения в поле 'Всего в упаковке'.     "
                                            << "" << 0 << 0;

        // --- a sale against the register of sold codes ---
        QTest::newRow("3 of 10, never sold") << 1 << noRow << "" << "3" << "10" << false << int(Ok) << "" << "3/10"
                                             << 3 << 10;
        // Selling all 10 of 10 is the whole pack, so no fraction is left: pending is empty and the
        // counts are 0/0.
        QTest::newRow("10 of 10 is the whole pack") << 1 << noRow << "" << "10" << "10" << false << int(Ok) << ""
                                                    << "" << 0 << 0;
        // 100000 has six digits, the most the fields accept, so the largest pack is still taken.
        QTest::newRow("large pack") << 1 << noRow << "" << "15000" << "100000" << false << int(Ok) << ""
                                    << "15000/100000" << 15000 << 100000;
        // 3 stored plus 7 typed is exactly 10, which fills the pack and is accepted.
        QTest::newRow("7 after 3 of 10") << 1 << "3/10" << "" << "7" << "10" << false << int(Ok) << "" << "7/10" << 7
                                         << 10;
        // 3 + 8 = 11 exceeds 10, so the dialog stays. The fraction 8/10 is already written to
        // pending and info, so it is set before the stored value is compared.
        QTest::newRow("8 after 3 of 10") << 1 << "3/10" << "" << "8" << "10" << false << int(Stays)
                                         << "Указанное Вами количество больше допустимого.   \r\nРанее было продано "
                                            "3/10 упаковки   \r\nс этим кодом идентификации.   "
                                         << "8/10" << 8 << 10;
        // The typed pack size 12 differs from the stored denominator 10, which makes the code
        // unsellable, yet the dialog stays open.
        QTest::newRow("2 of 12 after 3 of 10") << 1 << "3/10" << "" << "2" << "12" << false << int(Stays)
                                               << "Вы указали 'Всего в упаковке' 12   \r\nРанее был продан этот КИ с "
                                                  "указанным количеством в упаковке 10" + impossible
                                               << "2/12" << 2 << 12;
        // A whole pack cannot be sold once part of it is stored as sold.
        QTest::newRow("whole pack after 3 of 10") << 1 << "3/10" << "" << "" << "" << true << int(Stays)
                                                  << " Невозможно продать указанное количество.   \r\nРанее было "
                                                     "продано 3/10 упаковки   \r\nс этим кодом идентификации.   "
                                                  << "" << 0 << 0;
        // A stored empty value means sold before, so the dialog closes rejected rather than
        // staying.
        QTest::newRow("whole pack sold before") << 1 << "" << "" << "" << "" << true << int(Cancel)
                                                << "Этот КМ уже продан ранее.   " << "" << 0 << 0;
        QTest::newRow("part of a pack sold before") << 1 << "" << "" << "1" << "10" << false << int(Cancel)
                                                    << "Этот КМ, по данным из БД, был продан ранее.   " + impossible
                                                    << "1/10" << 1 << 10;
        // An unreadable stored numerator ("x/10") also rejects the dialog, with its own message.
        QTest::newRow("broken register value") << 1 << "x/10" << "" << "1" << "10" << false << int(Cancel)
                                               << "Этот КМ, по данным из БД, был продан ранее,   \r\nно проданное "
                                                  "количество имеет некорректное значение   \r\n(очевидно, произошел "
                                                  "сбой при записи данных в БД).   " + impossible
                                               << "1/10" << 1 << 10;

        // --- the price test: a part costs the pack's price divided by its parts ---
        QTest::newRow("part at the line's price") << 1 << noRow << "10.00" << "3" << "10" << false << int(Ok) << ""
                                                  << "3/10" << 3 << 10;
        QTest::newRow("part at another price") << 1 << noRow << "12.00" << "3" << "10" << false << int(Stays)
                                               << "Наличие в чеке нескольких единиц одного товара   \r\nпо разным "
                                                  "ценам НЕ допускается.   \r\n\r\nДобавляемая единица: цена 10.00 "
                                                  "руб.   \r\nПозиция в чеке (строка 1): цена за ед. 12.00 руб.   "
                                               << "3/10" << 3 << 10;
        // A whole pack is compared at the full 100.00.
        QTest::newRow("whole pack at another price") << 1 << noRow << "12.00" << "" << "" << true << int(Stays)
                                                     << "Наличие в чеке нескольких единиц одного товара   \r\nпо "
                                                        "разным ценам НЕ допускается.   \r\n\r\nДобавляемая единица: "
                                                        "цена 100.00 руб.   \r\nПозиция в чеке (строка 1): цена за ед. "
                                                        "12.00 руб.   "
                                                     << "" << 0 << 0;
        // 100.00 / 3 is accepted against a line at 33.33, so the part price is compared as 33.33.
        QTest::newRow("a third of 100.00") << 1 << noRow << "33.33" << "1" << "3" << false << int(Ok) << "" << "1/3"
                                           << 1 << 3;

        // --- a return ---
        QTest::newRow("return 2 of 10") << 2 << "" << "" << "2" << "10" << false << int(Ok) << "" << "2/10" << 2 << 10;
        // A whole-pack return closes with Ok even though the check line is at 99.00, so no price
        // message is raised here.
        QTest::newRow("return the whole pack") << 2 << "3/10" << "99.00" << "" << "" << true << int(Ok) << "" << ""
                                               << 0 << 0;
        // A return must use the stored pack size; 12 against the stored 10 keeps the dialog open.
        QTest::newRow("return with another pack size") << 2 << "3/10" << "" << "2" << "12" << false << int(Stays)
                                                       << "Этот КМ ранее был продан со значением 'Всего в упаковке' = "
                                                          "10\r\nВозврат с другим значением этого параметра НЕВОЗМОЖЕН!"
                                                       << "2/12" << 2 << 12;
        // Return validation uses its own messages, with doubled quotes around the field name,
        // unlike the sale's.
        QTest::newRow("return, nothing typed") << 2 << "" << "" << "" << "10" << false << int(Stays)
                                               << "Некорректное значение в поле ''Вернуть''.   " << "" << 0 << 0;
        QTest::newRow("return, no pack size") << 2 << "" << "" << "2" << "" << false << int(Stays)
                                              << "Некорректное значение в поле ''Всего в упаковке''.   " << "" << 0
                                              << 0;
        QTest::newRow("return of 0 parts") << 2 << "" << "" << "0" << "10" << false << int(Stays)
                                           << bad("Вернуть", "     ", "1...999999.") << "" << 0 << 0;
        // 5 of 3 is refused after the fraction 5/3 is already set.
        QTest::newRow("return more than the pack") << 2 << "" << "" << "5" << "3" << false << int(Stays)
                                                   << "Значение ''Вернуть'' не может быть больше значения ''Всего в "
                                                      "упаковке''.   "
                                                   << "5/3" << 5 << 3;

        // --- other operations: the price test only ---
        QTest::newRow("purchase, other price") << 3 << noRow << "12.00" << "1" << "10" << false << int(Stays)
                                               << "Наличие в чеке нескольких единиц одного товара   \r\nпо разным "
                                                  "ценам НЕ допускается.   \r\n\r\nДобавляемая единица: цена 100.00 "
                                                  "руб.   \r\nПозиция в чеке (строка 1): цена за ед. 12.00 руб.   "
                                               << "" << 0 << 0;
    }

    // "ОК" in the dialog: the message shown, whether the dialog stays, and the fraction it leaves.
    void ok()
    {
        QFETCH(int, operation);
        QFETCH(QString, stored);
        QFETCH(QString, linePrice);
        QFETCH(QString, sold);
        QFETCH(QString, total);
        QFETCH(bool, wholly);
        QFETCH(int, close);
        QFETCH(QString, message);
        QFETCH(QString, pending);
        QFETCH(int, numerator);
        QFETCH(int, denominator);

        store(stored);
        CurrentCheck check;
        addLine(check, linePrice);
        TGoodInfo info = good();
        // The fraction is preset to 9/99 so the comparison after construction proves the dialog
        // clears it.
        PendingFraction fraction;
        fraction.set(9, 99);
        // The dialog writes into info and fraction, which are read after the click, so both must
        // outlive the dialog.
        TfmQueryFractionalCount dialog(CodeTables::OperationType(operation), QStringLiteral("[M] Упакованная вода"), info, fraction,
                                       m_db->connection(), &check);
        QCOMPARE(fraction, PendingFraction()); // forgotten when the dialog opens
        // The dialog is shown before typing so that isVisible can later tell whether OK closed it.
        dialog.show();
        dialog.memCountSold->setText(sold);
        dialog.memTotalPack->setText(total);
        dialog.chWholly->setChecked(wholly);
        // Drops messages recorded before the click so that only OK's message is counted.
        Messages::clearShown();
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);

        QCOMPARE(Messages::lastText(), message);
        // At most one message per click: none on success, exactly one error otherwise.
        QCOMPARE(Messages::shown().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(Messages::shown().first().kind, Messages::Kind::Error);
        QCOMPARE(dialog.isVisible(), close == Stays);
        // result() is checked only once the dialog has closed.
        if (close != Stays)
            QCOMPARE(dialog.result(), close == Ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(fraction.text, pending);
        QCOMPARE(info.Numerator, numerator);
        QCOMPARE(info.Denominator, denominator);
        if (operation == 1 && close == Ok)
            QCOMPARE(info.Flags & 3, 3); // the register was asked and a fraction entered
    }

    // The fields hold six characters; a longer text reaching the rules is refused all the same.
    void sevenCharactersRefused()
    {
        TGoodInfo info = good();
        PendingFraction fraction;
        FractionalSale rules(CodeTables::Sale, info, fraction, m_db->connection(), nullptr);
        QCOMPARE(rules.confirm(QStringLiteral("1234567"), QStringLiteral("10"), false),
                 (FractionalOutcome{FractionalOutcome::Stay, bad("Продать", "    ", "1...999999.")}));
        QCOMPARE(rules.confirm(QStringLiteral("3"), QStringLiteral("1000000"), false),
                 (FractionalOutcome{FractionalOutcome::Stay, bad("Всего в упаковке", "    ", "1...999999.")}));
    }

    void fieldsTakeSixDigitsOnly()
    {
        TGoodInfo info = good();
        // A seven-digit PackCount is not pre-filled into the pack-size field.
        info.PackCount = 1234567;
        PendingFraction fraction;
        TfmQueryFractionalCount dialog(CodeTables::Sale, QStringLiteral("[M] Упакованная вода"), info, fraction, m_db->connection(),
                                       nullptr);
        dialog.show();
        QCOMPARE(dialog.memTotalPack->text(), QString()); // a pack count of 7 digits is not offered
        // Each character is sent with Key_unknown and only its text, so the field's own filter
        // decides. Letters, the space, the comma and the dot are dropped, and digits are kept
        // until six, so the final 7 is refused.
        for (QChar c : QStringLiteral("1a2Б3 4,5.67")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(dialog.memCountSold, &press);
        }
        QCOMPARE(dialog.memCountSold->text(), QStringLiteral("123456"));
        // Editing keys still work once the field is full.
        QTest::keyClick(dialog.memCountSold, Qt::Key_Backspace);
        QCOMPARE(dialog.memCountSold->text(), QStringLiteral("12345"));
        QCOMPARE(dialog.memCountSold->contextMenuPolicy(), Qt::NoContextMenu);
        QCOMPARE(dialog.memTotalPack->contextMenuPolicy(), Qt::NoContextMenu);

        // Checking the whole-pack box disables both fields and their labels; unchecking it enables
        // them again.
        dialog.chWholly->setChecked(true);
        QVERIFY(!dialog.memCountSold->isEnabled() && !dialog.memTotalPack->isEnabled());
        QVERIFY(!dialog.Label2->isEnabled() && !dialog.Label3->isEnabled());
        dialog.chWholly->setChecked(false);
        QVERIFY(dialog.memCountSold->isEnabled() && dialog.Label3->isEnabled());

        QCOMPARE(dialog.lblMarkingName->text(), QStringLiteral("[M] Упакованная вода"));
        QCOMPARE(dialog.lblGoodName->toolTip(), info.Name);
        QCOMPARE(dialog.Label2->text(), QStringLiteral("Продать"));
        QCOMPARE(dialog.chWholly->text(), QStringLiteral("продаю всю упаковку"));

        TGoodInfo returned = good();
        // A return dialog pre-fills the pack size from PackCount and uses return wording; it is
        // checked without being shown.
        TfmQueryFractionalCount back(CodeTables::SaleReturn, QString(), returned, fraction, m_db->connection(), nullptr);
        QCOMPARE(back.memTotalPack->text(), QStringLiteral("10"));
        QCOMPARE(back.Label2->text(), QStringLiteral("Вернуть"));
        QCOMPARE(back.chWholly->text(), QStringLiteral("возвращаю всю упаковку"));
    }

    void cancelLeavesWithoutAnswer()
    {
        TGoodInfo info = good();
        PendingFraction fraction;
        TfmQueryFractionalCount dialog(CodeTables::Sale, QString(), info, fraction, m_db->connection(), nullptr);
        dialog.show();
        // Cancel closes the dialog as Rejected whatever the fields hold.
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void markingTypeWindowListsTheSupportedTypes()
    {
        TfmMarkingType window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Типы маркировки"));
        // The window lists 24 types. Items carry a two-character prefix, either two spaces or "*
        // ", before the name.
        QCOMPARE(window.list()->count(), 24);
        QCOMPARE(window.list()->item(0)->text(), QStringLiteral("  Альтернативная табачная продукция"));
        QVERIFY(!window.list()->findItems(QStringLiteral("* Игрушки"), Qt::MatchExactly).isEmpty());
        QPushButton *close = nullptr;
        // The close button is found by its text because the window exposes only list().
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("ЗАКРЫТЬ"))
                close = b;
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }
};

// QTEST_MAIN creates a QApplication, which the widget tests need; the moc include is required
// because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestMarkingWindows)
#include "tst_markingwindows.moc"
