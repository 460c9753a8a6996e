#include "session/RdpFileBaseLayer.h"

#include "core/RdpFileKeys.h"

#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <memory>

#include <freerdp/client/file.h>
#include <freerdp/settings.h>

namespace {

struct RdpFileDeleter
{
    void operator()(rdpFile* file) const { freerdp_client_rdp_file_free(file); }
};

// The engine's flags for sharing devices, drives and ports; the program sets its own later. The
// parser adds devices and channels only for engine options ("/drive:..."), which never reach it.
void takeBackRedirections(rdpSettings* s)
{
    for (const size_t id : {FreeRDP_DeviceRedirection, FreeRDP_RedirectDrives, FreeRDP_RedirectHomeDrive,
                            FreeRDP_RedirectSerialPorts, FreeRDP_RedirectParallelPorts})
        freerdp_settings_set_bool(s, id, FALSE);
    freerdp_settings_set_string(s, FreeRDP_DrivesToRedirect, nullptr);
}

// FreeRDP applies the "autodetect" connection type last when a file names none, which turns the
// file's own performance keys back and switches codecs on. The file's keys win, and the engine's
// defaults stay when the file asked for no connection type or detection.
class ConnectionTypeGuard
{
public:
    explicit ConnectionTypeGuard(const rdpSettings* s)
    {
        for (size_t i = 0; i < std::size(Restored); ++i)
            m_before[i] = freerdp_settings_get_bool(s, Restored[i]);
        m_type = freerdp_settings_get_uint32(s, FreeRDP_ConnectionType);
        for (size_t i = 0; i < std::size(Flags); ++i)
            m_flags[i] = freerdp_settings_get_bool(s, Flags[i].id);
    }
    void apply(rdpFile* file, rdpSettings* s) const
    {
        const bool typeNamed = std::any_of(std::begin(TypeKeys), std::end(TypeKeys), [&](const char* key) {
            return freerdp_client_rdp_file_get_integer_option(file, key) >= 0;
        });
        if (!typeNamed) {
            for (size_t i = 0; i < std::size(Restored); ++i)
                freerdp_settings_set_bool(s, Restored[i], m_before[i]);
            freerdp_settings_set_uint32(s, FreeRDP_ConnectionType, m_type);
        }
        for (size_t i = 0; i < std::size(Flags); ++i) {
            const int value = freerdp_client_rdp_file_get_integer_option(file, Flags[i].key);
            if (value >= 0)
                freerdp_settings_set_bool(s, Flags[i].id, value != 0);
            else if (!typeNamed)
                freerdp_settings_set_bool(s, Flags[i].id, m_flags[i]);
        }
    }

private:
    struct Flag
    {
        const char* key;
        size_t id;
    };
    static constexpr const char* TypeKeys[] = {"connection type", "networkautodetect", "bandwidthautodetect"};
    static constexpr size_t Restored[] = {FreeRDP_NetworkAutoDetect, FreeRDP_RemoteFxCodec, FreeRDP_GfxAVC444,
                                          FreeRDP_GfxH264, FreeRDP_SupportGraphicsPipeline};
    static constexpr Flag Flags[] = {{"disable wallpaper", FreeRDP_DisableWallpaper},
                                     {"allow font smoothing", FreeRDP_AllowFontSmoothing},
                                     {"allow desktop composition", FreeRDP_AllowDesktopComposition},
                                     {"disable full window drag", FreeRDP_DisableFullWindowDrag},
                                     {"disable menu anims", FreeRDP_DisableMenuAnims},
                                     {"disable themes", FreeRDP_DisableThemes}};
    bool m_before[std::size(Restored)] = {};
    UINT32 m_type = 0;
    bool m_flags[std::size(Flags)] = {};
};

} // namespace

bool ApplyFileBaseLayer(rdpSettings* s, const QStringList& fileLines)
{
    const QStringList lines = RdpFileKeys::EngineLines(fileLines);
    if (lines.isEmpty())
        return true;
    // Relaxed: a number the engine cannot read is left at its default rather than failing the file.
    const std::unique_ptr<rdpFile, RdpFileDeleter> file(
        freerdp_client_rdp_file_new_ex(RDP_FILE_FLAG_PARSE_INT_RELAXED));
    const QByteArray text = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    if (!file || !freerdp_client_parse_rdp_file_buffer(
                     file.get(), reinterpret_cast<const BYTE*>(text.constData()), size_t(text.size())))
        return false;

    const UINT32 authenticationLevel = freerdp_settings_get_uint32(s, FreeRDP_AuthenticationLevel);
    [[maybe_unused]] const UINT32 devices = s->DeviceCount, staticChannels = s->StaticChannelCount,
                                  dynamicChannels = s->DynamicChannelCount;
    const ConnectionTypeGuard connectionType(s);
    const bool populated = freerdp_client_populate_settings_from_rdp_file(file.get(), s);
    connectionType.apply(file.get(), s);
    Q_ASSERT(s->DeviceCount == devices && s->StaticChannelCount == staticChannels &&
             s->DynamicChannelCount == dynamicChannels);

    // Whatever the file said, or the parser made of it.
    takeBackRedirections(s);
    freerdp_settings_set_uint32(s, FreeRDP_AuthenticationLevel, authenticationLevel);
    for (const size_t id :
         {FreeRDP_IgnoreCertificate, FreeRDP_AutoAcceptCertificate, FreeRDP_ExternalCertificateManagement,
          FreeRDP_UseMultimon, FreeRDP_SpanMonitors, FreeRDP_Fullscreen, FreeRDP_RemoteApplicationMode})
        freerdp_settings_set_bool(s, id, FALSE);
    return populated;
}
