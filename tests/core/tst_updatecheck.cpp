/*
 * Tests UpdateCheck against a local HTTPS server from HttpsTestServer. The cases cover reading a
 * version file below a server address, following redirects, refusing addresses and redirects that
 * are not https, timing out stalled servers, and downloading a zip to a target path. Each test
 * builds a check with makeCheck, which sets it to trust m_trusted's certificate, attaches an
 * Outcome to its signals, starts Check or Download, and waits with QTRY until an ending signal
 * arrives. Results are judged by a piece of the error text, by the paths the server saw requested,
 * and by what is left in the target folder.
 */
#include "HttpsTestServer.h"
#include "TestZip.h"
#include "core/UpdateCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace std::chrono_literals;
using Response = HttpsTestServer::Response;
// Registers Response as a meta-type so it can be used as a QTest data column.
Q_DECLARE_METATYPE(HttpsTestServer::Response)

namespace {

// Check asks for this path below the server address, and the tests compare server.requests against
// it.
const QByteArray VersionFilePath = "/download/qvversions.txt";

// What one step of a check ended with.
struct Outcome
{
    // Records each ending signal (a version read, a finished download or a failure) and counts
    // them in endings, so a test can wait for exactly one. Progress reports are kept in order but
    // do not count as endings.
    explicit Outcome(UpdateCheck& check)
    {
        QObject::connect(&check, &UpdateCheck::VersionRead, &check, [this](const PublishedVersion& v) {
            version = v;
            ++endings;
        });
        QObject::connect(&check, &UpdateCheck::Downloaded, &check, [this](const QString& path) {
            downloaded = path;
            ++endings;
        });
        QObject::connect(&check, &UpdateCheck::Failed, &check, [this](const QString& e) {
            error = e;
            ++endings;
        });
        QObject::connect(&check, &UpdateCheck::DownloadProgress, &check, [this](qint64 done, qint64 total) {
            progress.append({done, total});
        });
    }
    // This stays empty until VersionRead arrives, so a test can tell "no version" apart from a
    // default one.
    std::optional<PublishedVersion> version;
    QString downloaded;
    QString error;
    int endings = 0;
    QList<std::pair<qint64, qint64>> progress;
};

// The generator is seeded with the size, so the same size gives the same bytes on every run and a
// failure can be repeated.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Lists files and folders, hidden ones included, so a leftover temporary file from a download
// would show up.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

    TestCertificate m_trusted;
    // A certificate the checks are not set to trust, used for the server that must be refused.
    TestCertificate m_stranger;

    std::unique_ptr<UpdateCheck> makeCheck(const QString& server)
    {
        auto check = std::make_unique<UpdateCheck>();
        check->Server = server;
        check->SetSslConfiguration(m_trusted.TrustedBy());
        return check;
    }

private slots:
    void initTestCase()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); // loopback only, whatever the environment
        m_trusted = TestCertificate::Make();
        m_stranger = TestCertificate::Make();
        QVERIFY2(!m_trusted.isNull() && !m_stranger.isNull(), "openssl could not make a certificate");
    }

    void readsTheVersionFileBelowTheServer()
    {
        HttpsTestServer server(m_trusted);
        QVERIFY(server.isListening());
        // The file is served below /mirror, so the check has to keep the path of the server
        // address and add the file path to it.
        server.answer(
            "/mirror" + VersionFilePath,
            {200, "[DIZovudiDaraved]\nmajor=1\nminor=2\nrelease=3\nbuild=4\ndownloadURL=https://h/n.zip\n"});
        // The trailing slash is not doubled: the request is "/mirror" followed by
        // "/download/qvversions.txt".
        auto check = makeCheck(server.base() + "/mirror/");
        Outcome outcome(*check);
        check->Check("DIZovudiDaraved");
        // Busy is already true straight after Check, before any answer, and it turns false again
        // after the ending.
        QVERIFY(check->Busy());
        QTRY_COMPARE(outcome.endings, 1);
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(outcome.version->Text(), QString("1.2.3.4"));
        QCOMPARE(outcome.version->DownloadURL, QString("https://h/n.zip"));
        QCOMPARE(server.requests, QList<QByteArray>{"/mirror" + VersionFilePath});
        QVERIFY(!check->Busy());
    }

    void followsHttpsRedirects()
    {
        HttpsTestServer server(m_trusted);
        server.answer(VersionFilePath,
                      {302, {}, "Location: " + server.url("/moved.txt").toEncoded() + "\r\n"});
        server.answer("/moved.txt", {200, "[DIZovudiDaraved]\nmajor=7\n"});
        auto check = makeCheck(server.base());
        Outcome outcome(*check);
        check->Check("DIZovudiDaraved");
        QTRY_COMPARE(outcome.endings, 1);
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        // The moved file gives only major, and that value (7) is read.
        QCOMPARE(outcome.version->Main, 7);
        // Both paths were requested from the same test server, in this order.
        QCOMPARE(server.requests, (QList<QByteArray>{VersionFilePath, "/moved.txt"}));
    }

    void refusesAddressesThatAreNotHttps_data()
    {
        // A %1 is filled with the server's port, so the http and ftp rows point at a live
        // listener; the test then shows that nothing reached it.
        QTest::addColumn<QString>("address"); // %1: the test server's port
        QTest::newRow("http") << "http://127.0.0.1:%1";
        QTest::newRow("file") << "file:///etc";
        QTest::newRow("qrc") << "qrc:/";
        QTest::newRow("ftp") << "ftp://127.0.0.1:%1";
        QTest::newRow("no host") << "https:///download";
        QTest::newRow("empty") << "";
    }
    void refusesAddressesThatAreNotHttps()
    {
        QFETCH(QString, address);
        HttpsTestServer server(m_trusted);
        const QString url = address.contains("%1") ? address.arg(server.port()) : address;
        const QTemporaryDir dir;

        // As the update server.
        auto check = makeCheck(url);
        Outcome outcome(*check);
        check->Check("DIZovudiDaraved");
        // The refusal is reported later from the event loop and never inside Check, so the call
        // returns before the failure signal.
        QCOMPARE(outcome.endings, 0); // never from within the call
        QTRY_COMPARE(outcome.endings, 1);
        QVERIFY2(outcome.error.contains("only https addresses are allowed"), qPrintable(outcome.error));
        QVERIFY(!outcome.version);

        // As the zip's address.
        Outcome download(*check);
        check->Download(QUrl(url + "/new.zip"), dir.filePath("Downloads/DIZovudiDaraved.zip"));
        QTRY_COMPARE(download.endings, 1);
        QVERIFY2(download.error.contains("only https addresses are allowed"), qPrintable(download.error));
        QVERIFY(download.downloaded.isEmpty());
        // A refused download leaves the folder empty; not even the Downloads folder is made.
        QVERIFY(entries(dir.path()).isEmpty());
        // The short wait gives any stray connection time to arrive before the server's request log
        // is read.
        QTest::qWait(50);
        QVERIFY(server.requests.isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<Response>("response"); // for the version file
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        QTest::newRow("missing") << Response{404, "gone"} << QByteArray() << "Not Found" << 1;
        // One byte over 64 KiB goes past the version file's size cap, and the message gives the
        // cap in bytes.
        QTest::newRow("over the size cap") << Response{200, QByteArray(64 * 1024 + 1, 'x')} << QByteArray()
                                           << "larger than 65536 bytes" << 1;
        // An http redirect is refused once its target is known, so the server sees just the first
        // request.
        QTest::newRow("redirect to http")
            << Response{302} << QByteArray("http://127.0.0.1:%1/v.txt") << "refused the redirect" << 1;
        // An empty error text matches any message, so this row only checks that some error comes
        // after a single request.
        QTest::newRow("redirect to file") << Response{302} << QByteArray("file:///etc/passwd") << "" << 1;
        // The redirect points back at the version file itself: 6 requests arrive (the first plus
        // five followed redirects) before the check gives up.
        QTest::newRow("redirect loop")
            << Response{302} << QByteArray("https://127.0.0.1:%1" + VersionFilePath)
            << "the redirects did not end" << 6;
        // CutShort announces 1000 bytes but sends 500 and then closes, and the message gives both
        // numbers.
        QTest::newRow("cut short") << Response{200, QByteArray(1000, 'x'), {}, Response::Mode::CutShort}
                                   << QByteArray() << "the transfer ended after 500 of 1000 bytes" << 1;
    }
    void failures()
    {
        QFETCH(Response, response);
        QFETCH(QByteArray, location);
        QFETCH(QString, error);
        QFETCH(int, requests);
        HttpsTestServer server(m_trusted);
        // Only the redirect rows fill Location. The port is put in here because it is known only
        // once the server listens.
        if (!location.isEmpty())
            response.headers =
                "Location: " + location.replace("%1", QByteArray::number(server.port())) + "\r\n";
        server.answer(VersionFilePath, response);
        // This answer holds a version that no row may see; outcome.version stays empty throughout.
        server.answer("/v.txt", {200, "[DIZovudiDaraved]\nmajor=99\n"});
        auto check = makeCheck(server.base());
        Outcome outcome(*check);
        check->Check("DIZovudiDaraved");
        QTRY_COMPARE(outcome.endings, 1);
        QVERIFY(!outcome.version);
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        // Each row expects the version file to be requested a set number of times, and nothing
        // else.
        QCOMPARE(server.requests, QList<QByteArray>(requests, VersionFilePath));
    }

    void untrustedCertificateFails()
    {
        // The server presents m_stranger's certificate, which the check does not trust, so the TLS
        // handshake fails and no request is ever read.
        HttpsTestServer server(m_stranger);
        server.answer(VersionFilePath, {200, "[DIZovudiDaraved]\nmajor=99\n"});
        auto check = makeCheck(server.base());
        Outcome outcome(*check);
        check->Check("DIZovudiDaraved");
        QTRY_COMPARE(outcome.endings, 1);
        QVERIFY(!outcome.version);
        QVERIFY2(outcome.error.contains("certificate"), qPrintable(outcome.error));
        QVERIFY(server.requests.isEmpty());
    }

    void stalledServerTimesOut_data()
    {
        // timeout is the silence allowed and deadline the total time. A deadline of 0 leaves the
        // silence timer to decide, as the first two rows show.
        QTest::addColumn<bool>("handshake"); // false: the server does not even start TLS
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("deadline");
        QTest::addColumn<QString>("error");
        QTest::newRow("silent after the request") << true << 400 << 0 << "no answer within 0.4 seconds";
        QTest::newRow("silent before the handshake") << false << 400 << 0 << "no answer within 0.4 seconds";
        QTest::newRow("past the deadline") << true << 10'000 << 400 << "not complete within 0.4 seconds";
    }
    void stalledServerTimesOut()
    {
        QFETCH(bool, handshake);
        QFETCH(int, timeout);
        QFETCH(int, deadline);
        QFETCH(QString, error);
        HttpsTestServer server(m_trusted);
        server.answer(VersionFilePath, {200, {}, {}, Response::Mode::Silent});
        QTcpServer mute; // accepts the connection and says nothing
        QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
        // Without a handshake, the check talks to a plain TCP listener that never answers, so the
        // silence timer has to cover the TLS handshake too.
        auto check =
            makeCheck(handshake ? server.base() : QString("https://127.0.0.1:%1").arg(mute.serverPort()));
        check->VersionFileOptions.timeout = std::chrono::milliseconds(timeout);
        check->VersionFileOptions.deadline = std::chrono::milliseconds(deadline);
        Outcome outcome(*check);
        // The window's own timers go on while the check waits.
        int ticks = 0;
        // A 20 ms timer that reaches at least 10 ticks during at least 400 ms of waiting shows the
        // check waits without blocking the event loop.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(20);
        QElapsedTimer clock;
        clock.start();
        check->Check("DIZovudiDaraved");
        QTRY_COMPARE_WITH_TIMEOUT(outcome.endings, 1, 10'000);
        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        // The error must not come sooner than the 0.4 seconds allowed.
        QVERIFY(clock.elapsed() >= 400);
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        // The mute listener logs no requests, so the request log is checked only when the test
        // server was used.
        if (handshake)
            QCOMPARE(server.requests, QList<QByteArray>{VersionFilePath});
    }

    void downloadSavesTheWholeFile()
    {
        // Three MiB plus 17 bytes of seeded random data barely compresses, so the download comes
        // in many pieces.
        const QByteArray zip = TestZip::Make({{"setup.bin", randomBytes(3 * 1024 * 1024 + 17)}});
        HttpsTestServer server(m_trusted);
        server.answer("/files/new.zip", {200, zip});
        const QTemporaryDir dir;
        const QString target = dir.filePath("Downloads/DIZovudiDaraved.zip"); // the folder is made
        auto check = makeCheck(server.base());
        Outcome outcome(*check);
        check->Download(server.url("/files/new.zip"), target);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.endings, 1, 20'000);
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(outcome.downloaded, target);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == zip);
        // Only the zip is left in Downloads, with no temporary file beside it.
        QCOMPARE(entries(dir.filePath("Downloads")), QStringList{"DIZovudiDaraved.zip"});
        // Progress came in pieces, up to the announced length.
        QVERIFY(outcome.progress.size() > 1);
        // Both values of the last progress report equal the zip's size, so the total reported was
        // the announced length.
        QCOMPARE(outcome.progress.last(), std::make_pair(qint64(zip.size()), qint64(zip.size())));
    }

    void failedDownloadLeavesNothing_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<bool>("earlier"); // a zip of an earlier download is there
        QTest::addColumn<QString>("error");
        // The size cap is 1 MiB.
        const Response cut{200, randomBytes(1024 * 1024), {}, Response::Mode::CutShort};
        const QByteArray zip = TestZip::Make({{"setup.bin", randomBytes(600 * 1024)}});
        // Half of a valid zip is sent without a length, so the transfer looks complete and only
        // the missing end record gives it away.
        Response unannounced{200, zip.left(zip.size() / 2)};
        unannounced.announced = false;
        QTest::newRow("cut short") << cut << false << "the transfer ended after 524288 of 1048576 bytes";
        // An empty text matches any error; this row checks that an earlier zip survives a failed
        // download.
        QTest::newRow("cut short, earlier zip kept") << cut << true << "";
        QTest::newRow("over the size cap")
            << Response{200, randomBytes(1024 * 1024 + 1)} << true << "larger than 1048576 bytes";
        // The streamed rows offer 600 million bytes. The check has to stop reading near the cap,
        // which the bytesSent bound of 64 MiB below confirms.
        QTest::newRow("streamed past the cap, length announced")
            << Response::Streamed(600'000'000, true) << true << "larger than 1048576 bytes";
        QTest::newRow("streamed past the cap, no length")
            << Response::Streamed(600'000'000, false) << true << "larger than 1048576 bytes";
        QTest::newRow("missing") << Response{404, "gone"} << true << "Not Found";
        QTest::newRow("not a zip") << Response{200, randomBytes(4000)} << true << "not a whole zip archive";
        QTest::newRow("half a zip, no length")
            << unannounced << false << "not a whole zip archive: its end record is missing";
        // An HTML page sent with status 200 is caught by the zip check, not by the status code.
        QTest::newRow("an error page")
            << Response{200, "<html>Service Unavailable</html>"} << false << "not a whole zip archive";
    }
    void failedDownloadLeavesNothing()
    {
        QFETCH(Response, response);
        QFETCH(bool, earlier);
        QFETCH(QString, error);
        HttpsTestServer server(m_trusted);
        server.answer("/new.zip", response);
        const QTemporaryDir dir;
        const QString target = dir.filePath("DIZovudiDaraved.zip");
        if (earlier) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier zip");
        }
        auto check = makeCheck(server.base());
        // The download cap is set to 1 MiB, and the rows are sized around it.
        check->DownloadOptions.maxBytes = 1024 * 1024;
        Outcome outcome(*check);
        check->Download(server.url("/new.zip"), target);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.endings, 1, 20'000);
        QVERIFY(outcome.downloaded.isEmpty());
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        QCOMPARE(entries(dir.path()), earlier ? QStringList{"DIZovudiDaraved.zip"} : QStringList());
        if (earlier) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("earlier zip"));
        }
        QVERIFY2(server.bytesSent < 64 * 1024 * 1024, qPrintable(QString::number(server.bytesSent)));
    }

    // A trickle keeps the silence timer quiet; the deadline ends it, a Cancel before that.
    void slowDownloadEnds_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("past the deadline") << false;
        QTest::newRow("cancelled") << true;
    }
    void slowDownloadEnds()
    {
        QFETCH(bool, cancel);
        HttpsTestServer server(m_trusted);
        server.answer("/new.zip", Response::Trickled(TestZip::Make({{"a.txt", QByteArray(4000, 'a')}}), 5));
        const QTemporaryDir dir;
        const QString target = dir.filePath("DIZovudiDaraved.zip");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier zip");
        old.close();
        auto check = makeCheck(server.base());
        // A deadline of 0 ms sets no deadline, so in this row Cancel is what ends the transfer.
        check->DownloadOptions.deadline = cancel ? 0ms : 300ms;
        Outcome outcome(*check);
        check->Download(server.url("/new.zip"), target);
        QTRY_VERIFY(outcome.progress.size() > 2); // under way
        if (cancel) {
            // Cancel stops the check at once without emitting an ending signal, which is why
            // endings stays 0 below.
            check->Cancel();
            QVERIFY(!check->Busy());
        }
        // Waits until the server reports the transfer abandoned, so the client has really stopped
        // reading.
        QTRY_COMPARE_WITH_TIMEOUT(server.abandoned, 1, 10'000); // the transfer stopped
        QCOMPARE(outcome.endings, cancel ? 0 : 1);
        if (!cancel)
            QVERIFY2(outcome.error.contains("not complete within 0.3 seconds"), qPrintable(outcome.error));
        // Neither the deadline nor Cancel leaves a partial file, and the earlier zip keeps its
        // bytes.
        QCOMPARE(entries(dir.path()), QStringList{"DIZovudiDaraved.zip"});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("earlier zip"));
    }

    void unwritableTargetFailsBeforeAsking()
    {
        HttpsTestServer server(m_trusted);
        server.answer("/new.zip", {200, "zip"});
        const QTemporaryDir dir;
        // A plain file named Downloads keeps the folder from being made.
        QFile blocker(dir.filePath("Downloads")); // a file where the folder would be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto check = makeCheck(server.base());
        Outcome outcome(*check);
        check->Download(server.url("/new.zip"), dir.filePath("Downloads/DIZovudiDaraved.zip"));
        QTRY_COMPARE(outcome.endings, 1);
        QVERIFY2(outcome.error.contains("cannot be written"), qPrintable(outcome.error));
        // The target is checked before anything is sent, so the server saw no request.
        QVERIFY(server.requests.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
