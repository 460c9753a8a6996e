// The server and folder commands without a window: what they do to the files and tell through
// their signals, and that a prompt whose loop refreshes the catalogue leaves nothing stale behind.
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "StoreFixture.h"
#include "app/ServerCommands.h"
#include "app/TFormFolder.h"
#include "core/AppSettings.h"
#include "core/Catalogue.h"
#include "editing/TFormServerAdd.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "session/SessionManager.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Presses OK in the folder dialog with this name.
std::function<int(QDialog&)> FolderNamed(const QString& name)
{
    return [=](QDialog& dialog) {
        static_cast<TFormFolder&>(dialog).EditName->setText(name);
        return int(QDialog::Accepted);
    };
}

// Presses OK in the server dialog, editing several servers: gives them all this user name.
std::function<int(QDialog&)> UserForAll(const QString& user)
{
    return [=](QDialog& dialog) {
        static_cast<TFormServerAdd&>(dialog).FrameServer->EditUsername->setText(user);
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestServerCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> fx;
    std::unique_ptr<ScriptedPrompts> prompts;
    RecordingShell shell;
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<SessionManager> sessions;
    AppSettings settings;
    std::unique_ptr<TFormFolder> folderDialog;
    std::unique_ptr<TFormServerAdd> serverDialog;
    std::unique_ptr<ServerCommands> commands;
    bool terminating = false;

    void refresh() { catalogue->Scan(fx->root()); }
    QString file(const QString& name) const { return fx->path(name + ".rdp"); }

private slots:
    void init()
    {
        fx = std::make_unique<StoreFixture>();
        fx->write("db.rdp");
        fx->write("web.rdp");
        fx->mkdir("Berlin");
        prompts = std::make_unique<ScriptedPrompts>();
        catalogue = std::make_unique<Catalogue>();
        sessions = std::make_unique<SessionManager>(*prompts);
        folderDialog = std::make_unique<TFormFolder>();
        serverDialog = std::make_unique<TFormServerAdd>();
        settings.ServerTasks = {{"Ping", "ping %IP%"}};
        terminating = false;
        ServerCommands::Window window{[this]() -> TFormFolder& { return *folderDialog; },
                                      [this]() -> TFormServerAdd& { return *serverDialog; },
                                      [] { return QStringLiteral("Title"); }, [this] { return terminating; }};
        commands = std::make_unique<ServerCommands>(*catalogue, *sessions, settings, *prompts, shell, window);
        // A refresh the test starts reads the folder again, as the window does.
        connect(commands.get(), &ServerCommands::catalogueChanged, this, &TestServerCommands::refresh);
        refresh();
    }
    void cleanup()
    {
        commands.reset();
        serverDialog.reset();
        folderDialog.reset();
        sessions.reset();
        catalogue.reset();
        prompts.reset();
        shell.calls.clear();
        fx.reset();
    }

    // While a prompt is open, the catalogue is read again after a change on disk; the command then
    // goes on with what the catalogue holds by path, never with the element it had before (a stale
    // one would be freed memory, which the sanitizers report).
    void promptsLoopRefreshes_data()
    {
        QTest::addColumn<QString>("change");  // what happens on disk while the prompt is open
        QTest::addColumn<QString>("command"); // "delete", "edit several"
        QTest::addColumn<QStringList>("disk");
        QTest::addColumn<QStringList>("saved"); // the servers of the elementSaved signals
        QTest::addColumn<int>("deleted");       // elementDeleted signals

        const QStringList both{"Berlin/", "db.rdp", "web.rdp"};
        QTest::newRow("delete: the server is gone")
            << "remove db"
            << "delete" << QStringList{"Berlin/", "web.rdp"} << QStringList() << 0;
        QTest::newRow("delete: the server was renamed")
            << "rename db"
            << "delete" << QStringList{"Berlin/", "db2.rdp", "web.rdp"} << QStringList() << 0;
        QTest::newRow("delete: the server was read again")
            << "touch"
            << "delete" << QStringList{"Berlin/", "web.rdp"} << QStringList() << 1;
        QTest::newRow("edit several: one is gone")
            << "remove db"
            << "edit several" << QStringList{"Berlin/", "web.rdp"} << QStringList{"web"} << 0;
        QTest::newRow("edit several: both were read again")
            << "touch"
            << "edit several" << both << QStringList{"db", "web"} << 0;
    }
    void promptsLoopRefreshes()
    {
        QFETCH(QString, change);
        QFETCH(QString, command);
        QFETCH(QStringList, disk);
        QFETCH(QStringList, saved);
        QFETCH(int, deleted);

        const QString db = file("db");
        // While the first prompt is open; a message after the work changes nothing.
        prompts->whileOpen = [&, first = true](const ScriptedPrompts::Record&) mutable {
            if (!std::exchange(first, false))
                return;
            if (change == "remove db")
                QVERIFY(QFile::remove(db));
            else if (change == "rename db")
                QVERIFY(QFile::rename(db, file("db2")));
            // A changed file gets a new element at the next read.
            else if (change == "touch")
                catalogue->Remove(catalogue->FindByFile(db));
            refresh();
        };
        QSignalSpy savedSpy(commands.get(), &ServerCommands::elementSaved);
        QSignalSpy deletedSpy(commands.get(), &ServerCommands::elementDeleted);
        if (command == "delete") {
            prompts->buttonAnswers = {Prompts::Yes};
            commands->deleteServer(db);
        } else if (command == "edit several") {
            prompts->dialogAnswers = {UserForAll("admin")};
            commands->editServers({db, file("web")});
        }

        QCOMPARE(fx->disk(), disk);
        QStringList savedPaths;
        for (const QList<QVariant>& signal : std::as_const(savedSpy))
            savedPaths << QFileInfo(signal.at(0).toString()).completeBaseName();
        QCOMPARE(savedPaths, saved);
        // The server read again after the question is the one deleted, by its path.
        QCOMPARE(deletedSpy.size(), deleted);
        if (command == "delete")
            QVERIFY(!catalogue->FindByFile(db));
        // Only the question or the dialog was shown: no error followed.
        QCOMPARE(prompts->records.size(), command == "edit several" ? 2 : 1);
    }

    // A new name renames the file first; the signal names the old and the new path, also when the
    // caller's path is the element's own, which the rename changes.
    void saveUnderANewNameRenames()
    {
        const TQVRDElement* db = catalogue->FindByFile(file("db"));
        QSignalSpy renamed(commands.get(), &ServerCommands::elementRenamed);
        QSignalSpy placed(commands.get(), &ServerCommands::elementPlaced);
        QStringList stored;
        commands->saveServer(db->FileName, "db", "db2",
                             [&](TQVRDElement* element) { stored << element->FileName; });
        QCOMPARE(renamed.size(), 1);
        QCOMPARE(renamed.first(), (QList<QVariant>{file("db"), file("db2")}));
        QCOMPARE(stored, QStringList{file("db2")});
        QCOMPARE(placed.size(), 1);
        QCOMPARE(fx->disk(), QStringList({"Berlin/", "db2.rdp", "web.rdp"}));
    }

    // A termination while the question is open ends the command: nothing is deleted.
    void deleteStopsAtTermination()
    {
        prompts->buttonAnswers = {Prompts::Yes};
        prompts->whileOpen = [&](const ScriptedPrompts::Record&) { terminating = true; };
        QSignalSpy changed(commands.get(), &ServerCommands::catalogueChanged);
        commands->deleteServer(file("db"));
        QVERIFY(QFile::exists(file("db")));
        QCOMPARE(changed.size(), 0);
    }

    // Folder add and rename share their steps: a name that is no plain file name is refused, a
    // failure names the folder and the reason, and only a change made reads the catalogue again.
    void folderNames_data()
    {
        QTest::addColumn<QString>("command"); // "add" in the root, "rename" Berlin
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error"); // the start of the error box's text; empty: none
        QTest::addColumn<QStringList>("disk");
        QTest::addColumn<int>("moved"); // pathMoved signals

        QTest::newRow("add") << "add"
                             << "Paris"
                             << "" << QStringList{"Berlin/", "Paris/", "db.rdp", "web.rdp"} << 0;
        QTest::newRow("add: a path is no name")
            << "add"
            << "../Paris"
            << "\"../Paris\" is not a valid folder name." << QStringList{"Berlin/", "db.rdp", "web.rdp"} << 0;
        QTest::newRow("add: the folder is there")
            << "add"
            << "Berlin"
            << "The folder \"" << QStringList{"Berlin/", "db.rdp", "web.rdp"} << 0;
        QTest::newRow("rename") << "rename"
                                << "Paris"
                                << "" << QStringList{"Paris/", "db.rdp", "web.rdp"} << 1;
        QTest::newRow("rename: the same name does nothing")
            << "rename"
            << "Berlin"
            << "" << QStringList{"Berlin/", "db.rdp", "web.rdp"} << 0;
        QTest::newRow("rename: a path is no name")
            << "rename"
            << "a/b"
            << "\"a/b\" is not a valid folder name." << QStringList{"Berlin/", "db.rdp", "web.rdp"} << 0;
        QTest::newRow("rename: onto a file")
            << "rename"
            << "db.rdp"
            << "The folder \"" << QStringList{"Berlin/", "db.rdp", "web.rdp"} << 0;
    }
    void folderNames()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(QString, error);
        QFETCH(QStringList, disk);
        QFETCH(int, moved);

        prompts->dialogAnswers = {FolderNamed(name)};
        QSignalSpy changed(commands.get(), &ServerCommands::catalogueChanged);
        QSignalSpy movedSpy(commands.get(), &ServerCommands::pathMoved);
        if (command == "add")
            commands->addFolder(fx->root(), QString());
        else
            commands->renameFolder(fx->path("Berlin"), fx->root());

        QCOMPARE(fx->disk(), disk);
        QCOMPARE(movedSpy.size(), moved);
        const QList<ScriptedPrompts::Record> told = prompts->messages();
        QCOMPARE(told.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty()) {
            QVERIFY2(told.first().text.startsWith(error), qPrintable(told.first().text));
            QCOMPARE(told.first().caption, QString("Title"));
        }
        QCOMPARE(changed.size(), int(error.isEmpty() && disk != QStringList{"Berlin/", "db.rdp", "web.rdp"}));
    }

    // A server task is started for the server's address; a refused command line starts nothing.
    void runServerTask()
    {
        commands->runServerTask(file("db"), "Ping");
        QCOMPARE(shell.calls.size(), 1);
        QCOMPARE(shell.calls.first().target, QString("ping"));
        QCOMPARE(shell.calls.first().arguments, QStringList{"host.lan"});

        commands->runServerTask(file("db"), "no such task");
        commands->runServerTask(file("gone"), "Ping");
        QCOMPARE(shell.calls.size(), 1);
    }
};

QTEST_MAIN(TestServerCommands)
#include "tst_servercommands.moc"
