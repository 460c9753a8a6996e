#include "app/TFormMain.h"

#include "views/MessageBar.h"
#include "views/ServerListPanel.h"

#include "app/UiBuilders.h"

using namespace UiBuilders;

void TFormMain::CreateUi()
{
    setWindowTitle(QStringLiteral("DIZovudiDaraved"));
    setWindowIcon(ImageLists::trayIcon(0));
    resize(876, 742);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    // ---- actions ------------------------------------------------------------------------------
    acServerConnect = makeAction(this, "acServerConnect", "Connect", 2);
    acServerConnectNewWindow = makeAction(this, "acServerConnectNewWindow", "Connect in new Window", 35);
    acServerConnectToggle = makeAction(this, "acServerConnectToggle", QString(), -1);
    acServerDisconnect = makeAction(this, "acServerDisconnect", "Disconnect", 1);
    acServerAdd = makeAction(this, "acServerAdd", "Add Server", 20);
    acServerCloneCopy = makeAction(this, "acServerCloneCopy", "Create Server Clone Copy", 23);
    acServerCloneCopy->setVisible(false);
    acServerEdit = makeAction(this, "acServerEdit", "Edit Server", 21);
    acServerDel = makeAction(this, "acServerDel", "Delete Server", 22);
    acServerDuplicate = makeAction(this, "acServerDuplicate", "Duplicate Server", 23);
    acGroupAdd = makeAction(this, "acGroupAdd", "Add Folder", 28);
    acGroupRen = makeAction(this, "acGroupRen", "Rename Folder", 29);
    acGroupDel = makeAction(this, "acGroupDel", "Delete Folder", 30);
    acFavAdd = makeAction(this, "acFavAdd", "Add to favorites", 34);
    acFavRemove = makeAction(this, "acFavRemove", "Remove from favorites", 27);
    acFavPanel = makeAction(this, "acFavPanel", "Favorites", 32);
    acMRURemove = makeAction(this, "acMRURemove", "Remove from List", 27);
    acReadConnections = makeAction(this, "acReadConnections", "Refresh", 39, Qt::Key_F5, "Refresh");
    acServerPing = makeAction(this, "acServerPing", "Keep alive ping", 40, {}, "Keep alive ping");
    acRDS = makeAction(this, "acRDS", "Remote Desktop", 35);
    acFullscreen = makeAction(this, "acFullscreen", "Fullscreen", 56);
    acAjustClientArea = makeAction(this, "acAjustClientArea", "Ajust Client Area", 43);
    acExplorer = makeAction(this, "acExplorer", "Explorer", 9);
    ac640_480 = makeAction(this, "ac640_480", "640 x 480", 47);
    ac600_800 = makeAction(this, "ac600_800", "800 x 600", 47);
    ac768_1024 = makeAction(this, "ac768_1024", "1024 x 768", 47);
    ac1024_1280 = makeAction(this, "ac1024_1280", "1280 x 1024", 47);
    acImport = makeAction(this, "acImport", "Import", 44);
    acExport = makeAction(this, "acExport", "Export", 51);
    acClose = makeAction(this, "acClose", "Close", 50);
    acDebugToggle = makeAction(this, "acDebugToggle", "Debug Mode (On/Off)", 31,
                               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
    acLogEvent = makeAction(this, "acLogEvent", QString(), 53, {}, "Details");
    // Shortcuts of actions that sit in no visible menu still have to reach the window.
    addAction(acReadConnections);
    addAction(acDebugToggle);

    // ---- central tab container ----------------------------------------------------------------
    TabContainerDockSiteMain = named(new QTabWidget(this), "TabContainerDockSiteMain");
    TabContainerDockSiteMain->setDocumentMode(true);
    TabContainerDockSiteMain->tabBar()->setContextMenuPolicy(
        Qt::CustomContextMenu); // PopupMenuDock on sessions
    // What went wrong with a session shows in a band above the tabs, where the user looks.
    auto* centre = new QWidget(this);
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    m_messageBar = new MessageBar(centre);
    centreLayout->addWidget(m_messageBar);
    centreLayout->addWidget(TabContainerDockSiteMain, 1);
    setCentralWidget(centre);
    DockPanelOverview = named(new TDockPanel("Overview", 24, this), "DockPanelOverview");
    DockPanelOptions = named(new TDockPanel("Options", 25, this), "DockPanelOptions");
    DockPanelInfo = named(new TDockPanel("Info", 16, this), "DockPanelInfo");
    DockPanelLog = named(new TDockPanel("Log", 26, this), "DockPanelLog");
    dxDockPanelDebug = named(new TDockPanel("Debug", 31, this), "dxDockPanelDebug");

    PopupMenuDock = makeMenu(this, "PopupMenuDock");
    DockClose = makeAction(this, "DockClose", "Close", 50);
    PopupMenuDock->addAction(DockClose);

    CreateServerPanel();
    CreateConnectionSettingsPanel();
    CreateOverviewPage();
    CreateOptionsPage();
    CreateInfoPage();
    CreateLogPage();
    CreateDebugPage();
    for (TDockPanel* page :
         {DockPanelOverview, DockPanelOptions, DockPanelInfo, DockPanelLog, dxDockPanelDebug})
        AddMainTab(page);
    TabContainerDockSiteMain->setCurrentWidget(DockPanelOverview);

    CreateQuickToolbar();

    // ---- status bar ---------------------------------------------------------------------------
    StatusBar = named(new QStatusBar(this), "StatusBar");
    StatusBarPanel0 = named(new QLabel(StatusBar), "StatusBarPanel0");
    StatusBarPanel0->setFixedWidth(250);
    StatusBarPanel1 = named(new QLabel(StatusBar), "StatusBarPanel1");
    StatusBar->addWidget(StatusBarPanel0);
    StatusBar->addWidget(StatusBarPanel1, 1);
    setStatusBar(StatusBar);

    // ---- tray icon ----------------------------------------------------------------------------
    PopupMenuTray = makeMenu(this, "PopupMenuTray");
    Show1 = makeAction(this, "Show1", "Show", 46);
    PopupMenuTray->addAction(Show1);
    PopupMenuTray->addAction(acClose);
    PopupMenuTray->addSeparator(); // session entries follow
    CoolTrayIcon = named(new QSystemTrayIcon(ImageLists::trayIcon(0), this), "CoolTrayIcon");
    CoolTrayIcon->setContextMenu(PopupMenuTray);
    CreateSessionExtras();
}

// ---- main tab container -----------------------------------------------------------------------

void TFormMain::AddMainTab(TDockPanel* panel)
{
    m_mainTabPanels.removeIf([](const QPointer<TDockPanel>& known) { return known.isNull(); });
    if (m_mainTabPanels.contains(panel)) {
        SetMainTabVisible(panel, true);
        return;
    }
    m_mainTabPanels.append(panel);
    TabContainerDockSiteMain->addTab(panel, ImageLists::icon16(panel->imageIndex()), panel->caption());
    connect(panel, &TDockPanel::captionChanged, this, [this, panel] {
        const int index = TabContainerDockSiteMain->indexOf(panel);
        if (index < 0)
            return; // a removed page takes its caption along when it comes back
        TabContainerDockSiteMain->setTabText(index, panel->caption());
        TabContainerDockSiteMain->setTabIcon(index, ImageLists::icon16(panel->imageIndex()));
    });
}

void TFormMain::SetMainTabVisible(TDockPanel* panel, bool visible)
{
    const int index = TabContainerDockSiteMain->indexOf(panel);
    if (!visible) {
        if (index >= 0)
            TabContainerDockSiteMain->removeTab(index); // the page stays alive, parked
        return;
    }
    if (index >= 0)
        return;
    if (!m_mainTabPanels.contains(panel)) {
        AddMainTab(panel);
        return;
    }
    int position = 0;
    for (const QPointer<TDockPanel>& earlier : std::as_const(m_mainTabPanels)) {
        if (earlier == panel)
            break;
        if (earlier && TabContainerDockSiteMain->indexOf(earlier) >= 0)
            ++position;
    }
    TabContainerDockSiteMain->insertTab(position, panel, ImageLists::icon16(panel->imageIndex()),
                                        panel->caption());
}

// ---- quick-access toolbar ---------------------------------------------------------------------

void TFormMain::CreateQuickToolbar()
{
    BarManagerBar = named(new QToolBar("Quick", this), "BarManagerBar");
    BarManagerBar->setMovable(false);
    BarManagerBar->setFloatable(false);
    BarManagerBar->setIconSize(QSize(24, 24));
    BarManagerBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BarManagerBar->toggleViewAction()->setVisible(false); // the bar cannot be customised
    addToolBar(Qt::TopToolBarArea, BarManagerBar);

    bsiServers = makeMenu(this, "bsiServers", "Servers");
    bsiServers->addAction(acServerAdd);
    bsiServers->addAction(acServerEdit);
    bsiServers->addAction(acServerDel);
    bsiServers->addSeparator()->setObjectName("Lists");
    bsiLastUsed = makeMenu(this, "bsiLastUsed", "Last Used");
    bsiServers->addMenu(bsiLastUsed);
    bsiServers->addSeparator()->setObjectName("Import / Export");
    bsiServers->addAction(acImport);
    bsiServers->addAction(acExport);

    bsiFolders = makeMenu(this, "bsiFolders", "Folders");
    bsiFolders->addActions({acGroupAdd, acGroupRen, acGroupDel});

    bsiExtras = makeMenu(this, "bsiExtras", "Extras");
    bsiExtras->addAction(acServerPing);
    bsiExtras->addAction(acRDS);
    bsiSetWorksize = makeMenu(this, "bsiSetWorksize", "Set Worksize");
    bsiSetWorksize->setIcon(ImageLists::icon16(47));
    bsiSetWorksize->addActions({ac640_480, ac600_800, ac768_1024, ac1024_1280});
    bsiExtras->addMenu(bsiSetWorksize);

    const auto dropDown = [this](const char* name, QMenu* menu, int imageIndex, const QString& hint,
                                 QToolButton::ToolButtonPopupMode mode) {
        auto* button = named(new QToolButton(BarManagerBar), name);
        button->setText(menu->title());
        button->setToolTip(hint);
        button->setIcon(ImageLists::icon24(imageIndex));
        button->setMenu(menu);
        button->setPopupMode(mode);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return button;
    };
    // A click on "Servers" itself adds a server; its arrow opens the menu.
    BarButtonServers =
        dropDown("BarButtonServers", bsiServers, 0, "RDP Server", QToolButton::MenuButtonPopup);
    BarButtonFolders = dropDown("BarButtonFolders", bsiFolders, 6, "Folder", QToolButton::InstantPopup);
    BarButtonExtras = dropDown("BarButtonExtras", bsiExtras, 36, "Extras", QToolButton::InstantPopup);

    BarManagerBar->addAction(acServerConnect);
    BarManagerBar->addAction(acServerDisconnect);
    BarManagerBar->addWidget(BarButtonServers);
    BarManagerBar->addWidget(BarButtonFolders);
    BarManagerBar->addSeparator();
    BarManagerBar->addSeparator();
    BarManagerBar->addAction(acReadConnections);
    BarManagerBar->addWidget(BarButtonExtras);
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
    m_mruList->setMenuActions({}, acMRURemove);
    m_favorites = new ServerListPanel(ServerListPanel::Kind::Favorites, prompts(), splitter);
    m_favorites->setMenuActions({acServerConnect, acServerConnectNewWindow, acServerDisconnect}, acFavRemove);

    // Server tree.
    auto* treePanel = vbox(named(new QWidget(splitter), "PanelServerList"));
    TreeViewRDP = named(new QTreeWidget(treePanel), "TreeViewRDP");
    TreeViewRDP->setHeaderHidden(true);
    TreeViewRDP->setColumnCount(1);
    TreeViewRDP->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewRDP->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeViewRDP->setDragEnabled(true);
    TreeViewRDP->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeViewRDP->setMouseTracking(true); // the hint follows the server under the mouse
    SpeedButton1 = flatButton(treePanel, "SpeedButton1", 48, "Look for");
    QFrame* treeHeader = headerStrip(treePanel, "PanelServerListHeader", 6, "&Server List", TreeViewRDP);
    treeHeader->layout()->addWidget(SpeedButton1);
    treePanel->layout()->addWidget(treeHeader);
    treePanel->layout()->addWidget(TreeViewRDP);

    splitter->addWidget(m_mruList->widget());
    splitter->addWidget(m_favorites->widget());
    splitter->addWidget(treePanel);
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({100, 100, 400});
    for (const ServerListPanel* list : {m_mruList, m_favorites})
        list->widget()->resize(220, 100);
    DockPanelServer->setWidget(content);
    addDockWidget(Qt::LeftDockWidgetArea, DockPanelServer);

    // The tree's context menu.
    ServerTasks1 = makeMenu(this, "ServerTasks1", "Server Tasks"); // filled from the task grid
    Valuetoclipboard1 = makeMenu(this, "Valuetoclipboard1", "Value to clipboard");
    Adress1 = makeAction(this, "Adress1", "Address", -1);
    Caption1 = makeAction(this, "Caption1", "Caption", -1);
    Description1 = makeAction(this, "Description1", "Description", -1);
    Domain1 = makeAction(this, "Domain1", "Domain", -1);
    Name1 = makeAction(this, "Name1", "Name", -1);
    Username1 = makeAction(this, "Username1", "Username", -1);
    Valuetoclipboard1->addActions({Adress1, Caption1, Description1, Domain1, Name1, Username1});
    Expandall1 = makeAction(this, "Expandall1", "Full expand", -1);
    Collapseall1 = makeAction(this, "Collapseall1", "Full collapse", -1);

    PopupMenuServer = makeMenu(this, "PopupMenuServer");
    PopupMenuServer->addActions({acServerConnect, acServerConnectNewWindow, acServerDisconnect});
    PopupMenuServer->addSeparator();
    PopupMenuServer->addActions(
        {acServerAdd, acServerCloneCopy, acServerEdit, acServerDel, acServerDuplicate});
    PopupMenuServer->addSeparator();
    PopupMenuServer->addActions({acGroupAdd, acGroupRen, acGroupDel});
    PopupMenuServer->addSeparator();
    PopupMenuServer->addAction(acFavAdd);
    PopupMenuServer->addSeparator();
    PopupMenuServer->addActions({acAjustClientArea, acFullscreen, acExplorer});
    PopupMenuServer->addMenu(ServerTasks1);
    PopupMenuServer->addMenu(Valuetoclipboard1);
    PopupMenuServer->addSeparator();
    PopupMenuServer->addActions({Expandall1, Collapseall1});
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
