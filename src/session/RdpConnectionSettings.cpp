// RdpConnection's settings for the engine: the control's settings, the redirections, the keyboard.
#include "session/RdpConnection.h"
#include "core/LogonName.h"

#include "session/RdpFileBaseLayer.h"
#include "session/RdpSharedDrive.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <freerdp/client/channels.h>
#include <freerdp/client/cmdline.h>
#include <freerdp/freerdp.h>
#include <freerdp/locale/keyboard.h>
#include <freerdp/settings.h>

namespace {

void setText(rdpSettings* settings, size_t id, const QString& text)
{
    if (!text.isEmpty())
        freerdp_settings_set_string(settings, id, text.toUtf8().constData());
}

DWORD keyboardLayout()
{
    // freerdp_keyboard_init asks the desktop through helper programs: once per process is plenty,
    // and without a desktop there is nobody to ask.
    constexpr DWORD UnitedStates = 0x0409;
    static const DWORD layout =
        qEnvironmentVariableIsSet("DISPLAY") ? freerdp_keyboard_init(0) : UnitedStates;
    return layout;
}

// The monitors of a full-screen session on several screens; fewer than two leave the engine with
// one monitor of the desktop's size. The file never decides this (RdpFileBaseLayer): the control
// worked the layout out from the screens.
void applyMonitors(rdpSettings* s, const TRdpClientSettings& c)
{
    const UINT32 count = UINT32(std::min<qsizetype>(c.Monitors.size(), s->MonitorDefArraySize));
    if (count < 2 || !s->MonitorDefArray) {
        freerdp_settings_set_bool(s, FreeRDP_UseMultimon, FALSE);
        freerdp_settings_set_uint32(s, FreeRDP_MonitorCount, 0);
        return;
    }
    for (UINT32 i = 0; i < count; ++i) {
        const MonitorLayout::Monitor& monitor = c.Monitors.at(i);
        rdpMonitor& def = s->MonitorDefArray[i];
        def = rdpMonitor{};
        def.x = monitor.rect.x();
        def.y = monitor.rect.y();
        def.width = monitor.rect.width();
        def.height = monitor.rect.height();
        def.is_primary = monitor.primary ? TRUE : FALSE;
        def.orig_screen = i;
        def.attributes.orientation = ORIENTATION_LANDSCAPE;
        def.attributes.desktopScaleFactor = c.DesktopScaleFactor;
        def.attributes.deviceScaleFactor = c.DeviceScaleFactor;
    }
    freerdp_settings_set_uint32(s, FreeRDP_MonitorCount, count);
    freerdp_settings_set_bool(s, FreeRDP_HasMonitorAttributes, TRUE);
    freerdp_settings_set_bool(s, FreeRDP_SpanMonitors, FALSE);
    freerdp_settings_set_bool(s, FreeRDP_UseMultimon, TRUE);
}

bool isSerialDevice(const QString& name)
{
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

} // namespace

void RdpConnection::applySettings()
{
    rdpSettings* s = m_context->settings;
    const TRdpClientSettings& c = m_config.settings;
    // What the engine makes of the file comes first; the program's own rules below overrule it. A
    // line the engine cannot apply leaves the rest in effect: the session goes on without it.
    ApplyFileBaseLayer(s, c.FileLines);
    const TRdpEndpoint endpoint = ResolveEndpoint(c.Server, c.RDPPort);
    freerdp_settings_set_string(s, FreeRDP_ServerHostname, endpoint.host.toUtf8().constData());
    freerdp_settings_set_uint32(s, FreeRDP_ServerPort, UINT32(endpoint.port));
    const LogonName logon = LogonName::split(c.UserName, c.Domain);
    setText(s, FreeRDP_Username, logon.user);
    setText(s, FreeRDP_Domain, logon.domain);
    freerdp_settings_set_uint32(s, FreeRDP_DesktopWidth, UINT32(m_config.desktop.width()));
    freerdp_settings_set_uint32(s, FreeRDP_DesktopHeight, UINT32(m_config.desktop.height()));
    freerdp_settings_set_uint32(s, FreeRDP_ColorDepth, UINT32(c.ColorDepth));
    freerdp_settings_set_uint32(s, FreeRDP_DesktopScaleFactor, c.DesktopScaleFactor);
    freerdp_settings_set_uint32(s, FreeRDP_DeviceScaleFactor, c.DeviceScaleFactor);
    applyMonitors(s, c);
    freerdp_settings_set_bool(s, FreeRDP_ConsoleSession, c.ConnectToServerConsole);
    setText(s, FreeRDP_AlternateShell, c.StartProgram);
    setText(s, FreeRDP_ShellWorkingDirectory, c.WorkDir);
    freerdp_settings_set_bool(s, FreeRDP_CompressionEnabled, c.Compress != 0);
    freerdp_settings_set_bool(s, FreeRDP_BitmapCachePersistEnabled, c.BitmapPersistence != 0);
    freerdp_settings_set_bool(s, FreeRDP_AutoReconnectionEnabled, c.EnableAutoReconnect);
    freerdp_settings_set_uint32(s, FreeRDP_AutoReconnectMaxRetries,
                                UINT32(qMax(0, c.AutoReconnectMaxRetries)));
    freerdp_settings_set_bool(s, FreeRDP_AudioPlayback, c.AudioRedirectionMode == 0);
    freerdp_settings_set_bool(s, FreeRDP_RemoteConsoleAudio, c.AudioRedirectionMode == 1);
    freerdp_settings_set_bool(s, FreeRDP_RedirectPrinters, c.RedirectPrinters);
    freerdp_settings_set_bool(s, FreeRDP_RedirectSmartCards, c.RedirectSmartCards);
    freerdp_settings_set_bool(s, FreeRDP_RedirectClipboard, c.RedirectClipboard);
    freerdp_settings_set_bool(s, FreeRDP_SupportGraphicsPipeline, TRUE);
    freerdp_settings_set_bool(s, FreeRDP_SupportDisplayControl, c.DynamicResolution);
    // H.264 where the server offers it, as FreeRDP's own client does: far less bandwidth for
    // moving pictures; servers keep text in their lossless codecs.
    freerdp_settings_set_bool(s, FreeRDP_GfxH264, TRUE);
    freerdp_settings_set_bool(s, FreeRDP_SoftwareGdi, TRUE);
    freerdp_settings_set_uint32(s, FreeRDP_TcpConnectTimeout,
                                UINT32(qMax(1, c.singleConnectionTimeout) * 1000));
    if (c.keepAliveInterval > 0) {
        const UINT32 seconds = UINT32(qMax(1, c.keepAliveInterval / 1000));
        freerdp_settings_set_bool(s, FreeRDP_TcpKeepAlive, TRUE);
        freerdp_settings_set_uint32(s, FreeRDP_TcpKeepAliveDelay, seconds);
        freerdp_settings_set_uint32(s, FreeRDP_TcpKeepAliveInterval, seconds);
    }
    setText(s, FreeRDP_ConfigPath, QDir::toNativeSeparators(m_config.configPath));
    // The trusted certificates are the user's own: the engine would create the file readable by all.
    if (QDir().mkpath(m_config.configPath)) {
        const QByteArray knownHosts = QFile::encodeName(QDir(m_config.configPath).filePath("known_hosts2"));
        const int fd = ::open(knownHosts.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    freerdp_settings_set_uint32(s, FreeRDP_KeyboardLayout, keyboardLayout());
    if (s->ServerAutoReconnectCookie && m_reconnectCookie.size() == sizeof(ARC_SC_PRIVATE_PACKET))
        std::memcpy(s->ServerAutoReconnectCookie, m_reconnectCookie.constData(),
                    sizeof(ARC_SC_PRIVATE_PACKET));
}

bool RdpConnection::onPreConnect()
{
    if (m_stopRequested || m_timedOut)
        return false;
    rdpSettings* s = m_context->settings;
    if (m_config.settings.RedirectPorts) {
        // The serial adapters a Linux computer has, as COM1, COM2, ...
        const QStringList devices =
            QDir(QStringLiteral("/dev")).entryList({"ttyUSB*", "ttyACM*"}, QDir::System);
        int number = 0;
        for (const QString& device : devices) {
            if (!isSerialDevice(device))
                continue;
            QByteArray name = "COM" + QByteArray::number(++number);
            QByteArray path = "/dev/" + device.toUtf8();
            char* params[] = {const_cast<char*>("serial"), name.data(), path.data()};
            freerdp_client_add_device_channel(s, 3, params);
        }
        freerdp_settings_set_bool(s, FreeRDP_RedirectSerialPorts, TRUE);
    }
    if (!ApplySharedDrives(s, SharedDrives(m_config.settings)))
        return false;
    return loadChannels(m_context->channels, s);
}

bool RdpConnection::loadChannels(rdpChannels* channels, rdpSettings* s)
{
    // The engine's loader adds the device channel, with a silent sound device, whenever network
    // detection or heartbeats are on, which they are by default; the core handles both without it.
    // A session that shares nothing would carry two channels and their threads for nothing, and
    // the server would render sound for "no sound". Off while the loader runs, back after: a file
    // that shares drives, printers, ports, smart cards or sound still gets the device channel.
    const bool autoDetect = freerdp_settings_get_bool(s, FreeRDP_NetworkAutoDetect);
    const bool heartbeat = freerdp_settings_get_bool(s, FreeRDP_SupportHeartbeatPdu);
    const bool multitransport = freerdp_settings_get_bool(s, FreeRDP_SupportMultitransport);
    freerdp_settings_set_bool(s, FreeRDP_NetworkAutoDetect, FALSE);
    freerdp_settings_set_bool(s, FreeRDP_SupportHeartbeatPdu, FALSE);
    freerdp_settings_set_bool(s, FreeRDP_SupportMultitransport, FALSE);
    const bool loaded = freerdp_client_load_addins(channels, s);
    freerdp_settings_set_bool(s, FreeRDP_NetworkAutoDetect, autoDetect);
    freerdp_settings_set_bool(s, FreeRDP_SupportHeartbeatPdu, heartbeat);
    freerdp_settings_set_bool(s, FreeRDP_SupportMultitransport, multitransport);
    return loaded;
}
