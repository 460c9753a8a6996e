#include "app/TFormMain.h"

#include "app/TDockPanel.h"
#include "editing/TFrameServer.h"
#include "platform/ImageLists.h"
#include "views/TFrameOverview.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

// The window's widgets, actions and menus as the design lays them out. Behaviour is wired in
// ConnectUi and the subsystem files; nothing here reacts to anything but captions of pages.

namespace {

// The content of a side panel; its preferred width is the panel's design width, which the dock
// takes when the window first lays itself out.
class DockContent : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {220, QWidget::sizeHint().height()}; }
};

template <typename T> T* named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QAction* makeAction(QObject* owner, const char* name, const QString& caption, int imageIndex,
                    const QKeySequence& shortcut = {}, const QString& hint = {})
{
    auto* action = named(new QAction(caption, owner), name);
    action->setIcon(ImageLists::icon16(imageIndex));
    action->setProperty("ImageIndex", imageIndex); // code that swaps pictures reads it back
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    if (!hint.isEmpty())
        action->setToolTip(hint);
    return action;
}

QMenu* makeMenu(QWidget* parent, const char* name, const QString& title = {})
{
    return named(new QMenu(title, parent), name);
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QToolButton* flatButton(QWidget* parent, const char* name, int imageIndex, const QString& hint = {},
                        const QString& text = {})
{
    auto* button = named(new QToolButton(parent), name);
    button->setAutoRaise(true);
    button->setIcon(ImageLists::icon16(imageIndex));
    button->setToolTip(hint);
    if (!text.isEmpty()) {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return button;
}

QLabel* picture(QWidget* parent, const char* name, int imageIndex)
{
    auto* label = named(new QLabel(parent), name);
    label->setPixmap(ImageLists::icon16(imageIndex).pixmap(16, 16));
    return label;
}

// The 24-pixel title strip above a list in the "Server" panel; callers append their own buttons.
QFrame* headerStrip(QWidget* parent, const char* name, int imageIndex, const QString& caption, QWidget* buddy)
{
    auto* strip = named(new QFrame(parent), name);
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setFixedHeight(24);
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::Button);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 0, 2, 0);
    row->setSpacing(4);
    row->addWidget(picture(strip, "", imageIndex));
    QLabel* label = heading(caption, strip);
    label->setBuddy(buddy);
    row->addWidget(label, 1);
    return strip;
}

// The two arrows of a folding header: up while the panel is open, down while it is folded.
void foldArrows(QFrame* strip, QLabel*& up, const char* upName, QLabel*& down, const char* downName)
{
    up = picture(strip, upName, 53);
    down = picture(strip, downName, 52);
    down->hide();
    strip->layout()->addWidget(up);
    strip->layout()->addWidget(down);
}

QTreeView* listView(QWidget* parent, const char* name, QStandardItemModel* model,
                    std::initializer_list<int> widths)
{
    auto* view = named(new QTreeView(parent), name);
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->header()->setSectionsClickable(false);
    view->header()->setStretchLastSection(false);
    view->header()->setMinimumSectionSize(0);
    int column = 0;
    for (const int width : widths)
        view->header()->resizeSection(column++, width);
    return view;
}

QWidget* vbox(QWidget* page, int margin = 0)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(4);
    return page;
}

} // namespace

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
    TabContainerDockSiteMain->setContextMenuPolicy(Qt::CustomContextMenu); // PopupMenuDock on sessions
    setCentralWidget(TabContainerDockSiteMain);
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
}

void TFormMain::ConnectUi() {}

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

    // Most recently used.
    MRUModel = named(new QStandardItemModel(0, 3, this), "MRUModel");
    MRUModel->setHorizontalHeaderLabels({"Displayname", "MRUCount", "Name"});
    PanelMRU = vbox(named(new QWidget(splitter), "PanelMRU"));
    ListViewMRU = listView(PanelMRU, "ListViewMRU", MRUModel, {190, 50, 58});
    QFrame* mruHeader = headerStrip(PanelMRU, "PanelMRUHeader", 37, "&Most Recently Used", ListViewMRU);
    foldArrows(mruHeader, ImageMRUUp, "ImageMRUUp", ImageMRUDown, "ImageMRUDown");
    PanelMRUHeader = mruHeader;
    PanelMRU->layout()->addWidget(PanelMRUHeader);
    PanelMRU->layout()->addWidget(ListViewMRU);
    pomMRU = makeMenu(this, "pomMRU");
    pomMRU->addAction(acMRURemove);

    // Favourites.
    FavModel = named(new QStandardItemModel(0, 2, this), "FavModel");
    FavModel->setHorizontalHeaderLabels({QString(), QString()});
    PanelFav = vbox(named(new QWidget(splitter), "PanelFav"));
    ListViewFav = listView(PanelFav, "ListViewFav", FavModel, {190, 50});
    ListViewFav->setAcceptDrops(true); // servers dragged from the tree
    ListViewFav->setDragDropMode(QAbstractItemView::DropOnly);
    QFrame* favHeader = headerStrip(PanelFav, "PanelFavHeader", 32, "&Favorites", ListViewFav);
    foldArrows(favHeader, ImageUp, "ImageUp", ImageDown, "ImageDown");
    PanelFavHeader = favHeader;
    PanelFav->layout()->addWidget(PanelFavHeader);
    PanelFav->layout()->addWidget(ListViewFav);
    pomFavMoveup = makeAction(this, "pomFavMoveup", "move up", 54);
    pomFavMovedown = makeAction(this, "pomFavMovedown", "move down", 55);
    PopupMenuFav = makeMenu(this, "PopupMenuFav");
    PopupMenuFav->addActions({acServerConnect, acServerConnectNewWindow, acServerDisconnect});
    PopupMenuFav->addSeparator();
    PopupMenuFav->addAction(acFavRemove);
    PopupMenuFav->addSeparator();
    PopupMenuFav->addActions({pomFavMoveup, pomFavMovedown});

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

    splitter->addWidget(PanelMRU);
    splitter->addWidget(PanelFav);
    splitter->addWidget(treePanel);
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({100, 100, 400});
    PanelMRU->resize(220, 100);
    PanelFav->resize(220, 100);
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

void TFormMain::CreateOverviewPage()
{
    QWidget* page = vbox(DockPanelOverview, 4);
    auto* search = new QHBoxLayout;
    search->setSpacing(4);
    EditFilter = named(new QLineEdit(page), "EditFilter");
    auto* lookFor = named(new QLabel("&Look for:", page), "LabelLookFor");
    lookFor->setBuddy(EditFilter);
    SpeedButtonClearSearch = flatButton(page, "SpeedButtonClearSearch", 49, "Clear");
    search->addWidget(lookFor);
    search->addWidget(EditFilter, 1);
    search->addWidget(SpeedButtonClearSearch);
    FrameOverview = new TFrameOverview(page);
    FrameOverview->ListViewOverviewFilter->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    layout->addLayout(search);
    layout->addWidget(FrameOverview, 1);

    // Column menu: the tag of an entry is the width its column had when last set through the menu.
    RDPPort1 = makeMenu(this, "RDPPort1", "Show Columns");
    struct ColumnEntry
    {
        QAction** member;
        const char* name;
        const char* caption;
        int tag;
        bool checked;
    };
    const ColumnEntry entries[] = {
        {&mitConnectionTime, "mitConnectionTime", "Connection Time", 120, true},
        {&mitUsername, "mitUsername", "Username", 120, true},
        {&mitDomain, "mitDomain", "Domain", 70, true},
        {&mitDescription, "mitDescription", "Description", 80, true},
        {&mitFolder, "mitFolder", "Folder", 70, true},
        {&mitFilename, "mitFilename", "Filename", 80, false},
        {&mitRDPPort, "mitRDPPort", "RDP Port", 50, true},
        {&mitConnectToConsole, "mitConnectToConsole", "Connect To Console", 50, true},
        {&mitSmartSize, "mitSmartSize", "Smart Size", 50, true},
        {&mitCreationTime, "mitCreationTime", "Creation Time", 80, true},
        {&mitLastWrite, "mitLastWrite", "Last Write", 80, true},
        {&mitAlias, "mitAlias", "Alias", 50, true},
    };
    for (const ColumnEntry& entry : entries) {
        QAction* item = named(new QAction(entry.caption, this), entry.name);
        item->setCheckable(true);
        item->setChecked(entry.checked);
        item->setProperty("Tag", entry.tag);
        RDPPort1->addAction(item);
        *entry.member = item;
    }

    mitOverviewEditServer = makeAction(this, "mitOverviewEditServer", "Edit Server", 21);
    PopupMenuOverview = makeMenu(this, "PopupMenuOverview");
    PopupMenuOverview->addActions({acServerConnect, acServerConnectNewWindow, acServerDisconnect});
    PopupMenuOverview->addSeparator();
    PopupMenuOverview->addAction(mitOverviewEditServer);
    PopupMenuOverview->addSeparator();
    PopupMenuOverview->addMenu(RDPPort1);
    PopupMenuOverview->addSeparator();
    PopupMenuOverview->addAction(acExport);
}

// ---- "Options" page ---------------------------------------------------------------------------

void TFormMain::CreateOptionsPage()
{
    auto* scroll = named(new QScrollArea(DockPanelOptions), "ScrollBoxOptions");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    vbox(DockPanelOptions)->layout()->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setMaximumWidth(560); // keeps the groups compact in a wide window
    scroll->setWidget(content);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    // One group: its bold heading, then its controls indented below it.
    const auto group = [content, column](const QString& title) {
        column->addWidget(heading(title, content));
        auto* body = new QVBoxLayout;
        body->setContentsMargins(12, 0, 0, 10);
        body->setSpacing(3);
        column->addLayout(body);
        return body;
    };
    const auto checkBox = [content](const char* name, const QString& caption, bool checked = false) {
        auto* box = named(new QCheckBox(caption, content), name);
        box->setChecked(checked);
        return box;
    };

    QVBoxLayout* rootFolder = group("Connection Root Folder");
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(2);
    EditConnectionRootFolder = named(new QLineEdit(content), "EditConnectionRootFolder");
    EditConnectionRootFolder->setReadOnly(true);
    SpeedButtonMenuFolder = flatButton(content, "SpeedButtonMenuFolder", 57, "Select a directory");
    SpeedButtonRestoreToDefault =
        flatButton(content, "SpeedButtonRestoreToDefault", 58, "Restore to default folder");
    SpeedButtonSRF = flatButton(content, "SpeedButtonSRF", 9, "Open in the file manager");
    pathRow->addWidget(EditConnectionRootFolder, 1);
    pathRow->addWidget(SpeedButtonMenuFolder);
    pathRow->addWidget(SpeedButtonRestoreToDefault);
    pathRow->addWidget(SpeedButtonSRF);
    rootFolder->addLayout(pathRow);

    QVBoxLayout* overview = group("Overview");
    CheckBoxAutoFilter = checkBox("CheckBoxAutoFilter", "Auto Filter");
    CheckBoxAutoFilterFolder = checkBox("CheckBoxAutoFilterFolder", "Auto Filter only Folder");
    overview->addWidget(CheckBoxAutoFilter);
    overview->addWidget(CheckBoxAutoFilterFolder);

    QVBoxLayout* color = group("Color");
    auto* schemes = new QHBoxLayout;
    RadioButtonBlue = named(new QRadioButton("Blue", content), "RadioButtonBlue");
    RadioButtonBlack = named(new QRadioButton("Black", content), "RadioButtonBlack");
    RadioButtonSilver = named(new QRadioButton("Silver", content), "RadioButtonSilver");
    RadioButtonBlack->setChecked(true);
    schemes->addWidget(RadioButtonBlue);
    schemes->addWidget(RadioButtonBlack);
    schemes->addWidget(RadioButtonSilver);
    schemes->addStretch(1);
    color->addLayout(schemes);

    // Caption templates.
    PopupMenuCaptionTemplate = makeMenu(this, "PopupMenuCaptionTemplate");
    DISPLAYNAME1 = makeAction(this, "DISPLAYNAME1", "%ALIAS%", -1);
    FOLDER1 = makeAction(this, "FOLDER1", "%FOLDER%", -1);
    FOLDER1->setVisible(false);
    HOSTNAME1 = makeAction(this, "HOSTNAME1", "%HOSTNAME%", -1);
    IP1 = makeAction(this, "IP1", "%IP%", -1);
    PopupMenuCaptionTemplate->addActions({DISPLAYNAME1, FOLDER1, HOSTNAME1, IP1});
    const auto templateEdit = [content](const char* name) {
        auto* edit = named(new QLineEdit("%HOSTNAME%", content), name);
        edit->setContextMenuPolicy(Qt::CustomContextMenu); // PopupMenuCaptionTemplate
        return edit;
    };
    EditServerListCaption = templateEdit("EditServerListCaption");
    EditMRUCaption = templateEdit("EditMRUCaption");
    EditFavCaption = templateEdit("EditFavCaption");
    EditPanelCaption = templateEdit("EditPanelCaption");
    group("Server List Captions")->addWidget(EditServerListCaption);
    group("MRU Captions")->addWidget(EditMRUCaption);
    group("Favorite Captions")->addWidget(EditFavCaption);
    auto* panelRow = new QHBoxLayout;
    CheckBoxFoldername = checkBox("CheckBoxFoldername", "Foldername");
    panelRow->addWidget(EditPanelCaption, 1);
    panelRow->addWidget(CheckBoxFoldername);
    group("Panel Captions")->addLayout(panelRow);

    // Server tasks.
    StringGrid = named(new QTableWidget(0, 2, content), "StringGrid");
    StringGrid->setHorizontalHeaderLabels({"Name", "Command"});
    StringGrid->verticalHeader()->hide();
    StringGrid->verticalHeader()->setDefaultSectionSize(18);
    StringGrid->horizontalHeader()->setDefaultSectionSize(80);
    StringGrid->horizontalHeader()->setStretchLastSection(true);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    StringGrid->setMinimumHeight(150);
    spbServerTaskUp = flatButton(content, "spbServerTaskUp", 54, "move up");
    spbServerTaskDown = flatButton(content, "spbServerTaskDown", 55, "move down");
    auto* taskButtons = new QVBoxLayout;
    taskButtons->addWidget(spbServerTaskUp);
    taskButtons->addWidget(spbServerTaskDown);
    taskButtons->addStretch(1);
    auto* taskRow = new QHBoxLayout;
    taskRow->addWidget(StringGrid, 1);
    taskRow->addLayout(taskButtons);
    group("Server Tasks")->addLayout(taskRow);

    QVBoxLayout* extras = group("Extras");
    CheckBoxConfirmDisconnect = checkBox("CheckBoxConfirmDisconnect", "Confirm Disconnect");
    CheckBoxFolderCount = checkBox("CheckBoxFolderCount", "Foldertext with Count");
    CheckBoxStatusBar = checkBox("CheckBoxStatusBar", "Hide Statusbar");
    CheckBoxTray = checkBox("CheckBoxTray", "Minimize to tray", true);
    UpDownMRU = named(new QSpinBox(content), "UpDownMRU");
    UpDownMRU->setRange(0, 10);
    UpDownMRU->setValue(3);
    LabelMRUCount = named(new QLabel("MRU Count", content), "LabelMRUCount");
    LabelMRUCount->setToolTip("Most Recently Used");
    LabelMRUCount->setBuddy(UpDownMRU);
    auto* mruRow = new QHBoxLayout;
    mruRow->addWidget(UpDownMRU);
    mruRow->addWidget(LabelMRUCount);
    mruRow->addStretch(1);
    CheckBoxAutoSelectServer = checkBox("CheckBoxAutoSelectServer", "Autoselect Server", true);
    chbUpdate = checkBox("chbUpdate", "Auto update check");
    chbLogEventsBH = checkBox("chbLogEventsBH", "Show Log Events as Ballon Hints");
    for (QCheckBox* box : {CheckBoxConfirmDisconnect, CheckBoxFolderCount, CheckBoxStatusBar, CheckBoxTray})
        extras->addWidget(box);
    extras->addLayout(mruRow);
    for (QCheckBox* box : {CheckBoxAutoSelectServer, chbUpdate, chbLogEventsBH})
        extras->addWidget(box);
    column->addStretch(1);
}

// ---- "Info" page ------------------------------------------------------------------------------

void TFormMain::CreateInfoPage()
{
    auto* scroll = named(new QScrollArea(DockPanelInfo), "ScrollBoxInfo");
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the explanations wrap instead
    scroll->setFrameShape(QFrame::NoFrame);
    vbox(DockPanelInfo)->layout()->addWidget(scroll);
    QWidget* page = vbox(new QWidget(scroll), 16);
    scroll->setWidget(page);
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    layout->setSpacing(6);

    auto* title = new QHBoxLayout;
    auto* logo = named(new QLabel(page), "ImageLogo");
    logo->setPixmap(ImageLists::trayIcon(0).pixmap(48, 48));
    auto* name = heading(QStringLiteral("DIZovudiDaraved"), page);
    QFont large = name->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    name->setFont(large);
    auto* versions = new QVBoxLayout;
    versions->addWidget(name);
    LabelVersion = named(new QLabel("Version ", page), "LabelVersion");
    LabelV = named(new QLabel(page), "LabelV");
    versions->addWidget(LabelVersion);
    versions->addWidget(LabelV);
    title->addWidget(logo, 0, Qt::AlignTop);
    title->addSpacing(8);
    title->addLayout(versions, 1);
    layout->addLayout(title);
    layout->addSpacing(8);

    SpeedButton3 = flatButton(page, "SpeedButton3", 60, {}, "Homepage (https://www.dizovudidaraved.example)");
    spbUpdate = flatButton(page, "spbUpdate", 61, {}, "Check for Updates");
    spbLicence = flatButton(page, "spbLicence", 62, {}, "&Disclaimer");
    for (QToolButton* button : {SpeedButton3, spbUpdate, spbLicence})
        layout->addWidget(button, 0, Qt::AlignLeft);
    layout->addSpacing(12);

    // Keys inside a session, the local keys they stand for, and what they do.
    struct Shortcut
    {
        const char* remote;
        const char* local;
        const char* explanation;
    };
    static const Shortcut shortcuts[] = {
        {"Alt + Bild hoch", "Alt + TAB", "Programmwechsel von links nach rechts aus dem Dialogfeld"},
        {"Alt + Bild runter", "Alt + Shift + TAB",
         "Programmwechsel von rechts nach links aus dem Dialogfeld"},
        {"Alt + Einfügen", "Alt + Esc",
         "Wechselt zum nächsten Programm in der Reihenfolge, wie sie gestartet wurden"},
        {"Alt + Pos1", "Windowstaste", "Zeigt das Startmenü"},
        {"Ctrl + Alt + Pause", "-", "Wechselt zwischen Vollbild- und Fenstermode des Remote Desktops"},
        {"Ctrl + Alt + Ende", "Ctrl + Alt + Entfernen", "Öffnet die Sicherheitseinstellungen"},
        {"Alt + Entfernen", "Alt - Leertaste", "Zeigt das Windowsmenü"},
        {"Ctrl + Alt + Minus (-)", "Alt + Druck",
         "Kopiert ein Fenster in die Zwischenablage (des jeweiligen Systems). Auf dem Terminal Server darf "
         "jedoch nur das Minus vom numerischen Block verwendet werden."},
        {"Ctrl + Alt + Plus (+)", "Druck",
         "Kopiert den gesamten Desktop in die Zwischenablage (des jeweiligen Systems). Auf dem Terminal "
         "Server darf jedoch nur das Plus vom numerischen Block verwendet werden."},
    };
    Panel4 = named(new QWidget(page), "Panel4");
    auto* table = new QGridLayout(Panel4);
    table->setContentsMargins(0, 0, 0, 0);
    table->setHorizontalSpacing(16);
    table->setVerticalSpacing(4);
    int row = 0;
    for (const Shortcut& shortcut : shortcuts) {
        int column = 0;
        for (const char* text : {shortcut.remote, shortcut.local, shortcut.explanation}) {
            auto* cell = new QLabel(QString::fromUtf8(text), Panel4);
            cell->setWordWrap(true); // a narrow page wraps the keys too rather than clipping
            cell->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
            table->addWidget(cell, row, column++);
        }
        ++row;
    }
    table->setColumnStretch(2, 1);
    layout->addWidget(Panel4);
    layout->addStretch(1);
}

// ---- "Log" page -------------------------------------------------------------------------------

void TFormMain::CreateLogPage()
{
    auto* splitter = named(new QSplitter(Qt::Vertical, DockPanelLog), "SplitterLog");
    splitter->setChildrenCollapsible(false);
    vbox(DockPanelLog)->layout()->addWidget(splitter);

    PanelLog = vbox(named(new QWidget(splitter), "PanelLog"), 4);
    PanelLog->setMinimumHeight(25); // folded, only the title row shows
    auto* title = new QHBoxLayout;
    LabelLogEvents = named(heading("Log Events", PanelLog), "LabelLogEvents");
    SpeedButtonLogEvent = named(new QToolButton(PanelLog), "SpeedButtonLogEvent");
    SpeedButtonLogEvent->setAutoRaise(true);
    SpeedButtonLogEvent->setDefaultAction(acLogEvent);
    title->addWidget(LabelLogEvents);
    title->addStretch(1);
    title->addWidget(SpeedButtonLogEvent);
    CheckListBoxLogEvents = named(new QListWidget(PanelLog), "CheckListBoxLogEvents");
    CheckListBoxLogEvents->setSortingEnabled(true);
    CheckListBoxLogEvents->setFlow(QListView::TopToBottom);
    CheckListBoxLogEvents->setWrapping(true); // the entries run in columns
    CheckListBoxLogEvents->setResizeMode(QListView::Adjust);
    CheckListBoxLogEvents->setUniformItemSizes(true);
    CheckListBoxLogEvents->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* panelLayout = qobject_cast<QVBoxLayout*>(PanelLog->layout());
    panelLayout->addLayout(title);
    panelLayout->addWidget(CheckListBoxLogEvents, 1);

    pomLogEvents = makeMenu(this, "pomLogEvents");
    Selectall1 = makeAction(this, "Selectall1", "Select all", -1);
    Selectnone1 = makeAction(this, "Selectnone1", "Select none", -1);
    Selectreverse1 = makeAction(this, "Selectreverse1", "Select reverse", -1);
    pomLogEvents->addActions({Selectall1, Selectnone1, Selectreverse1});

    ListViewLog = named(new QTreeWidget(splitter), "ListViewLog");
    ListViewLog->setHeaderLabels({"Timestamp", "Server", "Message", "Details"});
    ListViewLog->setRootIsDecorated(false);
    ListViewLog->setUniformRowHeights(true);
    ListViewLog->setAlternatingRowColors(true);
    ListViewLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewLog->header()->resizeSection(0, 150);
    ListViewLog->header()->resizeSection(1, 100);
    ListViewLog->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    splitter->addWidget(PanelLog);
    splitter->addWidget(ListViewLog);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({139, 400});
    PanelLog->resize(PanelLog->width(), 139);
}

// ---- "Debug" page -----------------------------------------------------------------------------

void TFormMain::CreateDebugPage()
{
    QWidget* page = dxDockPanelDebug;
    auto* buttons = new QVBoxLayout;
    Button1 = named(new QPushButton("Read", page), "Button1");
    Button2 = named(new QPushButton("Button2", page), "Button2");
    Button4 = named(new QPushButton("Button4", page), "Button4");
    Button5 = named(new QPushButton("Button5", page), "Button5");
    ButtonReadServerTasks = named(new QPushButton("READ SERVER TASKS", page), "ButtonReadServerTasks");
    for (QPushButton* button : {Button1, Button2, Button4, Button5, ButtonReadServerTasks})
        buttons->addWidget(button);
    buttons->addStretch(1);

    PageControlDebug = named(new QTabWidget(page), "PageControlDebug");
    MemoDebug = named(new QPlainTextEdit(PageControlDebug), "MemoDebug");
    MemoDebug->setLineWrapMode(QPlainTextEdit::NoWrap);
    PageControlDebug->addTab(MemoDebug, "Memo");
    for (int sheet = 2; sheet <= 5; ++sheet)
        PageControlDebug->addTab(new QWidget(PageControlDebug), QStringLiteral("Sheet %1").arg(sheet));

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(PageControlDebug, 1);
}
