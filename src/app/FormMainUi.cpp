#include "app/TFormMain.h"

#include "app/MainActions.h"
#include "app/SessionTabs.h"
#include "app/TrayController.h"
#include "views/EventLogPage.h"
#include "views/OptionsPage.h"
#include "views/OverviewPage.h"
#include "views/ServerListPanel.h"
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
    CreateConnectionSettingsPanel();
    m_overview = new OverviewPage(m_tabs->page(SessionTabs::FixedPage::Overview), this);
    m_overview->setMenuActions(
        {m_actions->connectServer(), m_actions->connectInNewWindow(), m_actions->disconnectServer()},
        m_actions->exportServers());
    m_options = new OptionsPage(m_tabs->page(SessionTabs::FixedPage::Options), this, prompts());
    CreateInfoPage();
    m_eventLog = new EventLogPage(m_tabs->page(SessionTabs::FixedPage::Log), this);
    CreateDebugPage();

    // ---- status bar ---------------------------------------------------------------------------
    StatusBar = named(new QStatusBar(this), "StatusBar");
    m_connectTimeLabel = named(new QLabel(StatusBar), "StatusBarPanel0");
    m_connectTimeLabel->setFixedWidth(250);
    m_fileLabel = named(new QLabel(StatusBar), "StatusBarPanel1");
    StatusBar->addWidget(m_connectTimeLabel);
    StatusBar->addWidget(m_fileLabel, 1);
    setStatusBar(StatusBar);

    m_tray = new TrayController(this, m_actions->closeWindow());
}

// ---- "Server" panel ---------------------------------------------------------------------------

void TFormMain::CreateServerPanel()
{
    DockPanelServer = named(new QDockWidget("Server", this), "DockPanelServer");
    DockPanelServer->setWindowIcon(ImageLists::icon16(0));
    DockPanelServer->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    DockPanelServer->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* content = vbox(new DockContent(DockPanelServer));
    auto* splitter = named(new QSplitter(Qt::Vertical, content), "SplitterServer");
    content->layout()->addWidget(splitter);
    splitter->setChildrenCollapsible(false);

    m_mruList = new ServerListPanel(ServerListPanel::Kind::MostRecentlyUsed, prompts(), splitter);
    m_mruList->setMenuActions({}, m_actions->removeRecentlyUsed());
    m_favorites = new ServerListPanel(ServerListPanel::Kind::Favorites, prompts(), splitter);
    m_favorites->setMenuActions(
        {m_actions->connectServer(), m_actions->connectInNewWindow(), m_actions->disconnectServer()},
        m_actions->removeFavorite());

    m_serverTree = new ServerTreePanel(splitter, this);

    splitter->addWidget(m_mruList->widget());
    splitter->addWidget(m_favorites->widget());
    splitter->addWidget(m_serverTree->widget());
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({100, 100, 400});
    for (const ServerListPanel* list : {m_mruList, m_favorites})
        list->widget()->resize(220, 100);
    DockPanelServer->setWidget(content);
    addDockWidget(Qt::LeftDockWidgetArea, DockPanelServer);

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

// ---- "Connections Settings" panel -------------------------------------------------------------

void TFormMain::CreateConnectionSettingsPanel()
{
    DockPanelConnectionSettings =
        named(new QDockWidget("Connections Settings", this), "DockPanelConnectionSettings");
    DockPanelConnectionSettings->setWindowIcon(ImageLists::icon16(35));
    DockPanelConnectionSettings->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* content = vbox(new DockContent(DockPanelConnectionSettings), 4);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(picture(content, "ImageConnSettings", 0));
    LabelName = named(heading(QString(), content), "LabelName");
    header->addWidget(LabelName, 1);
    FrameServer = new TFrameServer(content);
    FrameServer->setObjectName("FrameServer");
    BitBtnSaveConnSettings =
        named(new QPushButton(ImageLists::icon16(38), "&Save", content), "BitBtnSaveConnSettings");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtnSaveConnSettings);

    auto* layout = qobject_cast<QVBoxLayout*>(content->layout());
    layout->addLayout(header);
    layout->addWidget(FrameServer, 1);
    layout->addLayout(buttons);
    DockPanelConnectionSettings->setWidget(content);
    addDockWidget(Qt::RightDockWidgetArea, DockPanelConnectionSettings);
}

// ---- "Overview" page --------------------------------------------------------------------------
