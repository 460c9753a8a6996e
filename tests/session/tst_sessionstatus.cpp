/*
 * Drives the main window through its actions, tree and widgets, and checks how events from the
 * scripted client controls show up as tab pages, tray entries, status pictures, connect counts,
 * Last Used rows, log lines and status-bar or message-bar text. Before each test, init writes two
 * .rdp files into a fresh temporary start directory and then builds and shows a TFormMain wired to
 * the scripted prompts, the recording shell and the control factory. cleanup tears these down in
 * reverse order. Tests find widgets by object name through child<> and pick servers by tree
 * caption with Select. They push session events by calling report methods on the controls that the
 * installation lists in created, in creation order.
 */
#include "Children.h"
#include "FakeRdpClientControl.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "app/TDockPanel.h"
#include "app/SessionController.h"
#include "app/TFormMain.h"
#include "app/TrayController.h"
#include "app/SessionTabs.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "session/TFrameRDP.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QTabBar>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeWidget>

namespace {

// Makes the parent folder first, because QFile::open does not create directories. If the open
// fails, QVERIFY returns from this helper rather than from the calling test.
void WriteRdp(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Returns null when no node has the caption, and the first match when several do.
QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& caption)
{
    // MatchRecursive also searches nested folders, so "web" is found under its Prod folder node.
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// The road of session events through a scripted control into pictures, counts, lists, log and status.
class TestSessionStatus : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each test starts from new files, a new window and an
    // empty list of created controls.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Set before the window is built, so the Connections files written below sit under the
        // start directory the window is given.
        TQVAppInfo::SetStartDirOverride(m_dir->path());
        // web.rdp goes into a Prod subfolder, which gives the tree a nested node for it.
        WriteRdp(m_dir->filePath("Connections/Prod/web.rdp"), "full address:s:10.0.0.5\r\nalias:s:Web\r\n");
        // The console flag here is what later gives db's tab the caption "db (Console)".
        WriteRdp(m_dir->filePath("Connections/db.rdp"),
                 "full address:s:db.lan\r\nconnect to console:i:1\r\n");
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_controls = std::make_unique<FakeRdpClientControl::Installation>();
        // The window keeps references to the prompts, the shell and the factory, so all of them
        // must outlive it.
        m_window = std::make_unique<TFormMain>(*m_prompts, m_shell, m_controls->factory());
        m_window->show();
        // Waits until the window is exposed, so the size and visibility checks in the tests see a
        // shown window.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // The window is destroyed first because it holds references to the prompts and to the
        // controls' factory.
        m_window.reset();
        m_controls.reset();
        m_prompts.reset();
        // An empty path removes the override again.
        TQVAppInfo::SetStartDirOverride(QString());
    }

    void nothingSelectedDisablesConnectAndHidesTheTime()
    {
        // Clears the tree selection so that no element is selected.
        child<QTreeWidget>(*m_window, "TreeViewRDP")->setCurrentItem(nullptr);
        // Called directly so that the action states are recomputed before they are read.
        m_window->UpdateStatus();
        QVERIFY(!child<QAction>(*m_window, "acServerConnect")->isEnabled());
        QVERIFY(!child<QAction>(*m_window, "acServerDisconnect")->isEnabled());
        QVERIFY(child<QLabel>(*m_window, "StatusBarPanel0")->isHidden());
    }

    void connectBuildsTheTabOnceAndFollowsTheEvents()
    {
        TQVRDElement* web = Select("web");
        QVERIFY(child<QAction>(*m_window, "acServerConnect")->isEnabled());
        // The tab count before connecting is the baseline, because the container already holds
        // pages such as the overview.
        const int tabs = child<QTabWidget>(*m_window, "TabContainerDockSiteMain")->count();
        child<QAction>(*m_window, "acServerConnect")->trigger();
        // One connect creates exactly one control through the factory.
        QCOMPARE(m_controls->created.size(), 1);
        FakeRdpClientControl* control = m_controls->created.first();
        QVERIFY(web->Connecting);
        // While connecting, the window animates this element and keeps the animation timer
        // running.
        QCOMPARE(m_window->AnimatedElement, web);
        QVERIFY(child<QTimer>(*m_window, "TimerAnimation")->isActive());
        QVERIFY(!child<QAction>(*m_window, "acServerConnect")->isEnabled());
        QCOMPARE(child<QTabWidget>(*m_window, "TabContainerDockSiteMain")->count(), tabs + 1);
        // The new session page becomes the current tab, and its caption is the tree caption.
        QCOMPARE(child<QTabWidget>(*m_window, "TabContainerDockSiteMain")->currentWidget(),
                 m_window->tabs().sessionPage(web));
        QCOMPARE(m_window->tabs().sessionPage(web)->caption(), QString("web"));
        QVERIFY(m_window->tray().sessionEntry(web));
        QVERIFY(
            child<QMenu>(*m_window, "PopupMenuTray")->actions().contains(m_window->tray().sessionEntry(web)));
        // "Auto Expand" hands the space inside the tab to the control, and lets it follow the tab.
        QCOMPARE(control->settingsAtConnect.first().DesktopWidth,
                 m_window->tabs().sessionPage(web)->width() - 4);
        // Dynamic resolution is requested at connect, together with the tab-derived width above.
        QVERIFY(control->settingsAtConnect.first().DynamicResolution);

        // Once connected, the test expects status picture 12, a connect count of 1, the animation
        // stopped, the file alone in LastUsed and one MRU row whose column 1 reads "1".
        control->reportConnected();
        QVERIFY(web->Connected);
        QCOMPARE(web->StatusImageIndex, 12);
        QCOMPARE(web->ConnectCount, 1);
        QVERIFY(!child<QTimer>(*m_window, "TimerAnimation")->isActive());
        QCOMPARE(m_window->settings().LastUsed, QStringList{web->FileName});
        QCOMPARE(child<QStandardItemModel>(*m_window, "MRUModel")->rowCount(), 1);
        QCOMPARE(child<QStandardItemModel>(*m_window, "MRUModel")->item(0, 1)->text(), QString("1"));
        QVERIFY(child<QAction>(*m_window, "acServerDisconnect")->isEnabled());
        QVERIFY(child<QLabel>(*m_window, "StatusBarPanel0")->text().startsWith("Connect time: "));
        // The tray tooltip gains the active-connection count while a session is connected.
        QCOMPARE(child<QSystemTrayIcon>(*m_window, "CoolTrayIcon")->toolTip(),
                 QString("DIZovudiDaraved (1 active connection)"));
        // Row 0 of the log holds the latest entry.
        QCOMPARE(LogMessage(0), QString("Connected"));

        child<QAction>(*m_window, "acServerDisconnect")->trigger();
        // Polled with QTRY, because the control may finish disconnecting only after the event loop
        // runs.
        QTRY_VERIFY(!web->Connected);
        QCOMPARE(LogMessage(0), QString("Disconnected (Local disconnection. (Not an error code.))"));
        QVERIFY(!m_window->tray().sessionEntry(web));
        // indexOf gives -1 once the page has been taken out of the container, while the page
        // object itself is kept.
        QCOMPARE(child<QTabWidget>(*m_window, "TabContainerDockSiteMain")
                     ->indexOf(m_window->tabs().sessionPage(web)),
                 -1);
        // With no connected session left, the count suffix disappears from the tooltip.
        QCOMPARE(child<QSystemTrayIcon>(*m_window, "CoolTrayIcon")->toolTip(), QString("DIZovudiDaraved"));

        // A second connect reuses the panel at its old place and counts up.
        TDockPanel* panel = m_window->tabs().sessionPage(web);
        child<QAction>(*m_window, "acServerConnect")->trigger();
        // The created count staying at 1 shows that the existing control was reused instead of a
        // new one being made.
        QCOMPARE(m_controls->created.size(), 1);
        QCOMPARE(m_window->tabs().sessionPage(web), panel);
        // Still one tab above the baseline: the same panel was put back, not added a second time.
        QCOMPARE(child<QTabWidget>(*m_window, "TabContainerDockSiteMain")->count(), tabs + 1);
        control->reportConnected();
        QCOMPARE(web->ConnectCount, 2);
        // The MRU row's count column follows ConnectCount.
        QCOMPARE(child<QStandardItemModel>(*m_window, "MRUModel")->item(0, 1)->text(), QString("2"));
    }

    // While a server connects, a toggle (double-click, Last Used) shows its tab, and Disconnect
    // ends the attempt at once; the session never gets a second tray entry.
    void aConnectingServerCanBeShownAndCancelled()
    {
        TQVRDElement* web = Select("web");
        auto* tabs = child<QTabWidget>(*m_window, "TabContainerDockSiteMain");
        child<QAction>(*m_window, "acServerConnect")->trigger();
        FakeRdpClientControl* control = m_controls->created.first();
        QVERIFY(web->Connecting);
        // While only connecting, the status label reads "Connecting" and Disconnect is already
        // enabled.
        QCOMPARE(child<QLabel>(*m_window, "StatusBarPanel0")->text(), QString("Connecting"));
        QVERIFY(child<QAction>(*m_window, "acServerDisconnect")->isEnabled());
        // Counted while the session is connecting, so the total includes its tray entry; after the
        // cancel it must be one lower.
        const int trayEntries = child<QMenu>(*m_window, "PopupMenuTray")->actions().size();

        // Switching to the overview first proves that the call below is what brings the session
        // tab back.
        tabs->setCurrentWidget(child<TDockPanel>(*m_window, "DockPanelOverview"));
        // connectLastUsed on a server that is already connecting only shows its tab; connectCalls
        // stays at 1 and no error prompt appears.
        m_window->findChild<SessionController*>()->connectLastUsed(web->FileName);
        QCOMPARE(tabs->currentWidget(), m_window->tabs().sessionPage(web));
        QCOMPARE(control->connectCalls, 1);
        QCOMPARE(child<QMenu>(*m_window, "PopupMenuTray")->actions().size(), trayEntries);
        QVERIFY(m_prompts->messages().isEmpty()); // no "Error connect!"

        control->stuck = true; // the engine would take its time: the user does not wait for it
        child<QAction>(*m_window, "acServerDisconnect")->trigger();
        QVERIFY(!web->Connecting && !web->Connected);
        // The abandon happens synchronously even though the control is stuck, so the state and the
        // log are checked without QTRY.
        QCOMPARE(control->abandonReasons, QList<int>{1});
        QCOMPARE(LogMessage(0), QString("Disconnected (Local disconnection. (Not an error code.))"));
        QVERIFY(!m_window->tray().sessionEntry(web));
        // The tray entry that existed while connecting has been removed.
        QCOMPARE(child<QMenu>(*m_window, "PopupMenuTray")->actions().size(), trayEntries - 1);
    }

    // A connect that fails leaves the view on no other session's tab, the tree on the server the
    // user chose, and says why in the status bar.
    void aFailedConnectKeepsTheViewAndSelection()
    {
        // Ticked so that the selection check below must hold even with auto-select on.
        child<QCheckBox>(*m_window, "CheckBoxAutoSelectServer")->setChecked(true);
        auto* tabs = child<QTabWidget>(*m_window, "TabContainerDockSiteMain");
        auto* tree = child<QTreeWidget>(*m_window, "TreeViewRDP");
        TQVRDElement* db = Select("db");
        child<QAction>(*m_window, "acServerConnect")->trigger();
        // created.at(0) is db's control, and the next connect adds web's at index 1.
        m_controls->created.at(0)->reportConnected();
        TQVRDElement* web = Select("web");
        child<QAction>(*m_window, "acServerConnect")->trigger();
        FakeRdpClientControl* webControl = m_controls->created.at(1);
        // The session tabs sit side by side: removing web's would bring up db's.
        QCOMPARE(tabs->indexOf(m_window->tabs().sessionPage(web)),
                 tabs->indexOf(m_window->tabs().sessionPage(db)) + 1);
        // After the move, web's tab sits just before db's. A QTabBar selects the tab to the right
        // by default when the current one is removed, so db's page would come up; the test instead
        // requires the overview.
        tabs->tabBar()->moveTab(tabs->indexOf(m_window->tabs().sessionPage(web)),
                                tabs->indexOf(m_window->tabs().sessionPage(db)));
        QCOMPARE(tabs->currentWidget(), m_window->tabs().sessionPage(web));

        // Disconnect reason 516 arrives while web is still connecting, and the test checks the
        // result as a failed connect.
        webControl->reportDisconnected(516);
        QCOMPARE(tabs->indexOf(m_window->tabs().sessionPage(web)), -1);
        QVERIFY(tabs->currentWidget() != m_window->tabs().sessionPage(db));
        QCOMPARE(tabs->currentWidget(), child<TDockPanel>(*m_window, "DockPanelOverview"));
        // The tree stays on web, the server the user chose, rather than moving to the
        // still-connected db.
        QCOMPARE(tree->currentItem(), FindNode(tree, "web"));
        QCOMPARE(m_window->GetSelectedElement(), web);
        QVERIFY(db->Connected);
        auto* failure = child<QLabel>(*m_window, "StatusBarConnectFailure");
        QVERIFY(failure->toolTip().startsWith("Could not connect to web: "));
        // The tooltip must carry an explanation after the prefix, not just the prefix.
        QVERIFY(failure->toolTip().size() > QString("Could not connect to web: ").size());
        // The message bar shows the same text as the status-bar tooltip.
        QCOMPARE(child<QLabel>(*m_window, "MessageBarText")->text(), failure->toolTip());
        auto* band = child<QWidget>(*m_window, "MessageBar");
        QVERIFY(!band->isHidden());

        // The next attempt clears both; a cancel is not a failure to explain.
        child<QAction>(*m_window, "acServerConnect")->trigger();
        QVERIFY(failure->text().isEmpty());
        QVERIFY(failure->toolTip().isEmpty());
        QVERIFY(band->isHidden());
        child<QAction>(*m_window, "acServerDisconnect")->trigger();
        // Unlike the failure, a cancel leaves the failure label empty and the tree on web.
        QTRY_VERIFY(!web->Connecting);
        QVERIFY(failure->text().isEmpty());
        QCOMPARE(tree->currentItem(), FindNode(tree, "web"));
    }

    // A right-click in a session is the remote desktop's; the session menu opens from the tab bar.
    void rightClickInASessionStaysInTheSession()
    {
        Select("web");
        child<QAction>(*m_window, "acServerConnect")->trigger();
        FakeRdpClientControl* control = m_controls->created.first();
        control->reportConnected();
        auto* tabs = child<QTabWidget>(*m_window, "TabContainerDockSiteMain");
        // The tab widget keeps the default policy, so the event goes to the control beneath it;
        // the tab bar instead raises customContextMenuRequested.
        QCOMPARE(tabs->contextMenuPolicy(), Qt::DefaultContextMenu);
        QCOMPARE(tabs->tabBar()->contextMenuPolicy(), Qt::CustomContextMenu);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), control->mapToGlobal(QPoint(5, 5)));
        // A new QEvent starts accepted, so it is ignored first; isAccepted afterwards proves that
        // the control accepted it.
        click.ignore();
        QCoreApplication::sendEvent(control, &click);
        QVERIFY(click.isAccepted());
        tabs->setCurrentWidget(child<TDockPanel>(*m_window, "DockPanelOverview"));
        // With the overview current, the tab bar offers no context menu at all.
        QCOMPARE(tabs->tabBar()->contextMenuPolicy(), Qt::NoContextMenu);
    }

    // Deleting a connected server asks so, ends its session and takes its rows along.
    void deletingAConnectedServerEndsItsSessionAndRows()
    {
        TQVRDElement* web = Select("web");
        const QString file = web->FileName;
        // Adding web as a favourite gives it a second row next to the MRU row made on connect.
        child<QAction>(*m_window, "acFavAdd")->trigger();
        child<QAction>(*m_window, "acServerConnect")->trigger();
        // A QPointer becomes null when the control is deleted, which a raw pointer would not show.
        QPointer<FakeRdpClientControl> control = m_controls->created.first();
        control->reportConnected();
        QCOMPARE(RowsFor(file), 2); // its favourite and its MRU row

        // Queues a Yes for the confirmation that deleting a connected server raises.
        m_prompts->buttonAnswers = {Prompts::Yes};
        child<QAction>(*m_window, "acServerDel")->trigger();
        QCOMPARE(m_prompts->messages().last().text, QString("\"web\" is connected; disconnect and delete?"));
        // The .rdp file is removed from disk, and the element is removed from the catalogue.
        QVERIFY(!QFile::exists(file));
        QVERIFY(!m_window->catalogue().FindByFile(file));
        // Polled because the control may be deleted only later from the event loop.
        QTRY_VERIFY(!control); // the session and its control are gone
        QCOMPARE(child<QTabWidget>(*m_window, "TabContainerDockSiteMain")->currentWidget(),
                 child<QWidget>(*m_window, "DockPanelOverview"));
        QCOMPARE(RowsFor(file), 0);
        // No connected element is left in the catalogue after the delete.
        QCOMPARE(m_window->catalogue().Elements().ConnectedCount(), 0);
    }

    // A server whose file vanished while its session runs: its rows never connect another server,
    // its tab still ends it, and once ended it leaves the catalogue.
    void sessionOfAVanishedFileStaysReachable()
    {
        TQVRDElement* web = Select("web");
        const QString file = web->FileName;
        child<QAction>(*m_window, "acServerConnect")->trigger();
        FakeRdpClientControl* control = m_controls->created.first();
        control->reportConnected();
        // The file is removed from disk while the session still runs, and re-reading the
        // connections keeps the element.
        QVERIFY(QFile::remove(file));
        child<QAction>(*m_window, "acReadConnections")->trigger();
        QVERIFY(m_window->catalogue().FindByFile(file)); // kept while its session runs
        // Selecting db means that a Return which connected the current selection would show up as
        // a second created control.
        Select("db");

        auto* mru = child<QTreeView>(*m_window, "ListViewMRU");
        // Row 0 is web's MRU row, the only one, since only web has connected.
        mru->selectionModel()->select(mru->model()->index(0, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::keyClick(mru, Qt::Key_Return);
        QCOMPARE(m_controls->created.size(), 1); // db was not connected
        auto* tabs = child<QTabWidget>(*m_window, "TabContainerDockSiteMain");
        // Return on the row brings web's running session to the front instead.
        QCOMPARE(tabs->currentWidget(), m_window->tabs().sessionPage(web));

        auto* disconnect = child<QAction>(*m_window, "acServerDisconnect");
        // Refreshes the action states with db selected; Disconnect must stay enabled for the shown
        // session of the vanished file.
        m_window->UpdateStatus();
        QVERIFY(disconnect->isEnabled());
        disconnect->trigger();
        // The disconnect goes to web's control, and once the session has ended, the element and
        // its rows are dropped.
        QCOMPARE(control->disconnectCalls, 1);
        QTRY_VERIFY(!m_window->catalogue().FindByFile(file));
        QCOMPARE(RowsFor(file), 0);
    }

    // A session that drops says so above the tabs until dismissed, also with the status bar hidden.
    void lostSessionIsToldInTheMessageBar()
    {
        // Ticking this hides the status bar, so the message bar is the only place the loss can
        // show.
        child<QCheckBox>(*m_window, "CheckBoxStatusBar")->setChecked(true); // "Hide Statusbar"
        Select("web");
        child<QAction>(*m_window, "acServerConnect")->trigger();
        FakeRdpClientControl* control = m_controls->created.first();
        control->reportConnected();
        auto* bar = child<QWidget>(*m_window, "MessageBar");
        // Nothing is shown while the session is up.
        QVERIFY(!bar->isVisible());
        // Reason 2308 drops an established session, which the test expects to be reported as lost.
        control->reportDisconnected(2308);
        QVERIFY(bar->isVisible());
        const QString text = child<QLabel>(*m_window, "MessageBarText")->text();
        QVERIFY2(text.startsWith("The session to web was lost: "), qPrintable(text));
        // The text must go on past the prefix with a reason.
        QVERIFY(text.size() > QString("The session to web was lost: ").size());

        // The close button hides the bar until the next report.
        child<QToolButton>(*m_window, "MessageBarClose")->click();
        QVERIFY(!bar->isVisible());
        // A session the user ends tells nothing.
        child<QAction>(*m_window, "acServerConnect")->trigger();
        m_controls->created.last()->reportConnected();
        // A disconnect the user starts must not bring the bar back.
        child<QAction>(*m_window, "acServerDisconnect")->trigger();
        QTRY_VERIFY(!m_window->catalogue().Elements().ConnectedCount());
        QVERIFY(!bar->isVisible());
    }

    // Each row gives a reason code, the log message expected for it and the details text; a code
    // with no known text (9999) falls back to "Unknown disconnect reason.".
    void disconnectReasonsInTheLog_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        QTest::newRow("by user") << 2 << "Disconnected (Remote disconnection by user. (Not an error code.))"
                                 << "2";
        QTest::newRow("unknown value") << 9999 << "Disconnected (Unknown disconnect reason.)"
                                       << "9999";
        QTest::newRow("socket closed") << 2308 << "Disconnected (Socket closed.)"
                                       << "2308";
    }
    void disconnectReasonsInTheLog()
    {
        QFETCH(int, reason);
        QFETCH(QString, message);
        QFETCH(QString, details);
        Select("web");
        child<QAction>(*m_window, "acServerConnect")->trigger();
        m_controls->created.first()->reportConnected();
        m_controls->created.first()->reportDisconnected(reason);
        QCOMPARE(LogMessage(0), message);
        // Column 3 of the newest log row holds the reason number as text.
        QCOMPARE(child<QTreeWidget>(*m_window, "ListViewLog")->topLevelItem(0)->text(3), details);
    }

    void untickedConnectingIsNotLogged()
    {
        // Untick "Connecting" in the log-event list so that a connect adds no log row.
        SetTicked("Connecting", false);
        Select("web");
        const int rows = child<QTreeWidget>(*m_window, "ListViewLog")->topLevelItemCount();
        child<QAction>(*m_window, "acServerConnect")->trigger();
        QCOMPARE(child<QTreeWidget>(*m_window, "ListViewLog")->topLevelItemCount(), rows);
        // Qt signals are public, so the test emits the control's logon error directly; that event
        // is still logged, with "-5" as its details.
        emit m_controls->created.first()->OnLogonError(-5);
        QCOMPARE(LogMessage(0), QString("Logon Error"));
        QCOMPARE(child<QTreeWidget>(*m_window, "ListViewLog")->topLevelItem(0)->text(3), QString("-5"));
    }

    void onlyTheLastConnectingElementIsAnimated()
    {
        TQVRDElement* web = Select("web");
        child<QAction>(*m_window, "acServerConnect")->trigger();
        TQVRDElement* db = Select("db");
        child<QAction>(*m_window, "acServerConnect")->trigger();
        // Only the most recent connecting element is animated, so starting db takes the animation
        // over from web.
        QCOMPARE(m_window->AnimatedElement, db);
        QCOMPARE(m_window->tabs().sessionPage(db)->caption(), QString("db (Console)"));
        // One tick by hand: the test expects db's picture to become 2 and web's to stay at 0.
        m_window->TimerAnimationTimer();
        QCOMPARE(db->StatusImageIndex, 2);
        QCOMPARE(web->StatusImageIndex, 0);
    }

    void aKnownPathKeepsItsPlaceInLastUsed()
    {
        TQVRDElement* web = Select("web");
        TQVRDElement* db = m_window->catalogue().Elements().FindByName("db");
        // LastUsed is preset with db first, web's path in upper case and a path outside the
        // catalogue.
        m_window->settings().LastUsed = {db->FileName, web->FileName.toUpper(), "/elsewhere/x.rdp"};
        child<QAction>(*m_window, "acServerConnect")->trigger();
        m_controls->created.first()->reportConnected();
        // After web connects, the test expects three entries with db still first.
        QCOMPARE(m_window->settings().LastUsed.size(), 3);
        QCOMPARE(m_window->settings().LastUsed.first(), db->FileName);
    }

    void confirmDisconnectAsks()
    {
        TQVRDElement* web = Select("web");
        child<QAction>(*m_window, "acServerConnect")->trigger();
        FakeRdpClientControl* control = m_controls->created.first();
        control->reportConnected();
        // Ticked after connecting, so only the disconnect asks.
        child<QCheckBox>(*m_window, "CheckBoxConfirmDisconnect")->setChecked(true);
        // The first answer is No, which leaves disconnectCalls at 0; the Yes further down lets
        // exactly one call through.
        m_prompts->buttonAnswers = {Prompts::No};
        child<QAction>(*m_window, "acServerDisconnect")->trigger();
        QCOMPARE(control->disconnectCalls, 0);
        const auto question = m_prompts->messages().last();
        QCOMPARE(question.caption, QString("Confirm Disconnect"));
        QCOMPARE(question.text, QString("Do you realy want to close the connection \"web\"?"));
        m_prompts->buttonAnswers = {Prompts::Yes};
        child<QAction>(*m_window, "acServerDisconnect")->trigger();
        QCOMPARE(control->disconnectCalls, 1);
        QTRY_VERIFY(!web->Connected);
    }

    void missingEngineSaysSoAndKeepsNoTab()
    {
        // The factory fails, so Connect gets no control.
        m_controls->failCreation = true;
        TQVRDElement* web = Select("web");
        const int tabs = child<QTabWidget>(*m_window, "TabContainerDockSiteMain")->count();
        child<QAction>(*m_window, "acServerConnect")->trigger();
        // No session page is made and the tab count stays the same; the prompt says that the
        // client was not found.
        QVERIFY(!m_window->tabs().sessionPage(web));
        QCOMPARE(child<QTabWidget>(*m_window, "TabContainerDockSiteMain")->count(), tabs);
        QVERIFY(m_prompts->messages().last().text.startsWith(
            "Remote Desktop Connection (Terminal Services Client 6.0) not found!\n\nFor more informations "
            "see "));
    }

    void closeHidesTheTabButKeepsTheSession()
    {
        TQVRDElement* web = Select("web");
        child<QAction>(*m_window, "acServerConnect")->trigger();
        m_controls->created.first()->reportConnected();
        // DockClose removes the page from the tabs, but the session, its tray entry and Disconnect
        // remain.
        child<QAction>(*m_window, "DockClose")->trigger();
        QCOMPARE(child<QTabWidget>(*m_window, "TabContainerDockSiteMain")
                     ->indexOf(m_window->tabs().sessionPage(web)),
                 -1);
        QVERIFY(web->Connected);
        QVERIFY(m_window->tray().sessionEntry(web));
        QVERIFY(child<QAction>(*m_window, "acServerDisconnect")->isEnabled());
        // The tray entry brings it back.
        m_window->tray().sessionEntry(web)->trigger();
        QCOMPARE(child<QTabWidget>(*m_window, "TabContainerDockSiteMain")->currentWidget(),
                 m_window->tabs().sessionPage(web));
    }

    void workSizeGivesEveryTabThatSize()
    {
        Select("web");
        child<QAction>(*m_window, "acServerConnect")->trigger();
        // The window is made large enough for 1024x768 to fit, and qWait lets the resize settle.
        m_window->resize(1400, 1100);
        QTest::qWait(50);
        child<QAction>(*m_window, "ac768_1024")->trigger();
        // The current session page takes the work size.
        QTRY_COMPARE(child<QTabWidget>(*m_window, "TabContainerDockSiteMain")->currentWidget()->size(),
                     QSize(1024, 768));
        child<QTabWidget>(*m_window, "TabContainerDockSiteMain")
            ->setCurrentWidget(child<TDockPanel>(*m_window, "DockPanelOverview"));
        // The overview page takes the same size once it is current.
        QTRY_COMPARE(child<TDockPanel>(*m_window, "DockPanelOverview")->size(), QSize(1024, 768));
    }

    // Each row sets the desktop size relative to the session frame, and the exact change in window
    // size the action must produce. For "frame larger", the desktop is 40 px lower and 20 px
    // narrower than the frame, and the window must shrink by 5 in height and 10 in width.
    void ajustClientArea_data()
    {
        QTest::addColumn<int>("frameExtraHeight");
        QTest::addColumn<int>("frameExtraWidth");
        QTest::addColumn<int>("heightChange");
        QTest::addColumn<int>("widthChange");
        QTest::newRow("frame larger") << 40 << 20 << -5 << -10;
        QTest::newRow("frame smaller") << -40 << -20 << 75 << 30;
    }
    void ajustClientArea()
    {
        QFETCH(int, frameExtraHeight);
        QFETCH(int, frameExtraWidth);
        QFETCH(int, heightChange);
        QFETCH(int, widthChange);
        TQVRDElement* web = Select("web");
        child<QAction>(*m_window, "acServerConnect")->trigger();
        m_controls->created.first()->reportConnected(); // only a shown session is fitted
        m_window->resize(1200, 900);
        QTest::qWait(50);
        // The frame size is read after the resize has settled and serves as the reference for the
        // desktop size.
        const QSize frame = m_window->sessions().Frame(web)->size();
        web->RDPFile->DesktopHeight = frame.height() - frameExtraHeight;
        web->RDPFile->DesktopWidth = frame.width() - frameExtraWidth;
        const QSize before = m_window->size();
        child<QAction>(*m_window, "acAjustClientArea")->trigger();
        // Polled because the new window size may apply only after the event loop runs.
        QTRY_COMPARE(m_window->size(), QSize(before.width() + widthChange, before.height() + heightChange));
    }

private:
    // Returns whatever the window reports as selected; if no node has the caption, the tree's
    // current item is cleared.
    TQVRDElement* Select(const QString& caption)
    {
        QTreeWidgetItem* node = FindNode(child<QTreeWidget>(*m_window, "TreeViewRDP"), caption);
        child<QTreeWidget>(*m_window, "TreeViewRDP")->setCurrentItem(node);
        return m_window->GetSelectedElement();
    }
    // Favourite and MRU rows that name the file.
    int RowsFor(const QString& file) const
    {
        int rows = 0;
        // Each row whose column-0 item holds the file path under UserRole + 1 counts once; the
        // comparison is an exact string match.
        for (const char* name : {"FavModel", "MRUModel"}) {
            auto* model = child<QStandardItemModel>(*m_window, name);
            for (int row = 0; row < model->rowCount(); ++row)
                rows += model->item(row, 0)->data(Qt::UserRole + 1).toString() == file;
        }
        return rows;
    }
    // Column 2 holds the message, and the tests read row 0 as the newest entry.
    QString LogMessage(int row) const
    {
        return child<QTreeWidget>(*m_window, "ListViewLog")->topLevelItem(row)->text(2);
    }
    // Sets the check state of the log-event entry with exactly this text; a missing entry fails
    // the test.
    void SetTicked(const QString& event, bool ticked)
    {
        const auto items =
            child<QListWidget>(*m_window, "CheckListBoxLogEvents")->findItems(event, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        items.first()->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<FakeRdpClientControl::Installation> m_controls;
    RecordingShell m_shell;
    // Declared last, so the window is destroyed before the prompts, controls and shell it refers
    // to, even without cleanup.
    std::unique_ptr<TFormMain> m_window;
};

// Builds a QApplication and runs every private slot, with init and cleanup around each test.
QTEST_MAIN(TestSessionStatus)
#include "tst_sessionstatus.moc"
