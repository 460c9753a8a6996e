// Selecting a node in the server tree, and the connection root folder options.
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "StoreFixture.h"
#include "app/TFormMain.h"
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
    auto* favorite = new QStandardItem(element->Name);
    window.FavModel->appendRow({favorite, new QStandardItem(element->FileName)});
    element->FavoriteItem = favorite;
    auto* recent = new QStandardItem(element->Name);
    window.MRUModel->appendRow(recent);
    element->MRUItem = recent;
    element->ConnectCount = 3;
}

// "cleared" when both lists and the element's links and count are empty, "kept" when all is as
// Remember left it, "mixed" otherwise.
QString ListsState(const TFormMain& window, const TQVRDElement* element)
{
    if (!element->FavoriteItem && !element->MRUItem && element->ConnectCount == 0 &&
        window.FavModel->rowCount() == 0 && window.MRUModel->rowCount() == 0)
        return "cleared";
    if (element->FavoriteItem && element->MRUItem && element->ConnectCount == 3 &&
        window.FavModel->rowCount() == 1 && window.MRUModel->rowCount() == 1)
        return "kept";
    return "mixed";
}

} // namespace

class TestSelection : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fx = std::make_unique<StoreFixture>();
        fx->write("Customers/a.rdp", "full address:s:a.lan\r\n");
        fx->write("Customers/b.rdp", "full address:s:b.lan\r\n");
        fx->write("top.rdp", "full address:s:top.lan\r\n");
        fx->write("../Other/o.rdp", "full address:s:o.lan\r\n");
    }
    void cleanup() { fx.reset(); }

    void serverFillsThePanelAndAFolderLeavesIt()
    {
        ScriptedPrompts prompts;
        TFormMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.CheckBoxFolderCount->setChecked(true);
        QTreeWidget* tree = window.TreeViewRDP;

        tree->setCurrentItem(StoreFixture::node(tree, "Customers/a"));
        QCOMPARE(window.LabelName->text(), QString("a"));
        QCOMPARE(window.FrameServer->EditAddress->text(), QString("a.lan"));
        QCOMPARE(window.StatusBarPanel1->text(), fx->path("Customers/a.rdp"));
        QCOMPARE(tree->toolTip(), QString("a.lan"));
        QCOMPARE(window.windowTitle(), QString("a - DIZovudiDaraved"));
        QCOMPARE(window.GetSelectedElement(),
                 window.ElementList->FindByFileName(fx->path("Customers/a.rdp")));

        tree->setCurrentItem(StoreFixture::node(tree, "Customers"));
        QCOMPARE(window.StatusBarPanel1->text(), QString());
        QCOMPARE(tree->toolTip(), QString());
        QCOMPARE(window.windowTitle(), QString("Customers (2) - DIZovudiDaraved"));
        QCOMPARE(window.LabelName->text(), QString("a"));
        QCOMPARE(window.FrameServer->EditAddress->text(), QString("a.lan"));
        QVERIFY(!window.GetSelectedElement());

        tree->setCurrentItem(nullptr);
        QCOMPARE(window.windowTitle(), QString("DIZovudiDaraved"));
        QCOMPARE(window.LabelName->text(), QString("a"));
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
        TFormMain window;
        window.CheckBoxAutoFilter->setChecked(autoFilter);
        window.CheckBoxAutoFilterFolder->setChecked(onlyFolder);
        window.TreeViewRDP->setCurrentItem(nullptr);

        window.TreeViewRDP->setCurrentItem(StoreFixture::node(window.TreeViewRDP, selected));

        QCOMPARE(window.EditFilter->text(), filter.replace("<root>", fx->root()));
        QCOMPARE(window.FrameOverview->OverviewModel->rowCount(), rows);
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
        for (QString* text : {&option, &chosen, &browserStart})
            text->replace("<start>", fx->startDir());
        ScriptedPrompts prompts;
        TFormMain window;
        window.EditConnectionRootFolder->setText(option);
        TQVRDElement* a = window.ElementList->FindByFileName(fx->path("Customers/a.rdp"));
        Remember(window, a);
        prompts.pathAnswers = {chosen};

        window.SpeedButtonMenuFolder->click();

        QCOMPARE(prompts.records.size(), 1);
        QCOMPARE(prompts.records.first().kind, QString("folder"));
        QCOMPARE(prompts.records.first().caption, QString("Select\u00A0a\u00A0directory"));
        QCOMPARE(prompts.records.first().text, browserStart);
        QCOMPARE(window.EditConnectionRootFolder->text(), chosen.isEmpty() ? option : chosen);
        QCOMPARE(ListsState(window, a), QString(cleared ? "cleared" : "kept"));
        QCOMPARE(StoreFixture::outline(window.TreeViewRDP), tree);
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
        TFormMain window;
        if (fromOther) {
            window.EditConnectionRootFolder->setText(fx->startDir() + "/Other");
            window.acReadConnections->trigger();
        }
        const QString shown = StoreFixture::outline(window.TreeViewRDP);
        QTreeWidgetItem* first = window.TreeViewRDP->topLevelItem(0);
        TQVRDElement* a = window.ElementList->FindByFileName(fx->path("Customers/a.rdp"));
        Remember(window, a);

        window.SpeedButtonRestoreToDefault->click();

        QCOMPARE(window.EditConnectionRootFolder->text(), QString("\\Connections"));
        QCOMPARE(ListsState(window, a), QString(fromOther ? "cleared" : "kept"));
        QCOMPARE(window.TreeViewRDP->topLevelItem(0), first); // not refreshed
        QCOMPARE(StoreFixture::outline(window.TreeViewRDP), shown);
        window.acReadConnections->trigger();
        QCOMPARE(StoreFixture::outline(window.TreeViewRDP), QString("Customers{a;b};top"));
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
        TFormMain window;
        window.EditConnectionRootFolder->setText(option);

        window.SpeedButtonSRF->click();

        QCOMPARE(shell.calls.size(), 1);
        QCOMPARE(shell.calls.first().kind, QString("folder"));
        QCOMPARE(shell.calls.first().target, opened.replace("<root>", fx->root()));
    }

private:
    std::unique_ptr<StoreFixture> fx;
};

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
