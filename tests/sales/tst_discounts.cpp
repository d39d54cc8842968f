/*
 * Qt Test cases for the discount feature of a check, driven through three layers: the numeric key
 * filter and limit parser, the DiscountEntry and DiscountCommands logic over a CurrentCheck, and
 * the TfmDiscount dialog. Each test builds a fresh CurrentCheck from helper-made lines, applies or
 * requests discounts, then asserts totals, enabled states and the messages recorded by Messages.
 * Messages is shared global state, so init clears the recorded list and installs an answerer that
 * confirms every prompt, and cleanup removes it. The data-driven tests pair a _data method that
 * declares columns and rows with a body that fetches them by name.
 */
#include "ui/messages.h"
#include "boxprompt.h"
#include "db/codetables.h"
#include "sales/ui/discountdialog.h"
#include "sales/numericfield.h"

#include <QLineEdit>
#include <QTest>

namespace {

// The test literals are valid, so the parse result is dereferenced directly.
Money money(const QString &text) { return *Money::parse(text); }

// Builds a check line with a generated name, fixed unit and tax codes and the given price,
// quantity and mark type; quantity defaults to one unit and mark type to 0.
NewCheckLine good(qint64 id, const QString &price, const QString &quantity = QStringLiteral("1"), int markType = 0)
{
    NewCheckLine nl;
    nl.goodId = id;
    nl.name = QStringLiteral("Товар %1").arg(id);
    nl.listPrice = money(price);
    nl.quantity = *Quantity::parse(quantity);
    nl.markType = markType;
    nl.unitCode = QStringLiteral("0");
    nl.taxCode = QStringLiteral("1");
    return nl;
}

// Returns the row index written by the check, so tests can aim later calls at that line.
int addLine(CurrentCheck &check, qint64 id, const QString &price, const QString &quantity = QStringLiteral("1"),
            int markType = 0)
{
    const int row = check.writeNewLine(good(id, price, quantity, markType));
    // Recalculating right after the write makes the check total include the new line before any
    // assertion reads it.
    check.recalculate();
    return row;
}

// Feeds the text one character at a time through entry.type, so every character passes the same
// per-key filtering as a keypress would.
void typeText(DiscountEntry &entry, const QString &text)
{
    for (QChar c : text)
        entry.type(c);
}

} // namespace

class TestDiscounts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void numericField_data();
    void numericField();
    void limitFromOptions_data();
    void limitFromOptions();
    void limits_data();
    void limits();
    void percentHasNoDecimals();
    void sumNotBelowBaseRefusedWithoutLimit();
    void lineSumNotBelowItsSumRefused();
    void checkDiscountClearsLineDiscounts();
    void zeroRemovesDiscounts();
    void lineDiscountUnderCheckDiscountRefused_data();
    void lineDiscountUnderCheckDiscountRefused();
    void lineDiscountOnInactiveRowDoesNothing();
    void markTypeFourLineWithSerialStopsSilently();
    void markTypeFourBlocksCheckDiscount();
    void emptyCheckOpensNoCheckDiscount();
    void buttonsFollowCheckDiscount();
    void contextMenuState_data();
    void contextMenuState();
    void dialogKeysAndEnter();
    void dialogStaysOpenAtLimitAndClearsOnHide();
};

// Clears the messages left by the previous test, so checks on Messages::shown and lastText only
// see this test's output.
void TestDiscounts::init()
{
    Messages::clearShown();
    // Every question the code asks is answered yes, so confirmations never block a test.
    Messages::setAnswerer([](Messages::Kind, const QString &) { return true; });
}

void TestDiscounts::cleanup()
{
    Messages::clearAnswerer();
}

void TestDiscounts::numericField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    // Each row starts from text, types one character and expects the result: a zero on an empty
    // field gives "0", a digit replaces a lone zero, a comma counts as a point, and a point on an
    // empty field becomes "0.".
    QTest::newRow("zero on empty") << "" << "0" << 9 << 2 << "0";
    QTest::newRow("zero on zero") << "0" << "0" << 9 << 2 << "0";
    QTest::newRow("digit replaces zero") << "0" << "5" << 9 << 2 << "5";
    QTest::newRow("digit appended") << "1" << "5" << 9 << 2 << "15";
    QTest::newRow("point on empty") << "" << "." << 9 << 2 << "0.";
    QTest::newRow("comma is a point") << "12" << "," << 9 << 2 << "12.";
    // A second point is dropped, a point is ignored when decimals is 0, input stops once maxLength
    // characters or the allowed decimals are reached, and non-digits are ignored.
    QTest::newRow("second point ignored") << "1.2" << "." << 9 << 2 << "1.2";
    QTest::newRow("point without decimals") << "10" << "." << 2 << 0 << "10";
    QTest::newRow("length reached") << "99" << "1" << 2 << 0 << "99";
    QTest::newRow("decimals reached") << "1.25" << "1" << 9 << 2 << "1.25";
    QTest::newRow("letter ignored") << "1" << "a" << 9 << 2 << "1";
    // A zero after other digits is appended, unlike the lone-zero case above.
    QTest::newRow("zero after digits") << "10" << "0" << 9 << 2 << "100";
}

void TestDiscounts::numericField()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(int, maxLength);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    // Only the first character of typed is used.
    QCOMPARE(typeIntoNumericField(text, typed.at(0), maxLength, decimals), expected);
}

void TestDiscounts::limitFromOptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("limit");
    // Valid numbers come back formatted with two decimals, for example "12.5" becomes "12.50".
    QTest::newRow("whole") << "10" << "10.00";
    QTest::newRow("fraction") << "12.5" << "12.50";
    // Zero, empty text, non-numeric text and 0.001 (too small to survive rounding to two decimals)
    // all give no limit, shown here as an empty string.
    QTest::newRow("zero") << "0" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("not a number") << "abc" << "";
    QTest::newRow("rounds to zero") << "0.001" << "";
}

void TestDiscounts::limitFromOptions()
{
    QFETCH(QString, text);
    QFETCH(QString, limit);
    const auto m = discountLimitFrom(text);
    // A missing result is compared as an empty QString, so the "no limit" rows expect "".
    QCOMPARE(m ? m->toText() : QString(), limit);
}

void TestDiscounts::limits_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("maxDiscount");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("total");
    // Expected warning texts; an empty message column means no message was shown.
    const QString limit = DiscountMessages::LimitExceeded;
    const QString lineSumLimit = DiscountMessages::LineSumLimitExceeded;
    // One line 100.00 x 10 = 1000.00.
    QTest::newRow("check percent at limit") << 1 << 1 << "10" << "10" << true << "" << "900.00";
    QTest::newRow("check percent above limit") << 1 << 1 << "10" << "11" << false << limit << "1000.00";
    // Sum entries are measured against the same percentage, so 100.00 (10% of 1000.00) passes and
    // 100.01 is refused.
    QTest::newRow("check sum at limit") << 1 << 2 << "10" << "100.00" << true << "" << "900.00";
    QTest::newRow("check sum above limit") << 1 << 2 << "10" << "100.01" << false << limit << "1000.00";
    // A zero, empty or non-numeric limit removes the cap: 99% leaves 10.00, 50% leaves 500.00, and
    // a 900 sum leaves 100.00.
    QTest::newRow("no limit at zero") << 1 << 1 << "0" << "99" << true << "" << "10.00";
    QTest::newRow("no limit when empty") << 1 << 1 << "" << "50" << true << "" << "500.00";
    QTest::newRow("no limit when not a number") << 1 << 2 << "x" << "900" << true << "" << "100.00";
    // Line limit 15: 15% or a sum of 150 leaves 850.00, while 16% gives the general limit warning
    // and 150.01 gives the separate line-sum warning.
    QTest::newRow("line percent at limit") << 2 << 1 << "15" << "15" << true << "" << "850.00";
    QTest::newRow("line percent above limit") << 2 << 1 << "15" << "16" << false << limit << "1000.00";
    QTest::newRow("line sum at limit") << 2 << 2 << "15" << "150" << true << "" << "850.00";
    QTest::newRow("line sum above limit") << 2 << 2 << "15" << "150.01" << false << lineSumLimit << "1000.00";
}

void TestDiscounts::limits()
{
    QFETCH(int, level);
    QFETCH(int, mode);
    QFETCH(QString, maxDiscount);
    QFETCH(QString, value);
    QFETCH(bool, closes);
    QFETCH(QString, message);
    QFETCH(QString, total);
    CurrentCheck check;
    addLine(check, 1, QStringLiteral("100.00"), QStringLiteral("10"));
    // The limit lambda captures the row's text, so each row feeds its own limit to DiscountEntry.
    DiscountEntry entry(check, static_cast<DiscountLevel>(level), [maxDiscount] { return maxDiscount; }, boxPrompt());
    entry.setMode(static_cast<DiscountMode>(mode));
    typeText(entry, value);
    // Confirms the typed value survived the key filter unchanged, so the outcome below depends
    // only on the limit check.
    QCOMPARE(entry.text(), value);
    QCOMPARE(entry.enter() == DiscountEntry::Outcome::Close, closes);
    QCOMPARE(Messages::lastText(), message);
    if (!message.isEmpty())
        QCOMPARE(Messages::shown().last().kind, Messages::Kind::Warning);
    // Refused entries must leave the total untouched at 1000.00.
    QCOMPARE(check.checkTotal().toText(), total);
}

void TestDiscounts::percentHasNoDecimals()
{
    CurrentCheck check;
    addLine(check, 1, QStringLiteral("100.00"), QStringLiteral("10"));
    DiscountEntry entry(check, DiscountLevel::Check, [] { return QStringLiteral("10"); }, boxPrompt());
    // In percent mode the field keeps only "10" of "10.01": the point is rejected, and the two
    // digits after it are not kept either.
    typeText(entry, QStringLiteral("10.01"));
    QCOMPARE(entry.text(), QStringLiteral("10"));
    entry.setMode(DiscountMode::Sum);
    // In sum mode the expected text "1234567.8" shows input ending after nine characters.
    typeText(entry, QStringLiteral("1234567.891"));
    QCOMPARE(entry.text(), QStringLiteral("1234567.8"));
    // Switching mode keeps the percent text already entered.
    QCOMPARE(entry.percentText(), QStringLiteral("10"));
}

void TestDiscounts::sumNotBelowBaseRefusedWithoutLimit()
{
    CurrentCheck check;
    addLine(check, 1, QStringLiteral("100.00"), QStringLiteral("10"));
    // The empty limit means no cap, yet a sum equal to the whole check (10 x 100.00) is still
    // refused.
    DiscountEntry entry(check, DiscountLevel::Check, [] { return QString(); }, boxPrompt());
    entry.setMode(DiscountMode::Sum);
    typeText(entry, QStringLiteral("1000"));
    QCOMPARE(entry.enter(), DiscountEntry::Outcome::StayOpen);
    QCOMPARE(Messages::lastText(), CheckMessages::SumDiscountInvalid);
    QVERIFY(check.checkDiscount().isNone());
    // checkTotalText carries a trailing space after the amount, unlike checkTotal().toText().
    QCOMPARE(check.checkTotalText(), QStringLiteral("1000.00 "));
    // A refused check discount leaves line discounts available.
    QVERIFY(check.lineDiscountEnabled());
}

void TestDiscounts::lineSumNotBelowItsSumRefused()
{
    CurrentCheck check;
    // Two single-unit lines, 100.00 and 5.00; the second becomes current so the line discount
    // applies to it.
    addLine(check, 1, QStringLiteral("100.00"));
    const int row = addLine(check, 2, QStringLiteral("5.00"));
    check.setCurrentRow(row);
    DiscountEntry entry(check, DiscountLevel::Line, [] { return QStringLiteral("0"); }, boxPrompt());
    entry.setMode(DiscountMode::Sum);
    // A sum of 5 equals the line's whole sum, so it is refused and the total stays 105.00.
    typeText(entry, QStringLiteral("5"));
    QCOMPARE(entry.enter(), DiscountEntry::Outcome::StayOpen);
    QCOMPARE(Messages::lastText(), CheckMessages::SumDiscountInvalid);
    QVERIFY(check.line(row).discount.isNone());
    QCOMPARE(check.checkTotal().toText(), QStringLiteral("105.00"));
}

void TestDiscounts::checkDiscountClearsLineDiscounts()
{
    CurrentCheck check;
    const int first = addLine(check, 1, QStringLiteral("100.00"));
    addLine(check, 2, QStringLiteral("50.00"));
    check.setCurrentRow(first);
    DiscountEntry line(check, DiscountLevel::Line, [] { return QString(); }, boxPrompt());
    // Ten percent off the first line: 100.00 becomes 90.00, plus 50.00 gives 140.00, and column 1
    // of that row shows "P".
    typeText(line, QStringLiteral("10"));
    QCOMPARE(line.enter(), DiscountEntry::Outcome::Close);
    QCOMPARE(check.dataText(first, 1), QStringLiteral("P"));
    QCOMPARE(check.checkTotal().toText(), QStringLiteral("140.00"));

    DiscountEntry whole(check, DiscountLevel::Check, [] { return QString(); }, boxPrompt());
    whole.setMode(DiscountMode::Sum);
    // A check discount of 15 replaces the line discount: the row's column 1 switches to "N" and
    // the total is 150.00 - 15 = 135.00.
    typeText(whole, QStringLiteral("15"));
    QCOMPARE(whole.enter(), DiscountEntry::Outcome::Close);
    QCOMPARE(check.dataText(first, 1), QStringLiteral("N"));
    // Cells of row 0 are expected to read "S" and the amount "15" after the sum check discount.
    QCOMPARE(check.dataText(0, 0), QStringLiteral("S"));
    QCOMPARE(check.dataText(0, 1), QStringLiteral("15"));
    QCOMPARE(check.checkTotal().toText(), QStringLiteral("135.00"));
    // While a check discount exists, line discounts are disabled.
    QVERIFY(!check.lineDiscountEnabled());
}

void TestDiscounts::zeroRemovesDiscounts()
{
    CurrentCheck check;
    const int row = addLine(check, 1, QStringLiteral("100.00"));
    check.giveLineDiscount(row, Discount::percent(Rate::fromWhole(10)));
    DiscountEntry line(check, DiscountLevel::Line, [] { return QString(); }, boxPrompt());
    // Entering 0 on a discounted line removes its discount and restores 100.00.
    line.type(u'0');
    QCOMPARE(line.enter(), DiscountEntry::Outcome::Close);
    QVERIFY(check.line(row).discount.isNone());
    QCOMPARE(check.checkTotal().toText(), QStringLiteral("100.00"));

    // A check discount set directly through CurrentCheck also disables line discounts.
    check.giveCheckDiscount(Discount::percent(Rate::fromWhole(5)));
    QVERIFY(!check.lineDiscountEnabled());
    DiscountEntry whole(check, DiscountLevel::Check, [] { return QString(); }, boxPrompt());
    QCOMPARE(whole.enter(), DiscountEntry::Outcome::Close);  // an empty field reads as 0
    QVERIFY(check.checkDiscount().isNone());
    QVERIFY(check.lineDiscountEnabled());
    QCOMPARE(check.checkTotal().toText(), QStringLiteral("100.00"));
    // Removing discounts by zero shows no message at all.
    QVERIFY(Messages::shown().isEmpty());
}

void TestDiscounts::lineDiscountUnderCheckDiscountRefused_data()
{
    // Discount must be registered as a Qt metatype for QTest::addColumn to accept it.
    QTest::addColumn<Discount>("checkDiscount");
    QTest::newRow("percent") << Discount::percent(Rate::fromWhole(5));
    QTest::newRow("sum") << Discount::sum(Money::fromWhole(5));
}

void TestDiscounts::lineDiscountUnderCheckDiscountRefused()
{
    QFETCH(Discount, checkDiscount);
    CurrentCheck check;
    addLine(check, 1, QStringLiteral("100.00"));
    check.giveCheckDiscount(checkDiscount);
    QList<DiscountLevel> opened;
    DiscountCommands commands(check, [&](DiscountLevel level) { opened.append(level); }, boxPrompt());
    // A line discount is refused while any check discount exists, percent or sum, and the dialog
    // opener is not called.
    QVERIFY(!commands.giveLineDiscount());
    QVERIFY(opened.isEmpty());
    // Exactly one message, an error, explains the refusal.
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), CheckMessages::LineDiscountUnderCheckDiscount);
    QCOMPARE(Messages::shown().last().kind, Messages::Kind::Error);
    // The check discount itself can still be opened, and the opener receives the Check level.
    QVERIFY(commands.giveCheckDiscount());
    QCOMPARE(opened, QList<DiscountLevel>{DiscountLevel::Check});
}

void TestDiscounts::lineDiscountOnInactiveRowDoesNothing()
{
    CurrentCheck check;
    QList<DiscountLevel> opened;
    DiscountCommands commands(check, [&](DiscountLevel level) { opened.append(level); }, boxPrompt());
    // On an empty check there is no active row, so the request fails without a message.
    QVERIFY(!commands.giveLineDiscount());
    addLine(check, 1, QStringLiteral("10.00"));
    // After a line is added the same command opens the line dialog, so the new line's row is taken
    // as active.
    QVERIFY(commands.giveLineDiscount());
    QCOMPARE(opened, QList<DiscountLevel>{DiscountLevel::Line});
    QVERIFY(Messages::shown().isEmpty());
}

void TestDiscounts::markTypeFourLineWithSerialStopsSilently()
{
    CurrentCheck check;
    const int row = addLine(check, 7, QStringLiteral("150.00"), QStringLiteral("1"), 4);
    QList<DiscountLevel> opened;
    DiscountCommands commands(check, [&](DiscountLevel level) { opened.append(level); }, boxPrompt());
    // A mark type 4 line with no matching mark code still opens the line dialog.
    QVERIFY(commands.giveLineDiscount());  // no code with a serial yet
    CheckMarkCode code;
    code.goodId = 7;
    code.serial = QStringLiteral("ABC123");
    // A mark code with a serial for good 7 is added to the check's list, and the row is selected
    // again.
    check.serialGtin().append(code);
    check.setCurrentRow(row);
    // Now the request fails with no message, and the opener count stays at the earlier single
    // call.
    QVERIFY(!commands.giveLineDiscount());
    QCOMPARE(opened.size(), 1);
    QVERIFY(Messages::shown().isEmpty());
}

void TestDiscounts::markTypeFourBlocksCheckDiscount()
{
    CurrentCheck check;
    addLine(check, 1, QStringLiteral("10.00"));
    // One mark type 4 line anywhere in the check blocks the check discount, silently.
    addLine(check, 7, QStringLiteral("150.00"), QStringLiteral("1"), 4);
    bool opened = false;
    DiscountCommands commands(check, [&](DiscountLevel) { opened = true; }, boxPrompt());
    QVERIFY(!commands.giveCheckDiscount());
    QVERIFY(!opened);
    QVERIFY(Messages::shown().isEmpty());
}

void TestDiscounts::emptyCheckOpensNoCheckDiscount()
{
    CurrentCheck check;
    bool opened = false;
    DiscountCommands commands(check, [&](DiscountLevel) { opened = true; }, boxPrompt());
    // A check discount cannot be requested on a check with no lines.
    QVERIFY(!commands.giveCheckDiscount());
    QVERIFY(!opened);
}

void TestDiscounts::buttonsFollowCheckDiscount()
{
    CurrentCheck check;
    addLine(check, 1, QStringLiteral("100.00"));
    DiscountEntry whole(check, DiscountLevel::Check, [] { return QString(); }, boxPrompt());
    typeText(whole, QStringLiteral("10"));
    // The outcome is not checked; the 10% discount is applied and disables line discounts.
    whole.enter();
    QVERIFY(!check.lineDiscountEnabled());
    QVERIFY(check.checkDiscountEnabled());
    // Switching to a return drops the check discount, restores the 100.00 total and disables both
    // discount kinds.
    check.setOperationType(CodeTables::SaleReturn);
    QVERIFY(!check.lineDiscountEnabled());
    QVERIFY(!check.checkDiscountEnabled());
    QVERIFY(check.checkDiscount().isNone());
    QCOMPARE(check.checkTotal().toText(), QStringLiteral("100.00"));
    // Returning to a sale re-enables both, with the check discount still cleared.
    check.setOperationType(CodeTables::Sale);
    QVERIFY(check.lineDiscountEnabled());
    QVERIFY(check.checkDiscountEnabled());
}

void TestDiscounts::contextMenuState_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("markType");
    QTest::addColumn<bool>("withCheckDiscount");
    QTest::addColumn<bool>("checkItem");
    QTest::addColumn<bool>("lineItem");
    QTest::addColumn<bool>("priceItem");
    // operation values follow the row names: sale, return, expense. Only a sale shows the check
    // discount item; the line item also needs no check discount and no mark type 4 line, and mark
    // type 4 hides the price change item too.
    QTest::newRow("sale") << 1 << 0 << false << true << true << true;
    QTest::newRow("sale with check discount") << 1 << 0 << true << true << false << true;
    QTest::newRow("sale of mark type 4") << 1 << 4 << false << true << false << false;
    QTest::newRow("return") << 2 << 0 << false << false << false << true;
    QTest::newRow("expense") << 3 << 0 << false << false << false << true;
}

void TestDiscounts::contextMenuState()
{
    QFETCH(int, operation);
    QFETCH(int, markType);
    QFETCH(bool, withCheckDiscount);
    QFETCH(bool, checkItem);
    QFETCH(bool, lineItem);
    QFETCH(bool, priceItem);
    CurrentCheck check;
    addLine(check, 1, QStringLiteral("100.00"), QStringLiteral("1"), markType);
    // The check discount is given before the operation is set, so the return and expense rows
    // never carry one.
    if (withCheckDiscount)
        check.giveCheckDiscount(Discount::percent(Rate::fromWhole(3)));
    check.setOperationType(operation);
    const auto state = DiscountCommands::contextMenuState(check);
    QCOMPARE(state.checkDiscountVisible, checkItem);
    QCOMPARE(state.lineDiscountVisible, lineItem);
    QCOMPARE(state.changePriceVisible, priceItem);
}

void TestDiscounts::dialogKeysAndEnter()
{
    CurrentCheck check;
    addLine(check, 1, QStringLiteral("200.00"));
    // The dialog's limit is 25, exactly the value typed, so Enter is accepted.
    TfmDiscount dialog(check, DiscountLevel::Check, [] { return QStringLiteral("25"); });
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Задать скидку на чек"));
    // Keys 2, 7, Backspace, 5 leave "25" in the percent field; 25% off 200.00 gives 150.00.
    dialog.pressKey(u'2');
    dialog.pressKey(u'7');
    dialog.pressBackspace();
    dialog.pressKey(u'5');
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edPercent"))->text(), QStringLiteral("25"));
    dialog.pressEnter();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(check.checkTotal().toText(), QStringLiteral("150.00"));
    TfmDiscount lineDialog(check, DiscountLevel::Line, [] { return QString(); });
    QCOMPARE(lineDialog.windowTitle(), QStringLiteral("Задать скидку на позицию"));
    // Clicking the sum field switches the entry to sum mode, and real key clicks with a comma are
    // stored as "7.5".
    QTest::mouseClick(lineDialog.findChild<QLineEdit *>(QStringLiteral("edSum")), Qt::LeftButton);
    QCOMPARE(lineDialog.entry().mode(), DiscountMode::Sum);
    QTest::keyClicks(&lineDialog, QStringLiteral("7,5"));
    QCOMPARE(lineDialog.entry().sumText(), QStringLiteral("7.5"));
}

void TestDiscounts::dialogStaysOpenAtLimitAndClearsOnHide()
{
    CurrentCheck check;
    addLine(check, 1, QStringLiteral("200.00"));
    // Limit 10 on 200.00 allows a sum of at most 20.00, so 20.01 is refused with a warning and the
    // dialog stays visible.
    TfmDiscount dialog(check, DiscountLevel::Check, [] { return QStringLiteral("10"); });
    dialog.show();
    dialog.selectMode(DiscountMode::Sum);
    for (QChar c : QStringLiteral("20,01"))
        dialog.pressKey(c);
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edSum"))->text(), QStringLiteral("20.01"));
    dialog.pressEnter();
    QVERIFY(dialog.isVisible());
    QCOMPARE(Messages::lastText(), DiscountMessages::LimitExceeded);
    // pressClear empties the sum text; the 9 typed after it must not survive hiding.
    dialog.pressClear();
    QCOMPARE(dialog.entry().sumText(), QString());
    dialog.pressKey(u'9');
    // Hiding resets the entry: empty sum text and percent mode, with the check total still 200.00.
    dialog.hide();
    QCOMPARE(dialog.entry().sumText(), QString());
    QCOMPARE(dialog.entry().mode(), DiscountMode::Percent);
    QCOMPARE(check.checkTotal().toText(), QStringLiteral("200.00"));
}

// QTEST_MAIN supplies main, and the included moc file holds the meta-object code for the Q_OBJECT
// class defined in this .cpp.
QTEST_MAIN(TestDiscounts)
#include "tst_discounts.moc"
