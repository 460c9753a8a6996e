// The channels a session loads into the engine, over a real connection: the device channel (and
// the sound channel the engine adds with it) only when the settings share something or play
// sound here; the clipboard channel always, as the settings ask by default.
#include "RdpTestServer.h"
#include "session/RdpConnection.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <freerdp/client.h>
#include <freerdp/client/cmdline.h>
#include <freerdp/freerdp.h>
#include <freerdp/settings.h>

namespace {

// What the engine made of the settings while it connected, read before the context goes.
struct Loaded
{
    bool connected = false;
    QStringList channels;
    bool autoDetect = false;
    bool heartbeat = false;
};

BOOL loadChannels(freerdp* instance)
{
    return RdpConnection::loadChannels(instance->context->channels, instance->settings) ? TRUE : FALSE;
}

BOOL clientNew(freerdp* instance, rdpContext*)
{
    instance->PreConnect = loadChannels;
    return TRUE;
}

} // namespace

class tst_RdpChannels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString missing = RdpTestServer::missingPrograms();
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("the RDP test server needs ") + missing));
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QString error;
        QVERIFY2(m_server.start(picture, &error), qPrintable(error));
    }

    void loadsWhatTheSettingsAsk_data()
    {
        QTest::addColumn<int>("setting"); // a FreeRDP switch turned on; -1 none
        QTest::addColumn<bool>("sharesDrive");
        QTest::addColumn<bool>("deviceChannel");
        QTest::addColumn<bool>("soundChannel");
        QTest::newRow("nothing shared, no sound") << -1 << false << false << false;
        QTest::newRow("sound played here") << int(FreeRDP_AudioPlayback) << false << true << true;
        QTest::newRow("a shared drive") << -1 << true << true << true;
        QTest::newRow("serial ports") << int(FreeRDP_RedirectSerialPorts) << false << true << true;
    }
    void loadsWhatTheSettingsAsk()
    {
        QFETCH(int, setting);
        QFETCH(bool, sharesDrive);
        QFETCH(bool, deviceChannel);
        QFETCH(bool, soundChannel);
        QTemporaryDir shared;
        QTemporaryDir config;
        QByteArray drive = shared.path().toUtf8();
        const Loaded loaded = connect([&](rdpSettings* s) {
            if (setting >= 0)
                freerdp_settings_set_bool(s, size_t(setting), TRUE);
            if (sharesDrive) {
                char* params[] = {const_cast<char*>("drive"), const_cast<char*>("Shared"), drive.data()};
                freerdp_client_add_device_channel(s, 3, params);
            }
            freerdp_settings_set_string(s, FreeRDP_ConfigPath, config.path().toUtf8().constData());
        });
        QVERIFY2(loaded.connected, qPrintable(m_server.log()));
        QCOMPARE(loaded.channels.contains(QStringLiteral("rdpdr")), deviceChannel);
        QCOMPARE(loaded.channels.contains(QStringLiteral("rdpsnd")), soundChannel);
        QVERIFY2(loaded.channels.contains(QStringLiteral("cliprdr")), qPrintable(loaded.channels.join(' ')));
        // Network detection and heartbeats stay on: the core handles them without the device channel.
        QVERIFY(loaded.autoDetect);
        QVERIFY(loaded.heartbeat);
    }

private:
    template <typename Configure> Loaded connect(Configure configure)
    {
        RDP_CLIENT_ENTRY_POINTS entry{};
        entry.Size = sizeof(entry);
        entry.Version = RDP_CLIENT_INTERFACE_VERSION;
        entry.ContextSize = sizeof(rdpClientContext);
        entry.ClientNew = clientNew;
        rdpContext* context = freerdp_client_context_new(&entry);
        Loaded loaded;
        if (!context)
            return loaded;
        rdpSettings* s = context->settings;
        freerdp_settings_set_string(s, FreeRDP_ServerHostname, "127.0.0.1");
        freerdp_settings_set_uint32(s, FreeRDP_ServerPort, m_server.port());
        // The test server is our own; nothing else in the program ignores a certificate.
        freerdp_settings_set_bool(s, FreeRDP_IgnoreCertificate, TRUE);
        configure(s);
        loaded.connected = freerdp_connect(context->instance);
        for (UINT32 i = 0; i < freerdp_settings_get_uint32(s, FreeRDP_ChannelCount); ++i)
            loaded.channels << QString::fromLatin1(s->ChannelDefArray[i].name);
        loaded.autoDetect = freerdp_settings_get_bool(s, FreeRDP_NetworkAutoDetect);
        loaded.heartbeat = freerdp_settings_get_bool(s, FreeRDP_SupportHeartbeatPdu);
        // Tells every loaded channel to end, even after a failed connection.
        freerdp_disconnect(context->instance);
        freerdp_client_context_free(context);
        return loaded;
    }

    RdpTestServer m_server;
};

int main(int argc, char** argv)
{
    if (const int code = RdpTestServer::runPictureClient(argc, argv); code >= 0)
        return code;
    QApplication app(argc, argv);
    tst_RdpChannels test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rdpchannels.moc"
