// Sealing of secret settings: what opens, what does not, and that the longest secret fits the
// settings column.
#include "db/keyfile.h"
#include "db/secretsettings.h"

#include <QtTest>

class TestSecretSettings : public QObject {
    Q_OBJECT

private slots:
    void sealAndOpen()
    {
        const QByteArray key = randomBytes(SecretSettings::KeyBytes);
        const QString secret = QStringLiteral("pa'ss\"wörd");
        const QString sealed = SecretSettings::seal(QStringLiteral("LMPassword"), secret, key);
        QVERIFY(SecretSettings::isSealed(sealed));
        QVERIFY(!sealed.contains(QStringLiteral("pa'ss")));
        QCOMPARE(SecretSettings::open(QStringLiteral("LMPassword"), sealed, key), std::optional<QString>(secret));

        // Another setting's name, another key, or a changed character: nothing opens.
        QVERIFY(!SecretSettings::open(QStringLiteral("LMToken"), sealed, key));
        QVERIFY(!SecretSettings::open(QStringLiteral("LMPassword"), sealed, randomBytes(SecretSettings::KeyBytes)));
        QString tampered = sealed;
        tampered[5] = tampered[5] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QVERIFY(!SecretSettings::open(QStringLiteral("LMPassword"), tampered, key));
        QVERIFY(!SecretSettings::open(QStringLiteral("LMPassword"), QStringLiteral("~"), key));
    }

    void longestSecretFitsTheColumn()
    {
        const QByteArray key = randomBytes(SecretSettings::KeyBytes);
        const QString longest(SecretSettings::MaxSecretBytes, QLatin1Char('x'));
        const QString sealed = SecretSettings::seal(QStringLiteral("LMToken"), longest, key);
        QVERIFY(sealed.size() <= 80);
        QCOMPARE(SecretSettings::open(QStringLiteral("LMToken"), sealed, key), std::optional<QString>(longest));
        QVERIFY(SecretSettings::seal(QStringLiteral("LMToken"), longest + QLatin1Char('x'), key).isEmpty());
    }

    void keyFileIsMadeOnceAndNeverReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/settings.key"));
        const QByteArray first = KeyFile(path, 64).key();
        QCOMPARE(first.size(), 64);
        QCOMPARE(KeyFile(path, 64).key(), first);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("damaged\n");
        file.close();
        QVERIFY(KeyFile(path, 64).key().isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("damaged\n"));
    }
};

QTEST_GUILESS_MAIN(TestSecretSettings)
#include "tst_secretsettings.moc"
