// The keys and the secret format of remembered logons, and the keyring itself: run by CTest once
// plainly and once per mode of tests/support/keyring-session (a private bus with an unlocked
// keyring, a locked one, none); the keyring cases skip outside their mode.
#include "FakePasswordStore.h"
#include "core/KeyringPasswordStore.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

PasswordStore::Answer call(const std::function<void(PasswordStore::Done)>& start)
{
    std::optional<PasswordStore::Answer> answer;
    start([&answer](const PasswordStore::Answer& a) { answer = a; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 20000))
        return {PasswordStore::Status::Unavailable, {}, "the test gave up waiting"};
    return *answer;
}

QString keyringMode()
{
    return qEnvironmentVariable("DIZO_TEST_KEYRING");
}

// Every file below folder that holds text.
QStringList filesHolding(const QString& folder, const QByteArray& text)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << file.fileName();
    }
    return found;
}

} // namespace

class TestPasswordStore : public QObject
{
    Q_OBJECT

private slots:
    void keyFor_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("key");
        QTest::newRow("below the root") << "/srv/c/Customers/Berlin/dc1.rdp"
                                        << "/srv/c"
                                        << "Customers/Berlin/dc1.rdp";
        QTest::newRow("root with a slash") << "/srv/c/dc1.rdp"
                                           << "/srv/c/"
                                           << "dc1.rdp";
        QTest::newRow("dots cleaned") << "/srv/c/a/../dc1.rdp"
                                      << "/srv/c"
                                      << "dc1.rdp";
        QTest::newRow("outside the root") << "/home/u/dc1.rdp"
                                          << "/srv/c"
                                          << "/home/u/dc1.rdp";
        QTest::newRow("a root's namesake") << "/srv/cc/dc1.rdp"
                                           << "/srv/c"
                                           << "/srv/cc/dc1.rdp";
        QTest::newRow("no root: absolute") << "/srv/c/dc1.rdp"
                                           << ""
                                           << "/srv/c/dc1.rdp";
    }
    void keyFor()
    {
        QFETCH(QString, file);
        QFETCH(QString, root);
        QFETCH(QString, key);
        QCOMPARE(PasswordStore::KeyFor(file, root), key);
    }

    void storedLogon_data()
    {
        QTest::addColumn<StoredLogon>("logon");
        QTest::newRow("plain") << StoredLogon{"alice", "LAB", "s3cret"};
        QTest::newRow("no domain") << StoredLogon{"alice", "", "s3cret"};
        QTest::newRow("line breaks and blanks in the password") << StoredLogon{"bob", "LAB", " a\nb\n\n "};
        QTest::newRow("empty password") << StoredLogon{"bob", "LAB", ""};
    }
    void storedLogon()
    {
        QFETCH(StoredLogon, logon);
        StoredLogon back;
        QVERIFY(StoredLogon::unpack(logon.pack(), &back));
        QCOMPARE(back.user, logon.user);
        QCOMPARE(back.domain, logon.domain);
        QCOMPARE(back.password, logon.password);
    }
    void storedLogonRefusesForeignSecrets()
    {
        StoredLogon logon;
        QVERIFY(!StoredLogon::unpack("just a password", &logon));
        QVERIFY(!StoredLogon::unpack("user\nno domain line", &logon));
    }

    // A move carries the secret: the new key has it, the old one has gone; nothing stored, nothing
    // happens; a keyring that cannot be used keeps the old one.
    void carry()
    {
        FakePasswordStore store;
        store.secrets.insert("a.rdp", "secret");
        QCOMPARE(call([&](auto done) { store.carry("a.rdp", "Folder/a.rdp", this, done); }).status,
                 PasswordStore::Status::Done);
        QCOMPARE(store.secrets, (QMap<QString, QString>{{"Folder/a.rdp", "secret"}}));

        QCOMPARE(call([&](auto done) { store.carry("none.rdp", "b.rdp", this, done); }).status,
                 PasswordStore::Status::NotFound);
        QCOMPARE(store.secrets.size(), 1);

        store.unavailable = true;
        QCOMPARE(call([&](auto done) { store.carry("Folder/a.rdp", "c.rdp", this, done); }).status,
                 PasswordStore::Status::Unavailable);
        QCOMPARE(store.secrets, (QMap<QString, QString>{{"Folder/a.rdp", "secret"}}));
    }

    // Whoever shows a key's state hears of every write and removal, also of those whose asker has
    // gone, and of both keys of a move; a keyring that cannot be used changes nothing to tell of.
    void changedTellsWritesAndRemovals()
    {
        FakePasswordStore store;
        QSignalSpy changed(&store, &PasswordStore::changed);
        {
            QObject gone;
            store.write("a.rdp", "secret", &gone, {});
        }
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(changed.takeFirst().at(0).toString(), QString("a.rdp"));

        QCOMPARE(call([&](auto done) { store.carry("a.rdp", "Folder/a.rdp", this, done); }).status,
                 PasswordStore::Status::Done);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QString("Folder/a.rdp"));
        QCOMPARE(changed.at(1).at(0).toString(), QString("a.rdp"));
        changed.clear();

        call([&](auto done) { store.read("Folder/a.rdp", this, done); });
        store.unavailable = true;
        call([&](auto done) { store.remove("Folder/a.rdp", this, done); });
        call([&](auto done) { store.write("b.rdp", "secret", this, done); });
        QCOMPARE(changed.size(), 0);

        store.unavailable = false;
        call([&](auto done) { store.remove("Folder/a.rdp", nullptr, done); });
        QCOMPARE(changed.size(), 1);
    }

    // An answer for an object that has gone is dropped.
    void answerForAGoneContext()
    {
        FakePasswordStore store;
        bool answered = false;
        {
            QObject context;
            store.read("a.rdp", &context, [&answered](const PasswordStore::Answer&) { answered = true; });
        }
        QTest::qWait(50);
        QVERIFY(!answered);
    }

    // The real keyring on the test's private bus: what is written reads back, under the program's
    // service and nowhere in plain text; removed, it is not found; removing nothing is fine.
    void keyringRoundTrip()
    {
        if (keyringMode() != "unlocked")
            QSKIP("runs under tests/support/keyring-session unlocked");
        KeyringPasswordStore store;
        QSignalSpy changed(&store, &PasswordStore::changed);
        const QString key = "Customers/dc1.rdp";
        const QString secret = StoredLogon{"alice", "LAB", "Pl4in-Text-N0where"}.pack();
        QCOMPARE(call([&](auto done) { store.read(key, this, done); }).status,
                 PasswordStore::Status::NotFound);
        const auto written = call([&](auto done) { store.write(key, secret, this, done); });
        QVERIFY2(written.status == PasswordStore::Status::Done, qPrintable(written.error));
        QCOMPARE(changed.size(), 1);
        const auto read = call([&](auto done) { store.read(key, this, done); });
        QCOMPARE(read.status, PasswordStore::Status::Found);
        QCOMPARE(read.secret, secret);

        QCOMPARE(call([&](auto done) { store.carry(key, "Moved/dc1.rdp", this, done); }).status,
                 PasswordStore::Status::Done);
        QCOMPARE(call([&](auto done) { store.read(key, this, done); }).status,
                 PasswordStore::Status::NotFound);
        QCOMPARE(call([&](auto done) { store.read("Moved/dc1.rdp", this, done); }).secret, secret);
        QCOMPARE(filesHolding(QDir::homePath(), "Pl4in-Text-N0where"), QStringList());

        QCOMPARE(call([&](auto done) { store.remove("Moved/dc1.rdp", this, done); }).status,
                 PasswordStore::Status::Done);
        QCOMPARE(call([&](auto done) { store.read("Moved/dc1.rdp", this, done); }).status,
                 PasswordStore::Status::NotFound);
        QCOMPARE(call([&](auto done) { store.remove("Moved/dc1.rdp", this, done); }).status,
                 PasswordStore::Status::Done);
    }

    // No keyring service, or a locked keyring nobody unlocks: nothing can be stored, and every
    // call answers within the store's time limit, with a reason when the keyring was not used. (A
    // fresh locked keyring holds nothing to find.)
    void keyringUnusable_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("call");
        QTest::addColumn<PasswordStore::Status>("status");
        QTest::newRow("none, read") << "none"
                                    << "read" << PasswordStore::Status::Unavailable;
        QTest::newRow("none, write") << "none"
                                     << "write" << PasswordStore::Status::Unavailable;
        QTest::newRow("none, remove") << "none"
                                      << "remove" << PasswordStore::Status::Unavailable;
        QTest::newRow("locked, read") << "locked"
                                      << "read" << PasswordStore::Status::NotFound;
        QTest::newRow("locked, write") << "locked"
                                       << "write" << PasswordStore::Status::Unavailable;
    }
    void keyringUnusable()
    {
        QFETCH(QString, mode);
        QFETCH(QString, call);
        QFETCH(PasswordStore::Status, status);
        if (keyringMode() != mode)
            QSKIP("runs under tests/support/keyring-session with this mode");
        KeyringPasswordStore store(1000);
        QElapsedTimer elapsed;
        elapsed.start();
        const auto answer = ::call([&](auto done) {
            if (call == "read")
                store.read("dc1.rdp", this, done);
            else if (call == "write")
                store.write("dc1.rdp", "secret", this, done);
            else
                store.remove("dc1.rdp", this, done);
        });
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.error.isEmpty(), status != PasswordStore::Status::Unavailable);
        QVERIFY2(elapsed.elapsed() < 1500, qPrintable(QString::number(elapsed.elapsed())));
    }
};

Q_DECLARE_METATYPE(StoredLogon)
Q_DECLARE_METATYPE(PasswordStore::Status)

QTEST_GUILESS_MAIN(TestPasswordStore)
#include "tst_passwordstore.moc"
