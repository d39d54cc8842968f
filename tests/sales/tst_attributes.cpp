/*
 * Qt Test cases for the settlement attributes of a check and the small dialogs that edit them:
 * operation type, payment method, tax system, buyer and INN, receipt recipient, agency marks, tax
 * rate and dispensing basis. Each case builds a CurrentCheck, wraps it in SettlementAttributes
 * with fixed edit options and a box prompt, calls one attribute method or drives a dialog, then
 * reads the check header and the messages log. init installs a message answerer that says yes to
 * every question, so confirmation prompts pass unless a case replaces it, and cleanup removes it
 * again.
 */
#include "ui/messages.h"
#include "boxprompt.h"
#include "db/codetables.h"
#include "sales/ui/attributedialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

// Builds an unmarked (markType 0) or marked line for good id. The price string must parse, because
// the optional returned by Money::parse is dereferenced without a check. The tests pass markType 2
// for a marked good.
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

// Writes the line and recalculates the check before returning the new row, so totals and discount
// state are current before any attribute call reads them.
int addLine(CurrentCheck &check, qint64 id, const QString &price, int markType = 0)
{
    const int row = check.writeNewLine(good(id, price, markType));
    check.recalculate();
    return row;
}

} // namespace

// Each slot whose name ends in _data fills a table that QTest runs its paired slot with, once per
// row. init and cleanup run around every single row.
class TestAttributes : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void markedGoodKeepsOperation_data();
    void markedGoodKeepsOperation();
    void operationChangeOnUnmarkedCheck();
    void sameOperationWithMarkedGoodAllowed();
    void returnToLegalEntitySwitchesLayout();
    void operationDialog();
    void paymentMethod_data();
    void paymentMethod();
    void paymentMethodView_data();
    void paymentMethodView();
    void taxSystem_data();
    void taxSystem();
    void inn_data();
    void inn();
    void buyerAcceptedAndCleared();
    void untickingForgetsBuyerAndBatches();
    void buyerDialog();
    void recipient_data();
    void recipient();
    void phoneConfirmationCancelKeepsDialog();
    void recipientDialog();
    void agencyMarksExcludeEachOther();
    void taxRateDialog();
    void dispensing_data();
    void dispensing();
    void dispensingDialog();
};

void TestAttributes::init()
{
    // Empties the shown-message log, so Messages::lastText() and shown() only see what the current
    // case produced.
    Messages::clearShown();
    // Answers yes to every question, so confirmations such as the short-phone prompt are accepted
    // by default.
    Messages::setAnswerer([](Messages::Kind, const QString &) { return true; });
}

void TestAttributes::cleanup()
{
    Messages::clearAnswerer();
}

void TestAttributes::markedGoodKeepsOperation_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("message");
    const QString five = AttributeMessages::MarkedGoodNoOperationChange;
    const QString six = AttributeMessages::MarkedGoodNoOperationChangeSalePopup;
    // Code 1 is the sale side and 2 the return side. A check holding a marked good refuses every
    // switch from 1 to 2, whatever the source, with the same error.
    QTest::newRow("dialog to return") << 1 << 2 << int(OperationSource::Dialog) << five;
    QTest::newRow("popup to return") << 1 << 2 << int(OperationSource::PopupMenu) << five;
    QTest::newRow("main menu to return") << 1 << 2 << int(OperationSource::MainMenu) << five;
    // Only the popup menu uses the sale-specific message when going back from return to sale. The
    // main menu gives the general one.
    QTest::newRow("popup back to sale") << 2 << 1 << int(OperationSource::PopupMenu) << six;
    QTest::newRow("main menu back to sale") << 2 << 1 << int(OperationSource::MainMenu) << five;
}

void TestAttributes::markedGoodKeepsOperation()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, source);
    QFETCH(QString, message);
    CurrentCheck check;
    // The operation is set before the marked line is added, so the refusal is tested against a
    // check that already holds a marked good.
    check.setOperationType(from);
    addLine(check, 1, QStringLiteral("100.00"), 2);
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    // A refused change returns false and leaves the header operation as it was.
    QVERIFY(!attributes.changeOperation(to, static_cast<OperationSource>(source)));
    QCOMPARE(check.header().operationType, from);
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().last().kind, Messages::Kind::Error);
}

void TestAttributes::operationChangeOnUnmarkedCheck()
{
    CurrentCheck check;
    addLine(check, 1, QStringLiteral("100.00"));
    // A 10 percent check discount is given first, so the test can see that switching to return
    // drops it.
    check.giveCheckDiscount(Discount::percent(Rate::fromWhole(10)));
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    QVERIFY(!attributes.returnSignVisible());
    // Without marked goods the change from the main menu passes and shows no message.
    QVERIFY(attributes.changeOperation(CodeTables::SaleReturn, OperationSource::MainMenu));
    QCOMPARE(check.header().operationType, int(CodeTables::SaleReturn));
    QVERIFY(attributes.returnSignVisible());
    // Returning clears the check discount and disables both line and check discounts. Going back
    // to sale below enables them again, but the cleared discount is not restored.
    QVERIFY(check.checkDiscount().isNone());
    QVERIFY(!check.lineDiscountEnabled());
    QVERIFY(!check.checkDiscountEnabled());
    // Expense hides the return sign, which is shown only while the operation is a sale return.
    QVERIFY(attributes.changeOperation(CodeTables::Expense, OperationSource::PopupMenu));
    QVERIFY(!attributes.returnSignVisible());
    QVERIFY(attributes.changeOperation(CodeTables::Sale, OperationSource::Dialog));
    QVERIFY(check.lineDiscountEnabled());
    QVERIFY(check.checkDiscountEnabled());
    QVERIFY(Messages::shown().isEmpty());
}

void TestAttributes::sameOperationWithMarkedGoodAllowed()
{
    CurrentCheck check;
    addLine(check, 1, QStringLiteral("100.00"), 2);
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    // Picking the operation the check already has is accepted even with a marked good, and no
    // error is shown.
    QVERIFY(attributes.changeOperation(CodeTables::Sale, OperationSource::PopupMenu));
    QVERIFY(Messages::shown().isEmpty());
}

void TestAttributes::returnToLegalEntitySwitchesLayout()
{
    CurrentCheck check;
    // Attributes are built before the line is added, so the layout is worked out from the check as
    // it stands when each call is made.
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    addLine(check, 1, QStringLiteral("100.00"));
    QVERIFY(attributes.acceptBuyer(QStringLiteral("ООО Ромашка"), QStringLiteral("7701234567")));
    // A legal-entity buyer on a sale keeps the plain layout. Only the return operation switches
    // it.
    QCOMPARE(check.layoutMode(), int(LayoutPlain));
    QVERIFY(attributes.changeOperation(CodeTables::SaleReturn, OperationSource::MainMenu));
    QCOMPARE(check.layoutMode(), int(LayoutLegalEntityReturn));
    // Unticking and reticking the legal entity flag toggles the layout while the operation stays a
    // return.
    attributes.setLegalEntityTicked(false);
    QCOMPARE(check.layoutMode(), int(LayoutPlain));
    attributes.setLegalEntityTicked(true);
    QCOMPARE(check.layoutMode(), int(LayoutLegalEntityReturn));
    QVERIFY(attributes.changeOperation(CodeTables::Sale, OperationSource::MainMenu));
    QCOMPARE(check.layoutMode(), int(LayoutPlain));
}

void TestAttributes::operationDialog()
{
    CurrentCheck check;
    addLine(check, 1, QStringLiteral("100.00"), 2);
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    TfmOperationType dialog(attributes, check.header().operationType);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Выбор типа операции"));
    // The list holds four operations and starts on the check's current one, which for a new check
    // is the item titled for sale.
    QCOMPARE(dialog.list()->count(), 4);
    QCOMPARE(dialog.list()->currentItem()->text(), QStringLiteral("Приход"));
    dialog.list()->setCurrentRow(1);
    // Row 1 is a different operation, so the marked-good refusal fires and the dialog is not
    // closed.
    dialog.confirm();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));  // stays open
    QCOMPARE(Messages::lastText(), AttributeMessages::MarkedGoodNoOperationChange);

    CurrentCheck plain;
    SettlementAttributes plainAttributes(plain, EditOptions::fixed({}, false), boxPrompt());
    TfmOperationType plainDialog(plainAttributes, CodeTables::Expense);
    // Expense opens on row 2, and row 3 maps to ExpenseReturn, which the unmarked check accepts.
    QCOMPARE(plainDialog.list()->currentRow(), 2);
    plainDialog.list()->setCurrentRow(3);
    plainDialog.confirm();
    QCOMPARE(plainDialog.result(), int(QDialog::Accepted));
    QCOMPARE(plain.header().operationType, int(CodeTables::ExpenseReturn));
}

void TestAttributes::paymentMethod_data()
{
    QTest::addColumn<bool>("withLine");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<bool>("nowTicked");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("message");
    // Columns: whether the check has a line, the current method, the item clicked, its new ticked
    // state, whether the click is accepted, the method afterwards and the message. The codes are 1
    // full prepayment, 2 partial prepayment, 3 advance and 4 full payment.
    QTest::newRow("advance on a non-empty check") << true << 4 << 3 << true << true << 3 << "";
    // On a non-empty check, unticking a non-full method is refused with a message that depends on
    // whether it was advance (3) or prepayment (1).
    QTest::newRow("untick advance on a non-empty check") << true << 3 << 3 << false << false << 3
                                                         << AttributeMessages::BackToFullPaymentOnNonEmptyAdvance;
    QTest::newRow("untick prepayment on a non-empty check") << true << 1 << 1 << false << false << 1
                                                            << AttributeMessages::BackToFullPaymentOnNonEmpty;
    // Ticking full payment (4) on a non-empty check is also refused, so the method stays at 2.
    QTest::newRow("full payment on a non-empty check") << true << 2 << 4 << true << false << 2
                                                       << AttributeMessages::FullPaymentOnNonEmpty;
    // Unticking full payment is accepted without a message and the method stays 4.
    QTest::newRow("full payment unticked stays") << true << 4 << 4 << false << true << 4 << "";
    // On an empty check, unticking any method falls back to full payment (4), and ticking any
    // method just takes it.
    QTest::newRow("untick advance on an empty check") << false << 3 << 3 << false << true << 4 << "";
    QTest::newRow("full payment on an empty check") << false << 2 << 4 << true << true << 4 << "";
    QTest::newRow("prepayment on an empty check") << false << 4 << 2 << true << true << 2 << "";
}

void TestAttributes::paymentMethod()
{
    QFETCH(bool, withLine);
    QFETCH(int, current);
    QFETCH(int, clicked);
    QFETCH(bool, nowTicked);
    QFETCH(bool, accepted);
    QFETCH(int, after);
    QFETCH(QString, message);
    CurrentCheck check;
    check.setPaymentMethod(current);
    if (withLine)
        addLine(check, 1, QStringLiteral("10.00"));
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    QCOMPARE(attributes.paymentMethodClicked(clicked, nowTicked), accepted);
    QCOMPARE(check.header().paymentMethod, after);
    QCOMPARE(Messages::lastText(), message);
    // The view built from the check must tick the same item as the stored method.
    QCOMPARE(attributes.paymentMethodView().tickedItem, after);
}

void TestAttributes::paymentMethodView_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::newRow("1") << 1 << true << "ПРЕДОПЛАТА 100%" << "Признак способа расчета\r\n''ПРЕДОПЛАТА 100%''";
    QTest::newRow("2") << 2 << true << "ПРЕДОПЛАТА" << "Признак способа расчета\r\n''ПРЕДОПЛАТА (частичная)''";
    QTest::newRow("3") << 3 << true << "АВАНС" << "Признак способа расчета\r\n''АВАНС''";
    // Full payment hides the label and has no hint. The other codes show the label, with a hint
    // that quotes the method name after a CRLF.
    QTest::newRow("4") << 4 << false << "Полный расчет" << "";
}

void TestAttributes::paymentMethodView()
{
    QFETCH(int, code);
    QFETCH(bool, visible);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    const PaymentMethodView v = SettlementAttributes::paymentMethodView(code);
    QCOMPARE(v.labelVisible, visible);
    QCOMPARE(v.labelText, text);
    QCOMPARE(v.hint, hint);
    QCOMPARE(v.tickedItem, code);
}

void TestAttributes::taxSystem_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("usnWithVat");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("label");
    // The second argument to EditOptions::fixed turns on the "с НДС" suffix, and it is applied
    // only to the simplified-system labels (codes 2 and 4). With it set, general and agricultural
    // show no suffix.
    QTest::newRow("general") << 1 << true << true << "ОСН (общая)";
    QTest::newRow("income") << 2 << false << true << "УСН (доход)";
    QTest::newRow("income with VAT") << 2 << true << true << "УСН (доход) с НДС";
    QTest::newRow("income-expense with VAT") << 4 << true << true << "УСН (доход-расход) с НДС";
    QTest::newRow("agricultural") << 16 << true << true << "ЕСХН";
    QTest::newRow("patent") << 32 << false << true << "Патент";
    // Code 8 is refused, so the label stays on the general system the check started with.
    QTest::newRow("imputed refused") << 8 << false << false << "ОСН (общая)";
}

void TestAttributes::taxSystem()
{
    QFETCH(int, code);
    QFETCH(bool, usnWithVat);
    QFETCH(bool, accepted);
    QFETCH(QString, label);
    CurrentCheck check;
    check.setTaxSystem(CodeTables::General);
    SettlementAttributes attributes(check, EditOptions::fixed({}, usnWithVat), boxPrompt());
    QCOMPARE(attributes.chooseTaxSystem(code), accepted);
    QCOMPARE(attributes.taxSystemLabel(), label);
    // Whatever was chosen or refused, the label must agree with the header's stored tax system.
    QVERIFY(CodeTables::taxSystemNameMatches(check.header().taxSystem, attributes.taxSystemLabel()));
}

void TestAttributes::inn_data()
{
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("refusal");
    // An empty INN is accepted. A filled one is trimmed, must be 10 or 12 characters long and then
    // all digits. The row with a letter has a valid length of 10, so it reaches the digit check
    // and gets InnDigits rather than InnLength.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("ten digits") << "7701234567" << "";
    QTest::newRow("twelve digits") << "770123456789" << "";
    QTest::newRow("trimmed") << " 7701234567 " << "";
    QTest::newRow("nine digits") << "770123456" << AttributeMessages::InnLength;
    QTest::newRow("eleven digits") << "77012345678" << AttributeMessages::InnLength;
    QTest::newRow("letter in ten") << "77012345A7" << AttributeMessages::InnDigits;
}

void TestAttributes::inn()
{
    QFETCH(QString, inn);
    QFETCH(QString, refusal);
    CurrentCheck check;
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    QCOMPARE(attributes.acceptBuyer(QStringLiteral("ИП Иванов"), inn), refusal.isEmpty());
    QCOMPARE(Messages::lastText(), refusal);
    // An accepted buyer with a non-blank name sets legalEntity even when the INN is empty. A
    // refusal leaves it unset and hides the buyer labels.
    QCOMPARE(check.header().legalEntity, refusal.isEmpty());
    QCOMPARE(attributes.buyerLabelsVisible(), refusal.isEmpty());
}

void TestAttributes::buyerAcceptedAndCleared()
{
    CurrentCheck check;
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    // The name is trimmed before it is stored.
    QVERIFY(attributes.acceptBuyer(QStringLiteral("  ООО Ромашка "), QStringLiteral("7701234567")));
    QCOMPARE(check.header().buyerName, QStringLiteral("ООО Ромашка"));
    QCOMPARE(check.header().buyerInn, QStringLiteral("7701234567"));
    QVERIFY(check.header().legalEntityTicked);
    // A blank name clears the buyer and both legal-entity flags, and the invalid INN "123" is not
    // checked then, so no message appears.
    QVERIFY(attributes.acceptBuyer(QStringLiteral("   "), QStringLiteral("123")));
    QVERIFY(!check.header().legalEntity);
    QVERIFY(!check.header().legalEntityTicked);
    QVERIFY(check.header().buyerName.isEmpty());
    QVERIFY(Messages::shown().isEmpty());
}

void TestAttributes::untickingForgetsBuyerAndBatches()
{
    CurrentCheck check;
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    attributes.setLegalEntityTicked(true);
    // Ticking sets only the tick. legalEntity needs an accepted buyer.
    QVERIFY(!check.header().legalEntity);  // ticking alone gives no buyer
    attributes.acceptBuyer(QStringLiteral("ООО Ромашка"), QString());
    // A hand portion is added so the test can see unticking clear the batch list along with the
    // buyer name.
    check.portionsHand().append(HandPortion());
    attributes.setLegalEntityTicked(false);
    QVERIFY(!check.header().legalEntity);
    QVERIFY(check.header().buyerName.isEmpty());
    QVERIFY(check.portionsHand().isEmpty());
}

void TestAttributes::buyerDialog()
{
    CurrentCheck check;
    check.setBuyer(QStringLiteral("ООО Ромашка"), QStringLiteral("7701234567"));
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    // The callable handed to the dialog returns an optional name and INN pair. This case never
    // reads its result.
    TfmBuyer dialog(attributes, check.header(), [] {
        return std::optional<std::pair<QString, QString>>({QStringLiteral("ИП Петров"), QStringLiteral("770123456789")});
    });
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Покупатель"));
    QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("ООО Ромашка"));
    QCOMPARE(dialog.innEdit()->text(), QStringLiteral("7701234567"));
    // The INN field rejects the letter and appends the digit, which gives 11 digits.
    QTest::keyClicks(dialog.innEdit(), QStringLiteral("x9"));
    QCOMPARE(dialog.innEdit()->text(), QStringLiteral("77012345679"));  // letters are not taken
    // An 11-digit INN is refused with InnLength, the dialog stays open and the header keeps the
    // old INN.
    dialog.confirm();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(Messages::lastText(), AttributeMessages::InnLength);
    QCOMPARE(check.header().buyerInn, QStringLiteral("7701234567"));
    dialog.clearFields();
    QVERIFY(dialog.nameEdit()->text().isEmpty());
    // Confirming cleared fields is a blank-name acceptance, so it closes the dialog and drops the
    // legal entity.
    dialog.confirm();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!check.header().legalEntity);
}

void TestAttributes::recipient_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    const int email = int(RecipientChannel::Email);
    const int phone = int(RecipientChannel::Phone);
    // E-mail input has every space removed, and needs an '@' that is not the first character.
    // Accepted e-mail gets kind 1, phone gets kind 2 and a cleared recipient gets kind 0. Refused
    // rows keep the starting recipient and kind.
    QTest::newRow("e-mail") << email << " buyer @ mail.ru " << true << "buyer@mail.ru" << 1 << "";
    QTest::newRow("at second") << email << "a@b" << true << "a@b" << 1 << "";
    QTest::newRow("at first") << email << "@mail.ru" << false << "old@x.ru" << 1 << AttributeMessages::EmailFormat;
    QTest::newRow("no at") << email << "mail.ru" << false << "old@x.ru" << 1 << AttributeMessages::EmailFormat;
    QTest::newRow("empty e-mail clears") << email << "   " << true << "" << 0 << "";
    // Phone input drops spaces and hyphens and gets "+7" prepended. Any letter is refused with
    // PhoneFormat.
    QTest::newRow("phone with hyphens") << phone << "912-345-67-89" << true << "+79123456789" << 2 << "";
    QTest::newRow("phone with spaces") << phone << " 912 345 6789 " << true << "+79123456789" << 2 << "";
    // An 8-digit number raises the PhoneConfirm question. The default yes answer lets it through.
    QTest::newRow("short phone confirmed") << phone << "12345678" << true << "+712345678" << 2
                                           << AttributeMessages::PhoneConfirm;
    QTest::newRow("phone with letter") << phone << "912a456789" << false << "old@x.ru" << 1
                                       << AttributeMessages::PhoneFormat;
    QTest::newRow("empty phone clears") << phone << "" << true << "" << 0 << "";
    // Tag 1008 holds at most 64 characters.
    const QString longest = QString(59, u'a') + QStringLiteral("@b.ru");
    // 59 letters plus the 5-character domain make 64, the longest accepted e-mail. One more letter
    // gives 65 and a length refusal, whose expected text ends in five spaces.
    QTest::newRow("e-mail of 64") << email << longest << true << longest << 1 << "";
    QTest::newRow("e-mail of 65") << email << u'a' + longest << false << "old@x.ru" << 1
                                  << QStringLiteral("Адрес e-mail длиннее 64 символов.     ");
    // The limit counts the "+7" prefix: 62 digits give 64 and pass after confirmation, while 63
    // digits give 65 and are refused.
    QTest::newRow("phone of 64 with +7") << phone << QString(62, u'9') << true << "+7" + QString(62, u'9') << 2
                                         << AttributeMessages::PhoneConfirm;
    QTest::newRow("phone of 65 with +7") << phone << QString(63, u'9') << false << "old@x.ru" << 1
                                         << QStringLiteral("Номер телефона длиннее 64 символов.     ");
}

void TestAttributes::recipient()
{
    QFETCH(int, channel);
    QFETCH(QString, text);
    QFETCH(bool, closes);
    QFETCH(QString, recipient);
    QFETCH(int, kind);
    QFETCH(QString, message);
    CurrentCheck check;
    // Each row starts from an existing e-mail recipient, so refusals can be seen leaving it in
    // place.
    check.setRecipient(QStringLiteral("old@x.ru"), 1);
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    QCOMPARE(attributes.acceptRecipient(static_cast<RecipientChannel>(channel), text), closes);
    QCOMPARE(check.header().recipient, recipient);
    QCOMPARE(check.header().recipientKind, kind);
    QCOMPARE(Messages::lastText(), message);
}

void TestAttributes::phoneConfirmationCancelKeepsDialog()
{
    // Replaces the default answerer so the confirmation question is declined.
    Messages::setAnswerer([](Messages::Kind, const QString &) { return false; });
    CurrentCheck check;
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    // Declining the confirmation keeps the dialog open and stores nothing, so the caption stays
    // empty.
    QVERIFY(!attributes.acceptRecipient(RecipientChannel::Phone, QStringLiteral("12345678")));
    QCOMPARE(Messages::shown().last().kind, Messages::Kind::Question);
    QVERIFY(check.header().recipient.isEmpty());
    QVERIFY(SettlementAttributes::recipientCaption(check.header()).isEmpty());
}

void TestAttributes::recipientDialog()
{
    CurrentCheck check;
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    TfmRecipient dialog(attributes, check.header(), QStringLiteral("shop@tirel.ru"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Отправить чек покупателю на:"));
    QVERIFY(dialog.statusLabel()->text().contains(QStringLiteral("shop@tirel.ru")));
    // The e-mail field starts enabled and the phone field disabled, and selecting a channel swaps
    // which one is editable.
    QVERIFY(dialog.emailEdit()->isEnabled());
    QVERIFY(!dialog.phoneEdit()->isEnabled());
    dialog.selectChannel(RecipientChannel::Phone);
    QVERIFY(dialog.phoneEdit()->isEnabled());
    dialog.phoneEdit()->setText(QStringLiteral("9123456789"));
    dialog.confirm();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The phone is stored with the "+7" prefix, and the caption names the channel in use.
    QCOMPARE(check.header().recipient, QStringLiteral("+79123456789"));
    QCOMPARE(SettlementAttributes::recipientCaption(check.header()), QStringLiteral(" Отправить чек на телефон : "));

    TfmRecipient again(attributes, check.header(), QString());
    // Reopening shows the stored phone without the "+7" prefix.
    QCOMPARE(again.phoneEdit()->text(), QStringLiteral("9123456789"));
    again.selectChannel(RecipientChannel::Email);
    again.emailEdit()->setText(QStringLiteral("a@b.ru"));
    again.confirm();
    QCOMPARE(SettlementAttributes::recipientCaption(check.header()), QStringLiteral(" Отправить чек на e-mail : "));
}

void TestAttributes::agencyMarksExcludeEachOther()
{
    CurrentCheck check;
    SettlementAttributes attributes(check, EditOptions::fixed({}, false), boxPrompt());
    attributes.setCommission(true);
    QVERIFY(check.header().commission);
    // Turning agent reward on clears commission, so the two marks are never set together.
    attributes.setAgentReward(true);
    QVERIFY(check.header().agentReward);
    QVERIFY(!check.header().commission);
    attributes.setAgentReward(false);
    QVERIFY(!check.header().agentReward);
}

void TestAttributes::taxRateDialog()
{
    TfmTaxRate dialog;
    // The question text embeds the given row number.
    dialog.setQuestion(AttributeMessages::taxRateLabelForRow(2));
    QVERIFY(dialog.findChild<QLabel *>()->text() == QStringLiteral("Укажите ставку НДС для товара в строке 2"));
    // The combo box offers one entry per code in the tax-rate table.
    QCOMPARE(dialog.rateBox()->count(), int(CodeTables::taxRateCodes().size()));
    dialog.confirm();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));  // nothing chosen: nothing happens
    QVERIFY(!dialog.answer());
    // The item is picked by its data value 2, while answer() is expected to return 22, so the
    // answer is not the raw item data.
    dialog.rateBox()->setCurrentIndex(dialog.rateBox()->findData(2));
    dialog.confirm();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.answer(), std::optional<int>(22));
}

void TestAttributes::dispensing_data()
{
    QTest::addColumn<int>("basis");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<QString>("refusal");
    // Basis 0 gives an empty recipe even when a number is given. Bases 1 and 2 need a number and
    // build "tm=<type>&dn=<number>&dd=<date>", with the date written as two-digit day, month and
    // year.
    QTest::newRow("without") << 0 << "5" << "" << "";
    QTest::newRow("prescription") << 1 << "A-15" << "tm=VPR&dn=A-15&dd=050324" << "";
    QTest::newRow("demand") << 2 << "77" << "tm=VPT&dn=77&dd=050324" << "";
    QTest::newRow("prescription without number") << 1 << "" << "" << AttributeMessages::PrescriptionNumberMissing;
    QTest::newRow("demand without number") << 2 << "" << "" << AttributeMessages::DemandNumberMissing;
}

void TestAttributes::dispensing()
{
    QFETCH(int, basis);
    QFETCH(QString, number);
    QFETCH(QString, recipe);
    QFETCH(QString, refusal);
    // A fixed date is passed so the dd field in the expected recipes is predictable.
    const DispensingResult r = dispensingRecipe(static_cast<DispensingBasis>(basis), number, QDate(2024, 3, 5));
    QCOMPARE(r.recipe, recipe);
    QCOMPARE(r.refusal, refusal);
}

void TestAttributes::dispensingDialog()
{
    TfmDispensing dialog;
    // With no basis chosen, the number field is disabled and carries a generic label.
    QVERIFY(!dialog.numberEdit()->isEnabled());
    QCOMPARE(dialog.numberLabel()->text(), QStringLiteral("Номер документа"));
    // Choosing the demand basis renames the label and enables the number field.
    dialog.selectBasis(DispensingBasis::Demand);
    QCOMPARE(dialog.numberLabel()->text(), QStringLiteral("Номер требования"));
    QVERIFY(dialog.numberEdit()->isEnabled());
    // Confirming without a number keeps the dialog open and shows the demand-specific refusal.
    dialog.confirm();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(Messages::lastText(), AttributeMessages::DemandNumberMissing);
    dialog.numberEdit()->setText(QStringLiteral("12"));
    dialog.dateEdit()->setDate(QDate(2025, 12, 31));
    dialog.confirm();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The dialog builds the same recipe as dispensingRecipe, using its own date edit for the dd
    // field.
    QCOMPARE(dialog.recipe(), QStringLiteral("tm=VPT&dn=12&dd=311225"));
}

QTEST_MAIN(TestAttributes)
#include "tst_attributes.moc"
