/*
 * Builds the main window's widgets and docks without connecting their signals. The MainActions
 * object comes first because the overview, the server lists, the tree and the tray are each handed
 * its actions. The SessionTabs come before the pages that live on its fixed tabs. The Server dock
 * stacks the recent list, the favourites and the server tree in one vertical splitter, and the
 * Connections Settings dock holds the server settings panel.
 */
#include "app/TFormMain.h"

#include "app/MainActions.h"
#include "app/SessionTabs.h"
#include "app/TrayController.h"
#include "views/EventLogPage.h"
#include "views/MainStatusBar.h"
#include "views/OptionsPage.h"
#include "views/OverviewPage.h"
#include "views/ServerListPanel.h"
#include "views/ServerSettingsPanel.h"
#include "views/ServerTreePanel.h"

#include "app/UiBuilders.h"

using namespace UiBuilders;

void TFormMain::CreateUi()
{
    setWindowTitle(QStringLiteral("DIZovudiDaraved"));
    setWindowIcon(ImageLists::trayIcon(0));
    resize(876, 742);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    m_actions = new MainActions(this);

    m_tabs = new SessionTabs(this);

    CreateServerPanel();
    // The connection settings dock may sit only on the left or the right and starts on the right,
    // opposite the Server dock.
    DockPanelConnectionSettings =
        named(new QDockWidget("Connections Settings", this), "DockPanelConnectionSettings");
    DockPanelConnectionSettings->setWindowIcon(ImageLists::icon16(35));
    DockPanelConnectionSettings->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_serverSettings = new ServerSettingsPanel(DockPanelConnectionSettings);
    DockPanelConnectionSettings->setWidget(m_serverSettings->widget());
    addDockWidget(Qt::RightDockWidgetArea, DockPanelConnectionSettings);
    m_overview = new OverviewPage(m_tabs->page(SessionTabs::FixedPage::Overview), this);
    // The overview's popup shares the same QAction objects as the favourites and tree popups, so a
    // connect from any of them runs one handler and shows one enabled state.
    m_overview->setMenuActions(
        {m_actions->connectServer(), m_actions->connectInNewWindow(), m_actions->disconnectServer()},
        m_actions->exportServers());
    m_options = new OptionsPage(m_tabs->page(SessionTabs::FixedPage::Options), this, prompts());
    CreateInfoPage();
    m_eventLog = new EventLogPage(m_tabs->page(SessionTabs::FixedPage::Log), this);
    CreateDebugPage();

    m_statusBar = new MainStatusBar(this);
    setStatusBar(m_statusBar);

    m_tray = new TrayController(this, m_actions->closeWindow());
}

// ---- "Server" panel ---------------------------------------------------------------------------

void TFormMain::CreateServerPanel()
{
    DockPanelServer = named(new QDockWidget("Server", this), "DockPanelServer");
    DockPanelServer->setWindowIcon(ImageLists::icon16(0));
    // This dock can be closed and moved but never floated, while the settings dock keeps Qt's
    // default features, which UpdateStatus then changes by the count of connected sessions.
    DockPanelServer->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    DockPanelServer->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* content = vbox(new DockContent(DockPanelServer));
    auto* splitter = named(new QSplitter(Qt::Vertical, content), "SplitterServer");
    content->layout()->addWidget(splitter);
    // No pane can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);

    m_mruList = new ServerListPanel(ServerListPanel::Kind::MostRecentlyUsed, prompts(), splitter);
    m_mruList->setMenuActions({}, m_actions->removeRecentlyUsed());
    m_favorites = new ServerListPanel(ServerListPanel::Kind::Favorites, prompts(), splitter);
    m_favorites->setMenuActions(
        {m_actions->connectServer(), m_actions->connectInNewWindow(), m_actions->disconnectServer()},
        m_actions->removeFavorite());

    // The tree gets a callable rather than a path, so it reads the root folder that is current at
    // each call.
    m_serverTree = new ServerTreePanel(splitter, this, [this] { return GetConnectionRootFolder(); });

    splitter->addWidget(m_mruList->widget());
    splitter->addWidget(m_favorites->widget());
    splitter->addWidget(m_serverTree->widget());
    // Index 2 is the tree, so the tree takes any extra height; the 100/100/400 sizes are only the
    // starting split.
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({100, 100, 400});
    for (const ServerListPanel* list : {m_mruList, m_favorites})
        list->widget()->resize(220, 100);
    DockPanelServer->setWidget(content);
    addDockWidget(Qt::LeftDockWidgetArea, DockPanelServer);

    // Six groups of actions for the tree's popup, from session commands through server and folder
    // edits to window and file manager commands.
    m_serverTree->setMenuActions(
        {{m_actions->connectServer(), m_actions->connectInNewWindow(), m_actions->disconnectServer()},
         {m_actions->addServer(), m_actions->cloneServer(), m_actions->editServer(),
          m_actions->deleteServer(), m_actions->duplicateServer()},
         {m_actions->addFolder(), m_actions->renameFolder(), m_actions->deleteFolder()},
         {m_actions->addFavorite()},
         {m_actions->wakeServer()},
         {m_actions->fitWindowToSession(), m_actions->fullScreen(), m_actions->fullScreenAllMonitors(),
          m_actions->openInFileManager()}});
}

// ---- "Overview" page --------------------------------------------------------------------------
