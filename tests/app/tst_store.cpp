// The connection store: scanning the root folder into the server tree and the element list,
// refreshing it, and the tree's keys and mouse.
#include "Children.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "StoreFixture.h"
#include "Unprivileged.h"
#include "app/TFormMain.h"
#include "app/TreeNode.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "views/ServerTreePanel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTreeView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// The log row whose message starts with the given text; nullptr when there is none.
QTreeWidgetItem* LogRow(const QTreeWidget* log, const QString& messageStart)
{
    // Only top-level rows are searched, column 2 is matched by prefix, and the first match wins.
    for (int i = 0; i < log->topLevelItemCount(); ++i)
        if (log->topLevelItem(i)->text(2).startsWith(messageStart))
            return log->topLevelItem(i);
    return nullptr;
}

} // namespace

class TestStore : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh StoreFixture, which cleanup drops after the test's own window is
    // gone.
    void init() { fx = std::make_unique<StoreFixture>(); }
    void cleanup() { fx.reset(); }

    void scanBuildsTheTreeFoldersFirstEachGroupByName()
    {
        fx->write("Zeta.rdp");
        fx->write("alpha.rdp");
        fx->write("Beta.rdp");
        fx->write("web.lan.rdp");
        fx->write("Legacy.RDP");
        fx->write("Customers/b.rdp");
        fx->write("Customers/a.rdp");
        fx->mkdir("Customers/Sub");
        fx->mkdir("berlin");
        fx->mkdir("Zoo");
        fx->write(".ops/jump.rdp");
        fx->write("Docs/readme.txt", "not a server");
        fx->write("Docs/web.rdp.bak");
        // A pipe would block the reading for good: only regular files are servers.
        QCOMPARE(::mkfifo(QFile::encodeName(fx->path("Docs/pipe.rdp")).constData(), 0600), 0);
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);

        // Folders come first, then servers, each group sorted without regard to case (berlin
        // before Customers before Docs before Zoo, alpha before Beta). ".ops" is listed and
        // entered, "Legacy.RDP" counts despite the upper-case extension, "web.lan.rdp" loses only
        // its last extension, and Docs shows empty because a .txt, a .bak and a pipe are not
        // servers.
        QCOMPARE(
            StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")),
            QString(".ops{jump};berlin{};Customers{Sub{};a;b};Docs{};Zoo{};alpha;Beta;Legacy;web.lan;Zeta"));
        // Eight elements: jump, a, b, alpha, Beta, Legacy, web.lan and Zeta.
        QCOMPARE(window.catalogue().Elements().Count(), 8);
        QTreeWidgetItem* server =
            StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "Customers/a");
        QVERIFY(server);
        QVERIFY(!TreeNode::IsFolder(server));
        QCOMPARE(TreeNode::Element(server)->FileName, fx->path("Customers/a.rdp"));
        // A server and a folder show different image pairs: 0 and 4 for the server, 6 and 7 for
        // the folder.
        QVERIFY(StoreFixture::showsImages(server, 0, 4));
        QTreeWidgetItem* folder = StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "Customers");
        QVERIFY(TreeNode::IsFolder(folder));
        QVERIFY(StoreFixture::showsImages(folder, 6, 7));
        QVERIFY(prompts.messages().isEmpty());
    }

    // Dragging a server out of the tree carries no pointer, and the favourites list takes no drop
    // it could not handle (dropping a tree node there used to crash the program).
    void draggedServersCarryNoPointer()
    {
        fx->write("Customers/a.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        QTreeWidget* tree = child<QTreeWidget>(window, "TreeViewRDP");
        QTreeWidgetItem* server = StoreFixture::node(tree, "Customers/a");
        QVERIFY(server);
        // From here on, any Qt warning mentioning QVariant fails the test, so item data that the
        // model cannot stream into the mime data is caught.
        QTest::failOnWarning(QRegularExpression("QVariant"));
        // Row 0 under top-level row 0 is Customers/a, the only server.
        const QModelIndex index = tree->model()->index(0, 0, tree->model()->index(0, 0));
        std::unique_ptr<QMimeData> data(tree->model()->mimeData({index}));
        QVERIFY(data);
        QStandardItemModel scratch;
        // The payload decodes into a plain QStandardItemModel as an ordinary item captioned "a".
        QVERIFY(scratch.dropMimeData(data.get(), Qt::CopyAction, 0, 0, {}));
        QCOMPARE(scratch.item(0)->text(), QString("a"));
        QVERIFY(!child<QTreeView>(window, "ListViewFav")->acceptDrops());
        QCOMPARE(child<QTreeView>(window, "ListViewFav")->dragDropMode(), QAbstractItemView::NoDragDrop);
        // Dragging leaves the node's element and its file name untouched.
        QCOMPARE(TreeNode::Element(server)->FileName, fx->path("Customers/a.rdp"));
    }

    // A linked folder that leads back up is shown but never entered, so the scan ends.
    void linkLoopsEndTheScan()
    {
        fx->write("Team/web.rdp");
        // "again" leads back to Team itself and "root" to the store root; both show as empty
        // folders, while web is still read once.
        QVERIFY(QFile::link(fx->path("Team"), fx->path("Team/again")));
        QVERIFY(QFile::link(fx->path(""), fx->path("Team/root")));
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")),
                 QString("Team{again{};root{};web}"));
    }

    // A link to "/" is never entered, and each linked folder at most once per scan: two folders
    // linking to each other (twice) end, with every server shown.
    void linksToTheTopAndCyclesEnd()
    {
        fx->write("A/web1.rdp");
        fx->write("B/web2.rdp");
        fx->mkdir("Team");
        QVERIFY(QFile::link("/", fx->path("Team/slash")));
        QVERIFY(QFile::link(fx->path("B"), fx->path("A/toB")));
        QVERIFY(QFile::link(fx->path("B"), fx->path("A/toB2")));
        QVERIFY(QFile::link(fx->path("A"), fx->path("B/toA")));
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        // A/toB enters B for the first time, and inside it B/toA enters A once; below that, toB
        // and toB2 lead to B, which was already entered, so they stay empty. Back in A, toB2 stays
        // empty for the same reason, as does B/toA in the real B. Team/slash leads to "/", which
        // is never entered.
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")),
                 QString("A{toB{toA{toB{};toB2{};web1};web2};toB2{};web1};B{toA{};web2};Team{slash{}}"));
        // web1 appears at A/web1 and A/toB/toA/web1, and web2 at A/toB/web2 and B/web2, which
        // makes four elements.
        QCOMPARE(window.catalogue().Elements().Count(), 4); // one per path shown
    }

    void folderCaptionsCarryCountsWhilePathsKeepRealNames()
    {
        fx->write("Customers/a.rdp");
        fx->write("Customers/b.rdp");
        fx->mkdir("Customers/Sub");
        fx->write("Web (old)/w.rdp");
        fx->write("top.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        const QString plain = "Customers{Sub{};a;b};Web (old){w};top";
        // The count covers folders as well as servers, so Customers has Sub plus a and b, which
        // gives 3. The suffix goes after the caption even when the caption already ends in
        // parentheses.
        const QString counted = "Customers (3){Sub (0){};a;b};Web (old) (1){w};top";
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")), plain);

        child<QCheckBox>(window, "CheckBoxFolderCount")->setChecked(true);
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")), counted);
        child<QAction>(window, "acReadConnections")->trigger();
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")),
                 counted); // one suffix, not two

        QTreeWidgetItem* web = StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "Web (old)/w");
        QVERIFY(web);
        // Paths use the real folder name, without the count, and start with a slash.
        QCOMPARE(TreeNode::Path(web), QString("/Web (old)/w"));
        const ServerTreePanel& tree = *window.findChild<ServerTreePanel*>();
        // For a server, folderOf gives the folder that holds it on disk; for a folder it gives
        // that folder itself. A top-level server and null both give the store root.
        QCOMPARE(tree.folderOf(web), fx->path("Web (old)"));
        QCOMPARE(tree.folderOf(web->parent()), fx->path("Web (old)"));
        QCOMPARE(tree.folderOf(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "top")),
                 fx->root());
        QCOMPARE(tree.folderOf(nullptr), fx->root());
        QCOMPARE(TreeNode::Path(nullptr), QString());

        child<QCheckBox>(window, "CheckBoxFolderCount")->setChecked(false);
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")), plain);
    }

    void unreadableFileIsLeftOutAndLoggedWhileTheRestLoads()
    {
        fx->write("good.rdp");
        // "abc" is not an integer port, so this file fails to read while its neighbours load.
        fx->write("Customers/bad.rdp", "full address:s:bad.lan\r\nserver port:i:abc\r\n");
        fx->write("Customers/ok.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);

        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")),
                 QString("Customers{ok};good"));
        QCOMPARE(window.catalogue().Elements().Count(), 2);
        QVERIFY(!window.catalogue().Elements().FindByFileName(fx->path("Customers/bad.rdp")));
        QTreeWidgetItem* row = LogRow(child<QTreeWidget>(window, "ListViewLog"), "Error reading");
        QVERIFY(row);
        // Column 1 stays empty, column 2 names the file, column 3 carries the parser's reason, and
        // the icon is image 45.
        QCOMPARE(row->text(1), QString());
        QCOMPARE(row->text(2), QString("Error reading \"%1\"").arg(fx->path("Customers/bad.rdp")));
        QVERIFY2(row->text(3).contains("not a valid integer"), qPrintable(row->text(3)));
        QCOMPARE(row->icon(0).pixmap(16).toImage(), ImageLists::icon16(45).pixmap(16).toImage());
        QVERIFY(window.Initialized); // the rest of the start-up ran
        QVERIFY(LogRow(child<QTreeWidget>(window, "ListViewLog"), "Application Start"));
        QVERIFY(prompts.messages().isEmpty());

        // Once mended, the next refresh takes the file in.
        fx->write("Customers/bad.rdp", "full address:s:bad.lan\r\nserver port:i:3390\r\n");
        // Once the port is valid, a plain refresh adds bad next to ok, in name order.
        child<QAction>(window, "acReadConnections")->trigger();
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")),
                 QString("Customers{bad;ok};good"));
        QCOMPARE(window.catalogue().Elements().Count(), 3);
    }

    // A folder that cannot be listed shows empty with a log row that says why; the rest loads.
    void unlistableFolderIsLogged()
    {
        fx->write("Locked/hidden.rdp");
        fx->write("Open/web.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        // Before the permissions change, the first scan logs no read error.
        QVERIFY(!LogRow(child<QTreeWidget>(window, "ListViewLog"), "Error reading"));
        // Root reads any folder: the refresh runs as a plain user, who needs a way to the root.
        for (const QString& folder : {fx->startDir(), fx->root(), fx->path("Open")})
            QVERIFY(QFile::setPermissions(folder,
                                          QFile::permissions(folder) | QFile::ExeOther | QFile::ReadOther));
        // Locked loses every permission, so a plain user cannot list it.
        QVERIFY(QFile::setPermissions(fx->path("Locked"), {}));
        {
            // The refresh runs as a plain user only within this block.
            Unprivileged user;
            QVERIFY(user.active());
            child<QAction>(window, "acReadConnections")->trigger();
        }
        // Owner rights come back before the checks.
        QVERIFY(QFile::setPermissions(fx->path("Locked"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")),
                 QString("Locked{};Open{web}"));
        QTreeWidgetItem* row = LogRow(child<QTreeWidget>(window, "ListViewLog"), "Error reading");
        QVERIFY(row);
        QCOMPARE(row->text(2), QString("Error reading \"%1\"").arg(fx->path("Locked")));
        // The reason is the system's own text for EACCES.
        QVERIFY2(row->text(3).contains(QString::fromLocal8Bit(std::strerror(EACCES))),
                 qPrintable(row->text(3)));
        QVERIFY(prompts.messages().isEmpty());
    }

    void refreshKeepsElementsAndAddsNewOnes()
    {
        fx->write("A/one.rdp");
        fx->write("two.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        TQVRDElement* one = window.catalogue().Elements().FindByFileName(fx->path("A/one.rdp"));
        TQVRDElement* two = window.catalogue().Elements().FindByFileName(fx->path("two.rdp"));
        QVERIFY(one && two);
        // A changed ConnectCount shows whether the refresh kept the same element object or made a
        // new one.
        one->ConnectCount = 7;

        fx->write("A/three.rdp");
        child<QAction>(window, "acReadConnections")->trigger();

        QCOMPARE(window.catalogue().Elements().Count(), 3);
        QCOMPARE(window.catalogue().Elements().FindByFileName(fx->path("A/one.rdp")), one);
        QCOMPARE(window.catalogue().Elements().FindByFileName(fx->path("two.rdp")), two);
        QCOMPARE(one->ConnectCount, 7);
        QCOMPARE(TreeNode::Element(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "A/one")),
                 one);
        QVERIFY(TreeNode::Element(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "A/three")));
    }

    void refreshKeepsTheSelectionByPosition_data()
    {
        QTest::addColumn<int>("selectedBefore");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("selectedAfter"); // path of the node, empty for none

        // Walk order: A(0) A/a1(1) A/a2(2) B(3) B/b1(4) c(5) d(6)
        QTest::newRow("same position") << 4 << QStringList{} << "B/b1";
        // Without A/a1 the walk is A(0) A/a2(1) B(2) B/b1(3) c(4) d(5), so position 4 is now c.
        QTest::newRow("same position, other node") << 4 << QStringList{"A/a1.rdp"} << "c";
        // Without c and d only five nodes remain, so position 6 is past the end and the last node,
        // B/b1, is chosen.
        QTest::newRow("fewer nodes: the last") << 6 << QStringList{"c.rdp", "d.rdp"} << "B/b1";
        // With -1 nothing is selected before, and nothing may be selected after.
        QTest::newRow("nothing stays nothing") << -1 << QStringList{} << "";
    }
    void refreshKeepsTheSelectionByPosition()
    {
        QFETCH(int, selectedBefore);
        QFETCH(QStringList, removed);
        QFETCH(QString, selectedAfter);
        for (const char* file : {"A/a1.rdp", "A/a2.rdp", "B/b1.rdp", "c.rdp", "d.rdp"})
            fx->write(file);
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTreeWidgetItem* before = nullptr;
        int index = 0;
        // The walk is pre-order, and a negative position skips it entirely.
        for (QTreeWidgetItemIterator it(child<QTreeWidget>(window, "TreeViewRDP"));
             *it && selectedBefore >= 0; ++it, ++index)
            if (index == selectedBefore)
                before = *it;
        // Checks that the wanted position existed in the walk.
        QCOMPARE(before != nullptr, selectedBefore >= 0);
        child<QTreeWidget>(window, "TreeViewRDP")->setCurrentItem(before);
        for (const QString& file : removed)
            QVERIFY(QFile::remove(fx->path(file)));

        child<QAction>(window, "acReadConnections")->trigger();

        QTreeWidgetItem* current = child<QTreeWidget>(window, "TreeViewRDP")->currentItem();
        if (selectedAfter.isEmpty()) {
            QVERIFY(!current);
            return;
        }
        QCOMPARE(current, StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), selectedAfter));
        // The selection handler ran for the new node.
        QCOMPARE(child<QLabel>(window, "StatusBarPanel1")->text(), TreeNode::Element(current)->FileName);
    }

    void openSessionShowsConnectedAfterRefresh()
    {
        fx->write("open.rdp");
        fx->write("idle.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        TQVRDElement* open = window.catalogue().Elements().FindByFileName(fx->path("open.rdp"));
        // With the element marked connected, the refreshed node must show image pair 12 and 12,
        // while the idle server keeps 0 and 4.
        open->Connected = true;

        child<QAction>(window, "acReadConnections")->trigger();

        QTreeWidgetItem* node = StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "open");
        QCOMPARE(TreeNode::Element(node), open);
        QVERIFY(open->Connected);
        QVERIFY(StoreFixture::showsImages(node, 12, 12));
        QVERIFY(StoreFixture::showsImages(
            StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "idle"), 0, 4));
        // The flag is cleared before the window goes at the end of the test.
        open->Connected = false;
    }

    void vanishedFileDropsItsElementUnlessASessionIsOpen_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("connecting");
        QTest::addColumn<bool>("kept");
        // Only a connected or connecting element outlives its vanished file.
        QTest::newRow("idle: dropped") << false << false << false;
        QTest::newRow("connected: kept") << true << false << true;
        QTest::newRow("connecting: kept") << false << true << true;
    }
    void vanishedFileDropsItsElementUnlessASessionIsOpen()
    {
        QFETCH(bool, connected);
        QFETCH(bool, connecting);
        QFETCH(bool, kept);
        fx->write("A/gone.rdp");
        fx->write("stays.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        TQVRDElement* gone = window.catalogue().Elements().FindByFileName(fx->path("A/gone.rdp"));
        gone->Connected = connected;
        gone->Connecting = connecting;
        QVERIFY(QFile::remove(fx->path("A/gone.rdp")));

        child<QAction>(window, "acReadConnections")->trigger();

        // The file is gone from the tree in every row; only the element list depends on the
        // session.
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")), QString("A{};stays"));
        QCOMPARE(window.catalogue().Elements().FindByFileName(fx->path("A/gone.rdp")), kept ? gone : nullptr);
        QCOMPARE(window.catalogue().Elements().Count(), kept ? 2 : 1);
        // The flags are cleared so the kept element is no longer marked connected or connecting.
        if (kept)
            gone->Connected = gone->Connecting = false;
    }

    // A folder that cannot be read this time (here a link loop, which binds root as well) hides its
    // servers from the tree, but their elements, favourites and counts stay for the next refresh.
    void unreadableFolderKeepsItsElements()
    {
        fx->write("A/web.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        TQVRDElement* web = window.catalogue().Elements().FindByFileName(fx->path("A/web.rdp"));
        QVERIFY(web);
        web->ConnectCount = 4;
        // The real folder is moved aside and a link named A that points at itself takes its place,
        // so the refresh cannot read A.
        QVERIFY(QDir(fx->root()).rename("A", "A.away"));
        QVERIFY(QFile::link(fx->path("A"), fx->path("A")));

        child<QAction>(window, "acReadConnections")->trigger();
        // The element and its count survive the failed read.
        QCOMPARE(window.catalogue().Elements().FindByFileName(fx->path("A/web.rdp")), web);
        QCOMPARE(web->ConnectCount, 4);

        // With the folder back, the next refresh shows web again through the very same element.
        QVERIFY(QFile::remove(fx->path("A")));
        QVERIFY(QDir(fx->root()).rename("A.away", "A"));
        child<QAction>(window, "acReadConnections")->trigger();
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")), QString("A{web}"));
        QCOMPARE(window.catalogue().Elements().FindByFileName(fx->path("A/web.rdp")), web);
    }

    // A refresh reads a file changed outside the program again, keeping its element; an open
    // session keeps what it started with until it ends.
    void refreshReadsChangedFiles()
    {
        fx->write("web.rdp", "full address:s:old.lan\r\n");
        fx->write("db.rdp", "full address:s:db-old.lan\r\n");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        TQVRDElement* web = window.catalogue().Elements().FindByFileName(fx->path("web.rdp"));
        TQVRDElement* db = window.catalogue().Elements().FindByFileName(fx->path("db.rdp"));
        db->Connected = true;
        // Both files are rewritten after start, with db marked connected.
        fx->write("web.rdp", "full address:s:new.example.lan\r\n");
        fx->write("db.rdp", "full address:s:db-new.example.lan\r\n");

        child<QAction>(window, "acReadConnections")->trigger();
        QCOMPARE(window.catalogue().Elements().FindByFileName(fx->path("web.rdp")), web);
        // The refresh read web again into the same element, but db keeps the address its open
        // session started with.
        QCOMPARE(web->RDPFile->FullAddress, QString("new.example.lan"));
        QCOMPARE(db->RDPFile->FullAddress, QString("db-old.lan"));

        db->Connected = false;
        // Once db is no longer connected, the next refresh takes its new address.
        child<QAction>(window, "acReadConnections")->trigger();
        QCOMPARE(db->RDPFile->FullAddress, QString("db-new.example.lan"));
    }

    void treeKeysRunTheirActions_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("action");
        // Delete, with or without Shift, runs acServerDel; Insert, with or without Ctrl, runs
        // acServerAdd.
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "acServerDel";
        QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "acServerDel";
        QTest::newRow("Insert") << int(Qt::Key_Insert) << int(Qt::NoModifier) << "acServerAdd";
        QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier) << "acServerAdd";
        // Return and keypad Enter both connect, Alt+Return edits, and Ctrl+Return must trigger
        // none of the four actions.
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << "acServerConnect";
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "acServerConnect";
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << "acServerEdit";
        QTest::newRow("Ctrl+Enter: nothing") << int(Qt::Key_Return) << int(Qt::ControlModifier) << "";
    }
    void treeKeysRunTheirActions()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, action);
        fx->write("A/a.rdp");
        fx->write("srv.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        child<QTreeWidget>(window, "TreeViewRDP")
            ->setCurrentItem(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "srv"));

        // Only the routing is under test here: the commands themselves stay out.
        const QList<QAction*> actions = {
            child<QAction>(window, "acServerDel"), child<QAction>(window, "acServerAdd"),
            child<QAction>(window, "acServerConnect"), child<QAction>(window, "acServerEdit")};
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction* each : actions) {
            // Each action must be enabled with srv selected; otherwise a missing trigger could
            // come from a disabled action rather than from the key routing.
            QVERIFY2(each->isEnabled(), qPrintable(each->objectName()));
            // Every receiver of triggered is cut off so no command runs, while the spy still
            // records the emission.
            QObject::disconnect(each, &QAction::triggered, nullptr, nullptr);
            spies.push_back(std::make_unique<QSignalSpy>(each, &QAction::triggered));
        }

        QTest::keyClick(child<QTreeWidget>(window, "TreeViewRDP"), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));

        // Exactly the named action fired once and all others not at all; with an empty name, none
        // fired.
        for (size_t i = 0; i < spies.size(); ++i)
            QCOMPARE(spies[i]->count(), actions[i]->objectName() == action ? 1 : 0);
    }

    void anyMousePressSelectsTheNodeUnderIt()
    {
        fx->write("A/a.rdp");
        fx->write("srv.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeWidget* tree = child<QTreeWidget>(window, "TreeViewRDP");
        QTreeWidgetItem* server = StoreFixture::node(tree, "srv");
        // srv must not already be current, so the press has to change the selection.
        QVERIFY(tree->currentItem() != server);

        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(server).center());
        QCOMPARE(tree->currentItem(), server);
        // The status bar shows the file name, proof that the selection handler ran for the
        // right-clicked node.
        QCOMPARE(child<QLabel>(window, "StatusBarPanel1")->text(), fx->path("srv.rdp"));

        // A point two pixels above the viewport's bottom lies below the few rows; the check
        // confirms that no item is there.
        const QPoint blank(tree->viewport()->width() / 2, tree->viewport()->height() - 2);
        QVERIFY(!tree->itemAt(blank));
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, blank);
        // A right press on empty space clears the current node.
        QVERIFY(!tree->currentItem());
    }

private:
    std::unique_ptr<StoreFixture> fx;
};

QTEST_MAIN(TestStore)
#include "tst_store.moc"
