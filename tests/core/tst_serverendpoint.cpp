/*
 * Tests whether the FullAddress that TRDPFile reads from a file counts as a server address under
 * HasServerAddress, and checks the refusal text that NoServerAddressText builds. Each row is
 * written into a temporary folder with writeFile, loaded as a TRDPFile and judged. Together the
 * rows mark the line between usable and unusable addresses.
 */
#include "TestFiles.h"
#include "core/ServerEndpoint.h"
#include "model/TRDPFile.h"

#include <QTemporaryDir>
#include <QTest>

// A connection file that names no server is refused before any session starts.
class TestServerEndpoint : public QObject
{
    Q_OBJECT

private slots:
    void serverAddressOfAFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("hasAddress");
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("no address line") << QByteArray("username:s:admin\r\n") << false;
        QTest::newRow("address without value") << QByteArray("full address:s:\r\n") << false;
        QTest::newRow("blanks") << QByteArray("full address:s: \t  \r\n") << false;
        // Bytes that are not a connection file at all must still load without failing, and they
        // count as having no address.
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n%%##\r\n:::\r\n") << false;
        // These rows show that a port, brackets, colons or punctuation without any host in them do
        // not make an address.
        QTest::newRow("a port alone") << QByteArray("full address:s::3389\r\n") << false;
        QTest::newRow("empty brackets and a port") << QByteArray("full address:s:[]:3389\r\n") << false;
        QTest::newRow("colons and brackets") << QByteArray("full address:s:[:]\r\n") << false;
        QTest::newRow("punctuation") << QByteArray("full address:s: .-_: \r\n") << false;
        QTest::newRow("name") << QByteArray("full address:s:web.lan\r\n") << true;
        QTest::newRow("name and port") << QByteArray("full address:s:web.lan:3390\r\n") << true;
        // Blanks around the value are not held against it; the IPv4 address between them still
        // counts.
        QTest::newRow("IPv4 with blanks") << QByteArray("full address:s:  127.0.0.1 \r\n") << true;
        QTest::newRow("IPv6 and port") << QByteArray("full address:s:[::1]:3389\r\n") << true;
        // A host name with bytes outside ASCII still counts as an address.
        QTest::newRow("non-ASCII name") << QByteArray("full address:s:m\xc3\xbcnchen.lan\r\n") << true;
    }
    void serverAddressOfAFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, hasAddress);
        // The temporary folder and the file in it are removed when dir goes out of scope at the
        // end of each row.
        QTemporaryDir dir;
        const TRDPFile file(writeFile(dir, text, "server.rdp"));
        QCOMPARE(HasServerAddress(file.FullAddress), hasAddress);
    }

    void theRefusalNamesTheServer()
    {
        // The name is put into the text as it is, so a "%1" inside it stays literal and is not
        // filled a second time.
        QCOMPARE(NoServerAddressText("Web %1"), QString("Web %1 has no server address."));
    }
};

QTEST_GUILESS_MAIN(TestServerEndpoint)
#include "tst_serverendpoint.moc"
