// Wiring of the main window's controls to their handlers, and the debug-mode switch.
#include "app/TFormMain.h"

#include "app/MainActions.h"
#include "app/PasswordKeeper.h"
#include "app/SessionController.h"
#include "app/ServerCommands.h"
#include "app/ServerLists.h"
#include "app/SessionTabs.h"
#include "app/TrayController.h"
#include "tools/UpdateFlow.h"

#include "app/TDockPanel.h"
#include "app/TreeNode.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "core/Catalogue.h"
#include "platform/ImageLists.h"
#include "views/EventLogPage.h"
#include "views/OptionsPage.h"
#include "platform/Shell.h"
#include "views/OverviewPage.h"
#include "views/ServerListPanel.h"
#include "views/ServerSettingsPanel.h"
#include "views/ServerTreePanel.h"
#include "views/TagColours.h"

#include <QAction>
#include <QDir>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QDockWidget>
#include <QLabel>
#include <QTabBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

// Connects the widgets CreateUi made to their handlers, so it dereferences those panels and must
// run after CreateUi. For a signal wired more than once, Qt calls the slots in the order they were
// connected here, so a refresh, for example, scans the root folder before the tag colours are read
// again.
void TFormMain::WireUi()
{
    TimerAnimation = new QTimer(this);
    TimerAnimation->setObjectName("TimerAnimation");
    // 500 ms between the two connecting pictures that TimerAnimationTimer swaps.
    TimerAnimation->setInterval(500);
    connect(TimerAnimation, &QTimer::timeout, this, &TFormMain::TimerAnimationTimer);
    // The session controller is handed the tabs, tray, tree, options, settings panel and server
    // dock that it drives.
    m_sessionCommands = new SessionController(
        *this, {*m_tabs, *m_tray, *m_serverTree, *m_options, *m_serverSettings, *DockPanelServer}, prompts(),
        shell());
    SessionController* sessions = m_sessionCommands;

    // Server tree.
    connect(m_serverTree, &ServerTreePanel::selectionChanged, this, &TFormMain::showSelectedNode);
    // The tree's keys and activations trigger the same actions the menus hold, so each path
    // reaches the one handler connected in the sessions block below.
    connect(m_serverTree, &ServerTreePanel::serverActivated, m_actions->connectOrShowServer(),
            &QAction::trigger);
    connect(m_serverTree, &ServerTreePanel::connectPressed, m_actions->connectServer(), &QAction::trigger);
    connect(m_serverTree, &ServerTreePanel::editPressed, m_actions->editServer(), &QAction::trigger);
    connect(m_serverTree, &ServerTreePanel::addPressed, m_actions->addServer(), &QAction::trigger);
    connect(m_serverTree, &ServerTreePanel::deletePressed, m_actions->deleteServer(), &QAction::trigger);
    connect(m_serverTree, &ServerTreePanel::lookForRequested, this, &TFormMain::lookForServer);
    // Connected before the TagColours reload on the same signal, so the scan runs first.
    connect(m_actions->refresh(), &QAction::triggered, this, &TFormMain::acReadConnectionsExecute);

    // Overview.
    connect(m_overview, &OverviewPage::filterChanged, this, &TFormMain::RebuildOverview);
    // Picking a row in the overview selects that server in the tree.
    connect(m_overview, &OverviewPage::serverSelected, m_lists, &ServerLists::selectInTree);
    // The row names its server by file path, looked up at activation; a file the catalogue no
    // longer holds hands a null element to selectAndConnect.
    const auto connectListedServer = [this](const QString& fileName) {
        m_sessionCommands->selectAndConnect(m_catalogue->FindByFile(fileName));
    };
    connect(m_overview, &OverviewPage::serverActivated, this, connectListedServer);
    connect(m_overview, &OverviewPage::editServersRequested, this, &TFormMain::editSelectedServers);
    // The controller is the context, so the connection ends if the controller is destroyed first.
    connect(m_overview, &OverviewPage::wakeServersRequested, sessions,
            [this] { m_sessionCommands->wakeServers(m_overview->selectedElements()); });

    // Options.
    connect(m_options, &OptionsPage::folderCountsToggled, m_serverTree,
            [this] { m_serverTree->showFolderCounts(m_options->folderCounts()); });
    // A replaced root folder empties the favourites and recent lists; a chosen one rescans, and
    // its tag colours are read again afterwards through a later connection.
    connect(m_options, &OptionsPage::rootFolderReplaced, m_lists, &ServerLists::clear);
    connect(m_options, &OptionsPage::rootFolderChosen, this, &TFormMain::acReadConnectionsExecute);
    connect(m_options, &OptionsPage::openRootFolderRequested, this, [this] {
        const QString root = GetConnectionRootFolder();
        // A root that does not exist opens the home folder instead.
        shell().openFolder(QDir(root).exists() ? root : QDir::homePath());
    });
    // Set once from the current option, then kept in step by the signal below.
    m_sessions->SetSharedFolder(m_options->sharedFolder());
    connect(m_options, &OptionsPage::sharedFolderChanged, m_sessions.get(), &SessionManager::SetSharedFolder);
    connect(m_options, &OptionsPage::colourSchemeChosen, this, &TFormMain::ApplyColourScheme);
    connect(m_options, &OptionsPage::captionTemplatesChanged, m_lists, &ServerLists::relabel);
    // A hidden window is skipped, since UpdateStatus applies the status bar option only while the
    // window is visible.
    connect(m_options, &OptionsPage::statusBarOptionToggled, this, [this] {
        if (isVisible())
            UpdateStatus();
    });
    connect(m_options, &OptionsPage::mruCountChanged, this, &TFormMain::UpdateStatus);
    connect(m_options, &OptionsPage::serverTasksChanged, this, &TFormMain::showServerTasks);

    // Log: its balloons go to the tray.
    connect(m_eventLog, &EventLogPage::entryAdded, this,
            [this](const QString& server, const QString& message, LogType type) {
                // The option is read at each entry, so switching balloons off takes effect at
                // once.
                if (m_options->logBalloons())
                    m_tray->showLogBalloon(server, message, type);
            });

    // Favourites and most recently used: rows found by their server's file; ServerLists wires
    // what the user does with the rows.
    for (ServerListPanel* list : {m_favorites, m_mruList}) {
        // Both lists connect an activated row the same way the overview does, and each follows
        // picture changes by file name.
        connect(list, &ServerListPanel::serverActivated, this, connectListedServer);
        connect(this, &TFormMain::elementPictureChanged, list, &ServerListPanel::setPicture);
    }
    connect(m_actions->addFavorite(), &QAction::triggered, m_lists, &ServerLists::addSelectedToFavorites);
    connect(m_actions->foldFavorites(), &QAction::triggered, m_favorites, &ServerListPanel::toggleFolded);
    connect(m_lists, &ServerLists::favoritesChanged, this, &TFormMain::UpdateStatus);
    // The lists refit their first columns whenever the Server dock is shown or hidden.
    connect(DockPanelServer, &QDockWidget::visibilityChanged, m_lists, &ServerLists::fitFirstColumns);

    // Sessions.
    connect(m_actions->connectServer(), &QAction::triggered, sessions, &SessionController::connectSelected);
    connect(m_actions->connectInNewWindow(), &QAction::triggered, sessions,
            &SessionController::connectSelectedInNewWindow);
    connect(m_actions->connectOrShowServer(), &QAction::triggered, sessions,
            &SessionController::connectOrShowSelected);
    connect(m_actions->disconnectServer(), &QAction::triggered, sessions,
            &SessionController::disconnectSelected);
    connect(m_actions->fullScreen(), &QAction::triggered, sessions, &SessionController::toggleFullScreen);
    connect(m_actions->fitWindowToSession(), &QAction::triggered, sessions,
            &SessionController::fitWindowToSession);
    // The work size and the last-used server chosen in the actions' menus go straight to the
    // controller.
    connect(m_actions, &MainActions::workSizeChosen, sessions, &SessionController::setWorkSize);
    connect(m_actions, &MainActions::lastUsedChosen, sessions, &SessionController::connectLastUsed);
    connect(m_actions->remoteDesktop(), &QAction::triggered, sessions,
            &SessionController::startDesktopClient);
    // Wakes only the selected server; with none selected, or with the window hidden, nothing
    // happens.
    connect(m_actions->wakeServer(), &QAction::triggered, sessions, [this] {
        if (TQVRDElement* element = GetSelectedElement())
            m_sessionCommands->wakeServers({element});
    });
    connect(m_actions->fullScreenAllMonitors(), &QAction::triggered, sessions,
            &SessionController::connectOnAllMonitors);
    connect(m_actions->openInFileManager(), &QAction::triggered, m_serverTree,
            &ServerTreePanel::requestOpenFolder);
    connect(m_serverTree, &ServerTreePanel::openFolderRequested, this,
            [this](const QString& folder) { shell().openFolder(folder); });
    // Switching tabs and detaching or docking a session change what UpdateStatus sees, so each of
    // them refreshes the action states.
    connect(m_tabs, &SessionTabs::sessionActivated, sessions, &SessionController::selectSessionServer);
    connect(m_tabs, &SessionTabs::currentPageChanged, this, &TFormMain::UpdateStatus);
    connect(m_tabs, &SessionTabs::sessionDetached, this, &TFormMain::UpdateStatus);
    connect(m_tabs, &SessionTabs::sessionDocked, this, &TFormMain::UpdateStatus);
    // Everything that shows a server's picture follows it.
    connect(this, &TFormMain::elementPictureChanged, m_tabs, &SessionTabs::setPicture);
    connect(this, &TFormMain::elementPictureChanged, m_tray, &TrayController::setPicture);
    connect(this, &TFormMain::elementPictureChanged, m_overview, &OverviewPage::setPicture);

    // Tray.
    connect(m_tray, &TrayController::sessionChosen, sessions, &SessionController::showSessionOf);

    // Tools.
    connect(m_actions->keepAlivePing(), &QAction::triggered, this, &TFormMain::acServerPingExecute);
    connect(m_actions->importServers(), &QAction::triggered, this, &TFormMain::importServers);
    connect(m_actions->exportServers(), &QAction::triggered, this, &TFormMain::exportServers);
    WireServers();

    // Colour tags: shown by the tree, the lists, the overview and the sessions; read again when
    // a save, a refresh or another root folder may have changed them.
    auto* tagColours = new TagColours([this] { return GetConnectionRootFolder(); }, this);
    // One TagColours object serves the tree, the overview, the tabs and both lists, so a single
    // reload feeds them all.
    m_serverTree->setTagColours(tagColours);
    m_overview->setTagColours(tagColours);
    m_tabs->setTagColours(tagColours);
    for (ServerListPanel* list : {m_favorites, m_mruList})
        list->setTagColours(tagColours, [this](const QString& file) {
            return m_catalogue ? m_catalogue->FindByFile(file) : nullptr;
        });
    connect(m_actions->refresh(), &QAction::triggered, tagColours, &TagColours::reload);
    connect(m_options, &OptionsPage::rootFolderChosen, tagColours, &TagColours::reload);
    // Any save, multi-server edit or catalogue change from the server commands reads the colour
    // tags again.
    connect(m_commands, &ServerCommands::elementSaved, tagColours, &TagColours::reload);
    connect(m_commands, &ServerCommands::elementsEdited, tagColours, &TagColours::reload);
    connect(m_commands, &ServerCommands::catalogueChanged, tagColours, &TagColours::reload);

    // Start and stop.
    connect(m_actions->closeWindow(), &QAction::triggered, this, &QWidget::close);
    connect(m_actions->toggleDebugMode(), &QAction::triggered, this, &TFormMain::toggleDebugMode);

    // The update check: "Check for Updates" rests while a check runs, its question included.
    m_updateFlow = new UpdateFlow(prompts(), shell(), *QVAppInfo, this);
    // The check started from the action is not quiet. While it runs the action is disabled, and a
    // failure goes to the event log as a warning with the error as its details.
    connect(m_actions->checkForUpdates(), &QAction::triggered, this, [this] { m_updateFlow->Start(false); });
    connect(m_updateFlow, &UpdateFlow::RunningChanged, m_actions->checkForUpdates(),
            [this](bool running) { m_actions->checkForUpdates()->setEnabled(!running); });
    connect(m_updateFlow, &UpdateFlow::Failed, this, [this](const QString& error) {
        AddLogEntry(QString(), tr("Update check failed"), LogType::Warning, error);
    });

    // The saved scheme is applied once, after every connection is made; later choices arrive
    // through colourSchemeChosen.
    ApplyColourScheme(m_options->colourScheme());
}

// Shows or hides every debug-only part with the same flag: the settings panel's debug mode, the
// shortcut table, the Debug tab, the options' debug mode and the lists' details.
void TFormMain::applyDebugMode(bool on)
{
    m_serverSettings->setDebugMode(on);
    m_shortcutTable->setVisible(on);
    m_tabs->setPageVisible(m_tabs->page(SessionTabs::FixedPage::Debug), on);
    m_options->setDebugMode(on);
    m_lists->setDetailsShown(on);
}
