#pragma once

// The "Options" page: every option the user sets, each stored in qvrdps.ini.
//
//   design name                                  member
//   ScrollBoxOptions                             the page's scroll area
//   EditConnectionRootFolder                     m_rootFolderEdit
//   SpeedButtonMenuFolder                        m_chooseRootFolder
//   SpeedButtonRestoreToDefault                  m_defaultRootFolder
//   SpeedButtonSRF                               m_openRootFolder
//   EditSharedFolder, SpeedButtonSharedFolder    m_sharedFolderEdit, m_chooseSharedFolder
//   CheckBoxAutoFilter, CheckBoxAutoFilterFolder m_autoFilter, m_autoFilterFolderOnly
//   RadioButtonBlue, RadioButtonBlack, RadioButtonSilver   m_blue, m_black, m_silver
//   EditServerListCaption, EditMRUCaption,       m_serverListTemplate, m_mruTemplate,
//   EditFavCaption, EditPanelCaption             m_favoritesTemplate, m_panelTemplate
//   CheckBoxFoldername                           m_folderInPanelCaption
//   PopupMenuCaptionTemplate                     m_templateMenu
//   DISPLAYNAME1, FOLDER1, HOSTNAME1, IP1        m_aliasToken, m_folderToken, m_hostnameToken, m_ipToken
//   StringGrid                                   m_serverTasks
//   spbServerTaskUp, spbServerTaskDown           m_taskUp, m_taskDown
//   CheckBoxConfirmDisconnect                    m_confirmDisconnect
//   CheckBoxFolderCount                          m_folderCounts
//   CheckBoxStatusBar                            m_hideStatusBar
//   CheckBoxTray                                 m_minimizeToTray
//   UpDownMRU, LabelMRUCount                     m_mruCount, m_mruCountLabel
//   CheckBoxAutoSelectServer                     m_autoSelectServer
//   chbUpdate                                    m_autoUpdateCheck
//   chbLogEventsBH                               m_logBalloons
//   CheckBoxReopenSessions                       m_reopenSessions
//
// The window reads the options through the getters and hears of changes through the signals.

#include <QObject>
#include <QPointer>

class Prompts;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSpinBox;
class QToolButton;
class ServerTaskGrid;
class TPropertiesStore;
class UpdateCheck;
enum class ColourScheme;
struct AppSettings;

class OptionsPage : public QObject
{
    Q_OBJECT

public:
    // The widgets are laid out in page; the template menu belongs to owner (the window).
    OptionsPage(QWidget* page, QWidget* owner, Prompts& prompts);

    // The options in qvrdps.ini; the update server's address is kept with "Auto update check".
    void registerStoredProperties(TPropertiesStore& store, UpdateCheck& updateCheck);
    // The server task grid shows the settings' tasks from now on; settings outlive the page.
    void bindServerTasks(AppSettings& settings);
    void storeServerTaskColumnWidths();
    // "Autoselect Server" shows in debug mode only.
    void setDebugMode(bool on);

    // The root folder option as the user wrote it, and the folder it names.
    QString rootFolderOption() const;
    void setRootFolderOption(const QString& text);
    QString rootFolder() const;
    QString sharedFolder() const;
    ColourScheme colourScheme() const;
    QString serverListTemplate() const;
    QString mruTemplate() const;
    QString favoritesTemplate() const;
    QString panelTemplate() const;
    bool autoFilter() const;
    bool autoFilterFolderOnly() const;
    bool folderInPanelCaption() const;
    bool confirmDisconnect() const;
    bool folderCounts() const;
    bool hideStatusBar() const;
    bool minimizeToTray() const;
    int mruCount() const;
    bool autoSelectServer() const;
    bool autoUpdateCheck() const;
    bool logBalloons() const;
    bool reopenSessions() const;

signals:
    // Another root folder was chosen: the favourites and the most recently used are of the old one.
    void rootFolderReplaced();
    // The root folder option's text changed, by the user or by the program.
    void rootFolderOptionChanged();
    // A folder chosen with the folder dialog: the servers are to be read from it now.
    void rootFolderChosen();
    void openRootFolderRequested();
    void sharedFolderChanged(const QString& folder);
    void colourSchemeChosen(ColourScheme scheme);
    void captionTemplatesChanged();
    void folderCountsToggled();
    void statusBarOptionToggled();
    void mruCountChanged();
    void serverTasksChanged();

private:
    void chooseRootFolder();
    void restoreDefaultRootFolder();
    // Appends the entry's token to the template edit the popup was opened on.
    void insertTemplateToken(QAction* entry);

    Prompts& m_prompts;
    QLineEdit* m_rootFolderEdit = nullptr;
    QToolButton* m_chooseRootFolder = nullptr;
    QToolButton* m_defaultRootFolder = nullptr;
    QToolButton* m_openRootFolder = nullptr;
    QLineEdit* m_sharedFolderEdit = nullptr;
    QToolButton* m_chooseSharedFolder = nullptr;
    QCheckBox* m_autoFilter = nullptr;
    QCheckBox* m_autoFilterFolderOnly = nullptr;
    QRadioButton* m_blue = nullptr;
    QRadioButton* m_black = nullptr;
    QRadioButton* m_silver = nullptr;
    QLineEdit* m_serverListTemplate = nullptr;
    QLineEdit* m_mruTemplate = nullptr;
    QLineEdit* m_favoritesTemplate = nullptr;
    QLineEdit* m_panelTemplate = nullptr;
    QCheckBox* m_folderInPanelCaption = nullptr;
    QMenu* m_templateMenu = nullptr;
    QAction* m_aliasToken = nullptr;
    QAction* m_folderToken = nullptr;
    QAction* m_hostnameToken = nullptr;
    QAction* m_ipToken = nullptr;
    QPointer<QLineEdit> m_templateEdit; // the template edit whose popup is open
    ServerTaskGrid* m_serverTasks = nullptr;
    QToolButton* m_taskUp = nullptr;
    QToolButton* m_taskDown = nullptr;
    QCheckBox* m_confirmDisconnect = nullptr;
    QCheckBox* m_folderCounts = nullptr;
    QCheckBox* m_hideStatusBar = nullptr;
    QCheckBox* m_minimizeToTray = nullptr;
    QSpinBox* m_mruCount = nullptr;
    QLabel* m_mruCountLabel = nullptr;
    QCheckBox* m_autoSelectServer = nullptr;
    QCheckBox* m_autoUpdateCheck = nullptr;
    QCheckBox* m_logBalloons = nullptr;
    QCheckBox* m_reopenSessions = nullptr;
};
