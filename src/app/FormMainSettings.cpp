#include "app/TFormMain.h"

#include "app/MainActions.h"

#include "views/OptionsPage.h"

#include "core/TIniFile.h"
#include "app/TPropertiesStore.h"
#include "core/MakerSite.h"
#include "core/UpdateCheck.h"
#include "tools/UpdateFlow.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "core/Catalogue.h"
#include "core/Pictures.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "views/EventLogPage.h"
#include "views/PaneHeight.h"
#include "views/ServerListPanel.h"
#include "views/ServerTaskGrid.h"
#include "views/OverviewPage.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QGuiApplication>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>
#include <QWindow>

#include <algorithm>

// qvrd.ini: read key by key at start-up, written as a whole in the close step.

namespace {

const QString Main = QStringLiteral("MAIN");

} // namespace

void TFormMain::LoadMRU()
{
    // The stored counts in their stored order; the ranking takes over at the first connect.
    m_catalogue->Elements().ResetConnectCounts();
    QList<ServerListPanel::Row> rows;
    for (const AppSettings::MruCount& entry : std::as_const(m_settings.Mru)) {
        TQVRDElement* element = entry.path.isEmpty() ? m_catalogue->Elements().FindByName(entry.name)
                                                     : m_catalogue->FindByFile(entry.path);
        if (!element)
            continue;
        element->ConnectCount = entry.count;
        rows.append({entry.name, element->FileName, entry.name, entry.count, Picture::Disconnected});
    }
    m_mruList->setRows(rows);
}

namespace {

// A stored place off every screen (a screen gone, a hand-edited file) puts the window back where it
// can be seen: at most its size, on the primary screen. window: the frame's top left, the size.
QRect onAScreen(const QRect& window)
{
    // In 64 bits: a stored place near the ends of the int range overflows a QRect.
    const qint64 left = window.x(), top = window.y(), right = left + window.width(),
                 bottom = top + window.height();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (left < area.x() + qint64(area.width()) && right > area.x() &&
            top < area.y() + qint64(area.height()) && bottom > area.y())
            return window;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return window;
    const QRect area = primary->availableGeometry();
    return {area.topLeft(), window.size().boundedTo(area.size())};
}

} // namespace

void TFormMain::FillMRUList()
{
    QList<ServerListPanel::Row> rows;
    for (const TQVRDElement* element : m_catalogue->MRURanking(m_options->mruCount()))
        rows.append({element->Name, element->FileName, element->Name, element->ConnectCount,
                     element->StatusImageIndex});
    m_mruList->setRows(rows);
}

void TFormMain::LoadSettings()
{
    // Window: the height always, the other coordinates only when stored.
    // Kept to a range no screen leaves, so that the window's own arithmetic cannot overflow; a place
    // off every screen is mended below.
    const auto coordinate = [this](const char* key, int defaultValue) {
        return std::clamp(SettingsFile->ReadInteger(Main, key, defaultValue), -100000, 100000);
    };
    resize(width(), coordinate("HEIGHT", 742));
    if (SettingsFile->ValueExists(Main, "Width"))
        resize(coordinate("Width", 876), height());
    QPoint place = pos();
    if (SettingsFile->ValueExists(Main, "TOP"))
        place.setY(coordinate("TOP", 0));
    if (SettingsFile->ValueExists(Main, "LEFT"))
        place.setX(coordinate("LEFT", 0));
    const QRect window = onAScreen(QRect(place, size()));
    resize(window.size());
    // LEFT and TOP are the frame's top left, as pos() gives them at the close. A shown window whose
    // frame is not known yet takes move() as the place of its client area, and crept up by the title
    // bar at every start: its platform window puts the frame there itself.
    if (QWindow* handle = windowHandle(); handle && isVisible())
        handle->setFramePosition(window.topLeft());
    else
        move(window.topLeft());

    m_options->bindServerTasks(m_settings);

    // Overview column widths; columns without a key keep their widths.
    m_overview->setColumnWidths(m_settings.OverviewColumnWidths);

    m_eventLog->bind(m_settings);
    FillLastUsedMenu();

    // Place of the connection settings panel: its own dock area, or a tab beside the "Server" panel.
    DockPanelConnectionSettings->setFloating(false);
    if (m_settings.SettingsPanelPlace == QLatin1String("R")) {
        addDockWidget(Qt::RightDockWidgetArea, DockPanelConnectionSettings);
    } else {
        tabifyDockWidget(DockPanelServer, DockPanelConnectionSettings);
        DockPanelServer->raise();
    }
}

bool TFormMain::SaveSettings()
{
    TIniFile& ini = *SettingsFile;
    ini.WriteInteger(Main, "HEIGHT", height());
    ini.WriteInteger(Main, "TOP", y());
    ini.WriteInteger(Main, "Width", width());
    ini.WriteInteger(Main, "LEFT", x());

    // Only the ranked servers keep their counts.
    m_settings.Favorites = m_catalogue->FavoritesToStore();
    QList<AppSettings::MruCount> mru;
    for (const TQVRDElement* element : m_catalogue->MRURanking(m_options->mruCount()))
        mru.append({element->Name, element->ConnectCount, element->FileName});
    // A server that is there but could not be read this run keeps its stored count.
    QSet<QString> unreadable;
    for (const QString& file : m_catalogue->SkippedFiles())
        unreadable.insert(FileNameWithoutExt(file));
    for (const AppSettings::MruCount& stored : std::as_const(m_settings.Mru))
        if (stored.path.isEmpty()
                ? unreadable.contains(stored.name) && !m_catalogue->Elements().FindByName(stored.name)
                : m_catalogue->SkippedFiles().contains(stored.path))
            mru.append(stored);
    m_settings.Mru = mru;

    m_options->storeServerTaskColumnWidths();
    m_settings.OverviewColumnWidths = m_overview->columnWidths();

    // A panel floating or docked elsewhere leaves the stored place as it was.
    if (!DockPanelConnectionSettings->isFloating()) {
        if (tabifiedDockWidgets(DockPanelConnectionSettings).contains(DockPanelServer))
            m_settings.SettingsPanelPlace = QStringLiteral("L");
        else if (dockWidgetArea(DockPanelConnectionSettings) == Qt::RightDockWidgetArea)
            m_settings.SettingsPanelPlace = QStringLiteral("R");
    }
    m_settings.save(ini);

    // The close step goes on after a refused write; the user learns which file and why. A file
    // that could not be read was reported at start and is left alone.
    QString error;
    if (ini.UpdateFile(&error))
        return true;
    if (ini.ReadError().isEmpty())
        ReportCloseError(error);
    return false;
}

void TFormMain::FillLastUsedMenu()
{
    m_actions->setLastUsed(m_settings.LastUsed);
}

void TFormMain::RegisterStoredProperties()
{
    TPropertiesStore& store = *PropertiesStore;
    m_actions->registerStoredProperties(store);
    const auto dockWidth = [this, &store](QDockWidget* dock) {
        const QPointer<QDockWidget> guard(dock);
        store.AddEntry(
            dock, "Width", [guard] { return guard ? QVariant(guard->width()) : QVariant(); },
            [this, guard](const QVariant& width) {
                if (guard)
                    resizeDocks({guard.data()}, {width.toInt()}, Qt::Horizontal);
            });
    };

    m_options->registerStoredProperties(store, m_updateFlow->Check());
    dockWidth(DockPanelConnectionSettings);
    dockWidth(DockPanelServer);
    m_overview->registerStoredProperties(store);
    registerPaneHeight(store, m_favorites->widget());
    m_eventLog->registerStoredProperties(store);
    registerPaneHeight(store, m_mruList->widget());
}
