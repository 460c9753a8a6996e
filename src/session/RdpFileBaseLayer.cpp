#include "session/RdpFileBaseLayer.h"

#include "core/RdpFileKeys.h"

#include <QtGlobal>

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
    const bool populated = freerdp_client_populate_settings_from_rdp_file(file.get(), s);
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
