// The favourites, most-recently-used and overview lists as a user works them, and the caption
// templates that label them.
#include "../app/StoreFixture.h"
#include "Children.h"
#include "FakeRdpClientControl.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "app/ServerLists.h"
#include "app/TFormMain.h"
#include "core/Catalogue.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "views/TFrameOverview.h"
#include "views/TOverviewModel.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Makes the row both the current and the only selected one, as a click does, so handlers of a
// changed current row run.
void SelectRow(QTreeView* list, int row)
{
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Texts of column 0 only; column 1 holds each entry's file path.
QStringList Captions(const QStandardItemModel* model)
{
    QStringList captions;
    for (int row = 0; row < model->rowCount(); ++row)
        captions << model->item(row, 0)->text();
    return captions;
}

} // namespace

// One window is shared by the steps of a test. start() builds it, and sameNamesStayApart builds it
// again to check what survives.
class TestLists : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fx = std::make_unique<StoreFixture>();
        // Two servers named web in different folders, so rows must be told apart by file and not
        // by name.
        fx->write("Customers/web.rdp", "full address:s:web.lan\r\n");
        fx->write("Berlin/web.rdp", "full address:s:web2.lan\r\n");
        fx->write("db.rdp", "full address:s:db.lan\r\n");
        // Called after the files are written, so the window reads a store that already holds them.
        start();
    }
    void cleanup()
    {
        // The window goes first, as start() gave it references to the prompts and the control
        // factory. The store goes last.
        window.reset();
        controls.reset();
        prompts.reset();
        fx.reset();
    }

    void favoritesAddOrderRemove()
    {
        auto* favorites = child<QStandardItemModel>(*window, "FavModel");
        QTreeView* list = child<QTreeView>(*window, "ListViewFav");
        // db is added twice to show the second add is ignored.
        for (const char* server : {"db", "Customers/web", "db"}) {
            tree->setCurrentItem(StoreFixture::node(tree, server));
            child<QAction>(*window, "acFavAdd")->trigger();
        }
        QCOMPARE(Captions(favorites), QStringList({"db", "web"})); // a favourite is added once
        QCOMPARE(favorites->item(1, 1)->text(), fx->path("Customers/web.rdp"));

        SelectRow(list, 0);
        // On the first row, only moving down is possible.
        QVERIFY(!child<QAction>(*window, "pomFavMoveup")->isEnabled());
        QVERIFY(child<QAction>(*window, "pomFavMovedown")->isEnabled());
        child<QAction>(*window, "pomFavMovedown")->trigger();
        QCOMPARE(Captions(favorites), QStringList({"web", "db"}));
        QVERIFY(child<QAction>(*window, "pomFavMoveup")->isEnabled());
        QVERIFY(!child<QAction>(*window, "pomFavMovedown")->isEnabled());
        // The catalogue follows the reorder, not only the list model.
        QCOMPARE(window->catalogue().Favorites().first().path, fx->path("Customers/web.rdp"));

        // Answers are used in order: No keeps both favourites, then Yes removes one.
        prompts->buttonAnswers = {Prompts::No, Prompts::Yes};
        child<QAction>(*window, "acFavRemove")->trigger();
        // The question names db: the selection went with db when it moved down to row 1.
        QCOMPARE(prompts->messages().last().text, QString("Do you realy want to delete Entry \"db\"?"));
        QCOMPARE(favorites->rowCount(), 2);
        child<QAction>(*window, "acFavRemove")->trigger();
        QCOMPARE(Captions(favorites), QStringList({"web"}));
        QCOMPARE(window->catalogue().Favorites().size(), 1);
    }

    // The question's event loop may refill the rows (a refresh, a reorder): the favourite that was
    // asked about goes, wherever its row is by then.
    void favoriteRemovalFollowsItsFileThroughTheQuestion()
    {
        for (const char* server : {"db", "Customers/web"}) {
            tree->setCurrentItem(StoreFixture::node(tree, server));
            child<QAction>(*window, "acFavAdd")->trigger();
        }
        SelectRow(child<QTreeView>(*window, "ListViewFav"), 0); // db
        // Runs while the question is open. It reverses the favourites and redraws them, so db sits
        // on another row when Yes comes.
        prompts->whileOpen = [this](const ScriptedPrompts::Record&) {
            QList<FavoriteEntry> favorites = window->catalogue().Favorites();
            std::reverse(favorites.begin(), favorites.end());
            window->catalogue().SetFavorites(favorites);
            window->lists().showFavorites();
        };
        prompts->buttonAnswers = {Prompts::Yes};
        child<QAction>(*window, "acFavRemove")->trigger();
        QCOMPARE(prompts->messages().last().text, QString("Do you realy want to delete Entry \"db\"?"));
        QCOMPARE(Captions(child<QStandardItemModel>(*window, "FavModel")), QStringList({"web"}));
        QCOMPARE(window->catalogue().Favorites(),
                 QList<FavoriteEntry>({{"web", fx->path("Customers/web.rdp")}}));
    }

    // Rows carry their server's file: two servers of one name never mix, also after a restart.
    void sameNamesStayApart()
    {
        // FindByFile tells the two web servers apart by path.
        TQVRDElement* customers = window->catalogue().FindByFile(fx->path("Customers/web.rdp"));
        TQVRDElement* berlin = window->catalogue().FindByFile(fx->path("Berlin/web.rdp"));
        for (const char* server : {"Customers/web", "Berlin/web"}) {
            tree->setCurrentItem(StoreFixture::node(tree, server));
            child<QAction>(*window, "acFavAdd")->trigger();
        }
        // Counts are set directly. The MRU list puts the higher count first.
        customers->ConnectCount = 2;
        berlin->ConnectCount = 5;
        window->lists().showMostRecentlyUsed();
        QTreeView* mru = child<QTreeView>(*window, "ListViewMRU");
        // The tree is first put on db, so a change to berlin shows that the MRU row drove the
        // selection.
        tree->setCurrentItem(StoreFixture::node(tree, "db"));
        SelectRow(mru, 0); // Berlin's, the higher count
        QTRY_COMPARE(window->GetSelectedElement(), berlin);
        child<QAction>(*window, "acMRURemove")->trigger();
        // Removing from the MRU list zeroes only that file's count; the same-named server keeps 2.
        QCOMPARE(berlin->ConnectCount, 0);
        QCOMPARE(customers->ConnectCount, 2);
        // One row is left: Customers' web with count 2. db's count of 0 gives no row.
        QCOMPARE(child<QStandardItemModel>(*window, "MRUModel")->rowCount(), 1);

        // The window is activated, then destroyed and rebuilt over the same store. The favourites
        // checked next must come from what the first window left there.
        window->FormActivate();
        window.reset();
        start();
        window->FormActivate();
        QCOMPARE(window->catalogue().Favorites().size(), 2);
        auto* favorites = child<QStandardItemModel>(*window, "FavModel");
        // Row 1 is Berlin's web, since Customers' was added first.
        SelectRow(child<QTreeView>(*window, "ListViewFav"), 1);
        QTRY_COMPARE(window->GetSelectedElement(),
                     window->catalogue().FindByFile(fx->path("Berlin/web.rdp")));
        QCOMPARE(favorites->item(0, 1)->text(), fx->path("Customers/web.rdp"));
    }

    void foldAndOpen()
    {
        // Waits until shown, so the panel heights come from a real layout.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QWidget* panel = child<QWidget>(*window, "PanelFav");
        QWidget* list = child<QTreeView>(*window, "ListViewFav");
        const int open = panel->height();
        child<QAction>(*window, "acFavPanel")->trigger();
        // QTRY because the fold may finish after the action returns. A folded panel is as tall as
        // its header.
        QTRY_COMPARE(panel->height(), child<QWidget>(*window, "PanelFavHeader")->height());
        QVERIFY(list->isHidden());
        QVERIFY(child<QWidget>(*window, "ImageUp")->isHidden());
        QVERIFY(!child<QWidget>(*window, "ImageDown")->isHidden());
        child<QAction>(*window, "acFavPanel")->trigger();
        QTRY_COMPARE(panel->height(), open);
        QVERIFY(!list->isHidden());
    }

    void overviewRowsFollowAutoselect_data()
    {
        QTest::addColumn<bool>("autoselect");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void overviewRowsFollowAutoselect()
    {
        QFETCH(bool, autoselect);
        child<QCheckBox>(*window, "CheckBoxAutoSelectServer")->setChecked(autoselect);
        tree->setCurrentItem(StoreFixture::node(tree, "db"));
        TQVRDElement* db = window->GetSelectedElement();
        TOverviewModel* model = child<TFrameOverview>(*window, "FrameOverview")->OverviewModel;
        TQVRDElement* berlin = window->catalogue().FindByFile(fx->path("Berlin/web.rdp"));
        SelectRow(child<QTreeView>(*window, "ListViewOverviewFilter"), model->Row(berlin));
        // Handles pending events, so any queued reaction to the selection has run before the
        // comparison.
        QTest::qWait(0);
        QCOMPARE(window->GetSelectedElement(), autoselect ? berlin : db);
    }

    // With the auto filter on, a row's selection rewrites the filter and so rebuilds the table.
    void autoselectWithAutoFilter()
    {
        child<QCheckBox>(*window, "CheckBoxAutoFilter")->setChecked(true);
        TOverviewModel* model = child<TFrameOverview>(*window, "FrameOverview")->OverviewModel;
        TQVRDElement* berlin = window->catalogue().FindByFile(fx->path("Berlin/web.rdp"));
        SelectRow(child<QTreeView>(*window, "ListViewOverviewFilter"), model->Row(berlin));
        QTRY_COMPARE(window->GetSelectedElement(), berlin);
        // The rewritten filter leaves one row, berlin's.
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->Element(0), berlin);
    }

    void overviewDoubleClickConnects()
    {
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // With autoselect off, the first click does not move the tree. Only the double click can
        // select db and connect.
        child<QCheckBox>(*window, "CheckBoxAutoSelectServer")->setChecked(false);
        QTreeView* list = child<QTreeView>(*window, "ListViewOverviewFilter");
        TOverviewModel* model = child<TFrameOverview>(*window, "FrameOverview")->OverviewModel;
        TQVRDElement* db = window->catalogue().FindByFile(fx->path("db.rdp"));
        // Centre of db's first cell, wherever sorting put its row.
        const QPoint spot = list->visualRect(model->index(model->Row(db), 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, spot);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, spot);
        // One client control created through the fake factory shows the connect started.
        QTRY_COMPARE(controls->created.size(), 1);
        QCOMPARE(window->GetSelectedElement(), db);
        QVERIFY(db->Connecting);
    }

    void showColumns()
    {
        QHeaderView* header = child<QTreeView>(*window, "ListViewOverviewFilter")->header();
        QAction* domain = child<QAction>(*window, "mitDomain");
        auto* frame = child<TFrameOverview>(*window, "FrameOverview");
        const auto click = [&] { domain->trigger(); };
        // The first click hides Domain: width 0 and Tag 0.
        click();
        QCOMPARE(header->sectionSize(TOverviewModel::ColDomain), 0);
        QCOMPARE(domain->property("Tag").toInt(), 0);
        // With Tag 0, the column comes back at 50.
        click();
        QCOMPARE(header->sectionSize(TOverviewModel::ColDomain), 50);
        header->resizeSection(TOverviewModel::ColDomain, 77);
        // A right click on the header stores the current width of 77, which the next hide and show
        // restores.
        frame->ListViewOverviewFilterColumnRightClick(TOverviewModel::ColDomain);
        click();
        click();
        QCOMPARE(header->sectionSize(TOverviewModel::ColDomain), 77);
        QCOMPARE(domain->property("Tag").toInt(), 77);
        // The column menu offers no entry for Name or Address.
        for (QAction* entry : child<QMenu>(*window, "RDPPort1")->actions())
            QVERIFY(entry->text() != "Name" && entry->text() != "Address");
    }

    void lookForAndClear()
    {
        auto* tabs = child<QTabWidget>(*window, "TabContainerDockSiteMain");
        // Another tab first, so the search visibly switches to the overview tab.
        tabs->setCurrentIndex(1);
        child<QLineEdit>(*window, "EditFilter")->setText("db");
        child<QToolButton>(*window, "SpeedButton1")->click();
        QCOMPARE(tabs->currentWidget()->objectName(), QString("DockPanelOverview"));
        child<QToolButton>(*window, "SpeedButtonClearSearch")->click();
        QCOMPARE(child<QLineEdit>(*window, "EditFilter")->text(), QString());
        // Clearing empties the filter and shows all three servers again.
        QCOMPARE(child<TFrameOverview>(*window, "FrameOverview")->OverviewModel->rowCount(), 3);
    }

    // Every keystroke in a template relabels the tree and both lists.
    void captionTemplates()
    {
        tree->setCurrentItem(StoreFixture::node(tree, "db"));
        child<QAction>(*window, "acFavAdd")->trigger();
        window->catalogue().FindByFile(fx->path("db.rdp"))->ConnectCount = 1;
        // db becomes both a favourite and an MRU entry, so all three captions can be checked.
        window->lists().showMostRecentlyUsed();
        auto* listTemplate = child<QLineEdit>(*window, "EditServerListCaption");
        listTemplate->setText("%HOSTNAME% (%IP%)");
        QCOMPARE(StoreFixture::node(tree, "db")->text(0), QString("db (db.lan)"));
        // A folder keeps its plain name; the template applies to servers only.
        QCOMPARE(StoreFixture::node(tree, "Berlin")->text(0), QString("Berlin"));
        child<QLineEdit>(*window, "EditFavCaption")->setText("*%IP%");
        child<QLineEdit>(*window, "EditMRUCaption")->setText("%hostname%");
        QCOMPARE(Captions(child<QStandardItemModel>(*window, "FavModel")), QStringList({"*db.lan"}));
        // Tokens are case sensitive: the lower-case %hostname% stays as literal text.
        QCOMPARE(Captions(child<QStandardItemModel>(*window, "MRUModel")), QStringList({"%hostname%"}));

        // The popup appends its token to the edit it was opened on; "%FOLDER%" only to the panel's.
        emit listTemplate->customContextMenuRequested(QPoint());
        QVERIFY(!child<QAction>(*window, "FOLDER1")->isVisible());
        child<QAction>(*window, "IP1")->trigger();
        // Closed by hand, as the popup's own event loop does not run in the test.
        child<QMenu>(*window, "PopupMenuCaptionTemplate")->close();
        QCOMPARE(listTemplate->text(), QString("%HOSTNAME% (%IP%)%IP%"));
        QCOMPARE(StoreFixture::node(tree, "db")->text(0), QString("db (db.lan)db.lan"));
    }

private:
    // Prompts and controls are created anew each time, so a restart starts with no answers or
    // controls left over.
    void start()
    {
        prompts = std::make_unique<ScriptedPrompts>();
        controls = std::make_unique<FakeRdpClientControl::Installation>();
        window = std::make_unique<TFormMain>(*prompts, shell, controls->factory());
        // Shown, so tests that click or measure have a laid-out window.
        window->show();
        // Looked up again after each start, as the old pointer ended with the old window.
        tree = child<QTreeWidget>(*window, "TreeViewRDP");
    }

    std::unique_ptr<StoreFixture> fx;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<FakeRdpClientControl::Installation> controls;
    // A plain member: it outlives every window reset and is shared across restarts.
    RecordingShell shell;
    // Declared after the objects it refers to, so it is destroyed before them even without
    // cleanup().
    std::unique_ptr<TFormMain> window;
    // Not owned; it belongs to the current window.
    QTreeWidget* tree = nullptr;
};

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
