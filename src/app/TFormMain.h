#pragma once

#include "core/AppSettings.h"
#include "core/LogType.h"
#include "core/SessionEvent.h"
#include "session/SessionManager.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

class Catalogue;
class CatalogueWatcher;
class ElidedLabel;
class EventLogPage;
class MainActions;
class OptionsPage;
class OverviewPage;
class PasswordStore;
class Prompts;
class QAction;
class QDockWidget;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidgetItem;
class ServerCommands;
class ServerListPanel;
class ServerTreePanel;
class SessionTabs;
class Shell;
class TDockPanel;
class TFormExport;
class TFormFolder;
class TFormImport;
class TFormPing;
class TFormServerAdd;
class TFormSplash;
class TFrameServer;
class TIniFile;
class TPropertiesStore;
class TQVAppInfo;
class TQVRDElement;
class TrayController;
class UpdateFlow;
enum class ColourScheme;

// The main window: composes the panels (each owns its widgets and talks through signals), wires
// them to the catalogue, the sessions and the settings in WireUi (app/FormMainWiring.cpp), keeps
// the dock layout, the status bar, the Info and Debug pages, start-up and close, and UpdateStatus.
// Tests find the widgets by object name. Members are implemented by subject in app/FormMain*.cpp.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    // The window asks its user through prompts and reaches the desktop through shell; both outlive
    // it. controls makes the sessions' client controls (empty: the FreeRDP one).
    TFormMain(Prompts& prompts, Shell& shell, SessionManager::ControlFactory controls = {});
    ~TFormMain() override;

    Catalogue& catalogue() { return *m_catalogue; }
    SessionManager& sessions() { return *m_sessions; }
    AppSettings& settings() { return m_settings; }
    const TQVAppInfo& appInfo() const { return *QVAppInfo; }
    TPropertiesStore& propertiesStore() { return *PropertiesStore; }
    UpdateFlow& updateFlow() { return *m_updateFlow; }
    // Where sessions remember their logons (app/FormMainPasswords.cpp); without one every logon
    // is asked for. The store outlives the window.
    void SetPasswordStore(PasswordStore* store);
    bool Initialized = false;
    bool Activated = false;
    bool Closing = false;
    TQVRDElement* AnimatedElement = nullptr; // the server whose picture blinks while it connects

    // ---- start-up and close (app/FormMain.cpp) --------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    // For a logout or a termination signal: closes every open dialog so that the handlers that
    // opened them return to a whole window; the caller then ends the event loop, and the teardown
    // (sessions end, settings are saved) runs once every nested loop has unwound. Further calls do
    // nothing.
    void CloseForTermination();
    bool Terminating() const { return m_terminating; }
    bool DebugMode() const { return m_debugMode; }
    void toggleDebugMode();
    // A settings file that could not be written at close: a message box, or during a termination
    // the log and standard error.
    void ReportCloseError(const QString& error);
    // Writes qvrd.ini; a refused write is reported and the close goes on.
    bool SaveSettings();

    // ---- catalogue, tree and lists (app/FormMainStore.cpp, views/FormMainLists.cpp) --------------
    QString GetConnectionRootFolder() const;
    QString GetNodePath(QTreeWidgetItem* node) const;
    QString GetNodeFolder(QTreeWidgetItem* node) const;
    // The selected server; nullptr for a folder, nothing, or a hidden window.
    TQVRDElement* GetSelectedElement() const;
    void acReadConnectionsExecute();
    void UpdateFolderCaptions();
    // The settings panel shows its server again, as the file now holds it.
    void ReshowSettingsPanel();
    void LinkFavorites();
    void FillMRUList();
    void SetServerListCaption();
    void SetMRUCaptions();
    void ClearOverview();
    void RebuildOverview();
    bool UpdateServerNode(TQVRDElement* element, bool select, const QString* caption, int image,
                          int selectedImage);

    // ---- commands (app/FormMainServers.cpp, app/FormMainFolders.cpp, app/FormMainTools.cpp) -------
    void acGroupAddExecute();
    void acGroupRenExecute();
    void acGroupDelExecute();
    void TreeViewRDPDragDrop(QTreeWidgetItem* target);
    void acServerAddExecute();
    void acServerEditExecute();
    void acServerDelExecute();
    void acServerDuplicateExecute();
    void BitBtnSaveConnSettingsClick();
    // "Edit Server(s)" of the overview: one server in the settings panel, several in the dialog.
    void editSelectedServers();
    void acServerPingExecute();
    void showServerTasks();
    void RunServerTask(const QString& name);

    // ---- sessions (app/FormMainSessions.cpp, app/FormMainSessionView.cpp) -----------------------
    QString GetPanelCaption(TQVRDElement* element) const;
    void acServerConnectExecute();
    void LastUsedItemClick(const QString& fileName);
    // The connected session whose tab is in front; nullptr when the tab is another page.
    TQVRDElement* ShownSession() const;
    TDockPanel* SessionPanel(const TQVRDElement* element) const;
    QAction* TrayEntry(const TQVRDElement* element) const;
    void AddMainTab(TDockPanel* panel);
    void SetMainTabVisible(TDockPanel* panel, bool visible);
    // The part of the status bar that tells of the last failed connect; empty once another starts.
    ElidedLabel* ConnectFailureLabel();

    // ---- session events, status and log (app/FormMainStatus.cpp) --------------------------------
    void HandleSessionEvent(TQVRDElement* element, SessionEvent event, int value);
    void UpdateStatus();
    void TimerAnimationTimer();
    // A server's picture: every panel that shows it follows elementPictureChanged.
    void SetElementPicture(TQVRDElement* element, int index);
    void AddLogEntry(const QString& server, const QString& message, LogType type, const QString& details);
    static void SetActionImage(QAction* action, int index);

signals:
    void elementPictureChanged(const QString& fileName, int picture);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // ---- building and wiring (app/FormMainUi.cpp, app/FormMainPages.cpp, app/FormMainWiring.cpp) --
    void CreateUi();
    void CreateServerPanel();
    void CreateConnectionSettingsPanel();
    void CreateInfoPage();
    void CreateDebugPage();
    void WireUi();
    void WireServers(); // the server commands, beside them in app/FormMainServers.cpp
    void RegisterStoredProperties();
    void applyDebugMode(bool on);
    void ApplyColourScheme(ColourScheme scheme);

    // ---- handlers of the panels' signals --------------------------------------------------------
    void showSelectedNode();
    void SetDocumentName(const QString& name);
    void ClearFavoritesAndMRU();
    void addSelectedServerToFavorites();
    void storeFavoriteOrder();
    void showListedServer(const QString& fileName);
    void connectListedServer(const QString& fileName);
    void SelectAndConnect(TQVRDElement* element);
    void lookForServer();
    void connectSelectedInNewWindow();
    void connectOrShowSelectedServer();
    void disconnectServer();
    // The session Disconnect ends: the selected server's, or the shown one whose file vanished.
    TQVRDElement* DisconnectTarget();
    void selectSessionServer(const QString& fileName);
    void showSessionOf(const QString& fileName);
    void toggleFullScreen();
    void fitWindowToSession();
    void setWorkSize(int width, int height);
    void startDesktopClient();
    void openSelectedFolder();
    void importServers();
    void exportServers();
    void SessionEnded(TQVRDElement* element, int reason, bool logged);
    void ElementRemoving(TQVRDElement* element);
    void DropVanishedServerLater(const QString& fileName);
    // The rows, menus and settings that name a server by its file follow a rename.
    void ServerRenamed(const QString& oldFileName, const QString& newFileName);
    // ---- Wake-on-LAN, all monitors, reopening sessions (app/FormMainSessionExtras.cpp) -----------
    void WireSessionExtras();
    // Sends each server's Wake-on-LAN packet and logs it; says which could not be sent.
    void WakeServers(const QList<TQVRDElement*>& elements);
    // Connects the selected server full screen on every screen, again if it is connected.
    void connectOnAllMonitors();
    // With "Reopen the sessions that were open at close" on: the open sessions' files, in tab
    // order, for qvrd.ini (at close), and connecting them again (at start).
    void StoreOpenSessions();
    void ReopenSessions();

    // ---- settings files (app/FormMainSettings.cpp) ----------------------------------------------
    void LoadFavorites();
    void LoadMRU();
    void LoadSettings();
    void FillLastUsedMenu();

    // ---- remembered passwords (app/FormMainPasswords.cpp) ---------------------------------------
    QString PasswordKeyFor(const QString& fileName) const;
    void ShowStoredPassword();
    void ForgetShownPassword();
    void CarryPasswords(const QString& source, const QString& target);
    void DropPasswords(const QStringList& files);
    static QStringList ServerFilesBelow(const QString& folder);

    // Dialogs, each made when first needed.
    TFormFolder& FormFolder();
    TFormServerAdd& FormServerAdd();
    TFormImport& FormImport();
    TFormExport& FormExport();
    Prompts& prompts() const { return m_prompts; }
    Shell& shell() const { return m_shell; }

    // The panels; each owns its widgets.
    MainActions* m_actions = nullptr;
    SessionTabs* m_tabs = nullptr;
    ServerTreePanel* m_serverTree = nullptr;
    ServerListPanel* m_mruList = nullptr;
    ServerListPanel* m_favorites = nullptr;
    OverviewPage* m_overview = nullptr;
    OptionsPage* m_options = nullptr;
    EventLogPage* m_eventLog = nullptr;
    TrayController* m_tray = nullptr;
    // The docks, the "Connections Settings" panel, the status bar and the Info page's version.
    QDockWidget* DockPanelServer = nullptr;
    QDockWidget* DockPanelConnectionSettings = nullptr;
    QLabel* LabelName = nullptr;
    TFrameServer* FrameServer = nullptr;
    QPushButton* BitBtnSaveConnSettings = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* m_connectTimeLabel = nullptr;    // StatusBarPanel0
    QLabel* m_fileLabel = nullptr;           // StatusBarPanel1
    QLabel* m_versionLabel = nullptr;        // LabelVersion
    QLabel* m_productVersionLabel = nullptr; // LabelV
    QWidget* m_shortcutTable = nullptr;      // Panel4, shown in debug mode

    // ---- a catalogue shared with others (app/FormMainSharing.cpp) --------------------------------
    void WireSharing();
    // Reads the catalogue again after a change made elsewhere, keeping selection, open folders and
    // scroll place; also after a move that someone else's change made fail.
    void ApplyCatalogueChange();
    CatalogueWatcher* m_catalogueWatcher = nullptr;

    Prompts& m_prompts;
    Shell& m_shell;
    std::unique_ptr<TQVAppInfo> QVAppInfo;
    std::unique_ptr<Catalogue> m_catalogue;
    std::unique_ptr<SessionManager> m_sessions;
    AppSettings m_settings;
    std::unique_ptr<TIniFile> SettingsFile;
    std::unique_ptr<TPropertiesStore> PropertiesStore;
    PasswordStore* m_passwordStore = nullptr;
    TFormFolder* m_formFolder = nullptr;
    TFormServerAdd* m_formServerAdd = nullptr;
    ServerCommands* m_commands = nullptr; // the file operations behind the server and folder commands
    TFormPing* m_formPing = nullptr;
    TFormImport* m_formImport = nullptr;
    TFormExport* m_formExport = nullptr;
    UpdateFlow* m_updateFlow = nullptr;
    std::unique_ptr<TFormSplash> m_splash;
    QTimer* TimerAnimation = nullptr;
    // Settings files that are there but could not be read at start; they are never overwritten.
    QStringList m_unreadableSettings;
    bool m_propertiesUnreadable = false;
    bool m_debugMode = true; // the design shows the debug items; start-up toggles them off once
    bool m_shown = false;
    bool m_terminating = false;
};
