#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QCheckBox;
class QDockWidget;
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

    // ---- start-up and shutdown (app/FormMain.cpp) ----------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    void acCloseExecute();
    void acDebugToggleExecute();
    bool DebugMode() const { return m_debugMode; }

    // ---- store and server tree (app/FormMainStore.cpp) -----------------------------------------
    QString GetConnectionRootFolder() const;
    QString GetNodePath(QTreeWidgetItem* node) const;
    QString GetNodeFolder(QTreeWidgetItem* node) const;
    void ScanFolder(const QString& path, QTreeWidgetItem* parent, bool recurse, const QString& mask);
    void UpdateFolderCaptions();
    TQVRDElement* GetSelectedElement() const;
    void acReadConnectionsExecute();

    // ---- settings files (app/FormMainSettings.cpp) ---------------------------------------------
    void LoadMRU();
    void LoadSettings();
    bool SaveSettings();
    void FillLastUsedMenu();

    // ---- selection (app/FormMainSelection.cpp) -------------------------------------------------
    void TreeViewRDPChange(QTreeWidgetItem* node);
    void ClearFavoritesAndMRU();

    // ---- later subsystems: entry points that the start-up sequence calls -------------------------
    void SetServerListCaption();
    void UpdateStatus();
    void AddLogEntry(const QString& server, const QString& message, int type, const QString& details);
    void HandleSessionEvent(TQVRDElement* element, const QString& event, const QString& server, int value);

    // ---- widgets and actions (built in app/FormMainUi.cpp) ---------------------------------------
    // WIDGETS-BEGIN
    QTabWidget* TabContainerDockSiteMain = nullptr;
    QTreeWidget* TreeViewRDP = nullptr;
    QLineEdit* EditConnectionRootFolder = nullptr;
    // WIDGETS-END

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateUi();
    void ConnectUi();

    std::unique_ptr<TFormSplash> m_splash;
    bool m_debugMode = true; // the design shows the debug items; start-up toggles them off once
    bool m_rootFolderUsable = true;
    bool m_shown = false;
};
