// Remembered passwords end to end: the main window with the real keyring (a private one, see
// tests/support/keyring-session) against the NLA test server. CTest runs it under an unlocked
// keyring and with no keyring service; the cases of the other mode skip.
#include "../app/StoreFixture.h"
#include "Children.h"
#include "RdpTestServer.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "app/TFormFolder.h"
#include "app/TFormMain.h"
#include "core/KeyringPasswordStore.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "views/ServerTreePanel.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

constexpr int ConnectTimeout = 30000;
const QString User = QStringLiteral("alice");
const QString Domain = QStringLiteral("LAB");
// Distinct texts, so that a search of the files finds any of them.
const QString FirstPassword = QStringLiteral("Kr1stall-Meer-7731");
const QString NewPassword = QStringLiteral("Nebel-Turm-4490-x");

QString keyringMode()
{
    return qEnvironmentVariable("DIZO_TEST_KEYRING");
}

// The warnings the program logged, collected while it lives.
class WarningLog
{
public:
    WarningLog()
    {
        s_lines.clear();
        m_previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg)
                    s_lines << text;
            });
    }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    QStringList keyringLines() const { return s_lines.filter(QStringLiteral("keyring")); }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// Every file below folder that holds one of the texts.
QStringList filesHolding(const QString& folder, const QStringList& texts)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        for (const QString& text : texts)
            if (content.contains(text.toUtf8()) ||
                content.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)))
                found << file.fileName();
    }
    return found;
}

} // namespace

#define SKIP_UNLESS(mode)                                                                                    \
    if (keyringMode() != mode)                                                                               \
    QSKIP("runs under tests/support/keyring-session " mode)

class TestKeyringE2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString missing = RdpTestServer::missingPrograms();
        QVERIFY2(missing.isEmpty(), qPrintable("the RDP test server needs " + missing));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QString error;
        QVERIFY2(m_server.requireLogon(User, Domain, FirstPassword, &error), qPrintable(error));
        QVERIFY2(m_server.start(picture, &error), qPrintable(error));
    }

    void init()
    {
        m_fixture = std::make_unique<StoreFixture>();
        m_fixture->write("Lab/nla.rdp",
                         QStringLiteral("full address:s:127.0.0.1:%1\r\nusername:s:%2\r\ndomain:s:%3\r\n")
                             .arg(m_server.port())
                             .arg(User, Domain)
                             .toUtf8());
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_prompts->certificateAnswers << Prompts::CertificateAnswer::Trust;
        m_window = std::make_unique<TFormMain>(*m_prompts, m_shell);
        m_window->SetPasswordStore(&m_keyring);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        select("Lab/nla");
    }

    void cleanup()
    {
        if (m_window) {
            // The session's end, and the keyring's last answers, before the next case.
            if (TQVRDElement* element = m_window->catalogue().FindByFile(m_fixture->path("Lab/nla.rdp"));
                element && (element->Connected || element->Connecting))
                disconnect(element);
        }
        m_window.reset();
        // Nothing of a password in the start folder: settings, the server files, the trust store.
        QCOMPARE(filesHolding(m_fixture->startDir(), {FirstPassword, NewPassword}), QStringList());
        m_fixture.reset();
        m_prompts.reset();
    }

    // "Remember password" on and a logon that goes through: the keyring holds it under the
    // server's path below the root, the settings panel says so at once and after a new selection,
    // and the next connect asks nothing.
    void rememberedLogonConnectsWithoutPrompt()
    {
        SKIP_UNLESS("unlocked");
        QCOMPARE(stored("Lab/nla.rdp"), std::nullopt);
        m_prompts->credentialAnswers << Prompts::Credentials{User, Domain, FirstPassword, true};
        TQVRDElement* element = connectSelected();
        QVERIFY(element->Connected);
        QCOMPARE(credentialPrompts(), QStringList{"alice\\LAB [ ]"});
        QTRY_COMPARE(stored("Lab/nla.rdp"), std::optional<QString>(FirstPassword));
        // The panel still showing the server learns of it without a new selection.
        QTRY_COMPARE(child<QLabel>(*m_window, "LabelPasswordStored")->text(),
                     QString("Stored in the keyring"));
        disconnect(element);

        select("Lab");
        select("Lab/nla");
        QTRY_COMPARE(child<QLabel>(*m_window, "LabelPasswordStored")->text(),
                     QString("Stored in the keyring"));
        QVERIFY(child<QPushButton>(*m_window, "ButtonForgetPassword")->isEnabled());

        QVERIFY(connectSelected()->Connected);
        QCOMPARE(credentialPrompts().size(), 1);
    }

    // Without the tick nothing is stored; a wrong password is never stored, ticked or not.
    void onlyTickedGoodPasswordsAreStored()
    {
        SKIP_UNLESS("unlocked");
        removeStored("Lab/nla.rdp");
        m_prompts->credentialAnswers << Prompts::Credentials{User, Domain, "wrong-one", true}
                                     << Prompts::Credentials{User, Domain, "wrong-two", true};
        TQVRDElement* element = connectSelected();
        QVERIFY(!element->Connected);
        QTest::qWait(300);
        QCOMPARE(stored("Lab/nla.rdp"), std::nullopt);

        m_prompts->credentialAnswers << Prompts::Credentials{User, Domain, FirstPassword, false};
        QVERIFY(connectSelected()->Connected);
        QTest::qWait(300);
        QCOMPARE(stored("Lab/nla.rdp"), std::nullopt);
    }

    // The server's password changed: the stored one fails, the user is asked once (the box ticked,
    // no password shown), and the new one replaces the stored one once it logs on. A second wrong
    // answer ends the attempt: no loop.
    void storedPasswordThatNoLongerWorks()
    {
        SKIP_UNLESS("unlocked");
        store("Lab/nla.rdp", FirstPassword);
        changeServerPassword(NewPassword);
        m_prompts->credentialAnswers << Prompts::Credentials{User, Domain, NewPassword, true};
        QVERIFY(connectSelected()->Connected);
        QCOMPARE(credentialPrompts(), QStringList{"alice\\LAB again [remember]"});
        QTRY_COMPARE(stored("Lab/nla.rdp"), std::optional<QString>(NewPassword));
        disconnect(connectedElement());

        changeServerPassword(FirstPassword);
        m_prompts->credentialAnswers << Prompts::Credentials{User, Domain, "still-wrong", true};
        QVERIFY(!connectSelected()->Connected);
        QCOMPARE(credentialPrompts().size(), 2);
        QTest::qWait(300);
        QCOMPARE(stored("Lab/nla.rdp"), std::optional<QString>(NewPassword)); // a failure changes nothing
    }

    // "Forget password" in the settings panel: the keyring drops it and the next connect asks.
    void forgetPassword()
    {
        SKIP_UNLESS("unlocked");
        store("Lab/nla.rdp", FirstPassword);
        select("Lab");
        select("Lab/nla");
        auto* forget = child<QPushButton>(*m_window, "ButtonForgetPassword");
        QTRY_VERIFY(forget->isEnabled());
        forget->click();
        QTRY_COMPARE(stored("Lab/nla.rdp"), std::nullopt);
        QTRY_COMPARE(child<QLabel>(*m_window, "LabelPasswordStored")->text(), QString("Not stored"));
        QVERIFY(!forget->isEnabled());

        m_prompts->credentialAnswers << Prompts::Credentials{User, Domain, FirstPassword, false};
        QVERIFY(connectSelected()->Connected);
        QCOMPARE(credentialPrompts(), QStringList{"alice\\LAB [ ]"});
    }

    // Rename carries the secret to the new name, a duplicate gets none, Delete removes it.
    void renameDuplicateDelete()
    {
        SKIP_UNLESS("unlocked");
        store("Lab/nla.rdp", FirstPassword);
        auto* frame = child<TFrameServer>(*m_window, "FrameServer");
        frame->EditName->setText("renamed");
        child<QPushButton>(*m_window, "BitBtnSaveConnSettings")->click();
        QVERIFY(QFile::exists(m_fixture->path("Lab/renamed.rdp")));
        QTRY_COMPARE(stored("Lab/renamed.rdp"), std::optional<QString>(FirstPassword));
        QCOMPARE(stored("Lab/nla.rdp"), std::nullopt);

        select("Lab/renamed");
        child<QAction>(*m_window, "acServerDuplicate")->trigger();
        QVERIFY(QFile::exists(m_fixture->path("Lab/CopyOfrenamed.rdp")));
        QTest::qWait(300);
        QCOMPARE(stored("Lab/CopyOfrenamed.rdp"), std::nullopt);

        select("Lab/renamed");
        m_prompts->buttonAnswers << Prompts::Yes;
        child<QAction>(*m_window, "acServerDel")->trigger();
        QVERIFY(!QFile::exists(m_fixture->path("Lab/renamed.rdp")));
        QTRY_COMPARE(stored("Lab/renamed.rdp"), std::nullopt);
    }

    // A folder renamed or moved takes the secrets of the servers inside along.
    void foldersCarryTheirServersSecrets()
    {
        SKIP_UNLESS("unlocked");
        store("Lab/nla.rdp", FirstPassword);
        m_fixture->mkdir("Other");
        m_window->acReadConnectionsExecute();
        select("Lab");
        m_prompts->dialogAnswers = {[](QDialog& dialog) {
            static_cast<TFormFolder&>(dialog).EditName->setText("Lab2");
            return int(QDialog::Accepted);
        }};
        child<QAction>(*m_window, "acGroupRen")->trigger();
        QVERIFY(QFile::exists(m_fixture->path("Lab2/nla.rdp")));
        QTRY_COMPARE(stored("Lab2/nla.rdp"), std::optional<QString>(FirstPassword));
        QCOMPARE(stored("Lab/nla.rdp"), std::nullopt);

        select("Lab2");
        m_prompts->buttonAnswers << Prompts::Yes;
        m_window->findChild<ServerTreePanel*>()->requestMoveTo(
            StoreFixture::node(child<QTreeWidget>(*m_window, "TreeViewRDP"), "Other"));
        QVERIFY(QFile::exists(m_fixture->path("Other/Lab2/nla.rdp")));
        QTRY_COMPARE(stored("Other/Lab2/nla.rdp"), std::optional<QString>(FirstPassword));
        QCOMPARE(stored("Lab2/nla.rdp"), std::nullopt);
        removeStored("Other/Lab2/nla.rdp");
    }

    // No keyring service, or a locked one: the connect starts at once, the logon is asked for as
    // without a keyring, and a log line says why the keyring was not used, once for each thing
    // it was not used for; no message box. (A locked keyring finds nothing and cannot store.)
    void unusableKeyringAsksAsBefore_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QStringList>("logged"); // the start of each keyring line
        QTest::newRow("no keyring service")
            << "none" << false << QStringList{"The keyring was not used for 127.0.0.1"};
        QTest::newRow("no keyring service, remember ticked")
            << "none" << true
            << QStringList{"The keyring was not used for 127.0.0.1",
                           "The password for 127.0.0.1"}; // "... was not stored in the keyring"
        QTest::newRow("locked keyring, remember ticked")
            << "locked" << true << QStringList{"The password for 127.0.0.1"};
    }
    void unusableKeyringAsksAsBefore()
    {
        QFETCH(QString, mode);
        QFETCH(bool, remember);
        QFETCH(QStringList, logged);
        if (keyringMode() != mode)
            QSKIP("runs under tests/support/keyring-session with the row's mode");
        WarningLog log;
        m_prompts->credentialAnswers << Prompts::Credentials{User, Domain, FirstPassword, remember};
        TQVRDElement* element = m_window->GetSelectedElement();
        QElapsedTimer elapsed;
        elapsed.start();
        child<QAction>(*m_window, "acServerConnect")->trigger();
        QVERIFY(element->Connecting || element->Connected);
        QVERIFY(elapsed.elapsed() < 1000);
        QTRY_VERIFY_WITH_TIMEOUT(element->Connected, ConnectTimeout);
        QCOMPARE(credentialPrompts(), QStringList{"alice\\LAB [ ]"});
        QTest::qWait(500);
        const QStringList lines = log.keyringLines();
        QCOMPARE(lines.size(), logged.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].startsWith(logged[i]), qPrintable(lines[i]));
        QCOMPARE(m_prompts->messages().size(), 0);
    }

private:
    void select(const QString& path)
    {
        auto* tree = child<QTreeWidget>(*m_window, "TreeViewRDP");
        QTreeWidgetItem* node = StoreFixture::node(tree, path);
        QVERIFY2(node, qPrintable(path));
        tree->setCurrentItem(node);
    }
    // Connects the selected server and waits for the outcome: connected, or the attempt over.
    TQVRDElement* connectSelected()
    {
        TQVRDElement* element = m_window->GetSelectedElement();
        if (!element)
            return nullptr;
        child<QAction>(*m_window, "acServerConnect")->trigger();
        if (!QTest::qWaitFor([element] { return element->Connected || !element->Connecting; },
                             ConnectTimeout))
            qWarning("the attempt did not end");
        return element;
    }
    TQVRDElement* connectedElement()
    {
        return m_window->catalogue().FindByFile(m_fixture->path("Lab/nla.rdp"));
    }
    void disconnect(TQVRDElement* element)
    {
        m_window->sessions().Disconnect(element);
        if (!QTest::qWaitFor([element] { return !element->Connected && !element->Connecting; }, 10000))
            qWarning("the session did not end");
    }
    QStringList credentialPrompts() const
    {
        QStringList shown;
        for (const ScriptedPrompts::Record& record : m_prompts->records)
            if (record.kind == "credentials")
                shown << record.text;
        return shown;
    }
    void changeServerPassword(const QString& password)
    {
        QString error;
        QVERIFY2(m_server.requireLogon(User, Domain, password, &error), qPrintable(error));
        m_server.killServer();
        QVERIFY2(m_server.restartServer(&error), qPrintable(error));
    }

    // The password the keyring holds for a server below the root.
    std::optional<QString> stored(const QString& key)
    {
        std::optional<PasswordStore::Answer> answer;
        m_keyring.read(key, nullptr, [&answer](const PasswordStore::Answer& a) { answer = a; });
        if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000) ||
            answer->status != PasswordStore::Status::Found)
            return std::nullopt;
        StoredLogon logon;
        if (!StoredLogon::unpack(answer->secret, &logon) || logon.user != User || logon.domain != Domain)
            return QStringLiteral("(not a logon of alice\\LAB)");
        return logon.password;
    }
    void store(const QString& key, const QString& password)
    {
        bool done = false;
        m_keyring.write(
            key, StoredLogon{User, Domain, password}.pack(), nullptr,
            [&done](const PasswordStore::Answer& a) { done = a.status == PasswordStore::Status::Done; });
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 10000));
    }
    void removeStored(const QString& key)
    {
        bool done = false;
        m_keyring.remove(key, nullptr, [&done](const PasswordStore::Answer&) { done = true; });
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 10000));
    }

    RdpTestServer m_server;
    KeyringPasswordStore m_keyring;
    RecordingShell m_shell;
    std::unique_ptr<StoreFixture> m_fixture;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TFormMain> m_window;
};

int main(int argc, char** argv)
{
    if (const int code = RdpTestServer::runPictureClient(argc, argv); code >= 0)
        return code;
    QApplication app(argc, argv);
    TestKeyringE2E test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyring_e2e.moc"
