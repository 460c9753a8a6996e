/*
 * Tests two helpers that turn a folder option into a real path and clean up a folder caption.
 * RootFolder::Resolve is run on each option against the start folder "/opt/tools/", and
 * StripFolderCount removes a bracketed count from a caption. Each _data slot fills a table of
 * rows, and the slot of the same name fetches each row and compares the result.
 */
#include "core/RootFolder.h"

#include <QTest>

class TestRootFolder : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("resolved");
        const QString start = "/opt/tools/";
        // A leading backslash still counts as relative: the option is joined to the start folder,
        // so "\\Connections" becomes "/opt/tools/Connections" with no doubled separator.
        QTest::newRow("leading backslash") << "\\Connections"
                                           << "/opt/tools/Connections";
        QTest::newRow("plain relative") << "Connections"
                                        << "/opt/tools/Connections";
        // Backslashes inside a relative option turn into slashes, so "\\Team\\Servers" resolves to
        // "/opt/tools/Team/Servers".
        QTest::newRow("relative with sub-folder") << "\\Team\\Servers"
                                                  << "/opt/tools/Team/Servers";
        QTest::newRow("absolute POSIX") << "/srv/rdp"
                                        << "/srv/rdp";
        QTest::newRow("absolute POSIX, trailing slash") << "/srv/rdp/"
                                                        << "/srv/rdp";
        // Dropping a trailing separator stops at the root, so "/" is not reduced to an empty path.
        QTest::newRow("filesystem root stays") << "/"
                                               << "/";
        // A drive-letter path is not joined to the start folder, and it keeps its backslashes;
        // just the trailing one goes.
        QTest::newRow("Windows drive, trailing backslash") << "D:\\RDP\\"
                                                           << "D:\\RDP";
        QTest::newRow("Windows drive") << "D:\\RDP"
                                       << "D:\\RDP";
        // A double leading backslash counts as absolute and is kept as written, unlike the single
        // one in the first row.
        QTest::newRow("UNC kept") << "\\\\fileserver\\rdp"
                                  << "\\\\fileserver\\rdp";
    }
    void resolve()
    {
        QFETCH(QString, option);
        QFETCH(QString, resolved);
        QCOMPARE(RootFolder::Resolve(option, "/opt/tools/"), resolved);
    }

    void stripFolderCount_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("count") << "Customers (3)"
                               << "Customers";
        QTest::newRow("none") << "Customers"
                              << "Customers";
        // Everything from the first opening bracket on is cut, together with the blank before it,
        // so "Web (old) (2)" leaves "Web".
        QTest::newRow("first bracket wins") << "Web (old) (2)"
                                            << "Web";
    }
    void stripFolderCount()
    {
        QFETCH(QString, caption);
        QFETCH(QString, stripped);
        QCOMPARE(RootFolder::StripFolderCount(caption), stripped);
    }
};

QTEST_GUILESS_MAIN(TestRootFolder)
#include "tst_rootfolder.moc"
