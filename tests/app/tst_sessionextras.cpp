#include "Children.h"
#include "FakeRdpClientControl.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "app/TFormMain.h"
#include "core/TIniFile.h"
#include "core/TQVAppInfo.h"
#include "core/WakeOnLan.h"
#include "model/TQVRDElement.h"
#include "views/TFrameOverview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QNetworkDatagram>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

// The window's side of waking servers, full screen on all monitors and reopening sessions.
class TestSessionExtras : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept across test functions; init clears the recorded messages and queued button answers, so
    // each test counts only its own.
    ScriptedPrompts m_prompts;
    RecordingShell m_shell;
    // Bound once for the whole run; its port is written into the server files, so wake packets
    // come back to this socket.
    QUdpSocket m_listener;

    // Only valid after init has created m_dir; gives a server file's full path in the form the
    // reopen check expects to find in qvrd.ini.
    QString file(const QString& relative) const { return m_dir->filePath(u"Connections/"_s + relative); }

    // Finds the item by exact name anywhere in the tree; value(0) is nullptr when there is none. A
    // failing QVERIFY here only returns from select, so the calling test goes on, already marked
    // as failed.
    static void select(TFormMain& window, const QString& name)
    {
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        tree->setCurrentItem(tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0));
        QVERIFY(window.GetSelectedElement());
    }
    // Each log row becomes its cells joined by '|', so a substring filter matches text in any
    // column.
    static QStringList logRows(const TFormMain& window)
    {
        QStringList rows;
        const auto* log = child<QTreeWidget>(window, "ListViewLog");
        for (int i = 0; i < log->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < log->columnCount(); ++c)
                cells << log->topLevelItem(i)->text(c);
            rows << cells.join(u'|');
        }
        return rows;
    }
    // Takes every datagram waiting right now without blocking; an empty list only means nothing
    // has arrived yet, which is why callers retry with QTRY.
    QList<QByteArray> received()
    {
        QList<QByteArray> packets;
        while (m_listener.hasPendingDatagrams())
            packets << m_listener.receiveDatagram().data();
        return packets;
    }

private slots:
    // Port 0 lets the system choose a free port, which init reads back with localPort().
    void initTestCase() { QVERIFY(m_listener.bind(QHostAddress::LocalHost, 0)); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Points the program's start folder at the temporary folder, so qvrd.ini and the
        // Connections tree are read and written there.
        TQVAppInfo::SetStartDirOverride(m_dir->path());
        m_prompts.records.clear();
        m_prompts.buttonAnswers.clear();
        QDir(m_dir->path()).mkpath(u"Connections/Berlin"_s);
        QByteArray wake = "dizo wake mac:s:00:1a:2b:c3:d4:ef\r\ndizo wake address:s:127.0.0.1\r\n"
                          "dizo wake port:i:" +
                          QByteArray::number(m_listener.localPort()) + "\r\n";
        writeFile(*m_dir, "full address:s:db.berlin.lan\r\n" + wake, u"Connections/Berlin/db.rdp"_s);
        // replace changes wake in place, so web gets the MAC ending in ee instead of ef, and wake
        // keeps that changed value from here on.
        writeFile(*m_dir, "full address:s:web.berlin.lan\r\n" + wake.replace("ef\r\n", "ee\r\n"),
                  u"Connections/Berlin/web.rdp"_s);
        writeFile(*m_dir, "full address:s:mail.berlin.lan\r\n", u"Connections/Berlin/mail.rdp"_s);
        // Drops datagrams left over from an earlier test, so later checks see only the packets
        // this test caused.
        received();
    }
    void cleanup() { TQVAppInfo::SetStartDirOverride(QString()); }

    void wakeFromTheServerMenu()
    {
        TFormMain window(m_prompts, m_shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        select(window, u"db"_s);
        child<QAction>(window, "acServerWake")->trigger();
        QList<QByteArray> packets;
        // QTRY_VERIFY reruns the expression, adding to packets on each try, until something has
        // arrived or the timeout runs out.
        QTRY_VERIFY(!(packets += received()).isEmpty());
        // Exactly one packet, built from the MAC that init wrote into db.rdp.
        QCOMPARE(packets, QList<QByteArray>{WakeOnLan::MagicPacket(QByteArray::fromHex("001a2bc3d4ef"))});
        QVERIFY2(logRows(window)
                         .filter(u"Wake-on-LAN packet sent to 127.0.0.1:%1"_s.arg(m_listener.localPort()))
                         .size() == 1,
                 qPrintable(logRows(window).join(u'\n')));

        // A server without a MAC address says so, in the log and in a message.
        select(window, u"mail"_s);
        child<QAction>(window, "acServerWake")->trigger();
        QCOMPARE(m_prompts.messages().size(), 1);
        QVERIFY(m_prompts.messages().first().text.contains(u"mail: No MAC address"_s));
        QCOMPARE(logRows(window).filter(u"Wake-on-LAN packet not sent"_s).size(), 1);
        // The short wait gives a stray packet time to arrive before checking that none did.
        QTest::qWait(50);
        QVERIFY(received().isEmpty());
    }

    void wakeTheServersSelectedInTheOverview()
    {
        TFormMain window(m_prompts, m_shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* list = child<TFrameOverview>(window, "FrameOverview")->ListViewOverviewFilter;
        // The overview fills its model after the window shows, so the test waits until all three
        // servers are listed.
        QTRY_VERIFY(list->model()->rowCount() == 3);
        list->selectAll();
        child<QAction>(window, "mitOverviewWake")->trigger();
        QList<QByteArray> packets;
        QTRY_VERIFY((packets += received()).size() == 2);
        // Sorting removes any dependence on the order in which the two packets were sent.
        std::sort(packets.begin(), packets.end());
        QCOMPARE(packets, (QList<QByteArray>{WakeOnLan::MagicPacket(QByteArray::fromHex("001a2bc3d4ee")),
                                             WakeOnLan::MagicPacket(QByteArray::fromHex("001a2bc3d4ef"))}));
        QCOMPARE(m_prompts.messages().size(), 1); // mail has no MAC address
    }

    // The monitors are announced when a session connects: a connected session connects again, and
    // only that connect spans the monitors.
    void fullScreenOnAllMonitors()
    {
        FakeRdpClientControl::Installation controls;
        TFormMain window(m_prompts, m_shell, controls.factory());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        select(window, u"db"_s);
        child<QAction>(window, "acFullscreenAllMonitors")->trigger();
        QCOMPARE(controls.created.size(), 1);
        FakeRdpClientControl* control = controls.created.first();
        QCOMPARE(control->connectCalls, 1);
        // The first trigger creates one control and connects it once, with AllMonitors set.
        QVERIFY(control->settingsAtConnect.last().AllMonitors);
        control->reportConnected();

        child<QAction>(window, "acFullscreenAllMonitors")->trigger();
        // Triggered on a connected session, the action disconnects once and connects again, still
        // with AllMonitors; the second connect is waited for rather than expected at once.
        QTRY_COMPARE(control->connectCalls, 2);
        QCOMPARE(control->disconnectCalls, 1);
        QVERIFY(control->settingsAtConnect.last().AllMonitors);
        control->reportConnected();

        control->Disconnect();
        QTRY_VERIFY(control->state() == TRdpClientControl::State::Idle);
        QTest::qWait(20);
        select(window, u"db"_s);
        child<QAction>(window, "acServerConnect")->trigger();
        // The same control serves the plain connect, its third, and AllMonitors is off again, so
        // the flag applies only to connects started by the all-monitors action.
        QCOMPARE(control->connectCalls, 3);
        QVERIFY(!control->settingsAtConnect.last().AllMonitors);
    }

    void reopenSessions_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void reopenSessions()
    {
        // The inner block destroys the first window and its controls before qvrd.ini is read, so
        // whatever the close step wrote is already on disk.
        QFETCH(bool, reopen);
        {
            FakeRdpClientControl::Installation controls;
            TFormMain window(m_prompts, m_shell, controls.factory());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            child<QCheckBox>(window, "CheckBoxReopenSessions")->setChecked(reopen);
            for (const QString& name : {u"web"_s, u"mail"_s, u"db"_s}) {
                select(window, name);
                child<QAction>(window, "acServerConnect")->trigger();
                controls.created.last()->reportConnected();
            }
            // A session that ended is not reopened.
            controls.created.at(1)->reportDisconnected(2);
            // Queued before close, because closing with open sessions asks first; answering Yes
            // lets the close finish, so close() returns true.
            m_prompts.buttonAnswers << Prompts::Yes; // "You have open RDP Sessions"
            QVERIFY(window.close());
        }
        // Keys "1" and "2" of OPEN SESSIONS hold the full file paths; with the option off the
        // section has no keys at all.
        const TIniFile ini(m_dir->filePath(u"qvrd.ini"_s));
        const QStringList stored{ini.ReadString(u"OPEN SESSIONS"_s, u"1"_s, {}),
                                 ini.ReadString(u"OPEN SESSIONS"_s, u"2"_s, {})};
        if (reopen)
            QCOMPARE(stored, (QStringList{file(u"Berlin/web.rdp"_s), file(u"Berlin/db.rdp"_s)}));
        else
            QVERIFY(ini.ReadSection(u"OPEN SESSIONS"_s).isEmpty());

        FakeRdpClientControl::Installation controls;
        TFormMain window(m_prompts, m_shell, controls.factory());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Gives the second window time to connect the stored sessions before its controls are
        // counted.
        QTest::qWait(50);
        QCOMPARE(child<QCheckBox>(window, "CheckBoxReopenSessions")->isChecked(), reopen);
        QStringList servers;
        // The last connect of each created control names the server it opened; the order must
        // match the stored order.
        for (const FakeRdpClientControl* control : std::as_const(controls.created))
            servers << control->settingsAtConnect.last().Server;
        const QStringList expected =
            reopen ? QStringList{u"web.berlin.lan"_s, u"db.berlin.lan"_s} : QStringList();
        QCOMPARE(servers, expected);
    }
};

QTEST_MAIN(TestSessionExtras)
#include "tst_sessionextras.moc"
