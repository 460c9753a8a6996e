/*
 * Opens single connection files in a TFormSession window and checks that it runs one session and
 * nothing more. The in-process tests build the window on ScriptedPrompts and a fake RDP control
 * factory, call Open with a file written to a scratch folder, and check what the fake control was
 * asked to do and what the status label and window show. init points the program's start folder at
 * a second, empty scratch folder, so any settings file or root folder the window made would show
 * up there. The last test starts the built program under Xvfb with a file on its command line and
 * finds its window with xdotool.
 */
#include "Children.h"
#include "FakePasswordStore.h"
#include "FakeRdpClientControl.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "app/TFormSession.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A connection file opened on the command line: one session in a window of its own that leaves the
// catalogue and its settings alone.
class TestSingleSession : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_start = std::make_unique<QTemporaryDir>();
        m_files = std::make_unique<QTemporaryDir>();
        QVERIFY(m_start->isValid() && m_files->isValid());
        // The override makes the program treat m_start as its start folder, so anything it would
        // write there lands in a folder the test checks.
        TQVAppInfo::SetStartDirOverride(m_start->path());
    }
    void cleanup() { TQVAppInfo::SetStartDirOverride(QString()); }

    void opensTheFileAsOneSessionAndWritesNoSettings()
    {
        const QString file = writeFile(*m_files, "full address:s:web.lan\r\nusername:s:admin\r\n", "web.rdp");
        FakeRdpClientControl::Installation controls;
        ScriptedPrompts prompts;
        {
            // The window lives in this block so that, by the checks after it, it has closed and
            // been destroyed, and anything it writes on the way out is already on disk.
            TFormSession window(prompts, controls.factory());
            QString error;
            QVERIFY2(window.Open(file, &error), qPrintable(error));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The title is the file's name without .rdp, followed by the program name.
            QCOMPARE(window.windowTitle(), QString("web - DIZovudiDaraved"));
            QCOMPARE(controls.created.size(), 1);
            FakeRdpClientControl* control = controls.created.first();
            // Open made exactly one control and connected it once, with the server and the user
            // taken from the file.
            QCOMPARE(control->connectCalls, 1);
            QCOMPARE(control->settingsAtConnect.first().Server, QString("web.lan"));
            QCOMPARE(control->settingsAtConnect.first().UserName, QString("admin"));
            auto* status = child<QLabel>(window, "StatusText");
            // The status line names the server by the file's name, first while connecting and then
            // once the fake control reports the connection.
            QCOMPARE(status->text(), QString("Connecting to web …"));
            control->reportConnected();
            QCOMPARE(status->text(), QString("Connected to web"));
            QVERIFY(window.element()->Connected);

            // Closing the window ends the session.
            window.close();
            QCOMPARE(control->disconnectCalls, 1);
        }
        // No prompt of any kind was shown.
        QVERIFY(prompts.records.isEmpty());
        // Nothing of the catalogue's: no settings files, no root folder.
        QCOMPARE(QDir(m_start->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(m_files->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"web.rdp"});
    }

    // The window remembers the logon in the same keyring as the catalogue, under the file's
    // absolute path (the file belongs to no catalogue root).
    void remembersTheLogonUnderTheAbsolutePath()
    {
        const QString file = writeFile(*m_files, "full address:s:web.lan\r\n", "web.rdp");
        FakeRdpClientControl::Installation controls;
        ScriptedPrompts prompts;
        FakePasswordStore store;
        TFormSession window(prompts, controls.factory());
        // The store is set before Open, which passes it on to the control it creates.
        window.SetPasswordStore(&store);
        QString error;
        QVERIFY2(window.Open(file, &error), qPrintable(error));
        FakeRdpClientControl* control = controls.created.first();
        QCOMPARE(control->passwordStore(), &store);
        // The key is the file's absolute path as QFileInfo gives it.
        QCOMPARE(control->passwordKey(), QFileInfo(file).absoluteFilePath());
    }

    void theWindowCloseswithASessionEndedByTheUserAndKeepsAFailure_data()
    {
        // reason is the code the fake control reports on disconnect; staysOpen and status are what
        // the window must then show, and the status of a row whose window closes is never
        // compared.
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QString>("status");
        // Of the three rows, only the logoff closes the window; the timeout and the refused logon
        // keep it open with the reason in the status line.
        QTest::newRow("logged off at the server") << 2 << false << "";
        QTest::newRow("timed out") << 264 << true << "Disconnected: Connection timed out.";
        QTest::newRow("logon refused") << 2055 << true << "Disconnected: Logon failed.";
    }
    void theWindowCloseswithASessionEndedByTheUserAndKeepsAFailure()
    {
        QFETCH(int, reason);
        QFETCH(bool, staysOpen);
        QFETCH(QString, status);
        const QString file = writeFile(*m_files, "full address:s:web.lan\r\n", "web.rdp");
        FakeRdpClientControl::Installation controls;
        ScriptedPrompts prompts;
        TFormSession window(prompts, controls.factory());
        QString error;
        QVERIFY(window.Open(file, &error));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The disconnect comes straight from the fake control, as if the session ended on its own.
        controls.created.first()->reportDisconnected(reason);
        QCOMPARE(window.isVisible(), staysOpen);
        if (staysOpen)
            QCOMPARE(child<QLabel>(window, "StatusText")->text(), status);
    }

    void aFileThatCannotBeOpenedIsNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "gone.rdp";
        QTest::newRow("a folder") << "folder.rdp";
    }
    void aFileThatCannotBeOpenedIsNamed()
    {
        QFETCH(QString, name);
        // Every row makes a folder named folder.rdp, so the second row opens a folder rather than
        // a file.
        QDir(m_files->path()).mkdir("folder.rdp");
        FakeRdpClientControl::Installation controls;
        ScriptedPrompts prompts;
        TFormSession window(prompts, controls.factory());
        QString error;
        QVERIFY(!window.Open(m_files->filePath(name), &error));
        // The error names the path in native separators, and no control is made.
        QVERIFY2(error.contains(QDir::toNativeSeparators(m_files->filePath(name))), qPrintable(error));
        QVERIFY(controls.created.isEmpty());
    }

    // A file that names no server says so, and no session is started.
    void aFileWithoutAServerAddressIsRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty file") << QByteArray();
        // Three ways to lack an address: no bytes at all, binary bytes that are not key lines, and
        // a full address key with an empty value while other keys are set.
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0");
        QTest::newRow("address without value") << QByteArray("full address:s:\r\nusername:s:admin\r\n");
    }
    void aFileWithoutAServerAddressIsRefused()
    {
        QFETCH(QByteArray, text);
        // The name has a space; the error names the file by its base name with the space kept, the
        // same name the last test finds in the window title.
        const QString file = writeFile(*m_files, text, "lab server.rdp");
        FakeRdpClientControl::Installation controls;
        ScriptedPrompts prompts;
        TFormSession window(prompts, controls.factory());
        QString error;
        QVERIFY(!window.Open(file, &error));
        QCOMPARE(error, QString("lab server has no server address."));
        QVERIFY(controls.created.isEmpty());
    }

    // The program itself, started with a file under a private X server, shows that file's window
    // and leaves its start folder as it was.
    void theProgramOpensAFileGivenOnItsCommandLine()
    {
        // Missing tools fail the test with a hint instead of letting it pass unseen.
        for (const char* program : {"Xvfb", "xdotool"})
            QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(),
                     qPrintable(QString("%1 is missing; scripts/install-deps installs it").arg(program)));
        QTemporaryDir dir;
        const QString program = dir.filePath("DIZovudiDaraved");
        QVERIFY(QFile::copy(DIZO_PROGRAM, program));
        // Nothing listens there: the window shows why the session ended.
        const QString file = writeFile(*m_files, "full address:s:127.0.0.1:9\r\n", "lab server.rdp");

        QProcess xvfb;
        // With -displayfd 1, Xvfb picks a free display and writes its number to its standard
        // output once it accepts clients; -nolisten tcp keeps it local.
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QVERIFY(xvfb.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine(), 10000);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The display number read from Xvfb becomes DISPLAY, and xcb makes the program use that X
        // server.
        env.insert("DISPLAY", ":" + QString::fromLatin1(xvfb.readLine()).trimmed());
        env.insert("QT_QPA_PLATFORM", "xcb");
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        // The file is the only argument, and the program is expected to show it in its single
        // session window.
        app.start(program, {file});
        QVERIFY(app.waitForStarted());

        // xdotool lists visible windows whose title matches the exact regular expression; any
        // output at all means the file's window is shown.
        const auto windowShown = [&] {
            QProcess search;
            search.setProcessEnvironment(env);
            search.start("xdotool", {"search", "--onlyvisible", "--name", "^lab server - DIZovudiDaraved$"});
            search.waitForFinished();
            return !search.readAllStandardOutput().trimmed().isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(windowShown(), 30000);
        // terminate sends SIGTERM; the program must still end normally with code 0.
        app.terminate();
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        // The RDP engine may keep its folders there; the catalogue's files are not made.
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The names checked are the two settings files and the root folder the catalogue makes;
        // the failure message lists everything that was left.
        for (const char* name : {"qvrd.ini", "qvrdps.ini", "Connections"})
            QVERIFY2(!left.contains(name), qPrintable(left.join(", ")));
        // Xvfb is stopped last, after the program that used its display has ended.
        xvfb.terminate();
        xvfb.waitForFinished();
    }

private:
    // Scratch folders for the start folder and the connection files, replaced in each init so that
    // every test begins with both empty.
    std::unique_ptr<QTemporaryDir> m_start;
    std::unique_ptr<QTemporaryDir> m_files;
};

QTEST_MAIN(TestSingleSession)
#include "tst_singlesession.moc"
