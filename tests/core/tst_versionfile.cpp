/*
 * Checks how the published version file is read, compared and located. read parses raw INI bytes
 * with PublishedVersion::Read for one named section. It compares the four parts as dotted text,
 * with -1 for any part that was not a plain decimal number in int range, and also compares the
 * download URL. newerThanOwn puts a section body under that header and asks TQVAppInfo whether the
 * result is newer than a set own version, counting an invalid result as not newer. versionFileUrl
 * checks the URL built from a server setting.
 */
#include "core/TQVAppInfo.h"
#include "core/UpdateCheck.h"
#include "core/VersionFile.h"

#include <QTest>

class TestVersionFile : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        // Each row gives the file bytes, the expected dotted version and the expected download
        // URL; -1 in the version marks a refused part.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");

        // CRLF line ends are accepted, and downloadURL is taken from the wanted section.
        QTest::newRow("whole section")
            << QByteArray("[DIZovudiDaraved]\r\nmajor=2\r\nminor=3\r\nrelease=0\r\n"
                          "build=5\r\ndownloadURL=https://host/d.zip\r\n")
            << "2.3.0.5"
            << "https://host/d.zip";
        // Keys of sections before and after the wanted one are ignored, so the other section's
        // downloadURL does not leak in and the url stays empty.
        QTest::newRow("other products ignored")
            << QByteArray(
                   "[Other]\nmajor=9\nminor=9\nrelease=9\nbuild=9\ndownloadURL=https://host/other.zip\n"
                   "[DIZovudiDaraved]\nmajor=1\nminor=0\nrelease=0\nbuild=7\n[Third]\nbuild=8\n")
            << "1.0.0.7"
            << "";
        // Starts with a UTF-8 byte order mark; the section name and keys match regardless of case,
        // and blanks around key and value are dropped.
        QTest::newRow("names in any case, blanks around =")
            << QByteArray("\xEF\xBB\xBF[dizovudidaraved]\n  MAJOR = 3 \nMinor=1\nRELEASE=2\nBuild=4\n")
            << "3.1.2.4"
            << "";
        // Keys outside any section do not count.
        QTest::newRow("no section") << QByteArray("major=5\nminor=5\n") << "-1.-1.-1.-1"
                                    << "";
        // Missing keys leave their parts at -1 while the present ones are still read.
        QTest::newRow("partly filled") << QByteArray("[DIZovudiDaraved]\nmajor=4\nbuild=2\n") << "4.-1.-1.2"
                                       << "";
        QTest::newRow("not numbers") << QByteArray(
                                            "[DIZovudiDaraved]\nmajor=2a\nminor=\nrelease=1.5\nbuild= \n")
                                     << "-1.-1.-1.-1"
                                     << "";
        // 2147483647 is the largest int and is kept; one more, or a value below the int range,
        // becomes -1 rather than wrapping.
        QTest::newRow("overflowing numbers")
            << QByteArray(
                   "[DIZovudiDaraved]\nmajor=2147483648\nminor=99999999999999999999\nrelease=2147483647\n"
                   "build=-2147483649\n")
            << "-1.-1.2147483647.-1"
            << "";
        QTest::newRow("empty file") << QByteArray() << "-1.-1.-1.-1"
                                    << "";
        // Leading zeros are dropped (007 gives 7), and a value in double quotes is read without
        // the quotes.
        QTest::newRow("leading zeros, quoted")
            << QByteArray("[DIZovudiDaraved]\nmajor=007\nminor=\"1\"\nrelease=0\nbuild=00\n") << "7.1.0.0"
            << "";
        // Only plain decimal digits: what the INI reader would take as an integer is no version part.
        QTest::newRow("signs and hex")
            << QByteArray("[DIZovudiDaraved]\nmajor=+99\nminor=-5\nrelease=-2147483648\nbuild=0x7FFFFFFF\n")
            << "-1.-1.-1.-1"
            << "";
        // Inner blanks or tabs, a quoted value with a leading blank, and non-ASCII digits all
        // fail.
        QTest::newRow("blanks and other digits")
            << QByteArray("[DIZovudiDaraved]\nmajor=1 2\nminor=\" 3\"\nrelease=\xd9\xa3\nbuild=4\t5\n")
            << "-1.-1.-1.-1"
            << "";
        // The explicit length 29 covers the whole literal, embedded zero bytes included, which a
        // plain C string would cut off at the first one.
        QTest::newRow("not text") << QByteArray("\x00\xff\xfe[DIZovudiDaraved\x00]\nmajor=1", 29)
                                  << "-1.-1.-1.-1"
                                  << "";
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, version);
        QFETCH(QString, url);
        const PublishedVersion published = PublishedVersion::Read(content, "DIZovudiDaraved");
        QCOMPARE(published.Text(), version);
        QCOMPARE(published.DownloadURL, url);
        // IsValid is expected exactly when no part is -1, that is, when the text holds no minus
        // sign.
        QCOMPARE(published.IsValid(), !version.contains('-'));
    }

    void newerThanOwn_data()
    {
        QTest::addColumn<QList<int>>("own");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("newer");

        // own is the running version as four ints; section is only the body, which newerThanOwn
        // places under the section header.
        QTest::newRow("next build") << QList<int>{2, 3, 0, 4}
                                    << QByteArray("major=2\nminor=3\nrelease=0\nbuild=5") << true;
        QTest::newRow("same version")
            << QList<int>{2, 3, 0, 4} << QByteArray("major=2\nminor=3\nrelease=0\nbuild=4") << false;
        QTest::newRow("numbers, not text")
            << QList<int>{0, 9, 9, 9} << QByteArray("major=0\nminor=10\nrelease=0\nbuild=0") << true;
        QTest::newRow("older minor") << QList<int>{1, 2, 0, 0}
                                     << QByteArray("major=1\nminor=0\nrelease=0\nbuild=0") << false;
        // 4294967296 is 2^32, out of int range, so build becomes -1 and the whole version is
        // invalid.
        QTest::newRow("overflowing build is no number")
            << QList<int>{2, 3, 0, 4} << QByteArray("major=2\nminor=3\nrelease=0\nbuild=4294967296") << false;
        QTest::newRow("overflowing major is no number")
            << QList<int>{0, 0, 0, 0} << QByteArray("major=99999999999\nminor=0\nrelease=0\nbuild=1")
            << false;
        QTest::newRow("empty section") << QList<int>{0, 0, 0, 0} << QByteArray() << false;
        // A higher major does not help when the other parts are missing: the version is invalid,
        // so it is not newer.
        QTest::newRow("higher major, the rest missing")
            << QList<int>{1, 0, 0, 0} << QByteArray("major=2") << false;
        QTest::newRow("higher major, negative minor")
            << QList<int>{1, 0, 0, 0} << QByteArray("major=99\nminor=-5\nrelease=0\nbuild=0") << false;
        QTest::newRow("hexadecimal major")
            << QList<int>{1, 0, 0, 0} << QByteArray("major=0x10\nminor=0\nrelease=0\nbuild=0") << false;
    }
    void newerThanOwn()
    {
        QFETCH(QList<int>, own);
        QFETCH(QByteArray, section);
        QFETCH(bool, newer);
        TQVAppInfo info;
        info.SetVersion(own[0], own[1], own[2], own[3]);
        // The header is prepended here so each row only has to list keys.
        const PublishedVersion published =
            PublishedVersion::Read("[DIZovudiDaraved]\n" + section, "DIZovudiDaraved");
        // As the update check decides: an invalid version is never newer.
        QCOMPARE(published.IsValid() &&
                     info.IsNewerVersion(published.Main, published.Sub, published.Release, published.Build),
                 newer);
    }

    void versionFileUrl_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("url");
        QTest::newRow("maker") << "https://www.dizovudidaraved.example"
                               << "https://www.dizovudidaraved.example/download/qvversions.txt";
        QTest::newRow("trailing slashes") << " https://mirror.example:8443// "
                                          << "https://mirror.example:8443/download/qvversions.txt";
        QTest::newRow("mirror folder") << "https://mirror.example/tools/dizo/"
                                       << "https://mirror.example/tools/dizo/download/qvversions.txt";
    }
    void versionFileUrl()
    {
        QFETCH(QString, server);
        QFETCH(QString, url);
        // Blanks around the setting and trailing slashes are dropped before
        // /download/qvversions.txt is appended; a folder path on the server is kept.
        QCOMPARE(UpdateCheck::VersionFileUrl(server).toString(), url);
    }
};

// Needs no widgets, so only a core application is created.
QTEST_GUILESS_MAIN(TestVersionFile)
#include "tst_versionfile.moc"
