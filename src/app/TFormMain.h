#pragma once

#include "core/AppSettings.h"
#include "core/LogType.h"
#include "core/SessionEvent.h"
#include "session/SessionManager.h"

#include <QMainWindow>
#include <memory>

class Catalogue;
class CatalogueFollower;
class EventLogPage;
class MainActions;
class MainStatusBar;
class OptionsPage;
class OverviewPage;
class PasswordKeeper;
class PasswordStore;
class Prompts;
class QDockWidget;
class ServerCommands;
class ServerListPanel;
class ServerLists;
class ServerSettingsPanel;
class ServerTreePanel;
class SessionController;
class SessionTabs;
class SettingsFiles;
class Shell;
class TFormExport;
class TFormFolder;
class TFormImport;
class TFormPing;
class TFormServerAdd;
class TFormSplash;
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
    ServerLists& lists() { return *m_lists; }
    SettingsFiles& settingsFiles() { return *m_settingsFiles; }
    SessionTabs& tabs() { return *m_tabs; }
    TrayController& tray() { return *m_tray; }
    // Where sessions remember their logons; without one every logon is asked for. It outlives us.
    void SetPasswordStore(PasswordStore* store);
    bool Initialized = false;
    bool Activated = false;
    bool Closing = false;
    TQVRDElement* AnimatedElement = nullptr; // the server whose picture blinks while it connects

    // ---- start-up and close (app/FormMain.cpp) -----------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    // For a logout or a termination signal: closes every open dialog so that the handlers that
    // opened them return to a whole window; the caller then ends the event loop, and the teardown
    // (sessions end, settings are saved) runs once every nested loop has unwound. Called once.
    void CloseForTermination();
    bool Terminating() const { return m_terminating; }
    void toggleDebugMode();

    // ---- the catalogue read into the tree and the overview (app/FormMainStore.cpp, FormMainTools.cpp) --
    QString GetConnectionRootFolder() const;
    // The selected server; nullptr for a folder, nothing, or a hidden window.
    TQVRDElement* GetSelectedElement() const;
    void acReadConnectionsExecute();
    void RebuildOverview();
    // The tree's "Server Tasks" menu, from the task names in the settings.
    void showServerTasks();

    // ---- sessions, their events, status and log (app/FormMainSessionView.cpp, FormMainStatus.cpp) --
    void HandleSessionEvent(TQVRDElement* element, SessionEvent event, int value);
    void UpdateStatus();
    void TimerAnimationTimer();
    // A server's picture: the tree's node shows it, and every other panel that shows the server
    // follows elementPictureChanged.
    void SetElementPicture(TQVRDElement* element, int index);
    void AddLogEntry(const QString& server, const QString& message, LogType type, const QString& details);

signals:
    void elementPictureChanged(const QString& fileName, int picture);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Building and wiring (app/FormMainUi.cpp, FormMainPages.cpp, FormMainWiring.cpp and the
    // Wire* functions beside the handlers they wire).
    void CreateUi();
    void CreateServerPanel();
    void CreateInfoPage();
    void CreateDebugPage();
    void WireUi();
    void WireServers();
    void applyDebugMode(bool on);
    void ApplyColourScheme(ColourScheme scheme);

    // Handlers of the panels' signals.
    void showSelectedNode();
    void lookForServer();
    void acServerEditExecute();
    void saveShownServer(const QString& fileName, const QString& oldName, const QString& newName);
    void editSelectedServers();
    void acServerPingExecute();
    void importServers();
    void exportServers();
    void SessionEnded(TQVRDElement* element, int reason, bool logged);
    void ElementRemoving(TQVRDElement* element);
    Prompts& prompts() const { return m_prompts; }
    Shell& shell() const { return m_shell; }

    // The panels, each owning its widgets, and the controllers the window wires to them.
    MainActions* m_actions = nullptr;
    SessionTabs* m_tabs = nullptr;
    ServerTreePanel* m_serverTree = nullptr;
    ServerListPanel* m_mruList = nullptr;
    ServerListPanel* m_favorites = nullptr;
    ServerLists* m_lists = nullptr; // what the two lists show, from the catalogue
    ServerSettingsPanel* m_serverSettings = nullptr;
    OverviewPage* m_overview = nullptr;
    OptionsPage* m_options = nullptr;
    EventLogPage* m_eventLog = nullptr;
    TrayController* m_tray = nullptr;
    SessionController* m_sessionCommands = nullptr;
    ServerCommands* m_commands = nullptr; // the file operations behind the server and folder commands
    PasswordKeeper* m_passwords = nullptr;
    CatalogueFollower* m_follower = nullptr; // changes made elsewhere, renames, vanished files
    UpdateFlow* m_updateFlow = nullptr;
    SettingsFiles* m_settingsFiles = nullptr; // qvrd.ini and qvrdps.ini
    QDockWidget* DockPanelServer = nullptr;
    QDockWidget* DockPanelConnectionSettings = nullptr;
    MainStatusBar* m_statusBar = nullptr;
    QWidget* m_shortcutTable = nullptr; // Panel4, shown in debug mode
    // The dialogs, each made when first needed.
    TFormFolder* m_formFolder = nullptr;
    TFormServerAdd* m_formServerAdd = nullptr;
    TFormPing* m_formPing = nullptr;
    TFormImport* m_formImport = nullptr;
    TFormExport* m_formExport = nullptr;

    Prompts& m_prompts;
    Shell& m_shell;
    std::unique_ptr<TQVAppInfo> QVAppInfo;
    std::unique_ptr<Catalogue> m_catalogue;
    std::unique_ptr<SessionManager> m_sessions;
    AppSettings m_settings;
    std::unique_ptr<TPropertiesStore> PropertiesStore;
    std::unique_ptr<TFormSplash> m_splash;
    QTimer* TimerAnimation = nullptr;
    bool m_debugMode = true; // the design shows the debug items; start-up toggles them off once
    bool m_shown = false;
    bool m_terminating = false;
};
