/*
 * Runs a loopback FreeRDP server with one listener thread and one thread per accepted client.
 * start makes an RSA key and a self-signed certificate with openssl, registers the WTS API table,
 * opens the listener and starts listen, whose PeerAccepted callback starts a thread running serve
 * for each client. serve offers TLS only, records what the client announced at PostConnect, and
 * then loops on the peer's and the channel manager's events, opening the display control channel
 * once drdynvc is ready. A monitor layout goes to layoutReceived, which records it under
 * m_layoutMutex and wakes serve's loop, which then sends a desktop resize. The stop event set by
 * the destructor ends both kinds of loop.
 */
#include "DisplayControlServer.h"

#include "RdpTestServer.h"

#include <QProcess>

#include <freerdp/channels/channels.h>
#include <freerdp/channels/wtsvc.h>
#include <freerdp/freerdp.h>
#include <freerdp/listener.h>
#include <freerdp/peer.h>
#include <freerdp/server/disp.h>
#include <freerdp/settings.h>
#include <winpr/synch.h>
#include <winpr/wtsapi.h>

// The context FreeRDP allocates per client: the common part first.
struct DisplayControlServer::Peer
{
    // Must stay first: FreeRDP allocates ContextSize bytes and hands out the rdpContext pointer,
    // which peerContextNew, peerContextFree and the callbacks reinterpret as a Peer.
    rdpContext base;
    DisplayControlServer* server;
    HANDLE vcm;
    HANDLE wake; // a layout arrived on the channel's thread
    DispServerContext* display;
    // Atomic because layoutReceived stores the size and serve's loop loads it once wake is seen.
    std::atomic<int> pendingWidth;
    std::atomic<int> pendingHeight;
};

namespace {

// Called from freerdp_peer_context_new; a false result makes serve free the peer and drop the
// client.
BOOL peerContextNew(freerdp_peer* client, rdpContext* context)
{
    auto* peer = reinterpret_cast<DisplayControlServer::Peer*>(context);
    peer->vcm = WTSOpenServerA(reinterpret_cast<LPSTR>(client->context));
    // Manual reset, initially unset: it stays signalled until serve resets it after seeing it.
    peer->wake = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    return peer->vcm && peer->vcm != INVALID_HANDLE_VALUE && peer->wake;
}

void peerContextFree(freerdp_peer*, rdpContext* context)
{
    auto* peer = reinterpret_cast<DisplayControlServer::Peer*>(context);
    // The display context is freed before the channel manager it was made on.
    if (peer->display)
        disp_server_context_free(peer->display);
    if (peer->vcm && peer->vcm != INVALID_HANDLE_VALUE)
        WTSCloseServer(peer->vcm);
    if (peer->wake)
        CloseHandle(peer->wake);
}

// Waits up to 30 seconds; a timeout, a crash or a nonzero exit code all count as failure, and
// error then gets the program name and its standard error.
bool run(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(program, arguments);
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return true;
    if (error)
        *error = program + ": " + QString::fromLocal8Bit(process.readAllStandardError());
    return false;
}

} // namespace

DisplayControlServer::DisplayControlServer() = default;

// Order matters: the stop event ends the loops, the listener thread is joined before the peer
// threads so none is added while they are joined, and the listener and the event are released only
// after every thread that uses them has ended.
DisplayControlServer::~DisplayControlServer()
{
    if (m_stop)
        SetEvent(m_stop);
    if (m_thread.joinable())
        m_thread.join();
    {
        std::lock_guard lock(m_mutex);
        for (std::thread& peer : m_peers)
            peer.join();
    }
    if (m_listener)
        freerdp_listener_free(static_cast<freerdp_listener*>(m_listener));
    if (m_stop)
        CloseHandle(m_stop);
}

bool DisplayControlServer::start(QString* error)
{
    m_key = m_folder.filePath("server.key");
    m_certificate = m_folder.filePath("server.crt");
    // The key is written in the traditional format and the certificate is valid for two days for
    // localhost.
    if (!run("openssl", {"genrsa", "-traditional", "-out", m_key, "2048"}, error) ||
        !run("openssl",
             {"req", "-new", "-x509", "-key", m_key, "-out", m_certificate, "-days", "2", "-subj",
              "/CN=localhost"},
             error))
        return false;
    // Static, so the table is registered once per process and later servers reuse the result.
    static const bool registered = WTSRegisterWtsApiFunctionTable(FreeRDP_InitWtsApi());
    if (!registered) {
        *error = "the virtual channel functions cannot be registered";
        return false;
    }
    m_stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    auto* listener = freerdp_listener_new();
    m_listener = listener;
    if (!m_stop || !listener) {
        *error = "out of memory";
        return false;
    }
    // param4 carries this into the callback, which can capture nothing.
    listener->param4 = this;
    // Runs on the listener thread from CheckFileDescriptor; the lock keeps the append apart from
    // the destructor's joins.
    listener->PeerAccepted = [](freerdp_listener* instance, freerdp_peer* client) -> BOOL {
        auto* self = static_cast<DisplayControlServer*>(instance->param4);
        std::lock_guard lock(self->m_mutex);
        self->m_peers.emplace_back([self, client] { self->serve(client); });
        return TRUE;
    };
    m_port = RdpTestServer::closedPort();
    if (!listener->Open(listener, "127.0.0.1", m_port)) {
        *error = QStringLiteral("cannot listen on port %1").arg(m_port);
        return false;
    }
    m_thread = std::thread([this] { listen(); });
    return true;
}

void DisplayControlServer::listen()
{
    auto* listener = static_cast<freerdp_listener*>(m_listener);
    while (true) {
        HANDLE handles[32];
        // At most 31 listener handles, leaving one of the 32 slots for m_stop.
        DWORD count = listener->GetEventHandles(listener, handles, 31);
        if (count == 0)
            break;
        handles[count++] = m_stop;
        if (WaitForMultipleObjects(count, handles, FALSE, INFINITE) == WAIT_FAILED)
            break;
        if (WaitForSingleObject(m_stop, 0) == WAIT_OBJECT_0 || !listener->CheckFileDescriptor(listener))
            break;
    }
    listener->Close(listener);
}

QList<QSize> DisplayControlServer::layouts() const
{
    // Copies under the lock, so the test thread gets a snapshot while peer threads append.
    std::lock_guard lock(m_layoutMutex);
    return m_layouts;
}

QList<DisplayControlServer::Client> DisplayControlServer::clients() const
{
    std::lock_guard lock(m_layoutMutex);
    return m_clients;
}

QList<QPair<quint32, quint32>> DisplayControlServer::layoutScales() const
{
    std::lock_guard lock(m_layoutMutex);
    return m_layoutScales;
}

// The rdpSettings from PostConnect: the negotiated desktop size, scale factors and each monitor's
// rectangle and primary flag; with a null monitor array no monitors are recorded even if
// MonitorCount is nonzero.
void DisplayControlServer::clientConnected(const void* handle)
{
    const auto* settings = static_cast<const rdpSettings*>(handle);
    Client client;
    client.desktop = QSize(int(freerdp_settings_get_uint32(settings, FreeRDP_DesktopWidth)),
                           int(freerdp_settings_get_uint32(settings, FreeRDP_DesktopHeight)));
    client.desktopScaleFactor = freerdp_settings_get_uint32(settings, FreeRDP_DesktopScaleFactor);
    client.deviceScaleFactor = freerdp_settings_get_uint32(settings, FreeRDP_DeviceScaleFactor);
    for (UINT32 i = 0; i < settings->MonitorCount && settings->MonitorDefArray; ++i) {
        const rdpMonitor& monitor = settings->MonitorDefArray[i];
        client.monitors.append(QRect(monitor.x, monitor.y, monitor.width, monitor.height));
        client.primary.append(monitor.is_primary != 0);
    }
    std::lock_guard lock(m_layoutMutex);
    m_clients.append(client);
}

void DisplayControlServer::layoutReceived(Peer& peer, QSize size, quint32 desktopScale, quint32 deviceScale)
{
    {
        // Size and scales are appended under one lock, so layouts() and layoutScales() stay index
        // for index.
        std::lock_guard lock(m_layoutMutex);
        m_layouts.append(size);
        m_layoutScales.append({desktopScale, deviceScale});
    }
    // The size is stored before the event is set, so serve reads it once it sees wake; two layouts
    // before serve wakes are both recorded, but only the later size is sent.
    peer.pendingWidth = size.width();
    peer.pendingHeight = size.height();
    SetEvent(peer.wake);
}

void DisplayControlServer::serve(void* handle)
{
    auto* client = static_cast<freerdp_peer*>(handle);
    // Makes FreeRDP allocate room for Peer's fields after base.
    client->ContextSize = sizeof(Peer);
    client->ContextNew = peerContextNew;
    client->ContextFree = peerContextFree;
    if (!freerdp_peer_context_new(client)) {
        freerdp_peer_free(client);
        return;
    }
    auto* peer = reinterpret_cast<Peer*>(client->context);
    peer->server = this;
    rdpSettings* settings = client->settings;
    freerdp_settings_set_string(settings, FreeRDP_CertificateFile, m_certificate.toUtf8().constData());
    freerdp_settings_set_string(settings, FreeRDP_PrivateKeyFile, m_key.toUtf8().constData());
    freerdp_settings_set_bool(settings, FreeRDP_RdpSecurity, FALSE);
    freerdp_settings_set_bool(settings, FreeRDP_TlsSecurity, TRUE);
    freerdp_settings_set_bool(settings, FreeRDP_NlaSecurity, FALSE);
    freerdp_settings_set_uint32(settings, FreeRDP_ColorDepth, 32);
    // The size the client asked for; what it announced is kept for the test.
    client->PostConnect = [](freerdp_peer* connected) -> BOOL {
        reinterpret_cast<Peer*>(connected->context)->server->clientConnected(connected->settings);
        return TRUE;
    };
    client->Activate = [](freerdp_peer*) -> BOOL { return TRUE; };
    if (!client->Initialize(client)) {
        freerdp_peer_context_free(client);
        freerdp_peer_free(client);
        return;
    }
    while (WaitForSingleObject(m_stop, 0) != WAIT_OBJECT_0) {
        HANDLE handles[32];
        // 28 leaves room for the three handles added below within the array of 32.
        DWORD count = client->GetEventHandles(client, handles, 28);
        if (count == 0)
            break;
        handles[count++] = WTSVirtualChannelManagerGetEventHandle(peer->vcm);
        handles[count++] = peer->wake;
        handles[count++] = m_stop;
        if (WaitForMultipleObjects(count, handles, FALSE, INFINITE) == WAIT_FAILED)
            break;
        if (!client->CheckFileDescriptor(client) || !WTSVirtualChannelManagerCheckFileDescriptor(peer->vcm))
            break;
        // The display channel is opened once, only after the dynamic virtual channel is joined and
        // ready.
        if (!peer->display && WTSVirtualChannelManagerIsChannelJoined(peer->vcm, "drdynvc") &&
            WTSVirtualChannelManagerGetDrdynvcState(peer->vcm) == DRDYNVC_STATE_READY) {
            peer->display = disp_server_context_new(peer->vcm);
            if (!peer->display)
                break;
            peer->display->custom = peer;
            peer->display->rdpcontext = client->context;
            // Announces one monitor; a layout's extra monitors are ignored by the callback below.
            peer->display->MaxNumMonitors = 1;
            peer->display->MaxMonitorAreaFactorA = 8192;
            peer->display->MaxMonitorAreaFactorB = 8192;
            peer->display->DispMonitorLayout = [](DispServerContext* context,
                                                  const DISPLAY_CONTROL_MONITOR_LAYOUT_PDU* pdu) -> UINT {
                auto* p = static_cast<Peer*>(context->custom);
                // A layout with no monitors is ignored but still acknowledged with CHANNEL_RC_OK.
                if (pdu->NumMonitors >= 1)
                    p->server->layoutReceived(
                        *p, QSize(int(pdu->Monitors[0].Width), int(pdu->Monitors[0].Height)),
                        pdu->Monitors[0].DesktopScaleFactor, pdu->Monitors[0].DeviceScaleFactor);
                return CHANNEL_RC_OK;
            };
            if (peer->display->Open(peer->display) != CHANNEL_RC_OK ||
                peer->display->DisplayControlCaps(peer->display) != CHANNEL_RC_OK)
                break;
        }
        if (WaitForSingleObject(peer->wake, 0) == WAIT_OBJECT_0) {
            // Reset before the size is read, so a layout arriving after the reset sets the event
            // again and is not lost.
            ResetEvent(peer->wake);
            // The new size goes to the client as a desktop resize, on this thread.
            freerdp_settings_set_uint32(settings, FreeRDP_DesktopWidth, UINT32(peer->pendingWidth.load()));
            freerdp_settings_set_uint32(settings, FreeRDP_DesktopHeight, UINT32(peer->pendingHeight.load()));
            if (!client->update->DesktopResize(client->update->context))
                break;
        }
    }
    // peerContextFree runs inside freerdp_peer_context_free, so the channel objects go before the
    // peer itself.
    client->Disconnect(client);
    freerdp_peer_context_free(client);
    freerdp_peer_free(client);
}
