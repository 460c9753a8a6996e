// The rules of server files: names, copies that never replace, and a rename that the favourites follow.
#include "TestFiles.h"
#include "core/Catalogue.h"
#include "core/FileOps.h"
#include "core/ServerFiles.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestServerFiles : public QObject
{
    Q_OBJECT

private slots:
    // Names with blanks, dots or letters outside ASCII pass. A name fails when it is empty, holds
    // a slash, NUL or line break, or is "." or "..", since those would not name a single file in
    // the folder.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "srv01" << true;
        QTest::newRow("blanks and dots") << "web 1.lan" << true;
        QTest::newRow("umlaut") << "Büro" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("up and out") << "../x" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        // QChar(0) is appended on its own because a NUL inside a string literal would end the
        // literal there.
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << false;
        QTest::newRow("line break") << "a\nb" << false;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(ServerFiles::IsValidName(name), valid);
    }

    void copyNames_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        // FreeCopyPath puts "CopyOf" in front of the base name, and while the callback reports a
        // path as taken it adds " (2)", " (3)" and so on before the extension. With CopyOfweb.rdp
        // and CopyOfweb (2).rdp taken, the answer is CopyOfweb (3).rdp.
        QTest::newRow("free") << QStringList{} << "/r/CopyOfweb.rdp";
        QTest::newRow("first copy there") << QStringList{"/r/CopyOfweb.rdp"} << "/r/CopyOfweb (2).rdp";
        QTest::newRow("two there") << QStringList{"/r/CopyOfweb.rdp", "/r/CopyOfweb (2).rdp"}
                                   << "/r/CopyOfweb (3).rdp";
    }
    void copyNames()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        // The lambda stands in for an existence check, so these rows need no real files.
        const QSet<QString> used(taken.begin(), taken.end());
        QCOMPARE(ServerFiles::FreeCopyPath("/r/web.rdp", [&](const QString& p) { return used.contains(p); }),
                 expected);
    }

    // A copy is whole and never replaces; a file in the way stays as it was.
    void copyNeverReplaces()
    {
        QTemporaryDir dir;
        // The unknown key shows that the copy keeps the file's bytes exactly and does not rewrite
        // it from parsed settings.
        const QByteArray original = "full address:s:a\r\nunknown key:s:kept\r\n";
        const QString source = writeFile(dir, original, "web.rdp");
        const QString target = writeFile(dir, "mine", "CopyOfweb.rdp");
        QString error;
        // When the target exists, the copy fails with a message and the file already there is left
        // untouched.
        QVERIFY(!ServerFiles::CopyWithoutReplacing(source, target, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readBytes(target), QByteArray("mine"));
        const QString second = dir.filePath("CopyOfweb (2).rdp");
        QVERIFY2(ServerFiles::CopyWithoutReplacing(source, second, &error), qPrintable(error));
        QCOMPARE(readBytes(second), original);
        // Three files are expected: web.rdp, the untouched CopyOfweb.rdp and the new copy. Hidden
        // files are counted too, so a leftover temporary file would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // nothing left behind
        // A missing source fails as well, and its message names the source file.
        QVERIFY(!ServerFiles::CopyWithoutReplacing(dir.filePath("gone.rdp"), dir.filePath("x.rdp"), &error));
        QVERIFY(error.contains("gone.rdp"));
    }

    void createNewRefusesWhatIsThere()
    {
        QTemporaryDir dir;
        const QString taken = writeFile(dir, "keep", "a.rdp");
        // The link points nowhere, so no file exists behind it, yet the path is taken; CreateNew
        // has to refuse it just like a real file.
        QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("link.rdp")));
        QString error;
        for (const QString& path : {taken, dir.filePath("link.rdp")}) {
            QVERIFY(!ServerFiles::CreateNew(path, &error));
            // The refusal quotes the full path it was given.
            QCOMPARE(error, QString("\"%1\" is in the way.").arg(path));
        }
        QCOMPARE(readBytes(taken), QByteArray("keep"));
        QVERIFY(ServerFiles::CreateNew(dir.filePath("b.rdp"), &error));
        QVERIFY(QFileInfo(dir.filePath("b.rdp")).isFile());
    }

    // The element takes the new path and name; favourites follow; a name in use is refused.
    void renameFollowsAndNeverReplaces()
    {
        QTemporaryDir dir;
        const QString web = writeFile(dir, "full address:s:a\r\n", "web.rdp");
        const QString db = writeFile(dir, "full address:s:b\r\n", "db.rdp");
        Catalogue catalogue;
        // Add returns the element for the file, and Rename later takes this element and updates it
        // in place.
        TQVRDElement* element = catalogue.Add(web);
        catalogue.Add(db);
        catalogue.SetFavorites({{"web", web}});
        QString error;
        // Renaming onto db.rdp, which exists, fails, and neither the element nor db.rdp changes.
        QVERIFY(!catalogue.Rename(element, db, &error));
        QCOMPARE(element->FileName, web);
        QCOMPARE(readBytes(db), QByteArray("full address:s:b\r\n"));

        const QString renamed = dir.filePath("Web2.rdp");
        QVERIFY2(catalogue.Rename(element, renamed, &error), qPrintable(error));
        QCOMPARE(element->FileName, renamed);
        // The element's Name follows the new file name without its extension.
        QCOMPARE(element->Name, QString("Web2"));
        QCOMPARE(element->RDPFile->FileName, renamed);
        QVERIFY(!QFile::exists(web));
        QCOMPARE(readBytes(renamed), QByteArray("full address:s:a\r\n"));
        // The favourite that pointed at web.rdp now carries the new name and path, and the
        // catalogue finds the element under its new path.
        QCOMPARE(catalogue.Favorites(), QList<FavoriteEntry>({{"Web2", renamed}}));
        QCOMPARE(catalogue.FindByFile(renamed), element);
    }

    // The settings file keys favourites by name: a second one of a name gets a suffix.
    void favoriteKeysStayApart()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("A"));
        QVERIFY(QDir(dir.path()).mkpath("B"));
        const QString a = writeFile(dir, "", "A/web.rdp");
        const QString b = writeFile(dir, "", "B/web.rdp");
        const QString c = writeFile(dir, "", "B/WEB (2).rdp");
        const QString d = writeFile(dir, "", "B/Web.rdp");
        Catalogue catalogue;
        for (const QString& file : {a, b, c, d})
            catalogue.Add(file);
        // Each key comes from the file's base name, not from the name given here, and keys are
        // compared without regard to case. So B's "web" meets A's and becomes "web (2)". "WEB (2)"
        // then finds "web (2)" taken and gets a further " (2)". Finally "Web" finds "web" and "web
        // (2)" taken and becomes "Web (3)".
        catalogue.SetFavorites({{"web", a}, {"web", b}, {"x", c}, {"y", d}});
        QCOMPARE(catalogue.FavoritesToStore(),
                 QList<FavoriteEntry>({{"web", a}, {"web (2)", b}, {"WEB (2) (2)", c}, {"Web (3)", d}}));
    }
};

QTEST_GUILESS_MAIN(TestServerFiles)
#include "tst_serverfiles.moc"
