/*
 * Tests the overview table, whose model turns each element of a TQVRDElementList that passes
 * MatchesFilter into one row of fourteen texts, with the Folder text taken relative to a root
 * folder. The early tests work on a bare TOverviewModel and cover filter matching, column texts,
 * the caption that counts rows, sorting and icons. They also check that repeated Rebuild calls
 * with a growing or shrinking filter change only the affected rows instead of resetting the model.
 * Later tests drive the same model through TFrameOverview and a full TFormMain over a StoreFixture
 * folder, covering the filter edit, the column menu ticks and the status update. The helpers
 * reduce rows, names and header icons to strings or images so each check is one comparison.
 */
#include "Children.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "../app/StoreFixture.h"
#include "app/TFormMain.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"
#include "core/OverviewFilter.h"
#include "views/TFrameOverview.h"
#include "views/TOverviewModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QAction>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Root folder handed to Rebuild; the Folder column shows the path below it, so Root +
// "/Berlin/web.rdp" gives "/Berlin/".
const QString Root = u"/srv/Connections"_s;

// A server whose file need not exist: the element keeps the defaults and takes the given values.
TQVRDElement* AddServer(TQVRDElementList& list, const QString& path, int port = 3389)
{
    TQVRDElement* element = list.Add(path);
    element->RDPFile->Port = port;
    return element;
}

// Collects the display text of every column of one row in column order, so a whole row compares
// against one QStringList.
QStringList RowTexts(const TOverviewModel& model, int row)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.data(model.index(row, column)).toString();
    return texts;
}

// Lists the Name column from top to bottom; tests use it to see which rows a filter kept and in
// what order.
QStringList Names(const TOverviewModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row, TOverviewModel::ColName)).toString();
    return names;
}

// Renders the header's decoration icon at 16 pixels to an image, so it can be compared pixel by
// pixel with PictureAt.
QImage HeaderPicture(const TOverviewModel& model, int column)
{
    return model.headerData(column, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
}

// Renders one entry of the shared 16-pixel image list the same way, so icons compare by their
// pixels rather than by identity.
QImage PictureAt(int index)
{
    return ImageLists::icon16(index).pixmap(16).toImage();
}

} // namespace

// Each private slot is a Qt Test case; a slot ending in _data fills a table, and the slot of the
// same name runs once per row, reading its values with QFETCH.
class TestOverview : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test, so the date columns in columnTexts read as fixed text.
    void initTestCase()
    {
        // Fixes the date and time forms: dd/MM/yyyy and HH:mm:ss.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }

    // Each row pairs a filter with whether the element built in matchesFilter passes it. Letter
    // case is folded for plain letters only: "berlin" finds BERLIN and "münchen" finds München,
    // but "MÜNCHEN" does not. Alias, port and the console flag are not searched.
    void matchesFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty filter") << "" << true;
        QTest::newRow("name typed in lower case") << "web01" << true;
        QTest::newRow("user name") << "OPERATOR" << true;
        QTest::newRow("domain typed in lower case") << "corp" << true;
        QTest::newRow("address") << "30.40" << true;
        QTest::newRow("upper-case folder typed in lower case") << "berlin" << true;
        QTest::newRow("whole path") << "/srv/connections/customers/berlin/web01.rdp" << true;
        QTest::newRow("description in mixed case") << "rack SEVEN" << true;
        QTest::newRow("umlaut in the same case") << "münchen" << true;
        QTest::newRow("umlaut in the other case") << "MÜNCHEN" << false;
        QTest::newRow("alias only") << "frontdoor" << false;
        QTest::newRow("port only") << "3390" << false;
        QTest::newRow("flag text only") << "true" << false;
        // The path's own parts in another order match nothing, so each value is searched on its
        // own, not joined with the others.
        QTest::newRow("text longer than any value") << "web01.rdp/srv/connections/customers/berlin" << false;
        QTest::newRow("nothing") << "zzz" << false;
    }
    void matchesFilter()
    {
        QFETCH(QString, filter);
        QFETCH(bool, matches);
        // Port 3390 and ConnectToConsole 1 would read "3390" and "true", texts that the rows "port
        // only" and "flag text only" expect not to match.
        TQVRDElementList list;
        TQVRDElement* element = AddServer(list, Root + "/Customers/BERLIN/Web01.rdp", 3390);
        TRDPFile& file = *element->RDPFile;
        file.UserName = u"operator"_s;
        file.Domain = u"CORP"_s;
        file.FullAddress = u"10.20.30.40"_s;
        file.Description = u"Rack seven München"_s;
        file.Alias = u"Frontdoor"_s;
        file.ConnectToConsole = 1;

        // MatchesFilter is called directly with no root, so the "whole path" row is checked
        // against the complete file path.
        QCOMPARE(MatchesFilter(*element, filter), matches);
    }

    // Expected texts for all fourteen columns in column order. A creation time at midnight shows
    // only its date, while Last Write shows date and time. Times that are never set show
    // 30/12/1899 in both date columns.
    void columnTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("server in a sub-folder") << Root + "/Berlin/web.rdp"
                                                << QStringList{"web",
                                                               "Frontdoor",
                                                               "10.20.30.40",
                                                               "01:02:03",
                                                               "operator",
                                                               "CORP",
                                                               "Rack 7",
                                                               "/Berlin/",
                                                               Root + "/Berlin/web.rdp",
                                                               "3390",
                                                               "true",
                                                               "false",
                                                               "05/03/2024",
                                                               "05/03/2024 14:07:08"};
        // Directly in Root, the Folder text is just "/".
        QTest::newRow("server in the root folder without stored times")
            << Root + "/db.rdp"
            << QStringList{"db",   "Frontdoor", "10.20.30.40", "01:02:03",       "operator",
                           "CORP", "Rack 7",    "/",           Root + "/db.rdp", "3390",
                           "true", "false",     "30/12/1899",  "30/12/1899"};
        // "/srv/Connections2" begins with the text of Root, yet its Folder text is its full
        // directory, so Root is matched as a whole folder and not as a string prefix.
        QTest::newRow("server outside the root folder") << "/srv/Connections2/old.rdp"
                                                        << QStringList{"old",
                                                                       "Frontdoor",
                                                                       "10.20.30.40",
                                                                       "01:02:03",
                                                                       "operator",
                                                                       "CORP",
                                                                       "Rack 7",
                                                                       "/srv/Connections2/",
                                                                       "/srv/Connections2/old.rdp",
                                                                       "3390",
                                                                       "true",
                                                                       "false",
                                                                       "30/12/1899",
                                                                       "30/12/1899"};
    }
    void columnTexts()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, texts);
        TQVRDElementList list;
        TQVRDElement* element = AddServer(list, path, 3390);
        TRDPFile& file = *element->RDPFile;
        file.Alias = u"Frontdoor"_s;
        file.FullAddress = u"10.20.30.40"_s;
        file.UserName = u"operator"_s;
        file.Domain = u"CORP"_s;
        file.Description = u"Rack 7"_s;
        file.ConnectToConsole = 1;
        file.SmartSizing = 0;
        // Only the Berlin row sets times; the other rows keep the element's defaults.
        if (path.contains("Berlin")) {
            file.CreationTime = QDateTime(QDate(2024, 3, 5), QTime(0, 0)); // midnight shows no time
            file.LastWriteTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 8));
        }
        // ConnectTime belongs to the element, not the RDP file, and still appears as given in the
        // fourth column.
        element->ConnectTime = u"01:02:03"_s;
        TOverviewModel model;

        // An empty filter keeps every element; Root affects only the Folder text.
        model.Rebuild(list, QString(), Root);

        QCOMPARE(model.columnCount(), 14);
        QCOMPARE(RowTexts(model, 0), texts);
    }

    // "berlin" finds both Berlin and Berlin/Mitte but not db.rdp in the root, and the kept rows
    // stay in list order.
    void captionsAndRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty filter lists all in list order") << "" << QStringList{"web", "db", "app"};
        QTest::newRow("folder") << "berlin" << QStringList{"web", "app"};
        QTest::newRow("no match") << "nowhere" << QStringList{};
    }
    void captionsAndRows()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        TQVRDElementList list;
        AddServer(list, Root + "/Berlin/web.rdp");
        AddServer(list, Root + "/db.rdp");
        AddServer(list, Root + "/Berlin/Mitte/app.rdp");
        TOverviewModel model;
        // Before any rebuild the caption is plain "Name"; after one it carries the row count, for
        // example "Name (2)" for the filter "berlin".
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"Name"_s);
        // The second, filtered rebuild therefore updates a full table instead of filling an empty
        // one.
        model.Rebuild(list, QString(), Root); // every element has a row before the filtered rebuild

        model.Rebuild(list, filter, Root);

        QCOMPARE(Names(model), names);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"Name (%1)"_s.arg(names.size()));
        QStringList captions;
        for (int column = 1; column < model.columnCount(); ++column)
            captions << model.headerData(column, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"Alias", "Address", "Connection Time", "Username", "Domain",
                                        "Description", "Folder", "Filename", "RDP Port", "Connect To Console",
                                        "Smart Size", "Creation Time", "Last Write"}));
        // An element that was filtered out is not in names, so indexOf gives -1, which Row must
        // also return for it.
        for (int i = 0; i < list.Count(); ++i) {
            const TQVRDElement* element = list.Items(i);
            const int row = int(names.indexOf(element->Name));
            QCOMPARE(model.Row(element), row);
        }

        model.Clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.Row(list.Items(0)), -1); // a cleared model has no rows
    }

    // Typing forward and back gives the rows a fresh rebuild gives; the view is told of the rows
    // that went or came, not of a new table, and a row whose texts changed is filtered again.
    void keystrokesChangeOnlyTheirRows()
    {
        TQVRDElementList list;
        // Forty servers; every i divisible by 3 goes to Köln, the rest to Berlin. The full
        // "köln/srv1" therefore keeps srv12, srv15 and srv18.
        for (int i = 0; i < 40; ++i)
            AddServer(list, Root + u"/%1/srv%2.rdp"_s.arg(i % 3 ? u"Berlin"_s : u"Köln"_s).arg(i));
        TOverviewModel model;
        model.Rebuild(list, QString(), Root);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        const QString typed = u"köln/srv1"_s;
        QStringList steps;
        // The steps type "köln/srv1" one character at a time, then delete back down to the empty
        // string: eighteen rebuilds in all.
        for (qsizetype n = 1; n <= typed.size(); ++n)
            steps << typed.left(n);
        for (qsizetype n = typed.size() - 1; n >= 0; --n)
            steps << typed.left(n);
        for (const QString& text : steps) {
            model.Rebuild(list, text, Root);
            // A model built once from scratch with the same text is the reference that the
            // incremental model must equal after every step.
            TOverviewModel fresh;
            fresh.Rebuild(list, text, Root);
            QCOMPARE(Names(model), Names(fresh));
            QCOMPARE(model.headerData(0, Qt::Horizontal).toString(),
                     fresh.headerData(0, Qt::Horizontal).toString());
        }
        // No reset happened, yet rows were both removed and inserted, so each rebuild moved only
        // the rows that left or came.
        QCOMPARE(resets.size(), 0);
        QVERIFY(!removed.isEmpty());
        QVERIFY(!inserted.isEmpty());

        model.Rebuild(list, u"oracle"_s, Root);
        QCOMPARE(model.rowCount(), 0);
        // The description changes behind the model's back, and RowChanged reports it.
        list.Items(5)->RDPFile->Description = u"Oracle"_s;
        model.RowChanged(list.Items(5));
        // The first six characters are "oracle" again, the same filter as before, yet srv5 now
        // appears, so a changed row is tested against the filter once more.
        model.Rebuild(list, u"oracle db"_s.left(6), Root);
        QCOMPARE(Names(model), QStringList{u"srv5"_s});
    }

    void sorting_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("names");
        // The port is compared as text, so "10000" sorts before "3389". Ascending gives gamma,
        // alpha, delta, Beta, and the equal 3389s keep their list order.
        QTest::newRow("port ascending, as text") << int(TOverviewModel::ColRDPPort) << int(Qt::AscendingOrder)
                                                 << QStringList{"gamma", "alpha", "delta", "Beta"};
        QTest::newRow("port descending, equal texts keep their order")
            << int(TOverviewModel::ColRDPPort) << int(Qt::DescendingOrder)
            << QStringList{"Beta", "alpha", "delta", "gamma"};
        // Names compare with a-z folded, so "Beta" falls between alpha and delta.
        QTest::newRow("name ascending, a-z folded") << int(TOverviewModel::ColName) << int(Qt::AscendingOrder)
                                                    << QStringList{"alpha", "Beta", "delta", "gamma"};
        QTest::newRow("name descending") << int(TOverviewModel::ColName) << int(Qt::DescendingOrder)
                                         << QStringList{"gamma", "delta", "Beta", "alpha"};
    }
    void sorting()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QStringList, names);
        TQVRDElementList list;
        AddServer(list, Root + "/alpha.rdp", 3389);
        AddServer(list, Root + "/Beta.rdp", 3390);
        AddServer(list, Root + "/gamma.rdp", 10000);
        AddServer(list, Root + "/delta.rdp", 3389);
        TOverviewModel model;
        model.Rebuild(list, QString(), Root);
        // The selection model holds delta's row through a persistent index, so the later check
        // holds only if sort moves that index along with the row.
        QItemSelectionModel selection(&model);
        TQVRDElement* delta = list.FindByName(u"delta"_s);
        selection.select(model.index(model.Row(delta), 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);

        model.sort(column, Qt::SortOrder(order));

        QCOMPARE(Names(model), names);
        // Row and Element must stay inverse after the reorder.
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.Row(model.Element(row)), row);
        QCOMPARE(selection.selectedRows(), QModelIndexList{model.index(int(names.indexOf("delta")), 0)});

        model.Rebuild(list, QString(), Root); // a rebuild lists in list order again
        QCOMPARE(Names(model), (QStringList{"alpha", "Beta", "gamma", "delta"}));
    }

    // Clicks on the frame's header sort through the view. Port's first click sorts descending with
    // image 19; clicking Name moves the picture to Name and clears it from Port; a second click on
    // Port goes ascending with image 18.
    void headerClicksSortEachColumnItsOwnWay()
    {
        TQVRDElementList list;
        AddServer(list, Root + "/alpha.rdp", 3389);
        AddServer(list, Root + "/gamma.rdp", 10000);
        TFrameOverview frame;
        // Wide enough that the port section lies inside the header viewport where the click lands.
        frame.resize(1200, 300);
        frame.OverviewModel->Rebuild(list, QString(), Root);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QHeaderView* header = frame.ListViewOverviewFilter->header();
        // Clicks 10 pixels into a section, at half the header's height.
        const auto click = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
        };
        const TOverviewModel& model = *frame.OverviewModel;

        click(TOverviewModel::ColRDPPort);
        // Descending by text, "3389" comes before "10000", so alpha leads.
        QCOMPARE(Names(model), (QStringList{"alpha", "gamma"})); // first click: descending
        QCOMPARE(HeaderPicture(model, TOverviewModel::ColRDPPort), PictureAt(19));

        click(TOverviewModel::ColName);
        QCOMPARE(Names(model), (QStringList{"gamma", "alpha"}));
        QVERIFY(model.headerData(TOverviewModel::ColRDPPort, Qt::Horizontal, Qt::DecorationRole).isNull());
        QCOMPARE(HeaderPicture(model, TOverviewModel::ColName), PictureAt(19));

        click(TOverviewModel::ColRDPPort);
        QCOMPARE(Names(model), (QStringList{"gamma", "alpha"})); // second click on it: ascending
        QCOMPARE(HeaderPicture(model, TOverviewModel::ColRDPPort), PictureAt(18));

        // Sorting leaves the counted caption as it was.
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"Name (2)"_s);
    }

    // By default the model gives the Name column no picture. After SetShowPictures(true) it draws
    // the element's StatusImageIndex from the image list, read on each call to data, so setting it
    // to 0 changes the picture without a rebuild.
    void picturesOnlyWhereShown()
    {
        TQVRDElementList list;
        TQVRDElement* element = AddServer(list, Root + "/db.rdp");
        TOverviewModel model;
        model.Rebuild(list, QString(), Root);
        element->StatusImageIndex = 12;
        QVERIFY(model.data(model.index(0, 0), Qt::DecorationRole).isNull()); // the main window's list

        model.SetShowPictures(true);
        QCOMPARE(model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>().pixmap(16).toImage(),
                 PictureAt(12));
        element->StatusImageIndex = 0;
        QCOMPARE(model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>().pixmap(16).toImage(),
                 PictureAt(0));
    }

    void typingIntoTheFilterEditRebuildsTheTable()
    {
        // A full window over three stored files, with prompts and shell that only script or
        // record.
        StoreFixture fx;
        fx.write("Customers/Berlin/web.rdp");
        fx.write("Customers/hamburg.rdp");
        fx.write("top.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        const TOverviewModel& model = *child<TFrameOverview>(window, "FrameOverview")->OverviewModel;
        QCOMPARE(child<TFrameOverview>(window, "FrameOverview")->ListViewOverviewFilter->model(), &model);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"Name (3)"_s);

        // The upper-case "BERL" still finds the folder Berlin; only web lies under it.
        QTest::keyClicks(child<QLineEdit>(window, "EditFilter"), "BERL");
        QCOMPARE(Names(model), QStringList{"web"});
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"Name (1)"_s);
        QCOMPARE(model.Row(window.catalogue().Elements().FindByName(u"top"_s)), -1);
        // The Folder text is taken relative to the store's root.
        QCOMPARE(model.CellText(0, TOverviewModel::ColFolder), u"/Customers/Berlin/"_s);

        // A file gone since start keeps its row until the next refresh of the tree.
        QVERIFY(QFile::remove(fx.path("top.rdp")));
        // Clearing the edit rebuilds with an empty filter; top is still in the catalogue because
        // the tree was not refreshed, so three rows remain.
        child<QLineEdit>(window, "EditFilter")->clear();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"Name (3)"_s);

        window.close(); // the elements go, and no row may still point at one
        QCOMPARE(model.rowCount(), 0);
    }

    // Each tick of "Show Columns" says whether its column shows, whatever the stored tick was.
    void columnTicksFollowTheColumns()
    {
        StoreFixture fx;
        fx.write("db.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        window.show();
        // Activating the form and then sending aboutToShow lets the menu set its ticks as it would
        // just before opening.
        window.FormActivate();
        emit child<QMenu>(window, "PopupMenuOverview")->aboutToShow();
        const QHeaderView* header =
            child<TFrameOverview>(window, "FrameOverview")->ListViewOverviewFilter->header();
        // Each action under RDPPort1 is matched to the column whose Caption equals its text, and
        // its tick must equal that section being shown with a nonzero width.
        for (QAction* item : child<QMenu>(window, "RDPPort1")->actions()) {
            int column = -1;
            for (int c = 0; c < TOverviewModel::ColumnCount; ++c)
                if (TOverviewModel::Caption(c) == item->text())
                    column = c;
            QVERIFY(column >= 0);
            QCOMPARE(item->isChecked(), !header->isSectionHidden(column) && header->sectionSize(column) > 0);
        }
        QVERIFY(child<QAction>(window, "mitFilename")->isChecked()); // its column shows by default
    }

    void statusUpdateRepaintsTheConnectTime()
    {
        StoreFixture fx;
        fx.write("db.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Making db the current node makes it the server whose status the window updates.
        child<QTreeWidget>(window, "TreeViewRDP")
            ->setCurrentItem(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "db"));
        TQVRDElement* element = window.catalogue().Elements().FindByName(u"db"_s);
        const TOverviewModel& model = *child<TFrameOverview>(window, "FrameOverview")->OverviewModel;
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The time is set on the element directly, so the model learns of it only through
        // UpdateStatus.
        element->ConnectTime = u"00:00:42"_s;

        window.UpdateStatus();

        // Exactly one dataChanged is expected, and its top-left index must be db's row.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), model.Row(element));
        QCOMPARE(model.CellText(model.Row(element), TOverviewModel::ColConnectionTime), u"00:00:42"_s);
    }
};

// Makes main create the application and run the test slots. The moc include is needed because a
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestOverview)
#include "tst_overview.moc"
