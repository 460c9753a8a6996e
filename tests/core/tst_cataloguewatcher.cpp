// Following changes made by others below the connection root folder: notifications for local
// folders, a stat-only poll where a file system's notifications miss other machines' changes.
#include "core/CatalogueWatcher.h"
#include "core/FileOps.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>
#include <thread>

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Another program's change, made on a thread of its own while the watcher's loop runs.
void elsewhere(const std::function<void()>& change)
{
    std::thread writer(change);
    writer.join();
}

} // namespace

class TestCatalogueWatcher : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { CatalogueWatcher::SetRemoteTest({}); }

    void localTmpIsNotRemote() { QVERIFY(!CatalogueWatcher::IsRemoteFileSystem(QDir::tempPath())); }

    // What a colleague does to the tree, and the paths the watcher reports for it.
    void follows_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("reported");
        for (const bool remote : {false, true}) {
            const char* how = remote ? "polled" : "notified";
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", how, name) << remote;
            };
            row("server added") << "add Berlin/new.rdp" << QStringList{"Berlin/new.rdp"};
            row("server saved atomically") << "replace Berlin/web.rdp" << QStringList{"Berlin/web.rdp"};
            row("server renamed") << "rename Berlin/web.rdp Berlin/www.rdp"
                                  << QStringList{"Berlin/web.rdp", "Berlin/www.rdp"};
            row("server deleted") << "delete db.rdp" << QStringList{"db.rdp"};
            row("folder added") << "mkdir Paris" << QStringList{"Paris"};
            row("server in a new folder")
                << "mkdir Paris; add Paris/x.rdp" << QStringList{"Paris", "Paris/x.rdp"};
            row("folder renamed") << "rename Berlin Bonn"
                                  << QStringList{"Berlin", "Berlin/web.rdp", "Bonn", "Bonn/web.rdp"};
        }
        // Only a poll sees a file written in place (no rename for the folder to report).
        QTest::addRow("polled: server written in place") << true << "touch db.rdp" << QStringList{"db.rdp"};
    }
    void follows()
    {
        QFETCH(bool, remote);
        QFETCH(QString, change);
        QFETCH(QStringList, reported);
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(QDir(root).mkpath("Berlin"));
        put(root + "/Berlin/web.rdp", "full address:s:web\r\n");
        put(root + "/db.rdp", "full address:s:db\r\n");
        put(root + "/notes.txt", "not a server");
        if (remote)
            CatalogueWatcher::SetRemoteTest([](const QString&) { return true; });

        CatalogueWatcher watcher;
        watcher.SetPollInterval(remote ? 200 : 60 * 60 * 1000);
        QSignalSpy passes(&watcher, &CatalogueWatcher::passFinished);
        QSignalSpy changes(&watcher, &CatalogueWatcher::changed);
        watcher.Watch(root);
        QTRY_COMPARE(passes.size(), 1);
        QCOMPARE(watcher.Polling(), remote);

        elsewhere([&] {
            for (const QString& step : change.split("; ")) {
                const QStringList words = step.split(' ');
                const QString path = root + '/' + words.value(1);
                if (words[0] == "add")
                    put(path, "full address:s:new\r\n");
                else if (words[0] == "replace")
                    QVERIFY(FileOps::WriteAtomically(path, "full address:s:other.lan\r\n"));
                else if (words[0] == "rename")
                    QVERIFY(QDir().rename(path, root + '/' + words[2]));
                else if (words[0] == "delete")
                    QVERIFY(QFile::remove(path));
                else if (words[0] == "mkdir")
                    QVERIFY(QDir().mkdir(path));
                else if (words[0] == "touch") // same size, new time: only the stamp shows it
                    put(path, "full address:s:DB\r\n");
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(!changes.isEmpty(), 5000);
        // Changes that came in more than one pass are collected.
        QTest::qWait(400);
        QStringList paths;
        for (const QList<QVariant>& signal : std::as_const(changes))
            for (const QString& path : signal.at(0).toStringList())
                if (!paths.contains(path.mid(root.size() + 1)))
                    paths.append(path.mid(root.size() + 1));
        paths.sort();
        QCOMPARE(paths, reported);
    }

    // Files that are no servers (a save's temporary file, notes) make no change; a quiet tree sends
    // nothing however often it is polled.
    void quietTreeSendsNothing()
    {
        QTemporaryDir dir;
        put(dir.filePath("db.rdp"), "full address:s:db\r\n");
        CatalogueWatcher::SetRemoteTest([](const QString&) { return true; });
        CatalogueWatcher watcher;
        watcher.SetPollInterval(100);
        QSignalSpy passes(&watcher, &CatalogueWatcher::passFinished);
        QSignalSpy changes(&watcher, &CatalogueWatcher::changed);
        watcher.Watch(dir.path());
        QTRY_COMPARE(passes.size(), 1);
        put(dir.filePath("notes.txt"), "text");
        put(dir.filePath(".copy-abc"), "temporary");
        QTRY_VERIFY(passes.size() >= 4);
        QVERIFY(changes.isEmpty());
    }

    // A new root starts from its own state; a watcher that goes during a pass ends it.
    void rootChangesAndEnds()
    {
        QTemporaryDir first, second;
        put(second.filePath("x.rdp"), "full address:s:x\r\n");
        auto watcher = std::make_unique<CatalogueWatcher>();
        QSignalSpy passes(watcher.get(), &CatalogueWatcher::passFinished);
        QSignalSpy changes(watcher.get(), &CatalogueWatcher::changed);
        watcher->Watch(first.path());
        watcher->Watch(second.path());
        QTRY_VERIFY(!passes.isEmpty());
        QVERIFY(changes.isEmpty());
        QCOMPARE(watcher->Root(), second.path());
        watcher->CheckSoon();
        watcher.reset();
    }

    void differences()
    {
        using Stamp = CatalogueWatcher::Stamp;
        const CatalogueWatcher::Stamps before{{"/r/a.rdp", Stamp{10, 1}},
                                              {"/r/b.rdp", Stamp{10, 1}},
                                              {"/r/F", Stamp{0, 0, true}},
                                              {"/r/c.rdp", Stamp{5, 7}}};
        const CatalogueWatcher::Stamps after{{"/r/a.rdp", Stamp{10, 1}},
                                             {"/r/b.rdp", Stamp{11, 1}},
                                             {"/r/c.rdp", Stamp{5, 8}},
                                             {"/r/d.rdp", Stamp{1, 1}}};
        QCOMPARE(CatalogueWatcher::Differences(before, after),
                 QStringList({"/r/F", "/r/b.rdp", "/r/c.rdp", "/r/d.rdp"}));
        QVERIFY(CatalogueWatcher::Differences(after, after).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCatalogueWatcher)
#include "tst_cataloguewatcher.moc"
