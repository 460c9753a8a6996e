/*
 * Tests that the main window built by TFormMain exposes its named controls with the expected
 * class, caption, shortcut and start-up property values, lists its menus and toolbar entries in a
 * set order, keeps session tabs in step with their panels, and draws every picture it uses. init
 * builds a fresh window before each test function and cleanup destroys it, so each test starts
 * from start-up state, and triggering the debug toggle in one test cannot leak into another. The
 * data-driven tests pair each _data function's columns with QFETCH in the matching slot. The
 * anonymous-namespace helpers turn controls, menus, tabs and icons into strings or booleans that
 * QCOMPARE can check.
 */
#include "Children.h"
#include "app/TDockPanel.h"
#include "app/TFormMain.h"
#include "app/SessionTabs.h"
#include "platform/ImageLists.h"

#include "RecordingShell.h"
#include "ScriptedPrompts.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// The text a user reads on a control: an action's or button's text, a menu's title, a panel's caption.
QString captionOf(const QObject* object)
{
    // Menus are tested first because QMenu has no "text" property, so without this branch a menu
    // would fall through to windowTitle rather than its title.
    if (const auto* menu = qobject_cast<const QMenu*>(object))
        return menu->title();
    // Dock panels are matched before the generic property lookups so their caption() wins over any
    // text or windowTitle they may also carry.
    if (const auto* panel = qobject_cast<const TDockPanel*>(object))
        return panel->caption();
    // QObject::property returns an invalid QVariant when no such property exists, which is how
    // actions, buttons, check boxes and labels are told apart from other widgets. A QSpinBox has a
    // read-only text property, so UpDownMRU's caption is its shown value, "3".
    if (const QVariant text = object->property("text"); text.isValid())
        return text.toString();
    // The last fallback. An object with neither property, such as the tray icon, yields an invalid
    // QVariant here, which converts to an empty string, so its expected caption is "".
    return object->property("windowTitle").toString();
}

// Entries of a menu or toolbar in order, "-" for a separator.
QStringList entriesOf(const QWidget* container)
{
    QStringList entries;
    // Null for menus. It selects whether an entry is read from the toolbar's button or from the
    // action itself.
    const auto* toolbar = qobject_cast<const QToolBar*>(container);
    // actions() lists the entries in insertion order, which is the order the user sees. Each
    // separator becomes "-", so two separators in a row give two "-" entries.
    for (QAction* action : container->actions()) {
        // For a toolbar, the text shown on the action's QToolButton is read, since the button can
        // show text other than the action's. In a menu, an entry that opens a submenu shows that
        // submenu's title.
        if (action->isSeparator())
            entries << "-";
        else if (toolbar)
            entries << qobject_cast<QToolButton*>(toolbar->widgetForAction(action))->text();
        else
            entries << (action->menu() ? action->menu()->title() : action->text());
    }
    return entries;
}

// Collects tab labels by visual index, so the comparisons check order as well as membership.
QStringList tabTexts(const QTabWidget* tabs)
{
    QStringList texts;
    for (int index = 0; index < tabs->count(); ++index)
        texts << tabs->tabText(index);
    return texts;
}

// Renders the icon at size by size and reports whether any pixel has a non-zero alpha. A null icon
// renders to an empty image, so the loops never run and the result is false.
bool hasOpaquePixel(const QIcon& icon, int size)
{
    const QImage image = icon.pixmap(size, size).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

class TestMainWindowLayout : public QObject
{
    Q_OBJECT

    ScriptedPrompts m_prompts;
    RecordingShell m_shell;
    // Recreated for every test function, so actions triggered in one test leave no trace in the
    // next. It is declared after m_prompts and m_shell, so it is destroyed before the objects its
    // constructor was handed.
    std::unique_ptr<TFormMain> m_window;

    // findChild searches the whole object tree recursively and returns null when no object has the
    // name, which the callers turn into a failure that names the missing object.
    QObject* named(const QString& name) const { return m_window->findChild<QObject*>(name); }

private slots:
    void init() { m_window = std::make_unique<TFormMain>(m_prompts, m_shell); }
    void cleanup() { m_window.reset(); }

    void namedControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        struct Row
        {
            const char* tag;
            const char* name;
            const char* type;
            const char* caption;
            // Defaults to empty, so a row that gives no shortcut expects the action to have no key
            // sequence.
            const char* shortcut = "";
        };
        const Row rows[] = {
            {"central tabs", "TabContainerDockSiteMain", "QTabWidget", ""},
            {"overview page", "DockPanelOverview", "TDockPanel", "Overview"},
            {"debug page", "dxDockPanelDebug", "TDockPanel", "Debug"},
            {"server panel", "DockPanelServer", "QDockWidget", "Server"},
            {"settings panel", "DockPanelConnectionSettings", "QDockWidget", "Connections Settings"},
            {"server tree", "TreeViewRDP", "QTreeWidget", ""},
            {"MRU list", "ListViewMRU", "QTreeView", ""},
            {"favourites list", "ListViewFav", "QTreeView", ""},
            {"overview list", "ListViewOverviewFilter", "QTreeView", ""},
            {"settings frame", "FrameServer", "TFrameServer", ""},
            {"save button", "BitBtnSaveConnSettings", "QPushButton", "&Save"},
            {"quick toolbar", "BarManagerBar", "QToolBar", "Quick"},
            {"last used menu", "bsiLastUsed", "QMenu", "Last Used"},
            {"work size menu", "bsiSetWorksize", "QMenu", "Set Worksize"},
            {"refresh", "acReadConnections", "QAction", "Refresh", "F5"},
            {"debug mode", "acDebugToggle", "QAction", "Debug Mode (On/Off)", "Ctrl+Alt+D"},
            {"adjust, as spelled", "acAjustClientArea", "QAction", "Ajust Client Area"},
            {"work size 800", "ac600_800", "QAction", "800 x 600"},
            {"tray show", "Show1", "QAction", "Show"},
            {"column entry", "mitConnectToConsole", "QAction", "Connect To Console"},
            {"home page", "SpeedButton3", "QToolButton", "Homepage (https://www.dizovudidaraved.example)"},
            {"disclaimer", "spbLicence", "QToolButton", "&Disclaimer"},
            {"balloon option, as spelled", "chbLogEventsBH", "QCheckBox", "Show Log Events as Ballon Hints"},
            {"status bar option", "CheckBoxStatusBar", "QCheckBox", "Hide Statusbar"},
            {"scheme", "RadioButtonSilver", "QRadioButton", "Silver"},
            {"task grid", "StringGrid", "QTableWidget", ""},
            {"MRU count", "UpDownMRU", "QSpinBox", "3"},
            {"log filter", "CheckListBoxLogEvents", "QListWidget", ""},
            {"log list", "ListViewLog", "QTreeWidget", ""},
            {"task reader", "ButtonReadServerTasks", "QPushButton", "READ SERVER TASKS"},
            {"status panel", "StatusBarPanel0", "QLabel", ""},
            {"tray icon", "CoolTrayIcon", "QSystemTrayIcon", ""},
        };
        // Each row becomes one QTest row named by its tag, and a failure report shows that tag.
        for (const Row& row : rows)
            QTest::newRow(row.tag) << QString::fromUtf8(row.name) << QString::fromUtf8(row.type)
                                   << QString::fromUtf8(row.caption) << QString::fromUtf8(row.shortcut);
    }
    void namedControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        const QObject* object = named(name);
        QVERIFY2(object, qPrintable(name));
        // inherits() compares class names up the hierarchy, so a subclass of the expected type
        // passes. On failure, the actual class name is printed.
        QVERIFY2(object->inherits(qPrintable(type)), object->metaObject()->className());
        QCOMPARE(captionOf(object), caption);
        // Shortcuts are checked only for actions. PortableText renders them as "Ctrl+Alt+D" on
        // every platform, so the expected strings do not depend on the host.
        if (const auto* action = qobject_cast<const QAction*>(object))
            QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);
    }

    // The values the properties store falls back to when its file lacks an entry.
    void designValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("tray on") << "CheckBoxTray" << QByteArray("checked") << QVariant(true);
        QTest::newRow("update check off") << "chbUpdate" << QByteArray("checked") << QVariant(false);
        QTest::newRow("autoselect on")
            << "CheckBoxAutoSelectServer" << QByteArray("checked") << QVariant(true);
        QTest::newRow("black scheme") << "RadioButtonBlack" << QByteArray("checked") << QVariant(true);
        QTest::newRow("MRU count") << "UpDownMRU" << QByteArray("value") << QVariant(3);
        QTest::newRow("MRU count limit") << "UpDownMRU" << QByteArray("maximum") << QVariant(10);
        QTest::newRow("template") << "EditFavCaption" << QByteArray("text") << QVariant("%HOSTNAME%");
        QTest::newRow("root folder read-only")
            << "EditConnectionRootFolder" << QByteArray("readOnly") << QVariant(true);
        QTest::newRow("filename column off") << "mitFilename" << QByteArray("checked") << QVariant(false);
        // "Tag" and "ImageIndex" are not standard Qt properties. If the window never set them as
        // dynamic properties, property() returns an invalid QVariant and the comparison with 80
        // fails.
        QTest::newRow("filename column tag") << "mitFilename" << QByteArray("Tag") << QVariant(80);
        QTest::newRow("username column tag") << "mitUsername" << QByteArray("Tag") << QVariant(120);
        QTest::newRow("alias column tag") << "mitAlias" << QByteArray("Tag") << QVariant(50);
        QTest::newRow("clone copy hidden") << "acServerCloneCopy" << QByteArray("visible") << QVariant(false);
        QTest::newRow("folder token hidden") << "FOLDER1" << QByteArray("visible") << QVariant(false);
        QTest::newRow("refresh picture") << "acReadConnections" << QByteArray("ImageIndex") << QVariant(39);
        QTest::newRow("details picture, open") << "acLogEvent" << QByteArray("ImageIndex") << QVariant(53);
        QTest::newRow("details hint") << "acLogEvent" << QByteArray("toolTip") << QVariant("Details");
        QTest::newRow("servers hint")
            << "BarButtonServers" << QByteArray("toolTip") << QVariant("RDP Server");
        QTest::newRow("restore hint") << "SpeedButtonRestoreToDefault" << QByteArray("toolTip")
                                      << QVariant("Restore to default folder");
    }
    void designValues()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        const QObject* object = named(name);
        QVERIFY2(object, qPrintable(name));
        // property() reads declared Qt properties and dynamic ones alike, so one slot covers
        // checked states, spin box limits and the custom Tag and ImageIndex values.
        QCOMPARE(object->property(property.constData()), value);
    }

    void menuOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("entries");
        // The two adjacent separators are expected as two "-" entries, because entriesOf reports
        // every separator action.
        QTest::newRow("quick toolbar")
            << "BarManagerBar"
            << QStringList{"Connect", "Disconnect", "Servers", "Folders", "-", "-", "Refresh", "Extras"};
        // "Last Used" and "Import" here come from submenu titles or action texts, depending on how
        // each entry is built.
        QTest::newRow("servers") << "bsiServers"
                                 << QStringList{"Add Server", "Edit Server", "Delete Server", "-",
                                                "Last Used",  "-",           "Import",        "Export"};
        QTest::newRow("extras") << "bsiExtras"
                                << QStringList{"Keep alive ping", "Remote Desktop", "Set Worksize"};
        QTest::newRow("server tree") << "PopupMenuServer"
                                     << QStringList{"Connect",
                                                    "Connect in new Window",
                                                    "Disconnect",
                                                    "-",
                                                    "Add Server",
                                                    "Create Server Clone Copy",
                                                    "Edit Server",
                                                    "Delete Server",
                                                    "Duplicate Server",
                                                    "-",
                                                    "Add Folder",
                                                    "Rename Folder",
                                                    "Delete Folder",
                                                    "-",
                                                    "Add to favorites",
                                                    "-",
                                                    "Wake",
                                                    "-",
                                                    "Ajust Client Area",
                                                    "Fullscreen",
                                                    "Full screen on all monitors",
                                                    "Explorer",
                                                    "Server Tasks",
                                                    "Value to clipboard",
                                                    "-",
                                                    "Full expand",
                                                    "Full collapse"};
        QTest::newRow("clipboard") << "Valuetoclipboard1" << QStringList{"Address", "Caption", "Description",
                                                                         "Domain",  "Name",    "Username"};
        QTest::newRow("overview") << "PopupMenuOverview" << QStringList{"Connect",    "Connect in new Window",
                                                                        "Disconnect", "-",
                                                                        "Wake",       "Edit Server",
                                                                        "-",          "Show Columns",
                                                                        "-",          "Export"};
        QTest::newRow("favourites") << "PopupMenuFav" << QStringList{"Connect",
                                                                     "Connect in new Window",
                                                                     "Disconnect",
                                                                     "-",
                                                                     "Remove from favorites",
                                                                     "-",
                                                                     "move up",
                                                                     "move down"};
        // The tray menu ends with a separator, and it is kept in the expected list.
        QTest::newRow("tray") << "PopupMenuTray" << QStringList{"Show", "Close", "-"};
        QTest::newRow("templates") << "PopupMenuCaptionTemplate"
                                   << QStringList{"%ALIAS%", "%FOLDER%", "%HOSTNAME%", "%IP%"};
    }
    void menuOrder()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, entries);
        // A name that resolves to a non-widget, such as an action, casts to null and fails here
        // with the name in the message.
        const auto* container = qobject_cast<const QWidget*>(named(name));
        QVERIFY2(container, qPrintable(name));
        QCOMPARE(entriesOf(container), entries);
    }

    // A session page follows its panel's caption and picture, also while it is out of the container,
    // and comes back at its old place between the fixed pages and later sessions.
    void mainTabsFollowTheirPanels()
    {
        QTabWidget* tabs = child<QTabWidget>(*m_window, "TabContainerDockSiteMain");
        // Start-up leaves debug mode off; the debug toggle brings its page back in its place.
        QCOMPARE(tabTexts(tabs), (QStringList{"Overview", "Options", "Info", "Log"}));
        // Debug mode starts off, so triggering the toggle turns it on and the Debug page reappears
        // as the fifth tab.
        child<QAction>(*m_window, "acDebugToggle")->trigger();
        QCOMPARE(tabTexts(tabs), (QStringList{"Overview", "Options", "Info", "Log", "Debug"}));

        // Both panels are parented to the window, so the ones not deleted explicitly go when the
        // window is reset in cleanup.
        auto* first = new TDockPanel("srv01", 0, m_window.get());
        auto* second = new TDockPanel("srv02", 0, m_window.get());
        m_window->tabs().addPage(first);
        m_window->tabs().addPage(second);
        first->setCaption("\\Prod\\srv01 (Console)");
        first->setImageIndex(12);
        // Index 5, because the five fixed pages, Overview through Debug, occupy indexes 0 to 4 and
        // srv01 was added first.
        QCOMPARE(tabs->tabText(5), QString("\\Prod\\srv01 (Console)"));
        // The cache keys match only when the tab holds the very icon the image list hands out for
        // index 12, not a separately drawn copy.
        QCOMPARE(tabs->tabIcon(5).cacheKey(), ImageLists::icon16(12).cacheKey());

        m_window->tabs().setPageVisible(child<TDockPanel>(*m_window, "dxDockPanelDebug"), false);
        m_window->tabs().setPageVisible(first, false);
        // Hiding an already hidden page a second time must leave the tab list unchanged.
        m_window->tabs().setPageVisible(first, false);
        // The caption changes while the page has no tab, and the check after it is shown again
        // proves the new caption is carried over.
        first->setCaption("srv01");
        QCOMPARE(tabTexts(tabs), (QStringList{"Overview", "Options", "Info", "Log", "srv02"}));

        m_window->tabs().setPageVisible(first, true);
        // Showing twice must not add a second tab for srv01.
        m_window->tabs().setPageVisible(first, true);
        // Debug is shown after srv01, yet the expected list puts it back at index 4, before the
        // sessions: fixed pages keep their own place.
        m_window->tabs().setPageVisible(child<TDockPanel>(*m_window, "dxDockPanelDebug"), true);
        QCOMPARE(tabTexts(tabs),
                 (QStringList{"Overview", "Options", "Info", "Log", "Debug", "srv01", "srv02"}));

        delete second; // an element releases its page; the tab goes with it
        // After its neighbour is deleted, srv01 is hidden and shown again to check that it returns
        // right after the fixed pages and no slot is kept for the removed page.
        m_window->tabs().setPageVisible(first, false);
        m_window->tabs().setPageVisible(first, true);
        QCOMPARE(tabTexts(tabs), (QStringList{"Overview", "Options", "Info", "Log", "Debug", "srv01"}));
    }

    // Every picture the window refers to is drawn, at the menu and the toolbar size.
    void everyPictureInUseIsDrawn()
    {
        QList<int> indexes{0,  1,  2,  4,  5, 6, 7, 9, 10, 12, // server states, folders
                           16, 42, 45, 46,                     // log types 0, 1, 2, 5 (3 and 4 are 2 and 1)
                           18, 19, 37, 52, 53}; // sort indicators, status panel, folded log panel
        // Adds the index of every visible-text action that carries one. An action without the
        // property gives an invalid QVariant, and toInt turns that into 0, which is already in the
        // list.
        for (const QAction* action : m_window->findChildren<QAction*>())
            if (const int index = action->property("ImageIndex").toInt();
                index >= 0 && !action->text().isEmpty())
                indexes << index;
        // std::as_const avoids detaching the list while iterating it.
        for (const int index : std::as_const(indexes)) {
            // Each index must render at both the 16-pixel menu size and the 24-pixel toolbar size.
            // The index is printed on failure.
            QVERIFY2(hasOpaquePixel(ImageLists::icon16(index), 16), qPrintable(QString::number(index)));
            QVERIFY2(hasOpaquePixel(ImageLists::icon24(index), 24), qPrintable(QString::number(index)));
        }
        // Every tray animation frame must draw at 22 pixels.
        for (int frame = 0; frame < ImageLists::trayIconCount(); ++frame)
            QVERIFY(hasOpaquePixel(ImageLists::trayIcon(frame), 22));
        QVERIFY(ImageLists::trayIconCount() > 1); // the icon has something to cycle through
        QVERIFY(ImageLists::icon16(3).isNull());  // no index stands for artwork nobody drew
        // A negative index must also yield a null icon rather than a fallback picture.
        QVERIFY(ImageLists::icon16(-1).isNull());
    }
};

// QTEST_MAIN supplies main() and the application object the widgets need. The moc include is
// required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMainWindowLayout)
#include "tst_mainwindow_layout.moc"
