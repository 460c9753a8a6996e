/*
 * Builds every main-window action through makeAction, with the window as owner, and then the
 * quick-access toolbar with its three drop-down buttons over the Servers, Folders and Extras
 * menus. Afterwards, apply sets enabled states from an ActionState snapshot, setLastUsed rebuilds
 * the Last Used menu, and registerStoredProperties ties the toolbar to the properties store. The
 * work-size entries and the Last Used entries are turned into the workSizeChosen and
 * lastUsedChosen signals, so receivers never touch those actions. The constructor has to run
 * makeToolBar before it fills the work-size menu, because that menu only exists afterwards.
 */
#include "app/MainActions.h"

#include "app/TPropertiesStore.h"
#include "app/UiBuilders.h"
#include "core/ActionState.h"

#include <QMainWindow>
#include <QWidgetAction>

#include <utility>

using namespace UiBuilders;

namespace {

// The entries of the quick-access toolbar by their captions, separators unnamed.
QStringList toolbarItemLinks(const QToolBar* bar)
{
    // Yields one string per toolbar entry, in bar order. A separator gives an empty string so
    // positions are kept. A widget entry wrapping a QToolButton gives the button's text, which is
    // its menu's title. Any other action gives its own text. For the bar built below this gives
    // Connect, Disconnect, Servers, Folders, "", "", Refresh, Extras.
    QStringList links;
    for (QAction* action : bar->actions()) {
        const auto* widgetAction = qobject_cast<QWidgetAction*>(action);
        const auto* button =
            widgetAction ? qobject_cast<QToolButton*>(widgetAction->defaultWidget()) : nullptr;
        links.append(action->isSeparator() ? QString() : button ? button->text() : action->text());
    }
    return links;
}

} // namespace

MainActions::MainActions(QMainWindow* window) : QObject(window), m_window(window)
{
    QObject* owner = window; // the properties store and the tests name the actions from the window
    m_connect = makeAction(owner, "acServerConnect", "Connect", 2);
    m_connectNewWindow = makeAction(owner, "acServerConnectNewWindow", "Connect in new Window", 35);
    m_connectToggle = makeAction(owner, "acServerConnectToggle", QString(), -1);
    m_disconnect = makeAction(owner, "acServerDisconnect", "Disconnect", 1);
    m_add = makeAction(owner, "acServerAdd", "Add Server", 20);
    m_cloneCopy = makeAction(owner, "acServerCloneCopy", "Create Server Clone Copy", 23);
    // The clone action is created so it can be found by its object name, but it stays hidden and
    // is placed in no menu or toolbar here.
    m_cloneCopy->setVisible(false);
    m_edit = makeAction(owner, "acServerEdit", "Edit Server", 21);
    m_delete = makeAction(owner, "acServerDel", "Delete Server", 22);
    m_duplicate = makeAction(owner, "acServerDuplicate", "Duplicate Server", 23);
    m_addFolder = makeAction(owner, "acGroupAdd", "Add Folder", 28);
    m_renameFolder = makeAction(owner, "acGroupRen", "Rename Folder", 29);
    m_deleteFolder = makeAction(owner, "acGroupDel", "Delete Folder", 30);
    m_addFavorite = makeAction(owner, "acFavAdd", "Add to favorites", 34);
    m_removeFavorite = makeAction(owner, "acFavRemove", "Remove from favorites", 27);
    m_foldFavorites = makeAction(owner, "acFavPanel", "Favorites", 32);
    m_removeRecentlyUsed = makeAction(owner, "acMRURemove", "Remove from List", 27);
    m_refresh = makeAction(owner, "acReadConnections", "Refresh", 39, Qt::Key_F5, "Refresh");
    m_ping = makeAction(owner, "acServerPing", "Keep alive ping", 40, {}, "Keep alive ping");
    m_remoteDesktop = makeAction(owner, "acRDS", "Remote Desktop", 35);
    m_fullScreen = makeAction(owner, "acFullscreen", "Fullscreen", 56);
    m_fitWindow = makeAction(owner, "acAjustClientArea", "Ajust Client Area", 43);
    m_explorer = makeAction(owner, "acExplorer", "Explorer", 9);
    m_wake = makeAction(owner, "acServerWake", "Wake", -1);
    m_wake->setToolTip("Sends the Wake-on-LAN packet to the server's network card");
    m_fullScreenAllMonitors = makeAction(owner, "acFullscreenAllMonitors", "Full screen on all monitors", 56);
    struct WorkSize
    {
        const char* name;
        const char* caption;
        int width;
        int height;
    };
    // Each entry pairs an object name and caption with the size that is emitted. For example, the
    // "ac600_800" entry's action emits workSizeChosen(800, 600). The array is static, so it is
    // built once and shared by every MainActions.
    static const WorkSize workSizes[] = {{"ac640_480", "640 x 480", 640, 480},
                                         {"ac600_800", "800 x 600", 800, 600},
                                         {"ac768_1024", "1024 x 768", 1024, 768},
                                         {"ac1024_1280", "1280 x 1024", 1280, 1024}};
    QList<QAction*> workSizeActions;
    for (const WorkSize& size : workSizes) {
        // All four entries use image 47, the same index as the Set Worksize submenu's own icon.
        QAction* action = makeAction(owner, size.name, size.caption, 47);
        // The entry is captured by value, so each lambda emits its own width and height regardless
        // of the loop variable.
        connect(action, &QAction::triggered, this,
                [this, size] { emit workSizeChosen(size.width, size.height); });
        // The actions are only collected here, because m_workSizeMenu is still null until
        // makeToolBar has run.
        workSizeActions.append(action);
    }
    m_import = makeAction(owner, "acImport", "Import", 44);
    m_export = makeAction(owner, "acExport", "Export", 51);
    m_close = makeAction(owner, "acClose", "Close", 50);
    m_debugToggle = makeAction(owner, "acDebugToggle", "Debug Mode (On/Off)", 31,
                               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
    // The Info page's button and anything else that offers the check go through one action.
    m_updateCheck = makeAction(owner, "acUpdateCheck", "Check for Updates", 61);
    // Shortcuts of actions that sit in no visible menu still have to reach the window.
    window->addAction(m_refresh);
    window->addAction(m_debugToggle);

    makeToolBar(window);
    // Must follow makeToolBar; called earlier, this would dereference a null menu pointer.
    m_workSizeMenu->addActions(workSizeActions);
}

void MainActions::makeToolBar(QMainWindow* window)
{
    m_toolBar = named(new QToolBar("Quick", window), "BarManagerBar");
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    // The 24-pixel icon size matches the ImageLists::icon24 images given to the drop-down buttons.
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->toggleViewAction()->setVisible(false); // the bar cannot be customised
    window->addToolBar(Qt::TopToolBarArea, m_toolBar);

    m_serversMenu = makeMenu(window, "bsiServers", "Servers");
    m_serversMenu->addAction(m_add);
    m_serversMenu->addAction(m_edit);
    m_serversMenu->addAction(m_delete);
    // Separators are actions too, so they carry object names like the other entries.
    m_serversMenu->addSeparator()->setObjectName("Lists");
    // The Last Used submenu starts empty and is filled only by setLastUsed.
    m_lastUsedMenu = makeMenu(window, "bsiLastUsed", "Last Used");
    m_serversMenu->addMenu(m_lastUsedMenu);
    m_serversMenu->addSeparator()->setObjectName("Import / Export");
    m_serversMenu->addAction(m_import);
    m_serversMenu->addAction(m_export);

    m_foldersMenu = makeMenu(window, "bsiFolders", "Folders");
    m_foldersMenu->addActions({m_addFolder, m_renameFolder, m_deleteFolder});

    m_extrasMenu = makeMenu(window, "bsiExtras", "Extras");
    m_extrasMenu->addAction(m_ping);
    m_extrasMenu->addAction(m_remoteDesktop);
    m_workSizeMenu = makeMenu(window, "bsiSetWorksize", "Set Worksize");
    m_workSizeMenu->setIcon(ImageLists::icon16(47));
    m_extrasMenu->addMenu(m_workSizeMenu);

    // The button takes its text from the menu's title, so the menu must already exist with its
    // caption. The popup mode decides whether the button has a click action of its own.
    const auto dropDown = [this](const char* name, QMenu* menu, int imageIndex, const QString& hint,
                                 QToolButton::ToolButtonPopupMode mode) {
        auto* button = named(new QToolButton(m_toolBar), name);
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
    m_serversButton =
        dropDown("BarButtonServers", m_serversMenu, 0, "RDP Server", QToolButton::MenuButtonPopup);
    connect(m_serversButton, &QToolButton::clicked, m_add, &QAction::trigger);
    // With InstantPopup any click on Folders or Extras opens the menu; these buttons run no action
    // of their own.
    m_foldersButton = dropDown("BarButtonFolders", m_foldersMenu, 6, "Folder", QToolButton::InstantPopup);
    m_extrasButton = dropDown("BarButtonExtras", m_extrasMenu, 36, "Extras", QToolButton::InstantPopup);

    // This order is exactly what toolbarItemLinks records under "ItemLinks".
    m_toolBar->addAction(m_connect);
    m_toolBar->addAction(m_disconnect);
    m_toolBar->addWidget(m_serversButton);
    m_toolBar->addWidget(m_foldersButton);
    m_toolBar->addSeparator();
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_refresh);
    m_toolBar->addWidget(m_extrasButton);
}

void MainActions::registerStoredProperties(TPropertiesStore& store)
{
    // The bar cannot be customised, so its entries are recorded and never restored.
    store.AddEntry(m_toolBar, "ItemLinks", [this] { return QVariant(toolbarItemLinks(m_toolBar)); }, {});
    // The getter stores the bar's area as a plain int. The setter moves the bar only for one of
    // the four single areas. For example, a stored 8 (BottomToolBarArea) moves it to the bottom. A
    // stored 0 gives NoToolBarArea, and a combined mask such as AllToolBarAreas is none of the
    // four; both leave the bar where it is.
    store.AddEntry(
        m_toolBar, "QuickAccessToolbar.Position", [this] { return int(m_window->toolBarArea(m_toolBar)); },
        [this](const QVariant& area) {
            // A value that is not a number converts to 0 here and so matches none of the four
            // areas.
            const auto where = Qt::ToolBarArea(area.toInt());
            if (where == Qt::TopToolBarArea || where == Qt::BottomToolBarArea ||
                where == Qt::LeftToolBarArea || where == Qt::RightToolBarArea)
                m_window->addToolBar(where, m_toolBar);
        });
}

void MainActions::apply(const ActionState& state)
{
    // Eleven pairs of action and ActionState flag. Actions left out of the table, such as add
    // server, add folder, refresh or import, keep whatever enabled state they already have.
    const std::pair<QAction*, bool> enabled[] = {
        {m_connect, state.acServerConnect},     {m_disconnect, state.acServerDisconnect},
        {m_delete, state.acServerDel},          {m_edit, state.acServerEdit},
        {m_duplicate, state.acServerDuplicate}, {m_deleteFolder, state.acGroupDel},
        {m_renameFolder, state.acGroupRen},     {m_removeFavorite, state.acFavRemove},
        {m_addFavorite, state.acFavAdd},        {m_fullScreen, state.acFullscreen},
        {m_fitWindow, state.acAjustClientArea},
    };
    // A flag set to false disables its action, so it can no longer be triggered from a menu, a
    // button or a shortcut.
    for (const auto& [action, on] : enabled)
        action->setEnabled(on);
}

void MainActions::setLastUsed(const QStringList& paths)
{
    // Entries added from an earlier list are removed first, so an empty list leaves the menu with
    // no entries.
    m_lastUsedMenu->clear();
    for (const QString& path : paths) {
        // '&' in a path is no accelerator; the entry keeps the path itself as its data.
        QAction* entry = m_lastUsedMenu->addAction(QString(path).replace(u'&', QStringLiteral("&&")));
        entry->setData(path);
        // The original path is emitted, not the doubled-ampersand text.
        connect(entry, &QAction::triggered, this, [this, path] { emit lastUsedChosen(path); });
    }
}
