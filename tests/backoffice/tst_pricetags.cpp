// Price tags: the barcode-font text, the list filled by conditions (bound, "%" and "_" literal)
// and good by good, delete and clear, the organisation text rules, the format dialog with its
// codes and copies, the window's job; then a sheet of every tag and label size rendered to PDF,
// its text read back with pdftotext and its barcodes decoded by zbarimg from the page image.
#include "app/statement.h"
#include "backoffice/barcodesymbol.h"
#include "backoffice/pricetags.h"
#include "backoffice/ui/pricetagprint.h"
#include "backoffice/ui/tfmpricetagprepare.h"
#include "catalogfixture.h"
#include "recordingprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace F = CatalogFixture;

namespace {

// Runs an external tool and returns its standard output decoded as UTF-8. If the tool does not
// finish within 60 seconds, exitCode gets -1 and the text names the program and its error. A
// missing tool then shows up in the QVERIFY2 output and makes contains checks fail.
QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000)) {
        if (exitCode)
            *exitCode = -1;
        return program + QStringLiteral(" did not run: ") + p.errorString();
    }
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Flattens rows into "id name price [barcode|font text]" so one comparison covers all these
// fields. A row without a barcode shows as "[|]".
QStringList names(const QList<PriceTagRow> &rows)
{
    QStringList list;
    for (const PriceTagRow &r : rows)
        list << QStringLiteral("%1 %2 %3 [%4|%5]").arg(r.goodId).arg(r.name, r.price, r.barcode, r.fontText);
    return list;
}

} // namespace

// Each test starts with two groups, one country and six goods. Goods 101 to 103 are in group 1 and
// 104 to 106 in group 2. Good 101 has three barcodes, 102 one of 12 digits and 104 one of 13; the
// others have none.
class TestPriceTags : public DatabaseTest {
    Q_OBJECT

private slots:
    void init()
    {
        QCOMPARE(freshDatabase(), QString());
        QVERIFY(F::group(db(), 1, QStringLiteral("Молочное")));
        QVERIFY(F::group(db(), 2, QStringLiteral("Бакалея")));
        QVERIFY(F::country(db(), 1, 643, QStringLiteral("Россия")));
        QVERIFY(F::good(db(), 101, QStringLiteral("Молоко 3,2%"), QStringLiteral("89.90"), 1, QStringLiteral("643")));
        QVERIFY(F::good(db(), 102, QStringLiteral("Кефир 50% жирности"), QStringLiteral("75.00"), 1));
        QVERIFY(F::good(db(), 103, QStringLiteral("Кефир 500 г"), QStringLiteral("70.00"), 1));
        QVERIFY(F::good(db(), 104, QStringLiteral("Рис_круглый"), QStringLiteral("120.00"), 2));
        QVERIFY(F::good(db(), 105, QStringLiteral("Рис длинный"), QStringLiteral("130.00"), 2));
        // The quote in this name is matched by the fill conditions.
        QVERIFY(F::good(db(), 106, QStringLiteral("Чай 'Особый'"), QStringLiteral("250.00"), 2));
        QVERIFY(F::barcode(db(), 101, QStringLiteral("4600000000007")));
        QVERIFY(F::barcode(db(), 101, QStringLiteral("12345670")));
        QVERIFY(F::barcode(db(), 101, QStringLiteral("ABC12345")));     // 8 characters, not digits
        QVERIFY(F::barcode(db(), 102, QStringLiteral("460000000000")));  // 12 digits
        QVERIFY(F::barcode(db(), 104, QStringLiteral("4601234567893")));
    }
    // m_db is reset after each test, and the next init rebuilds the database.
    void cleanup() { m_db.reset(); }

    // Only 13-digit and 8-digit codes get a font text; a letter, another length or an empty code
    // gives an empty one. 4600000000007 gets a text here although symbols treats its check digit
    // as wrong, so the font text does not test the check digit.
    void fontText_data()
    {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("text");
        QTest::newRow("EAN-13, first digit 4") << "4600000000007" << "4GKAAKK*aaaaah+";
        QTest::newRow("EAN-8") << "12345670" << ":BCDE*fgha+";
        QTest::newRow("EAN-13, first digit 0") << "0123456789012" << "0BCDEFG*hijabc+";
        QTest::newRow("EAN-13, first digit 9") << "9876543210982" << "9IRQFOD*cbajic+";
        QTest::newRow("a letter") << "460000000000A" << "";
        QTest::newRow("12 digits") << "460000000000" << "";
        QTest::newRow("empty") << "" << "";
    }
    void fontText()
    {
        QFETCH(QString, barcode);
        QFETCH(QString, text);
        QCOMPARE(PriceTagRules::eanFontText(barcode), text);
    }

    // Expected ids count one row per barcode, so 101 appears three times. A group text that names
    // no group leaves the group unfiltered. "%" and "_" in the name match only themselves, not any
    // text or any character.
    void fillByConditions_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<qint64>>("goods");
        QTest::newRow("everything") << "" << "" << QList<qint64>{102, 103, 101, 101, 101, 105, 104, 106};
        QTest::newRow("group by its name") << "Бакалея" << "" << QList<qint64>{105, 104, 106};
        QTest::newRow("a text that is no group's name") << "Бакал" << "" << QList<qint64>{102, 103, 101, 101, 101, 105, 104, 106};
        QTest::newRow("part of the name, any case") << "" << "кЕфИр" << QList<qint64>{102, 103};
        QTest::newRow("percent taken literally") << "" << "50%" << QList<qint64>{102};
        QTest::newRow("underscore taken literally") << "" << "с_к" << QList<qint64>{104};
        QTest::newRow("a quote") << "" << "'особый'" << QList<qint64>{106};
        QTest::newRow("group and name") << "Молочное" << "молоко" << QList<qint64>{101, 101, 101};
        QTest::newRow("nothing matches") << "Бакалея" << "молоко" << QList<qint64>{};
    }
    void fillByConditions()
    {
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(QList<qint64>, goods);
        RecordingPrompt prompt;
        TfmPriceTagPrepare window(db(), nullptr, CatalogUi{&prompt, {}});
        // The group is set as edit text, so the window finds it by name.
        window.groupList()->setEditText(group);
        window.nameEdit()->setText(name);
        window.fill();
        // No prompt text is expected in any case, including when nothing matches.
        QCOMPARE(prompt.texts(), QStringList());
        QList<qint64> ids;
        for (const PriceTagRow &r : window.model()->rows())
            ids << r.goodId;
        // Both lists are sorted, so the order rows come in is not tested here.
        std::sort(ids.begin(), ids.end());
        std::sort(goods.begin(), goods.end());
        QCOMPARE(ids, goods);
    }

    void rowsAndBarcodes()
    {
        PriceTagList list(db());
        // fill takes a group id here, where the window takes a group name.
        QCOMPARE(list.fill(1, QStringLiteral("молоко")), Message());
        // Three barcodes give three rows; one of 8 characters with letters keeps no barcode.
        QCOMPARE(names(list.rows()),
                 (QStringList{"101 Молоко 3,2% 89.90 [12345670|:BCDE*fgha+]", "101 Молоко 3,2% 89.90 [4600000000007|4GKAAKK*aaaaah+]",
                              "101 Молоко 3,2% 89.90 [ABC12345|]"}));
        QCOMPARE(list.rows().at(0).country, QStringLiteral("Россия"));
        QCOMPARE(list.rows().at(0).unit, QStringLiteral("шт"));
        // The list is refilled, not added to; a good of 12 digits gets no barcode columns.
        QCOMPARE(list.fill(std::nullopt, QStringLiteral("50%")), Message());
        QCOMPARE(names(list.rows()), QStringList{"102 Кефир 50% жирности 75.00 [|]"});
        // GOODS_TEMP holds that row with both G_BARCODE and G_DECLAR_NUMBER null, so the 12-digit
        // code is not kept at all.
        QCOMPARE(CatalogFixture::count(db(), QStringLiteral("SELECT COUNT(*) FROM GOODS_TEMP WHERE G_DECLAR_NUMBER IS NULL "
                                                            "AND G_BARCODE IS NULL")),
                 1);
        // Good by good: one row per barcode, one row for a good without any.
        QCOMPARE(list.add(105), Message());
        QCOMPARE(list.add(104), Message());
        QCOMPARE(names(list.rows()), (QStringList{"102 Кефир 50% жирности 75.00 [|]", "105 Рис длинный 130.00 [|]",
                                                  "104 Рис_круглый 120.00 [4601234567893|4GKBCNO*fghijd+]"}));
        const QList<PriceTagRow> rows = list.rows();
        // remove takes the row's recordId, not its position in the list.
        QVERIFY(list.remove(rows.at(1).recordId));
        QCOMPARE(list.rows().size(), 2);
        QCOMPARE(list.clear(), Message());
        QVERIFY(list.rows().isEmpty());
    }

    void failures()
    {
        PriceTagList list(db());
        QCOMPARE(list.fill(std::nullopt, QString()), Message());
        const int before = int(list.rows().size());
        // A row that cannot be written: the fill is undone whole and says so.
        QVERIFY(F::failOnInsert(db(), QStringLiteral("GOODS_TEMP"), QStringLiteral("NEW.G_ID = 104")));
        const Message failed = list.fill(std::nullopt, QString());
        QCOMPARE(failed.kind, MessageKind::Error);
        QCOMPARE(failed.text, QStringLiteral("При заполнении списка произошла ошибка БД.    \r\nПроверьте, запущен ли сервер "
                                             "FireBird, \r\nи попробуйте ещё раз."));
        // The rows from the earlier fill are still there after the failure.
        QCOMPARE(list.rows().size(), before);
        // Adding the same good fails with its own text and leaves the count unchanged.
        QCOMPARE(list.add(104).text, QStringLiteral("При добавлении в  список произошла ошибка БД.    \r\nПроверьте, запущен "
                                                    "ли сервер FireBird, \r\nи попробуйте ещё раз."));
        QCOMPARE(list.rows().size(), before);
    }

    // The length limit depends on the format: 25 for 3, 24 for 4 and 29 for 5. At the limit the
    // sales point is added; one character past it, only the name is returned. An unticked box or
    // label format 30 gives the name alone.
    void organisation_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("withSalesPoint");
        QTest::addColumn<bool>("added");
        QTest::newRow("small, 25") << 3 << 25 << true << true;
        QTest::newRow("small, 26") << 3 << 26 << true << false;
        QTest::newRow("middle, 24") << 4 << 24 << true << true;
        QTest::newRow("middle, 25") << 4 << 25 << true << false;
        QTest::newRow("big, 29") << 5 << 29 << true << true;
        QTest::newRow("big, 30") << 5 << 30 << true << false;
        QTest::newRow("box not ticked") << 3 << 5 << false << false;
        QTest::newRow("labels never") << 30 << 5 << true << false;
    }
    void organisation()
    {
        QFETCH(int, format);
        QFETCH(int, length);
        QFETCH(bool, withSalesPoint);
        QFETCH(bool, added);
        const QString name = QString(length, u'Ф');
        // Name and sales point are padded with spaces to show that both are trimmed before they
        // are joined with "\r\n". The length limit is checked on the trimmed name.
        const QString text = PriceTagRules::organisationText(format, QStringLiteral("  ") + name + u' ', withSalesPoint,
                                                             QStringLiteral(" ул. Ленина, 1 "));
        QCOMPARE(text, added ? name + QStringLiteral("\r\nул. Ленина, 1") : name);
    }

    // The sheet and label boxes exclude each other, and unticking labels ticks sheets again. Label
    // index 5 gives code 35 here, and index 1 gives 31 in windowJob. The copies field is hidden
    // while sheets are chosen, and choosing a sheet resets copies to 1.
    void formatDialog()
    {
        TfmPriceTagSizeSelect dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Выберите формат печати"));
        QVERIFY(dialog.sheetBox()->isChecked());
        QVERIFY(!dialog.labelBox()->isChecked());
        QCOMPARE(dialog.formatCode(), 4); // "60 x 75"
        QCOMPARE(dialog.copies(), 1);
        QVERIFY(dialog.copiesEdit()->parentWidget()->isHidden());
        dialog.labelBox()->setChecked(true);
        QVERIFY(!dialog.sheetBox()->isChecked());
        QCOMPARE(dialog.formatCode(), 30); // "30 x 20"
        dialog.labelBox()->setChecked(false);
        QVERIFY(dialog.sheetBox()->isChecked());
        dialog.chooseLabels(5, QStringLiteral("3"));
        QCOMPARE(dialog.formatCode(), 35);
        QCOMPARE(dialog.copies(), 3);
        dialog.chooseLabels(2, QString());
        // An empty copies text falls back to 1.
        QCOMPARE(dialog.copies(), 1);
        QCOMPARE(dialog.copiesEdit()->contextMenuPolicy(), Qt::NoContextMenu);
        dialog.copiesEdit()->clear();
        // Typed keys go through the field's input checks, which setText would not, so the letter
        // is dropped.
        QTest::keyClicks(dialog.copiesEdit(), QStringLiteral("1a2"));
        QCOMPARE(dialog.copiesEdit()->text(), QStringLiteral("12")); // digits only
        dialog.chooseSheet(0);
        QCOMPARE(dialog.formatCode(), 3);
        QCOMPARE(dialog.copies(), 1);

        QCOMPARE(PriceTagFormat::templateName(3), QStringLiteral("PriceTagSmall"));
        QCOMPARE(PriceTagFormat::templateName(5), QStringLiteral("PriceTagBig"));
        QCOMPARE(PriceTagFormat::templateName(32), QStringLiteral("Sticker43x25"));
        // Code 2 has no template, so its name comes back empty.
        QCOMPARE(PriceTagFormat::templateName(2), QString());
        // sizeText keeps a trailing space after the size.
        QCOMPARE(PriceTagFormat::sizeText(3), QStringLiteral("50 x 40 "));
    }

    void windowJob()
    {
        // The company row gives the short name, full name and sales point text that the job reads.
        QVERIFY(Statement(QStringLiteral("INSERT INTO COMPANY_INFO (COMPANY_NAME, COMPANY_FULLNAME, SALESPOINT_INFO) "
                                         "VALUES ('ООО Ромашка', 'Общество с ограниченной ответственностью Ромашка', "
                                         "'Магазин у дома')"),
                          db())
                    .exec());
        RecordingPrompt prompt;
        int dialogs = 0;
        // Every dialog the window would run goes through this function. It counts them, answers
        // the format dialog with label index 1 and 2 copies, and rejects any other dialog.
        CatalogUi ui{&prompt, [&](QDialog &dialog) {
                         ++dialogs;
                         auto *sizes = qobject_cast<TfmPriceTagSizeSelect *>(&dialog);
                         if (!sizes)
                             return int(QDialog::Rejected);
                         sizes->chooseLabels(1, QStringLiteral("2"));
                         return int(QDialog::Accepted);
                     }};
        TfmPriceTagPrepare window(db(), nullptr, ui);
        QCOMPARE(window.windowTitle(), QStringLiteral("Печать ценников"));
        // The sales point edit is enabled only while its box is ticked.
        QVERIFY(!window.salesPointEdit()->isEnabled());
        QVERIFY(window.codeBox()->isChecked() && window.priceBox()->isChecked());
        QCOMPARE(window.groupList()->count(), 2);
        // Groups are listed by name: Бакалея has id 2 but comes before Молочное.
        QCOMPARE(window.groupList()->itemText(0), QStringLiteral("Бакалея"));
        // "ПЕЧАТЬ" with an empty list does nothing, not even the format dialog.
        window.print();
        QCOMPARE(dialogs, 0);

        window.addGood(104);
        window.addGood(105);
        QCOMPARE(window.model()->rowCount(), 2);
        QCOMPARE(window.grid()->currentIndex().row(), 1); // on the last row
        // Column 0 numbers rows from 1, so the second row shows 2.
        QCOMPARE(window.model()->data(window.model()->index(1, 0)).toInt(), 2);
        window.grid()->setCurrentIndex(window.model()->index(0, 2));
        // removeCurrent removes the row of the current index whatever its column, here good 104.
        window.removeCurrent();
        QCOMPARE(names(window.model()->rows()), QStringList{"105 Рис длинный 130.00 [|]"});

        // job takes the format code and copies. With the sales point box unticked, the
        // organisation is the short name alone.
        PriceTagJob job = window.job(3, 1);
        QCOMPARE(job.organisation, QStringLiteral("ООО Ромашка"));
        window.salesPointBox()->setChecked(true);
        QVERIFY(window.salesPointEdit()->isEnabled());
        job = window.job(3, 1);
        // "ООО Ромашка" has 11 characters, within the 25 allowed for format 3, so the sales point
        // is added after "\r\n".
        QCOMPARE(job.organisation, QStringLiteral("ООО Ромашка\r\nМагазин у дома"));
        QCOMPARE(job.templateName, QStringLiteral("PriceTagSmall"));
        window.fullNameChoice()->setChecked(true);
        // The full name has 48 characters, more than the 29 allowed for format 5, so the sales
        // point is left out even with its box ticked.
        QCOMPARE(window.job(5, 1).organisation, QStringLiteral("Общество с ограниченной ответственностью Ромашка"));
        window.codeBox()->setChecked(false);
        QVERIFY(!window.job(5, 1).printCode);

        QTemporaryDir dir;
        // The file chooser returns a path in the temporary directory, so no save dialog is shown.
        window.setFileChooser([&](const QString &, const QString &) { return dir.filePath(QStringLiteral("tags.pdf")); });
        window.exportPdf();
        QCOMPARE(dialogs, 1);
        QCOMPARE(window.chooseFormat(), std::make_pair(31, 2)); // the dialog is kept with its choice
        QCOMPARE(window.formatDialog()->formatCode(), 31);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("tags.pdf"))));
        // One row in a label format with 2 copies gives two pages, one per copy.
        QVERIFY(run(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("tags.pdf"))}).contains(QRegularExpression(QStringLiteral("Pages: +2\\n"))));
        // No message was raised anywhere in the job.
        QCOMPARE(prompt.texts(), QStringList());

        // Closing leaves the working list empty.
        window.reject();
        QCOMPARE(CatalogFixture::count(db(), QStringLiteral("SELECT COUNT(*) FROM GOODS_TEMP")), 0);
    }

    // A valid check digit decides between EAN and Code 128: the same 12 digits with check digit 8
    // are EAN-13, and with 7 they are Code 128. Cyrillic text, which Code 128 cannot carry, and an
    // empty code give no symbol.
    void symbols_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        QTest::newRow("EAN-13") << "4600000000008" << int(BarcodeSymbol::Kind::Ean13);
        QTest::newRow("EAN-8") << "12345670" << int(BarcodeSymbol::Kind::Ean8);
        QTest::newRow("13 digits, wrong check digit") << "4600000000007" << int(BarcodeSymbol::Kind::Code128);
        QTest::newRow("8 digits, wrong check digit") << "12345678" << int(BarcodeSymbol::Kind::Code128);
        QTest::newRow("letters") << "ABC12345" << int(BarcodeSymbol::Kind::Code128);
        QTest::newRow("Cyrillic") << "ШК123" << int(BarcodeSymbol::Kind::None);
        QTest::newRow("empty") << "" << int(BarcodeSymbol::Kind::None);
    }
    void symbols()
    {
        QFETCH(QString, code);
        QFETCH(int, kind);
        const BarcodeSymbol symbol = BarcodeSymbol::encode(code);
        QCOMPARE(int(symbol.kind), kind);
        // isEmpty agrees with Kind::None, and any encoded symbol keeps the code as its text.
        QCOMPARE(symbol.isEmpty(), kind == int(BarcodeSymbol::Kind::None));
        if (!symbol.isEmpty())
            QCOMPARE(symbol.text, code);
        if (symbol.kind == BarcodeSymbol::Kind::Ean13) {
            QCOMPARE(symbol.width, 113.0); // 95 modules and the quiet zones of 11 and 7
            // 30 bars are two in each of the three guard patterns plus two per digit for the 12
            // encoded digits.
            QCOMPARE(symbol.bars.size(), 30);
        }
        if (symbol.kind == BarcodeSymbol::Kind::Ean8)
            QCOMPARE(symbol.width, 81.0); // 67 modules and quiet zones of 7 each
    }

    void printedSheets_data()
    {
        QTest::addColumn<int>("format");
        // One row per format code, three sheet formats and six label formats, each named after its
        // template.
        for (int code : {3, 4, 5, 30, 31, 32, 33, 34, 35})
            QTest::newRow(qPrintable(PriceTagFormat::templateName(code))) << code;
    }
    void printedSheets()
    {
        QFETCH(int, format);
        PriceTagJob job;
        job.format = format;
        job.templateName = PriceTagFormat::templateName(format);
        job.organisation = PriceTagRules::organisationText(format, QStringLiteral("ООО Ромашка"), true, QStringLiteral("Магазин у дома"));
        // Labels print two copies, so two rows give four pages. Sheets fit both tags on one page.
        job.copies = PriceTagFormat::isLabel(format) ? 2 : 1;
        PriceTagRow row;
        row.goodId = 101;
        row.name = QStringLiteral("Молоко 3,2%");
        // The price is given as 89.9 and looked for below as 89.90, so printing writes it with two
        // decimals.
        row.price = QStringLiteral("89.9");
        row.unit = QStringLiteral("шт");
        row.country = QStringLiteral("Россия");
        // Codes 3, 30 and 33 get the EAN-8 code and the others the EAN-13 one. Both have valid
        // check digits, so they print as EAN. The other row's ABC-123 can only be Code 128.
        row.barcode = format % 3 == 0 ? QStringLiteral("12345670") : QStringLiteral("4600000000008");
        PriceTagRow other = row;
        other.goodId = 104;
        other.name = QStringLiteral("Рис круглый");
        other.price = QStringLiteral("120.00");
        other.barcode = QStringLiteral("ABC-123");
        job.rows = {row, other};
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("tags.pdf"));
        QVERIFY(PriceTagPrint::toPdf(pdf, job));

        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        const PriceTagFormat::Size size = PriceTagFormat::size(format);
        const QString pages = PriceTagFormat::isLabel(format) ? QStringLiteral("4") : QStringLiteral("1");
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages: +") + pages + QStringLiteral("\\n"))), qPrintable(info));
        if (PriceTagFormat::isLabel(format)) {
            // Each label is a page of its own size (points: mm x 72 / 25.4).
            const QRegularExpression pageSize(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts"));
            const auto m = pageSize.match(info);
            QVERIFY2(m.hasMatch(), qPrintable(info));
            // For example, a 30 x 20 label is about 85.04 x 56.69 points, which rounds back to 30
            // and 20 mm.
            QCOMPARE(qRound(m.captured(1).toDouble() * 25.4 / 72), size.width);
            QCOMPARE(qRound(m.captured(2).toDouble() * 25.4 / 72), size.height);
        }

        // "-" makes pdftotext write to standard output. simplified joins lines and runs of spaces,
        // so text broken across lines still matches.
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
        QVERIFY2(text.contains(QStringLiteral("Молоко 3,2%")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("89.90")));
        QVERIFY(text.contains(QStringLiteral("120.00")));
        // The good id is printed after the code caption.
        QVERIFY(text.contains(QStringLiteral("Код: 101")));
        QVERIFY(text.contains(QStringLiteral("Россия")));
        QVERIFY(text.contains(QStringLiteral("ООО Ромашка")));
        QVERIFY(text.contains(QStringLiteral("за шт")));
        QVERIFY(text.contains(row.barcode));

        // The page as an image, its barcodes read back.
        int exit = 0;
        // Pages 1 to the last are rendered at 400 dpi in grey as PNG files starting with "page",
        // and every file found is read.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("400"), QStringLiteral("-gray"), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), pages,
                                         pdf, dir.filePath(QStringLiteral("page"))},
            &exit);
        QCOMPARE(exit, 0);
        const QStringList images = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
        QVERIFY(!images.isEmpty());
        QStringList decoded;
        for (const QString &image : images)
            decoded << run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), dir.filePath(image)}).split(u'\n', Qt::SkipEmptyParts);
        // The expected type follows the code length: 13 digits read as EAN-13, anything else here
        // as EAN-8.
        const QString ean = row.barcode.size() == 13 ? QStringLiteral("EAN-13:") : QStringLiteral("EAN-8:");
        QVERIFY2(decoded.contains(ean + row.barcode), qPrintable(decoded.join(u' ')));
        QVERIFY2(decoded.contains(QStringLiteral("CODE-128:ABC-123")), qPrintable(decoded.join(u' ')));
    }
};

QTEST_MAIN(TestPriceTags)
#include "tst_pricetags.moc"
