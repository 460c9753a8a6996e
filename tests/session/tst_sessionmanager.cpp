/*
 * Tests SessionManager's timers for one session against a fake control: the overall connection
 * timeout, how an open prompt pauses it, and how long the manager waits before abandoning an
 * engine that will not stop. Each test builds a Fixture. The Fixture opens a session page through
 * the manager, gets the fake control from the factory, and records every session event of the
 * element as text such as "Disconnected(264)". The tests then set the fake's flags, such as stuck
 * or connectsImmediately, and call Connect or Disconnect.
 */
#include "FakeRdpClientControl.h"
#include "ScriptedPrompts.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "session/SessionManager.h"
#include "session/TFrameRDP.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The clocks of a session, played against a scripted control: the connection timeout, and giving
// up on an engine that does not let go.
class TestSessionManager : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The abandon time is set short, so a stuck engine is given up within the 100 ms wait in
        // the disconnect test.
        Fixture()
        {
            sessions.SetAbandonAfter(50);
            // A value of -1 means the event has no value, so it is written as the bare name. Any
            // other value is added in parentheses.
            element.OnSessionEvent = [this](TQVRDElement*, SessionEvent event, int value) {
                events << SessionEventName(event) + (value == -1 ? QString() : u"(%1)"_s.arg(value));
            };
            frame = sessions.Open(&element, &page);
            // If the factory created no control, value(0) gives null, which the tests check before
            // they use it.
            control = fakes.created.value(0);
        }

        // Members are built in the order they are declared. So the fake installation and the
        // prompts exist before the SessionManager that takes them, and they are destroyed after
        // it.
        FakeRdpClientControl::Installation fakes;
        ScriptedPrompts prompts;
        SessionManager sessions{prompts, fakes.factory()};
        TQVRDElement element{u"/nowhere/web.rdp"_s};
        QWidget page;
        TFrameRDP* frame = nullptr;
        FakeRdpClientControl* control = nullptr;
        QStringList events;
    };

private slots:
    // The Options page's shared folder reaches every control at its connect.
    void connectHandsOnTheSharedFolder()
    {
        Fixture f;
        QVERIFY(f.control);
        f.sessions.SetSharedFolder(u"/srv/exchange"_s);
        QVERIFY(f.sessions.Connect(&f.element));
        QCOMPARE(f.control->Settings().SharedFolder, u"/srv/exchange"_s);
        QVERIFY(!f.control->Settings().DrivesToRedirect);
    }

    void slowConnectIsCancelledAndAStuckEngineAbandoned_data()
    {
        QTest::addColumn<bool>("stuck");
        QTest::addColumn<QList<int>>("abandoned");
        QTest::newRow("engine lets go") << false << QList<int>{};
        // Both rows end with a disconnect with reason 264 after the timeout. An abandon, also with
        // reason 264, is recorded only when the engine is stuck.
        QTest::newRow("engine stuck") << true << QList<int>{264};
    }
    void slowConnectIsCancelledAndAStuckEngineAbandoned()
    {
        QFETCH(bool, stuck);
        QFETCH(QList<int>, abandoned);
        Fixture f;
        QVERIFY(f.control);
        f.control->stuck = stuck;
        // The timeout is 1, which the 1300 ms waits in the tests below outlast.
        f.control->Settings().overallConnectionTimeout = 1;
        QVERIFY(f.sessions.Connect(&f.element));
        QVERIFY(f.element.Connecting);
        QTRY_COMPARE_WITH_TIMEOUT(f.events, (QStringList{"Connecting", "Disconnected(264)"}), 5000);
        QCOMPARE(f.control->cancelTimedOutCalls, 1);
        QCOMPARE(f.control->abandonReasons, abandoned);
        QVERIFY(!f.element.Connecting && !f.element.Connected);
    }

    // A certificate or logon prompt stops the clock: a slow answer is not thrown away behind it.
    void openPromptPausesTheConnectTimeout()
    {
        Fixture f;
        f.control->Settings().overallConnectionTimeout = 1;
        QVERIFY(f.sessions.Connect(&f.element));
        emit f.control->AskingUser(true);
        // The wait runs past the timeout while the prompt is open. No cancel may happen until the
        // prompt closes, and then exactly one must happen.
        QTest::qWait(1300);
        QCOMPARE(f.control->cancelTimedOutCalls, 0);
        emit f.control->AskingUser(false);
        QTRY_COMPARE_WITH_TIMEOUT(f.control->cancelTimedOutCalls, 1, 3000);
        QTRY_COMPARE(f.events.last(), u"Disconnected(264)"_s);
    }

    void connectedSessionIsNeverCancelled()
    {
        Fixture f;
        f.control->Settings().overallConnectionTimeout = 1;
        // The fake reports Connected at once, so the timeout must be stopped by the connection and
        // never fire.
        f.control->connectsImmediately = true;
        QVERIFY(f.sessions.Connect(&f.element));
        QTest::qWait(1300);
        QCOMPARE(f.control->cancelTimedOutCalls, 0);
        QCOMPARE(f.events, (QStringList{"Connecting", "Connected"}));
        QVERIFY(f.element.Connected);
    }

    void disconnectGivesUpOnAStuckEngine_data()
    {
        QTest::addColumn<bool>("stuck");
        QTest::addColumn<QList<int>>("abandoned");
        QTest::newRow("engine lets go") << false << QList<int>{};
        QTest::newRow("engine stuck") << true << QList<int>{1};
    }
    void disconnectGivesUpOnAStuckEngine()
    {
        QFETCH(bool, stuck);
        QFETCH(QList<int>, abandoned);
        Fixture f;
        f.control->connectsImmediately = true;
        QVERIFY(f.sessions.Connect(&f.element));
        // Stuck is set only after the connect, so that only the disconnect meets an engine that
        // will not let go.
        f.control->stuck = stuck;
        f.sessions.Disconnect(&f.element);
        QTRY_COMPARE(f.events.last(), u"Disconnected(1)"_s);
        QTest::qWait(100); // past the abandon time: nothing more happens
        QCOMPARE(f.control->abandonReasons, abandoned);
        // Abandoning a stuck engine must not send a second disconnect event to the element.
        QCOMPARE(f.events.count(u"Disconnected(1)"_s), 1);
    }

    // A session whose page is gone is gone too; the manager outliving it must not touch it.
    void closedPageEndsTheSession()
    {
        Fixture f;
        f.control->connectsImmediately = true;
        QVERIFY(f.sessions.Connect(&f.element));
        // Deleting the frame directly, and not through the manager, must still make the manager
        // forget the session. After that, Frame returns null, Disconnect does nothing, and Connect
        // fails.
        delete f.frame;
        QVERIFY(!f.sessions.Frame(&f.element));
        f.sessions.Disconnect(&f.element);
        QVERIFY(!f.sessions.Connect(&f.element));
    }
};

QTEST_MAIN(TestSessionManager)
#include "tst_sessionmanager.moc"
