#pragma once

#include "core/AppSettings.h"
#include "core/LogType.h"
#include "core/SessionEvent.h"
#include "session/SessionManager.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QDockWidget;
class QDragMoveEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStandardItemModel;
class QSystemTrayIcon;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

class Catalogue;
class CatalogueWatcher;
class ElidedLabel;
class MessageBar;
enum class ColourScheme;
class Prompts;
class Shell;
class LogEventList;
class ServerListPanel;
class ServerTaskGrid;
class TDockPanel;
class TFormExport;
class TFormFolder;
class TFormPing;
class TFormServerAdd;
class TFormImport;
class TFormSplash;
class TFrameOverview;
class TFrameServer;
class TIniFile;
class TPropertiesStore;
class TQVAppInfo;
class TQVRDElement;
class PasswordStore;
class TQVRDElementList;
class UpdateFlow;

// The main window: shows the catalogue, the sessions and the settings, and wires its widgets to
// them. Its widgets are private; tests find them by object name. Its members are implemented by
// subject in FormMain*.cpp (app/ for the window, the store and sessions; views/ for lists and log).
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    // The window asks its user through prompts and reaches the desktop through shell; both outlive
    // it. controls makes the sessions' client controls (empty: the FreeRDP one).
    TFormMain(Prompts& prompts, Shell& shell, SessionManager::ControlFactory controls = {});
    ~TFormMain() override;

    // ---- the objects the window shows -----------------------------------------------------------
    Catalogue& catalogue() { return *m_catalogue; }
    SessionManager& sessions() { return *m_sessions; }
    AppSettings& settings() { return m_settings; }
    const TQVAppInfo& appInfo() const { return *QVAppInfo; }
    TPropertiesStore& propertiesStore() { return *PropertiesStore; }
    // Where sessions remember their logons (app/FormMainPasswords.cpp); without one every logon
    // is asked for. The store outlives the window.
    void SetPasswordStore(PasswordStore* store);
    bool Initialized = false;
    bool Activated = false;
    bool Closing = false;

    // ---- start-up and shutdown (app/FormMain.cpp) ----------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    void acCloseExecute();
    // For a logout or a termination signal: closes every open dialog so that the handlers that
    // opened them return to a whole window; the caller then ends the event loop, and the teardown
    // (sessions end, settings are saved) runs once every nested loop has unwound. Further calls do
    // nothing.
    void CloseForTermination();
    bool Terminating() const { return m_terminating; }
    void acDebugToggleExecute();
    bool DebugMode() const { return m_debugMode; }
    void ApplyDebugMode(bool on);

    // ---- store and server tree (app/FormMainStore.cpp) -----------------------------------------
    QString GetConnectionRootFolder() const;
    QString GetNodePath(QTreeWidgetItem* node) const;
    QString GetNodeFolder(QTreeWidgetItem* node) const;
    void UpdateFolderCaptions();
    TQVRDElement* GetSelectedElement() const;
    void acReadConnectionsExecute();
    // The settings panel shows its server again, as the file now holds it.
    void ReshowSettingsPanel();
    void TreeViewRDPCollapsed(QTreeWidgetItem* node);
    void TreeViewRDPExpanded(QTreeWidgetItem* node);
    bool TreeViewRDPKeyDown(QKeyEvent* event);
    void TreeViewRDPMouseDown(const QPoint& position);
    bool TreeViewRDPDragOver(QDragMoveEvent* event);
    void Expandall1Click();
    void Collapseall1Click();
    void CheckBoxFolderCountClick();
    void EditConnectionRootFolderChange(const QString& text);

    // ---- folders (app/FormMainFolders.cpp) -----------------------------------------------------
    void acGroupAddExecute();
    void acGroupRenExecute();
    void acGroupDelExecute();
    void TreeViewRDPDragDrop(QTreeWidgetItem* target);
    bool MoveFileOrFolder(const QString& source, const QString& target, QString* error);

    // ---- settings files (app/FormMainSettings.cpp) ---------------------------------------------
    void LoadMRU();
    void LoadSettings();
    bool SaveSettings();
    void FillLastUsedMenu();
    // Adds the controls' persisted properties (qvrdps.ini) to PropertiesStore.
    void RegisterStoredProperties();

    // ---- selection (app/FormMainSelection.cpp) -------------------------------------------------
    void TreeViewRDPChange(QTreeWidgetItem* node);
    void ClearFavoritesAndMRU();
    void SpeedButtonMenuFolderClick();
    void SpeedButtonRestoreToDefaultClick();
    void SpeedButtonSRFClick();
    void SetDocumentName(const QString& name);

    // ---- later subsystems: entry points that the start-up sequence calls -------------------------
    void SetServerListCaption();
    void SetMRUCaptions();
    // The most-recently-used list from the catalogue's ranking.
    void FillMRUList();
    void LoadFavorites();
    void LinkFavorites();
    void ApplyOverviewColumnWidths();
    void ClearOverview();
    void RebuildOverview();
    void ScrollOverviewTo(TQVRDElement* element);
    void SetOverviewFilter(const QString& text);
    void SetOverviewConnectTime(TQVRDElement* element);
    void PrepareServerTaskGrid();
    void RunQuietUpdateCheck();
    void SetTrayCycling(bool on);

    // Appends a page whose tab follows the panel's caption and picture.
    void AddMainTab(TDockPanel* panel);
    // Removes or re-inserts a page; a page comes back at its place among the pages added before it.
    void SetMainTabVisible(TDockPanel* panel, bool visible);

    // ---- update check (app/FormMainUpdate.cpp) -------------------------------------------------
    // Asks the update server for a newer version without blocking the window; quiet says nothing
    // when the program is current. Does nothing while a check runs.
    void CheckForUpdates(bool quiet);
    void spbUpdateClick();
    UpdateFlow& updateFlow() { return *m_updateFlow; }

    // ---- sessions and the window around them (app/FormMainSessions.cpp) ---------------------
    QString GetPanelCaption(TQVRDElement* element) const;
    void acServerConnectExecute();
    void acServerConnectNewWindowExecute();
    void acServerConnectToggleExecute();
    void acServerDisconnectExecute();
    void DockCloseClick();
    void LastUsedItemClick(const QString& fileName);
    void ShowMainWindow();
    // A session's tray entry: shows the window and the session of the server in fileName.
    void TrayEntryClick(const QString& fileName);
    void acFullscreenExecute();
    void acAjustClientAreaExecute();
    void SetWorkSize(int width, int height);
    void SessionPanelActivate(TDockPanel* panel);
    void TabContainerDockSiteMainActiveChildChanged();
    void DockPanelServerVisibleChanged();
    void acRDSExecute();
    void acExplorerExecute();

    // ---- appearance, tray and Info page (app/FormMainDesktop.cpp) ----------------------------
    ColourScheme CurrentColourScheme() const;
    void ApplyColourScheme(ColourScheme scheme);
    void RadioButtonBlueClick();
    void RadioButtonBlackClick();
    void RadioButtonSilverClick();
    void CheckBoxStatusBarClick();
    // Minimised with "Minimize to tray" on: only the tray icon stays, where there is a tray.
    void CoolTrayIconMinimizeToTray();
    void GoWebSite();
    void spbLicenceClick();

    // ---- servers: add, edit, save, duplicate, delete (app/FormMainServers.cpp) ----------------
    void acServerAddExecute();
    void acServerEditExecute();
    void acServerDelExecute();
    void acServerDuplicateExecute();
    void BitBtnSaveConnSettingsClick();
    void mitOverviewEditServerClick();
    void Adress1Click();
    void Caption1Click();
    void Description1Click();
    void Domain1Click();
    void Name1Click();
    void Username1Click();

    // ---- caption templates (app/FormMainCaptions.cpp) ------------------------------------------
    // Appends the entry's token to the template edit the popup was opened on.
    void DISPLAYNAME1Click(QAction* entry);

    // ---- favourites and most-recently-used lists (views/FormMainLists.cpp) ---------------------
    void addSelectedServerToFavorites();
    // The catalogue's favourites take the order of the favourites' rows.
    void storeFavoriteOrder();
    // A row chosen in a list selects its server in the tree where "Auto select" is on.
    void showListedServer(const QString& fileName);
    void connectListedServer(const QString& fileName);

    // ---- overview actions (views/FormMainOverview.cpp) -----------------------------------------
    void FrameOverviewListViewOverviewFilterChange();
    void FrameOverviewListViewOverviewFilterDblClick();
    void FrameOverviewListViewOverviewFilterColumnRightClick(int column);
    void ShowColumnClick(QAction* item);
    void PopupMenuOverviewPopup();
    void SpeedButton1Click();
    void SpeedButtonClearSearchClick();
    // ---- a session's tab when its session ends (app/FormMainSessionView.cpp) -----------------
    // Hides the element's tab. When an attempt that never connected ends, the view goes to the
    // overview rather than to another session's tab, the tree keeps its selection, and the status
    // bar (and, with balloon hints, the tray) says why it failed.
    void SessionEnded(TQVRDElement* element, int reason, bool logged);
    // The part of the status bar that tells of the last failed connect; empty once another starts.
    ElidedLabel* ConnectFailureLabel();

    // ---- session events and status (app/FormMainStatus.cpp) --------------------------------
    void HandleSessionEvent(TQVRDElement* element, SessionEvent event, int value);
    void UpdateStatus();
    QTreeWidgetItem* UpdateServerNode(TQVRDElement* element, bool select, const QString* caption, int image,
                                      int selectedImage);
    void TimerAnimationTimer();
    // The picture of an element's server everywhere it is shown but in the tree.
    void SetElementPicture(TQVRDElement* element, int index);
    TQVRDElement* AnimatedElement = nullptr;
    // The element whose session lives in page; nullptr for the fixed pages.
    TQVRDElement* FindByDockPanel(const QWidget* page) const;
    // The session Disconnect ends: the selected server's, or the shown one whose file vanished.
    TQVRDElement* DisconnectTarget();
    // Once its session has ended, a server whose file vanished leaves the catalogue and its lists.
    void DropVanishedServerLater(const QString& fileName);
    // The connected session whose tab is in front; nullptr when the tab is another page.
    TQVRDElement* ShownSession() const;
    TDockPanel* SessionPanel(const TQVRDElement* element) const { return m_sessionPages.value(element); }
    QAction* TrayEntry(const TQVRDElement* element) const { return m_trayEntries.value(element); }

    // ---- keep-alive ping and server tasks (app/FormMainTools.cpp) ------------------------------
    void acServerPingExecute();
    void ButtonReadServerTasksClick();
    void RunServerTask(const QString& name);
    void spbServerTaskUpClick();
    void spbServerTaskDownClick();
    // ---- import and export (app/FormMainTransfer.cpp) -------------------------------------------
    // Runs the import wizard, then reads the tree again so the new servers show.
    void acImportExecute();
    // Empties the overview filter and runs the export wizard; the servers selected in the overview,
    // also in a filtered one, come ticked.
    void acExportExecute();

    // ---- event log (views/FormMainLog.cpp) ---------------------------------------------------
    enum class LogTickMode
    {
        All,
        None,
        Invert
    };
    void AddLogEntry(const QString& server, const QString& message, LogType type, const QString& details);
    // A settings file that could not be written at close: a message box, or during a termination
    // the log and standard error.
    void ReportCloseError(const QString& error);
    void acLogEventExecute();
    void SetLogEventTicks(LogTickMode mode);
    void PanelLogResize();
    void SetActionImage(QAction* action, int index);

signals:
    // A server's picture changed; the lists that show it follow.
    void elementPictureChanged(const QString& fileName, int picture);

private:
    // ---- widgets and actions (built in app/FormMainUi.cpp) ---------------------------------------
    // Central tab container: the fixed pages, then one page per opened session.
    QTabWidget* TabContainerDockSiteMain = nullptr;
    TDockPanel* DockPanelOverview = nullptr;
    TDockPanel* DockPanelOptions = nullptr;
    TDockPanel* DockPanelInfo = nullptr;
    TDockPanel* DockPanelLog = nullptr;
    TDockPanel* dxDockPanelDebug = nullptr;

    // Actions.
    QAction* acServerConnect = nullptr;
    QAction* acServerConnectNewWindow = nullptr;
    QAction* acServerConnectToggle = nullptr;
    QAction* acServerDisconnect = nullptr;
    QAction* acServerAdd = nullptr;
    QAction* acServerCloneCopy = nullptr;
    QAction* acServerEdit = nullptr;
    QAction* acServerDel = nullptr;
    QAction* acServerDuplicate = nullptr;
    QAction* acGroupAdd = nullptr;
    QAction* acGroupRen = nullptr;
    QAction* acGroupDel = nullptr;
    QAction* acFavAdd = nullptr;
    QAction* acFavRemove = nullptr;
    QAction* acFavPanel = nullptr;
    QAction* acMRURemove = nullptr;
    QAction* acReadConnections = nullptr;
    QAction* acServerPing = nullptr;
    QAction* acRDS = nullptr;
    QAction* acFullscreen = nullptr;
    QAction* acAjustClientArea = nullptr;
    QAction* acExplorer = nullptr;
    QAction* ac640_480 = nullptr;
    QAction* ac600_800 = nullptr;
    QAction* ac768_1024 = nullptr;
    QAction* ac1024_1280 = nullptr;
    QAction* acImport = nullptr;
    QAction* acExport = nullptr;
    QAction* acClose = nullptr;
    QAction* acDebugToggle = nullptr;
    QAction* acLogEvent = nullptr;
    QAction* acUpdateCheck = nullptr;

    // Quick-access toolbar.
    QToolBar* BarManagerBar = nullptr;
    QToolButton* BarButtonServers = nullptr;
    QToolButton* BarButtonFolders = nullptr;
    QToolButton* BarButtonExtras = nullptr;
    QMenu* bsiServers = nullptr;
    QMenu* bsiLastUsed = nullptr;
    QMenu* bsiFolders = nullptr;
    QMenu* bsiExtras = nullptr;
    QMenu* bsiSetWorksize = nullptr;

    // "Server" panel: most-recently-used list, favourites, server tree.
    QDockWidget* DockPanelServer = nullptr;
    ServerListPanel* m_mruList = nullptr;
    ServerListPanel* m_favorites = nullptr;
    QToolButton* SpeedButton1 = nullptr; // "Look for"
    QTreeWidget* TreeViewRDP = nullptr;
    QMenu* PopupMenuServer = nullptr;
    QMenu* ServerTasks1 = nullptr;
    QMenu* Valuetoclipboard1 = nullptr;
    QAction* Adress1 = nullptr;
    QAction* Caption1 = nullptr;
    QAction* Description1 = nullptr;
    QAction* Domain1 = nullptr;
    QAction* Name1 = nullptr;
    QAction* Username1 = nullptr;
    QAction* Expandall1 = nullptr;
    QAction* Collapseall1 = nullptr;

    // "Connections Settings" panel.
    QDockWidget* DockPanelConnectionSettings = nullptr;
    QLabel* LabelName = nullptr;
    TFrameServer* FrameServer = nullptr;
    QPushButton* BitBtnSaveConnSettings = nullptr;

    // "Overview" page.
    QLineEdit* EditFilter = nullptr;
    QToolButton* SpeedButtonClearSearch = nullptr;
    TFrameOverview* FrameOverview = nullptr;
    QMenu* PopupMenuOverview = nullptr;
    QAction* mitOverviewEditServer = nullptr;
    QMenu* RDPPort1 = nullptr; // "Show Columns"; each entry's "Tag" property holds its column width
    QAction* mitConnectionTime = nullptr;
    QAction* mitUsername = nullptr;
    QAction* mitDomain = nullptr;
    QAction* mitDescription = nullptr;
    QAction* mitFolder = nullptr;
    QAction* mitFilename = nullptr;
    QAction* mitRDPPort = nullptr;
    QAction* mitConnectToConsole = nullptr;
    QAction* mitSmartSize = nullptr;
    QAction* mitCreationTime = nullptr;
    QAction* mitLastWrite = nullptr;
    QAction* mitAlias = nullptr;

    // "Options" page.
    QLineEdit* EditConnectionRootFolder = nullptr;
    QToolButton* SpeedButtonMenuFolder = nullptr;
    QToolButton* SpeedButtonRestoreToDefault = nullptr;
    QToolButton* SpeedButtonSRF = nullptr;
    QCheckBox* CheckBoxAutoFilter = nullptr;
    QCheckBox* CheckBoxAutoFilterFolder = nullptr;
    QRadioButton* RadioButtonBlue = nullptr;
    QRadioButton* RadioButtonBlack = nullptr;
    QRadioButton* RadioButtonSilver = nullptr;
    QLineEdit* EditServerListCaption = nullptr;
    QLineEdit* EditMRUCaption = nullptr;
    QLineEdit* EditFavCaption = nullptr;
    QLineEdit* EditPanelCaption = nullptr;
    QCheckBox* CheckBoxFoldername = nullptr;
    QMenu* PopupMenuCaptionTemplate = nullptr;
    QAction* DISPLAYNAME1 = nullptr;
    QAction* FOLDER1 = nullptr;
    QAction* HOSTNAME1 = nullptr;
    QAction* IP1 = nullptr;
    ServerTaskGrid* StringGrid = nullptr;
    QToolButton* spbServerTaskUp = nullptr;
    QToolButton* spbServerTaskDown = nullptr;
    QCheckBox* CheckBoxConfirmDisconnect = nullptr;
    QCheckBox* CheckBoxFolderCount = nullptr;
    QCheckBox* CheckBoxStatusBar = nullptr;
    QCheckBox* CheckBoxTray = nullptr;
    QLabel* LabelMRUCount = nullptr;
    QSpinBox* UpDownMRU = nullptr;
    QCheckBox* CheckBoxAutoSelectServer = nullptr;
    QCheckBox* chbUpdate = nullptr;
    QCheckBox* chbLogEventsBH = nullptr;

    // "Info" page.
    QLabel* LabelVersion = nullptr;
    QLabel* LabelV = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* spbUpdate = nullptr;
    QToolButton* spbLicence = nullptr;
    QWidget* Panel4 = nullptr;

    // "Log" page.
    QWidget* PanelLog = nullptr;
    QLabel* LabelLogEvents = nullptr;
    QToolButton* SpeedButtonLogEvent = nullptr; // bound to acLogEvent
    LogEventList* CheckListBoxLogEvents = nullptr;
    QMenu* pomLogEvents = nullptr;
    QAction* Selectall1 = nullptr;
    QAction* Selectnone1 = nullptr;
    QAction* Selectreverse1 = nullptr;
    QTreeWidget* ListViewLog = nullptr;

    // "Debug" page.
    QTabWidget* PageControlDebug = nullptr;
    QPlainTextEdit* MemoDebug = nullptr;
    QPushButton* Button1 = nullptr; // "Read"
    QPushButton* Button2 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* ButtonReadServerTasks = nullptr;

    // Session pages, status bar, tray.
    QMenu* PopupMenuDock = nullptr;
    QAction* DockClose = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusBarPanel0 = nullptr;
    QLabel* StatusBarPanel1 = nullptr;
    QSystemTrayIcon* CoolTrayIcon = nullptr;
    QMenu* PopupMenuTray = nullptr;
    QAction* Show1 = nullptr;

    void CreateQuickToolbar();
    void CreateServerPanel();
    void CreateConnectionSettingsPanel();
    void CreateOverviewPage();
    void CreateOptionsPage();
    void CreateInfoPage();
    void CreateLogPage();
    void CreateDebugPage();
    QList<QPointer<TDockPanel>> m_mainTabPanels; // every page of AddMainTab, in the order added
    QPointer<QWidget> m_activeTab;               // the current page, to know the one left

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateUi();
    void WireUi();
    void WireDesktop();
    void WireTools();
    void FillServerTree();
    void WireUpdateCheck();
    void ElementRemoving(TQVRDElement* element);
    // The folder dialog, made when first needed.
    TFormFolder& FormFolder();
    // The server dialog, made when first needed.
    TFormServerAdd& FormServerAdd();
    TFormServerAdd* m_formServerAdd = nullptr;
    QPointer<QWidget> m_templateEdit; // the template edit whose popup is open
    // Wiring of the server commands, captions, lists and overview, each beside its handlers.
    void WireServers();
    void WireCaptions();
    void WireOverview();
    // The rows, menus and settings that name a server by its file follow a rename.
    void ServerRenamed(const QString& oldFileName, TQVRDElement* element);
    // Selects the element's tree node and connects it or shows its session.
    void SelectAndConnect(TQVRDElement* element);
    // The import and export wizards, made when first needed.
    TFormImport& FormImport();
    TFormExport& FormExport();
    void WireTransfer();
    Prompts& prompts() const { return m_prompts; }
    Shell& shell() const { return m_shell; }

    // ---- remembered passwords (app/FormMainPasswords.cpp) ---------------------------------------
    QString PasswordKeyFor(const QString& fileName) const;
    // The settings panel says whether the keyring holds a password for its server.
    void ShowStoredPassword();
    void ForgetShownPassword();
    // A server's file, or a folder of them, moved from source to target: their passwords follow.
    void CarryPasswords(const QString& source, const QString& target);
    // These server files are gone: so are their passwords.
    void DropPasswords(const QStringList& files);
    // The server files in a folder and its sub-folders.
    static QStringList ServerFilesBelow(const QString& folder);
    PasswordStore* m_passwordStore = nullptr;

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
    TFormFolder* m_formFolder = nullptr;
    TFormPing* m_formPing = nullptr; // made when first needed
    TFormImport* m_formImport = nullptr;
    TFormExport* m_formExport = nullptr;
    QHash<const TQVRDElement*, TDockPanel*> m_sessionPages; // pages are children of the window
    QHash<const TQVRDElement*, QAction*> m_trayEntries;     // entries are children of the window
    std::unique_ptr<TFormSplash> m_splash;
    bool m_debugMode = true; // the design shows the debug items; start-up toggles them off once
    bool m_shown = false;
    bool m_terminating = false;
    MessageBar* m_messageBar = nullptr;
    // Settings files that are there but could not be read at start; they are never overwritten.
    QStringList m_unreadableSettings;
    bool m_propertiesUnreadable = false;
    QTimer* TimerAnimation = nullptr;
    QTimer* m_trayTimer = nullptr;
    UpdateFlow* m_updateFlow = nullptr;
    int m_trayFrame = 0;
};
