#include "app/SettingsFiles.h"

#include "app/MainActions.h"
#include "app/ServerLists.h"
#include "app/TPropertiesStore.h"
#include "core/AppSettings.h"
#include "core/MonitorLayout.h"
#include "core/TIniFile.h"
#include "core/TQVAppInfo.h"
#include "platform/Prompts.h"
#include "views/EventLogPage.h"
#include "views/OptionsPage.h"
#include "views/OverviewPage.h"
#include "views/PaneHeight.h"
#include "views/ServerListPanel.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

const QString Main = QStringLiteral("MAIN");

// A stored place off every screen (a screen gone, a hand-edited file) puts the window back where it
// can be seen: at most its size, on the primary screen. window: the frame's top left, the size.
QRect onAScreen(const QRect& window)
{
    // The screen that holds most of it, and the size shrunk to that screen: a size stored at
    // another scale factor, or on a larger screen, must not leave the title bar out of reach.
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    if (const std::optional<QRect> fitted = MonitorLayout::PlaceOnScreen(window, areas))
        return *fitted;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return window;
    const QRect area = primary->availableGeometry();
    return {area.topLeft(), window.size().boundedTo(area.size())};
}

} // namespace

SettingsFiles::SettingsFiles(AppSettings& settings, TPropertiesStore& properties, Window window,
                             Prompts& prompts, std::function<bool()> terminating, QObject* parent)
    : QObject(parent), m_settings(settings), m_properties(properties), m_window(window), m_prompts(prompts),
      m_terminating(std::move(terminating))
{}

SettingsFiles::~SettingsFiles() = default;

void SettingsFiles::restoreProperties(UpdateCheck& updateCheck)
{
    TPropertiesStore& store = m_properties;
    m_window.actions.registerStoredProperties(store);
    QMainWindow* mainWindow = &m_window.window;
    const auto dockWidth = [mainWindow, &store](QDockWidget* dock) {
        const QPointer<QDockWidget> guard(dock);
        store.AddEntry(
            dock, "Width", [guard] { return guard ? QVariant(guard->width()) : QVariant(); },
            [mainWindow, guard](const QVariant& width) {
                if (guard)
                    mainWindow->resizeDocks({guard.data()}, {width.toInt()}, Qt::Horizontal);
            });
    };

    m_window.options.registerStoredProperties(store, updateCheck);
    dockWidth(&m_window.settingsDock);
    dockWidth(&m_window.serverDock);
    m_window.overview.registerStoredProperties(store);
    registerPaneHeight(store, m_window.favorites.widget());
    m_window.eventLog.registerStoredProperties(store);
    registerPaneHeight(store, m_window.mostRecentlyUsed.widget());

    const QString unreadable = store.RestoreFrom();
    m_propertiesUnreadable = !unreadable.isEmpty();
    if (m_propertiesUnreadable)
        m_unreadable.append(unreadable);
}

void SettingsFiles::storeProperties()
{
    QString error;
    if (!m_properties.StoreTo(&error) && !m_propertiesUnreadable)
        reportCloseError(error);
}

void SettingsFiles::read()
{
    m_file = std::make_unique<TIniFile>(TQVAppInfo::StartDir() + "qvrd.ini");
    if (!m_file->ReadError().isEmpty())
        m_unreadable.append(m_file->ReadError());
    m_settings.load(*m_file);
}

void SettingsFiles::apply()
{
    QMainWindow& window = m_window.window;
    // Window: the height always, the other coordinates only when stored.
    // Kept to a range no screen leaves, so that the window's own arithmetic cannot overflow; a place
    // off every screen is mended below.
    const auto coordinate = [this](const char* key, int defaultValue) {
        return std::clamp(m_file->ReadInteger(Main, key, defaultValue), -100000, 100000);
    };
    window.resize(window.width(), coordinate("HEIGHT", 742));
    if (m_file->ValueExists(Main, "Width"))
        window.resize(coordinate("Width", 876), window.height());
    QPoint place = window.pos();
    if (m_file->ValueExists(Main, "TOP"))
        place.setY(coordinate("TOP", 0));
    if (m_file->ValueExists(Main, "LEFT"))
        place.setX(coordinate("LEFT", 0));
    const QRect mended = onAScreen(QRect(place, window.size()));
    window.resize(mended.size());
    // LEFT and TOP are the frame's top left, as pos() gives them at the close. A shown window whose
    // frame is not known yet takes move() as the place of its client area, and crept up by the title
    // bar at every start: its platform window puts the frame there itself.
    if (QWindow* handle = window.windowHandle(); handle && window.isVisible())
        handle->setFramePosition(mended.topLeft());
    else
        window.move(mended.topLeft());

    m_window.options.bindServerTasks(m_settings);

    // Overview column widths; columns without a key keep their widths.
    m_window.overview.setColumnWidths(m_settings.OverviewColumnWidths);

    m_window.eventLog.bind(m_settings);
    showLastUsed();

    // Place of the connection settings panel: its own dock area, or a tab beside the "Server" panel.
    QDockWidget& settingsDock = m_window.settingsDock;
    settingsDock.setFloating(false);
    if (m_settings.SettingsPanelPlace == QLatin1String("R")) {
        window.addDockWidget(Qt::RightDockWidgetArea, &settingsDock);
    } else {
        window.tabifyDockWidget(&m_window.serverDock, &settingsDock);
        m_window.serverDock.raise();
    }
}

bool SettingsFiles::save()
{
    const QMainWindow& window = m_window.window;
    TIniFile& ini = *m_file;
    ini.WriteInteger(Main, "HEIGHT", window.height());
    ini.WriteInteger(Main, "TOP", window.y());
    ini.WriteInteger(Main, "Width", window.width());
    ini.WriteInteger(Main, "LEFT", window.x());

    m_window.lists.storeInSettings();
    m_window.options.storeServerTaskColumnWidths();
    m_settings.OverviewColumnWidths = m_window.overview.columnWidths();

    // A panel floating or docked elsewhere leaves the stored place as it was.
    QDockWidget& settingsDock = m_window.settingsDock;
    if (!settingsDock.isFloating()) {
        if (window.tabifiedDockWidgets(&settingsDock).contains(&m_window.serverDock))
            m_settings.SettingsPanelPlace = QStringLiteral("L");
        else if (window.dockWidgetArea(&settingsDock) == Qt::RightDockWidgetArea)
            m_settings.SettingsPanelPlace = QStringLiteral("R");
    }
    m_settings.save(ini);

    // The close step goes on after a refused write; the user learns which file and why. A file
    // that could not be read was reported at start and is left alone.
    QString error;
    if (ini.UpdateFile(&error))
        return true;
    if (ini.ReadError().isEmpty())
        reportCloseError(error);
    return false;
}

void SettingsFiles::showLastUsed()
{
    m_window.actions.setLastUsed(m_settings.LastUsed);
}

void SettingsFiles::reportUnreadable()
{
    if (m_unreadable.isEmpty())
        return;
    m_prompts.error(TQVAppInfo().ProductName(),
                    m_unreadable.join('\n') +
                        tr("\n\nThe settings in it are not used in this run, and it is left as it is: "
                           "nothing is written into it when the program closes."));
}

void SettingsFiles::reportCloseError(const QString& error)
{
    // Nobody may be there to answer a message box while the session ends: log it instead.
    if (m_terminating()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        m_window.eventLog.addEntry(QString(), tr("Error saving settings"), LogType::Error, error);
        return;
    }
    m_prompts.error(TQVAppInfo().ProductName(), error);
}
