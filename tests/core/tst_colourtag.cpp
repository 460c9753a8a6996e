/*
 * Tests ColourTag against a Connections folder inside a temporary directory. Servers are written
 * with server() and folders made with folder(). The tests cover name normalisation, a server's tag
 * kept as a line in its .rdp file, and a folder's tag kept in .dizo-folder.ini. They also cover
 * Resolver choosing the tag a server shows, and the tag surviving ServerSummary and
 * CatalogueCache. init wipes and recreates the root before each test, so servers and tags from one
 * test or data row do not reach the next, while m_dir lasts for the whole object.
 */
#include "TestFiles.h"
#include "core/Catalogue.h"
#include "core/CatalogueCache.h"
#include "core/ColourTag.h"
#include "core/RdpFileKeys.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Colour tags: a server's in its .rdp file, a folder's in a small file inside it, and the tag a
// server shows (its own, else the nearest folder's).
class TestColourTag : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The Connections folder under m_dir, set by init; folder() and server() take paths relative
    // to it.
    QString m_root;

    // Creates the folder and any missing parents and returns its absolute path, so its result can
    // go straight to SetForFolder.
    QString folder(const QString& relative)
    {
        const QString path = m_root + u'/' + relative;
        QDir().mkpath(path);
        return path;
    }
    // The default text holds only a full address line, so a server made without text has no tag of
    // its own.
    QString server(const QString& relative, const QByteArray& text = "full address:s:host\r\n")
    {
        return writeFile(m_dir, text, u"Connections/"_s + relative);
    }

private slots:
    void init()
    {
        // The removal comes before recreating the root so that files from the previous test are
        // gone; inheritance runs once per data row and would otherwise find the earlier rows'
        // files.
        QDir(m_dir.path() + u"/Connections"_s).removeRecursively();
        m_root = m_dir.path() + u"/Connections"_s;
        QDir().mkpath(m_root);
    }

    void names()
    {
        // Names gives seven tags in a fixed order. Normalised trims and lowercases, and gives
        // empty for "none" and for spellings not in the list such as "gray". Rgb of no tag is 0.
        QCOMPARE(ColourTag::Names(),
                 (QStringList{"red", "orange", "yellow", "green", "blue", "purple", "grey"}));
        QCOMPARE(ColourTag::Normalised(u" Red "_s), u"red"_s);
        QCOMPARE(ColourTag::Normalised(u"none"_s), QString());
        QCOMPARE(ColourTag::Normalised(u"gray"_s), QString());
        QCOMPARE(ColourTag::Rgb(u"none"_s), 0u);
        QVERIFY(ColourTag::Rgb(u"RED"_s) != 0u);
    }

    // The tag is a line the Windows client ignores; it survives an edit by this program and
    // "none" on a file without a tag adds nothing.
    void serverRoundTrip()
    {
        const QString path = server(u"web.rdp"_s, "full address:s:web\r\nkdcproxyname:s:kdc\r\n");
        {
            TRDPFile file(path);
            // Clearing a file that has no tag must not write a line, which the following check on
            // "colour" confirms.
            ColourTag::SetForServer(file, QString());
            QVERIFY(file.Save());
            QVERIFY(!readBytes(path).contains("colour"));
            ColourTag::SetForServer(file, u"Orange"_s);
            QVERIFY(file.Save());
        }
        // The name given as "Orange" is written lowercased.
        QVERIFY(readBytes(path).contains("dizo colour tag:s:orange\r\n"));
        {
            TRDPFile file(path);
            QCOMPARE(ColourTag::OfServer(file), u"orange"_s);
            file.UserName = u"anna"_s; // an edit of something else
            QVERIFY(file.Save());
        }
        TRDPFile file(path);
        QCOMPARE(ColourTag::OfServer(file), u"orange"_s);
        // The tag line is kept among the other lines after kdcproxyname, in file order, and
        // UnappliedKeys does not list it.
        QCOMPARE(file.OtherLines(), (QStringList{"kdcproxyname:s:kdc", "dizo colour tag:s:orange"}));
        QCOMPARE(RdpFileKeys::UnappliedKeys(file.Lines()), QStringList{u"kdcproxyname"_s});
        ColourTag::SetForServer(file, QString());
        QVERIFY(file.Save());
        QCOMPARE(ColourTag::OfServer(TRDPFile(path)), QString());
    }

    void unknownNameInAFileIsNone()
    {
        const QString path = server(u"odd.rdp"_s, "dizo colour tag:s:magenta\r\n");
        QCOMPARE(ColourTag::OfServer(TRDPFile(path)), QString());
    }

    void folderRoundTrip()
    {
        const QString customers = folder(u"Customers"_s);
        QCOMPARE(ColourTag::OfFolder(customers), QString());
        QString error;
        QVERIFY2(ColourTag::SetForFolder(customers, u"Green"_s, &error), qPrintable(error));
        QCOMPARE(ColourTag::OfFolder(customers), u"green"_s);
        QVERIFY(readBytes(customers + u"/.dizo-folder.ini"_s).contains("ColourTag=green"));
        QVERIFY(ColourTag::SetForFolder(customers, QString(), &error));
        QCOMPARE(ColourTag::OfFolder(customers), QString());
        // Clearing the only setting removes the folder file itself.
        QVERIFY(!QFile::exists(customers + u"/.dizo-folder.ini"_s));
        // Other settings in the file stay, and so does the file.
        writeFile(m_dir, "[Folder]\nColourTag=red\n[Other]\nkept=1\n",
                  u"Connections/Customers/.dizo-folder.ini"_s);
        QVERIFY(ColourTag::SetForFolder(customers, QString(), &error));
        QVERIFY(readBytes(customers + u"/.dizo-folder.ini"_s).contains("kept=1"));
        QCOMPARE(ColourTag::OfFolder(customers), QString());
    }

    void inheritance_data()
    {
        QTest::addColumn<QString>("serverFile");
        QTest::addColumn<QString>("expected");

        // Tags set below: root grey, Production purple, Production/Berlin red, Production/Test
        // yellow, own.rdp blue. For Production/Berlin/Rack 1/web.rdp, Rack 1 has no tag, so
        // Berlin's red is taken and Production's purple is never reached.
        QTest::newRow("own tag wins") << u"Production/Berlin/own.rdp"_s << u"blue"_s;
        QTest::newRow("nearest folder") << u"Production/Berlin/db.rdp"_s << u"red"_s;
        QTest::newRow("a folder without one passes it down")
            << u"Production/Berlin/Rack 1/web.rdp"_s << u"red"_s;
        QTest::newRow("the nearer folder wins") << u"Production/Test/t.rdp"_s << u"yellow"_s;
        QTest::newRow("the root folder's") << u"Lab/lab.rdp"_s << u"grey"_s;
        QTest::newRow("in the root folder itself") << u"top.rdp"_s << u"grey"_s;
    }
    void inheritance()
    {
        QFETCH(QString, serverFile);
        QFETCH(QString, expected);
        folder(u"Production/Berlin/Rack 1"_s);
        folder(u"Production/Test"_s);
        folder(u"Lab"_s);
        QVERIFY(ColourTag::SetForFolder(folder(u"Production"_s), u"purple"_s));
        QVERIFY(ColourTag::SetForFolder(folder(u"Production/Berlin"_s), u"red"_s));
        QVERIFY(ColourTag::SetForFolder(folder(u"Production/Test"_s), u"yellow"_s));
        QVERIFY(ColourTag::SetForFolder(m_root, u"grey"_s));
        server(u"Production/Berlin/own.rdp"_s, "full address:s:a\r\ndizo colour tag:s:blue\r\n");
        // own.rdp was already written with its blue line, so its path is built directly; calling
        // server() would rewrite it without the tag.
        const QString path =
            serverFile.endsWith(u"own.rdp"_s) ? m_root + u'/' + serverFile : server(serverFile);
        // The root is passed here with a trailing slash; the "in the root folder itself" row shows
        // that the root's own tag still counts.
        ColourTag::Resolver resolver(m_root + u'/');
        QCOMPARE(resolver.Effective(path, TRDPFile(path)), expected);
        // The same from what the catalogue keeps of the file, which the views paint from.
        QCOMPARE(resolver.Effective(path, ServerSummary::Of(TRDPFile(path)).ColourTag), expected);
    }

    // The views paint from summaries, which a start may take from the cache: the tag is kept there.
    void summaryKeepsTheOwnTagInTheCache()
    {
        const QString path = server(u"own.rdp"_s, "full address:s:a\r\ndizo colour tag:s:Blue\r\n");
        CatalogueCache::Entries entries;
        entries[u"own.rdp"_s].summary = ServerSummary::Of(TRDPFile(path));
        // The summary holds the tag normalised from "Blue" to "blue".
        QCOMPARE(entries[u"own.rdp"_s].summary.ColourTag, u"blue"_s);
        const QString cacheFile = m_dir.filePath(u"cache"_s);
        QVERIFY(CatalogueCache::Write(cacheFile, m_root, entries));
        // The entry is keyed by the path relative to the root and comes back from Read under the
        // same key.
        QCOMPARE(CatalogueCache::Read(cacheFile, m_root).value(u"own.rdp"_s).summary.ColourTag, u"blue"_s);
        // A summary put back into a file that could not be read again keeps the tag too.
        TRDPFile empty(m_dir.filePath(u"not there.rdp"_s));
        entries[u"own.rdp"_s].summary.ApplyTo(empty);
        QCOMPARE(ColourTag::OfServer(empty), u"blue"_s);
    }

    void outsideTheRootOnlyItsOwnFolder()
    {
        // m_dir is the root's parent, so this tag sits outside the catalogue.
        QVERIFY(ColourTag::SetForFolder(m_dir.path(), u"red"_s));
        const QString outside = writeFile(m_dir, "full address:s:x\r\n", u"elsewhere.rdp"_s);
        ColourTag::Resolver resolver(m_root);
        // A server outside the root takes the tag of the folder it is in.
        QCOMPARE(resolver.Effective(outside, TRDPFile(outside)), u"red"_s);
        const QString inRoot = server(u"in.rdp"_s);
        QCOMPARE(resolver.Effective(inRoot, TRDPFile(inRoot)), QString()); // the root's parent is not asked
        // init removes only Connections, so without this m_dir's folder file would stay for later
        // tests.
        QVERIFY(ColourTag::SetForFolder(m_dir.path(), QString()));
    }

    // The folder's file is no server.
    void theCatalogueListsNoFolderFile()
    {
        QVERIFY(ColourTag::SetForFolder(folder(u"Customers"_s), u"red"_s));
        QVERIFY(ColourTag::SetForFolder(m_root, u"blue"_s));
        server(u"Customers/a.rdp"_s);
        Catalogue catalogue;
        catalogue.Scan(m_root);
        // Only a.rdp is counted; neither .dizo-folder.ini file becomes an element.
        QCOMPARE(catalogue.Elements().Count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestColourTag)
#include "tst_colourtag.moc"
