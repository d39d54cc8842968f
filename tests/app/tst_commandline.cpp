#include "app/commandline.h"
#include "app/datamodule.h"
#include "db/schemacatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestCommandLine : public QObject {
    Q_OBJECT

    struct Run {
        int code;
        QString out;
        QString err;
    };

    static Run tirel(const QStringList &args, const QByteArray &input = QByteArray())
    {
        QProcess p;
        p.start(QDir(QCoreApplication::applicationDirPath()).filePath("tirel"), args);
        p.waitForStarted();
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("initDb");
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<bool>("error");
        QTest::newRow("none") << QStringList{"tirel"} << false << "" << false;
        QTest::newRow("init") << QStringList{"tirel", "--init-db", "--data-dir", "/x"} << true << "/x" << false;
        QTest::newRow("equals") << QStringList{"tirel", "--data-dir=/y"} << false << "/y" << false;
        QTest::newRow("unknown") << QStringList{"tirel", "--bogus"} << false << "" << true;
    }

    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, initDb);
        QFETCH(QString, dataDir);
        QFETCH(bool, error);
        const CommandLine cl = CommandLine::parse(args);
        QCOMPARE(cl.initDb, initDb);
        QCOMPARE(cl.dataDir, dataDir);
        QCOMPARE(!cl.error.isEmpty(), error);
    }

    void initDbCreatesThenUpgrades()
    {
        QTemporaryDir dir;
        const Run first = tirel({"--init-db", "--data-dir", dir.path()});
        QCOMPARE(first.code, 0);
        const QString file = QDir(dir.path()).filePath("DB/TIREL_BASE.FDB");
        QVERIFY2(first.out.contains(file), qPrintable(first.out + first.err));
        QVERIFY(QFile::exists(file));
        QVERIFY(!QFile::exists(file + ".new"));

        const Run second = tirel({"--init-db", "--data-dir", dir.path()});
        QCOMPARE(second.code, 0);
        QVERIFY(second.out.contains(QStringLiteral("обновлена")));
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath("DB/upgrade.log")));

        DataModule data(dir.path());
        QVERIFY(data.open());
        QVERIFY(SchemaCatalog(data.db()).hasProcedure("SOLD_IC_WRITE_PROC"));
    }

    void versionAndUnknownOption()
    {
        const Run version = tirel({"--version"});
        QCOMPARE(version.code, 0);
        QVERIFY(version.out.startsWith("tirel "));
        QCOMPARE(tirel({"--bogus"}).code, 2);
    }

    void servicePasswordComesFromStandardInput()
    {
        QTemporaryDir dir;
        QCOMPARE(tirel({"--set-service-password", "--data-dir", dir.path()}, "x\n").code, 1);
        QCOMPARE(tirel({"--init-db", "--data-dir", dir.path()}).code, 0);
        QCOMPARE(tirel({"--set-service-password", "--data-dir", dir.path()}, "s3cret\n").code, 0);
        QFile stored(QDir(dir.path()).filePath("DB/service.pwd"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(!stored.readAll().contains("s3cret"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
