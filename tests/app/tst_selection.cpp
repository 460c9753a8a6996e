// Selecting a node in the server tree, and the connection root folder options.
#include "Children.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "StoreFixture.h"
#include "app/ServerLists.h"
#include "app/TFormMain.h"
#include "core/Catalogue.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "views/TFrameOverview.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Puts the element into the favourites and the most-recently-used list.
void Remember(TFormMain& window, TQVRDElement* element)
{
    // The favourite is stored in the catalogue before showFavorites rebuilds its list. The count
    // is set to 3 before showMostRecentlyUsed rebuilds the recent list. ListsState accepts "kept"
    // only with exactly this count and one row in each list.
    window.catalogue().SetFavorites({{element->Name, element->FileName}});
    window.lists().showFavorites();
    element->ConnectCount = 3;
    window.lists().showMostRecentlyUsed();
}

// "cleared" when both lists are empty and the element is no favourite and has no count, "kept"
// when all is as Remember left it, "mixed" otherwise.
QString ListsState(TFormMain& window, const TQVRDElement* element)
{
    // All four facts must agree for "cleared" or "kept". A half-done clearing, for example lists
    // emptied but the count left at 3, gives "mixed", so a row expecting either clean state fails.
    const bool favorite = window.catalogue().IsFavorite(element);
    const int favorites = child<QStandardItemModel>(window, "FavModel")->rowCount();
    const int recent = child<QStandardItemModel>(window, "MRUModel")->rowCount();
    if (!favorite && element->ConnectCount == 0 && favorites == 0 && recent == 0)
        return "cleared";
    if (favorite && element->ConnectCount == 3 && favorites == 1 && recent == 1)
        return "kept";
    return "mixed";
}

} // namespace

// Qt Test runs init before and cleanup after each test function and each data row. Every row
// therefore gets a freshly written store and builds its own window over it.
class TestSelection : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fx = std::make_unique<StoreFixture>();
        // There are three servers under the root: two in Customers and one at the top. o.rdp is
        // written beside the root, so only a root switched to the sibling Other folder shows it.
        fx->write("Customers/a.rdp", "full address:s:a.lan\r\n");
        fx->write("Customers/b.rdp", "full address:s:b.lan\r\n");
        fx->write("top.rdp", "full address:s:top.lan\r\n");
        fx->write("../Other/o.rdp", "full address:s:o.lan\r\n");
    }
    // Dropping the fixture here lets the next init start from a fresh store.
    void cleanup() { fx.reset(); }

    void serverFillsThePanelAndAFolderLeavesIt()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        window.show();
        // QTest::qWaitForWindowExposed returns false on timeout, so the test stops early if the
        // window never appears.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With folder counts on, a selected folder's title carries its number of servers, which
        // gives the "(2)" checked below.
        child<QCheckBox>(window, "CheckBoxFolderCount")->setChecked(true);
        QTreeWidget* tree = child<QTreeWidget>(window, "TreeViewRDP");

        // A server fills the panel, shows its file path in the status bar and its address as the
        // tree tooltip, and puts its name into the window title.
        tree->setCurrentItem(StoreFixture::node(tree, "Customers/a"));
        QCOMPARE(child<QLabel>(window, "LabelName")->text(), QString("a"));
        QCOMPARE(child<TFrameServer>(window, "FrameServer")->EditAddress->text(), QString("a.lan"));
        QCOMPARE(child<QLabel>(window, "StatusBarPanel1")->text(), fx->path("Customers/a.rdp"));
        QCOMPARE(tree->toolTip(), QString("a.lan"));
        QCOMPARE(window.windowTitle(), QString("a - DIZovudiDaraved"));
        QCOMPARE(window.GetSelectedElement(),
                 window.catalogue().Elements().FindByFileName(fx->path("Customers/a.rdp")));

        // A folder clears the status bar and tooltip and shows its name and count in the title.
        // The panel still shows server a, and GetSelectedElement is null because no server is
        // selected.
        tree->setCurrentItem(StoreFixture::node(tree, "Customers"));
        QCOMPARE(child<QLabel>(window, "StatusBarPanel1")->text(), QString());
        QCOMPARE(tree->toolTip(), QString());
        QCOMPARE(window.windowTitle(), QString("Customers (2) - DIZovudiDaraved"));
        QCOMPARE(child<QLabel>(window, "LabelName")->text(), QString("a"));
        QCOMPARE(child<TFrameServer>(window, "FrameServer")->EditAddress->text(), QString("a.lan"));
        QVERIFY(!window.GetSelectedElement());

        // With nothing selected the title loses its name part, while the panel keeps the last
        // server.
        tree->setCurrentItem(nullptr);
        QCOMPARE(window.windowTitle(), QString("DIZovudiDaraved"));
        QCOMPARE(child<QLabel>(window, "LabelName")->text(), QString("a"));
    }

    void autoFilter_data()
    {
        QTest::addColumn<bool>("autoFilter");
        QTest::addColumn<bool>("onlyFolder");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("filter"); // "<root>" stands for the root folder
        QTest::addColumn<int>("rows");
        QTest::newRow("off: filter untouched") << false << false << "Customers/a"
                                               << "" << 3;
        QTest::newRow("server") << true << false << "Customers/a"
                                << "<root>/Customers/a.rdp" << 1;
        QTest::newRow("server, only folder") << true << true << "Customers/a"
                                             << "<root>/Customers" << 2;
        QTest::newRow("top-level server, only folder") << true << true << "top"
                                                       << "<root>" << 3;
        QTest::newRow("folder") << true << false << "Customers"
                                << "<root>/Customers" << 2;
    }
    void autoFilter()
    {
        QFETCH(bool, autoFilter);
        QFETCH(bool, onlyFolder);
        QFETCH(QString, selected);
        QFETCH(QString, filter);
        QFETCH(int, rows);
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        child<QCheckBox>(window, "CheckBoxAutoFilter")->setChecked(autoFilter);
        child<QCheckBox>(window, "CheckBoxAutoFilterFolder")->setChecked(onlyFolder);
        // Clearing first makes the next selection a real change of the current item. That matters
        // even when the window started with the same node current.
        child<QTreeWidget>(window, "TreeViewRDP")->setCurrentItem(nullptr);

        child<QTreeWidget>(window, "TreeViewRDP")
            ->setCurrentItem(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), selected));

        // replace changes the fetched copy in place; the empty filter of the "off" row has no
        // placeholder and stays empty.
        QCOMPARE(child<QLineEdit>(window, "EditFilter")->text(), filter.replace("<root>", fx->root()));
        QCOMPARE(child<TFrameOverview>(window, "FrameOverview")->OverviewModel->rowCount(), rows);
    }

    void browseForTheRootFolder_data()
    {
        QTest::addColumn<QString>("option"); // "<start>" stands for the start folder
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("browserStart");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QString>("tree");
        QTest::newRow("same folder written differently")
            << "\\Connections"
            << "<start>/Connections"
            << "<start>/Connections" << true << "Customers{a;b};top";
        QTest::newRow("same text") << "<start>/Connections"
                                   << "<start>/Connections"
                                   << "<start>/Connections" << false << "Customers{a;b};top";
        QTest::newRow("another folder") << "\\Connections"
                                        << "<start>/Other"
                                        << "<start>/Connections" << true << "o";
        QTest::newRow("cancelled") << "\\Connections"
                                   << ""
                                   << "<start>/Connections" << false << "Customers{a;b};top";
        QTest::newRow("missing root: browser starts nowhere") << "<start>/Missing"
                                                              << ""
                                                              << "" << false << "Customers{a;b};top";
    }
    void browseForTheRootFolder()
    {
        QFETCH(QString, option);
        QFETCH(QString, chosen);
        QFETCH(QString, browserStart);
        QFETCH(bool, cleared);
        QFETCH(QString, tree);
        // Going through pointers lets one loop put the start folder into all three fetched
        // strings.
        for (QString* text : {&option, &chosen, &browserStart})
            text->replace("<start>", fx->startDir());
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        child<QLineEdit>(window, "EditConnectionRootFolder")->setText(option);
        TQVRDElement* a = window.catalogue().Elements().FindByFileName(fx->path("Customers/a.rdp"));
        // The lists are filled before the click, so a clearing shows up as "cleared" rather than
        // as an already empty state.
        Remember(window, a);
        prompts.pathAnswers = {chosen};

        child<QToolButton>(window, "SpeedButtonMenuFolder")->click();

        // Exactly one prompt must appear. Its caption uses non-breaking spaces, and QCOMPARE
        // matches them character for character.
        QCOMPARE(prompts.records.size(), 1);
        QCOMPARE(prompts.records.first().kind, QString("folder"));
        QCOMPARE(prompts.records.first().caption, QString("Select\u00A0a\u00A0directory"));
        QCOMPARE(prompts.records.first().text, browserStart);
        // On cancel the field keeps the option text; otherwise it takes the chosen folder as
        // typed.
        QCOMPARE(child<QLineEdit>(window, "EditConnectionRootFolder")->text(),
                 chosen.isEmpty() ? option : chosen);
        QCOMPARE(ListsState(window, a), QString(cleared ? "cleared" : "kept"));
        // The tree is read again only when the root changes: "another folder" shows o alone, and
        // the other rows keep the three servers.
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")), tree);
    }

    void restoreToDefault_data()
    {
        QTest::addColumn<bool>("fromOther");
        QTest::newRow("already the default: nothing cleared") << false;
        QTest::newRow("from another folder: cleared, tree kept until refresh") << true;
    }
    void restoreToDefault()
    {
        QFETCH(bool, fromOther);
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        // Pointing the root at Other and reading it puts the tree on o. Restoring then really
        // changes the text, which is what clears the lists.
        if (fromOther) {
            child<QLineEdit>(window, "EditConnectionRootFolder")->setText(fx->startDir() + "/Other");
            child<QAction>(window, "acReadConnections")->trigger();
        }
        // Both the outline and the first item's pointer are kept. A rebuild with identical content
        // still creates new items, so the pointer check at the end catches it.
        const QString shown = StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP"));
        QTreeWidgetItem* first = child<QTreeWidget>(window, "TreeViewRDP")->topLevelItem(0);
        TQVRDElement* a = window.catalogue().Elements().FindByFileName(fx->path("Customers/a.rdp"));
        Remember(window, a);

        // Restore resets the text to "\\Connections" but does not read the tree again. The tree
        // changes only after acReadConnections is triggered.
        child<QToolButton>(window, "SpeedButtonRestoreToDefault")->click();

        QCOMPARE(child<QLineEdit>(window, "EditConnectionRootFolder")->text(), QString("\\Connections"));
        QCOMPARE(ListsState(window, a), QString(fromOther ? "cleared" : "kept"));
        QCOMPARE(child<QTreeWidget>(window, "TreeViewRDP")->topLevelItem(0), first); // not refreshed
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")), shown);
        child<QAction>(window, "acReadConnections")->trigger();
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")),
                 QString("Customers{a;b};top"));
    }

    void openRootFolderInTheFileManager_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("opened");
        QTest::newRow("existing") << "\\Connections"
                                  << "<root>";
        QTest::newRow("missing: home instead") << "\\Missing" << QDir::homePath();
    }
    void openRootFolderInTheFileManager()
    {
        QFETCH(QString, option);
        QFETCH(QString, opened);
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        child<QLineEdit>(window, "EditConnectionRootFolder")->setText(option);

        child<QToolButton>(window, "SpeedButtonSRF")->click();

        // Exactly one shell call is expected, of the folder kind and aimed at the resolved folder.
        QCOMPARE(shell.calls.size(), 1);
        QCOMPARE(shell.calls.first().kind, QString("folder"));
        QCOMPARE(shell.calls.first().target, opened.replace("<root>", fx->root()));
    }

private:
    std::unique_ptr<StoreFixture> fx;
};

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
