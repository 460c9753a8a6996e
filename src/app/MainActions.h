#pragma once

// Every action of the main window, and the quick-access toolbar with its drop-down menus.
//
//   design name                                  member (accessor)
//   acServerConnect, acServerConnectNewWindow    connectServer(), connectInNewWindow()
//   acServerConnectToggle                        connectOrShowServer()
//   acServerDisconnect                           disconnectServer()
//   acServerAdd, acServerEdit, acServerDel       addServer(), editServer(), deleteServer()
//   acServerDuplicate, acServerCloneCopy         duplicateServer(), cloneServer() (never shown)
//   acGroupAdd, acGroupRen, acGroupDel           addFolder(), renameFolder(), deleteFolder()
//   acFavAdd, acFavRemove, acFavPanel            addFavorite(), removeFavorite(), foldFavorites()
//   acMRURemove                                  removeRecentlyUsed()
//   acReadConnections                            refresh()
//   acServerPing, acRDS, acExplorer              keepAlivePing(), remoteDesktop(), openInFileManager()
//   acFullscreen, acAjustClientArea              fullScreen(), fitWindowToSession()
//   acFullscreenAllMonitors, acServerWake        fullScreenAllMonitors(), wakeServer()
//   ac640_480, ac600_800, ac768_1024, ac1024_1280   workSizeChosen()
//   acImport, acExport                           importServers(), exportServers()
//   acClose, acDebugToggle, acUpdateCheck        closeWindow(), toggleDebugMode(), checkForUpdates()
//   BarManagerBar                                m_toolBar
//   BarButtonServers, BarButtonFolders, BarButtonExtras   m_serversButton, m_foldersButton, m_extrasButton
//   bsiServers, bsiFolders, bsiExtras            m_serversMenu, m_foldersMenu, m_extrasMenu
//   bsiLastUsed, bsiSetWorksize                  m_lastUsedMenu, m_workSizeMenu

#include <QObject>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;
class TPropertiesStore;
struct ActionState;

class MainActions : public QObject
{
    Q_OBJECT

public:
    // The actions are the window's children, and the toolbar sits at its top.
    explicit MainActions(QMainWindow* window);

    // The toolbar's entries (recorded only) and its place in qvrdps.ini.
    void registerStoredProperties(TPropertiesStore& store);
    // Enables the actions the state names.
    void apply(const ActionState& state);
    // "Last Used": one entry per file path.
    void setLastUsed(const QStringList& paths);

    QAction* connectServer() const { return m_connect; }
    QAction* connectInNewWindow() const { return m_connectNewWindow; }
    QAction* connectOrShowServer() const { return m_connectToggle; }
    QAction* disconnectServer() const { return m_disconnect; }
    QAction* addServer() const { return m_add; }
    QAction* cloneServer() const { return m_cloneCopy; }
    QAction* editServer() const { return m_edit; }
    QAction* deleteServer() const { return m_delete; }
    QAction* duplicateServer() const { return m_duplicate; }
    QAction* addFolder() const { return m_addFolder; }
    QAction* renameFolder() const { return m_renameFolder; }
    QAction* deleteFolder() const { return m_deleteFolder; }
    QAction* addFavorite() const { return m_addFavorite; }
    QAction* removeFavorite() const { return m_removeFavorite; }
    QAction* foldFavorites() const { return m_foldFavorites; }
    QAction* removeRecentlyUsed() const { return m_removeRecentlyUsed; }
    QAction* refresh() const { return m_refresh; }
    QAction* keepAlivePing() const { return m_ping; }
    QAction* remoteDesktop() const { return m_remoteDesktop; }
    QAction* fullScreen() const { return m_fullScreen; }
    QAction* fitWindowToSession() const { return m_fitWindow; }
    QAction* openInFileManager() const { return m_explorer; }
    QAction* wakeServer() const { return m_wake; }
    QAction* fullScreenAllMonitors() const { return m_fullScreenAllMonitors; }
    QAction* importServers() const { return m_import; }
    QAction* exportServers() const { return m_export; }
    QAction* closeWindow() const { return m_close; }
    QAction* toggleDebugMode() const { return m_debugToggle; }
    QAction* checkForUpdates() const { return m_updateCheck; }

signals:
    // "Set Worksize": the page in front is to have this size.
    void workSizeChosen(int width, int height);
    // An entry of "Last Used".
    void lastUsedChosen(const QString& fileName);

private:
    void makeToolBar(QMainWindow* window);

    QAction* m_connect = nullptr;
    QAction* m_connectNewWindow = nullptr;
    QAction* m_connectToggle = nullptr;
    QAction* m_disconnect = nullptr;
    QAction* m_add = nullptr;
    QAction* m_cloneCopy = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_duplicate = nullptr;
    QAction* m_addFolder = nullptr;
    QAction* m_renameFolder = nullptr;
    QAction* m_deleteFolder = nullptr;
    QAction* m_addFavorite = nullptr;
    QAction* m_removeFavorite = nullptr;
    QAction* m_foldFavorites = nullptr;
    QAction* m_removeRecentlyUsed = nullptr;
    QAction* m_refresh = nullptr;
    QAction* m_ping = nullptr;
    QAction* m_remoteDesktop = nullptr;
    QAction* m_fullScreen = nullptr;
    QAction* m_fitWindow = nullptr;
    QAction* m_explorer = nullptr;
    QAction* m_wake = nullptr;
    QAction* m_fullScreenAllMonitors = nullptr;
    QAction* m_import = nullptr;
    QAction* m_export = nullptr;
    QAction* m_close = nullptr;
    QAction* m_debugToggle = nullptr;
    QAction* m_updateCheck = nullptr;

    QMainWindow* m_window = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolButton* m_serversButton = nullptr;
    QToolButton* m_foldersButton = nullptr;
    QToolButton* m_extrasButton = nullptr;
    QMenu* m_serversMenu = nullptr;
    QMenu* m_lastUsedMenu = nullptr;
    QMenu* m_foldersMenu = nullptr;
    QMenu* m_extrasMenu = nullptr;
    QMenu* m_workSizeMenu = nullptr;
};
