// End to end: the FreeRDP control in a real widget against freerdp-shadow-cli on loopback.
#include "DisplayControlServer.h"
#include "RdpTestServer.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "app/SessionController.h"
#include "app/TFormMain.h"
#include "core/Catalogue.h"
#include "core/DisconnectReason.h"
#include "core/TQVAppInfo.h"
#include "session/FreeRdpClientControl.h"
#include "model/TRDPFile.h"
#include "model/TQVRDElement.h"
#include "session/SessionManager.h"
#include "session/TFrameRDP.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QColor TopLeft(0xCC, 0x33, 0x33);
const QColor TopRight(0x33, 0x99, 0x33);
const QColor BottomLeft(0x33, 0x66, 0xCC);
const QColor BottomRight(0xEE, 0xCC, 0x22);

QImage knownPicture()
{
    QImage picture(1024, 768, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 512, 384, TopLeft);
    painter.fillRect(512, 0, 512, 384, TopRight);
    painter.fillRect(0, 384, 512, 384, BottomLeft);
    painter.fillRect(512, 384, 512, 384, BottomRight);
    return picture;
}

bool similar(const QColor& a, const QColor& b)
{
    constexpr int Tolerance = 12;
    return qAbs(a.red() - b.red()) <= Tolerance && qAbs(a.green() - b.green()) <= Tolerance &&
           qAbs(a.blue() - b.blue()) <= Tolerance;
}

// A control in its own window with the events it reported, in order.
struct Session
{
    Session(SessionPrompts& prompts, const QString& configPath, quint16 port) : control(prompts)
    {
        control.resize(1024, 768);
        TRdpClientSettings& s = control.Settings();
        s.Server = QStringLiteral("127.0.0.1");
        s.RDPPort = port;
        s.ConfigPath = configPath;
        s.DesktopWidth = 1024;
        s.DesktopHeight = 768;
        s.EnableAutoReconnect = false;
        s.AudioRedirectionMode = 2;
        s.RedirectDrives = false;
        using C = TRdpClientControl;
        QObject::connect(&control, &C::OnConnecting, [this] { events << "Connecting"; });
        QObject::connect(&control, &C::OnConnected, [this] { events << "Connected"; });
        QObject::connect(&control, &C::OnDisconnected,
                         [this](int reason) { events << QStringLiteral("Disconnected(%1)").arg(reason); });
        QObject::connect(&control, &C::OnRemoteDesktopSizeChange, [this](int w, int h) {
            events << QStringLiteral("RemoteDesktopSizeChange(%1,%2)").arg(w).arg(h);
        });
        QObject::connect(&control, &C::OnAuthenticationWarningDisplayed,
                         [this] { events << "AuthenticationWarningDisplayed"; });
        QObject::connect(&control, &C::OnAuthenticationWarningDismissed,
                         [this] { events << "AuthenticationWarningDismissed"; });
        QObject::connect(&control, &C::OnFatalError,
                         [this](int code) { events << QStringLiteral("FatalError(%1)").arg(code); });
        QObject::connect(&control, &C::OnAutoReconnecting, [this](int reason) {
            events << QStringLiteral("AutoReconnecting(%1)").arg(reason);
        });
        QObject::connect(&control, &C::Reconnected, [this] { events << "Reconnected"; });
        control.show();
    }
    bool connected() const { return events.contains(QStringLiteral("Connected")); }
    bool disconnected() const { return !disconnectReasons().isEmpty(); }
    QStringList disconnectReasons() const { return events.filter(QStringLiteral("Disconnected(")); }
    QColor pixel(int x, int y) { return control.grab().toImage().pixelColor(x, y); }
    // The server may send the picture through a lossy codec: close is the same colour.
    bool shows(int x, int y, const QColor& expected) { return similar(pixel(x, y), expected); }

    FreeRdpClientControl control;
    QStringList events;
};

constexpr int ConnectTimeout = 20000;

// Connects and waits for the outcome; the certificate is trusted in config beforehand or answered
// by the scripted prompts.
bool connectAndWait(Session& session)
{
    if (!session.control.Connect())
        return false;
    return QTest::qWaitFor([&] { return session.connected() || session.disconnected(); }, ConnectTimeout) &&
           session.connected();
}

} // namespace

class TestRdpE2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A machine without the server's programs fails here rather than pass these tests unseen.
        const QString missing = RdpTestServer::missingPrograms();
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("the RDP test server needs ") + missing +
                                               QStringLiteral("; scripts/install-deps installs them")));
        QString error;
        QVERIFY2(m_server.start(knownPicture(), &error), qPrintable(error));
    }

    // Trust on first use: the prompt appears once, "Trust" lands in known_hosts2 of the control's
    // folder, the next connection goes through without asking, and the picture is drawn. A store
    // edited by hand without a final line break keeps its entry and takes the new one.
    void connectsDrawsAndTrusts_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("new store") << QByteArray();
        QTest::newRow("store without a final line break")
            << QByteArray("other.example 3389 00:11:22 c3ViamVjdA== aXNzdWVy");
    }
    void connectsDrawsAndTrusts()
    {
        QFETCH(QByteArray, stored);
        QTemporaryDir config;
        if (!stored.isEmpty()) {
            QFile file(config.filePath(QStringLiteral("known_hosts2")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
            file.write(stored);
        }
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::Trust;
        {
            Session session(prompts, config.path(), m_server.port());
            QVERIFY(session.control.Connect());
            QCOMPARE(session.control.state(), TRdpClientControl::State::Connecting);
            QTRY_VERIFY_WITH_TIMEOUT(session.connected() || session.disconnected(), ConnectTimeout);
            QCOMPARE(session.events.mid(0, 4), (QStringList{"Connecting", "AuthenticationWarningDisplayed",
                                                            "AuthenticationWarningDismissed", "Connected"}));
            QCOMPARE(session.control.remoteDesktopSize(), QSize(1024, 768));
            QTRY_VERIFY_WITH_TIMEOUT(session.shows(256, 192, TopLeft), 10000);
            QVERIFY(session.shows(768, 192, TopRight));
            QVERIFY(session.shows(256, 576, BottomLeft));
            QVERIFY(session.shows(1000, 750, BottomRight));
            session.control.Disconnect();
            QTRY_VERIFY_WITH_TIMEOUT(session.disconnected(), 10000);
            QCOMPARE(session.disconnectReasons(), QStringList{"Disconnected(1)"});
            QCOMPARE(session.control.state(), TRdpClientControl::State::Idle);
        }
        QFile store(config.filePath(QStringLiteral("known_hosts2")));
        QVERIFY(store.open(QIODevice::ReadOnly));
        const QString storedNow = QString::fromUtf8(store.readAll());
        QVERIFY2(storedNow.startsWith(QStringLiteral("127.0.0.1 %1 ").arg(m_server.port())) ||
                     storedNow.contains(QStringLiteral("\n127.0.0.1 %1 ").arg(m_server.port())),
                 qPrintable(storedNow));
        if (!stored.isEmpty())
            QVERIFY(storedNow.startsWith(QString::fromUtf8(stored) + '\n'));
        QCOMPARE(store.permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(prompts.records.size(), 1);
        QCOMPARE(prompts.records.first().kind, "certificate");

        Session again(prompts, config.path(), m_server.port());
        QVERIFY(again.control.Connect());
        QTRY_VERIFY_WITH_TIMEOUT(again.connected() || again.disconnected(), ConnectTimeout);
        QVERIFY2(again.connected(), qPrintable(again.events.join(' ')));
        QVERIFY(!again.events.contains("AuthenticationWarningDisplayed"));
        QCOMPARE(prompts.records.size(), 1);
    }

    void certificateRejected()
    {
        QTemporaryDir config;
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::Reject;
        Session session(prompts, config.path(), m_server.port());
        QVERIFY(session.control.Connect());
        QTRY_VERIFY_WITH_TIMEOUT(session.disconnected(), ConnectTimeout);
        QCOMPARE(session.events, (QStringList{"Connecting", "AuthenticationWarningDisplayed",
                                              "AuthenticationWarningDismissed", "Disconnected(1)"}));
        QFile store(config.filePath(QStringLiteral("known_hosts2")));
        QVERIFY(!store.exists() || store.size() == 0);
    }

    void reportsTheServersDesktopSize()
    {
        QTemporaryDir config;
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::AcceptOnce;
        Session session(prompts, config.path(), m_server.port());
        session.control.Settings().DesktopWidth = 800;
        session.control.Settings().DesktopHeight = 600;
        QVERIFY(session.control.Connect());
        QTRY_VERIFY_WITH_TIMEOUT(session.connected() || session.disconnected(), ConnectTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(session.events.contains("RemoteDesktopSizeChange(1024,768)"), 5000);
        QCOMPARE(session.control.remoteDesktopSize(), QSize(1024, 768));
    }

    void closedPort()
    {
        QTemporaryDir config;
        ScriptedPrompts prompts;
        Session session(prompts, config.path(), RdpTestServer::closedPort());
        QVERIFY(session.control.Connect());
        QTRY_VERIFY_WITH_TIMEOUT(session.disconnected(), ConnectTimeout);
        QCOMPARE(session.events, (QStringList{"Connecting", "Disconnected(516)"}));
        QVERIFY(prompts.records.isEmpty());
    }

    // Smart sizing scales the remote desktop into the widget, and the frame fills its panel.
    void smartSizingInAFrame()
    {
        QTemporaryDir config;
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::AcceptOnce;
        Session session(prompts, config.path(), m_server.port());
        session.control.Settings().SmartSizing = true;
        session.control.resize(512, 384);
        QVERIFY(connectAndWait(session));
        QTRY_VERIFY_WITH_TIMEOUT(session.shows(128, 96, TopLeft), 10000);
        QVERIFY(session.shows(384, 96, TopRight));
        QVERIFY(session.shows(128, 288, BottomLeft));
        QVERIFY(session.shows(500, 375, BottomRight));
    }

    // "Fullscreen" twice returns the session to its place in the frame; in between, a desktop
    // larger than the screen is scaled to it.
    void fullScreenTwice()
    {
        QTemporaryDir config;
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::AcceptOnce;
        QWidget panel;
        panel.resize(800, 600);
        auto* frame = new TFrameRDP(FreeRdpClientControl::create(prompts), &panel);
        (new QVBoxLayout(&panel))->addWidget(frame);
        auto* control = qobject_cast<FreeRdpClientControl*>(frame->MsRdpClient());
        QVERIFY(control);
        control->Settings().Server = QStringLiteral("127.0.0.1");
        control->Settings().RDPPort = m_server.port();
        control->Settings().ConfigPath = config.path();
        QStringList events;
        connect(control, &TRdpClientControl::OnConnected, [&] { events << "Connected"; });
        connect(control, &TRdpClientControl::OnEnterFullScreenMode, [&] { events << "EnterFullScreenMode"; });
        connect(control, &TRdpClientControl::OnLeaveFullScreenMode, [&] { events << "LeaveFullScreenMode"; });
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(frame->Connect());
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("Connected"), ConnectTimeout);
        QCOMPARE(control->remoteDesktopSize(), QSize(1024, 768)); // the server's own size
        QTRY_COMPARE(control->size(), QSize(1024, 768));          // in a view that scrolls
        const QRect placed = control->geometry();
        frame->SetFullScreen(!frame->FullScreen());
        QVERIFY(frame->FullScreen());
        QCOMPARE(control->window(), frame->FullScreenWindow()); // a window of its own
        QVERIFY(control->window()->isFullScreen());
        // The server keeps its desktop, larger than the screen: full screen shows it whole, scaled,
        // without scrolling, and the middle of the screen is the middle of the desktop.
        auto* view = frame->findChild<QScrollArea*>("SessionView");
        QTRY_VERIFY(!view->horizontalScrollBar()->isVisible() && !view->verticalScrollBar()->isVisible());
        QTRY_COMPARE(control->size(), control->window()->size());
        QVERIFY(control->width() < 1024 || control->height() < 768);
        const QPointF middle = QRectF(control->rect()).center();
        QMouseEvent move(QEvent::MouseMove, middle, control->mapToGlobal(middle), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(control, &move);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.pointer(), QPoint(512, 384), 5000);
        frame->SetFullScreen(!frame->FullScreen());
        QVERIFY(!frame->FullScreen());
        QCOMPARE(control->window(), &panel);
        QCOMPARE(control->parentWidget(), frame->findChild<QScrollArea*>("SessionView")->viewport());
        QTRY_COMPARE(control->geometry(), placed);
        QCOMPARE(events, (QStringList{"Connected", "EnterFullScreenMode", "LeaveFullScreenMode"}));
    }

    // A server that takes the connection and then says nothing: our connection timeout ends the
    // attempt with "Connection timed out." and the control is free again.
    // A server that speaks NLA and takes one logon: the prompt comes with the domain of the
    // connection filled in; a wrong password is asked for once more and then ends the session with
    // "Logon failed."; Cancel ends it at once, also with automatic reconnection on.
    void nlaLogon_data()
    {
        using Answers = QList<std::optional<Prompts::Credentials>>;
        const Prompts::Credentials right{"alice", "LAB", "s3cret-Pa55"};
        const Prompts::Credentials wrong{"alice", "LAB", "not-the-one"};
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("end"); // the last event
        QTest::addColumn<QString>("fileUser");
        QTest::addColumn<QString>("fileDomain");
        QTest::newRow("right password") << Answers{right} << QStringList{"alice\\LAB"} << "Connected"
                                        << "alice"
                                        << "LAB";
        QTest::newRow("wrong twice") << Answers{wrong, wrong} << QStringList{"alice\\LAB", "alice\\LAB again"}
                                     << "Disconnected(2055)"
                                     << "alice"
                                     << "LAB";
        QTest::newRow("wrong, then right")
            << Answers{wrong, right} << QStringList{"alice\\LAB", "alice\\LAB again"} << "Connected"
            << "alice"
            << "LAB";
        QTest::newRow("cancelled") << Answers{std::nullopt} << QStringList{"alice\\LAB"} << "Disconnected(1)"
                                   << "alice"
                                   << "LAB";
        // Files made by the Windows client keep the domain in the user name; so may the answer.
        QTest::newRow("domain in the file's user name")
            << Answers{Prompts::Credentials{"LAB\\alice", "", "s3cret-Pa55"}} << QStringList{"alice\\LAB"}
            << "Connected"
            << "LAB\\alice"
            << "";
    }
    void nlaLogon()
    {
        QFETCH(QList<std::optional<Prompts::Credentials>>, answers);
        QFETCH(QStringList, prompts);
        QFETCH(QString, end);
        QFETCH(QString, fileUser);
        QFETCH(QString, fileDomain);
        if (!m_nlaServer) {
            m_nlaServer = std::make_unique<RdpTestServer>();
            QString error;
            QVERIFY2(m_nlaServer->requireLogon("alice", "LAB", "s3cret-Pa55", &error), qPrintable(error));
            QVERIFY2(m_nlaServer->start(knownPicture(), &error), qPrintable(error));
        }
        QTemporaryDir config;
        ScriptedPrompts asked;
        asked.certificateAnswers << Prompts::CertificateAnswer::AcceptOnce;
        asked.credentialAnswers = answers;
        Session session(asked, config.path(), m_nlaServer->port());
        session.control.Settings().UserName = fileUser;
        session.control.Settings().Domain = fileDomain;
        session.control.Settings().EnableAutoReconnect = true;
        QVERIFY(session.control.Connect());
        QTRY_VERIFY_WITH_TIMEOUT(session.connected() || session.disconnected(), ConnectTimeout);
        QTest::qWait(500); // nothing more may follow
        QCOMPARE(session.events.last(), end);
        QStringList shown;
        for (const ScriptedPrompts::Record& record : asked.records)
            if (record.kind == "credentials")
                shown << record.text;
        QCOMPARE(shown, prompts);
        // "Accept once" holds for the whole session, its second logon included.
        QCOMPARE(std::count_if(asked.records.cbegin(), asked.records.cend(),
                               [](const ScriptedPrompts::Record& r) { return r.kind == "certificate"; }),
                 1);
        if (session.connected()) {
            session.control.Disconnect();
            QTRY_VERIFY_WITH_TIMEOUT(session.disconnected(), 10000);
        }
    }

    // A server on the old RDP security layer has no certificate to prove who it is: the
    // authentication level decides, before any logon goes out. 1 refuses with a reason that says
    // why, 2 asks (Connect / Don't connect), 0 connects.
    void unverifiedServerByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("expected");
        const QStringList warned{"Connecting", "AuthenticationWarningDisplayed",
                                 "AuthenticationWarningDismissed"};
        QTest::newRow("0 connects") << 0 << QList<bool>{} << QStringList{"Connecting", "Connected"};
        QTest::newRow("1 refuses")
            << 1 << QList<bool>{}
            << QStringList{"Connecting",
                           QStringLiteral("Disconnected(%1)").arg(DisconnectReasonIdentityNotVerified)};
        QTest::newRow("2, Connect") << 2 << QList<bool>{true} << warned + QStringList{"Connected"};
        QTest::newRow("2, Don't connect")
            << 2 << QList<bool>{false} << warned + QStringList{"Disconnected(1)"};
    }
    void unverifiedServerByLevel()
    {
        QFETCH(int, level);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, expected);
        if (!m_rdpSecurityServer) {
            m_rdpSecurityServer = std::make_unique<RdpTestServer>();
            m_rdpSecurityServer->useRdpSecurity();
            QString error;
            QVERIFY2(m_rdpSecurityServer->start(knownPicture(), &error), qPrintable(error));
        }
        QTemporaryDir config;
        ScriptedPrompts asked;
        asked.unverifiedAnswers = answers;
        Session session(asked, config.path(), m_rdpSecurityServer->port());
        session.control.Settings().AuthenticationLevel = level;
        QVERIFY(session.control.Connect());
        QTRY_VERIFY_WITH_TIMEOUT(session.connected() || session.disconnected(), ConnectTimeout);
        QTest::qWait(300); // nothing more may follow
        QVERIFY2(session.events == expected,
                 qPrintable(session.events.join(' ') + '\n' + m_rdpSecurityServer->log()));
        QStringList kinds;
        for (const ScriptedPrompts::Record& record : asked.records)
            kinds << record.kind;
        QCOMPARE(kinds, level == 2 ? QStringList{"unverified"} : QStringList{});
        if (level == 2)
            QCOMPARE(asked.records.first().caption, QStringLiteral("127.0.0.1"));
        if (session.connected()) {
            QTRY_VERIFY_WITH_TIMEOUT(session.shows(256, 192, TopLeft), 10000);
            session.control.Disconnect();
            QTRY_VERIFY_WITH_TIMEOUT(session.disconnected(), 10000);
            QCOMPARE(session.disconnectReasons(), QStringList{"Disconnected(1)"});
        }
    }

    // "Trust always" with a trust store that cannot be written: the session goes on for this time,
    // and the user is told why the question will come again.
    void trustThatCannotBeStored()
    {
        QTemporaryDir config;
        QVERIFY(QDir(config.path()).mkdir(QStringLiteral("known_hosts2"))); // a folder in the file's place
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::Trust << Prompts::CertificateAnswer::Reject;
        {
            Session session(prompts, config.path(), m_server.port());
            QVERIFY(connectAndWait(session));
            QTRY_COMPARE_WITH_TIMEOUT(prompts.records.size(), 2, 5000);
            QCOMPARE(prompts.records[1].kind, QStringLiteral("trust not stored"));
            QCOMPARE(prompts.records[1].caption, QStringLiteral("127.0.0.1"));
            QVERIFY2(prompts.records[1].text.contains(QStringLiteral("known_hosts2")),
                     qPrintable(prompts.records[1].text));
            session.control.Disconnect();
            QTRY_VERIFY_WITH_TIMEOUT(session.disconnected(), 10000);
        }
        Session again(prompts, config.path(), m_server.port());
        QVERIFY(again.control.Connect());
        QTRY_VERIFY_WITH_TIMEOUT(again.disconnected(), ConnectTimeout);
        QCOMPARE(prompts.records.size(), 3);
        QCOMPARE(prompts.records[2].kind, QStringLiteral("certificate"));
    }

    // Quitting with a session open or opening: the window goes at once, and every session worker
    // ends in time for the engine's libraries to be torn down after main (the program would leave
    // at once otherwise). A worker blocked in a read of a silent server ends when that server lets
    // go: the window's thread never reaches into the engine. Repeated, as a race would not show
    // every time.
    void quitWithSessionsOpen_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("connecting to a silent server") << true;
        QTest::newRow("connected to the test server") << false;
    }
    void quitWithSessionsOpen()
    {
        QFETCH(bool, silent);
        for (int round = 0; round < 3; ++round) {
            QTcpServer silentServer;
            QVERIFY(silentServer.listen(QHostAddress::LocalHost));
            const quint16 port = silent ? silentServer.serverPort() : m_server.port();
            QTemporaryDir start;
            TQVAppInfo::SetStartDirOverride(start.path());
            QVERIFY(QDir().mkpath(start.filePath("Connections")));
            QFile file(start.filePath("Connections/web.rdp"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("full address:s:127.0.0.1:%1\r\n").arg(port).toUtf8());
            file.close();
            ScriptedPrompts prompts;
            prompts.certificateAnswers << Prompts::CertificateAnswer::AcceptOnce;
            RecordingShell shell;
            {
                TFormMain window(prompts, shell);
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                TQVRDElement* web = window.catalogue().Elements().Items(0);
                window.findChild<SessionController*>()->connectSelected();
                QVERIFY(web->Connecting);
                if (silent)
                    QTRY_VERIFY_WITH_TIMEOUT(silentServer.hasPendingConnections(), 5000);
                else
                    QTRY_VERIFY_WITH_TIMEOUT(web->Connected, ConnectTimeout);
                QElapsedTimer closing;
                closing.start();
                window.CloseForTermination();
                QVERIFY2(closing.elapsed() < 1000, "closing must not wait for the network");
            }
            delete silentServer.nextPendingConnection();
            silentServer.close();
            QVERIFY(FreeRdpClientControl::JoinEndingSessions(std::chrono::seconds(3)));
            TQVAppInfo::SetStartDirOverride(QString());
        }
    }

    void silentServerTimesOut()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QTemporaryDir config;
        ScriptedPrompts prompts;
        SessionManager sessions(prompts);
        TQVRDElement element(config.filePath("silent.rdp"));
        element.RDPFile->FullAddress = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        QStringList events;
        element.OnSessionEvent = [&](TQVRDElement*, SessionEvent event, int value) {
            events << SessionEventName(event) + (value == -1 ? QString() : QStringLiteral("(%1)").arg(value));
        };
        QWidget page;
        TFrameRDP* frame = sessions.Open(&element, &page);
        QVERIFY(frame);
        TRdpClientControl* control = frame->MsRdpClient();
        control->Settings().ConfigPath = config.path();
        control->Settings().overallConnectionTimeout = 2;
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(sessions.Connect(&element));
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 5000);
        std::unique_ptr<QTcpSocket> peer(silent.nextPendingConnection());
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("Disconnected(264)"), 20000);
        QCOMPARE(events.first(), QString("Connecting"));
        QCOMPARE(events.filter("Disconnected").size(), 1);
        QVERIFY(elapsed.elapsed() >= 1900);
        QCOMPARE(control->state(), TRdpClientControl::State::Idle);
        // The engine given up on is blocked in a read that only the network can end; this thread
        // never reaches into it. Once the server lets go, its worker ends too (the engine tries
        // again with the next security protocol while the port still takes connections).
        silent.close();
        peer->close();
        QVERIFY(FreeRdpClientControl::JoinEndingSessions(std::chrono::seconds(10)));
    }

    // Two sessions at once; one is closed (its control destroyed while connected) at the moment
    // the other receives a full repaint. The other goes on undisturbed.
    void twoSessionsOneClosed()
    {
        QTemporaryDir config;
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::Trust;
        auto first = std::make_unique<Session>(prompts, config.path(), m_server.port());
        Session second(prompts, config.path(), m_server.port());
        QVERIFY(connectAndWait(*first));
        QVERIFY(connectAndWait(second));
        QTRY_VERIFY_WITH_TIMEOUT(second.shows(768, 576, BottomRight), 10000);
        second.control.hide(); // suppresses output; showing it again asks the server for a full frame
        second.control.show();
        QElapsedTimer closing;
        closing.start();
        first.reset();
        QVERIFY2(closing.elapsed() < 1000, "closing a session must not wait for the network");
        QTest::qWait(500);
        QCOMPARE(second.control.state(), TRdpClientControl::State::Connected);
        QVERIFY(second.shows(256, 192, TopLeft));
        second.control.Disconnect();
        QTRY_VERIFY_WITH_TIMEOUT(second.disconnected(), 10000);
        QCOMPARE(second.disconnectReasons(), QStringList{"Disconnected(1)"});
    }

    // Connect and disconnect over and over on one control, sometimes before the connection is
    // up; every round ends with reason 1 and the control is ready for the next one.
    void connectDisconnectCycles()
    {
        QTemporaryDir config;
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::Trust;
        Session session(prompts, config.path(), m_server.port());
        for (int round = 0; round < 20; ++round) {
            session.events.clear();
            const bool early = round % 5 == 4;
            QVERIFY(session.control.Connect());
            if (!early)
                QTRY_VERIFY_WITH_TIMEOUT(session.connected(), ConnectTimeout);
            session.control.Disconnect();
            QTRY_VERIFY_WITH_TIMEOUT(session.disconnected(), 10000);
            QCOMPARE(session.disconnectReasons(), QStringList{"Disconnected(1)"});
            QCOMPARE(session.control.state(), TRdpClientControl::State::Idle);
        }
    }

    void serverKilled()
    {
        QTemporaryDir config;
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::Trust;
        Session session(prompts, config.path(), m_server.port());
        QVERIFY(connectAndWait(session));
        m_server.killServer();
        QTRY_VERIFY_WITH_TIMEOUT(session.disconnected(), 10000);
        QCOMPARE(session.events.last(), "Disconnected(2308)");
        QString error;
        QVERIFY2(m_server.restartServer(&error), qPrintable(error));
    }

    // With auto-reconnect on, a server that comes back picks the session up again.
    void autoReconnect()
    {
        QTemporaryDir config;
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::Trust;
        Session session(prompts, config.path(), m_server.port());
        session.control.Settings().EnableAutoReconnect = true;
        session.control.Settings().AutoReconnectMaxRetries = 5;
        QVERIFY(connectAndWait(session));
        m_server.killServer();
        QTRY_VERIFY_WITH_TIMEOUT(session.events.contains("AutoReconnecting(2308)"), 10000);
        QString error;
        QVERIFY2(m_server.restartServer(&error), qPrintable(error));
        QTest::qWait(3000);
        QVERIFY2(!session.disconnected(), qPrintable(session.events.join(' ')));
        QCOMPARE(session.control.state(), TRdpClientControl::State::Connected);
        // An attempt that reaches the server while it is still starting fails, and the next one
        // comes two seconds later: allow a few of them.
        // The picture stays while it reconnects: wait for the new connection itself.
        QTRY_VERIFY_WITH_TIMEOUT(session.events.contains("Reconnected"), ConnectTimeout);
        QVERIFY2(!session.disconnected(), qPrintable(session.events.join(' ')));
        QTRY_VERIFY_WITH_TIMEOUT(session.shows(256, 576, BottomLeft), ConnectTimeout);
    }

    // A desktop larger than its tab scrolls, and the remote pointer reaches its last pixel. This
    // server offers no display control channel: with the desktop set to follow the tab, a smaller
    // tab leaves the desktop as it is, and the view scrolls.
    void largerDesktopScrollsToEveryPixel()
    {
        QTemporaryDir config;
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::AcceptOnce;
        QWidget panel;
        panel.resize(819, 604);
        auto* frame = new TFrameRDP(FreeRdpClientControl::create(prompts), &panel);
        auto* layout = new QVBoxLayout(&panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        auto* control = qobject_cast<FreeRdpClientControl*>(frame->MsRdpClient());
        QVERIFY(control);
        control->Settings().Server = QStringLiteral("127.0.0.1");
        control->Settings().RDPPort = m_server.port();
        control->Settings().ConfigPath = config.path();
        control->Settings().DesktopWidth = 815;
        control->Settings().DesktopHeight = 600;
        control->Settings().DynamicResolution = true;
        bool connected = false;
        connect(control, &TRdpClientControl::OnConnected, [&] { connected = true; });
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(frame->Connect());
        QTRY_VERIFY_WITH_TIMEOUT(connected, ConnectTimeout);
        QCOMPARE(control->remoteDesktopSize(), QSize(1024, 768)); // the server keeps its own size
        auto* view = frame->findChild<QScrollArea*>("SessionView");
        QTRY_VERIFY(view->horizontalScrollBar()->isVisible() && view->verticalScrollBar()->isVisible());
        panel.resize(700, 500);
        QTest::qWait(TFrameRDP::FitDelay + 300);
        QCOMPARE(control->remoteDesktopSize(), QSize(1024, 768));

        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        const QPoint corner = control->mapFrom(view->viewport(), view->viewport()->rect().bottomRight());
        QCOMPARE(corner, QPoint(1023, 767));
        QMouseEvent move(QEvent::MouseMove, QPointF(corner) + QPointF(0.5, 0.5),
                         QPointF(control->mapToGlobal(corner)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(control, &move);
        // The server moves its own pointer where ours points.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.pointer(), QPoint(1023, 767), 5000);
        frame->Disconnect();
    }

    // A server that offers display control: with the desktop set to follow the tab, resizing the
    // tab asks the server once, after the size settled, for the space of the view, and the desktop
    // takes that size without scroll bars.
    void displayControlFollowsTheTab()
    {
        DisplayControlServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QTemporaryDir config;
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::AcceptOnce;
        QWidget panel;
        panel.resize(818, 604); // a view of 814 x 600: display control takes even widths
        auto* frame = new TFrameRDP(FreeRdpClientControl::create(prompts), &panel);
        auto* layout = new QVBoxLayout(&panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        auto* control = qobject_cast<FreeRdpClientControl*>(frame->MsRdpClient());
        QVERIFY(control);
        control->Settings().Server = QStringLiteral("127.0.0.1");
        control->Settings().RDPPort = server.port();
        control->Settings().ConfigPath = config.path();
        control->Settings().DesktopWidth = 814;
        control->Settings().DesktopHeight = 600;
        control->Settings().DynamicResolution = true;
        control->Settings().EnableAutoReconnect = false;
        QStringList events;
        connect(control, &TRdpClientControl::OnConnected, [&] { events << "Connected"; });
        connect(control, &TRdpClientControl::OnDisconnected,
                [&](int reason) { events << QStringLiteral("Disconnected(%1)").arg(reason); });
        connect(control, &TRdpClientControl::OnRemoteDesktopSizeChange, [&](int w, int h) {
            events << QStringLiteral("RemoteDesktopSizeChange(%1,%2)").arg(w).arg(h);
        });
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(frame->Connect());
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("Connected") || !events.filter("Disconnected").isEmpty(),
                                 ConnectTimeout);
        QVERIFY2(events.contains("Connected"), qPrintable(events.join(' ')));
        QCOMPARE(control->remoteDesktopSize(), QSize(814, 600));
        auto* view = frame->findChild<QScrollArea*>("SessionView");
        QVERIFY(!view->horizontalScrollBar()->isVisible());

        for (int width : {760, 700, 664}) {
            panel.resize(width, 504);
            QTest::qWait(30);
        }
        QTRY_VERIFY_WITH_TIMEOUT(control->remoteDesktopSize() == QSize(660, 500), 10000);
        QVERIFY(events.contains("RemoteDesktopSizeChange(660,500)"));
        QCOMPARE(server.layouts(), QList<QSize>{QSize(660, 500)});
        QTRY_VERIFY(!view->horizontalScrollBar()->isVisible() && !view->verticalScrollBar()->isVisible());
        // The layout's width is even.
        panel.resize(705, 504);
        QTRY_VERIFY_WITH_TIMEOUT(control->remoteDesktopSize() == QSize(700, 500), 10000);
        QCOMPARE(server.layouts().last(), QSize(700, 500));
        frame->Disconnect();
        QTRY_VERIFY_WITH_TIMEOUT(!events.filter("Disconnected").isEmpty(), 10000);
    }

private:
    RdpTestServer m_server;
    std::unique_ptr<RdpTestServer> m_nlaServer;         // started by the first test that needs it
    std::unique_ptr<RdpTestServer> m_rdpSecurityServer; // likewise
};

int main(int argc, char** argv)
{
    if (const int code = RdpTestServer::runPictureClient(argc, argv); code >= 0)
        return code;
    QApplication app(argc, argv);
    TestRdpE2E test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rdp_e2e.moc"
