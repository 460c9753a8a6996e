/*
 * Drives the main window's update check against a loopback HTTPS test server. Each test writes an
 * options file into a temporary start folder that names the server and whether to check at start.
 * It publishes a version file built from the program's own version, then builds TFormMain with
 * scripted prompts and a recording shell. The options and server answers are always set up before
 * the window is built. A test either clicks spbUpdate or relies on the check at start. It waits
 * for the button to be enabled again, which marks the end of the check, then inspects the
 * messages, shell calls, server requests, the downloads folder and the event log. initTestCase
 * trusts one certificate for the whole run, and init gives every test a fresh start folder and
 * home.
 */
#include "Children.h"
#include "HttpsTestServer.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestZip.h"
#include "app/TFormMain.h"
#include "core/TQVAppInfo.h"
#include "core/UpdateCheck.h"
#include "platform/QtPrompts.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using Response = HttpsTestServer::Response;
// Registering Response as a metatype lets it serve as a QTest data column.
Q_DECLARE_METATYPE(HttpsTestServer::Response)

namespace {

const QByteArray VersionFilePath = "/download/qvversions.txt";
const QString HomePage = "https://www.dizovudidaraved.example/links/dizovudidaraved";

QStringList entries(const QString& folder)
{
    // Lists hidden entries too, sorted by name, so a list comparison is exact. A folder that does
    // not exist yields an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QProgressDialog* shownProgressDialog()
{
    // Returns the first progress dialog among the top-level widgets, or null when none is open.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
            return dialog;
    return nullptr;
}

} // namespace

// "Check for Updates" and the check at start, against an HTTPS server on loopback whose
// certificate the process trusts through its default TLS configuration.
class TestFormMainUpdate : public QObject
{
    Q_OBJECT

    TestCertificate m_certificate;
    // A second certificate that is never made trusted, for the handshake that must fail.
    TestCertificate m_stranger;
    // Both temporary folders are replaced in init, which deletes the previous test's folders.
    std::unique_ptr<QTemporaryDir> m_startDir;
    std::unique_ptr<QTemporaryDir> m_home;

    // The update server and the check at start, as the options keep them.
    void writeOptions(const HttpsTestServer& server, bool checkAtStart)
    {
        // Writes the options file with the check-at-start box as 1 or 0 and the server's base
        // address.
        writeFile(*m_startDir,
                  "[FormMain.chbUpdate: QCheckBox]\nChecked=" + QByteArray(checkAtStart ? "1" : "0") +
                      "\nUpdateServer=" + server.base().toUtf8() + "\n",
                  "qvrdps.ini");
    }

    // Publishes the program's own version with the build raised by buildStep.
    static QString publish(HttpsTestServer& server, int buildStep, const QString& downloadUrl = {})
    {
        const TQVAppInfo own;
        const QString version = QString("%1.%2.%3.%4")
                                    .arg(own.VersionMain())
                                    .arg(own.VersionSub())
                                    .arg(own.VersionRelease())
                                    .arg(own.VersionBuild() + buildStep);
        const QStringList parts = version.split('.');
        // A section with a far higher major comes first in the file. The check must take the
        // version only from the section under the program's own name.
        server.answer(VersionFilePath,
                      {200, QString("[Other]\nmajor=99\n[DIZovudiDaraved]\nmajor=%1\nminor=%2\n"
                                    "release=%3\nbuild=%4\ndownloadURL=%5\n")
                                .arg(parts[0], parts[1], parts[2], parts[3], downloadUrl)
                                .toUtf8()});
        return version;
    }

    // Lies under the temporary HOME that init sets.
    QString downloads() const { return m_home->filePath("Downloads"); }

    // The newest event log entry's title and text.
    static QStringList newestLogEntry(const TFormMain& window)
    {
        // New log rows go in at the top, and columns 2 and 3 hold the title and the text.
        const QTreeWidgetItem* newest = child<QTreeWidget>(window, "ListViewLog")->topLevelItem(0);
        return {newest->text(2), newest->text(3)};
    }

private slots:
    void initTestCase()
    {
        // With no proxy, every request goes straight to the loopback server.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_certificate = TestCertificate::Make();
        m_stranger = TestCertificate::Make();
        QVERIFY2(!m_certificate.isNull() && !m_stranger.isNull(), "openssl could not make a certificate");
        // Every connection made after this point trusts m_certificate through the default
        // configuration.
        QSslConfiguration::setDefaultConfiguration(m_certificate.TrustedBy());
    }

    void init()
    {
        m_startDir = std::make_unique<QTemporaryDir>();
        m_home = std::make_unique<QTemporaryDir>();
        // The options file is then read from the temporary folder; cleanup clears the override.
        TQVAppInfo::SetStartDirOverride(m_startDir->path());
        // The user's downloads folder becomes ~/Downloads of a home of our own.
        qputenv("HOME", m_home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home->filePath("config").toUtf8());
    }
    void cleanup() { TQVAppInfo::SetStartDirOverride(QString()); }

    void check_data()
    {
        QTest::addColumn<int>("buildStep");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("saysCurrent");
        // The question appears only for a newer build. The up-to-date note appears only after a
        // click for a version that is not newer. A check at start with the same version shows
        // nothing.
        QTest::newRow("newer, clicked") << 1 << false << true << false;
        QTest::newRow("newer, at start") << 1 << true << true << false;
        QTest::newRow("same, clicked") << 0 << false << false << true;
        QTest::newRow("same, at start") << 0 << true << false << false;
        QTest::newRow("older, clicked") << -1 << false << false << true;
    }
    void check()
    {
        QFETCH(int, buildStep);
        QFETCH(bool, atStart);
        QFETCH(bool, asks);
        QFETCH(bool, saysCurrent);
        HttpsTestServer server(m_certificate);
        const QString version = publish(server, buildStep, server.url("/new.zip").toString());
        writeOptions(server, atStart);
        ScriptedPrompts prompts; // answers No
        RecordingShell shell;
        TFormMain window(prompts, shell);
        auto* button = child<QToolButton>(window, "spbUpdate");
        if (!atStart)
            button->click();
        // The button is disabled as soon as the check starts and enabled again when it ends, so
        // QTRY waits here for the check to end.
        QVERIFY(!button->isEnabled()); // under way, the window free
        QTRY_VERIFY(button->isEnabled());

        // Only the version file is fetched, never the download address.
        QCOMPARE(server.requests, QList<QByteArray>{VersionFilePath});
        QList<ScriptedPrompts::Record> expected;
        if (asks)
            expected.append(
                {"message", "DIZovudiDaraved",
                 QString("New DIZovudiDaraved version \"%1\" available! Do you want to download the new "
                         "version?")
                     .arg(version),
                 Prompts::Icon::None, Prompts::Yes | Prompts::No});
        if (saysCurrent)
            expected.append({"message", "DIZovudiDaraved",
                             QString("Current DIZovudiDaraved version \"%1\" is up to date!")
                                 .arg(window.appInfo().ProductVersion()),
                             Prompts::Icon::None, Prompts::Ok});
        const QList<ScriptedPrompts::Record> shown = prompts.messages();
        QCOMPARE(shown.size(), expected.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i].caption, expected[i].caption);
            QCOMPARE(shown[i].text, expected[i].text);
            QCOMPARE(shown[i].icon, expected[i].icon);
            QCOMPARE(shown[i].buttons, expected[i].buttons);
        }
        // No: the home page instead of the download.
        QCOMPARE(shell.calls.size(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(shell.calls[0].kind, QString("url"));
            QCOMPARE(shell.calls[0].target, HomePage);
        }
        // Neither the version file nor a downloads folder is left behind.
        QVERIFY(!QFile::exists(m_startDir->filePath("qvversions.txt")));
        QVERIFY(!QFile::exists(downloads()));
    }

    void answerYes_data()
    {
        QTest::addColumn<QString>("downloadUrl"); // %1: the server's base address, %2: its port
        QTest::addColumn<Response>("response");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("report");
        // A deterministic byte pattern just over one MiB, so a short or altered save compares
        // unequal.
        QByteArray content(1024 * 1024 + 3, Qt::Uninitialized);
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char((i * 7919) >> 3);
        const QByteArray zip = TestZip::Make({{"DIZovudiDaraved", content}});
        // Only the complete zip is saved. A body that is not a zip and a transfer cut short both
        // fail after the request. http and file addresses are refused with a message. An empty
        // address brings no report, only the question.
        QTest::newRow("complete zip")
            << "%1/new.zip" << Response{200, zip} << true << "The new version was saved as";
        QTest::newRow("not a zip") << "%1/new.zip" << Response{200, content} << false
                                   << "The new version could not be downloaded: ";
        QTest::newRow("aborted transfer") << "%1/new.zip" << Response{200, zip, {}, Response::Mode::CutShort}
                                          << false << "The new version could not be downloaded: ";
        QTest::newRow("http refused") << "http://127.0.0.1:%2/new.zip" << Response{200, zip} << false
                                      << "only https addresses are allowed";
        QTest::newRow("file refused")
            << "file:///etc/passwd" << Response{200, zip} << false << "only https addresses are allowed";
        QTest::newRow("no address") << "" << Response{200, zip} << false << "";
    }
    void answerYes()
    {
        QFETCH(QString, downloadUrl);
        QFETCH(Response, response);
        QFETCH(bool, saved);
        QFETCH(QString, report);
        HttpsTestServer server(m_certificate);
        server.answer("/new.zip", response);
        publish(
            server, 1,
            QString(downloadUrl).replace("%1", server.base()).replace("%2", QString::number(server.port())));
        writeOptions(server, false);
        ScriptedPrompts prompts;
        prompts.buttonAnswers = {Prompts::Yes};
        RecordingShell shell;
        TFormMain window(prompts, shell);
        auto* button = child<QToolButton>(window, "spbUpdate");
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 20'000);

        const QList<ScriptedPrompts::Record> shown = prompts.messages();
        // With no report expected, the question is the only message.
        QCOMPARE(shown.size(), report.isEmpty() ? 1 : 2); // the question, then the report
        const QString zipPath = QDir(downloads()).filePath("DIZovudiDaraved.zip");
        if (!report.isEmpty()) {
            QVERIFY2(shown[1].text.contains(report), qPrintable(shown[1].text));
            QCOMPARE(shown[1].icon, saved ? Prompts::Icon::Information : Prompts::Icon::Error);
            if (saved)
                QVERIFY2(shown[1].text.contains(QDir::toNativeSeparators(zipPath)),
                         qPrintable(shown[1].text));
        }
        QCOMPARE(entries(downloads()), saved ? QStringList{"DIZovudiDaraved.zip"} : QStringList());
        if (saved) {
            QVERIFY(readBytes(zipPath) == response.body);
        }
        // A progress window for the download, gone before the report.
        if (!downloadUrl.isEmpty()) {
            QCOMPARE(prompts.progresses.size(), 1);
            QVERIFY(!prompts.progresses[0]->open);
            if (saved)
                QCOMPARE(prompts.progresses[0]->done, response.body.size());
        }
        QVERIFY(shell.calls.isEmpty());
        // Only the %1 rows point at the test server over https, so only they add the zip request
        // to the version request.
        const bool fetched = downloadUrl.startsWith("%1");
        QCOMPARE(server.requests.size(), fetched ? 2 : 1);
    }

    void closingTheWindowEndsTheCheck()
    {
        HttpsTestServer server(m_certificate);
        // The server is left silent, so the check is still waiting when the window is destroyed at
        // the end of the block.
        server.answer(VersionFilePath, {200, {}, {}, Response::Mode::Silent});
        writeOptions(server, true);
        ScriptedPrompts prompts;
        RecordingShell shell;
        {
            TFormMain window(prompts, shell);
            QTRY_COMPARE(server.requests.size(), 1);
        }
        // Lets the events left by the destroyed window run; no message may come of them.
        QTest::qWait(100); // what the closed window left to the event loop
        QVERIFY(prompts.messages().isEmpty());
    }

    void untrustedCertificateGivesNoQuestion()
    {
        // The server presents the untrusted certificate, so the handshake fails before any request
        // is recorded.
        HttpsTestServer server(m_stranger);
        publish(server, 1);
        writeOptions(server, false);
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        auto* button = child<QToolButton>(window, "spbUpdate");
        button->click();
        QTRY_VERIFY(button->isEnabled());
        // The click is answered with why, and the log keeps it.
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.messages()[0].icon, Prompts::Icon::Error);
        QVERIFY2(prompts.messages()[0].text.contains("certificate"), qPrintable(prompts.messages()[0].text));
        QVERIFY(shell.calls.isEmpty());
        QVERIFY(server.requests.isEmpty());
        const QStringList newest = newestLogEntry(window);
        QCOMPARE(newest[0], QString("Update check failed"));
        QVERIFY2(newest[1].contains("certificate"), qPrintable(newest[1]));
    }

    // A check the user started says why it failed; the check at start only logs it.
    void failedCheckSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<QString>("reason");  // in the message and the log
        const QString unreachable = "Could not reach the update server: ";
        QTest::newRow("no server, clicked") << "closed port" << false << unreachable << "refused";
        // At start there is no message, but the log still holds the reason.
        QTest::newRow("no server, at start") << "closed port" << true << ""
                                             << "refused";
        QTest::newRow("not found") << "404" << false << unreachable << "the server answered 404 Not Found";
        QTest::newRow("redirect loop") << "loop" << false << unreachable << "the redirects did not end";
        const QString invalid = "The update server names no valid version: ";
        QTest::newRow("signed and hex version, clicked")
            << "bad version" << false << invalid << "no valid version of DIZovudiDaraved";
        QTest::newRow("signed and hex version, at start") << "bad version" << true << ""
                                                          << "no valid version of DIZovudiDaraved";
    }
    void failedCheckSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(bool, atStart);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        HttpsTestServer server(m_certificate);
        if (kind == "closed port") {
            // A port on loopback that nobody listens on: refused at once, as without a network.
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
            const quint16 port = gone.serverPort();
            gone.close();
            writeFile(*m_startDir,
                      "[FormMain.chbUpdate: QCheckBox]\nChecked=" + QByteArray(atStart ? "1" : "0") +
                          "\nUpdateServer=https://127.0.0.1:" + QByteArray::number(port) + "\n",
                      "qvrdps.ini");
        } else {
            if (kind == "404")
                server.answer(VersionFilePath, {404, "gone"});
            else if (kind == "loop")
                server.answer(VersionFilePath,
                              {302, {}, "Location: " + server.url(VersionFilePath).toEncoded() + "\r\n"});
            else
                server.answer(VersionFilePath,
                              {200, "[DIZovudiDaraved]\nmajor=99\nminor=-5\nrelease=-2147483648\n"
                                    "build=0x7FFFFFFF\ndownloadURL=https://127.0.0.1:1/n.zip\n"});
            writeOptions(server, atStart);
        }
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        auto* button = child<QToolButton>(window, "spbUpdate");
        if (!atStart)
            button->click();
        // The longer timeout leaves room for the connection failures and the chain of redirects.
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 20'000);
        const QList<ScriptedPrompts::Record> shown = prompts.messages();
        QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(shown[0].icon, Prompts::Icon::Error);
            QVERIFY2(shown[0].text.startsWith(message), qPrintable(shown[0].text));
            QVERIFY2(shown[0].text.contains(reason), qPrintable(shown[0].text));
        }
        const QStringList newest = newestLogEntry(window);
        QCOMPARE(newest[0], QString("Update check failed"));
        QVERIFY2(newest[1].contains(reason), qPrintable(newest[1]));
        QVERIFY(shell.calls.isEmpty());
    }

    // A termination (a logout) while the question is open: whatever the box answers, no browser
    // opens and nothing downloads; the settings are saved when the window goes.
    void terminationDuringTheQuestionStartsNothing()
    {
        HttpsTestServer server(m_certificate);
        publish(server, 1, server.url("/new.zip").toString());
        writeOptions(server, false);
        ScriptedPrompts prompts; // answers No, which would open the home page
        RecordingShell shell;
        auto window = std::make_unique<TFormMain>(prompts, shell);
        // whileOpen runs while a message is open. The question triggers a termination, and the
        // scripted No that follows would otherwise open the home page.
        prompts.whileOpen = [&](const ScriptedPrompts::Record& record) {
            if (record.text.startsWith("New DIZovudiDaraved version"))
                window->CloseForTermination();
        };
        auto* button = child<QToolButton>(*window, "spbUpdate");
        button->click();
        // The wait ends only once the window reports it is terminating.
        QTRY_VERIFY_WITH_TIMEOUT(window->Terminating(), 40'000);
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(shell.calls.isEmpty());
        QVERIFY(!server.requests.contains("/new.zip"));
        // Destroying the window is what writes the settings file checked next.
        window.reset();
        QVERIFY(QFile::exists(TQVAppInfo::StartDir() + "qvrd.ini"));
    }

    // A refused download stops at once, before its error box shows: the box's own event loop
    // runs no deferred delete, so a transfer left to one would read on into memory.
    void refusedDownloadStopsBeforeTheMessage_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("length announced past the cap") << true;
        QTest::newRow("no length, streams past the cap") << false;
    }
    void refusedDownloadStopsBeforeTheMessage()
    {
        QFETCH(bool, announced);
        HttpsTestServer server(m_certificate);
        // 600,000,000 bytes, sent with or without a length header depending on the row.
        server.answer("/new.zip", Response::Streamed(600'000'000, announced));
        publish(server, 1, server.url("/new.zip").toString());
        writeOptions(server, false);
        ScriptedPrompts prompts;
        prompts.buttonAnswers = {Prompts::Yes};
        qint64 sentWhileOpen = -1;
        int abandonedWhileOpen = -1;
        // Only the error box waits. The nested loop checks every 10 ms and quits once the server
        // sees the client leave or has sent over 64 MiB, or after 30 s.
        prompts.whileOpen = [&](const ScriptedPrompts::Record& record) {
            if (record.icon != Prompts::Icon::Error)
                return;
            // As a message box does: a nested loop, until the server has seen the client go
            // or has sent far more than the cap.
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (server.abandoned > 0 || server.bytesSent > 64 * 1024 * 1024)
                    loop.quit();
            });
            poll.start(10);
            QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
            loop.exec();
            // Both values are read while the box is still open, so they show whether the transfer
            // had already stopped before it.
            sentWhileOpen = server.bytesSent;
            abandonedWhileOpen = server.abandoned;
        };
        RecordingShell shell;
        TFormMain window(prompts, shell);
        // The cap is lowered to 1 MiB after the window is built and before the click, so this
        // download goes over it.
        child<UpdateCheck>(window, "UpdateCheck")->DownloadOptions.maxBytes = 1024 * 1024;
        auto* button = child<QToolButton>(window, "spbUpdate");
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 40'000);
        const QList<ScriptedPrompts::Record> shown = prompts.messages();
        QCOMPARE(shown.size(), 2);
        // 1048576 is the 1024 × 1024 cap set above.
        QVERIFY2(shown[1].text.contains("larger than 1048576 bytes"), qPrintable(shown[1].text));
        QCOMPARE(abandonedWhileOpen, 1);
        // Far less than the 64 MiB the loop would wait for, so the transfer stopped near the cap.
        QVERIFY2(sentWhileOpen < 32 * 1024 * 1024, qPrintable(QString::number(sentWhileOpen)));
        QCOMPARE(entries(downloads()), QStringList());
    }

    // The real progress window: not modal, so the window behind it stays usable; Cancel reports
    // once; the window goes with its object.
    void progressWindow()
    {
        // The real prompt implementation, not the scripted one.
        QtPrompts prompts;
        int cancelled = 0;
        auto progress = prompts.progress("DIZovudiDaraved", "Downloading", [&cancelled] { ++cancelled; });
        // 3 MiB of 12 MiB is shown as 250, a scale of 1000: 3 / 12 × 1000 = 250.
        progress->setProgress(3 * 1024 * 1024, 12 * 1024 * 1024);
        QTRY_VERIFY(shownProgressDialog() && shownProgressDialog()->isVisible());
        QProgressDialog* dialog = shownProgressDialog();
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
        QCOMPARE(dialog->value(), 250);
        QVERIFY2(dialog->labelText().contains("Downloading"), qPrintable(dialog->labelText()));
        QVERIFY2(dialog->labelText().contains("3.00 MiB"), qPrintable(dialog->labelText()));
        // An unknown total, -1, turns the dialog into a busy bar with a maximum of 0.
        progress->setProgress(100, -1); // no length known
        QCOMPARE(dialog->maximum(), 0);
        // The dialog's only push button is Cancel, and one click calls the callback once.
        dialog->findChild<QPushButton*>()->click();
        QCOMPARE(cancelled, 1);
        // Releasing the progress object closes its dialog.
        progress.reset();
        QTRY_VERIFY(!shownProgressDialog());
    }

    // Cancel in the progress window ends the download; the partial zip goes, an earlier one stays.
    void cancelEndsTheDownload()
    {
        HttpsTestServer server(m_certificate);
        const QByteArray zip = TestZip::Make({{"a", QByteArray(4000, 'a')}});
        // The zip is sent slowly, so the download is still running when Cancel is pressed.
        server.answer("/new.zip", Response::Trickled(zip, 5));
        publish(server, 1, server.url("/new.zip").toString());
        writeOptions(server, false);
        QVERIFY(QDir().mkpath(downloads()));
        // An earlier download already sits under the target name, and cancelling must leave it as
        // it is.
        writeFile(*m_home, "earlier zip", "Downloads/DIZovudiDaraved.zip");
        ScriptedPrompts prompts;
        prompts.buttonAnswers = {Prompts::Yes};
        RecordingShell shell;
        TFormMain window(prompts, shell);
        auto* button = child<QToolButton>(window, "spbUpdate");
        button->click();
        // More than two updates means the transfer is well under way; its total is the zip's size.
        QTRY_VERIFY(!prompts.progresses.isEmpty() && prompts.progresses[0]->updates > 2);
        QCOMPARE(prompts.progresses[0]->total, zip.size());
        QVERIFY(!button->isEnabled());
        // Straight after the cancel, the button is enabled and the progress closed, without
        // waiting for the server.
        QVERIFY(prompts.cancelProgress());
        QVERIFY(button->isEnabled());
        QVERIFY(!prompts.progresses[0]->open);
        QCOMPARE(entries(downloads()), QStringList{"DIZovudiDaraved.zip"});
        QCOMPARE(readBytes(QDir(downloads()).filePath("DIZovudiDaraved.zip")), QByteArray("earlier zip"));
        // The server sees the abandoned connection, and no report follows the question.
        QTRY_COMPARE(server.abandoned, 1);
        QCOMPARE(prompts.messages().size(), 1); // the question alone
    }
};

QTEST_MAIN(TestFormMainUpdate)
#include "tst_formmainupdate.moc"
