// The sales screen as the program starts it: its menu entries open the back office's windows,
// and "ВЕС" puts the weight of the scale connected for the run into the current line.
#include "app/menuwiring.h"
#include "backoffice/ui/partnerwindows.h"
#include "db/statement.h"
#include "devices/scaleconnection.h"
#include "ptyscale.h"
#include "sales/currentcheck.h"
#include "sales/goodsadder.h"
#include "sales/ui/editcommandswiring.h"
#include "sales/ui/tfmreg.h"
#include "stockfixture.h"
#include "testdatabase.h"
#include "fiscal/fiscaldriver.h"
#include "users/currentcashier.h"
#include "ui/messages.h"
#include "ui/uinames.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestMenuWiring : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // The run's driver (never loaded by these tests) and cashier.
    DriverSlot m_driver;
    CurrentCashier m_cashier;
    std::unique_ptr<TfmReg> m_window;
    QTemporaryDir m_keys;

    // Triggers the entry and closes the window it opened; the window's class, or empty.
    QString opened(const char *entry)
    {
        QAction *action = m_window->action(entry);
        if (!action)
            return QStringLiteral("no entry");
        QString seen;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_window.get()) {
                if (seen.isEmpty())
                    seen = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        poll.start();
        action->trigger();
        QTest::qWait(100);
        poll.stop();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != m_window.get() && w->isVisible() && !w->inherits("QMenu")) {
                if (seen.isEmpty())
                    seen = QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
        }
        return seen;
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
        Statement st(QStringLiteral("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_TYPE, GOOD_W, GOOD_EDIZM, "
                                    "GOOD_NALOG, GOOD_MARKTYPE, GOOD_ISGOOD, GOOD_PARENTGROUP, GOOD_EDIZM_FFD) "
                                    "VALUES (3, 'Сыр', '899.00', 'Т', 'ДА', 'кг', '1', 0, 1, 0, 11)"),
                     m_db->connection());
        QVERIFY2(st.exec(), qPrintable(st.error()));
        Statement barcode(QStringLiteral("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE) VALUES (3, '4600000000031')"),
                          m_db->connection());
        QVERIFY2(barcode.exec(), qPrintable(barcode.error()));
        Messages::setAnswerer([](Messages::Kind, const QString &) { return false; });
    }
    void cleanupTestCase() { Messages::clearAnswerer(); }
    void init()
    {
        TfmReg::Options options;
        options.connectRegister = false;
        options.editCommands = false;
        m_window = std::make_unique<TfmReg>(options, nullptr, m_db->session(&m_driver, &m_cashier));
        MenuWiring::wireOfficeWindows(*m_window, m_db->connection(), m_keys.path());
        m_window->resize(1024, 768);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        Messages::clearShown();
    }
    void cleanup() { m_window.reset(); }

    void entriesOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        const std::pair<const char *, const char *> entries[] = {
            {"MCompany", "TfmCompany"},           {"MGoods", "TfmGoods"},
            {"MCountries", "TfmCountries"},       {"MPartners", "TfmSuppliers"},
            {"MSalesReport", "TfmReportSales"},   {UiName::ActPriceTags, "TfmPriceTagPrepare"},
            {"MStock1", "TfmDocGoodMoveList"},    {"MStock2", "TfmDocGoodMoveList"},
            {"MStock3", "TfmDocGoodMoveList"},    {"MStock4", "TfmDocGoodMoveList"},
            {"MLocalModule", "TfmLocalModuleWorking"}, {"MMarkTypes", "TfmMarkingType"},
            {"MConnectScales", "TfmConnectScale"}, {UiName::ActSettings, "TfmOptions"},
        };
        for (const auto &[entry, window] : entries)
            QTest::newRow(entry) << QString::fromLatin1(entry) << QString::fromLatin1(window);
    }
    void entriesOpenTheirWindows()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        QCOMPARE(opened(entry.toLatin1().constData()), window);
    }

    // The buyer dialog's "..." on the screen the program starts opens the back office's chooser
    // of active buyers, and the chosen partner fills the dialog.
    void buyerDialogChoosesAPartner()
    {
        QVERIFY(StockFixture::addPartner(m_db->connection(), QStringLiteral("ООО 'Ромашка'"), false, true, true,
                                      QStringLiteral("7703000003"))
                > 0);
        TfmReg::Options options;
        options.connectRegister = false;
        TfmReg screen(options, nullptr, m_db->session(&m_driver, &m_cashier));
        MenuWiring::wireOfficeWindows(screen, m_db->connection(), m_keys.path());
        EditCommands *commands = EditCommands::of(screen);
        QVERIFY(commands && commands->buyerChooser());
        QString chooserTitle, name, inn;
        bool picked = false;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *chooser = qobject_cast<TfmPartners *>(modal)) {
                chooserTitle = chooser->windowTitle();
                for (int r = 0; r < chooser->model()->rowCount(); ++r)
                    if (chooser->model()->rows().at(r).inn.trimmed() == QStringLiteral("7703000003"))
                        chooser->setCurrentPartner(chooser->model()->rows().at(r).id);
                chooser->choose();
            } else if (modal && modal->objectName() == QStringLiteral("fmBuyer")) {
                if (!picked) {
                    picked = true;
                    for (QPushButton *b : modal->findChildren<QPushButton *>())
                        if (b->text() == QStringLiteral("..."))
                            QTimer::singleShot(0, b, &QPushButton::click);
                    return;
                }
                name = modal->findChild<QLineEdit *>(QStringLiteral("edBuyerName"))->text();
                inn = modal->findChild<QLineEdit *>(QStringLiteral("edBuyerINN"))->text();
                if (!name.isEmpty())
                    modal->close();
            }
        });
        poll.start();
        commands->openBuyerDialog();
        poll.stop();
        QCOMPARE(chooserTitle, QStringLiteral("Покупатели"));
        QCOMPARE(name, QStringLiteral("ООО 'Ромашка'"));
        QCOMPARE(inn, QStringLiteral("7703000003"));
    }

    // "ВЕС" reads the scale the program holds for the run into the weighed line scanned last.
    void weightButtonReadsTheScale()
    {
        PtyScale scale;
        QVERIFY(scale.isOpen());
        scale.setStatusByte(0x15);
        scale.setAnswer(PtyScale::answer(1250));
        auto *connection = m_window->findChild<ScaleConnection *>();
        QVERIFY(connection);
        ScalePortSettings port;
        port.protocol = 2;
        port.port = scale.portName();
        port.baudRate = QStringLiteral("9600");
        port.timeoutMs = 50;
        QVERIFY(connection->connectTo(port, QStringLiteral("0030")).ok());
        QCOMPARE(m_window->adder()->addByBarcode(QStringLiteral("4600000000031")), AddOutcome::Added);
        const int row = m_window->check()->currentRow();
        QVERIFY(m_window->check()->isActive(row));
        m_window->button(RegName::BtnWeight)->click();
        QCOMPARE(m_window->check()->line(row).quantity, Quantity::fromUnits(1250));
        QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    }
};

QTEST_MAIN(TestMenuWiring)
#include "tst_menuwiring.moc"
