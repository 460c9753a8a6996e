/*
 * Tests FileOps. Move renames files and folders but never replaces an existing target, even where
 * the no-replace rename is refused. IsPlainName decides which names are acceptable.
 * SetNoReplaceRename swaps in a fake rename call, and cleanup resets it after every test function.
 * The fake either fails with EINVAL, so that Move has to manage without the no-replace call, or
 * with EXDEV, to check the message for different file systems.
 */
#include "core/FileOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

// Moves never replace anything, also where the system cannot move without replacing.
class TestFileOps : public QObject
{
    Q_OBJECT

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // Any failure to set up a file stops the whole run, since later checks would be
        // meaningless.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

private slots:
    // Resets the injected rename so that a fake cannot carry over into the next test function.
    void cleanup() { FileOps::SetNoReplaceRename({}); }

    void movesNeverReplace_data()
    {
        QTest::addColumn<bool>("share"); // the system refuses RENAME_NOREPLACE, as NFS, 9p and sshfs do
        QTest::newRow("local file system") << false;
        QTest::newRow("network share") << true;
    }
    void movesNeverReplace()
    {
        QFETCH(bool, share);
        // Counts the calls to the fake, so the test can prove that Move asked for the no-replace
        // rename each time.
        int refused = 0;
        if (share)
            FileOps::SetNoReplaceRename([&refused](const char*, const char*) {
                ++refused;
                errno = EINVAL;
                return -1;
            });
        QTemporaryDir dir;
        const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
        write(at("a.rdp"), "a");
        write(at("b.rdp"), "b");
        QVERIFY(QDir(dir.path()).mkpath(u"Folder/Sub"_s));
        QVERIFY(QDir(dir.path()).mkpath(u"Other"_s));

        QString error;
        QVERIFY2(FileOps::Move(at("a.rdp"), at("c.rdp"), &error), qPrintable(error));
        QCOMPARE(read(at("c.rdp")), QByteArray("a"));
        QVERIFY(!QFile::exists(at("a.rdp")));

        // Moving onto an existing file fails with an "is in the way" message, and both files keep
        // their contents.
        QVERIFY(!FileOps::Move(at("c.rdp"), at("b.rdp"), &error));
        QCOMPARE(error, u"\"%1\" is in the way."_s.arg(at("b.rdp")));
        QCOMPARE(read(at("b.rdp")), QByteArray("b"));
        QCOMPARE(read(at("c.rdp")), QByteArray("a"));

        QVERIFY2(FileOps::Move(at("Folder"), at("Renamed"), &error), qPrintable(error));
        QVERIFY(QFileInfo(at("Renamed/Sub")).isDir());
        // A folder is not moved onto an existing folder, even an empty one, and the source keeps
        // its contents.
        QVERIFY(!FileOps::Move(at("Renamed"), at("Other"), &error));
        QCOMPARE(error, u"\"%1\" is in the way."_s.arg(at("Other")));
        QVERIFY(QFileInfo(at("Renamed/Sub")).isDir());
        // Four moves are tried, and on the share each one calls the fake exactly once.
        QCOMPARE(refused, share ? 4 : 0);
    }

    void plainNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("ordinary") << u"Customers (old) & more"_s << true;
        QTest::newRow("umlauts and blanks") << u" Büro "_s << true;
        QTest::newRow("leading bracket") << u"[DC] main"_s << true;
        QTest::newRow("separator") << u"a/b"_s << false;
        QTest::newRow("dot") << u"."_s << false;
        QTest::newRow("dot dot") << u".."_s << false;
        QTest::newRow("empty") << QString() << false;
        // A NUL, control characters, DEL and U+2028 all make a name not plain, as do separators,
        // "." and "..".
        QTest::newRow("NUL") << u"a"_s + QChar(0) + u"b"_s << false;
        QTest::newRow("line feed") << u"p\n[SERVER TASKS]"_s << false;
        QTest::newRow("carriage return") << u"p\r"_s << false;
        QTest::newRow("tab") << u"a\tb"_s << false;
        QTest::newRow("DEL") << u"a\x7f"_s << false;
        QTest::newRow("line separator") << u"a\u2028b"_s << false;
    }
    void plainNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(FileOps::IsPlainName(name), plain);
    }

    void otherFileSystemIsSaidPlainly()
    {
        // With EXDEV the move fails, says the two paths are on different file systems, and leaves
        // the source in place.
        FileOps::SetNoReplaceRename([](const char*, const char*) {
            errno = EXDEV;
            return -1;
        });
        QTemporaryDir dir;
        write(dir.filePath(u"a.rdp"_s), "a");
        QString error;
        QVERIFY(!FileOps::Move(dir.filePath(u"a.rdp"_s), dir.filePath(u"b.rdp"_s), &error));
        QVERIFY2(error.endsWith(u"they are on different file systems."_s), qPrintable(error));
        QCOMPARE(read(dir.filePath(u"a.rdp"_s)), QByteArray("a"));
    }
};

QTEST_MAIN(TestFileOps)
#include "tst_fileops.moc"
