#include "app/TFormMain.h"

#include "app/TIniFile.h"
#include "app/TPropertiesStore.h"
#include "app/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"
#include "platform/Prompts.h"
#include "views/TFrameOverview.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>

// qvrd.ini: read key by key at start-up, written as a whole in the close step.

namespace {

const QString Main = QStringLiteral("MAIN");
const QString Favorites = QStringLiteral("FAVORITES");
const QString ServerTasks = QStringLiteral("SERVER TASKS");
const QString Overview = QStringLiteral("OVERVIEW");
const QString Mru = QStringLiteral("MRU");
const QString LastUsed = QStringLiteral("LAST USED");
const QString Export = QStringLiteral("EXPORT");
const QString ExportFields = QStringLiteral("ExportFields");
const QString LogEvents = QStringLiteral("LOG EVENTS");

constexpr int LastUsedStored = 10;

struct ServerTask
{
    const char* name;
    const char* command;
};

// Each in a terminal that stays open; Linux ping runs until stopped, so the plain "Ping" counts.
constexpr ServerTask DefaultServerTasks[] = {
    {"Ping", "xterm -hold -e ping -c 4 %IP%"},
    {"Ping Continuously (ping -t)", "xterm -hold -e ping %IP%"},
    {"Trace Route", "xterm -hold -e traceroute %IP%"},
    {"Pathping", "xterm -hold -e mtr --report %IP%"},
    {"Terminal Session Info", "xterm -hold -e nmap -Pn -p 3389 --script rdp-ntlm-info %IP%"},
};

// The client control's events that the session handler looks up in the filter list.
constexpr const char* DefaultLogEvents[] = {
    "AuthenticationWarningDismissed",
    "AuthenticationWarningDisplayed",
    "AutoReconnecting",
    "ChannelReceivedData",
    "ConfirmClose",
    "Connected",
    "Connecting",
    "Disconnected",
    "Enter",
    "EnterFullScreenMode",
    "Exit",
    "FatalError",
    "FocusReleased",
    "IdleTimeoutNotification",
    "LeaveFullScreenMode",
    "LoginComplete",
    "Logon Error",
    "ReceivedTSPublicKey",
    "RemoteDesktopSizeChange",
    "RemoteProgramDisplayed",
    "RemoteProgramResult",
    "RequestContainerMinimize",
    "RequestGoFullScreen",
    "RequestLeaveFullScreen",
    "UserNameAcquired",
    "Warning",
};

// The logon error event is named with a blank. A filter entry spelled without it would never match
// an event, so such a stored key is read as the real event's entry.
QString logEventName(const QString& key)
{
    return key.compare(QLatin1String("LogonError"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Logon Error")
                                                                              : key;
}

void addLogEvent(QListWidget* list, const QString& name, bool ticked)
{
    auto* item = new QListWidgetItem(name, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void setPaneHeight(QWidget* pane, int height);

const char* const PendingHeight = "PendingHeight";

// Splitter sizes only hold once the splitter is laid out. A height given before that waits on the
// pane, whose own height answers for it meanwhile, and reaches the splitter after it is first shown.
class PendingPaneHeights : public QObject
{
public:
    explicit PendingPaneHeights(QSplitter* splitter) : QObject(splitter), m_splitter(splitter)
    {
        setObjectName("PendingPaneHeights");
        splitter->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            m_splitter->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { apply(); }); // once the layout has given out the sizes
        }
        return false;
    }

private:
    void apply()
    {
        for (int i = 0; i < m_splitter->count(); ++i) {
            QWidget* pane = m_splitter->widget(i);
            const QVariant height = pane->property(PendingHeight);
            pane->setProperty(PendingHeight, QVariant());
            if (height.isValid())
                setPaneHeight(pane, height.toInt());
        }
        deleteLater();
    }

    QSplitter* m_splitter;
};

// A pane of a splitter takes the height; the splitter's stretching pane gives or takes the
// difference, so the total stays and the splitter does not rescale the other panes.
void setPaneHeight(QWidget* pane, int height)
{
    auto* splitter = qobject_cast<QSplitter*>(pane->parentWidget());
    const int index = splitter ? splitter->indexOf(pane) : -1;
    if (index < 0 || !splitter->isVisible()) {
        pane->resize(pane->width(), height);
        if (index >= 0) {
            pane->setProperty(PendingHeight, height);
            if (!splitter->findChild<QObject*>("PendingPaneHeights", Qt::FindDirectChildrenOnly))
                new PendingPaneHeights(splitter);
        }
        return;
    }
    int other = -1;
    for (int i = 0; i < splitter->count(); ++i) {
        if (i != index && (other < 0 || splitter->widget(i)->sizePolicy().verticalStretch() > 0))
            other = i;
    }
    QList<int> sizes = splitter->sizes();
    if (other >= 0)
        sizes[other] = qMax(0, sizes[other] + sizes[index] - height);
    sizes[index] = height;
    splitter->setSizes(sizes);
}

// The entries of the quick-access toolbar by their captions, separators unnamed.
QStringList toolbarItemLinks(const QToolBar* bar)
{
    QStringList links;
    for (QAction* action : bar->actions()) {
        const auto* widgetAction = qobject_cast<QWidgetAction*>(action);
        const auto* button =
            widgetAction ? qobject_cast<QToolButton*>(widgetAction->defaultWidget()) : nullptr;
        links.append(action->isSeparator() ? QString() : button ? button->text() : action->text());
    }
    return links;
}

} // namespace

void TFormMain::LoadMRU()
{
    ElementList->ClearMRUItems(false);
    MRUModel->removeRows(0, MRUModel->rowCount());
    for (const QString& key : SettingsFile->ReadSection(Mru)) {
        TQVRDElement* element = ElementList->FindByName(key);
        if (!element)
            continue;
        element->ConnectCount = SettingsFile->ReadInteger(Mru, key, 0);
        auto* caption = new QStandardItem(ImageLists::icon16(0), key);
        MRUModel->appendRow(
            {caption, new QStandardItem(QString::number(element->ConnectCount)), new QStandardItem(key)});
        element->MRUItem = caption;
    }
}

void TFormMain::LoadSettings()
{
    // Window: the height always, the other coordinates only when stored.
    resize(width(), SettingsFile->ReadInteger(Main, "HEIGHT", 742));
    if (SettingsFile->ValueExists(Main, "TOP"))
        move(x(), SettingsFile->ReadInteger(Main, "TOP", 0));
    if (SettingsFile->ValueExists(Main, "Width"))
        resize(SettingsFile->ReadInteger(Main, "Width", 876), height());
    if (SettingsFile->ValueExists(Main, "LEFT"))
        move(SettingsFile->ReadInteger(Main, "LEFT", 0), y());

    // Server tasks, one spare empty row below them.
    const QStringList tasks = SettingsFile->ReadSection(ServerTasks);
    StringGrid->setRowCount(0);
    if (tasks.isEmpty()) {
        StringGrid->setRowCount(int(std::size(DefaultServerTasks)) + 1);
        int row = 0;
        for (const ServerTask& task : DefaultServerTasks) {
            StringGrid->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(task.name)));
            StringGrid->setItem(row++, 1, new QTableWidgetItem(QString::fromUtf8(task.command)));
        }
    } else {
        StringGrid->setRowCount(int(tasks.size()) + 1);
        for (int row = 0; row < tasks.size(); ++row) {
            StringGrid->setItem(row, 0, new QTableWidgetItem(tasks[row]));
            StringGrid->setItem(row, 1,
                                new QTableWidgetItem(SettingsFile->ReadString(ServerTasks, tasks[row], {})));
        }
    }
    QHeaderView* taskHeader = StringGrid->horizontalHeader();
    taskHeader->resizeSection(0, SettingsFile->ReadInteger(Main, "ServerTaskStringGridColWidth1", 80));
    taskHeader->resizeSection(1, SettingsFile->ReadInteger(Main, "ServerTaskStringGridColWidth2", 80));

    // Overview column widths; columns without a key keep their widths.
    QHeaderView* overviewHeader = FrameOverview->ListViewOverviewFilter->header();
    const int storedColumns = int(SettingsFile->ReadSection(Overview).size());
    for (int column = 0; column < storedColumns && column < overviewHeader->count(); ++column)
        overviewHeader->resizeSection(column,
                                      SettingsFile->ReadInteger(Overview, QString::number(column), 0));

    // Log event filter.
    CheckListBoxLogEvents->clear();
    const QStringList events = SettingsFile->ReadSection(LogEvents);
    if (events.isEmpty()) {
        for (const char* name : DefaultLogEvents)
            addLogEvent(CheckListBoxLogEvents, QString::fromUtf8(name), true);
    } else {
        QStringList added;
        for (const QString& key : events) {
            const QString name = logEventName(key);
            if (added.contains(name, Qt::CaseInsensitive))
                continue;
            added.append(name);
            addLogEvent(CheckListBoxLogEvents, name, SettingsFile->ReadBool(LogEvents, key, true));
        }
    }
    CheckListBoxLogEvents->sortItems();

    // Last used files: keys "1" to "n", all of them, however many were stored.
    ElementList->LastUsed.clear();
    const int lastUsedCount = int(SettingsFile->ReadSection(LastUsed).size());
    for (int i = 1; i <= lastUsedCount; ++i)
        ElementList->LastUsed.append(SettingsFile->ReadString(LastUsed, QString::number(i), {}));
    FillLastUsedMenu();

    // Place of the connection settings panel: its own dock area, or a tab beside the "Server" panel.
    DockPanelConnectionSettings->setFloating(false);
    if (SettingsFile->ReadString(Main, "CSP", "R") == QLatin1String("R")) {
        addDockWidget(Qt::RightDockWidgetArea, DockPanelConnectionSettings);
    } else {
        tabifyDockWidget(DockPanelServer, DockPanelConnectionSettings);
        DockPanelServer->raise();
    }

    ExportOptions.Captions = SettingsFile->ReadBool(Export, "Captions", true);
    ExportOptions.Separator = SettingsFile->ReadString(Export, "Separator", ";");
    ExportOptions.Filename = SettingsFile->ReadString(Export, "Filename", "DUDuraviRezuzizAvidez.csv");
}

bool TFormMain::SaveSettings()
{
    TIniFile& ini = *SettingsFile;
    ini.WriteInteger(Main, "HEIGHT", height());
    ini.WriteInteger(Main, "TOP", y());
    ini.WriteInteger(Main, "Width", width());
    ini.WriteInteger(Main, "LEFT", x());

    // A run that could not see the stored servers leaves their favourites and counts alone.
    if (!KeepStoredFavoritesAndMRU) {
        ini.EraseSection(Favorites);
        for (int row = 0; row < FavModel->rowCount(); ++row) {
            const QStandardItem* pathItem = FavModel->item(row, 1);
            const QString path = pathItem ? pathItem->text() : QString();
            if (const TQVRDElement* element = ElementList->FindByFileName(path))
                ini.WriteString(Favorites, element->Name, path);
            else if (SkippedFiles().contains(path)) // there, but unreadable this run: kept
                ini.WriteString(Favorites, FileNameWithoutExt(path), path);
        }
    }

    ini.EraseSection(ServerTasks);
    for (int row = 0; row < StringGrid->rowCount(); ++row) {
        const QString name = cellText(StringGrid, row, 0);
        if (!name.isEmpty())
            ini.WriteString(ServerTasks, name, cellText(StringGrid, row, 1));
    }
    ini.WriteInteger(Main, "ServerTaskStringGridColWidth1", StringGrid->horizontalHeader()->sectionSize(0));
    ini.WriteInteger(Main, "ServerTaskStringGridColWidth2", StringGrid->horizontalHeader()->sectionSize(1));

    ini.EraseSection(Overview);
    const QHeaderView* overviewHeader = FrameOverview->ListViewOverviewFilter->header();
    for (int column = 0; column < overviewHeader->count(); ++column)
        ini.WriteInteger(Overview, QString::number(column), overviewHeader->sectionSize(column));

    // Only the ranked servers keep their counts.
    if (!KeepStoredFavoritesAndMRU) {
        ElementList->FillMRUList(MRUModel, UpDownMRU->value());
        ini.EraseSection(Mru);
        for (int row = 0; row < MRUModel->rowCount(); ++row)
            ini.WriteString(Mru, MRUModel->item(row, 2)->text(), MRUModel->item(row, 1)->text());
    }

    ini.EraseSection(LastUsed);
    for (int i = 0; i < ElementList->LastUsed.size() && i < LastUsedStored; ++i)
        ini.WriteString(LastUsed, QString::number(i + 1), ElementList->LastUsed[i]);

    // A panel floating or docked elsewhere leaves the stored place as it was.
    if (!DockPanelConnectionSettings->isFloating()) {
        const bool besideServer = tabifiedDockWidgets(DockPanelConnectionSettings).contains(DockPanelServer);
        if (besideServer)
            ini.WriteString(Main, "CSP", "L");
        else if (dockWidgetArea(DockPanelConnectionSettings) == Qt::RightDockWidgetArea)
            ini.WriteString(Main, "CSP", "R");
    }

    ini.WriteBool(Export, "Captions", ExportOptions.Captions);
    ini.WriteString(Export, "Separator", ExportOptions.Separator);
    ini.WriteString(Export, "Filename", ExportOptions.Filename);
    if (ExportOptions.FieldsFilled) {
        ini.EraseSection(ExportFields);
        for (int column = 0; column < ExportOptions.Fields.size(); ++column)
            ini.WriteBool(ExportFields, QString::number(column), ExportOptions.Fields[column]);
    }

    ini.EraseSection(LogEvents);
    for (int row = 0; row < CheckListBoxLogEvents->count(); ++row) {
        const QListWidgetItem* item = CheckListBoxLogEvents->item(row);
        ini.WriteBool(LogEvents, item->text(), item->checkState() == Qt::Checked);
    }

    // The close step goes on after a refused write; the user learns which file and why.
    QString error;
    if (ini.UpdateFile(&error))
        return true;
    prompts().error(QVAppInfo->ProductName(), error);
    return false;
}

void TFormMain::FillLastUsedMenu()
{
    bsiLastUsed->clear();
    for (const QString& path : std::as_const(ElementList->LastUsed)) {
        // '&' in a path is no accelerator; the entry keeps the path itself as its data.
        QAction* entry = bsiLastUsed->addAction(QString(path).replace(u'&', QStringLiteral("&&")));
        entry->setData(path);
        connect(entry, &QAction::triggered, this, [this, path] { LastUsedItemClick(path); });
    }
}

void TFormMain::RegisterStoredProperties()
{
    TPropertiesStore& store = *PropertiesStore;
    // The bar cannot be customised, so its entries are recorded and never restored.
    store.AddEntry(BarManagerBar, "ItemLinks", [this] { return QVariant(toolbarItemLinks(BarManagerBar)); },
                   {});
    const auto checked = [&store](QObject* control) { store.AddProperty(control, "checked", "Checked"); };
    const auto text = [&store](QLineEdit* edit) { store.AddProperty(edit, "text", "Text"); };
    const auto dockWidth = [this, &store](QDockWidget* dock) {
        const QPointer<QDockWidget> guard(dock);
        store.AddEntry(
            dock, "Width", [guard] { return guard ? QVariant(guard->width()) : QVariant(); },
            [this, guard](const QVariant& width) {
                if (guard)
                    resizeDocks({guard.data()}, {width.toInt()}, Qt::Horizontal);
            });
    };
    const auto paneHeight = [&store](QWidget* pane) {
        const QPointer<QWidget> guard(pane);
        store.AddEntry(
            pane, "Height", [guard] { return guard ? QVariant(guard->height()) : QVariant(); },
            [guard](const QVariant& height) {
                if (guard)
                    setPaneHeight(guard, height.toInt());
            });
    };
    const auto column = [&store, &checked](QAction* item, bool withTag) {
        checked(item);
        if (withTag)
            store.AddProperty(item, "Tag");
    };

    checked(chbUpdate);
    checked(CheckBoxAutoFilter);
    checked(CheckBoxAutoFilterFolder);
    checked(CheckBoxAutoSelectServer);
    checked(CheckBoxConfirmDisconnect);
    checked(CheckBoxFolderCount);
    checked(CheckBoxFoldername);
    checked(CheckBoxStatusBar);
    checked(CheckBoxTray);
    dockWidth(DockPanelConnectionSettings);
    dockWidth(DockPanelServer);
    text(EditConnectionRootFolder);
    text(EditFavCaption);
    text(EditMRUCaption);
    text(EditPanelCaption);
    text(EditServerListCaption);
    column(mitConnectionTime, false);
    column(mitConnectToConsole, false);
    column(mitCreationTime, false);
    column(mitDescription, true);
    column(mitDomain, true);
    column(mitFilename, true);
    column(mitFolder, true);
    column(mitLastWrite, false);
    column(mitRDPPort, true);
    column(mitSmartSize, true);
    column(mitUsername, true);
    paneHeight(PanelFav);
    paneHeight(PanelLog);
    paneHeight(PanelMRU);
    checked(RadioButtonBlack);
    checked(RadioButtonBlue);
    checked(RadioButtonSilver);
    store.AddEntry(
        BarManagerBar, "QuickAccessToolbar.Position", [this] { return int(toolBarArea(BarManagerBar)); },
        [this](const QVariant& area) {
            const auto where = Qt::ToolBarArea(area.toInt());
            if (where == Qt::TopToolBarArea || where == Qt::BottomToolBarArea ||
                where == Qt::LeftToolBarArea || where == Qt::RightToolBarArea)
                addToolBar(where, BarManagerBar);
        });
    store.AddProperty(UpDownMRU, "value", "Position");
}
