// Folder commands and moving servers and folders by drag and drop in the server tree.
#include "Children.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "StoreFixture.h"
#include "app/TFormFolder.h"
#include "app/TFormMain.h"
#include "core/Catalogue.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "views/ServerTreePanel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// A dialog answer that checks the mode's prompt, remembers the offered name, enters a name and
// presses OK.
std::function<int(QDialog&)> Enter(const QString& name, QString* offered = nullptr, bool rootFolder = false)
{
    // The lambda treats the dialog as a TFormFolder, so it only fits answers to the folder dialog.
    // It reports Accepted only while OK is enabled after the name and root-folder tick are set, so
    // a name that disables OK comes back as Rejected, just as a cancel would.
    return [=](QDialog& dialog) {
        auto& form = static_cast<TFormFolder&>(dialog);
        if (offered)
            *offered = form.EditName->text();
        form.EditName->setText(name);
        form.CheckBoxRootFolder->setChecked(rootFolder);
        return form.BitBtnOK->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

} // namespace

class TestFolders : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs init and cleanup around every test function and every data row, so each row gets
    // its own StoreFixture and sees none of the files an earlier row wrote.
    void init() { fx = std::make_unique<StoreFixture>(); }
    void cleanup() { fx.reset(); }

    void addFolder_data()
    {
        // A path is a chain of node captions joined by slashes, as StoreFixture::node takes it,
        // for example "Customers/web".
        QTest::addColumn<QString>("selected"); // node path, empty for none
        QTest::addColumn<bool>("rootFolder");
        QTest::addColumn<QString>("created");
        // The selection decides the parent. With no selection or a top-level server the folder
        // goes in the root, beside a server it goes into that server's folder, and with a folder
        // selected it goes inside it. A ticked root-folder box overrides the selection.
        QTest::newRow("nothing selected: in the root") << "" << false << "Berlin";
        QTest::newRow("server in Customers: beside it") << "Customers/web" << false << "Customers/Berlin";
        QTest::newRow("folder selected: inside it") << "Customers" << false << "Customers/Berlin";
        QTest::newRow("create root folder ticked") << "Customers/web" << true << "Berlin";
        QTest::newRow("top-level server: in the root") << "top" << false << "Berlin";
    }
    void addFolder()
    {
        QFETCH(QString, selected);
        QFETCH(bool, rootFolder);
        QFETCH(QString, created);
        fx->write("Customers/web.rdp");
        fx->write("top.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        // An empty path sets a null current item, so the command runs with nothing selected.
        child<QTreeWidget>(window, "TreeViewRDP")
            ->setCurrentItem(selected.isEmpty()
                                 ? nullptr
                                 : StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), selected));
        // One scripted answer for the single folder dialog that Add opens.
        prompts.dialogAnswers = {Enter("Berlin", nullptr, rootFolder)};

        child<QAction>(window, "acGroupAdd")->trigger();

        // The dialog is still a child of the window after it closes, so its mode and prompt can be
        // read once the command is done.
        QCOMPARE(child<TFormFolder>(window, "FormFolder")->CurrentMode(), TFormFolder::Mode::Add);
        QCOMPARE(child<TFormFolder>(window, "FormFolder")->LabelInfo->text(),
                 QString("Enter new Folder name"));
        QVERIFY(QFileInfo(fx->path(created)).isDir());
        // filter keeps every listed entry that contains "Berlin". A count of one means a single
        // new folder, for example "Customers/Berlin/" and nothing at the root as well.
        QCOMPARE(fx->disk().filter("Berlin").size(), 1);
        // The node is found by its path only if the tree was rebuilt after the folder was made.
        QVERIFY(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), created)); // refreshed
        QVERIFY(prompts.messages().isEmpty());
    }

    void addFolderThatExistsIsReportedWithoutRefresh()
    {
        // A file inside Berlin makes the folder already exist, with content, before the window
        // loads.
        fx->write("Berlin/keep.txt", "x");
        fx->write("web.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        child<QTreeWidget>(window, "TreeViewRDP")->setCurrentItem(nullptr);
        // web.rdp leaves the disk but its node stays in the tree. Finding "web" at the end
        // therefore shows that the failed add did not rebuild the tree.
        QVERIFY(QFile::remove(fx->path("web.rdp"))); // a refresh would drop its node
        prompts.dialogAnswers = {Enter("Berlin")};

        child<QAction>(window, "acGroupAdd")->trigger();

        QCOMPARE(prompts.messages().size(), 1);
        const auto error = prompts.messages().first();
        QCOMPARE(error.icon, Prompts::Icon::Error);
        QVERIFY2(error.text.contains(fx->path("Berlin")), qPrintable(error.text));
        QVERIFY(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "web"));
        // Entries are relative paths, sorted, with a trailing slash for folders. This exact list
        // shows nothing was made or removed.
        QCOMPARE(fx->disk(), QStringList({"Berlin/", "Berlin/keep.txt"}));
    }

    // A name is one folder: it never reaches outside the folder it is made or renamed in.
    void namesThatWouldLeaveTheFolderAreRefused_data()
    {
        // Each row is a name that would climb out of the folder, nest a second level, or carry
        // line breaks into the name.
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "..";
        QTest::newRow("up and over") << "../outside";
        QTest::newRow("nested") << "a/b";
        QTest::newRow("line breaks") << "p\n[SERVER TASKS]\nPing=xterm";
    }
    void namesThatWouldLeaveTheFolderAreRefused()
    {
        QFETCH(QString, name);
        fx->write("Customers/web.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        const QStringList before = fx->disk();
        child<QTreeWidget>(window, "TreeViewRDP")
            ->setCurrentItem(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "Customers"));
        // Two answers: the first goes to Add and the second to Rename, both on the selected
        // Customers folder. Each refusal gives one message, hence two.
        prompts.dialogAnswers = {Enter(name), Enter(name)};
        child<QAction>(window, "acGroupAdd")->trigger();
        child<QAction>(window, "acGroupRen")->trigger();
        QCOMPARE(prompts.messages().size(), 2);
        QVERIFY(prompts.messages().first().text.contains("is not a valid folder name"));
        // The listing is compared with the snapshot taken before either command. The next check
        // looks for a folder one level above the store, where "../outside" would have landed.
        QCOMPARE(fx->disk(), before);
        QVERIFY(!QFileInfo::exists(fx->path("../outside")));
    }

    void addFolderCancelledDoesNothing()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        // With no selection and no scripted answer, neither a folder nor a message appears.
        child<QAction>(window, "acGroupAdd")->trigger(); // the script cancels
        QCOMPARE(fx->disk(), QStringList());
        QVERIFY(prompts.messages().isEmpty());
    }

    void renameOffersTheRealName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("renamed");
        // Rows: a caption that gains a count suffix once counting is on, and a folder whose own
        // name holds parentheses. Either one breaks any reading of the name from the caption text.
        QTest::newRow("caption with count") << "Customers"
                                            << "Clients";
        QTest::newRow("name holding a bracket") << "Web (old)"
                                                << "Web (new)";
    }
    void renameOffersTheRealName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, renamed);
        fx->write(folder + "/a.rdp");
        fx->write(folder + "/b.rdp");
        // Sub, a and b are three child nodes, hence the " (3)" in the caption checked next.
        fx->mkdir(folder + "/Sub");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        child<QCheckBox>(window, "CheckBoxFolderCount")->setChecked(true);
        QTreeWidgetItem* node = StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), folder);
        QCOMPARE(node->text(0), folder + " (3)");
        child<QTreeWidget>(window, "TreeViewRDP")->setCurrentItem(node);
        QString offered;
        prompts.dialogAnswers = {Enter(renamed, &offered)};

        child<QAction>(window, "acGroupRen")->trigger();

        // Enter recorded the edit text as the dialog opened, before writing the new name over it.
        QCOMPARE(offered, folder);
        QCOMPARE(child<TFormFolder>(window, "FormFolder")->CurrentMode(), TFormFolder::Mode::Rename);
        QCOMPARE(child<TFormFolder>(window, "FormFolder")->LabelInfo->text(), QString("Rename your Folder"));
        QCOMPARE(fx->disk(),
                 QStringList({renamed + "/", renamed + "/Sub/", renamed + "/a.rdp", renamed + "/b.rdp"}));
        // Outline format: a caption, then its children in braces, separated by semicolons. The
        // empty Sub still shows its own "(0)" count.
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")),
                 renamed + " (3){Sub (0){};a;b}");
        QVERIFY(prompts.messages().isEmpty());
        // The elements follow the files: none is left behind for the old paths.
        QCOMPARE(window.catalogue().Elements().Count(), 2);
        QVERIFY(window.catalogue().Elements().FindByFileName(fx->path(renamed + "/a.rdp")));
    }

    void renameOntoAnExistingFolderIsRefused()
    {
        fx->write("Customers/a.rdp");
        fx->write("Clients/b.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        const QStringList before = fx->disk();

        // Clients already exists, so the rename would have to replace it.
        renameFolder(window, prompts, "Customers", "Clients");

        QCOMPARE(fx->disk(), before);
        QCOMPARE(prompts.messages().size(), 1);
        const auto error = prompts.messages().first();
        QCOMPARE(error.icon, Prompts::Icon::Error);
        // The error names both the folder being renamed and the path that blocks it.
        QVERIFY2(error.text.contains(fx->path("Customers")), qPrintable(error.text));
        QVERIFY2(error.text.contains(QString("\"%1\" is in the way").arg(fx->path("Clients"))),
                 qPrintable(error.text));
    }

    // OK on the name as it was: no move of the folder onto itself, and so no error.
    void renameToTheSameNameDoesNothing()
    {
        fx->write("Customers/a.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        const QStringList before = fx->disk();

        renameFolder(window, prompts, "Customers", "Customers");

        QCOMPARE(fx->disk(), before);
        QVERIFY(prompts.messages().isEmpty());
        // The tree still holds the one folder with its one server.
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")), QString("Customers{a}"));
    }

    void deleteEmptyFolder()
    {
        fx->mkdir("Empty");
        fx->write("Full/a.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Offered only for a folder without child nodes.
        child<QTreeWidget>(window, "TreeViewRDP")
            ->setCurrentItem(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "Full"));
        // Full has a child node and a server is not a folder, so Delete stays disabled for both.
        // Only the empty folder enables it.
        QVERIFY(!child<QAction>(window, "acGroupDel")->isEnabled());
        child<QTreeWidget>(window, "TreeViewRDP")
            ->setCurrentItem(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "Full/a"));
        QVERIFY(!child<QAction>(window, "acGroupDel")->isEnabled());
        child<QTreeWidget>(window, "TreeViewRDP")
            ->setCurrentItem(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "Empty"));
        QVERIFY(child<QAction>(window, "acGroupDel")->isEnabled());
        QString offered;
        // In Delete mode the name field is read-only. Enter still sets the same text from code and
        // presses OK.
        prompts.dialogAnswers = {Enter("Empty", &offered)};

        child<QAction>(window, "acGroupDel")->trigger();

        QCOMPARE(offered, QString("Empty"));
        QCOMPARE(child<TFormFolder>(window, "FormFolder")->CurrentMode(), TFormFolder::Mode::Delete);
        QVERIFY(child<TFormFolder>(window, "FormFolder")->EditName->isReadOnly());
        // Empty is gone from the disk and from the tree, and Full with its server is untouched.
        QCOMPARE(fx->disk(), QStringList({"Full/", "Full/a.rdp"}));
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")), QString("Full{a}"));
        QVERIFY(prompts.messages().isEmpty());
    }

    void deleteFolderHoldingOtherFilesFails()
    {
        // Notes holds a file that is not a server, so removing the folder fails on disk.
        fx->write("Notes/readme.txt", "x");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        child<QTreeWidget>(window, "TreeViewRDP")
            ->setCurrentItem(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "Notes"));
        // The row count is read beforehand, so the check after the command shows exactly one new
        // log row.
        const int logRows = child<QTreeWidget>(window, "ListViewLog")->topLevelItemCount();
        prompts.dialogAnswers = {Enter("Notes")};

        child<QAction>(window, "acGroupDel")->trigger();

        const QString text = QString("Error remove folder \"%1\"").arg(fx->path("Notes"));
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.messages().first().text, text);
        QCOMPARE(prompts.messages().first().buttons, Prompts::Buttons(Prompts::Ok));
        QCOMPARE(child<QTreeWidget>(window, "ListViewLog")->topLevelItemCount(), logRows + 1);
        // New log rows go in at the top, so the newest row is item 0.
        QTreeWidgetItem* row = child<QTreeWidget>(window, "ListViewLog")->topLevelItem(0);
        QCOMPARE(row->text(1), QString());
        QCOMPARE(row->text(2), text);
        QCOMPARE(row->text(3), QString());
        // The icons are compared as 16-pixel images, since QIcon objects themselves cannot be
        // compared.
        QCOMPARE(row->icon(0).pixmap(16).toImage(), ImageLists::icon16(45).pixmap(16).toImage());
        QCOMPARE(fx->disk(), QStringList({"Notes/", "Notes/readme.txt"}));
    }

    void dragMoveAsksAndMovesOnYes()
    {
        fx->write("A/web.rdp");
        fx->mkdir("B");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        QTreeWidgetItem* web = StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "A/web");
        // Keeping the element pointer shows that the same object outlives the refusal and the
        // later move.
        TQVRDElement* moved = TreeNode::Element(web);
        child<QTreeWidget>(window, "TreeViewRDP")->setCurrentItem(web);

        // requestMoveTo takes only the drop target; the server that moves is the tree's current
        // item.
        prompts.buttonAnswers = {Prompts::No};
        window.findChild<ServerTreePanel*>()->requestMoveTo(
            StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "B"));

        QCOMPARE(prompts.messages().size(), 1);
        const auto question = prompts.messages().first();
        QCOMPARE(question.caption, QString("Confirm Move"));
        QCOMPARE(question.text, QString("Do you realy want to move \"/A/web\" to \"/B\"?"));
        QCOMPARE(question.icon, Prompts::Icon::Question);
        QCOMPARE(question.buttons, Prompts::Buttons(Prompts::Yes | Prompts::No));
        // After No, the disk and the node's element are exactly as before.
        QCOMPARE(fx->disk(), QStringList({"A/", "A/web.rdp", "B/"}));
        QCOMPARE(TreeNode::Element(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "A/web")),
                 moved);

        // The server is made current again before the second request, since the move takes its
        // source from the current item.
        child<QTreeWidget>(window, "TreeViewRDP")
            ->setCurrentItem(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "A/web"));
        // What the user made of the server moves with it: it stays the same server.
        window.catalogue().SetFavorites({{"web", fx->path("A/web.rdp")}});
        // A connect count and a favourite are set before the move. The checks afterwards show both
        // stay with the same element, and that the favourite's path now points into B.
        moved->ConnectCount = 3;
        prompts.buttonAnswers = {Prompts::Yes};
        window.findChild<ServerTreePanel*>()->requestMoveTo(
            StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "B"));

        QCOMPARE(prompts.messages().size(), 2);
        QCOMPARE(fx->disk(), QStringList({"A/", "B/", "B/web.rdp"}));
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")), QString("A{};B{web}"));
        // One element, the same pointer, found under the new path: the element was moved, not
        // rebuilt.
        QCOMPARE(window.catalogue().Elements().Count(), 1);
        QCOMPARE(window.catalogue().Elements().FindByFileName(fx->path("B/web.rdp")), moved);
        QCOMPARE(moved->ConnectCount, 3);
        QCOMPARE(window.catalogue().FavoritesToStore(),
                 QList<FavoriteEntry>({{"web", fx->path("B/web.rdp")}}));
    }

    void dragMoveOfAFolder()
    {
        fx->write("A/Inner/x.rdp");
        fx->mkdir("B");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        child<QCheckBox>(window, "CheckBoxFolderCount")->setChecked(true);
        // The favourite lies two levels inside the dragged folder, so its path is rewritten with
        // the folder, from A/Inner/x.rdp to B/Inner/x.rdp.
        window.catalogue().SetFavorites({{"x", fx->path("A/Inner/x.rdp")}});
        child<QTreeWidget>(window, "TreeViewRDP")
            ->setCurrentItem(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "A/Inner"));
        prompts.buttonAnswers = {Prompts::Yes};

        window.findChild<ServerTreePanel*>()->requestMoveTo(
            StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "B"));

        QCOMPARE(prompts.messages().first().text,
                 QString("Do you realy want to move \"/A/Inner\" to \"/B\"?"));
        QCOMPARE(fx->disk(), QStringList({"A/", "B/", "B/Inner/", "B/Inner/x.rdp"}));
        // The counts follow the move: A drops to 0, and B and Inner each show 1.
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")),
                 QString("A (0){};B (1){Inner (1){x}}"));
        QCOMPARE(window.catalogue().Elements().Count(), 1);
        QCOMPARE(window.catalogue().FavoritesToStore(),
                 QList<FavoriteEntry>({{"x", fx->path("B/Inner/x.rdp")}}));
    }

    void refusedMoveChangesNothing_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("named"); // path the error must name
        // Named is the path the error must mention: the clashing file in the target, the clashing
        // folder, or the dragged folder itself when the target lies inside it.
        QTest::newRow("server onto a folder holding its file name") << "A/web"
                                                                    << "B"
                                                                    << "B/web.rdp";
        QTest::newRow("folder onto a folder holding its name") << "A/Inner"
                                                               << "B"
                                                               << "B/Inner";
        QTest::newRow("folder into its own sub-folder") << "A"
                                                        << "A/Inner"
                                                        << "A";
    }
    void refusedMoveChangesNothing()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QString, named);
        // The two web.rdp files get different contents, so the end of the test can prove B's copy
        // was not overwritten.
        fx->write("A/web.rdp", "full address:s:a.lan\r\n");
        fx->write("A/Inner/x.rdp");
        fx->write("B/web.rdp", "full address:s:b.lan\r\n");
        fx->write("B/Inner/y.rdp");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        // The tree outline and the disk listing are taken before the move, so both can be compared
        // afterwards.
        const QString outline = StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP"));
        const QStringList disk = fx->disk();
        child<QTreeWidget>(window, "TreeViewRDP")
            ->setCurrentItem(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), dragged));
        prompts.buttonAnswers = {Prompts::Yes};

        window.findChild<ServerTreePanel*>()->requestMoveTo(
            StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), target));

        // Two messages: the confirmation, answered Yes, then the error.
        QCOMPARE(prompts.messages().size(), 2);
        const QString error = prompts.messages().last().text;
        QVERIFY2(error.startsWith("Error moving file!"), qPrintable(error));
        QVERIFY2(error.contains('"' + fx->path(named) + '"'), qPrintable(error));
        QCOMPARE(fx->disk(), disk);
        QCOMPARE(StoreFixture::outline(child<QTreeWidget>(window, "TreeViewRDP")), outline);
        // B/web.rdp must still hold b.lan, so a replaced file is caught even though the disk
        // listing would look the same.
        QFile kept(fx->path("B/web.rdp"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("full address:s:b.lan\r\n"));
    }

private:
    // Selects the folder and renames it through the command, the dialog answering name.
    static void renameFolder(TFormMain& window, ScriptedPrompts& prompts, const QString& folder,
                             const QString& name)
    {
        // Selects the folder, scripts one answer for the dialog that opens, then triggers Rename.
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        tree->setCurrentItem(StoreFixture::node(tree, folder));
        prompts.dialogAnswers = {Enter(name)};
        child<QAction>(window, "acGroupRen")->trigger();
    }

    // Made again by init and released by cleanup for each test and row.
    std::unique_ptr<StoreFixture> fx;
};

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
