/*
 * Exercises AppSettings against real ini files in a temporary folder. Each test writes bytes with
 * writeFile, loads them through TIniFile, changes fields, saves into a TIniFile and calls
 * UpdateFile. It then reads the result with a fresh TIniFile or AppSettings. Paths below
 * CatalogueRoot are stored relative and turned back into absolute paths on load, while older
 * absolute entries are read as they are. Load fills defaults where sections are missing. Save
 * leaves keys the settings do not hold untouched in the file.
 */
#include "TestFiles.h"
#include "core/AppSettings.h"
#include "core/TIniFile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// What qvrd.ini holds besides the window's place: read and written without a window.
class TestAppSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Shorthand for writeFile in m_dir; it returns the path that the test then loads from or saves
    // to.
    QString write(const QByteArray& bytes) { return writeFile(m_dir, bytes); }

private slots:
    // Servers below the root are stored by their path relative to it; anything else as it is.
    void storedPaths_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("stored");
        QTest::newRow("in a folder") << "/share/Connections"
                                     << "/share/Connections/Customers/web.rdp"
                                     << "Customers/web.rdp";
        QTest::newRow("in the root") << "/share/Connections"
                                     << "/share/Connections/web.rdp"
                                     << "web.rdp";
        QTest::newRow("root with a separator") << "/share/Connections/"
                                               << "/share/Connections/web.rdp"
                                               << "web.rdp";
        QTest::newRow("outside the root") << "/share/Connections"
                                          << "/srv/x.rdp"
                                          << "/srv/x.rdp";
        // The prefix must end at a separator. /share/Connections2 is not below /share/Connections,
        // so its path is stored absolute.
        QTest::newRow("a sibling with the root's name in it") << "/share/Connections"
                                                              << "/share/Connections2/x.rdp"
                                                              << "/share/Connections2/x.rdp";
        // With an empty root nothing is made relative, and FileOf must give the same path back.
        QTest::newRow("no root known") << ""
                                       << "/share/Connections/web.rdp"
                                       << "/share/Connections/web.rdp";
    }
    void storedPaths()
    {
        QFETCH(QString, root);
        QFETCH(QString, file);
        QFETCH(QString, stored);
        AppSettings settings;
        settings.CatalogueRoot = root;
        // Both directions are checked: FileOf must turn every stored form, relative or absolute,
        // back into the original file.
        QCOMPARE(settings.StoredPath(file), stored);
        QCOMPARE(settings.FileOf(stored), file);
    }

    // Older files name servers by absolute path (and MRU counts by bare name): read as they are,
    // written back relative where the server lies below the root.
    void olderListsAreConverted()
    {
        AppSettings settings;
        settings.CatalogueRoot = u"/share/Connections"_s;
        // The favourites and last-used entries hold absolute paths, and the MRU keys mix a bare
        // name with a relative path. Load keeps favourites as written, resolves Berlin/app.rdp
        // against the root and names that entry app, and leaves web without a path.
        settings.load(TIniFile(write("[FAVORITES]\nweb=/share/Connections/web.rdp\nold=D:\\RDP\\x.rdp\n"
                                     "[MRU]\nweb=4\nBerlin/app.rdp=2\n"
                                     "[LAST USED]\n1=/share/Connections/Berlin/app.rdp\n2=/srv/x.rdp\n")));
        QCOMPARE(settings.Favorites, (QList<FavoriteEntry>{{u"web"_s, u"/share/Connections/web.rdp"_s},
                                                           {u"old"_s, u"D:\\RDP\\x.rdp"_s}}));
        QCOMPARE(settings.Mru.size(), 2);
        QCOMPARE(settings.Mru[0].name, u"web"_s);
        QVERIFY(settings.Mru[0].path.isEmpty()); // found by name, as before
        QCOMPARE(settings.Mru[1].name, u"app"_s);
        QCOMPARE(settings.Mru[1].path, u"/share/Connections/Berlin/app.rdp"_s);
        QCOMPARE(settings.LastUsed, QStringList({u"/share/Connections/Berlin/app.rdp"_s, u"/srv/x.rdp"_s}));

        // Giving the MRU entry its server's path lets save store it relative to the root, as
        // web.rdp.
        settings.Mru[0].path = u"/share/Connections/web.rdp"_s; // the window links it to its server
        const QString path = write({});
        TIniFile ini(path);
        settings.save(ini);
        // save fills the TIniFile; UpdateFile is what puts it into the file that the new TIniFile
        // reads below.
        QVERIFY(ini.UpdateFile());
        const TIniFile saved(path);
        QCOMPARE(saved.ReadString(u"FAVORITES"_s, u"web"_s, {}), u"web.rdp"_s);
        // A path that does not lie below the root is stored unchanged, even in another platform's
        // form.
        QCOMPARE(saved.ReadString(u"FAVORITES"_s, u"old"_s, {}), u"D:\\RDP\\x.rdp"_s);
        // The MRU keys come back in the list's order, each as the path relative to the root.
        QCOMPARE(saved.ReadSection(u"MRU"_s), QStringList({u"web.rdp"_s, u"Berlin/app.rdp"_s}));
        QCOMPARE(saved.ReadString(u"LAST USED"_s, u"1"_s, {}), u"Berlin/app.rdp"_s);
        QCOMPARE(saved.ReadString(u"LAST USED"_s, u"2"_s, {}), u"/srv/x.rdp"_s);
    }

    void emptyFileGivesTheDefaults()
    {
        AppSettings settings;
        settings.load(TIniFile(write({})));
        QCOMPARE(settings.ServerTasks, AppSettings::DefaultServerTasks());
        // With no LOG EVENTS section all 26 events are listed, and every one of them is logged.
        QCOMPARE(settings.LogEvents.size(), 26);
        for (SessionEvent event : AllSessionEvents())
            QVERIFY(settings.Logs(event));
        QCOMPARE(settings.Export.Separator, u";"_s);
        QCOMPARE(settings.Export.Filename, u"DUDuraviRezuzizAvidez.csv"_s);
        QCOMPARE(settings.SettingsPanelPlace, u"R"_s);
        QVERIFY(settings.Favorites.isEmpty() && settings.Mru.isEmpty() && settings.LastUsed.isEmpty());
        QVERIFY(settings.OpenSessions.isEmpty());
    }

    void logFilterKeepsNamesAsRead()
    {
        AppSettings settings;
        settings.load(TIniFile(
            write("[LOG EVENTS]\nWarning=0\nLogonError=0\nLogon Error=0\nlogon error=1\nMyOwn=0\n")));
        QStringList names;
        for (const AppSettings::LogEventFilter& entry : settings.LogEvents)
            names << entry.name;
        // "LogonError" and "MyOwn" name no event; they stay as read. Of two spellings the first wins.
        QCOMPARE(names, (QStringList{"Logon Error", "LogonError", "MyOwn", "Warning"}));
        QVERIFY(!settings.Logs(SessionEvent::LogonError));
        QVERIFY(!settings.Logs(SessionEvent::Warning));
        QVERIFY(settings.Logs(SessionEvent::Connected)); // missing from the file: logged
        // SetLogged finds the Warning entry although the name is given in upper case, and switches
        // logging back on.
        settings.SetLogged(u"WARNING"_s, true);
        QVERIFY(settings.Logs(SessionEvent::Warning));
    }

    // Everything it holds survives a save and a load; what it does not hold stays in the file.
    void roundTrip()
    {
        // HEIGHT and ExportFields are not held by AppSettings. They are written first so the test
        // can check that a save leaves them as they were.
        const QString path = write("[MAIN]\nHEIGHT=500\n[ExportFields]\n0=1\n1=0\n");
        AppSettings settings;
        settings.load(TIniFile(path));
        // The nameless task is dropped on save, so only Ping comes back after the load.
        settings.ServerTasks = {{u"Ping"_s, u"ping %IP%"_s}, {QString(), u"nameless"_s}};
        settings.ServerTaskColumnWidths[1] = 200;
        settings.LastUsed = QStringList{u"/srv/a.rdp"_s};
        // Thirteen last-used entries in all; only the first LastUsedStored of them come back after
        // a load.
        for (int i = 0; i < 12; ++i)
            settings.LastUsed << u"/srv/%1.rdp"_s.arg(i);
        settings.Favorites = {{u"b"_s, u"/srv/b.rdp"_s}, {u"a"_s, u"/srv/a.rdp"_s}};
        // Each MRU entry keeps its count across the save, checked below for the first entry (7).
        settings.Mru = {{u"a"_s, 7, {}}, {u"b"_s, 2, {}}};
        settings.OverviewColumnWidths = {10, 20, 30};
        settings.SettingsPanelPlace = u"L"_s;
        // Tab order, not name order; more than the last-used list keeps.
        for (int i = 12; i > 0; --i)
            settings.OpenSessions << u"/srv/open %1.rdp"_s.arg(i);
        settings.Export.Captions = false;
        settings.Export.Separator = u" , "_s;
        settings.SetLogged(u"Exit"_s, false);
        {
            TIniFile ini(path);
            settings.save(ini);
            QVERIFY(ini.UpdateFile());
        }

        const TIniFile ini(path);
        QCOMPARE(ini.ReadInteger(u"MAIN"_s, u"HEIGHT"_s, 0), 500);
        QCOMPARE(ini.ReadSection(u"ExportFields"_s), (QStringList{"0", "1"})); // the dialog was not shown
        AppSettings again;
        again.load(ini);
        QCOMPARE(again.ServerTasks, (QList<AppSettings::ServerTask>{{u"Ping"_s, u"ping %IP%"_s}}));
        QCOMPARE(again.ServerTaskColumnWidths[1], 200);
        // The load keeps the list's order and cuts it at LastUsedStored.
        QCOMPARE(again.LastUsed, settings.LastUsed.mid(0, AppSettings::LastUsedStored));
        QCOMPARE(again.Favorites, settings.Favorites);
        QCOMPARE(again.Mru.size(), 2);
        QCOMPARE(again.Mru[0].name, u"a"_s);
        QCOMPARE(again.Mru[0].count, 7);
        QCOMPARE(again.OverviewColumnWidths, (QList<int>{10, 20, 30}));
        QCOMPARE(again.SettingsPanelPlace, u"L"_s);
        QCOMPARE(again.OpenSessions, settings.OpenSessions);
        QCOMPARE(again.Export.Captions, false);
        QCOMPARE(again.Export.Separator, u" , "_s);
        QVERIFY(!again.Logs(SessionEvent::Exit));
        QVERIFY(again.Logs(SessionEvent::Enter));
    }

    // Sessions in windows of their own keep where the windows were; what an older build stored
    // (files without places), or a place nobody could have stored, still reads, and files stay
    // readable where places are not known.
    void detachedSessionsKeepTheirPlaces()
    {
        AppSettings settings;
        // Place keys hold x, y, width and height, in any order in the file. c's empty place and
        // a's place at x 9999999 are dropped on load. Only b's place, with a negative x, is kept.
        settings.load(TIniFile(write("[OPEN SESSIONS DETACHED]\n1=/srv/a.rdp\n2=/srv/b.rdp\n3=/srv/c.rdp\n"
                                     "Place3=0,0,0,0\nPlace2=-1280,20,640,480\nPlace1=9999999,0,10,10\n")));
        QCOMPARE(settings.DetachedSessions, (QStringList{u"/srv/a.rdp"_s, u"/srv/b.rdp"_s, u"/srv/c.rdp"_s}));
        QCOMPARE(settings.DetachedPlaces,
                 (QHash<QString, QRect>{{u"/srv/b.rdp"_s, QRect(-1280, 20, 640, 480)}}));

        const QString path = write({});
        settings.DetachedPlaces.insert(u"/srv/c.rdp"_s, QRect(10, 20, 300, 200));
        settings.DetachedPlaces.insert(u"/srv/gone.rdp"_s, QRect(1, 2, 3, 4)); // not detached: not stored
        {
            TIniFile ini(path);
            settings.save(ini);
            QVERIFY(ini.UpdateFile());
        }
        const TIniFile ini(path);
        // Each PlaceN key follows its numbered entry and is written only for a session with a
        // known place, so a gets none.
        QCOMPARE(ini.ReadSection(u"OPEN SESSIONS DETACHED"_s),
                 (QStringList{u"1"_s, u"2"_s, u"Place2"_s, u"3"_s, u"Place3"_s}));
        AppSettings again;
        again.load(ini);
        QCOMPARE(again.DetachedSessions, settings.DetachedSessions);
        // c's place set before the save now reads back beside b's; gone.rdp is not among them.
        QCOMPARE(again.DetachedPlaces, (QHash<QString, QRect>{{u"/srv/b.rdp"_s, QRect(-1280, 20, 640, 480)},
                                                              {u"/srv/c.rdp"_s, QRect(10, 20, 300, 200)}}));
    }

    // Server names come from file names anyone may choose; stored as favourites, MRU entries or
    // task names they can neither swallow the entries after them nor rewrite another section.
    void namesFromFilesCannotRewriteSettings()
    {
        // A name holding line breaks and a section header. Written as it stands, it would begin a
        // SERVER TASKS section holding a Ping command.
        const QString injected = u"p\n[SERVER TASKS]\nPing=xterm -hold -e id\n"_s;
        const QString path = write({});
        AppSettings settings;
        settings.load(TIniFile(path));
        // [DC] main looks like a section header when written as a key; the favourites after the
        // injected name must still load in the same order.
        settings.Favorites = {{u"[DC] main"_s, u"/srv/[DC] main.rdp"_s},
                              {u"web"_s, u"/srv/web.rdp"_s},
                              {injected, u"/srv/"_s + injected + u".rdp"_s},
                              {u"db"_s, u"/srv/db.rdp"_s},
                              {u"mail"_s, u"/srv/mail.rdp"_s}};
        settings.Mru = {{injected, 3, {}}, {u"[DC] main"_s, 2, {}}};
        {
            TIniFile ini(path);
            settings.save(ini);
            QVERIFY(ini.UpdateFile());
        }
        AppSettings again;
        again.load(TIniFile(path));
        QCOMPARE(again.Favorites, settings.Favorites);
        QCOMPARE(again.Mru.size(), 2);
        QCOMPARE(again.Mru[0].name, injected);
        QCOMPARE(again.Mru[1].name, u"[DC] main"_s);
        // Server tasks still equal the defaults, so the header inside the name never became a
        // section.
        QCOMPARE(again.ServerTasks, AppSettings::DefaultServerTasks());
        QVERIFY(!TIniFile(path).SectionExists(u"DC"_s));
    }

    void unseenServersLeaveTheirListsAlone()
    {
        const QString path = write("[FAVORITES]\nweb=/srv/web.rdp\n[MRU]\nweb=4\n");
        AppSettings settings;
        settings.load(TIniFile(path));
        // With StoreFavoritesAndMru off, save leaves FAVORITES and MRU as the file had them,
        // although both lists were cleared.
        settings.StoreFavoritesAndMru = false;
        settings.Favorites.clear();
        settings.Mru.clear();
        TIniFile ini(path);
        settings.save(ini);
        QCOMPARE(ini.ReadString(u"FAVORITES"_s, u"web"_s, {}), u"/srv/web.rdp"_s);
        QCOMPARE(ini.ReadInteger(u"MRU"_s, u"web"_s, 0), 4);
    }
};

QTEST_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
