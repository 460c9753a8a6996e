/*
 * Exercises the RDP session frame with fake client controls created through a SessionManager. The
 * tests cover splitting a server name into host and port, copying an .rdp file into the control's
 * settings in a fixed order, placing the control in its panel and scroll view, and the connecting
 * and reconnecting notices. SessionManager::Open builds a TFrameRDP and its control inside a given
 * panel, and Connect starts the attempt. The fake control's report methods and emitted signals
 * then play the engine's side. The last test fires every session-event signal of TRdpClientControl
 * through the meta-object system and checks what reaches the element.
 */
#include "FakeRdpClientControl.h"
#include "ScriptedPrompts.h"
#include "session/SessionManager.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "session/TFrameRDP.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One session of a fake control in a panel of its own.
struct Session
{
    // Members are built in declaration order, so the fakes and prompts exist before the
    // SessionManager that takes them; the frame is opened only in the body, once every member is
    // ready.
    Session()
    {
        frame = sessions.Open(&element, &panel);
        // Open creates one fake control, and the first one made is this session's.
        control = fakes.created.first();
        // The address is set after Open; the notices below still read web01, not this address.
        element.RDPFile->FullAddress = QStringLiteral("10.0.0.5");
    }
    FakeRdpClientControl::Installation fakes;
    ScriptedPrompts prompts;
    SessionManager sessions{prompts, fakes.factory()};
    TQVRDElement element{QStringLiteral("/nonexistent/web01.rdp")};
    QWidget panel;
    TFrameRDP* frame = nullptr;
    FakeRdpClientControl* control = nullptr;
};

} // namespace

class TestFrameRDP : public QObject
{
    Q_OBJECT

private slots:
    void resolveEndpoint_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // ResolveEndpoint is given 3389 as the default, so every row without a usable port expects
        // 3389.
        QTest::newRow("name only") << "web01.example.com"
                                   << "web01.example.com" << 3389;
        QTest::newRow("name and port") << "web01:3390"
                                       << "web01" << 3390;
        // 70000 is not accepted as a port, so the text is not split at all and stays the host.
        QTest::newRow("port out of range stays in the name") << "web01:70000"
                                                             << "web01:70000" << 3389;
        // An unbracketed address with several colons is not split. Only the bracketed form carries
        // a port, and its brackets are dropped.
        QTest::newRow("IPv6 bare") << "fe80::1"
                                   << "fe80::1" << 3389;
        QTest::newRow("IPv6 bracketed with port") << "[fe80::1]:3391"
                                                  << "fe80::1" << 3391;
        QTest::newRow("IPv6 bracketed without port") << "[::1]"
                                                     << "::1" << 3389;
        QTest::newRow("blanks around") << "  10.0.0.5 "
                                       << "10.0.0.5" << 3389;
    }
    void resolveEndpoint()
    {
        QFETCH(QString, server);
        QFETCH(QString, host);
        QFETCH(int, port);
        const TRdpEndpoint endpoint = ResolveEndpoint(server, 3389);
        QCOMPARE(endpoint.host, host);
        QCOMPARE(endpoint.port, port);
    }

    void configureTakesTheFileInOrder()
    {
        FakeRdpClientControl::Installation fakes;
        ScriptedPrompts prompts;
        SessionManager sessions(prompts, fakes.factory());
        TQVRDElement element(QStringLiteral("/nonexistent/web01.rdp"));
        QWidget panel;
        TFrameRDP* frame = sessions.Open(&element, &panel);
        QVERIFY(frame);
        TRDPFile file(QStringLiteral("/nonexistent/web01.rdp"));
        file.AlternateShell = "notepad.exe";
        file.AudioMode = 2;
        file.AutoReconnectionEnabled = 0;
        file.BitmapCachePersistEnable = 0;
        file.Compression = 0;
        file.ConnectToConsole = 5; // any non-zero number is true
        file.DesktopHeight = 768;
        file.DesktopWidth = 1024;
        file.DisplayConnectionBar = 0;
        file.Domain = "CORP";
        file.FullAddress = "10.0.0.5";
        file.MaximizeShell = 0;
        file.Port = 3390;
        file.RedirectComPorts = 1;
        file.RedirectDrives = 0;
        file.RedirectPrinters = 1;
        file.RedirectSmartCards = 1;
        file.ScreenModeId = 2;
        file.ShellWorkingDirectory = "C:\\Temp";
        file.SmartSizing = 1;
        file.UserName = "admin";
        file.AuthenticationLevel = 0;
        file.RedirectClipboard = 0;
        file.RedirectPosDevices = 1;
        // Seeding failed with "x" shows that a successful Configure clears it instead of leaving
        // it alone.
        QString failed = "x";
        QVERIFY(frame->Configure(file, &failed));
        QVERIFY(failed.isEmpty());
        const TRdpClientSettings& s = frame->MsRdpClient()->Settings();
        // Several fields change name on the way: AlternateShell becomes StartProgram, Port becomes
        // RDPPort, RedirectComPorts becomes RedirectPorts and ShellWorkingDirectory becomes
        // WorkDir. Numeric flags such as ConnectToConsole 5 become bools.
        QCOMPARE(s.StartProgram, "notepad.exe");
        QCOMPARE(s.AudioRedirectionMode, 2);
        QCOMPARE(s.EnableAutoReconnect, false);
        QCOMPARE(s.BitmapPersistence, 0);
        QCOMPARE(s.Compress, 0);
        QCOMPARE(s.ConnectToServerConsole, true);
        QCOMPARE(s.DesktopHeight, 768);
        QCOMPARE(s.DesktopWidth, 1024);
        QCOMPARE(s.DisplayConnectionBar, false);
        QCOMPARE(s.Domain, "CORP");
        QCOMPARE(s.Server, "10.0.0.5");
        QCOMPARE(s.MaximizeShell, 0);
        QCOMPARE(s.RDPPort, 3390);
        QCOMPARE(s.RedirectPorts, true);
        QCOMPARE(s.RedirectDrives, false);
        QCOMPARE(s.RedirectPrinters, true);
        QCOMPARE(s.RedirectSmartCards, true);
        // FullScreen comes from ScreenModeId 2, which the next test checks mode by mode.
        QCOMPARE(s.FullScreen, true);
        QCOMPARE(s.WorkDir, "C:\\Temp");
        QCOMPARE(s.SmartSizing, true);
        QCOMPARE(s.UserName, "admin");
        QCOMPARE(s.AuthenticationLevel, 0);
        QCOMPARE(s.RedirectClipboard, false);
        QCOMPARE(s.RedirectPOSDevices, true);
    }

    void onlyScreenModeTwoIsFullScreen_data()
    {
        QTest::addColumn<int>("screenModeId");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("0 windowed") << 0 << false;
        QTest::newRow("1 windowed") << 1 << false;
        QTest::newRow("2 full screen") << 2 << true;
        QTest::newRow("3 windowed") << 3 << false;
    }
    void onlyScreenModeTwoIsFullScreen()
    {
        QFETCH(int, screenModeId);
        QFETCH(bool, fullScreen);
        TRDPFile file(QStringLiteral("/nonexistent/a.rdp"));
        file.ScreenModeId = screenModeId;
        TRdpClientSettings settings;
        // Seeding the opposite value shows that ApplyRDPFile writes FullScreen both ways, not only
        // to true.
        settings.FullScreen = !fullScreen;
        QVERIFY(ApplyRDPFile(file, settings).isEmpty());
        QCOMPARE(settings.FullScreen, fullScreen);
    }

    // A rejected value stops the configuration there: the steps before it stay in effect, the
    // ones after it are not applied.
    void rejectedValueStopsConfiguration_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::newRow("negative authentication level") << "AuthenticationLevel" << -1;
        QTest::newRow("port zero") << "RDPPort" << 0;
        QTest::newRow("port too high") << "RDPPort" << 65536;
        QTest::newRow("negative height") << "DesktopHeight" << -5;
        QTest::newRow("width beyond the engine") << "DesktopWidth" << 10000;
    }
    void rejectedValueStopsConfiguration()
    {
        QFETCH(QString, field);
        QFETCH(int, value);
        TRDPFile file(QStringLiteral("/nonexistent/a.rdp"));
        file.AlternateShell = "first step";
        file.RedirectPosDevices = 1; // the last step
        if (field == "AuthenticationLevel")
            file.AuthenticationLevel = value;
        else if (field == "RDPPort")
            file.Port = value;
        else if (field == "DesktopHeight")
            file.DesktopHeight = value;
        else
            file.DesktopWidth = value;
        TRdpClientSettings settings;
        // ApplyRDPFile returns the name of the settings field it rejected, for example "RDPPort"
        // for a file port of 0, and an empty string on success.
        QCOMPARE(ApplyRDPFile(file, settings), field);
        // The first step's value is kept while the last step's field stays false, so the rejection
        // stopped the run partway through.
        QCOMPARE(settings.StartProgram, "first step");
        QCOMPARE(settings.RedirectPOSDevices, false);
    }

    void frameFillsItsPanel()
    {
        FakeRdpClientControl::Installation fakes;
        ScriptedPrompts prompts;
        SessionManager sessions(prompts, fakes.factory());
        TQVRDElement element(QStringLiteral("/nonexistent/web01.rdp"));
        QWidget panel;
        panel.resize(400, 300);
        TFrameRDP* frame = sessions.Open(&element, &panel);
        QVERIFY(frame);
        QCOMPARE(sessions.Frame(&element), frame);
        QCOMPARE(frame->objectName(), "FrameRDP");
        QCOMPARE(fakes.created.size(), 1);
        QCOMPARE(frame->MsRdpClient(), fakes.created.first().data());
        // The control is placed under the panel with the object name MsRdpClient.
        QCOMPARE(panel.findChild<TRdpClientControl*>("MsRdpClient"), frame->MsRdpClient());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The frame covers the whole panel, and the control sits inside it 2 pixels in from every
        // side.
        QCOMPARE(frame->geometry(), panel.rect());
        QCOMPARE(QRect(frame->MsRdpClient()->mapTo(frame, QPoint(0, 0)), frame->MsRdpClient()->size()),
                 frame->rect().adjusted(2, 2, -2, -2));
    }

    // Without smart sizing a desktop larger than the tab scrolls; with it, it is scaled and never
    // scrolls.
    void largerDesktopScrolls_data()
    {
        QTest::addColumn<bool>("smartSizing");
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("larger, scrolled") << false << QSize(1024, 768) << true;
        QTest::newRow("smaller, no scroll bars") << false << QSize(320, 200) << false;
        QTest::newRow("larger, smart sizing") << true << QSize(1024, 768) << false;
    }
    void largerDesktopScrolls()
    {
        QFETCH(bool, smartSizing);
        QFETCH(QSize, desktop);
        QFETCH(bool, scrolls);
        Session s;
        s.panel.resize(819, 604); // a view of 815 x 600
        s.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.panel));
        // SmartSizing is set on the element's file before Connect, which applies the file.
        s.element.RDPFile->SmartSizing = smartSizing ? 1 : 0;
        QVERIFY(s.sessions.Connect(&s.element));
        s.control->reportConnected(desktop);
        auto* view = s.panel.findChild<QScrollArea*>("SessionView");
        QVERIFY(view);
        // QTRY waits for the layout that follows reportConnected before reading whether the scroll
        // bars are visible.
        QTRY_COMPARE(view->horizontalScrollBar()->isVisible(), scrolls);
        QCOMPARE(view->verticalScrollBar()->isVisible(), scrolls);
        if (scrolls) {
            // Scrolled to the end, the control's last pixel is the desktop's last pixel.
            QCOMPARE(s.control->size(), desktop);
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            // With 1024x768 in an 815x600 view, scrolling to both maxima puts the viewport's
            // bottom-right corner on the control's pixel (1023, 767).
            const QPoint lastVisible = view->viewport()->rect().bottomRight();
            QCOMPARE(s.control->mapFrom(view->viewport(), lastVisible), QPoint(1023, 767));
        } else {
            // When nothing scrolls, the control takes the viewport's size: 320x200 grows to it,
            // and with smart sizing 1024x768 shrinks to it.
            QCOMPARE(s.control->size(), view->viewport()->size());
        }
        // A disconnect, here with 2308, removes the scroll bars even in the rows where they were
        // shown.
        s.control->reportDisconnected(2308);
        QTRY_VERIFY(!view->horizontalScrollBar()->isVisible());
    }

    // "Connecting to <name> …" with Cancel; Cancel ends the attempt as Disconnect does.
    void connectingNoticeCancels()
    {
        Session s;
        s.control->stuck = true; // the user does not wait for a slow engine
        s.panel.resize(640, 480);
        s.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.panel));
        auto* notice = s.panel.findChild<QWidget*>("SessionNotice");
        auto* text = s.panel.findChild<QLabel*>("SessionNoticeText");
        auto* cancel = s.panel.findChild<QPushButton*>("SessionCancel");
        QVERIFY(notice && text && cancel);
        QVERIFY(!notice->isVisible());
        // Connect returns true while the stuck control has not answered, and the notice shows at
        // once.
        QVERIFY(s.sessions.Connect(&s.element));
        QVERIFY(notice->isVisible());
        QCOMPARE(text->text(), QString::fromUtf8("Connecting to web01 \u2026"));
        QVERIFY(cancel->isVisible());
        QSignalSpy disconnected(s.control, &TRdpClientControl::OnDisconnected);
        // Cancel calls Disconnect once and abandons with reason 1, the local-disconnection reason.
        // OnDisconnected fires once, and the frame counts the attempt as a failed connect.
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(s.control->disconnectCalls, 1);
        QCOMPARE(s.control->abandonReasons, QList<int>{1});
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(!notice->isVisible());
        QVERIFY(s.frame->ConnectFailed());

        // A connect that gets through hides the notice and is no failure.
        s.control->stuck = false;
        // The same frame is reused. A connect that reached reportConnected leaves ConnectFailed
        // false after the next disconnect.
        QVERIFY(s.sessions.Connect(&s.element));
        QVERIFY(notice->isVisible());
        s.control->reportConnected();
        QVERIFY(!notice->isVisible());
        s.control->reportDisconnected(2308);
        QVERIFY(!s.frame->ConnectFailed());
    }

    // Automatic reconnection shows its attempt over the frozen picture until it succeeds or ends.
    void reconnectLineCountsAttempts()
    {
        Session s;
        s.panel.resize(640, 480);
        s.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.panel));
        auto* notice = s.panel.findChild<QWidget*>("SessionNotice");
        auto* text = s.panel.findChild<QLabel*>("SessionNoticeText");
        QVERIFY(s.sessions.Connect(&s.element));
        s.control->reportConnected();
        // Configuration sets 20 retries, which is the total shown in the attempt line.
        QCOMPARE(s.control->Settings().AutoReconnectMaxRetries, 20);
        // Each OnAutoReconnecting adds one to the attempt count; unlike the connecting notice,
        // this one keeps the Cancel button hidden.
        emit s.control->OnAutoReconnecting(2308);
        QVERIFY(notice->isVisible());
        QCOMPARE(text->text(), QString::fromUtf8("Reconnecting to web01 \u2026 attempt 1 of 20"));
        QVERIFY(!s.panel.findChild<QPushButton*>("SessionCancel")->isVisible());
        emit s.control->OnAutoReconnecting(2308);
        QCOMPARE(text->text(), QString::fromUtf8("Reconnecting to web01 \u2026 attempt 2 of 20"));
        // Reconnected hides the line and resets the count, so the next drop shows attempt 1 again.
        emit s.control->Reconnected();
        QVERIFY(!notice->isVisible());
        // Counting starts again with the next drop; a session that gives up hides the line.
        emit s.control->OnAutoReconnecting(2308);
        QCOMPARE(text->text(), QString::fromUtf8("Reconnecting to web01 \u2026 attempt 1 of 20"));
        s.control->reportDisconnected(2308);
        QVERIFY(!notice->isVisible());
    }

    // With the desktop following its view, resizing asks once, after the size settled, for the
    // space of the view; a server without display control leaves the view to scroll.
    void desktopFollowsTheView_data()
    {
        QTest::addColumn<bool>("displayControl");
        QTest::newRow("server offers display control") << true;
        QTest::newRow("server does not") << false;
    }
    void desktopFollowsTheView()
    {
        QFETCH(bool, displayControl);
        Session s;
        s.control->displayControl = displayControl;
        s.control->Settings().DynamicResolution = true;
        s.panel.resize(819, 604);
        s.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.panel));
        QVERIFY(s.sessions.Connect(&s.element));
        s.control->reportConnected(QSize(815, 600));
        // Waiting one fit delay past the connect lets any fit it started pass, so after clearing,
        // only requests caused by the resizes remain.
        QTest::qWait(TFrameRDP::FitDelay + 100);
        s.control->fitRequests.clear();
        // The four resizes, 20 ms apart, rely on coming faster than FitDelay, so no request is
        // made while they last.
        for (int width : {700, 650, 600, 560}) {
            s.panel.resize(width, 404);
            QTest::qWait(20);
        }
        QVERIFY(s.control->fitRequests.isEmpty()); // still moving
        QTRY_COMPARE(s.control->fitRequests.size(), 1);
        // The last panel size, 560x404, gives a view of 556x400, the same 4-pixel margin as
        // 819x604 to 815x600; only that final size is asked for.
        QCOMPARE(s.control->fitRequests.first(), QSize(556, 400));
        // Another fit delay brings no second request.
        QTest::qWait(TFrameRDP::FitDelay + 100);
        QCOMPARE(s.control->fitRequests.size(), 1);
        auto* view = s.panel.findChild<QScrollArea*>("SessionView");
        // Only a server with display control takes on the new size; otherwise the desktop stays
        // 815x600 and, being larger than the view, scrolls.
        QCOMPARE(s.control->RemoteDesktopSize(), displayControl ? QSize(556, 400) : QSize(815, 600));
        QTRY_COMPARE(view->horizontalScrollBar()->isVisible(), !displayControl);
    }

    void noControlNoFrame()
    {
        FakeRdpClientControl::Installation fakes;
        // failCreation makes the factory produce no control, so Open returns null, registers no
        // frame and leaves the panel with no children and no layout.
        fakes.failCreation = true;
        ScriptedPrompts prompts;
        SessionManager sessions(prompts, fakes.factory());
        TQVRDElement element(QStringLiteral("/nonexistent/web01.rdp"));
        QWidget panel;
        QVERIFY(!sessions.Open(&element, &panel));
        QVERIFY(!sessions.Frame(&element));
        QVERIFY(panel.findChildren<QWidget*>().isEmpty());
        QVERIFY(!panel.layout());
    }

    // Every event of the control reaches the element's one receiver, under the name the event
    // filter knows it by, with its value (-1 for none), and changes the element as it should.
    void elementReceivesEveryEvent()
    {
        FakeRdpClientControl::Installation fakes;
        QTemporaryDir dir;
        TQVRDElement element(dir.filePath("web.rdp"));
        QStringList received;
        QList<int> values;
        // The receiver records each event's name and value, and checks that the element itself is
        // the sender.
        element.OnSessionEvent = [&](TQVRDElement* sender, SessionEvent event, int value) {
            QCOMPARE(sender, &element);
            received << SessionEventName(event);
            values << value;
        };
        ScriptedPrompts prompts;
        SessionManager sessions(prompts, fakes.factory());
        QWidget panel;
        QVERIFY(sessions.Open(&element, &panel));
        TRdpClientControl* control = sessions.Frame(&element)->MsRdpClient();

        const QMetaObject& meta = TRdpClientControl::staticMetaObject;
        // Starting at methodOffset skips the inherited methods, so only the signals
        // TRdpClientControl declares itself are walked.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod signal = meta.method(i);
            // The control's own notices to its session manager are not session events.
            if (signal.methodType() != QMetaMethod::Signal || signal.name() == "UserInput" ||
                signal.name() == "AskingUser" || signal.name() == "Reconnected")
                continue;
            QGenericArgument args[3];
            // Int parameters take 640, 480 and 9 by position, so a signal's first int is always
            // 640: the size change gets 640x480 and Disconnected gets the value 640.
            int ints[3] = {640, 480, 9};
            QString text = "user";
            QByteArray bytes = "data";
            for (int p = 0; p < signal.parameterCount(); ++p) {
                switch (signal.parameterType(p)) {
                case QMetaType::Int:
                    args[p] = Q_ARG(int, ints[p]);
                    break;
                case QMetaType::QString:
                    args[p] = Q_ARG(QString, text);
                    break;
                case QMetaType::QByteArray:
                    args[p] = Q_ARG(QByteArray, bytes);
                    break;
                default:
                    // A parameter of any other type fails the test under the signal's name, so a
                    // signal with a new parameter type needs a case here.
                    QFAIL(signal.name().constData());
                }
            }
            // A direct invocation runs every handler before invoke returns, so the checks below
            // see the element's final state. The Q_ARG values refer to ints, text and bytes, which
            // stay alive until then.
            QVERIFY2(signal.invoke(control, Qt::DirectConnection, args[0], args[1], args[2]), signal.name());
        }

        QStringList expected; // every event once, under the name the log and its filter use
        for (SessionEvent event : AllSessionEvents())
            expected << SessionEventName(event);
        // Sorting both lists compares them regardless of order, while still requiring each event
        // to arrive exactly once.
        expected.sort();
        QStringList sorted = received;
        sorted.sort();
        QCOMPARE(sorted, expected);
        QCOMPARE(values[received.indexOf("RemoteDesktopSizeChange")], 640);
        QCOMPARE(values[received.indexOf("Disconnected")], 640);
        // Connected has no parameter, so its value arrives as -1.
        QCOMPARE(values[received.indexOf("Connected")], -1);
        QCOMPARE(element.RDPFile->DesktopWidth, 640);
        QCOMPARE(element.RDPFile->DesktopHeight, 480);
        // Disconnected came after Connected in the control's list: the element ends idle.
        QVERIFY(!element.Connected);
        QVERIFY(!element.Connecting);
        QCOMPARE(element.StatusImageIndex, 0);
        QVERIFY(element.ConnectTime.isEmpty());
    }
};

QTEST_MAIN(TestFrameRDP)
#include "tst_framerdp.moc"
