#include "core/TQVAppInfo.h"

#include <QFileInfo>
#include <QTest>

class TestAppInfo : public QObject
{
    Q_OBJECT

private slots:
    void versionAsString_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("text");
        QTest::newRow("all four") << int(TQVAppInfo::viMain | TQVAppInfo::viSub | TQVAppInfo::viRelease |
                                         TQVAppInfo::viBuild)
                                  << "2.0.1.15";
        QTest::newRow("main and build") << int(TQVAppInfo::viMain | TQVAppInfo::viBuild) << "2.15";
        QTest::newRow("none") << 0 << "";
    }
    void versionAsString()
    {
        QFETCH(int, parts);
        QFETCH(QString, text);
        TQVAppInfo info;
        info.SetVersion(2, 0, 1, 15);
        info.VersionInfo = parts;
        QCOMPARE(info.VersionAsString(), text);
    }

    void isNewerVersion_data()
    {
        QTest::addColumn<QList<int>>("own");
        QTest::addColumn<QList<int>>("given");
        QTest::addColumn<bool>("newer");
        QTest::newRow("older program") << QList<int>{1, 9, 9, 9} << QList<int>{2, 0, 0, 0} << true;
        QTest::newRow("same version") << QList<int>{2, 0, 0, 0} << QList<int>{2, 0, 0, 0} << false;
        QTest::newRow("newer build") << QList<int>{2, 0, 0, 1} << QList<int>{2, 0, 0, 0} << false;
        QTest::newRow("build decides") << QList<int>{2, 0, 0, 1} << QList<int>{2, 0, 0, 2} << true;
        QTest::newRow("higher sub wins over build")
            << QList<int>{2, 1, 0, 0} << QList<int>{2, 0, 9, 9} << false;
    }
    void isNewerVersion()
    {
        QFETCH(QList<int>, own);
        QFETCH(QList<int>, given);
        QFETCH(bool, newer);
        TQVAppInfo info;
        info.SetVersion(own[0], own[1], own[2], own[3]);
        QCOMPARE(info.IsNewerVersion(given[0], given[1], given[2], given[3]), newer);
    }

    void installedProgramFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("installed");
        QTest::newRow("/usr/bin") << "/usr/bin" << true;
        QTest::newRow("/usr/bin/ with a slash") << "/usr/bin/" << true;
        // The answer for /bin depends on the machine running the test. It is expected only where
        // /bin is a symbolic link, as on a system with a merged /usr.
        QTest::newRow("/bin, the same folder on a merged /usr") << "/bin" << QFileInfo("/bin").isSymLink();
        QTest::newRow("/usr/local/bin") << "/usr/local/bin" << true;
        // A folder under a home directory does not count, and neither does /usr/lib, although it
        // sits beside /usr/bin.
        QTest::newRow("a build folder") << "/home/admin/src/build" << false;
        QTest::newRow("/usr/lib") << "/usr/lib" << false;
    }
    void installedProgramFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, installed);
        QCOMPARE(TQVAppInfo::IsInstalledProgramFolder(folder), installed);
    }

    void productName() { QCOMPARE(TQVAppInfo().ProductName(), QString("DIZovudiDaraved")); }
};

QTEST_GUILESS_MAIN(TestAppInfo)
#include "tst_appinfo.moc"
