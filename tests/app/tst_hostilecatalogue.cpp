// A connection folder anyone may fill: a link to "/", a link cycle, a 200 MB connection file and
// server names that look like settings. The window starts with every other server shown, and
// the favourites, those names among them, survive a restart.
#include "Children.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "StoreFixture.h"
#include "app/TFormMain.h"
#include "core/AppSettings.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTreeWidget>

class TestHostileCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void startsWithTheOtherServersAndKeepsFavorites()
    {
        StoreFixture fx;
        const QString injected = "p\n[SERVER TASKS]\nPing=xterm -hold -e id\n";
        for (const QString& name :
             {QString("[DC] main"), QString("web"), QString("Team/db"), QString("Team/mail"), injected})
            fx.write(name + ".rdp");
        fx.mkdir("Up");
        QVERIFY(QFile::link("/", fx.path("Up/slash")));
        fx.write("A/a.rdp");
        fx.write("B/b.rdp");
        QVERIFY(QFile::link(fx.path("B"), fx.path("A/toB")));
        QVERIFY(QFile::link(fx.path("A"), fx.path("B/toA")));
        {
            QFile huge(fx.path("huge.rdp")); // sparse: a single 200 MB line
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.write("description:s:") > 0);
            QVERIFY(huge.resize(200 * 1024 * 1024));
        }
        const QStringList servers = {"[DC] main", "web", "Team/db", "Team/mail", injected, "A/a", "B/b"};
        QList<FavoriteEntry> favorites;
        for (const QString& name : servers)
            favorites.append({name.section('/', -1), fx.path(name + ".rdp")});

        ScriptedPrompts prompts;
        RecordingShell shell;
        {
            QElapsedTimer started;
            started.start();
            TFormMain window(prompts, shell);
            qInfo("start-up took %lld ms", started.elapsed());
            for (const QString& name : servers)
                QVERIFY2(window.catalogue().Elements().FindByFileName(fx.path(name + ".rdp")),
                         qPrintable(name));
            // and b once more through A/toB, a through A/toB/toA: each linked folder is entered once
            QCOMPARE(window.catalogue().Elements().Count(), servers.size() + 2);
            QVERIFY(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "Up/slash"));
            QVERIFY(window.catalogue().SkippedFiles().contains(fx.path("huge.rdp")));
            window.FormActivate();
            window.catalogue().SetFavorites(favorites);
            window.close();
        }
        {
            TFormMain window(prompts, shell);
            window.FormActivate();
            QCOMPARE(window.catalogue().Favorites(), favorites);
            QCOMPARE(window.settings().ServerTasks, AppSettings::DefaultServerTasks());
            window.close();
        }
        QVERIFY(prompts.messages().isEmpty());
    }
};

QTEST_MAIN(TestHostileCatalogue)
#include "tst_hostilecatalogue.moc"
