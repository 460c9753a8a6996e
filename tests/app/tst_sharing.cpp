// A catalogue shared with colleagues: what they change below the root shows up in the window on
// its own, keeping selection, open folders, scroll place and open sessions; a save merges onto
// their change and asks only about a key both changed; per-user lists name servers below the root.
#include "Children.h"
#include "FakeRdpClientControl.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "StoreFixture.h"
#include "TestFiles.h"
#include "app/TFormMain.h"
#include "app/SessionTabs.h"
#include "core/Catalogue.h"
#include "core/CatalogueWatcher.h"
#include "core/FileOps.h"
#include "core/SingleInstance.h"
#include "core/TIniFile.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <thread>

namespace {

// A colleague's program, on a thread of its own while the window's loop runs.
void colleague(const std::function<void()>& change)
{
    // The change runs on a thread of its own, but join blocks until it is done, so every file
    // operation has finished before colleague returns; the window can learn of it only afterwards,
    // when the test next lets its event loop run, as the QTRY macros do.
    std::thread writer(change);
    writer.join();
}

// Returns the value of the first line in file that starts with key and a colon, taken as
// everything after the second colon: for "full address:s:web.lan" and key "full address" it gives
// "web.lan". A key not found gives "(none)", which fails any comparison with a real value.
QString Field(const QString& file, const QString& key)
{
    // Lines are split on CRLF, as the fixture and the colleagues write them; a file with bare LF
    // endings would read as one line, and only its first key could be found.
    for (const QString& line : QString::fromUtf8(readBytes(file)).split("\r\n"))
        if (line.startsWith(key + ':'))
            return line.section(':', 2);
    return "(none)";
}

} // namespace

// Each test function and each data row gets the three-server store from init; tests that need the
// window call start() themselves, after putting any settings files or watcher hook in place, and
// cleanup tears everything down again.
class TestSharing : public QObject
{
    Q_OBJECT

private slots:
    // A new StoreFixture per row gives the starting outline Berlin{app};Customers{web};db that the
    // tests compare against.
    void init()
    {
        fx = std::make_unique<StoreFixture>();
        // Only web.rdp carries a username and a description; the merge rows change exactly these
        // keys.
        fx->write("Customers/web.rdp", "full address:s:web.lan\r\nusername:s:anna\r\ndescription:s:Web\r\n");
        fx->write("Berlin/app.rdp", "full address:s:app.lan\r\n");
        fx->write("db.rdp", "full address:s:db.lan\r\n");
    }
    void cleanup()
    {
        // The window goes first: start() built it on *prompts and on the factory of controls, so
        // those must outlive it, and the store fixture it reads is dropped last.
        window.reset();
        prompts.reset();
        controls.reset();
        fx.reset();
        // Remote rows install a predicate that answers true for every path and so make the watcher
        // poll; clearing it keeps the next test on the watcher's own choice.
        CatalogueWatcher::SetRemoteTest({});
    }

    // Each of the seven changes runs twice, once with the watcher polling and once notified,
    // giving fourteen rows named like "polled: server added". In the expected outlines folders
    // come before servers, a folder lists its children in braces, and servers appear by file name
    // without .rdp.
    void treeFollowsColleagues_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("outline");
        for (const bool remote : {false, true}) {
            const char* how = remote ? "polled" : "notified";
            // Names the row after the mode and the change and fills the remote column, returning
            // the row so that the change and outline columns can be streamed onto it.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", how, name) << remote;
            };
            row("server added") << "add Berlin/new.rdp"
                                << "Berlin{app;new};Customers{web};db";
            row("server edited") << "edit db.rdp"
                                 << "Berlin{app};Customers{web};db";
            row("server renamed") << "rename Berlin/app.rdp Berlin/app2.rdp"
                                  << "Berlin{app2};Customers{web};db";
            row("server deleted") << "delete db.rdp"
                                  << "Berlin{app};Customers{web}";
            row("folder added") << "mkdir Paris"
                                << "Berlin{app};Customers{web};Paris{};db";
            row("folder renamed") << "rename Berlin Bonn"
                                  << "Bonn{app};Customers{web};db";
            row("folder deleted") << "rmtree Berlin"
                                  << "Customers{web};db";
        }
    }
    void treeFollowsColleagues()
    {
        QFETCH(bool, remote);
        QFETCH(QString, change);
        QFETCH(QString, outline);
        // The predicate returns true for any path, which the checks below expect to switch the
        // watcher to polling.
        if (remote)
            CatalogueWatcher::SetRemoteTest([](const QString&) { return true; });
        // A one-second poll, read back below as 1000 ms, keeps the polled rows well inside the
        // 4000 ms wait.
        putStart("[MAIN]\nCataloguePollSeconds=1\n", "qvrd.ini");
        start();
        auto* watcher = window->findChild<CatalogueWatcher*>("CatalogueWatcher");
        QVERIFY(watcher);
        // The watcher starts after the window is up, so the test waits for it before checking its
        // mode.
        QTRY_VERIFY(watcher->Started());
        QCOMPARE(watcher->Polling(), remote);
        QCOMPARE(watcher->PollInterval(), 1000);
        QCOMPARE(StoreFixture::outline(tree), QString("Berlin{app};Customers{web};db"));

        // The user looks at Customers/web, with its session open and its folder open.
        TQVRDElement* web = window->catalogue().FindByFile(fx->path("Customers/web.rdp"));
        tree->setCurrentItem(StoreFixture::node(tree, "Customers/web"));
        StoreFixture::node(tree, "Customers")->setExpanded(true);
        // Connecting through the action opens a session for web through the fake control factory;
        // reporting it connected makes it the session that must survive the colleague's change.
        child<QAction>(*window, "acServerConnect")->trigger();
        QVERIFY(web->Connecting);
        controls->created.last()->reportConnected();
        QVERIFY(web->Connected);
        QSignalSpy passes(watcher, &CatalogueWatcher::passFinished);

        // The change text is a verb and a path below the root, with the target path as a third
        // word for rename; "rename Berlin Bonn" renames the whole folder.
        colleague([&] {
            const QStringList words = change.split(' ');
            const QString path = fx->path(words[1]);
            if (words[0] == "add")
                fx->write(words[1]);
            else if (words[0] == "edit")
                QVERIFY(FileOps::WriteAtomically(path, "full address:s:db2.lan\r\n"));
            else if (words[0] == "rename")
                QVERIFY(QDir().rename(path, fx->path(words[2])));
            else if (words[0] == "delete")
                QVERIFY(QFile::remove(path));
            else if (words[0] == "mkdir")
                fx->mkdir(words[1]);
            else if (words[0] == "rmtree")
                QVERIFY(QDir(path).removeRecursively());
        });
        // Within one poll (and its pass), or a notification.
        QTRY_COMPARE_WITH_TIMEOUT(StoreFixture::outline(tree), outline, 4000);
        // An edit leaves the outline as it was, so the wait above succeeds at once; this second
        // wait is what proves the edited file was read again, its address becoming db2.lan.
        if (change.startsWith("edit"))
            QTRY_COMPARE(window->catalogue().FindByFile(fx->path("db.rdp"))->RDPFile->FullAddress,
                         QString("db2.lan"));

        // The same item is still current and still holds the very element web, its folder is still
        // open, and the session page survives; a second entry in created would mean a new control
        // was made for the session.
        QCOMPARE(tree->currentItem(), StoreFixture::node(tree, "Customers/web"));
        QCOMPARE(TreeNode::Element(tree->currentItem()), web);
        QVERIFY(StoreFixture::node(tree, "Customers")->isExpanded());
        QVERIFY(web->Connected);
        QVERIFY(window->tabs().sessionPage(web));
        QCOMPARE(controls->created.size(), 1);
    }

    // A colleague's server added above the place the user scrolled to leaves the view where it was.
    void scrollPlaceStays()
    {
        // 150 servers, s000 to s149, padded to three digits so their names sort in number order,
        // make Many far taller than the view.
        for (int i = 0; i < 150; ++i)
            fx->write(QString("Many/s%1.rdp").arg(i, 3, 10, QChar('0')));
        start();
        QTRY_VERIFY(window->findChild<CatalogueWatcher*>("CatalogueWatcher")->Started());
        StoreFixture::node(tree, "Many")->setExpanded(true);
        // A 300 by 200 tree shows only a few rows of the open folder; the wait lets the layout
        // settle until the bar's maximum passes 100.
        tree->resize(300, 200);
        QScrollBar* bar = tree->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 100);
        // Halfway down, so place is more than 50 and far from the 0 that a reset of the view would
        // show.
        bar->setValue(bar->maximum() / 2);
        const int place = bar->value();
        colleague([&] { fx->write("Many/zz.rdp"); });
        // Waiting for the new node makes sure the tree has taken the change in before the bar
        // value is compared.
        QTRY_VERIFY_WITH_TIMEOUT(StoreFixture::node(tree, "Many/zz"), 4000);
        QCOMPARE(bar->value(), place);
        QVERIFY(StoreFixture::node(tree, "Many")->isExpanded());
    }

    // A save from the settings panel after a colleague saved the same server meanwhile: on a share
    // polled every 10 s the window has not seen it yet; on a watched folder it has, and the panel
    // keeps the edits not saved yet while the tree and overview follow.
    void saveMergesOntoColleaguesChange_data()
    {
        // seen picks whether the window is notified of the colleague's write before the save;
        // theirs is their whole file, answer the scripted reply to the conflict question, asked
        // the one question text expected, and the last two columns the values expected on disk.
        QTest::addColumn<bool>("seen");
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<QList<bool>>("answer");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("description");
        // Against the starting file (anna, Web) and the user's username carl: otherDescription
        // changes only the description, so nothing is asked and the result is carl with Theirs;
        // otherUser also changes the username to bert, so the question reads "username: carl |
        // bert", true keeps carl and false takes bert, and Theirs is taken either way.
        const QByteArray otherDescription =
            "full address:s:web.lan\r\nusername:s:anna\r\ndescription:s:Theirs\r\n";
        const QByteArray otherUser = "full address:s:web.lan\r\nusername:s:bert\r\ndescription:s:Theirs\r\n";
        for (const bool seen : {false, true}) {
            const QByteArray when = seen ? ", seen live" : "";
            QTest::newRow("different keys" + when) << seen << otherDescription << QList<bool>() << ""
                                                   << "carl"
                                                   << "Theirs";
            QTest::newRow("same key, keep mine" + when)
                << seen << otherUser << QList<bool>{true} << "username: carl | bert"
                << "carl"
                << "Theirs";
            QTest::newRow("same key, take theirs" + when)
                << seen << otherUser << QList<bool>{false} << "username: carl | bert"
                << "bert"
                << "Theirs";
        }
    }
    void saveMergesOntoColleaguesChange()
    {
        QFETCH(bool, seen);
        QFETCH(QByteArray, theirs);
        QFETCH(QList<bool>, answer);
        QFETCH(QString, asked);
        QFETCH(QString, username);
        QFETCH(QString, description);
        // Without the predicate the watcher is notified and sees the write before the save; with
        // it the watcher polls, and the save follows the write with no wait for a poll, so the
        // window merges onto a file it has not read yet.
        if (!seen)
            CatalogueWatcher::SetRemoteTest([](const QString&) { return true; });
        start();
        auto* watcher = child<CatalogueWatcher>(*window, "CatalogueWatcher");
        QTRY_VERIFY(watcher->Started());
        const QString file = fx->path("Customers/web.rdp");
        tree->setCurrentItem(StoreFixture::node(tree, "Customers/web"));
        // An edit typed in the panel and not saved yet.
        frame->EditUsername->setText("carl");
        // An edit elsewhere is read in place: the tree is not built again.
        tree->currentItem()->setData(0, Qt::UserRole + 77, "kept");
        QSignalSpy changes(watcher, &CatalogueWatcher::changed);
        colleague([&] { QVERIFY(FileOps::WriteAtomically(file, theirs)); });
        if (seen) {
            // changed firing and the description turning Theirs show that the window took the
            // colleague's file in, while the panel kept carl, the selection and the marker.
            QTRY_VERIFY(!changes.isEmpty());
            QTRY_COMPARE(window->catalogue().FindByFile(file)->RDPFile->Description, QString("Theirs"));
            QCOMPARE(frame->EditUsername->text(), QString("carl"));
            QCOMPARE(tree->currentItem(), StoreFixture::node(tree, "Customers/web"));
            QCOMPARE(tree->currentItem()->data(0, Qt::UserRole + 77).toString(), QString("kept"));
        }
        // A reply is scripted only for the rows that expect the username question.
        if (!answer.isEmpty())
            prompts->conflictAnswers = {answer};

        child<QPushButton>(*window, "BitBtnSaveConnSettings")->click();

        QStringList conflicts;
        // Only conflict records are gathered; each must carry the server's file path as its
        // caption, and the list must hold exactly the expected question or none at all.
        for (const ScriptedPrompts::Record& record : std::as_const(prompts->records))
            if (record.kind == "conflict") {
                QCOMPARE(record.caption, file);
                conflicts << record.text;
            }
        QCOMPARE(conflicts, asked.isEmpty() ? QStringList() : QStringList{asked});
        // No other message appears in any row, so the merge never ends in an error box.
        QVERIFY(prompts->messages().isEmpty());
        QCOMPARE(Field(file, "username"), username);
        QCOMPARE(Field(file, "description"), description);
        // The address, which neither side touched, comes through unchanged.
        QCOMPARE(Field(file, "full address"), QString("web.lan"));
        // The panel shows what was written, so a second save changes nothing.
        QTRY_COMPARE(frame->EditUsername->text(), username);
        QTRY_COMPARE(frame->EditDesc->text(), description);
    }

    // recreate scripts the answer to the deleted-file question: Yes writes the server again, No
    // leaves it gone.
    void saveOfDeletedServerAsks_data()
    {
        QTest::addColumn<bool>("recreate");
        QTest::newRow("written again") << true;
        QTest::newRow("left deleted") << false;
    }
    void saveOfDeletedServerAsks()
    {
        QFETCH(bool, recreate);
        // Polling, so the window has not seen the deletion when the save runs.
        CatalogueWatcher::SetRemoteTest([](const QString&) { return true; });
        start();
        const QString file = fx->path("db.rdp");
        tree->setCurrentItem(StoreFixture::node(tree, "db"));
        frame->EditUsername->setText("carl");
        colleague([&] { QVERIFY(QFile::remove(file)); });
        // The scripted button answer goes to the question the save raises on finding the file
        // gone.
        prompts->buttonAnswers = {recreate ? Prompts::Yes : Prompts::No};
        child<QPushButton>(*window, "BitBtnSaveConnSettings")->click();
        const QList<ScriptedPrompts::Record> messages = prompts->messages();
        QVERIFY(!messages.isEmpty());
        QVERIFY2(messages.first().text.contains("was deleted by someone else"),
                 qPrintable(messages.first().text));
        // The file exists afterwards only if the answer was Yes, and then it holds the unsaved
        // username.
        QCOMPARE(QFile::exists(file), recreate);
        if (recreate)
            QCOMPARE(Field(file, "username"), QString("carl"));
        else
            QCOMPARE(messages.size(), 2); // the refusal names the file
    }

    // A rename that a colleague's file got in the way of says so and shows that file; nothing is
    // replaced.
    void renameBeatenByColleague()
    {
        // Polling keeps the window unaware of dbnew.rdp when the rename is attempted.
        CatalogueWatcher::SetRemoteTest([](const QString&) { return true; });
        start();
        tree->setCurrentItem(StoreFixture::node(tree, "db"));
        colleague([&] { fx->write("dbnew.rdp", "full address:s:theirs.lan\r\n"); });
        // Renaming db to dbnew through the name field needs the very path the colleague has just
        // taken.
        frame->EditName->setText("dbnew");
        child<QPushButton>(*window, "BitBtnSaveConnSettings")->click();
        // Exactly one message, and both files keep their own addresses: neither was overwritten or
        // moved.
        QCOMPARE(prompts->messages().size(), 1);
        QVERIFY2(prompts->messages().first().text.contains("is in the way"),
                 qPrintable(prompts->messages().first().text));
        QCOMPARE(Field(fx->path("dbnew.rdp"), "full address"), QString("theirs.lan"));
        QCOMPARE(Field(fx->path("db.rdp"), "full address"), QString("db.lan"));
        // The colleague's file shows up in the tree while the selection stays on db.
        QTRY_COMPARE(StoreFixture::outline(tree), QString("Berlin{app};Customers{web};db;dbnew"));
        QCOMPARE(tree->currentItem(), StoreFixture::node(tree, "db"));
    }

    // Favourites, MRU counts and last-used files name servers below the root by their relative
    // path; the absolute paths older versions stored are read and written back relative.
    void listsNameServersBelowTheRoot()
    {
        const QString web = fx->path("Customers/web.rdp");
        // Favourites mix forms: web by absolute path below the root, app by relative path,
        // elsewhere by absolute path outside the root. MRU names web by the key "web" and app
        // relatively, and LAST USED lists web absolutely and db relatively.
        putStart("[FAVORITES]\nweb=" + web.toUtf8() +
                     "\napp=Berlin/app.rdp\nelsewhere=/srv/x.rdp\n"
                     "[MRU]\nweb=3\nBerlin/app.rdp=2\n"
                     "[LAST USED]\n1=" +
                     web.toUtf8() + "\n2=db.rdp\n",
                 "qvrd.ini");
        start();
        // Once read, entries below the root are held as absolute paths under it, the outside one
        // as given, and LastUsed likewise as absolute paths.
        QCOMPARE(window->catalogue().Favorites(),
                 (QList<FavoriteEntry>{
                     {"web", web}, {"app", fx->path("Berlin/app.rdp")}, {"elsewhere", "/srv/x.rdp"}}));
        QCOMPARE(window->catalogue().FindByFile(web)->ConnectCount, 3);
        QCOMPARE(window->catalogue().FindByFile(fx->path("Berlin/app.rdp"))->ConnectCount, 2);
        QCOMPARE(window->settings().LastUsed, QStringList({web, fx->path("db.rdp")}));
        // The ini is read only after the window is gone, so it holds what the window left there.
        window.reset();

        const TIniFile ini(fx->startDir() + "/qvrd.ini");
        // Both favourites below the root come back relative; the MRU keys are relative paths in
        // the order given, web first.
        QCOMPARE(ini.ReadString("FAVORITES", "web", {}), QString("Customers/web.rdp"));
        QCOMPARE(ini.ReadString("FAVORITES", "app", {}), QString("Berlin/app.rdp"));
        QCOMPARE(ini.ReadSection("MRU"), QStringList({"Customers/web.rdp", "Berlin/app.rdp"}));
        QCOMPARE(ini.ReadString("LAST USED", "1", {}), QString("Customers/web.rdp"));
        QCOMPARE(ini.ReadString("LAST USED", "2", {}), QString("db.rdp"));
    }

    // The same settings file read with the root mounted somewhere else finds the same servers.
    void listsFollowAMovedRoot()
    {
        // Entries written relative, in the form listsNameServersBelowTheRoot expects them to be
        // saved.
        putStart("[FAVORITES]\nweb=Customers/web.rdp\n[MRU]\nCustomers/web.rdp=4\n", "qvrd.ini");
        // The root folder moves to Moved inside the start folder, and qvrdps.ini points the root
        // folder field at that new place.
        QVERIFY(QDir().rename(fx->root(), fx->startDir() + "/Moved"));
        putStart("[FormMain.EditConnectionRootFolder: QLineEdit]\nText=" +
                     (fx->startDir() + "/Moved").toUtf8() + "\n",
                 "qvrdps.ini");
        start();
        const QString web = fx->startDir() + "/Moved/Customers/web.rdp";
        // The relative favourite and the MRU count both resolve against the new root.
        QCOMPARE(window->catalogue().Favorites(), (QList<FavoriteEntry>{{"web", web}}));
        QCOMPARE(window->catalogue().FindByFile(web)->ConnectCount, 4);
    }

    // Two starts of the program on one start folder: the second brings the first one's window to
    // the front and ends, so only one window writes the folder's settings.
    void secondStartActivatesTheRunningWindow()
    {
        // runtime becomes the child processes' XDG_RUNTIME_DIR; Qt checks that this folder is
        // readable, writable and searchable by its owner only, hence the permissions.
        QTemporaryDir dir, runtime;
        QVERIFY(
            QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // A copy of the program in dir makes dir its start folder, where qvrd.ini is expected
        // after the first start closes.
        const QString program = dir.filePath("DIZovudiDaraved");
        QVERIFY(QFile::copy(DIZO_PROGRAM, program));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        QProcess first, second;
        for (QProcess* process : {&first, &second})
            process->setProcessEnvironment(env);
        // The first start's errors pass through to the test's own output; the second start's are
        // kept, so the reason it ends can be read.
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // Ready once it listens (the socket is made while the window is made).
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString socket = SingleInstance::ServerName(dir.path());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(socket).exists(), 30000);

        second.start(program, {});
        // The second start has to end on its own, normally and with code 0, saying it already
        // runs, while the first keeps running.
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.readAllStandardError().contains("already runs"), "the second start says why it ends");
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate(); // SIGTERM: the window closes the normal way and saves
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        // After the first start closes, its settings are written and its socket is gone.
        QVERIFY(QFile::exists(dir.filePath("qvrd.ini")));
        QVERIFY(!QFileInfo(socket).exists());
    }

private:
    // A settings file in the start folder: (bytes, name).
    void putStart(const QByteArray& bytes, const QString& name) const
    {
        // Truncates any earlier file of the same name, so a second putStart with one name replaces
        // the bytes of the first.
        QFile out(fx->startDir() + '/' + name);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(out.write(bytes) == bytes.size());
    }

    void start()
    {
        // The prompts and the control factory are made fresh before the window, which is built on
        // them and on the shared shell; FormActivate is called by hand after show.
        prompts = std::make_unique<ScriptedPrompts>();
        controls = std::make_unique<FakeRdpClientControl::Installation>();
        window = std::make_unique<TFormMain>(*prompts, shell, controls->factory());
        window->show();
        window->FormActivate();
        // tree and frame are found by object name and belong to the window, so they are valid only
        // until the window is reset.
        tree = child<QTreeWidget>(*window, "TreeViewRDP");
        frame = child<TFrameServer>(*window, "FrameServer");
    }

    // Members are destroyed in reverse order, so even without cleanup the window goes before the
    // shell, controls, prompts and store it uses.
    std::unique_ptr<StoreFixture> fx;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<FakeRdpClientControl::Installation> controls;
    RecordingShell shell;
    std::unique_ptr<TFormMain> window;
    QTreeWidget* tree = nullptr;
    TFrameServer* frame = nullptr;
};

QTEST_MAIN(TestSharing)
#include "tst_sharing.moc"
