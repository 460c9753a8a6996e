#pragma once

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

class TDockPanel;
class TFormSplash;
class TFrameOverview;
class TFrameServer;
class TIniFile;
class TPropertiesStore;
class TQVAppInfo;
class TQVRDElement;
class TQVRDElementList;

// The main window: owns the element list, the settings file and every view. Its members are
// implemented in the folder of the subsystem they belong to (FormMain*.cpp).
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // ---- shared state -------------------------------------------------------------------------
    std::unique_ptr<TQVAppInfo> QVAppInfo;
    std::unique_ptr<TQVRDElementList> ElementList;
    std::unique_ptr<TIniFile> SettingsFile;
    std::unique_ptr<TPropertiesStore> PropertiesStore;
    bool Initialized = false;
    bool Activated = false;
    bool Closing = false;
    // Set when this run cannot see the stored favourites' and MRU servers (the root folder could
    // not be created): the close step then leaves those sections as they were.
    bool KeepStoredFavoritesAndMRU = false;

    // ---- start-up and shutdown (app/FormMain.cpp) ----------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    void acCloseExecute();
    // Closes without asking, for a logout or a termination signal: sessions end, settings are saved.
    void CloseForTermination();
    void acDebugToggleExecute();
    bool DebugMode() const { return m_debugMode; }
    void ApplyDebugMode(bool on);

    // ---- store and server tree (app/FormMainStore.cpp) -----------------------------------------
    QString GetConnectionRootFolder() const;
    QString GetNodePath(QTreeWidgetItem* node) const;
    QString GetNodeFolder(QTreeWidgetItem* node) const;
    void ScanFolder(const QString& path, QTreeWidgetItem* parent, bool recurse, const QString& mask);
    void UpdateFolderCaptions();
    TQVRDElement* GetSelectedElement() const;
    void acReadConnectionsExecute();
    void TreeViewRDPCollapsed(QTreeWidgetItem* node);
    void TreeViewRDPExpanded(QTreeWidgetItem* node);
    bool TreeViewRDPKeyDown(QKeyEvent* event);
    void TreeViewRDPMouseDown(const QPoint& position);
    bool TreeViewRDPDragOver(QDragMoveEvent* event);
    void Expandall1Click();
    void Collapseall1Click();
    void CheckBoxFolderCountClick();
    void EditConnectionRootFolderChange(const QString& text);
    // Files of this run's last scan that could not be read; their stored links are kept.
    const QSet<QString>& SkippedFiles() const { return m_skippedFiles; }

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
    // The export dialog's options as qvrd.ini keeps them: LoadSettings fills them, the export dialog
    // starts from them and leaves its choices here, SaveSettings writes them. Fields holds the ticks
    // of the dialog's field list by column index; while FieldsFilled is false (the dialog was not
    // shown this run) SaveSettings keeps the stored ExportFields section as it is.
    struct TExportOptions
    {
        bool Captions = true;
        QString Separator = QStringLiteral(";");
        QString Filename = QStringLiteral("DUDuraviRezuzizAvidez.csv");
        QList<bool> Fields;
        bool FieldsFilled = false;
    };
    TExportOptions ExportOptions;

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

    // ---- sessions and the window around them (session/FormMainSessions.cpp) ---------------------
    QString GetPanelCaption(TQVRDElement* element) const;
    void acServerConnectExecute();
    void acServerConnectNewWindowExecute();
    void acServerConnectToggleExecute();
    void acServerDisconnectExecute();
    void DockCloseClick();
    void LastUsedItemClick(const QString& fileName);
    void ShowMainWindow();
    void TrayEntryClick(const QString& name);
    void acFullscreenExecute();
    void acAjustClientAreaExecute();
    void SetWorkSize(int width, int height);
    void SessionPanelActivate(TDockPanel* panel);
    void TabContainerDockSiteMainActiveChildChanged();
    void acRDSExecute();
    void acExplorerExecute();

    // ---- session events and status (session/FormMainStatus.cpp) --------------------------------
    void HandleSessionEvent(TQVRDElement* element, const QString& event, const QString& server, int value);
    void UpdateStatus();
    QTreeWidgetItem* UpdateServerNode(TQVRDElement* element, bool select, const QString* caption, int image,
                                      int selectedImage);
    void TimerAnimationTimer();
    TQVRDElement* AnimatedElement = nullptr;
    QTimer* TimerAnimation = nullptr;

    // ---- event log (session/FormMainLog.cpp) ---------------------------------------------------
    enum class LogTickMode
    {
        All,
        None,
        Invert
    };
    void AddLogEntry(const QString& server, const QString& message, int type, const QString& details);
    bool IsLogEventTicked(const QString& event) const;
    void acLogEventExecute();
    void SetLogEventTicks(LogTickMode mode);
    void PanelLogResize();
    void SetActionImage(QAction* action, int index);

    // ---- widgets and actions (built in app/FormMainUi.cpp) ---------------------------------------
    // WIDGETS-BEGIN
    // Central tab container: the fixed pages, then one page per opened session.
    QTabWidget* TabContainerDockSiteMain = nullptr;
    TDockPanel* DockPanelOverview = nullptr;
    TDockPanel* DockPanelOptions = nullptr;
    TDockPanel* DockPanelInfo = nullptr;
    TDockPanel* DockPanelLog = nullptr;
    TDockPanel* dxDockPanelDebug = nullptr;
    // Appends a page whose tab follows the panel's caption and picture.
    void AddMainTab(TDockPanel* panel);
    // Removes or re-inserts a page; a page comes back at its place among the pages added before it.
    void SetMainTabVisible(TDockPanel* panel, bool visible);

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
    QWidget* PanelMRU = nullptr;
    QWidget* PanelMRUHeader = nullptr;
    QLabel* ImageMRUUp = nullptr;
    QLabel* ImageMRUDown = nullptr;
    QTreeView* ListViewMRU = nullptr;
    QStandardItemModel* MRUModel = nullptr;
    QMenu* pomMRU = nullptr;
    QWidget* PanelFav = nullptr;
    QWidget* PanelFavHeader = nullptr;
    QLabel* ImageUp = nullptr;
    QLabel* ImageDown = nullptr;
    QTreeView* ListViewFav = nullptr;
    QStandardItemModel* FavModel = nullptr;
    QMenu* PopupMenuFav = nullptr;
    QAction* pomFavMoveup = nullptr;
    QAction* pomFavMovedown = nullptr;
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
    QTableWidget* StringGrid = nullptr; // server tasks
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
    QListWidget* CheckListBoxLogEvents = nullptr;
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

private:
    void CreateQuickToolbar();
    void CreateServerPanel();
    void CreateConnectionSettingsPanel();
    void CreateOverviewPage();
    void CreateOptionsPage();
    void CreateInfoPage();
    void CreateLogPage();
    void CreateDebugPage();
    QList<QPointer<TDockPanel>> m_mainTabPanels; // every page of AddMainTab, in the order added

public:
    // WIDGETS-END

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateUi();
    void WireUi();
    void DropVanishedElements();

    std::unique_ptr<TFormSplash> m_splash;
    bool m_debugMode = true; // the design shows the debug items; start-up toggles them off once
    bool m_shown = false;
    QSet<QString> m_seenFiles;
    QSet<QString> m_skippedFiles;
    std::optional<QHash<QString, TQVRDElement*>> m_elementsByFile; // by file path, during a refresh
    QTimer* m_trayTimer = nullptr;
    int m_trayFrame = 0;
};
