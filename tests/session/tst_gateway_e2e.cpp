// End to end through an RD Gateway: the FreeRDP control reaches freerdp-shadow-cli on loopback
// through the test gateway (tests/support/RdGatewayTestServer), both on 127.0.0.1.
#include "../app/StoreFixture.h"
#include "Children.h"
#include "RdGatewayTestServer.h"
#include "RdpTestServer.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "app/TFormMain.h"
#include "core/DisconnectReason.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "session/FreeRdpClientControl.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The colour the test server's picture is filled with in `initTestCase`; `showsPicture` compares
// the control's centre pixel against it.
const QColor Painted(0x33, 0x66, 0xCC);
// Milliseconds allowed for a connect attempt to report an outcome, in both `connectAndWait` and
// the main-window connect.
constexpr int ConnectTimeout = 30000;
using Answers = QList<std::optional<Prompts::Credentials>>;
using CertificateAnswers = QList<Prompts::CertificateAnswer>;

// Matches the logon the gateway is told to require in `initTestCase`. `WrongGatewayLogon` differs
// only in its password, so the gateway refuses it.
const Prompts::Credentials GatewayLogon{"gateuser", "LAB", "gate-Pa55"};
const Prompts::Credentials WrongGatewayLogon{"gateuser", "LAB", "not-the-one"};

// Allows each channel to differ by up to 12. For example, red 0x33 against 0x3F is a difference of
// 12 and passes, while 0x40 is 13 and fails.
bool similar(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 12 && qAbs(a.green() - b.green()) <= 12 &&
           qAbs(a.blue() - b.blue()) <= 12;
}

// A control whose file sends it through the gateway, with the events it reported.
struct Session
{
    // Fills the control's settings before `show`, and hooks both signals before any connect. The
    // gateway settings come only through `fileLines`; `Server` and `RDPPort` name the RDP server
    // behind the gateway.
    Session(SessionPrompts& prompts, const QString& configPath, quint16 serverPort,
            const QStringList& fileLines)
        : control(prompts)
    {
        control.resize(640, 480);
        TRdpClientSettings& s = control.Settings();
        s.Server = QStringLiteral("127.0.0.1");
        s.RDPPort = serverPort;
        s.UserName = QStringLiteral("gateuser");
        s.Domain = QStringLiteral("LAB");
        s.ConfigPath = configPath;
        s.DesktopWidth = 640;
        s.DesktopHeight = 480;
        // Keeps the event list to a single attempt, so `events.last()` is that attempt's outcome.
        s.EnableAutoReconnect = false;
        s.AudioRedirectionMode = 2;
        s.FileLines = fileLines;
        // Events are recorded as the same texts that `reason()` builds, so a test can compare
        // `events.last()` with `"Connected"` or with `reason(code)`.
        QObject::connect(&control, &TRdpClientControl::OnConnected, [this] { events << "Connected"; });
        QObject::connect(&control, &TRdpClientControl::OnDisconnected,
                         [this](int reason) { events << QStringLiteral("Disconnected(%1)").arg(reason); });
        control.show();
    }
    // An attempt counts as ended at its first outcome: `Connected`, or any `Disconnected(n)`.
    bool ended() const { return events.contains("Connected") || !events.filter("Disconnected").isEmpty(); }
    // Grabs the widget and samples (320, 240), the centre of the 640x480 control that the server's
    // picture should fill.
    bool showsPicture() { return similar(control.grab().toImage().pixelColor(320, 240), Painted); }
    void connectAndWait()
    {
        // `QVERIFY` returns from this helper only; the calling test then goes on. A failure is
        // still recorded.
        QVERIFY(control.Connect());
        QTRY_VERIFY_WITH_TIMEOUT(ended(), ConnectTimeout);
        // Gives a late `Disconnected` 300 ms to arrive after `Connected`, so that `events.last()`
        // shows it.
        QTest::qWait(300); // nothing more may follow
    }
    void disconnect()
    {
        // Only a session that connected and has not yet ended is disconnected; otherwise there is
        // nothing to wait for.
        if (!events.contains("Connected") || !events.filter("Disconnected").isEmpty())
            return;
        control.Disconnect();
        // Waits up to 10 s for the `Disconnected` event that follows `Disconnect()`.
        QTRY_VERIFY_WITH_TIMEOUT(!events.filter("Disconnected").isEmpty(), 10000);
    }

    // Built from the prompts passed to the constructor, so the test's `ScriptedPrompts` answers
    // and records every question the control asks.
    FreeRdpClientControl control;
    QStringList events;
};

// Keeps the order in which the prompts were shown. The kinds used here are `"credentials"`,
// `"certificate"` and `"gateway message"`.
QStringList recordsOf(const ScriptedPrompts& prompts, const QString& kind)
{
    QStringList texts;
    for (const ScriptedPrompts::Record& record : prompts.records)
        if (record.kind == kind)
            texts << record.text;
    return texts;
}

// Builds the same text as the `OnDisconnected` handler in `Session`. For example, code 7 gives
// `"Disconnected(7)"`.
QString reason(int code)
{
    return QStringLiteral("Disconnected(%1)").arg(code);
}

} // namespace

// One picture server and one gateway are shared by every case. `initTestCase` starts them once,
// and `init` resets the gateway's options and target before each case, because some cases point it
// elsewhere.
class TestGatewayE2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fails the whole run at once, naming the programs that either server lacks.
        for (const QString& missing :
             {RdpTestServer::missingPrograms(), RdGatewayTestServer::missingPrograms()})
            QVERIFY2(missing.isEmpty(), qPrintable("the gateway tests need " + missing));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Painted);
        QString error;
        QVERIFY2(m_server.start(picture, &error), qPrintable(error));
        // The logon is set before the gateway starts and is the same one that `GatewayLogon`
        // answers with.
        QVERIFY2(m_gateway.requireLogon("gateuser", "LAB", "gate-Pa55", &error), qPrintable(error));
        // The gateway forwards tunnels to the picture server unless a case retargets it.
        QVERIFY2(m_gateway.start("127.0.0.1", m_server.port(), &error), qPrintable(error));
    }
    void init()
    {
        m_gateway.forget();
        m_gateway.setOptions({});
        // Undoes the retargeting done by `serverCredentialsForBoth` and
        // `serverBehindTheGatewayDown`.
        m_gateway.setTarget("127.0.0.1", m_server.port());
    }

    // The logon ways and both transports. A refused password is asked for once more, then the
    // gateway's refusal is the reason; a refused token is the reason at once; Cancel ends quietly.
    void throughTheGateway_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("websocket");
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("user"); // the logon the gateway saw, for a tunnel that opened
        // The prompt texts for the gateway logon: user and domain, with `"again"` added on the
        // second asking.
        const QString asked = "gateuser\\LAB [gateway]";
        const QString askedAgain = "gateuser\\LAB again [gateway]";
        // With a token there is no credential prompt, and the gateway reports the tunnel's user as
        // `"PAA"`.
        QTest::newRow("PAA over websocket")
            << "good-token" << true << Answers{} << QStringList{} << "Connected"
            << "PAA";
        QTest::newRow("NTLM over websocket")
            << "" << true << Answers{GatewayLogon} << QStringList{asked} << "Connected"
            << "LAB\\gateuser";
        QTest::newRow("NTLM, legacy transport")
            << "" << false << Answers{GatewayLogon} << QStringList{asked} << "Connected"
            << "LAB\\gateuser";
        // The first answer is refused and the second, right one opens the tunnel, so both prompts
        // are recorded.
        QTest::newRow("wrong password, then right") << "" << true << Answers{WrongGatewayLogon, GatewayLogon}
                                                    << QStringList{asked, askedAgain} << "Connected"
                                                    << "LAB\\gateuser";
        // After a second refused answer there is no third prompt; the attempt ends with the
        // gateway logon failure.
        QTest::newRow("wrong password twice")
            << "" << true << Answers{WrongGatewayLogon, WrongGatewayLogon} << QStringList{asked, askedAgain}
            << reason(DisconnectReasonGatewayLogonFailed) << "";
        QTest::newRow("wrong token") << "bad-token" << true << Answers{} << QStringList{}
                                     << reason(DisconnectReasonGatewayLogonFailed) << "";
        // A `nullopt` answer stands for Cancel. The attempt ends as a local disconnect.
        QTest::newRow("logon cancelled") << "" << true << Answers{std::nullopt} << QStringList{asked}
                                         << reason(DisconnectReasonLocal) << "";
    }
    void throughTheGateway()
    {
        QFETCH(QString, token);
        QFETCH(bool, websocket);
        QFETCH(Answers, answers);
        QFETCH(QStringList, prompts);
        QFETCH(QString, end);
        QFETCH(QString, user);
        RdGatewayTestServer::Options options;
        // The gateway accepts `"good-token"` in every row. Only the `"bad-token"` row sends a
        // token it refuses; rows with no token must log on with credentials.
        options.accessToken = "good-token";
        options.websocket = websocket;
        m_gateway.setOptions(options);
        QStringList lines = gatewayLines(1);
        // An empty token adds no `gatewayaccesstoken` line, which leaves the credential logon.
        if (!token.isEmpty())
            lines << "gatewayaccesstoken:s:" + token;
        QTemporaryDir config;
        ScriptedPrompts asked;
        asked.credentialAnswers = answers;
        // Two answers: one for the gateway's certificate and one for the server's, reached through
        // the tunnel.
        asked.certificateAnswers = {Prompts::CertificateAnswer::AcceptOnce,
                                    Prompts::CertificateAnswer::AcceptOnce};
        Session session(asked, config.path(), m_server.port(), lines);
        session.connectAndWait();
        QCOMPARE(session.events.last(), end);
        QCOMPARE(recordsOf(asked, "credentials"), prompts);
        // The gateway's certificate first, marked as the gateway's, once however often it logs on.
        const QStringList certificates = recordsOf(asked, "certificate");
        QVERIFY(!certificates.isEmpty());
        QVERIFY2(certificates.first().endsWith("[gateway]"), qPrintable(certificates.join(", ")));
        // Exactly one gateway certificate prompt, even in rows where the logon is asked for twice.
        QCOMPARE(certificates.filter("[gateway]").size(), 1);
        if (end == "Connected") {
            checkTunnel(user, websocket ? "websocket" : "legacy");
            QTRY_VERIFY_WITH_TIMEOUT(session.showsPicture(), 10000);
            // Waits for the last tunnel to report that a keep-alive was answered.
            QTRY_VERIFY_WITH_TIMEOUT(m_gateway.tunnels().last().keepAliveAnswered, 5000);
        } else {
            // In the failing rows, no tunnel may have opened a channel to the server.
            for (const RdGatewayTestServer::Tunnel& tunnel : m_gateway.tunnels())
                QVERIFY(!tunnel.channelOpen);
        }
        session.disconnect();
    }

    // The gateway's certificate has an entry of its own in known_hosts2 under the gateway's port.
    void gatewayCertificate_data()
    {
        QTest::addColumn<Prompts::CertificateAnswer>("answer");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("askedAgain"); // at the next connect
        QTest::newRow("accepted once") << Prompts::CertificateAnswer::AcceptOnce << "Connected" << true;
        QTest::newRow("trusted always") << Prompts::CertificateAnswer::Trust << "Connected" << false;
        QTest::newRow("rejected") << Prompts::CertificateAnswer::Reject
                                  << reason(DisconnectReasonGatewayCertificateRejected) << true;
    }
    void gatewayCertificate()
    {
        QFETCH(Prompts::CertificateAnswer, answer);
        QFETCH(QString, end);
        QFETCH(bool, askedAgain);
        RdGatewayTestServer::Options options;
        options.accessToken = "good-token";
        m_gateway.setOptions(options);
        // Logs on with the token the gateway accepts, so only the certificate answer decides the
        // outcome.
        const QStringList lines = gatewayLines(1) << "gatewayaccesstoken:s:good-token";
        QTemporaryDir config;
        ScriptedPrompts asked;
        // The second answer, `Trust`, is for the server's certificate when the gateway is
        // accepted.
        asked.certificateAnswers = {answer, Prompts::CertificateAnswer::Trust};
        {
            // The inner scope destroys the first session before `known_hosts2` is read and before
            // the second session starts.
            Session session(asked, config.path(), m_server.port(), lines);
            session.connectAndWait();
            QCOMPARE(session.events.last(), end);
            QCOMPARE(recordsOf(asked, "certificate").filter("[gateway]").size(), 1);
            if (end == "Connected") {
                checkTunnel("PAA", "websocket");
                QTRY_VERIFY_WITH_TIMEOUT(session.showsPicture(), 10000);
            } else {
                // A rejected gateway certificate ends the attempt before any tunnel is recorded.
                QVERIFY(m_gateway.tunnels().isEmpty());
            }
            session.disconnect();
        }
        QFile knownHosts(config.filePath("known_hosts2"));
        QVERIFY(knownHosts.open(QIODevice::ReadOnly));
        const QByteArray stored = knownHosts.readAll();
        QCOMPARE(stored.contains(QStringLiteral("127.0.0.1 %1 ").arg(m_gateway.port()).toUtf8()),
                 !askedAgain);

        // Clears the records so that the second connect's counts start at zero. The config folder,
        // with its `known_hosts2`, is shared with the second session.
        asked.records.clear();
        // The gateway's, if asked again, and the server's, never seen after a rejected gateway.
        asked.certificateAnswers = {Prompts::CertificateAnswer::AcceptOnce,
                                    Prompts::CertificateAnswer::AcceptOnce};
        Session again(asked, config.path(), m_server.port(), lines);
        again.connectAndWait();
        QCOMPARE(again.events.last(), QString("Connected"));
        // The gateway's certificate is asked for again unless it was trusted.
        QCOMPARE(recordsOf(asked, "certificate").filter("[gateway]").size(), askedAgain ? 1 : 0);
        again.disconnect();
    }

    // A consent message must be accepted before the tunnel opens; a service message arrives with
    // the channel. Decline ends the attempt as the user's own choice.
    void gatewayMessages_data()
    {
        QTest::addColumn<bool>("consent");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("end");
        QTest::newRow("consent accepted") << true << true << "Connected";
        QTest::newRow("consent declined") << true << false << reason(DisconnectReasonLocal);
        QTest::newRow("service message accepted") << false << true << "Connected";
    }
    void gatewayMessages()
    {
        QFETCH(bool, consent);
        QFETCH(bool, accept);
        QFETCH(QString, end);
        RdGatewayTestServer::Options options;
        options.accessToken = "good-token";
        (consent ? options.consentMessage : options.serviceMessage) = "Authorised use only.";
        m_gateway.setOptions(options);
        QTemporaryDir config;
        ScriptedPrompts asked;
        asked.certificateAnswers = {Prompts::CertificateAnswer::AcceptOnce,
                                    Prompts::CertificateAnswer::AcceptOnce};
        // Gives one answer for the single gateway message prompt.
        asked.gatewayMessageAnswers = {accept};
        Session session(asked, config.path(), m_server.port(),
                        gatewayLines(1) << "gatewayaccesstoken:s:good-token");
        session.connectAndWait();
        QCOMPARE(session.events.last(), end);
        QCOMPARE(recordsOf(asked, "gateway message"),
                 QStringList{consent ? "Authorised use only. [consent]" : "Authorised use only."});
        if (accept) {
            checkTunnel("PAA", "websocket");
            QTRY_VERIFY_WITH_TIMEOUT(session.showsPicture(), 10000);
        } else {
            // A declined consent leaves either no tunnel or a last tunnel without an open channel.
            QVERIFY(m_gateway.tunnels().isEmpty() || !m_gateway.tunnels().last().channelOpen);
            // Only the gateway's certificate was asked for.
            QCOMPARE(recordsOf(asked, "certificate").size(), 1); // the server was never reached
        }
        session.disconnect();
    }

    // "Use my server credentials": one prompt, for the server, and its answer logs on to both.
    void serverCredentialsForBoth()
    {
        // A separate server that requires the same logon as the gateway, so one answer can serve
        // both.
        RdpTestServer nlaServer;
        QString error;
        QVERIFY2(nlaServer.requireLogon("gateuser", "LAB", "gate-Pa55", &error), qPrintable(error));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Painted);
        QVERIFY2(nlaServer.start(picture, &error), qPrintable(error));
        // The gateway now forwards to the server that requires a logon; `init` points it back for
        // the next case.
        m_gateway.setTarget("127.0.0.1", nlaServer.port());
        QTemporaryDir config;
        ScriptedPrompts asked;
        asked.credentialAnswers = {GatewayLogon};
        asked.certificateAnswers = {Prompts::CertificateAnswer::AcceptOnce,
                                    Prompts::CertificateAnswer::AcceptOnce};
        Session session(asked, config.path(), nlaServer.port(),
                        gatewayLines(1) << "promptcredentialonce:i:1");
        session.connectAndWait();
        QCOMPARE(session.events.last(), QString("Connected"));
        // One prompt, without the `"[gateway]"` suffix: the server's prompt, whose answer the
        // gateway also received.
        QCOMPARE(recordsOf(asked, "credentials"), QStringList{"gateuser\\LAB"});
        QCOMPARE(m_gateway.tunnels().size(), 1);
        QCOMPARE(m_gateway.tunnels().first().user, QString("LAB\\gateuser"));
        QCOMPARE(m_gateway.tunnels().first().target, QStringLiteral("127.0.0.1:%1").arg(nlaServer.port()));
        QTRY_VERIFY_WITH_TIMEOUT(session.showsPicture(), 10000);
        session.disconnect();
    }

    // "Detect": a server that answers directly is reached directly; the gateway sees nothing.
    void detectConnectsDirectly()
    {
        QTemporaryDir config;
        ScriptedPrompts asked;
        // One certificate answer is enough, since the gateway is never contacted.
        asked.certificateAnswers = {Prompts::CertificateAnswer::AcceptOnce};
        // Usage method 2 is the case named "Detect" in this test's heading.
        Session session(asked, config.path(), m_server.port(), gatewayLines(2));
        session.connectAndWait();
        QCOMPARE(session.events.last(), QString("Connected"));
        QTRY_VERIFY_WITH_TIMEOUT(session.showsPicture(), 10000);
        QVERIFY(m_gateway.tunnels().isEmpty());
        QCOMPARE(recordsOf(asked, "certificate").filter("[gateway]"), QStringList());
        session.disconnect();
    }

    // The gateway is up but the server behind it is not.
    void serverBehindTheGatewayDown()
    {
        // Both the gateway's target and the session's server port are set to this closed port.
        const quint16 closed = RdpTestServer::closedPort();
        m_gateway.setTarget("127.0.0.1", closed);
        RdGatewayTestServer::Options options;
        options.accessToken = "good-token";
        m_gateway.setOptions(options);
        QTemporaryDir config;
        ScriptedPrompts asked;
        asked.certificateAnswers = {Prompts::CertificateAnswer::AcceptOnce};
        Session session(asked, config.path(), closed, gatewayLines(1) << "gatewayaccesstoken:s:good-token");
        session.connectAndWait();
        QCOMPARE(session.events.last(), reason(DisconnectReasonGatewayTargetUnreachable));
        // The tunnel was requested, and aimed at the closed port, even though the server could not
        // be reached.
        QCOMPARE(m_gateway.tunnels().size(), 1);
        QCOMPARE(m_gateway.tunnels().first().target, QStringLiteral("127.0.0.1:%1").arg(closed));
        // Also pins the user-facing text for this reason.
        QCOMPARE(DisconnectReasonText(DisconnectReasonGatewayTargetUnreachable),
                 QString("The gateway could not reach the server."));
    }

    // A file the Windows client made for a gatewayed server is edited and saved here, connects
    // through the gateway with one logon for both, and keeps every line the program does not know.
    void windowsFileAfterEditAndSave()
    {
        StoreFixture fx;
        // Lines of the Windows client's that the program only passes on, each kept as it was.
        const QList<QByteArray> passedOn = {"gatewaycredentialssource:i:0\r\n", "drivestoredirect:s:\r\n",
                                            "alternate full address:s:127.0.0.1\r\n", "kdcproxyname:s:\r\n"};
        // True only if every `passedOn` line appears byte for byte, `\r\n` included.
        const auto keepsThem = [&passedOn](const QByteArray& bytes) {
            return std::ranges::all_of(passedOn,
                                       [&bytes](const QByteArray& line) { return bytes.contains(line); });
        };
        // Written with CRLF line ends; the lines the program only passes on come last.
        const QByteArray file = "screen mode id:i:1\r\n"
                                "desktopwidth:i:640\r\n"
                                "desktopheight:i:480\r\n"
                                "full address:s:127.0.0.1:" +
                                QByteArray::number(m_server.port()) +
                                "\r\n"
                                "username:s:gateuser\r\n"
                                "domain:s:LAB\r\n"
                                "gatewayhostname:s:127.0.0.1:" +
                                QByteArray::number(m_gateway.port()) +
                                "\r\n"
                                "gatewayusagemethod:i:1\r\n"
                                "gatewayprofileusagemethod:i:1\r\n"
                                "promptcredentialonce:i:1\r\n"
                                "audiomode:i:2\r\n" +
                                passedOn.join();
        fx.write("gated.rdp", file);
        ScriptedPrompts prompts;
        prompts.certificateAnswers = {Prompts::CertificateAnswer::AcceptOnce,
                                      Prompts::CertificateAnswer::AcceptOnce};
        prompts.credentialAnswers = {GatewayLogon};
        RecordingShell shell;
        TFormMain window(prompts, shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        // Selecting the node makes `"gated"` the element that is edited, saved and connected.
        tree->setCurrentItem(StoreFixture::node(tree, "gated"));
        TQVRDElement* element = window.GetSelectedElement();
        QVERIFY(element);
        auto* frame = child<TFrameServer>(window, "FrameServer");
        // Changing the description and saving rewrites the file. The checks then find the new text
        // there, with the passed-on lines intact.
        frame->EditDesc->setText("behind the gateway");
        child<QPushButton>(window, "BitBtnSaveConnSettings")->click();
        QFile saved(fx.path("gated.rdp"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray written = saved.readAll();
        QVERIFY2(written.contains("behind the gateway"), written.constData());
        QVERIFY2(keepsThem(written), written.constData());

        child<QAction>(window, "acServerConnect")->trigger();
        // The element's `Connected` flag, not a control's events, tells when the main window's
        // session is up.
        QTRY_VERIFY_WITH_TIMEOUT(element->Connected, ConnectTimeout);
        QCOMPARE(recordsOf(prompts, "credentials"), QStringList{"gateuser\\LAB"});
        // `init` set empty options, and the tunnel is expected over websocket with them.
        checkTunnel("LAB\\gateuser", "websocket");
        child<QAction>(window, "acServerDisconnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!element->Connected, 10000);
        // Re-reads the file after the session, checking that connecting and disconnecting did not
        // drop the passed-on lines.
        QVERIFY(saved.seek(0));
        QVERIFY(keepsThem(saved.readAll()));
    }

private:
    QStringList gatewayLines(int usage) const
    {
        return {QStringLiteral("gatewayhostname:s:127.0.0.1:%1").arg(m_gateway.port()),
                QStringLiteral("gatewayusagemethod:i:%1").arg(usage), "gatewayprofileusagemethod:i:1"};
    }
    // Checks the newest tunnel only. If there is none, the failure message carries the gateway's
    // log.
    void checkTunnel(const QString& user, const QString& transport)
    {
        QVERIFY2(!m_gateway.tunnels().isEmpty(), qPrintable(m_gateway.log()));
        const RdGatewayTestServer::Tunnel& tunnel = m_gateway.tunnels().last();
        QCOMPARE(tunnel.transport, transport);
        QCOMPARE(tunnel.user, user);
        QCOMPARE(tunnel.target, QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
        QVERIFY(tunnel.channelOpen);
        // More than 1000 bytes sent to the client shows that data flowed through the tunnel, not
        // just that it opened.
        QTRY_VERIFY_WITH_TIMEOUT(m_gateway.tunnels().last().bytesToClient > 1000, 10000);
    }

    RdpTestServer m_server;
    RdGatewayTestServer m_gateway;
};

int main(int argc, char** argv)
{
    // A non-negative result ends the process with that code before any `QApplication` exists; a
    // negative one goes on to run the tests.
    if (const int code = RdpTestServer::runPictureClient(argc, argv); code >= 0)
        return code;
    QApplication app(argc, argv);
    TestGatewayE2E test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gateway_e2e.moc"
