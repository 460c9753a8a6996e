/*
 * Tests the rules for which local folder is offered to a remote session as a drive. DriveChannels
 * takes whether drives are redirected, the chosen folder, the home folder and an optional list
 * from the connection file, and returns named channels. It refuses folders that are empty,
 * relative, root, FreeRDP's "*" and "%" marks, or home and its parents. The file's list may only
 * narrow the choice. SharedDriveName builds the drive's name, and DrivesToRedirect reads the list
 * from connection file lines.
 */
#include "core/DriveRedirection.h"

#include <QDir>
#include <QTest>

using Drives = QList<DriveChannel>;
// std::optional needs a Qt metatype to travel through QTest columns.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestDriveRedirection : public QObject
{
    Q_OBJECT

private slots:
    void channels_data()
    {
        QTest::addColumn<bool>("redirect");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<std::optional<QString>>("list");
        QTest::addColumn<Drives>("expected");
        const QString downloads = QStringLiteral("/home/ann/Downloads");
        const Drives shared{{QStringLiteral("Downloads"), downloads}};
        const std::optional<QString> none;
        QTest::newRow("drives off") << false << downloads << none << Drives{};
        QTest::newRow("the folder") << true << downloads << none << shared;
        // The doubled slash, "./" and the trailing slash are cleaned away before the folder is
        // checked and named.
        QTest::newRow("folder written untidily")
            << true << QStringLiteral("/home/ann//Downloads/./") << none << shared;
        // Each of the following folders is refused: no folder, a relative path, either FreeRDP
        // mark, root (also when written untidily), home with or without a slash, and a parent of
        // home.
        QTest::newRow("no folder") << true << QString() << none << Drives{};
        QTest::newRow("relative folder") << true << QStringLiteral("Downloads") << none << Drives{};
        QTest::newRow("FreeRDP's all drives") << true << QStringLiteral("*") << none << Drives{};
        QTest::newRow("FreeRDP's home") << true << QStringLiteral("%") << none << Drives{};
        QTest::newRow("root") << true << QStringLiteral("/") << none << Drives{};
        QTest::newRow("root written untidily") << true << QStringLiteral("//tmp/..") << none << Drives{};
        QTest::newRow("home") << true << QStringLiteral("/home/ann") << none << Drives{};
        QTest::newRow("home with a slash") << true << QStringLiteral("/home/ann/") << none << Drives{};
        QTest::newRow("a parent of home") << true << QStringLiteral("/home") << none << Drives{};
        // Home is compared by whole path segments, so "/home/anna" is not inside "/home/ann" and
        // is shared under the name "anna".
        QTest::newRow("a sibling named like home")
            << true << QStringLiteral("/home/anna") << none
            << Drives{{QStringLiteral("anna"), QStringLiteral("/home/anna")}};
        // The connection file narrows, never widens.
        QTest::newRow("list: all drives keeps the folder")
            << true << downloads << std::optional(QStringLiteral("*")) << shared;
        // A present but empty list shares nothing.
        QTest::newRow("list: empty shares nothing")
            << true << downloads << std::optional(QString()) << Drives{};
        QTest::newRow("list: other drives only")
            << true << downloads << std::optional(QStringLiteral("C:\\;D:\\;DynamicDrives")) << Drives{};
        // A list entry of the drive's name followed by ":\" matches regardless of case, so
        // "downloads:\" selects the "Downloads" drive.
        QTest::newRow("list: the drive's name")
            << true << downloads << std::optional(QStringLiteral("C:\\;downloads:\\;")) << shared;
        // The folder's own path, with a trailing slash, also selects it.
        QTest::newRow("list: the folder's path")
            << true << downloads << std::optional(downloads + '/') << shared;
        // "/" in the list does not match the folder, so nothing is shared.
        QTest::newRow("list: root") << true << downloads << std::optional(QStringLiteral("/")) << Drives{};
        // A list cannot turn drives on, and "*" or "%" cannot bring back a folder that was
        // refused.
        QTest::newRow("list: all drives with drives off")
            << false << downloads << std::optional(QStringLiteral("*")) << Drives{};
        QTest::newRow("list: all drives with root as folder")
            << true << QStringLiteral("/") << std::optional(QStringLiteral("*")) << Drives{};
        QTest::newRow("list: all drives with home as folder")
            << true << QStringLiteral("/home/ann") << std::optional(QStringLiteral("*;%")) << Drives{};
    }
    void channels()
    {
        QFETCH(bool, redirect);
        QFETCH(QString, folder);
        QFETCH(std::optional<QString>, list);
        QFETCH(Drives, expected);
        // The braced value gives, in order, the row's flag, the folder, the fixed home folder and
        // the list.
        const Drives drives = DriveChannels({redirect, folder, QStringLiteral("/home/ann"), list});
        QCOMPARE(drives, expected);
        // Whatever is returned, no name or path may be root, a FreeRDP mark or empty.
        for (const DriveChannel& drive : drives)
            for (const QString& entry : {drive.name, drive.path})
                QVERIFY2(entry != "/" && entry != "*" && entry != "%" && !entry.isEmpty(), qPrintable(entry));
    }

    void driveName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/srv/Exchange"
                               << "Exchange";
        QTest::newRow("blanks and dots kept") << "/srv/For the server v1.2"
                                              << "For the server v1.2";
        // Each character outside ASCII becomes one underscore, while blanks and dots stay.
        QTest::newRow("beyond ASCII") << "/home/ann/Téléchargements"
                                      << "T_l_chargements";
        // When only marks or dots remain, the name falls back to "Shared".
        QTest::newRow("FreeRDP's marks") << "/srv/*%"
                                         << "Shared";
        // A colon and a backslash each become an underscore.
        QTest::newRow("colon and backslash") << "/srv/C:\\x"
                                             << "C__x";
        QTest::newRow("only dots") << "/srv/..."
                                   << "Shared";
    }
    void driveName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QCOMPARE(SharedDriveName(folder), expected);
    }

    void valueFromTheFile_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<std::optional<QString>>("expected");
        // Without a drivestoredirect line the result is empty, which is distinct from a present
        // but empty value.
        QTest::newRow("absent") << QStringList{"full address:s:host", "redirectdrives:i:1"}
                                << std::optional<QString>();
        QTest::newRow("all") << QStringList{"full address:s:host", "drivestoredirect:s:*"}
                             << std::optional(QStringLiteral("*"));
        // The key matches regardless of case, and an empty value yields an empty string rather
        // than no value.
        QTest::newRow("empty, other case") << QStringList{"DrivesToRedirect:s:"} << std::optional(QString());
        // The value is everything after ":s:", semicolons and backslashes included.
        QTest::newRow("a list") << QStringList{"drivestoredirect:s:C:\\;E:\\;"}
                                << std::optional(QStringLiteral("C:\\;E:\\;"));
    }
    void valueFromTheFile()
    {
        QFETCH(QStringList, lines);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(DrivesToRedirect(lines), expected);
    }

    void defaultIsTheDownloadFolder()
    {
        // The default folder must be absolute and accepted with the real home folder, giving
        // exactly one channel.
        const QString folder = DefaultSharedFolder();
        QVERIFY(QDir::isAbsolutePath(folder));
        QCOMPARE(DriveChannels({true, folder, QDir::homePath(), std::nullopt}).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDriveRedirection)
#include "tst_driveredirection.moc"
