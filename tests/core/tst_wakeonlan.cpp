/*
 * Exercises WakeOnLan end to end. ParseMac turns the accepted MAC text forms into six bytes, and
 * MagicPacket builds the packet from them. SetTarget and TargetOf store and read the target as
 * program keys in a TRDPFile, and Send validates a target and sends the packet over UDP. The
 * temporary directory holds the .rdp file that targetInTheFile writes and rereads.
 */
#include "TestFiles.h"
#include "core/RdpFileKeys.h"
#include "core/WakeOnLan.h"
#include "model/TRDPFile.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

// Waking a server: the MAC address forms, the magic packet, the keys in its file, and the packet
// as a listener on loopback receives it.
class TestWakeOnLan : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void parseMac_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("mac"); // empty: refused

        // Every accepted form must yield these same six bytes.
        const QByteArray mac = QByteArray::fromHex("001a2bc3d4ef");
        QTest::newRow("colons") << u"00:1a:2b:c3:d4:ef"_s << mac;
        QTest::newRow("dashes, upper case") << u"00-1A-2B-C3-D4-EF"_s << mac;
        // Twelve bare hex digits in mixed case are accepted once the surrounding blanks are
        // trimmed.
        QTest::newRow("bare digits, blanks around") << u"  001A2bC3d4eF "_s << mac;
        QTest::newRow("broadcast MAC") << u"ff:ff:ff:ff:ff:ff"_s << QByteArray(6, '\xFF');
        // A form must use one separator throughout.
        QTest::newRow("mixed separators") << u"00:1a-2b:c3:d4:ef"_s << QByteArray();
        QTest::newRow("dots") << u"00.1a.2b.c3.d4.ef"_s << QByteArray();
        QTest::newRow("five bytes") << u"00:1a:2b:c3:d4"_s << QByteArray();
        QTest::newRow("seven bytes") << u"00:1a:2b:c3:d4:ef:01"_s << QByteArray();
        QTest::newRow("not hexadecimal") << u"00:1a:2b:c3:d4:eg"_s << QByteArray();
        // A one-digit group with a trailing colon is refused.
        QTest::newRow("single digits") << u"0:1a:2b:c3:d4:ef:"_s << QByteArray();
        // Groups of four digits joined by dots are refused too.
        QTest::newRow("Cisco dotted form") << u"001a.2bc3.d4ef"_s << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void parseMac()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, mac);
        const std::optional<QByteArray> parsed = WakeOnLan::ParseMac(text);
        // has_value must match whether a MAC is expected; the bytes are compared only when parsing
        // succeeded.
        QCOMPARE(parsed.has_value(), !mac.isEmpty());
        if (parsed)
            QCOMPARE(*parsed, mac);
    }

    void magicPacket()
    {
        const QByteArray mac = QByteArray::fromHex("001a2bc3d4ef");
        const QByteArray packet = WakeOnLan::MagicPacket(mac);
        // Six 0xFF bytes, then sixteen copies of the six-byte MAC: 6 + 16 * 6 = 102 bytes.
        QCOMPARE(packet.size(), 102);
        QCOMPARE(packet.left(6), QByteArray(6, '\xFF'));
        QCOMPARE(packet.mid(6), mac.repeated(16));
    }

    // The keys are program keys the Windows client ignores; they survive an edit of other
    // settings, and empty values add no lines to a file that had none.
    void targetInTheFile()
    {
        // The file starts with an address and one key that is not mapped to a field, kdcproxyname,
        // which must survive every save.
        const QString path = writeFile(m_dir, "full address:s:db01\r\nkdcproxyname:s:kdc\r\n", u"db01.rdp"_s);
        {
            TRDPFile file(path);
            // An empty target must add no program keys to the saved file.
            WakeOnLan::SetTarget(file, {});
            QVERIFY(file.SaveAs(path));
            QVERIFY(!readBytes(path).contains("dizo"));
            // The MAC is given with blanks around it; TargetOf below expects it trimmed.
            WakeOnLan::SetTarget(file, {u" 00:1a:2b:c3:d4:ef "_s, u"127.0.0.1"_s, u"4009"_s});
            QVERIFY(file.Save());
        }
        {
            // Each block's TRDPFile is gone before the next opens the path, so this one rereads
            // the saved file and changes only a mapped field; the program keys must come through
            // this save.
            TRDPFile file(path);
            file.Description = u"edited elsewhere"_s;
            QVERIFY(file.Save());
        }
        const TRDPFile file(path);
        const WakeOnLan::Target target = WakeOnLan::TargetOf(file);
        QCOMPARE(target.mac, u"00:1a:2b:c3:d4:ef"_s);
        QCOMPARE(target.address, u"127.0.0.1"_s);
        QCOMPARE(target.port, u"4009"_s);
        // The MAC is written with the string type s and the port with the integer type i.
        QVERIFY(file.Lines().contains(u"dizo wake mac:s:00:1a:2b:c3:d4:ef"_s));
        QVERIFY(file.Lines().contains(u"dizo wake port:i:4009"_s));
        QVERIFY(file.Lines().contains(u"kdcproxyname:s:kdc"_s));
        // Program keys are not reported as unapplied; only kdcproxyname is.
        QVERIFY(RdpFileKeys::UnappliedKeys(file.Lines()) == QStringList{u"kdcproxyname"_s});
        // The lines handed on to the connection engine carry none of the program keys.
        QVERIFY(RdpFileKeys::EngineLines(file.Lines()).filter(u"dizo"_s).isEmpty());
    }

    void sendsThePacketToTheConfiguredAddress()
    {
        QUdpSocket listener;
        // Port 0 lets the system pick a free loopback port, which localPort then reports.
        QVERIFY(listener.bind(QHostAddress::LocalHost, 0));
        const WakeOnLan::Target target{u"00-1A-2B-C3-D4-EF"_s, u"127.0.0.1"_s,
                                       QString::number(listener.localPort())};
        QString error, sentTo;
        // If Send fails, the error text is printed; sentTo receives the destination as
        // address:port.
        QVERIFY2(WakeOnLan::Send(target, &error, &sentTo), qPrintable(error));
        QCOMPARE(sentTo, u"127.0.0.1:%1"_s.arg(listener.localPort()));
        // Waits for the datagram, since delivery on loopback is not immediate.
        QTRY_VERIFY(listener.hasPendingDatagrams());
        const QNetworkDatagram datagram = listener.receiveDatagram();
        QCOMPARE(datagram.data(), WakeOnLan::MagicPacket(QByteArray::fromHex("001a2bc3d4ef")));
        // Exactly one datagram may arrive.
        QVERIFY(!listener.hasPendingDatagrams());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("reason");

        // Each row gives a target and a piece of the error text it must produce.
        QTest::newRow("no MAC") << QString() << u"127.0.0.1"_s << u"9"_s << u"No MAC address"_s;
        QTest::newRow("bad MAC") << u"00:11"_s << u"127.0.0.1"_s << u"9"_s << u"is not a MAC address"_s;
        // Only IP literals are taken; a host name is not looked up.
        QTest::newRow("host name") << u"001122334455"_s << u"localhost"_s << u"9"_s
                                   << u"is not an IP address"_s;
        // Port 0, a non-number and 65536, one above the 16-bit range, are all refused.
        QTest::newRow("port 0") << u"001122334455"_s << u"127.0.0.1"_s << u"0"_s << u"is not a UDP port"_s;
        QTest::newRow("port text") << u"001122334455"_s << u"127.0.0.1"_s << u"nine"_s
                                   << u"is not a UDP port"_s;
        QTest::newRow("port too large")
            << u"001122334455"_s << u"127.0.0.1"_s << u"65536"_s << u"is not a UDP port"_s;
    }
    void refusals()
    {
        QFETCH(QString, mac);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, reason);
        QString error;
        // Send is called without a sentTo pointer; only the refusal and its message are checked.
        QVERIFY(!WakeOnLan::Send({mac, address, port}, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
};

// Needs no widgets, so only a core application is created.
QTEST_GUILESS_MAIN(TestWakeOnLan)
#include "tst_wakeonlan.moc"
