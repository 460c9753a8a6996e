/*
 * Checks ZipCheck::WholeArchive, which decides from only the last ZipCheck::TailBytes of a
 * download plus its full size whether the bytes form one complete zip archive. Rows build archives
 * with TestZip::Make. Then they cut, extend or patch single bytes of the end-of-central-directory
 * record, which is 22 bytes when there is no comment, or of the 20-byte zip64 locator just before
 * it.
 */
#include "TestZip.h"
#include "core/ZipCheck.h"

#include <QTest>

class TestZipCheck : public QObject
{
    Q_OBJECT

private slots:
    void wholeArchive_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("whole");

        const QByteArray one = TestZip::Make({{"a.txt", "alpha"}});
        QByteArray large(300 * 1024, Qt::Uninitialized); // longer than the tail that is kept
        // (i * 31) >> 2 fills the data with changing bytes; for example, byte 4 is 124 >> 2 = 31.
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char(i * 31 >> 2);
        const QByteArray big = TestZip::Make({{"setup.bin", large}, {"readme.txt", "read me"}});
        const QByteArray zip64 = TestZip::Make({{"a.txt", "alpha"}, {"b.txt", "beta"}}, {}, true);
        // A comment that holds an end record's signature, whose own comment length does not fit.
        const QByteArray decoy =
            TestZip::Make({{"a.txt", "alpha"}}, QByteArray("PK\x05\x06", 4) + QByteArray(24, 'y'));

        QTest::newRow("one entry") << one << true;
        QTest::newRow("larger than the tail") << big << true;
        QTest::newRow("with a comment") << TestZip::Make({{"a", "1"}, {"b", "2"}}, "built by hand") << true;
        // 65535 is the largest length the 16-bit comment field can hold.
        QTest::newRow("longest comment") << TestZip::Make({{"a", "1"}}, QByteArray(65535, 'c')) << true;
        // The decoy record's length field reads "yy", 0x7979 = 31097, while only 6 comment bytes
        // follow that record, so the real end record must be found instead.
        QTest::newRow("signature in the comment") << decoy << true;
        QTest::newRow("zip64") << zip64 << true;
        QTest::newRow("no entries") << TestZip::Make({}) << true;

        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("an error page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << false;
        QTest::newRow("half") << big.left(big.size() / 2) << false;
        QTest::newRow("one byte short") << big.chopped(1) << false;
        QTest::newRow("end record cut off") << one.chopped(22) << false;
        QTest::newRow("one byte more") << one + "x" << false;
        // Two prepended bytes shift every position, so the offsets stored in the archive no longer
        // match.
        QTest::newRow("bytes before it") << "MZ" + one << false;
        QTest::newRow("the entries alone") << one.left(one.indexOf("PK\x01\x02")) << false;
        QByteArray brokenLocator = zip64;
        // size - 22 - 20 is the first byte of the zip64 locator's signature.
        brokenLocator[brokenLocator.size() - 22 - 20] = 'X';
        QTest::newRow("zip64 without its locator") << brokenLocator << false;
        // Byte 8 of the locator starts the 8-byte offset of the zip64 end record; adding 1 to its
        // low byte makes it point one byte off.
        QByteArray movedRecord = zip64;
        movedRecord[movedRecord.size() - 22 - 20 + 8] =
            char(movedRecord[movedRecord.size() - 22 - 20 + 8] + 1);
        QTest::newRow("zip64 locator pointing elsewhere") << movedRecord << false;
        QByteArray twoDisks = one;
        // Byte 4 of the end record is the number of this disk.
        twoDisks[twoDisks.size() - 22 + 4] = 1;
        QTest::newRow("spanning disks") << twoDisks << false;
        // Without a comment, the last two bytes of the file are the end record's comment length.
        QByteArray longerComment = one;
        longerComment[longerComment.size() - 2] = 5; // says 5 comment bytes follow, none do
        QTest::newRow("comment cut off") << longerComment << false;
    }
    void wholeArchive()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, whole);
        // As a download keeps it: the last bytes only.
        const QString error = ZipCheck::WholeArchive(file.right(ZipCheck::TailBytes), file.size());
        // An empty error string means the archive is whole; otherwise the message is printed.
        QVERIFY2(error.isEmpty() == whole, qPrintable(error));
        if (!whole)
            QVERIFY2(error.contains("zip archive"), qPrintable(error));
    }
};

// Needs no widgets, so only a core application is created.
QTEST_GUILESS_MAIN(TestZipCheck)
#include "tst_zipcheck.moc"
