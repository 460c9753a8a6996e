/*
 * Qt Test cases that build the main window, TFormMain, and drive it through child widgets and
 * actions looked up by object name, to check colour schemes, the status bar, tray behaviour, the
 * Info page's buttons, the "Servers" tool button and how connecting is started or refused. Before
 * each test, init points the start directory at a fresh temporary folder holding two server files
 * named "web" in different folders, and clears the recorded prompts and shell calls. Each test
 * then builds its own window from m_prompts and m_shell. Tests that need sessions also pass a
 * FakeRdpClientControl factory, so connecting creates fakes whose connect and disconnect the test
 * reports by hand.
 */
#include "Children.h"
#include "FakeRdpClientControl.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "app/ColourScheme.h"
#include "app/TDockPanel.h"
#include "app/TFormMain.h"
#include "app/TrayController.h"
#include "app/SessionTabs.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QDialog>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

// Registers ColourScheme with the meta-type system so QTest::addColumn and QFETCH can carry it in
// data rows.
Q_DECLARE_METATYPE(ColourScheme)

// The window as part of the desktop: schemes, status bar, tray, the Info page's links and the
// toolbar's "Servers" face.
class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Resetting the unique_ptr destroys the previous test's QTemporaryDir, which removes its
        // folder by default, so each test starts with no settings or server files left over.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The window finds the Connections folder under this directory, which is how the files
        // written below show up in its tree.
        TQVAppInfo::SetStartDirOverride(m_dir->path());
        // Cleared here because the tests compare exact counts, such as two shell calls, that must
        // not include calls from earlier tests.
        m_shell.calls.clear();
        m_prompts.records.clear();
        QDir(m_dir->path()).mkpath("Connections/Berlin");
        QDir(m_dir->path()).mkpath("Connections/Hamburg");
        // Two servers of one name in two folders.
        writeFile(*m_dir, "full address:s:web.berlin.lan\r\n", "Connections/Berlin/web.rdp");
        // A second server with the same file name and caption but another address. Tests that
        // search the tree for "web" expect exactly these two nodes.
        writeFile(*m_dir, "full address:s:web.hamburg.lan\r\n", "Connections/Hamburg/web.rdp");
    }
    // Undoes the start-directory override once each test ends; the folder itself goes at the next
    // init.
    void cleanup() { TQVAppInfo::SetStartDirOverride(QString()); }

    // Each row pairs a radio button's object name with the scheme that clicking it should apply.
    void eachSchemeHasItsOwnPaletteAndStatusBar_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<ColourScheme>("scheme");
        QTest::newRow("Blue") << "RadioButtonBlue" << ColourScheme::Blue;
        QTest::newRow("Silver") << "RadioButtonSilver" << ColourScheme::Silver;
        QTest::newRow("Black") << "RadioButtonBlack" << ColourScheme::Black;
    }
    void eachSchemeHasItsOwnPaletteAndStatusBar()
    {
        QFETCH(QString, button);
        QFETCH(ColourScheme, scheme);
        TFormMain window(m_prompts, m_shell);
        // Start from another scheme, so that the click has something to change.
        const char* other = scheme == ColourScheme::Blue ? "RadioButtonSilver" : "RadioButtonBlue";
        child<QRadioButton>(window, other)->click();
        child<QRadioButton>(window, qPrintable(button))->click();

        // The schemes are checked together with the Fusion style, whose arrows the loop below
        // depends on.
        QCOMPARE(QApplication::style()->name().toLower(), QString("fusion"));
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 ColourSchemes::palette(scheme).color(QPalette::Window));
        const QStatusBar* status = child<QStatusBar>(window, "StatusBar");
        QCOMPARE(status->palette().color(QPalette::Window),
                 ColourSchemes::statusBarPalette(scheme).color(QPalette::Window));
        // Without autoFillBackground a widget does not fill its own background from its palette,
        // so the status bar's own Window colour would not show.
        QVERIFY(status->autoFillBackground());
        // A tree's expand arrows and a submenu's arrow (Fusion draws them in the window text
        // colour) show on their light ground.
        QMenu menu(&window);
        menu.ensurePolished(); // as when it opens
        for (const QWidget* lightGround :
             {child<QWidget>(window, "TreeViewRDP"), static_cast<QWidget*>(&menu)}) {
            const QPalette palette = lightGround->palette();
            // QColor lightness runs from 0 to 255, so a gap above 100 needs a real contrast. For
            // example, a base of 240 and text of 30 give 210 and pass. The message names the
            // failing widget's class.
            QVERIFY2(qAbs(palette.color(QPalette::Base).lightness() -
                          palette.color(QPalette::WindowText).lightness()) > 100,
                     lightGround->metaObject()->className());
        }
    }

    void schemesDifferInWindowHighlightAndStatusBar()
    {
        const QList<ColourScheme> schemes{ColourScheme::Blue, ColourScheme::Black, ColourScheme::Silver};
        // The inner loops visit each unordered pair once: for three schemes a=0,b=1; a=0,b=2;
        // a=1,b=2. The status-bar check does not depend on role, so it runs once per role.
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Highlight})
            for (int a = 0; a < schemes.size(); ++a)
                for (int b = a + 1; b < schemes.size(); ++b) {
                    QVERIFY(ColourSchemes::palette(schemes[a]).color(role) !=
                            ColourSchemes::palette(schemes[b]).color(role));
                    QVERIFY(ColourSchemes::statusBarPalette(schemes[a]).color(QPalette::Window) !=
                            ColourSchemes::statusBarPalette(schemes[b]).color(QPalette::Window));
                }
        // Text stays readable: every scheme's labels stand out from its panels.
        for (const ColourScheme scheme : schemes) {
            const QPalette palette = ColourSchemes::palette(scheme);
            QVERIFY(qAbs(palette.color(QPalette::Window).lightness() -
                         palette.color(QPalette::WindowText).lightness()) > 100);
            const QPalette status = ColourSchemes::statusBarPalette(scheme);
            QVERIFY(qAbs(status.color(QPalette::Window).lightness() -
                         status.color(QPalette::WindowText).lightness()) > 100);
        }
    }

    // In a fresh start directory the window opens on Black. Clicking Silver and closing is
    // expected to store the choice for the next window built below.
    void theDefaultAndAChosenSchemeAreAppliedAtStart()
    {
        {
            TFormMain window(m_prompts, m_shell);
            QVERIFY(child<QRadioButton>(window, "RadioButtonBlack")->isChecked());
            QCOMPARE(QApplication::palette().color(QPalette::Window),
                     ColourSchemes::palette(ColourScheme::Black).color(QPalette::Window));
            child<QRadioButton>(window, "RadioButtonSilver")->click();
            window.close();
        }
        // Sets the application palette to a scheme other than Silver. The restarted window must
        // then apply the stored Silver itself rather than pass merely because it inherits the
        // first window's palette.
        QApplication::setPalette(ColourSchemes::palette(ColourScheme::Blue));
        TFormMain restarted(m_prompts, m_shell);
        QVERIFY(child<QRadioButton>(restarted, "RadioButtonSilver")->isChecked());
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 ColourSchemes::palette(ColourScheme::Silver).color(QPalette::Window));
        QCOMPARE(child<QStatusBar>(restarted, "StatusBar")->palette().color(QPalette::Window),
                 ColourSchemes::statusBarPalette(ColourScheme::Silver).color(QPalette::Window));
    }

    // A switch reaches every window there is: dialogs made before it and the settings panel.
    void schemeSwitchReachesEveryWindow()
    {
        TFormMain window(m_prompts, m_shell);
        window.show();
        child<QRadioButton>(window, "RadioButtonBlack")->click();
        // The dialog and its label are made while Black is in force and only then switched to
        // Silver. This shows the switch updates widgets that already exist.
        QDialog earlier(&window);
        auto* label = new QLabel("Name", &earlier);
        earlier.show();
        child<QRadioButton>(window, "RadioButtonSilver")->click();
        const QPalette silver = ColourSchemes::palette(ColourScheme::Silver);
        for (const QWidget* widget : {static_cast<QWidget*>(&earlier), static_cast<QWidget*>(label),
                                      child<QWidget>(window, "FrameServer")}) {
            QCOMPARE(widget->palette().color(QPalette::Window), silver.color(QPalette::Window));
            QCOMPARE(widget->palette().color(QPalette::WindowText), silver.color(QPalette::WindowText));
        }
    }

    void hideStatusbarHoldsOverStatusUpdates()
    {
        TFormMain window(m_prompts, m_shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* status = child<QStatusBar>(window, "StatusBar");
        QVERIFY(status->isVisible());
        // Unticking the check box hides the bar. UpdateStatus must not show it again, and ticking
        // it again must.
        child<QCheckBox>(window, "CheckBoxStatusBar")->click();
        QVERIFY(!status->isVisible());
        window.UpdateStatus();
        QVERIFY(!status->isVisible());
        child<QCheckBox>(window, "CheckBoxStatusBar")->click();
        QVERIFY(status->isVisible());
    }

    void minimizingWithoutATrayKeepsTheWindow()
    {
        // The behaviour under test applies only where no system tray exists, so the test is
        // skipped elsewhere.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("this desktop has a tray");
        TFormMain window(m_prompts, m_shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(child<QCheckBox>(window, "CheckBoxTray")->isChecked());
        // An icon that was asked to show is no tray to come back from.
        child<QSystemTrayIcon>(window, "CoolTrayIcon")->show();
        // The short wait lets any queued reaction to minimising run before visibility is checked.
        window.showMinimized();
        QTest::qWait(50);
        QVERIFY(window.isVisible());
    }

    void showBringsAMinimizedWindowBack()
    {
        TFormMain window(m_prompts, m_shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMinimized();
        // Minimised and then hidden, so the Show1 action must undo both and leave the window in no
        // special state.
        window.hide(); // as minimising to a tray leaves it
        child<QAction>(window, "Show1")->trigger();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QCOMPARE(window.windowState(), Qt::WindowNoState);
    }

    void aTrayEntryShowsItsOwnServerEvenWhenNamesRepeat()
    {
        FakeRdpClientControl::Installation controls;
        TFormMain window(m_prompts, m_shell, controls.factory());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        const auto nodes = tree->findItems("web", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(nodes.size(), 2);
        QList<TQVRDElement*> servers;
        for (QTreeWidgetItem* node : nodes) {
            tree->setCurrentItem(node);
            servers << window.GetSelectedElement();
            child<QAction>(window, "acServerConnect")->trigger();
        }
        // The two elements have the same Name but are different objects, so the tray and tabs must
        // tell sessions apart by element, not by caption.
        QCOMPARE(servers[0]->Name, servers[1]->Name);
        QVERIFY(servers[0] != servers[1]);
        auto* tabs = child<QTabWidget>(window, "TabContainerDockSiteMain");

        // Alternates between the sessions. Each round first puts tab 0 in front and minimises, so
        // the tray entry has to both raise the window and bring its own session's page forward.
        for (int i : {0, 1, 0}) {
            tabs->setCurrentWidget(child<QTabWidget>(window, "TabContainerDockSiteMain")->widget(0));
            window.showMinimized();
            window.tray().sessionEntry(servers[i])->trigger();
            QCOMPARE(window.tray().sessionEntry(servers[i])->text(), QString("web"));
            QCOMPARE(tabs->currentWidget(), window.tabs().sessionPage(servers[i]));
            QVERIFY(!window.isMinimized());
        }
    }

    // The three buttons go three ways: two ask the shell to open an address and one triggers
    // acUpdateCheck. That gives exactly two shell calls, in click order, and one spy hit.
    void infoPageButtonsOpenTheirPagesAndCheckForUpdates()
    {
        TFormMain window(m_prompts, m_shell);
        QSignalSpy update(child<QAction>(window, "acUpdateCheck"), &QAction::triggered);
        child<QToolButton>(window, "SpeedButton3")->click();
        child<QToolButton>(window, "spbLicence")->click();
        child<QToolButton>(window, "spbUpdate")->click();
        QCOMPARE(m_shell.calls.size(), 2);
        QCOMPARE(m_shell.calls[0].kind, QString("url"));
        QCOMPARE(m_shell.calls[0].target,
                 QString("https://www.dizovudidaraved.example/links/dizovudidaraved"));
        QCOMPARE(m_shell.calls[1].kind, QString("url"));
        QCOMPARE(m_shell.calls[1].target, QString("https://www.dizovudidaraved.example/links/lizenz/"));
        QCOMPARE(update.count(), 1);
        QVERIFY(child<QToolButton>(window, "SpeedButton3")
                    ->text()
                    .contains("https://www.dizovudidaraved.example"));
    }

    void theServersFaceAddsAServer()
    {
        TFormMain window(m_prompts, m_shell);
        QSignalSpy add(child<QAction>(window, "acServerAdd"), &QAction::triggered);
        auto* servers = child<QToolButton>(window, "BarButtonServers");
        // A click on the button's main part triggers acServerAdd directly instead of opening its
        // menu.
        servers->click();
        QCOMPARE(add.count(), 1);
        QCOMPARE(servers->popupMode(), QToolButton::MenuButtonPopup); // the arrow still opens the menu
    }

    void connectInNewWindowStartsThisProgramWithTheFile()
    {
        TFormMain window(m_prompts, m_shell);
        window.show(); // the tree's captions come with the first show
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        tree->setCurrentItem(tree->findItems("web", Qt::MatchExactly | Qt::MatchRecursive).first());
        // FileName may be stored in another form, so the expected argument is built with
        // QFileInfo's absolute path.
        const QString file = window.GetSelectedElement()->FileName;
        child<QAction>(window, "acServerConnectNewWindow")->trigger();
        // Connecting in a new window is a single request to the shell to run this same executable,
        // with "--" followed by the server file's absolute path. No session starts in this window.
        QCOMPARE(m_shell.calls.size(), 1);
        QCOMPARE(m_shell.calls[0].kind, QString("program"));
        QCOMPARE(m_shell.calls[0].target, QCoreApplication::applicationFilePath());
        QCOMPARE(m_shell.calls[0].arguments, QStringList({"--", QFileInfo(file).absoluteFilePath()}));
    }

    // Fullscreen and "Ajust Client Area" act on the session in front; without one they are off.
    void fullScreenActsOnTheSessionInFront()
    {
        FakeRdpClientControl::Installation controls;
        TFormMain window(m_prompts, m_shell, controls.factory());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* fullScreen = child<QAction>(window, "acFullscreen");
        auto* fit = child<QAction>(window, "acAjustClientArea");
        // Reads both actions' enabled states as one list, so each step is a single comparison
        // against on or off.
        const auto offered = [&] { return QList<bool>{fullScreen->isEnabled(), fit->isEnabled()}; };
        const QList<bool> on{true, true}, off{false, false};
        QCOMPARE(offered(), off);
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        const auto nodes = tree->findItems("web", Qt::MatchExactly | Qt::MatchRecursive);
        tree->setCurrentItem(nodes[0]);
        TQVRDElement* server = window.GetSelectedElement();
        child<QAction>(window, "acServerConnect")->trigger();
        // The fake is created but has not reported a connection, so there is no desktop yet and
        // both actions stay off.
        QCOMPARE(offered(), off); // connecting: no desktop to show yet
        FakeRdpClientControl* control = controls.created.first();
        control->reportConnected();
        QCOMPARE(offered(), on);

        auto* tabs = child<QTabWidget>(window, "TabContainerDockSiteMain");
        // Tab 0 is not a session page, so both actions turn off; bringing the session's page back
        // turns them on again.
        tabs->setCurrentWidget(tabs->widget(0));
        QCOMPARE(offered(), off);
        tabs->setCurrentWidget(window.tabs().sessionPage(server));
        QCOMPARE(offered(), on);

        // The tree may have moved on: the session in front goes full screen and comes back.
        tree->setCurrentItem(nodes[1]);
        // Each trigger toggles full screen for the session in front, whatever the tree now
        // selects. In full screen the control's top-level window is a separate one; toggling back
        // returns it to the main window.
        fullScreen->trigger();
        QVERIFY(control->FullScreen());
        QVERIFY(control->window() != &window);
        fullScreen->trigger();
        QVERIFY(!control->FullScreen());
        QCOMPARE(control->window(), &window);
        // Closing the full-screen window puts the session back in its tab; the session goes on.
        fullScreen->trigger();
        // The spy is set up before the close so it records the single OnConfirmClose. close()
        // returning false means the full-screen window refused to close, yet the control is back
        // in the main window and still connected.
        QSignalSpy confirmClose(control, &TRdpClientControl::OnConfirmClose);
        QVERIFY(!control->window()->close());
        QCOMPARE(confirmClose.count(), 1);
        QVERIFY(!control->FullScreen());
        QCOMPARE(control->window(), &window);
        QVERIFY(control->state() == TRdpClientControl::State::Connected);

        // Once the session reports a disconnect, neither action is offered.
        control->reportDisconnected(2);
        QCOMPARE(offered(), off);
    }

    // A server file that names no server is refused before any session starts, with the reason in
    // the box and the log.
    void aServerWithoutAnAddressIsRefused_data()
    {
        // Three file contents that name no host: no content at all, an empty address with other
        // keys present, and a port with nothing before it.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("address without value") << QByteArray("full address:s:\r\nusername:s:admin\r\n");
        QTest::newRow("a port alone") << QByteArray("full address:s::3389\r\n");
    }
    void aServerWithoutAnAddressIsRefused()
    {
        QFETCH(QByteArray, text);
        // Placed at the top of Connections, beside the two server folders.
        writeFile(*m_dir, text, "Connections/nowhere.rdp");
        FakeRdpClientControl::Installation controls;
        TFormMain window(m_prompts, m_shell, controls.factory());
        window.show(); // the tree's captions come with the first show
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        // value(0) yields null if no node matches, so QVERIFY(server) below fails cleanly instead
        // of a crash.
        tree->setCurrentItem(tree->findItems("nowhere", Qt::MatchExactly | Qt::MatchRecursive).value(0));
        TQVRDElement* server = window.GetSelectedElement();
        QVERIFY(server);
        auto* log = child<QTreeWidget>(window, "ListViewLog");
        // The log row count and tab count are taken before connecting, so the checks below can
        // confirm exactly one log row added and no tab.
        const int logRows = log->topLevelItemCount();
        const int tabs = child<QTabWidget>(window, "TabContainerDockSiteMain")->count();

        child<QAction>(window, "acServerConnect")->trigger();

        QCOMPARE(m_prompts.messages().size(), 1);
        QCOMPARE(m_prompts.messages().first().caption, window.windowTitle());
        QCOMPARE(m_prompts.messages().first().text,
                 QString("Error connect!\n\nnowhere has no server address."));
        QCOMPARE(m_prompts.messages().first().icon, Prompts::Icon::Error);
        QCOMPARE(log->topLevelItemCount(), logRows + 1);
        // The new entry is read at row 0, with the server's caption in column 1 and the reason in
        // column 2.
        QCOMPARE(log->topLevelItem(0)->text(1), QString("nowhere"));
        QCOMPARE(log->topLevelItem(0)->text(2), QString("nowhere has no server address."));
        // No control was ever created, which shows the refusal happens before any session starts.
        QVERIFY(controls.created.isEmpty());
        QVERIFY(!window.tabs().sessionPage(server));
        QCOMPARE(child<QTabWidget>(window, "TabContainerDockSiteMain")->count(), tabs);
        QVERIFY(!server->Connecting && !server->Connected);
    }

private:
    // Held by pointer so init can swap in a fresh folder for every test.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Both fakes are passed by reference to each window. They keep what the window asked them to
    // show or run, so tests can inspect it.
    ScriptedPrompts m_prompts;
    RecordingShell m_shell;
};

// QTEST_MAIN provides main. The .moc include is needed because the Q_OBJECT test class is declared
// in this .cpp file.
QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
