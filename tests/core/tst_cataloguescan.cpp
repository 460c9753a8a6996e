#include "core/Catalogue.h"

#include "core/CatalogueCache.h"
#include "core/OverviewFilter.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>

using namespace Qt::StringLiterals;

// The scan's summaries, the per-root cache and the files read only when used.
class TestCatalogueScan : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;
    QString m_cache;

    QString writeRdp(const QString& relativePath, const QByteArray& content) const
    {
        const QString fileName = m_root + u'/' + relativePath;
        QDir().mkpath(QFileInfo(fileName).path());
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the test file %s", qPrintable(fileName));
        return fileName;
    }

    // Sets the file's modification time (and so its change time) well into the past, as the
    // cache keeps only files that have not changed for a while.
    static void age(const QString& fileName, qint64 secondsAgo = 60)
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                                 QFileDevice::FileModificationTime));
    }

    static QString address(Catalogue& catalogue, const QString& fileName)
    {
        const TQVRDElement* element = catalogue.FindByFile(fileName);
        return element ? element->Summary().FullAddress : u"(none)"_s;
    }

private slots:
    void init()
    {
        m_root = m_dir.filePath(u"root-%1-%2"_s.arg(QTest::currentTestFunction(), QTest::currentDataTag()));
        m_cache = m_dir.filePath(u"cache-%1"_s.arg(QTest::currentTestFunction()));
        QDir().mkpath(m_root);
    }

    // The summary is what the tree and the overview show; the file is read when it is used, and
    // from then on it is what the summary reports, edits included.
    void fileReadWhenUsed()
    {
        const QString web =
            writeRdp(u"a/web.rdp"_s, "full address:s:web01\r\nalias:s:Web\r\nport:i:3390\r\n");
        Catalogue catalogue;
        QVERIFY(catalogue.Scan(m_root));
        TQVRDElement* element = catalogue.FindByFile(web);
        QVERIFY(element);
        QVERIFY(!element->RDPFile.IsLoaded());
        QCOMPARE(element->Summary().FullAddress, u"web01"_s);
        QCOMPARE(element->Summary().Alias, u"Web"_s);
        QCOMPARE(element->Summary().Port, 3390);
        QVERIFY(element->Summary().LastWriteTime().isValid());

        QCOMPARE(element->RDPFile->FullAddress, u"web01"_s);
        QVERIFY(element->RDPFile.IsLoaded());
        element->RDPFile->FullAddress = u"edited"_s;
        QCOMPARE(element->Summary().FullAddress, u"edited"_s);
    }

    // A file broken after the scan is shown with what the scan found when it is used.
    void fileBrokenBeforeUse()
    {
        const QString web = writeRdp(u"web.rdp"_s, "full address:s:web01\r\nusername:s:admin\r\n");
        Catalogue catalogue;
        catalogue.Scan(m_root);
        writeRdp(u"web.rdp"_s, "port:i:x\r\n");
        const TQVRDElement* element = catalogue.FindByFile(web);
        QCOMPARE(element->RDPFile->FullAddress, u"web01"_s);
        QCOMPARE(element->RDPFile->UserName, u"admin"_s);
        QCOMPARE(element->RDPFile->FileName, web);
    }

    // A refresh says whether anything changed: files, folders, or a file's content.
    void refreshReportsChanges()
    {
        const QString web = writeRdp(u"a/web.rdp"_s, "full address:s:web01\r\n");
        Catalogue catalogue;
        QVERIFY(catalogue.Scan(m_root));
        QVERIFY(!catalogue.Scan(m_root));
        TQVRDElement* element = catalogue.FindByFile(web);
        QVERIFY(catalogue.IsInTree(element));

        writeRdp(u"a/web.rdp"_s, "full address:s:web0002\r\n");
        QVERIFY(catalogue.Scan(m_root));
        QCOMPARE(catalogue.FindByFile(web), element);
        QCOMPARE(element->Summary().FullAddress, u"web0002"_s);
        QVERIFY(!catalogue.Scan(m_root));

        QVERIFY(QDir().mkpath(m_root + u"/b"_s));
        QVERIFY(catalogue.Scan(m_root));
        const QString mail = writeRdp(u"b/mail.rdp"_s, "full address:s:mail\r\n");
        QVERIFY(catalogue.Scan(m_root));
        QVERIFY(QFile::remove(mail));
        QVERIFY(catalogue.Scan(m_root));
        QVERIFY(!catalogue.FindByFile(mail));
        QVERIFY(!catalogue.Scan(m_root));

        // A file read in full is read again in full; its session's file is not touched.
        QCOMPARE(element->RDPFile->FullAddress, u"web0002"_s);
        writeRdp(u"a/web.rdp"_s, "full address:s:web3\r\n");
        QVERIFY(catalogue.Scan(m_root));
        QVERIFY(element->RDPFile.IsLoaded());
        QCOMPARE(element->RDPFile->FullAddress, u"web3"_s);
        element->Connected = true;
        writeRdp(u"a/web.rdp"_s, "full address:s:web4\r\n");
        catalogue.Scan(m_root);
        QCOMPARE(element->RDPFile->FullAddress, u"web3"_s);
        element->Connected = false;

        QVERIFY(QFile::remove(web));
        catalogue.Scan(m_root);
        QVERIFY(!catalogue.FindByFile(web));
    }

    // The scan on several threads gives the tree and the elements in the order one thread gave.
    // What a watcher found changed is read again in place when it is only edits of known servers
    // (folders of the tree may be named too); anything else asks for a scan.
    void rereadChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("a server edited") << "edit" << true;
        QTest::newRow("edited, and its folder named") << "edit+folder" << true;
        QTest::newRow("a server added") << "add" << false;
        QTest::newRow("a server removed") << "remove" << false;
        QTest::newRow("a folder added") << "folder" << false;
        QTest::newRow("too many paths") << "many" << false;
    }
    void rereadChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, inPlace);
        const QString web = writeRdp(u"A/web.rdp"_s, "full address:s:web.lan\r\ndescription:s:old\r\n");
        writeRdp(u"A/db.rdp"_s, "full address:s:db.lan\r\n");
        Catalogue catalogue;
        QVERIFY(catalogue.Scan(m_root));
        TQVRDElement* element = catalogue.FindByFile(web);
        QStringList paths;
        if (change.startsWith(u"edit") || change == u"many") {
            writeRdp(u"A/web.rdp"_s, "full address:s:web.lan\r\ndescription:s:new one\r\n");
            paths << web;
        }
        if (change == u"edit+folder")
            paths << m_root + u"/A"_s;
        if (change == u"add")
            paths << writeRdp(u"A/new.rdp"_s, "full address:s:new.lan\r\n");
        if (change == u"remove") {
            QVERIFY(QFile::remove(web));
            paths << web;
        }
        if (change == u"folder") {
            QVERIFY(QDir(m_root).mkdir(u"B"_s));
            paths << m_root + u"/B"_s;
        }
        if (change == u"many")
            while (paths.size() < 100)
                paths << web;
        const std::optional<QList<TQVRDElement*>> reread = catalogue.RereadChanged(paths);
        QCOMPARE(reread.has_value(), inPlace);
        if (!inPlace)
            return;
        QCOMPARE(*reread, QList<TQVRDElement*>{element});
        QCOMPARE(element->Summary().Description, u"new one"_s);
        // Nothing is left for the next scan to find.
        QVERIFY(!catalogue.Scan(m_root));
    }

    // A refresh keeps the nodes of a folder whose listing is as before. Each change below, made
    // between two scans, must still be found: the second scan gives what a first one gives.
    void refreshFindsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        for (const char* change : {"file added", "file removed", "file renamed", "file became a folder",
                                   "broken file mended", "removed from the catalogue",
                                   "renamed by the catalogue", "file added behind a link", "nothing"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }

    void refreshFindsEveryChange()
    {
        QFETCH(QString, change);
        const QString web = writeRdp(u"a/web.rdp"_s, "full address:s:web01\r\n");
        const QString mail = writeRdp(u"a/mail.rdp"_s, "full address:s:mail\r\n");
        writeRdp(u"a/broken.rdp"_s, "port:i:x\r\n");
        writeRdp(u"b/c/db.rdp"_s, "full address:s:db\r\n");
        QVERIFY(QFile::link(m_root + u"/b"_s, m_root + u"/link"_s));
        const auto tree = [](const Catalogue& catalogue) {
            QStringList nodes;
            const std::function<void(const CatalogueNode&, const QString&)> add =
                [&](const CatalogueNode& node, const QString& path) {
                    nodes << (node.element ? path + u'=' + node.element->FileName + u' ' +
                                                 node.element->Summary().FullAddress
                                           : path + u'/');
                    for (const CatalogueNode& child : node.children)
                        add(child, path + u'/' + child.name);
                };
            add(catalogue.Tree(), QString());
            return nodes;
        };
        Catalogue catalogue;
        QVERIFY(catalogue.Scan(m_root));
        QVERIFY(!catalogue.Scan(m_root)); // a second scan keeps every folder's nodes

        if (change == u"file added")
            writeRdp(u"a/new.rdp"_s, "full address:s:new\r\n");
        else if (change == u"file removed")
            QVERIFY(QFile::remove(mail));
        else if (change == u"file renamed")
            QVERIFY(QFile::rename(mail, m_root + u"/a/post.rdp"_s));
        else if (change == u"file became a folder")
            QVERIFY(QFile::remove(mail) && QDir().mkpath(mail));
        else if (change == u"broken file mended") // written in place: the folder's times stay
            writeRdp(u"a/broken.rdp"_s, "full address:s:mended\r\n");
        else if (change == u"removed from the catalogue") // the file stays and comes back
            catalogue.Remove(catalogue.FindByFile(mail));
        else if (change == u"renamed by the catalogue")
            QVERIFY(catalogue.Rename(catalogue.FindByFile(mail), m_root + u"/b/mail.rdp"_s));
        else if (change == u"file added behind a link") // found under both names
            writeRdp(u"b/c/new.rdp"_s, "full address:s:new\r\n");

        QCOMPARE(catalogue.Scan(m_root), change != u"nothing");
        Catalogue fresh;
        fresh.Scan(m_root);
        QCOMPARE(tree(catalogue), tree(fresh));
        QCOMPARE(catalogue.Elements().Count(), fresh.Elements().Count());
        for (int i = 0; i < fresh.Elements().Count(); ++i)
            QVERIFY(catalogue.IsInTree(catalogue.FindByFile(fresh.Elements().Items(i)->FileName)));
        QVERIFY(!catalogue.Scan(m_root));
        QCOMPARE(catalogue.FindByFile(web)->Summary().FullAddress, u"web01"_s);
    }

    void manyFilesInOrder()
    {
        QStringList expected;
        for (int folder = 0; folder < 3; ++folder)
            for (int i = 0; i < 150; ++i) {
                const QString name = u"f%1/s%2"_s.arg(folder).arg(i, 3, 10, QChar(u'0'));
                writeRdp(name + u".rdp"_s, "full address:s:" + name.toUtf8() + "\r\n");
                expected << name;
            }
        writeRdp(u"f1/broken.rdp"_s, "port:i:x\r\n");
        Catalogue catalogue;
        QStringList skipped;
        connect(&catalogue, &Catalogue::fileSkipped, this,
                [&](const QString& fileName, const QString&) { skipped << fileName; });
        catalogue.Scan(m_root);
        QCOMPARE(skipped, QStringList{m_root + u"/f1/broken.rdp"_s});
        QCOMPARE(catalogue.Elements().Count(), expected.size());
        QStringList listed, inTree;
        for (int i = 0; i < catalogue.Elements().Count(); ++i)
            listed << catalogue.Elements().Items(i)->Summary().FullAddress;
        for (const CatalogueNode& folder : catalogue.Tree().children)
            for (const CatalogueNode& server : folder.children)
                inTree << folder.name + u'/' + server.name;
        QCOMPARE(listed, expected);
        QCOMPARE(inTree, expected);
    }

    // A second start takes the summaries of unchanged files from the cache; a changed file, a
    // damaged cache or one of another root is read again.
    void cache()
    {
        const QString web = writeRdp(u"a/web.rdp"_s, "full address:s:web01\r\n");
        const QString mail = writeRdp(u"mail.rdp"_s, "full address:s:mail01\r\n");
        age(web);
        age(mail);
        const QString cacheFile = CatalogueCache::FileFor(m_cache, m_root);
        {
            Catalogue first;
            first.SetCacheFolder(m_cache, 1);
            first.Scan(m_root);
        }
        CatalogueCache::Entries entries = CatalogueCache::Read(cacheFile, m_root);
        QCOMPARE(entries.size(), 2);
        QVERIFY(CatalogueCache::Read(cacheFile, m_root + u"/other"_s).isEmpty());
        // What the cache says is what a start shows, as long as the files are unchanged.
        entries[u"a/web.rdp"_s].summary.FullAddress = u"from-cache"_s;
        QVERIFY(CatalogueCache::Write(cacheFile, m_root, entries));
        {
            Catalogue second;
            second.SetCacheFolder(m_cache, 1);
            second.Scan(m_root);
            QCOMPARE(address(second, web), u"from-cache"_s);
            QCOMPARE(address(second, mail), u"mail01"_s);
        }
        writeRdp(u"a/web.rdp"_s, "full address:s:web02\r\n");
        age(web, 120);
        {
            Catalogue third;
            third.SetCacheFolder(m_cache, 1);
            third.Scan(m_root);
            QCOMPARE(address(third, web), u"web02"_s);
        }
        QCOMPARE(CatalogueCache::Read(cacheFile, m_root).value(u"a/web.rdp"_s).summary.FullAddress,
                 u"web02"_s);

        // Damaged: cut short, or garbage.
        for (const QByteArray& damage : {QByteArray("DZCC"), QByteArray(64, '\x7f')}) {
            QFile file(cacheFile);
            const QByteArray whole = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            file.close();
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damage == "DZCC" ? whole.left(whole.size() / 2) : damage);
            file.close();
            QVERIFY(CatalogueCache::Read(cacheFile, m_root).isEmpty());
            Catalogue next;
            next.SetCacheFolder(m_cache, 1);
            next.Scan(m_root);
            QCOMPARE(address(next, web), u"web02"_s);
            QCOMPARE(address(next, mail), u"mail01"_s);
            QCOMPARE(CatalogueCache::Read(cacheFile, m_root).size(), 2); // written whole again
        }
    }

    // A file that cannot be read any more is skipped although the cache knows it.
    void cacheNeverHidesUnreadableFile()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        const QString web = writeRdp(u"web.rdp"_s, "full address:s:web01\r\n");
        age(web);
        {
            Catalogue first;
            first.SetCacheFolder(m_cache, 1);
            first.Scan(m_root);
        }
        QVERIFY(QFile::setPermissions(web, QFileDevice::Permissions()));
        Catalogue second;
        second.SetCacheFolder(m_cache, 1);
        second.Scan(m_root);
        QVERIFY(!second.FindByFile(web));
        QVERIFY(second.SkippedFiles().contains(web));
        QFile::setPermissions(web, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // The index gives the answers of the plain filter test, also for texts that span two fields
    // or hold the index's own field break.
    void filterIndexMatchesFilterTest()
    {
        writeRdp(u"Berlin/web.rdp"_s, "full address:s:web01\r\nusername:s:admin\r\ndomain:s:CORP\r\n");
        writeRdp(u"Köln/mail.rdp"_s, "full address:s:mail\r\ndescription:s:Büro Köln\r\n");
        writeRdp(u"db.rdp"_s, "full address:s:db\r\nusername:s:sa\r\n");
        Catalogue catalogue;
        catalogue.Scan(m_root);
        std::vector<TQVRDElement*> elements;
        for (int i = 0; i < catalogue.Elements().Count(); ++i)
            elements.push_back(catalogue.Elements().Items(i));
        // A lone surrogate in a text matches only itself, never half of a pair.
        TQVRDElement* mail = catalogue.FindByFile(m_root + u"/Köln/mail.rdp"_s);
        mail->RDPFile->Description = u"Büro "_s + QChar(0xD83D) + u" Köln \U0001F600"_s;
        OverviewFilterIndex index;
        index.Build(elements);
        const auto expect = [&](const QString& text) {
            std::vector<int> expected;
            for (int i = 0; i < int(elements.size()); ++i)
                if (MatchesFilter(*elements[size_t(i)], text))
                    expected.push_back(i);
            return expected;
        };
        for (const QString& text :
             {u""_s, u"WEB"_s, u"büro"_s, u"BÜRO"_s, u"adminCORP"_s, u"corp"_s, u"/berlin/"_s, u"sa"_s,
              QString(QChar(0)), u"db"_s, u"x"_s, QString(QChar(0xD83D)), u"\U0001F600"_s, u"ö"_s})
            QCOMPARE(index.Matching(text), expect(text));
        // Typed a character at a time and taken back: the kept answers and the narrowing give
        // the same rows as a fresh test.
        for (const QString& word : {u"büro k"_s, u"/köln/m"_s, u"corp\\admin"_s}) {
            for (qsizetype n = 1; n <= word.size(); ++n)
                QCOMPARE(index.Matching(word.left(n)), expect(word.left(n)));
            for (qsizetype n = word.size() - 1; n >= 0; --n)
                QCOMPARE(index.Matching(word.left(n)), expect(word.left(n)));
        }
        // A changed text is found once the index has taken it.
        TQVRDElement* db = catalogue.FindByFile(m_root + u"/db.rdp"_s);
        db->RDPFile->Description = u"Oracle"_s;
        QVERIFY(index.Matching(u"oracle"_s).empty());
        QVERIFY(index.Update(db));
        QVERIFY(!index.Update(db));
        QCOMPARE(index.Matching(u"oracle"_s).size(), size_t(1));
        // The replaced run sits at the end of the block now; answers stay in list order.
        QCOMPARE(index.Matching(u"d"_s), expect(u"d"_s));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueScan)
#include "tst_cataloguescan.moc"
