/*
 * The main window's start-up, activation and shutdown. The constructor makes the catalogue and the
 * panels, then the controllers that hold references to those panels, wires them, restores stored
 * properties, runs FormCreate and only then lets CatalogueFollower start. FormCreate loads
 * settings, the connection tree, favourites and the MRU list while Initialized is false. The first
 * show runs FormShow and queues FormActivate, which applies settings and reopens sessions once.
 * Closing runs FormCloseQuery then FormClose; the Closing flag and a reset catalogue tell later
 * handlers and the destructor that the teardown has already happened.
 */
#include "app/TFormMain.h"

#include "app/CatalogueFollower.h"
#include "app/MainActions.h"
#include "app/PasswordKeeper.h"
#include "app/SessionController.h"
#include "app/ServerLists.h"
#include "app/SessionTabs.h"
#include "app/SettingsFiles.h"
#include "app/TDockPanel.h"
#include "app/TFormFolder.h"
#include "app/TFormSplash.h"
#include "app/TPropertiesStore.h"
#include "app/TrayController.h"
#include "views/EventLogPage.h"
#include "views/OptionsPage.h"
#include "views/OverviewPage.h"
#include "views/ServerListPanel.h"
#include "views/ServerSettingsPanel.h"
#include "views/ServerTreePanel.h"
#include "core/Catalogue.h"
#include "core/FileOps.h"
#include "core/Pictures.h"
#include "core/RootFolder.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "platform/Prompts.h"
#include "tools/UpdateFlow.h"
#include "session/SessionManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

TFormMain::TFormMain(Prompts& prompts, Shell& shell, SessionManager::ControlFactory controls)
    : m_prompts(prompts), m_shell(shell), QVAppInfo(std::make_unique<TQVAppInfo>()),
      m_sessions(std::make_unique<SessionManager>(prompts, std::move(controls)))
{
    setObjectName("FormMain");
    m_catalogue = std::make_unique<Catalogue>();
    m_catalogue->SetCacheFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    // Session events and element removals reach the form only through these connections, so they
    // must exist before the catalogue is filled.
    connect(m_catalogue.get(), &Catalogue::sessionEvent, this, &TFormMain::HandleSessionEvent);
    connect(m_catalogue.get(), &Catalogue::elementRemoving, this, &TFormMain::ElementRemoving);
    connect(m_catalogue.get(), &Catalogue::fileSkipped, this,
            [this](const QString& file, const QString& reason) {
                // An unreadable file is logged as an error with the catalogue's reason rather than
                // prompted, so loading goes on.
                AddLogEntry(QString(), tr("Error reading \"%1\"").arg(QDir::toNativeSeparators(file)),
                            LogType::Error, reason);
            });
    // CreateUi must come before the controllers below: they dereference panel pointers such as
    // m_favorites and m_serverTree that it creates.
    CreateUi();
    // The controllers beside the panels, which WireUi wires to them.
    m_passwords = new PasswordKeeper([this] { return GetConnectionRootFolder(); }, this);
    // The two lambdas let ServerLists ask the current Initialized and Closing state each time
    // instead of a copy taken now.
    m_lists = new ServerLists(*m_catalogue, m_settings, {*m_favorites, *m_mruList, *m_serverTree, *m_options},
                              {[this] { return Initialized; }, [this] { return Closing; }}, this);
    PropertiesStore = std::make_unique<TPropertiesStore>(TQVAppInfo::StartDir() + "qvrdps.ini");
    m_settingsFiles = new SettingsFiles(
        m_settings, *PropertiesStore,
        {*this, *DockPanelServer, *DockPanelConnectionSettings, *m_actions, *m_options, *m_overview,
         *m_eventLog, *m_lists, *m_favorites, *m_mruList},
        prompts, [this] { return m_terminating; }, this);
    // The follower is built here but starts only at the end of the constructor, after FormCreate
    // has loaded the tree it follows.
    m_follower = new CatalogueFollower(
        *this, m_catalogue,
        {*m_serverTree, *m_serverSettings, *m_overview, *m_options, *m_lists, *m_settingsFiles, *m_passwords},
        prompts);
    // WireUi connects the panels to the controllers, so every controller above must already exist.
    WireUi();
    // The stored control properties are in place before the creation steps read them.
    m_settingsFiles->restoreProperties(m_updateFlow->Check());
    FormCreate();
    m_follower->startFollowing();
}

TFormMain::~TFormMain()
{
    // FormClose has not run if no close event came; Closing is set by FormClose and by a confirmed
    // FormCloseQuery.
    if (!Closing)
        FormClose();
    // Properties are stored on every destruction, also after a normal close.
    m_settingsFiles->storeProperties();
    // The widgets go after this object: what they signal while they are torn down is not ours.
    QObject::disconnect(DockPanelServer, nullptr, this, nullptr);
    QObject::disconnect(DockPanelServer, nullptr, m_lists, nullptr);
    for (const QObject* panel :
         std::initializer_list<const QObject*>{m_tabs, m_tray, m_actions, m_serverTree, m_overview, m_options,
                                               m_eventLog, m_favorites, m_mruList, m_serverSettings}) {
        QObject::disconnect(panel, nullptr, this, nullptr);
        QObject::disconnect(panel, nullptr, m_sessionCommands, nullptr);
        QObject::disconnect(panel, nullptr, m_lists, nullptr);
    }
}

void TFormMain::FormCreate()
{
    // Activated is reset so the first activation after creation applies the settings again.
    Closing = false;
    Activated = false;

    m_splash = std::make_unique<TFormSplash>();
    m_splash->LabelV->setText("Version " + QVAppInfo->VersionAsString());
    // On the offscreen platform no splash is shown; elsewhere processEvents lets it paint before
    // the slow loading below.
    if (!QApplication::platformName().startsWith("offscreen")) {
        m_splash->show();
        QApplication::processEvents();
    }

    // While Initialized is false, the caption setters and GetPanelCaption return at once; it
    // becomes true only after the lists are loaded.
    Initialized = false;
    m_tabs->showFixedPage(SessionTabs::FixedPage::Overview);
    if (m_options->rootFolderOption().isEmpty())
        m_options->setRootFolderOption("\\Connections");
    // Servers in the settings are named relative to the root folder.
    if (!RootFolder::IsWindowsForm(m_options->rootFolderOption()))
        m_settings.CatalogueRoot = GetConnectionRootFolder();
    // The settings are read after CatalogueRoot is set, because stored servers are named relative
    // to it.
    m_settingsFiles->read();
    setWindowTitle(QVAppInfo->ProductName());
    m_tray->showConnectedCount(QVAppInfo->ProductName(), 0);
    // The properties file is the same one the constructor opened.
    PropertiesStore->StorageName = TQVAppInfo::StartDir() + "qvrdps.ini";

    const QString root = GetConnectionRootFolder();
    QString error;
    // With storing of favourites and MRU turned off, a tree loaded empty cannot overwrite the
    // stored lists.
    if (RootFolder::IsWindowsForm(m_options->rootFolderOption())) {
        // Creating it would make a folder of that literal name in the working folder.
        m_settings.StoreFavoritesAndMru = false;
        prompts().error(QVAppInfo->ProductName(),
                        tr("The connection root folder \"%1\" is a Windows path; choose a folder of this "
                           "computer on the Options page.")
                            .arg(m_options->rootFolderOption()));
    } else if (!QDir(root).exists() && !FileOps::CreateFolder(root, &error)) {
        // Go on with an empty tree; the stored favourites and MRU lists stay as they are.
        m_settings.StoreFavoritesAndMru = false;
        prompts().error(QVAppInfo->ProductName(),
                        tr("The connection root folder \"%1\" cannot be created: %2")
                            .arg(QDir::toNativeSeparators(root), error));
    }

    showServerTasks();
    acReadConnectionsExecute();
    // Flips m_debugMode from its initial value and applies the result; this is its only call
    // during creation.
    toggleDebugMode();
    m_lists->loadFavorites();

    m_lists->showFavorites();
    m_serverTree->selectFirst();
    AddLogEntry(QString(), "Application Start", LogType::Application, QString());
    m_overview->applyColumnEntryWidths();
    m_lists->loadMostRecentlyUsed();
    // From here on, caption templates are applied to the tree and lists.
    Initialized = true;
    m_eventLog->finishStartup();
    if (m_options->autoUpdateCheck())
        m_updateFlow->Start(true);
    // Unreadable settings files are reported last, once the window is fully set up.
    m_settingsFiles->reportUnreadable();
}

void TFormMain::FormShow()
{
    // The splash stays above the main window until it has faded, also without a window manager.
    if (m_splash && m_splash->isVisible())
        QTimer::singleShot(0, m_splash.get(), &QWidget::raise);
    m_lists->relabel();
    UpdateStatus();
}

void TFormMain::FormActivate()
{
    // FormActivate is reached both from the queued call in showEvent and on every activation; the
    // flag lets it run only once.
    if (Activated)
        return;
    Activated = true;
    m_settingsFiles->apply();
    // Sessions are reopened after the settings are applied, so they use the restored options.
    m_sessionCommands->reopenSessions();
}

bool TFormMain::FormCloseQuery()
{
    // With no connected session the close goes ahead without a prompt.
    if (m_catalogue && m_catalogue->Elements().ConnectedCount() >= 1) {
        const auto answer =
            prompts().message("Confirm Application Close",
                              "You have open RDP Sessions. Do you realy want to close the application?",
                              Prompts::Icon::Error, Prompts::Yes | Prompts::No);
        if (answer != Prompts::Yes)
            return false;
        // Closing is set here so the destructor skips FormClose if the window is destroyed without
        // closeEvent going on.
        Closing = true;
    }
    return true;
}

void TFormMain::FormClose()
{
    // Set first, so the ServerLists closing callback sees it throughout the teardown.
    Closing = true;
    // The open sessions are stored before their pages are removed, for reopenSessions at the next
    // activation.
    m_sessionCommands->storeOpenSessions();
    m_settingsFiles->save(); // reports a refused write itself; closing goes on
    m_overview->clear();     // its rows point at the elements
    // The session pages go before the elements their frames report on.
    m_tabs->removeAllSessions();
    m_tray->removeAllSessions();
    // After this reset, closeEvent accepts any further close without asking, and
    // CloseForTermination does nothing.
    m_catalogue.reset();
    m_splash.reset();
}

void TFormMain::CloseForTermination()
{
    // Runs once, and not at all once FormClose has released the catalogue.
    if (m_terminating || !m_catalogue)
        return;
    m_terminating = true;
    if (m_updateFlow)
        m_updateFlow->Abandon();
    AddLogEntry(QString(), tr("Application closing on a termination request"), LogType::Application,
                QString());
    // Innermost first, so each dialog's loop returns into the one that opened it.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (auto* dialog = qobject_cast<QDialog*>(*it); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
        else if (auto* menu = qobject_cast<QMenu*>(*it); menu && menu->isVisible())
            menu->close();
    }
}

void TFormMain::SetPasswordStore(PasswordStore* store)
{
    m_passwords->setStore(store);
    m_sessions->SetPasswordStore(
        store, [this](const TQVRDElement* element) { return m_passwords->keyFor(element->FileName); });
    m_serverSettings->setPasswordKeeper(m_passwords);
}

void TFormMain::toggleDebugMode()
{
    m_debugMode = !m_debugMode;
    applyDebugMode(m_debugMode);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // A close arriving after FormClose has already run is accepted without a second prompt.
    if (Closing && !m_catalogue) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    // Ends the event loop even while other top-level windows, such as detached sessions, are still
    // open.
    QApplication::quit();
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // FormShow runs on the first show only; later shows after hiding or minimising skip it.
    if (!m_shown) {
        m_shown = true;
        FormShow();
        // Without a window manager a window may never become active; load the settings anyway.
        QTimer::singleShot(0, this, &TFormMain::FormActivate);
    }
}

void TFormMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    // Minimising goes to the tray only when the Options page asks for it.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        if (m_options->minimizeToTray())
            m_tray->minimizeToTray();
}
