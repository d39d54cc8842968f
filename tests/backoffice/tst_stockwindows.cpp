// The stock document windows offscreen: the list of a kind with its period, a new document
// filled by scan and by typing, saved, posted and unposted with the list following it, the
// closing question, the supplier chosen through the chooser, and the count sheet printed to a
// PDF file and read back with pdftotext.
#include "db/statement.h"
#include "backoffice/countsheet.h"
#include "ui/htmlprint.h"
#include "backoffice/ui/partnerwindows.h"
#include "backoffice/ui/tfmdocgoodmove.h"
#include "backoffice/ui/tfmdocgoodmovelist.h"
#include "catalogfixture.h"
#include "scriptedui.h"
#include "stockfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace F = CatalogFixture;
namespace S = StockFixture;

class TestStockWindows : public DatabaseTest {
    Q_OBJECT
    ScriptedUi m_scripted;
    // m_prompt and m_script are references into m_scripted, not copies: assigning m_script below
    // replaces the script held there, and m_prompt.last() reads the latest message it recorded.
    RecordingPrompt &m_prompt = m_scripted.prompt;
    std::function<int(QDialog &)> &m_script = m_scripted.script;
    // A fixed "today" makes the list's default period and the document date predictable. The list
    // opens from 20.04.2024 to 20.05.2024, and a saved receipt shows 20.05.2024.
    const QDate m_today{2024, 5, 20};
    CatalogUi ui() { return m_scripted.ui(); }
    // Collects column c of every row as text, from top to bottom. An empty model gives an empty
    // list.
    static QStringList column(const QAbstractItemModel *model, int c)
    {
        QStringList cells;
        for (int r = 0; r < model->rowCount(); ++r)
            cells << model->index(r, c).data().toString();
        return cells;
    }
    // Types into a line cell as the grid's editor would commit it.
    static bool type(TfmDocGoodMove &w, int row, int column, const QString &text)
    {
        // Returns setData's result, so a value the model refuses, such as "-2", comes back false
        // for the test to assert.
        return w.linesModel()->setData(w.linesModel()->index(row, column), text);
    }

private slots:
    void init()
    {
        // Comparing with an empty string puts any error text returned by freshDatabase into the
        // failure message.
        QCOMPARE(freshDatabase(), QString());
        m_scripted.reset();
        // Starting stock for goods 10, 11 and 12 is 12, 3.400 and 40; the later stock checks are
        // measured against these.
        QVERIFY(F::group(db(), 1, QStringLiteral("Бакалея")));
        QVERIFY(F::good(db(), 10, QStringLiteral("Гречка"), QStringLiteral("89.90"), 1));
        QVERIFY(F::good(db(), 11, QStringLiteral("Орехи весовые"), QStringLiteral("900.00"), 1, QString(), 11,
                        QStringLiteral("да")));
        QVERIFY(F::good(db(), 12, QStringLiteral("Соль \"Экстра\" <йод>"), QStringLiteral("20.00")));
        // Only good 10 gets a barcode. Scanning 4600000000010 adds Гречка, while '999' finds
        // nothing.
        QVERIFY(F::barcode(db(), 10, QStringLiteral("4600000000010")));
        QVERIFY(S::setGood(db(), 10, QStringLiteral("12")));
        QVERIFY(S::setGood(db(), 11, QStringLiteral("3.400"), QStringLiteral("да")));
        QVERIFY(S::setGood(db(), 12, QStringLiteral("40")));
    }
    // Drops the database handle after each test; the next init opens a fresh one.
    void cleanup() { m_db.reset(); }

    void aReceiptFromTheListToPostingAndBack()
    {
        // Opened on the receipt kind with the one-month period ending at m_today. The new database
        // holds no documents, so the list starts empty.
        TfmDocGoodMoveList list(db(), DocKind::Receipt, QStringLiteral("Кассир Иванова"), nullptr, ui(), m_today);
        QCOMPARE(list.windowTitle(), QStringLiteral("Складские документы. ПОСТУПЛЕНИЕ"));
        QVERIFY(list.kindButton(DocKind::Receipt)->isChecked());
        QCOMPARE(list.fromField()->date(), m_today.addMonths(-1));
        QCOMPARE(list.toField()->date(), m_today);
        QCOMPARE(list.model()->rowCount(), 0);
        // The supplier's id is kept so it can be matched against the saved document's
        // DOC_SUMM_FULL column below.
        const int supplier = S::addPartner(db(), QStringLiteral("ООО 'Поставка'"), true, false);
        QStringList seen;
        // Title, number and state come first in seen, so this hook runs on each new window before
        // the script does. It also answers Yes to that window's closing question.
        list.setWindowSetup([&](TfmDocGoodMove &w) {
            seen << w.windowTitle() << w.numberField()->text() << w.stateLabel()->text();
            w.setCloseQuestion([&](const QString &text) {
                seen << text;
                return QMessageBox::Yes;
            });
        });
        // The partner chooser and the document window are both modal, and both pass through this
        // script. They are told apart with qobject_cast, and any other dialog is rejected.
        m_script = [&](QDialog &d) {
            if (auto *chooser = qobject_cast<TfmPartners *>(&d)) {
                seen << chooser->windowTitle();
                chooser->refresh();
                // Refresh loads the partners and choose takes the current one. The supplier added
                // above then appears in the supplier field.
                chooser->choose();
                return d.result();
            }
            auto *w = qobject_cast<TfmDocGoodMove *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            w->dateField()->setDate(m_today);
            w->barcodeField()->setText(QStringLiteral("4600000000010"));
            QTest::keyClick(w->barcodeField(), Qt::Key_Return);
            w->addByBarcode(QStringLiteral("999"));
            seen << m_prompt.last();
            w->addGood(11);
            type(*w, 0, WorkingLineModel::ColFirst, QStringLiteral("2,5")); // Гречка, a piece good
            type(*w, 1, WorkingLineModel::ColFirst, QStringLiteral("1,25"));
            type(*w, 1, WorkingLineModel::ColSecond, QStringLiteral("DECL-1"));
            w->findChild<QToolButton *>(QStringLiteral("btnSupplier"))->click();
            seen << w->supplierField()->text();
            // The close question is answered Yes, so reject saves before closing. That is why the
            // question ends seen and the list row reads "сохранен".
            w->reject(); // "Сохранить изменения?" Yes: saved, then closed
            return d.result();
        };
        list.newDocument();
        QCOMPARE(seen, (QStringList{"Поступление", "000001", "новый",
                                    " По штрихкоду '999' ничего не найдено.     ", "Поставщики", "ООО 'Поставка'",
                                    "Сохранить изменения?   "}));
        QCOMPARE(column(list.model(), 0), QStringList{"сохранен"});
        QCOMPARE(column(list.model(), 1), QStringList{"000001"});
        QCOMPARE(column(list.model(), 2), QStringList{"20.05.2024"});
        // The temporary lines table is empty once the window has closed.
        QCOMPARE(F::count(db(), QStringLiteral("SELECT COUNT(*) FROM GOODS_TEMP")), 0); // emptied on close
        const int id = list.currentDocumentId();
        // The supplier id is stored as text in DOC_SUMM_FULL, so it is compared in quotes.
        QCOMPARE(F::count(db(), QStringLiteral("SELECT COUNT(*) FROM DOCUMENTS WHERE DOC_ID=%1 AND DOC_SUMM_FULL='%2'")
                                    .arg(id).arg(supplier)),
                 1);

        // Opened again: posted; the list shows it posted.
        list.setWindowSetup({});
        // Before posting, unpost is disabled ("0"). After post, the state reads "проведен", save
        // is disabled, unpost is enabled and the line cells are no longer editable.
        m_script = [&](QDialog &d) {
            auto *w = qobject_cast<TfmDocGoodMove *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            seen = column(w->linesModel(), WorkingLineModel::ColFirst) + column(w->linesModel(), WorkingLineModel::ColSecond);
            seen << QString::number(w->unpostAction()->isEnabled());
            w->post();
            const QModelIndex cell = w->linesModel()->index(0, WorkingLineModel::ColFirst);
            seen << w->stateLabel()->text() << QString::number(w->saveAction()->isEnabled())
                 << QString::number(w->unpostAction()->isEnabled())
                 << QString::number(w->linesModel()->flags(cell).testFlag(Qt::ItemIsEditable));
            w->reject();
            return d.result();
        };
        list.openCurrent();
        // Trace: ColFirst gives "3", "1.250"; ColSecond gives "", "DECL-1"; then the flag read
        // before posting and the four read after it.
        QCOMPARE(seen, (QStringList{"3", "1.250", "", "DECL-1", "0", "проведен", "0", "1", "0"}));
        QCOMPARE(column(list.model(), 0), QStringList{"проведен"});
        // Posting adds the receipt to stock: 12 + 3 = 15 for good 10 and 3.400 + 1.250 = 4.650 for
        // good 11. Exactly one PORTIONS row becomes confirmed.
        QCOMPARE(S::stock(db(), 10), QStringLiteral("15"));
        QCOMPARE(S::stock(db(), 11), QStringLiteral("4.650"));
        QCOMPARE(F::count(db(), QStringLiteral("SELECT COUNT(*) FROM PORTIONS WHERE P_CONFIRM=1")), 1);

        // Unposted and deleted: the list loses it.
        m_script = [&](QDialog &d) {
            auto *w = qobject_cast<TfmDocGoodMove *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            // Unposting returns good 10 to 12. removeDocument goes through after its question,
            // since the list drops the row.
            w->unpost();
            w->removeDocument();
            return d.result();
        };
        list.openCurrent();
        QCOMPARE(S::stock(db(), 10), QStringLiteral("12"));
        QCOMPARE(list.model()->rowCount(), 0);
        QCOMPARE(m_prompt.last(), QStringLiteral("Документ будет удален без возможности восстановления.    \r\n\r\n Удалить? "));
    }

    void closingWithoutSavingKeepsTheSavedLines()
    {
        // Id 0 opens a new write-off. For this kind the print button and the second line column
        // are hidden.
        TfmDocGoodMove w(db(), DocKind::WriteOff, 0, QStringLiteral("Кассир"), nullptr, ui());
        QVERIFY(w.isOpen());
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("btnPrint"))->isHidden());
        QVERIFY(w.grid()->isColumnHidden(WorkingLineModel::ColSecond));
        w.addGood(10);
        QVERIFY(type(w, 0, WorkingLineModel::ColFirst, QStringLiteral("2")));
        // The negative value is refused with the range message, and the cell keeps 2.
        QVERIFY(!type(w, 0, WorkingLineModel::ColFirst, QStringLiteral("-2")));
        QCOMPARE(m_prompt.last(), QStringLiteral("Вводимые данные должны быть ПОЛОЖИТЕЛЬНЫМ числом!   \r\n"
                                                 "Максимальное значение - 999999.999   "));
        // Posting an unsaved document only prompts and changes nothing.
        w.post();
        QCOMPARE(m_prompt.last(), QStringLiteral("Сначала необходимо сохранить документ.   "));
        w.save();
        QCOMPARE(w.stateLabel()->text(), QStringLiteral("сохранен"));
        const int id = w.document().id();
        // Changes the saved 2 to 7 without saving, so closing has something to ask about.
        QVERIFY(type(w, 0, WorkingLineModel::ColFirst, QStringLiteral("7")));
        QStringList questions;
        // The first closing question gets Cancel and the second gets No.
        w.setCloseQuestion([&](const QString &text) {
            questions << text;
            return questions.size() == 1 ? QMessageBox::Cancel : QMessageBox::No;
        });
        // After Cancel the result reads Rejected, yet the window keeps its lines. The second
        // reject, answered No, closes without saving.
        w.reject();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY2(!w.document().lines().isEmpty(), "Cancel keeps the window open");
        w.reject();
        QCOMPARE(questions.size(), 2);
        // Reopened by id, the document shows the saved 2, not the unsaved 7. A write-off that was
        // only saved leaves stock at 12.
        TfmDocGoodMove again(db(), DocKind::WriteOff, id, QStringLiteral("Кассир"), nullptr, ui());
        QCOMPARE(column(again.linesModel(), WorkingLineModel::ColFirst), QStringList{"2"});
        QCOMPARE(S::stock(db(), 10), QStringLiteral("12"));
    }

    void anInventoryIsFilledFromTheTreeAndItsSheetPrinted()
    {
        // The test is skipped where pdftotext cannot be found, because the printed sheet is read
        // back through it.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        TfmDocGoodMove w(db(), DocKind::Inventory, 0, QStringLiteral("Кассир"), nullptr, ui());
        QCOMPARE(w.windowTitle(), QStringLiteral("Инвентаризация"));
        QCOMPARE(w.linesModel()->headerData(WorkingLineModel::ColFirst, Qt::Horizontal).toString(), QStringLiteral("Кол.уч."));
        QCOMPARE(w.linesModel()->headerData(WorkingLineModel::ColSecond, Qt::Horizontal).toString(), QStringLiteral("Кол.факт."));
        // Printing an empty list only prompts.
        w.printList();
        QCOMPARE(m_prompt.last(), QStringLiteral("Список товаров пустой.   "));
        w.selectGroup(1);
        w.subgroupsBox()->setChecked(true);
        // With group 1 and subgroups, fillList brings in goods 10 and 11 with their stock. Good 12
        // is added by hand afterwards, which makes the three positions the sheet counts.
        w.fillList();
        QCOMPARE(column(w.linesModel(), WorkingLineModel::ColName), (QStringList{"Гречка", "Орехи весовые"}));
        QCOMPARE(column(w.linesModel(), WorkingLineModel::ColFirst), (QStringList{"12", "3.400"}));
        // "3,1" in the fact column of the nuts line is printed on the sheet as 3.100.
        QVERIFY(type(w, 1, WorkingLineModel::ColSecond, QStringLiteral("3,1")));
        w.addGood(12);
        QString html;
        // The hook captures the sheet's HTML instead of printing it, so it can be turned into a
        // PDF here.
        w.setSheetPrinter([&](const QString &sheet) { html = sheet; });
        w.printList();
        QVERIFY(!html.isEmpty());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("опись.pdf"));
        QVERIFY(HtmlPrint::toPdf(html, pdf));
        QProcess run;
        // "-layout" keeps the columns, and "-" sends the text to standard output, which is read
        // below.
        run.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.exitCode(), 0);
        const QString text = QString::fromUtf8(run.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("ИНВЕНТАРИЗАЦИОННАЯ ОПИСЬ № 000001 от ")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Бакалея, включая подгруппы")));
        QVERIFY(text.contains(QStringLiteral("Кол.уч.")));
        QVERIFY(text.contains(QStringLiteral("Кол.факт.")));
        QVERIFY(text.contains(QStringLiteral("Гречка")));
        // Quotes and angle brackets in the name must come back unchanged through the HTML sheet
        // and the PDF.
        QVERIFY(text.contains(QStringLiteral("Соль \"Экстра\" <йод>")));
        QVERIFY(text.contains(QStringLiteral("3.100")));
        QVERIFY(text.contains(QStringLiteral("Всего позиций: 3")));
        // toPdf returns false when the target folder does not exist.
        QVERIFY(!HtmlPrint::toPdf(html, dir.filePath(QStringLiteral("нет/опись.pdf"))));
    }

    void theListFollowsItsKindAndPeriod()
    {
        // Two overplus documents (1 May and 1 March) and one write-off (2 May), each with one
        // line, are saved directly through StockDocument.
        for (const auto &[kind, date] : {std::pair{DocKind::Overplus, QDate(2024, 5, 1)},
                                         std::pair{DocKind::Overplus, QDate(2024, 3, 1)},
                                         std::pair{DocKind::WriteOff, QDate(2024, 5, 2)}}) {
            StockDocument doc(db(), kind, QString());
            QVERIFY(doc.openNew(date).ok);
            doc.addGood(12, nullptr);
            QVERIFY(doc.save().ok);
        }
        TfmDocGoodMoveList list(db(), DocKind::Overplus, QString(), nullptr, ui(), m_today);
        // The default period 20.04–20.05 shows only the 1 May overplus.
        QCOMPARE(column(list.model(), 2), QStringList{"01.05.2024"});
        list.fromField()->setDate(QDate(2024, 1, 1));
        // Widening the start date refreshes the list immediately. Numbers follow creation order:
        // May is 000001, March is 000002.
        QCOMPARE(column(list.model(), 2), (QStringList{"01.05.2024", "01.03.2024"}));
        QCOMPARE(column(list.model(), 1), (QStringList{"000001", "000002"}));
        // Checking another kind's button switches the title and the rows at once.
        list.kindButton(DocKind::WriteOff)->setChecked(true);
        QCOMPARE(list.windowTitle(), QStringLiteral("Складские документы. СПИСАНИЕ"));
        QCOMPARE(column(list.model(), 2), QStringList{"02.05.2024"});
    }
};

QTEST_MAIN(TestStockWindows)
#include "tst_stockwindows.moc"
