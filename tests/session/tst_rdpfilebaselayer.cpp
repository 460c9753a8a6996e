// What the engine's settings hold after FreeRDP's own parser read a connection file: the base layer
// under the program's rules, checked without connecting.
#include "model/TRDPFile.h"
#include "session/RdpFileBaseLayer.h"
#include "session/RdpSharedDrive.h"
#include "session/TRdpClientSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <freerdp/settings.h>

using namespace Qt::StringLiterals;

namespace {

// Owns one engine settings object from creation to destruction; copying is deleted so the pointer
// is freed exactly once, by the object that made it.
struct Settings
{
    Settings() : s(freerdp_settings_new(0)) {}
    ~Settings() { freerdp_settings_free(s); }
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // A setting by its FreeRDP name: a bool, a number, a text, or nothing for a null text.
    QVariant value(const QString& name) const
    {
        // The engine looks settings up by their full identifier, so a short name such as
        // "GatewayPort" becomes "FreeRDP_GatewayPort" before both the key and the type are
        // fetched.
        const QByteArray key = "FreeRDP_" + name.toLatin1();
        const SSIZE_T id = freerdp_settings_get_key_for_name(key.constData());
        // Only bool, number and text settings are read; any other type, or a name the engine does
        // not know, gives a marker text instead, so the comparison shows a mismatch instead of
        // reading a wrong slot.
        switch (freerdp_settings_get_type_for_name(key.constData())) {
        case RDP_SETTINGS_TYPE_BOOL:
            return bool(freerdp_settings_get_bool(s, size_t(id)));
        case RDP_SETTINGS_TYPE_UINT32:
            return uint(freerdp_settings_get_uint32(s, size_t(id)));
        case RDP_SETTINGS_TYPE_STRING: {
            const char* text = freerdp_settings_get_string(s, size_t(id));
            // A null text becomes an invalid QVariant, which is what the expected QVariant()
            // entries test for; an empty string would not compare equal to it.
            return text ? QVariant(QString::fromUtf8(text)) : QVariant();
        }
        default:
            return u"no such setting"_s;
        }
    }
    // Raw pointer released by the destructor above; the tests pass it straight to the functions
    // under test.
    rdpSettings* s;
};

// Stands for the value a new engine settings object holds.
const QVariant Default = u"default"_s;

} // namespace

// Feeds .rdp lines to ApplyFileBaseLayer and reads the resulting settings back by name, then runs
// the program's file and shared-drive steps together on one settings object.
class TestRdpFileBaseLayer : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the lines of a connection file and the settings expected after them; a value
    // of Default means "whatever a new settings object holds".
    void settingsFromTheFile_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QVariantMap>("expected");

        // The port is split off the gateway host: "gw.corp.example:8443" gives host
        // gw.corp.example and port 8443. Usage method 1 turns the gateway on without a local
        // bypass.
        QTest::newRow("gateway always, with port, token and the same credentials")
            << QStringList{u"full address:s:app01.corp.example"_s,
                           u"gatewayhostname:s:gw.corp.example:8443"_s, u"gatewayusagemethod:i:1"_s,
                           u"gatewayaccesstoken:s:tok"_s, u"promptcredentialonce:i:1"_s}
            << QVariantMap{{u"GatewayHostname"_s, u"gw.corp.example"_s},
                           {u"GatewayPort"_s, 8443u},
                           {u"GatewayUsageMethod"_s, 1u},
                           {u"GatewayEnabled"_s, true},
                           {u"GatewayBypassLocal"_s, false},
                           {u"GatewayAccessToken"_s, u"tok"_s},
                           {u"GatewayUseSameCredentials"_s, true}};
        // Usage method 2 turns the gateway on and bypasses it for local addresses; with no port in
        // the host, the port keeps the new object's value.
        QTest::newRow("gateway detect: bypassed for local addresses")
            << QStringList{u"gatewayhostname:s:gw.corp.example"_s, u"gatewayusagemethod:i:2"_s}
            << QVariantMap{{u"GatewayHostname"_s, u"gw.corp.example"_s},
                           {u"GatewayPort"_s, Default},
                           {u"GatewayUsageMethod"_s, 2u},
                           {u"GatewayEnabled"_s, true},
                           {u"GatewayBypassLocal"_s, true}};
        // Usage method 4 leaves the gateway off even though a host is named.
        QTest::newRow("gateway named but not used")
            << QStringList{u"gatewayhostname:s:gw.corp.example"_s, u"gatewayusagemethod:i:4"_s}
            << QVariantMap{{u"GatewayEnabled"_s, false}};
        QTest::newRow("alternate shell") << QStringList{u"alternate shell:s:C:\\Tools\\run.cmd"_s,
                                                        u"shell working directory:s:C:\\Tools"_s}
                                         << QVariantMap{{u"AlternateShell"_s, u"C:\\Tools\\run.cmd"_s},
                                                        {u"ShellWorkingDirectory"_s, u"C:\\Tools"_s}};
        // Multiple monitors, spanning, screen mode id 2 and RemoteApp mode are all asked for, yet
        // each setting stays off or at its default.
        QTest::newRow("one desktop in one view")
            << QStringList{u"use multimon:i:1"_s, u"span monitors:i:1"_s, u"screen mode id:i:2"_s,
                           u"remoteapplicationmode:i:1"_s, u"remoteapplicationprogram:s:||excel"_s}
            << QVariantMap{{u"UseMultimon"_s, false},
                           {u"SpanMonitors"_s, false},
                           {u"Fullscreen"_s, false},
                           {u"RemoteApplicationMode"_s, false},
                           {u"RemoteApplicationProgram"_s, Default}};
        // Audio mode 1 stops playback here but keeps sound on the remote console; mode 2 below
        // turns both off.
        QTest::newRow("audio left on the remote computer")
            << QStringList{u"audiomode:i:1"_s}
            << QVariantMap{{u"AudioPlayback"_s, false}, {u"RemoteConsoleAudio"_s, true}};
        QTest::newRow("no audio") << QStringList{u"audiomode:i:2"_s}
                                  << QVariantMap{{u"AudioPlayback"_s, false},
                                                 {u"RemoteConsoleAudio"_s, false}};
        QTest::newRow("performance keys with a connection type")
            << QStringList{u"disable wallpaper:i:1"_s, u"allow font smoothing:i:1"_s,
                           u"connection type:i:6"_s}
            << QVariantMap{
                   {u"DisableWallpaper"_s, true}, {u"AllowFontSmoothing"_s, true}, {u"ConnectionType"_s, 6u}};
        // Keys the file names take effect, even when their value is 0. Keys it leaves out, and
        // negotiate security layer even though it is named, keep the new object's values.
        QTest::newRow("a file the program wrote: its keys, the engine's defaults")
            << QStringList{u"disable wallpaper:i:1"_s, u"disable themes:i:0"_s,
                           u"negotiate security layer:i:0"_s, u"full address:s:app01"_s}
            << QVariantMap{{u"DisableWallpaper"_s, true},      {u"DisableThemes"_s, false},
                           {u"AllowFontSmoothing"_s, Default}, {u"NegotiateSecurityLayer"_s, Default},
                           {u"NetworkAutoDetect"_s, Default},  {u"RemoteFxCodec"_s, Default},
                           {u"ConnectionType"_s, Default}};
        // Neither the drive, device and port keys nor a command-line style "/drive" line add a
        // device, so DeviceCount stays 0.
        QTest::newRow("no drives, devices or ports from the file")
            << QStringList{u"redirectdrives:i:1"_s,   u"drivestoredirect:s:*"_s,   u"devicestoredirect:s:*"_s,
                           u"redirectcomports:i:1"_s, u"redirectposdevices:i:1"_s, u"/drive:root,/"_s}
            << QVariantMap{{u"RedirectDrives"_s, false},
                           {u"RedirectHomeDrive"_s, false},
                           {u"DrivesToRedirect"_s, QVariant()},
                           {u"DeviceRedirection"_s, false},
                           {u"RedirectSerialPorts"_s, false},
                           {u"RedirectParallelPorts"_s, false},
                           {u"DeviceCount"_s, 0u}};
        // Authentication level 0 and both certificate switches leave the level at its default and
        // certificate ignoring off.
        QTest::newRow("the certificate check stays on")
            << QStringList{u"authentication level:i:0"_s, u"/cert:ignore"_s, u"/cert-ignore"_s}
            << QVariantMap{{u"AuthenticationLevel"_s, Default},
                           {u"IgnoreCertificate"_s, false},
                           {u"AutoAcceptCertificate"_s, false}};
        // An alternate address, a username with a domain and a password from the file change none
        // of these settings.
        QTest::newRow("the server and the logon are the program's")
            << QStringList{u"alternate full address:s:elsewhere.example"_s, u"username:s:CORP\\anna"_s,
                           u"password:s:secret"_s}
            << QVariantMap{{u"ServerHostname"_s, Default}, {u"Domain"_s, Default}, {u"Password"_s, Default}};
        // "loud" is not a number, so audio keeps its default, while the next line is still
        // applied: one unreadable value does not stop the rest.
        QTest::newRow("a number the engine cannot read is left out")
            << QStringList{u"audiomode:i:loud"_s, u"alternate shell:s:app"_s}
            << QVariantMap{{u"AudioPlayback"_s, Default}, {u"AlternateShell"_s, u"app"_s}};
    }
    void settingsFromTheFile()
    {
        QFETCH(QStringList, lines);
        QFETCH(QVariantMap, expected);
        // Never handed to the function under test, so it holds the values a new settings object
        // starts with.
        const Settings fresh;
        Settings settings;
        QVERIFY(ApplyFileBaseLayer(settings.s, lines));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // Default is resolved per key against the untouched object. For example, GatewayPort
            // in the detect row must equal the new object's port.
            const QVariant wanted = it.value() == Default ? fresh.value(it.key()) : it.value();
            // The failure message names the setting that differed.
            QVERIFY2(settings.value(it.key()) == wanted, qPrintable(it.key()));
        }
    }

    // "*" names every drive, "/" on Linux: with the program's own rules on top, only the shared
    // folder is offered.
    void everyDriveSharesOnlyTheSharedFolder()
    {
        // The temporary directory holds both the connection file and the folder that will be
        // shared.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"windows.rdp"_s);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Lines end in CRLF, and "*" asks for every drive.
        out.write("full address:s:app01\r\nredirectdrives:i:1\r\ndrivestoredirect:s:*\r\n");
        out.close();
        const TRDPFile file(path);
        TRdpClientSettings client;
        client.SharedFolder = dir.filePath(u"Exchange"_s);
        // The test requires an empty result from ApplyRDPFile. That call fills client.FileLines,
        // which the base layer reads below.
        QVERIFY(ApplyRDPFile(file, client).isEmpty());

        Settings settings;
        // The base layer runs first and the shared drives are added on top of it, the order the
        // test checks.
        QVERIFY(ApplyFileBaseLayer(settings.s, client.FileLines));
        QVERIFY(ApplySharedDrives(settings.s, SharedDrives(client)));
        // The file's redirectdrives and "*" are not taken over.
        QCOMPARE(settings.value(u"RedirectDrives"_s), false);
        QCOMPARE(settings.value(u"DrivesToRedirect"_s), QVariant());
        // Every device that was added must point at the shared folder. Paths are compared in
        // canonical form, so links in the temporary path do not cause a mismatch.
        for (UINT32 i = 0; i < settings.s->DeviceCount; ++i) {
            // Each entry is read as a drive record to reach its Path.
            const auto* drive = reinterpret_cast<const RDPDR_DRIVE*>(settings.s->DeviceArray[i]);
            QCOMPARE(QFile::decodeName(drive->Path), QFileInfo(client.SharedFolder).canonicalFilePath());
        }
    }
};

// Runs without a GUI application, since these checks only read and write settings and never
// connect.
QTEST_GUILESS_MAIN(TestRdpFileBaseLayer)
#include "tst_rdpfilebaselayer.moc"
