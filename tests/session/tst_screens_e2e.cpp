// End to end on loopback: what the FreeRDP control announces on a high-resolution desktop of two
// screens (offscreen screens of device pixels, shown at twice the size), as the in-process server
// receives it: the desktop in device pixels with its scale factors, display-control resizes with
// the same factors, and the monitors of a full-screen session on several screens.
#include "DisplayControlServer.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "model/TRDPFile.h"
#include "session/FreeRdpClientControl.h"
#include "session/TFrameRDP.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int ConnectTimeout = 20000;

// Two screens side by side, in device pixels: 1600 x 1200 (the primary) and 1280 x 960.
const QRect PrimaryDevice(0, 0, 1600, 1200);
const QRect SecondDevice(1600, 0, 1280, 960);
// Both in the window system's coordinates, where Qt keeps each screen's origin in device pixels.
const QRect BothScreens = QRect(0, 0, 800, 600) | QRect(1600, 0, 640, 480);

} // namespace

class TestScreens : public QObject
{
    Q_OBJECT

    DisplayControlServer m_server;

    // A frame in a panel of the given logical size, set up for the test server.
    struct Session
    {
        Session(SessionPrompts& prompts, quint16 port, QSize panelSize)
        {
            panel.resize(panelSize);
            frame = new TFrameRDP(FreeRdpClientControl::create(prompts), &panel);
            auto* layout = new QVBoxLayout(&panel);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(frame);
            control = qobject_cast<FreeRdpClientControl*>(frame->MsRdpClient());
            TRdpClientSettings& s = control->Settings();
            s.Server = u"127.0.0.1"_s;
            s.RDPPort = port;
            s.ConfigPath = config.path();
            s.EnableAutoReconnect = false;
            s.AudioRedirectionMode = 2;
            QObject::connect(control, &TRdpClientControl::OnConnected, [this] { events << u"Connected"_s; });
            QObject::connect(control, &TRdpClientControl::OnDisconnected,
                             [this](int reason) { events << u"Disconnected(%1)"_s.arg(reason); });
            panel.show();
        }
        bool connect()
        {
            return frame->Connect() && QTest::qWaitFor([&] { return events.size() > 0; }, ConnectTimeout) &&
                   events.contains(u"Connected"_s);
        }
        void disconnect()
        {
            frame->Disconnect();
            if (!QTest::qWaitFor([&] { return !events.filter(u"Disconnected"_s).isEmpty(); }, 10000))
                qWarning("the session did not report its end");
        }

        QTemporaryDir config;
        QWidget panel;
        TFrameRDP* frame = nullptr;
        FreeRdpClientControl* control = nullptr;
        QStringList events;
    };

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 600));
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }

    // The desktop comes in device pixels with the factors of a ratio of 2, and so does a resize
    // that follows the tab.
    void highResolutionDesktop()
    {
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::AcceptOnce;
        Session session(prompts, m_server.port(), QSize(418, 304)); // a view of 414 x 300
        TRdpClientSettings& s = session.control->Settings();
        s.DesktopWidth = 414;
        s.DesktopHeight = 300;
        s.DynamicResolution = true;
        QVERIFY(QTest::qWaitForWindowExposed(&session.panel));
        QVERIFY2(session.connect(), qPrintable(session.events.join(u' ')));
        const DisplayControlServer::Client client = m_server.clients().last();
        QCOMPARE(client.desktop, QSize(828, 600));
        QCOMPARE(client.desktopScaleFactor, 200u);
        QCOMPARE(client.deviceScaleFactor, 180u);
        QVERIFY(client.monitors.size() < 2);
        QCOMPARE(session.control->remoteDesktopSize(), QSize(828, 600));
        auto* view = session.frame->findChild<QScrollArea*>(u"SessionView"_s);
        QVERIFY(!view->horizontalScrollBar()->isVisible() && !view->verticalScrollBar()->isVisible());

        const qsizetype before = m_server.layouts().size();
        session.panel.resize(334, 254); // a view of 330 x 250
        QTRY_VERIFY_WITH_TIMEOUT(session.control->remoteDesktopSize() == QSize(660, 500), 10000);
        QCOMPARE(m_server.layouts().mid(before), QList<QSize>{QSize(660, 500)});
        QCOMPARE(m_server.layoutScales().last(), (QPair<quint32, quint32>(200, 180)));
        session.disconnect();
    }

    // Which monitors a full-screen session announces: every screen for "Full screen on all
    // monitors", the file's choice for "use multimon", none for one screen or a windowed session.
    void monitors_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("allMonitors");
        QTest::addColumn<QList<QRect>>("monitors");
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QRect>("fullScreenWindow"); // logical; empty: none or one screen's

        QTest::newRow("full screen on all monitors")
            << QByteArray("full address:s:x\r\n") << true << QList<QRect>{PrimaryDevice, SecondDevice}
            << QSize(2880, 1200) << BothScreens;
        QTest::newRow("the file's use multimon, full screen, both selected")
            << QByteArray("screen mode id:i:2\r\nuse multimon:i:1\r\nselectedmonitors:s:1,0\r\n") << false
            << QList<QRect>{PrimaryDevice, SecondDevice} << QSize(2880, 1200) << BothScreens;
        QTest::newRow("the file's use multimon, one screen selected: one monitor")
            << QByteArray("screen mode id:i:2\r\nuse multimon:i:1\r\nselectedmonitors:s:0\r\n") << false
            << QList<QRect>{} << QSize(1600, 1200) << QRect();
        QTest::newRow("use multimon in a window: one desktop")
            << QByteArray(
                   "screen mode id:i:1\r\nuse multimon:i:1\r\ndesktopwidth:i:640\r\ndesktopheight:i:480\r\n")
            << false << QList<QRect>{} << QSize(1280, 960) << QRect();
    }
    void monitors()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, allMonitors);
        QFETCH(QList<QRect>, monitors);
        QFETCH(QSize, desktop);
        QFETCH(QRect, fullScreenWindow);

        QTemporaryDir dir;
        const TRDPFile rdp(writeFile(dir, file, u"server.rdp"_s));
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::AcceptOnce;
        Session session(prompts, m_server.port(), QSize(400, 300));
        QVERIFY(session.frame->Configure(rdp));
        TRdpClientSettings& s = session.control->Settings();
        s.Server = u"127.0.0.1"_s;
        s.RDPPort = m_server.port();
        s.DynamicResolution = true; // as "Auto Expand" asks
        session.frame->SetFullScreenOnAllMonitors(allMonitors);
        QVERIFY(QTest::qWaitForWindowExposed(&session.panel));
        QVERIFY2(session.connect(), qPrintable(session.events.join(u' ')));

        const DisplayControlServer::Client client = m_server.clients().last();
        QCOMPARE(client.desktop, desktop);
        QCOMPARE(client.monitors.size() > 1 ? client.monitors : QList<QRect>{}, monitors);
        if (!monitors.isEmpty())
            QCOMPARE(client.primary, (QList<bool>{true, false}));
        if (!fullScreenWindow.isEmpty()) {
            QTRY_VERIFY(session.frame->FullScreenWindow());
            QCOMPARE(session.frame->FullScreenWindow()->geometry(), fullScreenWindow);
            // The view's size never replaces the monitors with one of its own.
            const qsizetype layouts = m_server.layouts().size();
            QTest::qWait(3 * TFrameRDP::FitDelay);
            QCOMPARE(m_server.layouts().size(), layouts);
        }
        session.disconnect();
    }
};

int main(int argc, char** argv)
{
    // Offscreen screens of device pixels, shown at twice the size.
    QTemporaryDir dir;
    const QString config = writeFile(dir,
                                     R"({"screens": [
        {"name": "primary", "x": 0, "y": 0, "width": 1600, "height": 1200, "logicalDpi": 96},
        {"name": "second", "x": 1600, "y": 0, "width": 1280, "height": 960, "logicalDpi": 96}]})",
                                     u"screens.json"_s);
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screens_e2e.moc"
