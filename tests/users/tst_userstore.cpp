/*
 * Tests the user store against a fresh test database: password hashing, role-to-access-level
 * mapping, login by password and by card, and the saving, changing and removal of users. Helpers
 * either go through UserStore (addUser) or write rows straight into USERS (insertOldRow), and
 * stored() reads the raw column back, so tests can check what actually lands on disk. Rows written
 * in the clear are upgraded to a hash or digest on their first successful match. The card key file
 * and the service password file both live in the database folder.
 */
#include "db/statement.h"
#include "testdatabase.h"
#include "users/credentials.h"
#include "users/userstore.h"

#include <QFile>
#include <QtTest>
#include <optional>

class TestUserStore : public QObject {
    Q_OBJECT

    std::optional<TestDatabase> m_db;

    // Creates a user through UserStore::save with id 0, which means "new", and returns the id it
    // assigned. A refused save is only logged and returns 0, so a later assertion on that id fails
    // rather than this helper.
    int addUser(const QString &fio, const QString &password, const QString &card = QString(),
                       const QString &rights = Roles::Cashier, const QString &inn = QString())
    {
        UserInput in;
        in.fullName = fio;
        in.password = password;
        in.card = card;
        in.rights = rights;
        in.inn = inn;
        int id = 0;
        QString error;
        if (UserStore(m_db->session()).save(0, in, &id, &error) != SaveResult::Ok)
            qWarning() << "cannot add" << fio << error;
        return id;
    }

    // A row as an older version of the program left it: password and card in the clear.
    void insertOldRow(int id, const QString &fio, const QString &password, const QString &card)
    {
        // Writes through a raw Statement and not through UserStore, so no hashing or digesting
        // happens and the password and card stay exactly as given.
        QVERIFY(Statement(QStringLiteral("INSERT INTO USERS (USER_ID, USER_FIO, USER_PASSWORD, USER_BARCODE, "
                                         "USER_RIGHTS) VALUES (?, ?, ?, ?, ?)"), m_db->connection())
                    .bind(id).bind(fio).bind(password).bind(card).bind(Roles::Cashier).exec());
    }

    // The column name is spliced in with arg() because only values can be bound as parameters;
    // callers pass only fixed column names from this file.
    QString stored(const char *column, int id)
    {
        Statement st(QStringLiteral("SELECT %1 FROM USERS WHERE USER_ID=?").arg(QLatin1String(column)), m_db->connection());
        st.bind(id);
        return st.scalar().toString();
    }

private slots:
    // Each test gets a newly emplaced database, and cleanup() drops it, so every test starts with
    // an empty USERS table and no leftover key files.
    void init() { QVERIFY2(m_db.emplace().isOpen(), qPrintable(m_db->error())); }
    void cleanup() { m_db.reset(); }

    void passwordHashIsSaltedAndSelfDescribing()
    {
        // Two hashes of the same password must differ, which shows a random salt is mixed in. The
        // fixed prefix lets isHash tell a hash from a legacy clear-text value.
        const QString a = PasswordHash::make(QStringLiteral("секрет"));
        const QString b = PasswordHash::make(QStringLiteral("секрет"));
        QVERIFY(a != b);
        QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$100000$")));
        QVERIFY(a.size() <= 200);
        QVERIFY(PasswordHash::isHash(a));
        QVERIFY(PasswordHash::verify(QStringLiteral("секрет"), a));
        // Verification is case-sensitive, and a clear-text value is never accepted as a hash, even
        // when it equals the typed password.
        QVERIFY(!PasswordHash::verify(QStringLiteral("Секрет"), a));
        QVERIFY(!PasswordHash::isHash(QStringLiteral("секрет")));
        QVERIFY(!PasswordHash::verify(QStringLiteral("секрет"), QStringLiteral("секрет")));
    }

    void roleGivesAccessLevel_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("level");
        // Role matching ignores case and trailing blanks but not leading ones: " админ" falls to
        // level 1 like any unknown or empty role.
        QTest::newRow("админ") << QStringLiteral("админ") << 0;
        QTest::newRow("АДМИН") << QStringLiteral("АДМИН") << 0;
        QTest::newRow("АдМиН trailing blanks") << QStringLiteral("АдМиН  ") << 0;
        QTest::newRow("leading blank") << QStringLiteral(" админ") << 1;
        QTest::newRow("кассир") << QStringLiteral("кассир") << 1;
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("other") << QStringLiteral("бухгалтер") << 1;
    }
    void roleGivesAccessLevel()
    {
        QFETCH(QString, role);
        QFETCH(int, level);
        QCOMPARE(int(accessLevelOfRole(role)), level);
    }

    void passwordLogin_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        // The stored password " pa ss " and the typed one are both compared after trimming the
        // ends, while inner blanks and case still count. A typed value that is all blanks gives
        // EmptyPassword and not WrongPassword.
        QTest::newRow("exact") << QStringLiteral("pa ss") << int(LoginResult::Ok);
        QTest::newRow("surrounding blanks") << QStringLiteral("  pa ss ") << int(LoginResult::Ok);
        QTest::newRow("other case") << QStringLiteral("PA SS") << int(LoginResult::WrongPassword);
        QTest::newRow("wrong") << QStringLiteral("pass") << int(LoginResult::WrongPassword);
        QTest::newRow("blank") << QStringLiteral("   ") << int(LoginResult::EmptyPassword);
    }
    void passwordLogin()
    {
        QFETCH(QString, typed);
        QFETCH(int, result);
        const int id = addUser(QStringLiteral("Петров Пётр"), QStringLiteral(" pa ss "), QString(), QStringLiteral("АДМИН"),
                               QStringLiteral("123456789012"));
        // The password must already be hashed in the column right after save, before any login.
        QVERIFY(PasswordHash::isHash(stored("USER_PASSWORD", id)));
        CashierRecord who;
        QCOMPARE(int(UserStore(m_db->session()).checkPassword(id, typed, &who)), result);
        if (result == int(LoginResult::Ok)) {
            QCOMPARE(who.userId, id);
            QCOMPARE(who.fullName, QStringLiteral("Петров Пётр"));
            QCOMPARE(who.post, QStringLiteral("Кассир")); // the default post
            QCOMPARE(who.inn, QStringLiteral("123456789012"));
            // The role was given as "АДМИН" in upper case and still yields Full access.
            QCOMPARE(who.accessLevel, AccessLevel::Full);
        }
    }

    void unknownUserIsNotFound()
    {
        // 4711 is just an id that no test creates, so it is absent from the empty table.
        QCOMPARE(UserStore(m_db->session()).checkPassword(4711, QStringLiteral("x")), LoginResult::NotFound);
    }

    void clearTextPasswordLogsInOnceAndIsStoredHashed()
    {
        insertOldRow(7, QStringLiteral("Старый"), QStringLiteral("1234"), QString());
        // A wrong guess against a legacy clear-text row must leave the row untouched. Only a
        // successful login rewrites it.
        QCOMPARE(UserStore(m_db->session()).checkPassword(7, QStringLiteral("123")), LoginResult::WrongPassword);
        QCOMPARE(stored("USER_PASSWORD", 7), QStringLiteral("1234"));
        // The typed value is trimmed before comparison, so " 1234 " matches the stored "1234", and
        // the match replaces the clear text with a hash.
        QCOMPARE(UserStore(m_db->session()).checkPassword(7, QStringLiteral(" 1234 ")), LoginResult::Ok);
        const QString now = stored("USER_PASSWORD", 7);
        QVERIFY(PasswordHash::isHash(now));
        QCOMPARE(UserStore(m_db->session()).checkPassword(7, QStringLiteral("1234")), LoginResult::Ok);
        // A second login against the now-hashed row must not rehash it, so the stored value stays
        // byte-identical.
        QCOMPARE(stored("USER_PASSWORD", 7), now);
    }

    void storedHashTypedAsPasswordDoesNotLogIn()
    {
        const int id = addUser(QStringLiteral("Иванов"), QStringLiteral("pw"));
        // Typing the stored hash itself must fail, because the typed text is always checked by
        // hashing it and never compared raw with the column.
        QCOMPARE(UserStore(m_db->session()).checkPassword(id, stored("USER_PASSWORD", id)), LoginResult::WrongPassword);
    }

    void cardFindsItsUser_data()
    {
        QTest::addColumn<QString>("burst");
        // Each burst is what a card reader might send. Blanks, CR and LF anywhere in it, including
        // inside the number, are ignored, so all four rows resolve to "0042817".
        QTest::newRow("bare") << QStringLiteral("0042817");
        QTest::newRow("CR LF") << QStringLiteral("0042817\r\n");
        QTest::newRow("spaces inside") << QStringLiteral("00 428 17 ");
        QTest::newRow("LF inside") << QStringLiteral("004\n2817");
    }
    void cardFindsItsUser()
    {
        QFETCH(QString, burst);
        const int id = addUser(QStringLiteral("Сидорова"), QStringLiteral("pw"), QStringLiteral("0042817"));
        // The column holds a digest of the card number and never the number itself.
        QVERIFY(CardKey::isDigest(stored("USER_BARCODE", id)));
        QVERIFY(!stored("USER_BARCODE", id).contains(QStringLiteral("0042817")));
        const auto who = UserStore(m_db->session()).findByCard(burst);
        QVERIFY(who);
        QCOMPARE(who->userId, id);
        QCOMPARE(who->accessLevel, AccessLevel::Cashier);
    }

    void unknownOrEmptyCardFindsNobody_data()
    {
        QTest::addColumn<QString>("burst");
        // Unknown numbers, bursts that are empty after stripping blanks, and text with quotes and
        // an OR clause must all find nobody.
        QTest::newRow("unknown") << QStringLiteral("999");
        QTest::newRow("only blanks") << QStringLiteral(" \r\n");
        QTest::newRow("quote") << QStringLiteral("0042817' OR '1'='1");
    }
    void unknownOrEmptyCardFindsNobody()
    {
        addUser(QStringLiteral("Сидорова"), QStringLiteral("pw"), QStringLiteral("0042817"));
        QFETCH(QString, burst);
        QVERIFY(!UserStore(m_db->session()).findByCard(burst).has_value());
    }

    void clearTextCardMatchesOnceAndIsStoredHashed()
    {
        insertOldRow(3, QStringLiteral("Старая карта"), QStringLiteral("pw"), QStringLiteral("77001"));
        // The legacy clear-text card is found despite the trailing CR LF, and that first match
        // replaces it with a digest. The second lookup then proves the digest form still matches.
        const auto first = UserStore(m_db->session()).findByCard(QStringLiteral("77001\r\n"));
        QVERIFY(first);
        QCOMPARE(first->userId, 3);
        QVERIFY(CardKey::isDigest(stored("USER_BARCODE", 3)));
        const auto again = UserStore(m_db->session()).findByCard(QStringLiteral("77001"));
        QVERIFY(again);
        QCOMPARE(again->userId, 3);
    }

    void storedDigestUsedAsCardFindsNobody()
    {
        const int id = addUser(QStringLiteral("Сидорова"), QStringLiteral("pw"), QStringLiteral("0042817"));
        // Passing the stored digest as if it were a card number finds nobody, because the input is
        // always digested again before lookup.
        QVERIFY(!UserStore(m_db->session()).findByCard(stored("USER_BARCODE", id)).has_value());
    }

    void cardKeyLivesBesideTheDatabaseNotInIt()
    {
        addUser(QStringLiteral("Сидорова"), QStringLiteral("pw"), QStringLiteral("0042817"));
        // The key file must exist after a card is saved and sit in the same folder as the database
        // file, not inside the database.
        const QString keyPath = CardKey(m_db->module().dbDir()).keyPath();
        QVERIFY(QFile::exists(keyPath));
        QCOMPARE(QFileInfo(keyPath).absolutePath(), QFileInfo(m_db->module().filePath()).absolutePath());
        // Another installation (another key) does not recognise the card.
        CardKey other(QDir::tempPath() + QStringLiteral("/no-such-folder-") + QString::number(QCoreApplication::applicationPid()));
        // A CardKey rooted in a different, previously absent folder produces a different digest
        // for the same card, so digests are tied to the key in that folder. Its folder is removed
        // afterwards so the test leaves nothing in the temp directory.
        QVERIFY(other.digest(QStringLiteral("0042817")) != CardKey(m_db->module().dbDir()).digest(QStringLiteral("0042817")));
        QDir(QFileInfo(other.keyPath()).absolutePath()).removeRecursively();
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("fio");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        // The service name is refused only in its exact upper-case form after trimming; "Zelto" is
        // saved as an ordinary user.
        QTest::newRow("service name") << QStringLiteral(" ZELTO ") << QStringLiteral("pw") << int(SaveResult::ForbiddenName);
        QTest::newRow("service name other case") << QStringLiteral("Zelto") << QStringLiteral("pw") << int(SaveResult::Ok);
        QTest::newRow("no name") << QStringLiteral("  ") << QStringLiteral("pw") << int(SaveResult::MissingFields);
        QTest::newRow("no password") << QStringLiteral("Кто-то") << QStringLiteral("  ") << int(SaveResult::MissingFields);
        // A 13-character INN passes UserStore's own checks and is rejected by the database, which
        // save reports as Failed.
        QTest::newRow("too long INN is a database refusal") << QStringLiteral("Длинный") << QStringLiteral("pw")
                                                            << int(SaveResult::Failed);
    }
    void saveRefusals()
    {
        QFETCH(QString, fio);
        QFETCH(QString, password);
        QFETCH(int, result);
        UserInput in;
        in.fullName = fio;
        in.password = password;
        if (QByteArray(QTest::currentDataTag()).startsWith("too long"))
            in.inn = QStringLiteral("1234567890123");
        QCOMPARE(int(UserStore(m_db->session()).save(0, in)), result);
        // Every refused save must leave the table empty, so hasUsers is true only for the accepted
        // row.
        QCOMPARE(UserStore(m_db->session()).hasUsers(), result == int(SaveResult::Ok));
    }

    void changeKeepsPasswordAndCardUnlessGiven()
    {
        const int id = addUser(QStringLiteral("Иванов"), QStringLiteral("pw"), QStringLiteral("111"));
        UserInput in;
        in.fullName = QStringLiteral("Иванов И.И.");
        in.rights = Roles::Admin;
        int saved = 0;
        // Saving an existing id with an empty password and an empty card keeps both: the old
        // password still logs in and the old card still matches.
        QCOMPARE(UserStore(m_db->session()).save(id, in, &saved), SaveResult::Ok);
        QCOMPARE(saved, id);
        CashierRecord who;
        QCOMPARE(UserStore(m_db->session()).checkPassword(id, QStringLiteral("pw"), &who), LoginResult::Ok);
        QCOMPARE(who.fullName, QStringLiteral("Иванов И.И."));
        QCOMPARE(who.accessLevel, AccessLevel::Full);
        QVERIFY(UserStore(m_db->session()).findByCard(QStringLiteral("111")));

        // A non-empty password or card replaces the old one, so the previous values stop working.
        in.password = QStringLiteral("new");
        in.card = QStringLiteral("222");
        QCOMPARE(UserStore(m_db->session()).save(id, in), SaveResult::Ok);
        QCOMPARE(UserStore(m_db->session()).checkPassword(id, QStringLiteral("pw")), LoginResult::WrongPassword);
        QCOMPARE(UserStore(m_db->session()).checkPassword(id, QStringLiteral("new")), LoginResult::Ok);
        QVERIFY(!UserStore(m_db->session()).findByCard(QStringLiteral("111")));
        QVERIFY(UserStore(m_db->session()).findByCard(QStringLiteral("222")));

        in.password.clear();
        in.card.clear();
        // An empty card alone means "keep the card"; clearCard is what removes it.
        in.clearCard = true;
        QCOMPARE(UserStore(m_db->session()).save(id, in), SaveResult::Ok);
        QVERIFY(!UserStore(m_db->session()).findByCard(QStringLiteral("222")));
        QVERIFY(!UserStore(m_db->session()).row(id)->hasCard);
    }

    void changeOfMissingUserFails()
    {
        UserInput in;
        in.fullName = QStringLiteral("Никто");
        // Saving under an id that does not exist fails rather than creating a new user.
        QCOMPARE(UserStore(m_db->session()).save(999, in), SaveResult::Failed);
    }

    void removeDeletesAndReportsMissing()
    {
        const int id = addUser(QStringLiteral("Иванов"), QStringLiteral("pw"));
        QVERIFY(UserStore(m_db->session()).remove(id));
        QVERIFY(!UserStore(m_db->session()).hasUsers());
        // Removing an already removed id returns false, which is how a missing user is reported.
        QVERIFY(!UserStore(m_db->session()).remove(id));
    }

    void loginListIsSortedAndTextMaskedInRows()
    {
        addUser(QStringLiteral("Яковлев"), QStringLiteral("pw"));
        addUser(QStringLiteral("Абрамов"), QStringLiteral("pw"), QStringLiteral("5"));
        const auto list = UserStore(m_db->session()).loginList();
        QVERIFY(list);
        QCOMPARE(list->size(), 2);
        // Users were added in reverse alphabetical order, so the first entry proves loginList
        // sorts by full name.
        QCOMPARE(list->at(0).fullName, QStringLiteral("Абрамов"));
        const auto rows = UserStore(m_db->session()).rows();
        // rows() uses the same name order and exposes only hasCard and hasPassword flags rather
        // than the stored text. The second user has no card but does have a password.
        QVERIFY(rows->at(0).hasCard);
        QVERIFY(!rows->at(1).hasCard);
        QVERIFY(rows->at(1).hasPassword);
    }

    void serviceLoginNeedsConfiguredPassword()
    {
        ServicePassword service = ServicePassword(m_db->module().dbDir());
        // With no password set, the service name never logs in, whether the typed password is
        // empty or not.
        QVERIFY(!service.isConfigured());
        QVERIFY(!service.matches(QStringLiteral("ZELTO"), QString()));
        QVERIFY(!service.matches(QStringLiteral("ZELTO"), QStringLiteral("anything")));
        QVERIFY(service.set(QStringLiteral(" сервис ")));
        QVERIFY(service.isConfigured());
        // The name is trimmed but must be upper case exactly; the password is trimmed on set and
        // matched case-sensitively. An empty typed password never matches.
        QVERIFY(service.matches(QStringLiteral(" ZELTO "), QStringLiteral("сервис")));
        QVERIFY(!service.matches(QStringLiteral("Zelto"), QStringLiteral("сервис")));
        QVERIFY(!service.matches(QStringLiteral("ZELTO"), QStringLiteral("Сервис")));
        QVERIFY(!service.matches(QStringLiteral("ZELTO"), QString()));
        QFile file(service.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The service password file must not contain the password's UTF-8 bytes in clear.
        QVERIFY(!file.readAll().contains("сервис"));
        file.close();
        // Setting an empty password removes the configuration again.
        QVERIFY(service.set(QString()));
        QVERIFY(!service.isConfigured());
    }

    void firstAdministratorOnlyIntoAnEmptyList()
    {
        int id = 0;
        // On an empty table the first administrator is created with Full access.
        QCOMPARE(UserStore(m_db->session()).createFirstAdministrator(QStringLiteral("Главный"), QStringLiteral("pw"), &id), SaveResult::Ok);
        CashierRecord who;
        QCOMPARE(UserStore(m_db->session()).checkPassword(id, QStringLiteral("pw"), &who), LoginResult::Ok);
        QCOMPARE(who.accessLevel, AccessLevel::Full);
        // Once any user exists, creating another first administrator fails.
        QCOMPARE(UserStore(m_db->session()).createFirstAdministrator(QStringLiteral("Второй"), QStringLiteral("pw")), SaveResult::Failed);
    }
};

QTEST_GUILESS_MAIN(TestUserStore)
#include "tst_userstore.moc"
