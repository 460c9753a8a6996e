// Which lines of a connection file reach FreeRDP's parser, and which keys nobody applies.
#include "core/RdpFileKeys.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Sorts connection-file keys into three groups: those the program reads, those passed on to the
// engine, and those nobody applies.
class TestRdpFileKeys : public QObject
{
    Q_OBJECT

private slots:
    void handlers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("handler");
        // Handlers are compared as ints, so a failing row prints numbers that map back to these
        // three names.
        const int program = int(RdpFileKeys::Handler::Program), engine = int(RdpFileKeys::Handler::Engine),
                  none = int(RdpFileKeys::Handler::None);
        QTest::newRow("a field of the program") << u"full address"_s << program;
        // Key lookup ignores ASCII case, so "GatewayHostName" finds the same entry as its
        // lower-case spelling.
        QTest::newRow("a field in capitals") << u"GatewayHostName"_s << program;
        QTest::newRow("the shared folder's narrowing") << u"DriveStoRedirect"_s << program;
        QTest::newRow("gateway token") << u"gatewayaccesstoken"_s << engine;
        QTest::newRow("same credentials for the gateway") << u"promptcredentialonce"_s << engine;
        QTest::newRow("connection type") << u"Connection Type"_s << engine;
        QTest::newRow("the server is the program's") << u"alternate full address"_s << none;
        QTest::newRow("no password from a file") << u"password"_s << none;
        QTest::newRow("no devices") << u"devicestoredirect"_s << none;
        QTest::newRow("several monitors, the program's choice") << u"use multimon"_s << program;
        QTest::newRow("the monitors chosen") << u"SelectedMonitors"_s << program;
        QTest::newRow("a key of the program's own") << u"dizo wake mac"_s << program;
        QTest::newRow("the colour tag in capitals") << u"DIZO Colour Tag"_s << program;
        QTest::newRow("spanned monitors") << u"span monitors"_s << none;
        QTest::newRow("no RemoteApp windows") << u"remoteapplicationprogram"_s << none;
        QTest::newRow("an engine option") << u"/drive"_s << none;
        // U+017F, the long s, is not folded to "s", so the key stays unknown.
        QTest::newRow("not folded beyond ASCII") << u"\u017Fession bpp"_s << none;
        // Blanks are not trimmed: a trailing space makes a different, unknown key.
        QTest::newRow("a blank makes another key") << u"gatewayaccesstoken "_s << none;
    }
    void handlers()
    {
        QFETCH(QString, key);
        QFETCH(int, handler);
        QCOMPARE(int(RdpFileKeys::HandlerOf(key)), handler);
    }

    void lines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("engine");
        QTest::addColumn<QStringList>("unapplied");

        // Keys with no handler are listed as unapplied; the program's own keys, such as "full
        // address" and "drivestoredirect", appear in neither list.
        QTest::newRow("a file of the Windows client")
            << QStringList{u"full address:s:app01"_s,
                           u"gatewayhostname:s:gw.corp.example:8443"_s,
                           u"gatewayusagemethod:i:1"_s,
                           u"gatewayaccesstoken:s:tok"_s,
                           u"alternate full address:s:app01"_s,
                           u"kdcproxyname:s:gw.corp.example"_s,
                           u"drivestoredirect:s:*"_s,
                           u"password 51:b:0100"_s,
                           u"audiomode:i:2"_s}
            << QStringList{u"gatewayhostname:s:gw.corp.example:8443"_s, u"gatewayusagemethod:i:1"_s,
                           u"gatewayaccesstoken:s:tok"_s, u"audiomode:i:2"_s}
            << QStringList{u"alternate full address"_s, u"kdcproxyname"_s, u"password 51"_s};
        // "/cert:ignore" has only one colon, so it is no setting at all and is not even listed as
        // unapplied; "/d:s:x" is well formed but still never reaches the engine.
        QTest::newRow("engine options never reach the engine")
            << QStringList{u"/cert:ignore"_s, u"/drive:root:/"_s, u"/d:s:x"_s} << QStringList{}
            << QStringList{u"/drive"_s, u"/d"_s};
        // A line goes to the engine only with type i or s: a b type or an empty type drops it
        // without listing it as unapplied.
        QTest::newRow("only i and s types reach the engine")
            << QStringList{u"audiomode:b:00"_s, u"compression::1"_s, u"pcb:s:vm"_s}
            << QStringList{u"pcb:s:vm"_s} << QStringList{};
        // Keys that differ only in case count as one and are listed once, spelt as they first
        // appear; the unknown "x" is unapplied and not passed on.
        QTest::newRow("a key once, in any case, as first spelt")
            << QStringList{u"Camerastoredirect:s:*"_s, u"camerastoredirect:s:x"_s, u"x:i:1"_s}
            << QStringList{} << QStringList{u"Camerastoredirect"_s, u"x"_s};
        // Empty, blank, colon-less, one-colon and key-less lines are no settings, so neither
        // function returns anything for them.
        QTest::newRow("no settings") << QStringList{QString(), u"   "_s, u"just text"_s, u"key:value"_s,
                                                    u":s:no key"_s}
                                     << QStringList{} << QStringList{};
    }
    void lines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, engine);
        QFETCH(QStringList, unapplied);
        // Both functions take the same lines, so each row checks what goes to the engine and what
        // is reported unapplied together.
        QCOMPARE(RdpFileKeys::EngineLines(lines), engine);
        QCOMPARE(RdpFileKeys::UnappliedKeys(lines), unapplied);
    }
};

QTEST_GUILESS_MAIN(TestRdpFileKeys)
#include "tst_rdpfilekeys.moc"
