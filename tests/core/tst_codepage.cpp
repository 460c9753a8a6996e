/*
 * Tests that CodePage converts between Windows-1252 bytes and QString both ways. Every byte value
 * maps to one character and back. The listed rows must match in both directions. Characters with
 * no byte make canEncodeWindows1252 false and are written as one '?' each.
 */
#include "core/CodePage.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    // Each of the 256 byte values is appended in order, so a text size of 256 shows that every
    // byte becomes exactly one QChar. This includes the five bytes the "undefined bytes" row keeps
    // as control characters, which is why the round trip is exact.
    void everyByteRoundTrips()
    {
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
        const QString text = CodePage::fromWindows1252(bytes);
        QCOMPARE(text.size(), 256);
        QVERIFY(CodePage::canEncodeWindows1252(text));
        QCOMPARE(CodePage::toWindows1252(text), bytes);
    }

    void convert_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("port:i:3389") << u"port:i:3389"_s;
        QTest::newRow("0x80 to 0x9F") << QByteArray("\x80\x85\x8A\x8C\x93\x94\x96\x99\x9F") << u"€…ŠŒ“”–™Ÿ"_s;
        QTest::newRow("latin-1 half") << QByteArray("Z\xFCrich \xE9\xA0\xFF") << u"Zürich é\u00A0ÿ"_s;
        QTest::newRow("undefined bytes")
            << QByteArray("\x81\x8D\x8F\x90\x9D") << u"\u0081\u008D\u008F\u0090\u009D"_s;
    }
    void convert()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(CodePage::fromWindows1252(bytes), text);
        QCOMPARE(CodePage::toWindows1252(text), bytes);
    }

    void charactersBeyondTheCodePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CJK") << u"東京 x"_s << QByteArray("?? x");
        // A surrogate pair is read as one character, so it gives one '?' rather than two.
        QTest::newRow("surrogate pair is one character") << u"a😀b"_s << QByteArray("a?b");
        // Byte 0x80 decodes to another character (see the "0x80 to 0x9F" row), so U+0080 itself
        // has no byte.
        QTest::newRow("C1 control without a byte") << u"\u0080"_s << QByteArray("?");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u'b' << QByteArray("?b");
    }
    void charactersBeyondTheCodePage()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QVERIFY(!CodePage::canEncodeWindows1252(text));
        QCOMPARE(CodePage::toWindows1252(text), bytes);
    }
};

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
