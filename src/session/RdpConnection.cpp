#include "session/RdpConnection.h"

#include "session/RdpClipboard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>

#include <cstring>

#include <freerdp/channels/rdpgfx.h>
#include <freerdp/client.h>
#include <freerdp/client/channels.h>
#include <freerdp/client/cliprdr.h>
#include <freerdp/client/cmdline.h>
#include <freerdp/error.h>
#include <freerdp/event.h>
#include <freerdp/freerdp.h>
#include <freerdp/gdi/gdi.h>
#include <freerdp/gdi/gfx.h>
#include <freerdp/graphics.h>
#include <freerdp/input.h>
#include <freerdp/locale/keyboard.h>
#include <freerdp/session.h>
#include <freerdp/settings.h>
#include <winpr/synch.h>
#include <winpr/wlog.h>

namespace {

// The context FreeRDP allocates for us: the common client part first, then our way back.
struct RdpClientContext
{
    rdpClientContext common;
    RdpConnection* connection;
};

// A pointer shape as FreeRDP allocates it, with its picture.
struct RdpPointerShape
{
    rdpPointer base;
    QImage* image;
};

RdpConnection* connectionOf(rdpContext* context)
{
    return context ? reinterpret_cast<RdpClientContext*>(context)->connection : nullptr;
}

RdpConnection* connectionOf(freerdp* instance)
{
    return instance ? connectionOf(instance->context) : nullptr;
}

// No C++ exception may cross back into FreeRDP.
template <typename F, typename R> R guarded(F&& f, R failure) noexcept
{
    try {
        return f();
    } catch (...) {
        return failure;
    }
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

void setText(rdpSettings* settings, size_t id, const QString& text)
{
    if (!text.isEmpty())
        freerdp_settings_set_string(settings, id, utf8(text).constData());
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

bool isSerialDevice(const QString& name)
{
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

} // namespace

// The FreeRDP hooks: each recovers its connection, calls one member and returns.
struct RdpHooks
{
    static BOOL ClientNew(freerdp* instance, rdpContext* context)
    {
        instance->PreConnect = PreConnect;
        instance->PostConnect = PostConnect;
        instance->PostDisconnect = PostDisconnect;
        instance->Authenticate = Authenticate;
        instance->VerifyCertificateEx = VerifyCertificateEx;
        instance->VerifyChangedCertificateEx = VerifyChangedCertificateEx;
        instance->LogonErrorInfo = LogonErrorInfo;
        return TRUE;
    }
    static void ClientFree(freerdp*, rdpContext*) {}

    static BOOL PreConnect(freerdp* instance)
    {
        RdpConnection* c = connectionOf(instance);
        if (!c)
            return FALSE;
        instance->update->SaveSessionInfo = SaveSessionInfo;
        PubSub_SubscribeChannelConnected(instance->context->pubSub, ChannelConnected);
        PubSub_SubscribeChannelDisconnected(instance->context->pubSub, ChannelDisconnected);
        return guarded([&] { return c->onPreConnect(); }, false) ? TRUE : FALSE;
    }
    static BOOL PostConnect(freerdp* instance)
    {
        RdpConnection* c = connectionOf(instance);
        if (!c || !gdi_init(instance, PIXEL_FORMAT_BGRX32))
            return FALSE;
        instance->update->BeginPaint = BeginPaint;
        instance->update->EndPaint = EndPaint;
        instance->update->DesktopResize = DesktopResize;
        rdpPointer pointer{};
        pointer.size = sizeof(RdpPointerShape);
        pointer.New = PointerNew;
        pointer.Free = PointerFree;
        pointer.Set = PointerSet;
        pointer.SetNull = PointerSetNull;
        pointer.SetDefault = PointerSetDefault;
        pointer.SetPosition = PointerSetPosition;
        graphics_register_pointer(instance->context->graphics, &pointer);
        return guarded([&] { return c->onPostConnect(); }, false) ? TRUE : FALSE;
    }
    static void PostDisconnect(freerdp* instance)
    {
        if (RdpConnection* c = connectionOf(instance))
            c->onPostDisconnect();
        if (instance && instance->context) {
            PubSub_UnsubscribeChannelConnected(instance->context->pubSub, ChannelConnected);
            PubSub_UnsubscribeChannelDisconnected(instance->context->pubSub, ChannelDisconnected);
        }
        gdi_free(instance);
    }
    static BOOL Authenticate(freerdp* instance, char** username, char** password, char** domain)
    {
        RdpConnection* c = connectionOf(instance);
        if (!c || !username || !password || !domain)
            return FALSE;
        return guarded([&] { return c->onAuthenticate(username, password, domain); }, false) ? TRUE : FALSE;
    }
    static DWORD VerifyCertificateEx(freerdp* instance, const char* host, UINT16 port, const char*,
                                     const char* subject, const char* issuer, const char* fingerprint,
                                     DWORD flags)
    {
        RdpConnection* c = connectionOf(instance);
        if (!c)
            return 0;
        Prompts::Certificate certificate{QString::fromUtf8(host),
                                         port,
                                         QString::fromUtf8(fingerprint),
                                         QString::fromUtf8(subject),
                                         QString::fromUtf8(issuer),
                                         (flags & VERIFY_CERT_FLAG_MISMATCH) != 0,
                                         (flags & VERIFY_CERT_FLAG_CHANGED) != 0,
                                         {}};
        return guarded([&] { return c->onVerifyCertificate(certificate); }, 0u);
    }
    static DWORD VerifyChangedCertificateEx(freerdp* instance, const char* host, UINT16 port, const char*,
                                            const char* subject, const char* issuer, const char* fingerprint,
                                            const char*, const char*, const char* oldFingerprint, DWORD flags)
    {
        RdpConnection* c = connectionOf(instance);
        if (!c)
            return 0;
        Prompts::Certificate certificate{QString::fromUtf8(host),
                                         port,
                                         QString::fromUtf8(fingerprint),
                                         QString::fromUtf8(subject),
                                         QString::fromUtf8(issuer),
                                         (flags & VERIFY_CERT_FLAG_MISMATCH) != 0,
                                         true,
                                         QString::fromUtf8(oldFingerprint)};
        return guarded([&] { return c->onVerifyCertificate(certificate); }, 0u);
    }
    static int LogonErrorInfo(freerdp* instance, UINT32 data, UINT32 type)
    {
        if (RdpConnection* c = connectionOf(instance))
            guarded([&] { return c->onLogonErrorInfo(data, type), true; }, false);
        return 1;
    }
    static BOOL BeginPaint(rdpContext* context)
    {
        if (RdpConnection* c = connectionOf(context))
            c->onBeginPaint();
        return TRUE;
    }
    static BOOL EndPaint(rdpContext* context)
    {
        if (RdpConnection* c = connectionOf(context))
            guarded([&] { return c->onEndPaint(), true; }, false);
        return TRUE;
    }
    static BOOL DesktopResize(rdpContext* context)
    {
        RdpConnection* c = connectionOf(context);
        return c && guarded([&] { return c->onDesktopResize(); }, false) ? TRUE : FALSE;
    }
    static BOOL SaveSessionInfo(rdpContext* context, UINT32 type, void* data)
    {
        if (RdpConnection* c = connectionOf(context))
            guarded([&] { return c->onSaveSessionInfo(type, data), true; }, false);
        return TRUE;
    }
    static void ChannelConnected(void* context, ChannelConnectedEventArgs* e)
    {
        RdpConnection* c = connectionOf(static_cast<rdpContext*>(context));
        if (c && e && e->name)
            guarded([&] { return c->onChannelConnected(e->name, e->pInterface), true; }, false);
    }
    static void ChannelDisconnected(void* context, ChannelDisconnectedEventArgs* e)
    {
        RdpConnection* c = connectionOf(static_cast<rdpContext*>(context));
        if (c && e && e->name)
            guarded([&] { return c->onChannelDisconnected(e->name, e->pInterface), true; }, false);
    }
    static BOOL PointerNew(rdpContext* context, rdpPointer* pointer)
    {
        RdpConnection* c = connectionOf(context);
        return c && pointer && guarded([&] { return c->onPointerNew(pointer); }, false) ? TRUE : FALSE;
    }
    static void PointerFree(rdpContext* context, rdpPointer* pointer)
    {
        if (RdpConnection* c = connectionOf(context); c && pointer)
            c->onPointerFree(pointer);
    }
    static BOOL PointerSet(rdpContext* context, const rdpPointer* pointer)
    {
        if (RdpConnection* c = connectionOf(context); c && pointer)
            guarded([&] { return c->onPointerSet(pointer), true; }, false);
        return TRUE;
    }
    static BOOL PointerSetNull(rdpContext* context)
    {
        if (RdpConnection* c = connectionOf(context))
            guarded([&] { return c->onPointerSetNull(), true; }, false);
        return TRUE;
    }
    static BOOL PointerSetDefault(rdpContext* context)
    {
        if (RdpConnection* c = connectionOf(context))
            guarded([&] { return c->onPointerSetDefault(), true; }, false);
        return TRUE;
    }
    static BOOL PointerSetPosition(rdpContext*, UINT32, UINT32)
    {
        return TRUE;
    } // the local pointer stays put
};

bool RdpConnection::engineAvailable()
{
    static const bool available = [] {
        if (!qEnvironmentVariableIsSet("WLOG_LEVEL"))
            WLog_SetLogLevel(WLog_GetRoot(), WLOG_ERROR);
        RDP_CLIENT_ENTRY_POINTS entry{};
        entry.Size = sizeof(entry);
        entry.Version = RDP_CLIENT_INTERFACE_VERSION;
        entry.ContextSize = sizeof(RdpClientContext);
        rdpContext* probe = freerdp_client_context_new(&entry);
        if (!probe)
            return false;
        freerdp_client_context_free(probe);
        return true;
    }();
    return available;
}

RdpConnection::RdpConnection(Config config, QObject* receiver, RdpConnectionListener* listener)
    : m_config(std::move(config)), m_receiver(receiver), m_listener(listener)
{
    // WinPR has manual-reset events only; the worker resets it before it looks at the queue.
    m_wakeEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

RdpConnection::~RdpConnection()
{
    freeContext();
    if (m_wakeEvent)
        CloseHandle(m_wakeEvent);
}

std::thread RdpConnection::start()
{
    if (!m_wakeEvent)
        throw std::system_error(std::make_error_code(std::errc::not_enough_memory));
    return std::thread([self = shared_from_this()] { self->run(); });
}

void RdpConnection::detach()
{
    {
        std::lock_guard lock(m_receiverMutex);
        m_receiver = nullptr;
        m_listener = nullptr;
    }
    disconnect();
}

void RdpConnection::disconnect()
{
    m_stopRequested = true;
    {
        std::lock_guard lock(m_contextMutex);
        if (m_context)
            freerdp_abort_connect(m_context->instance);
    }
    SetEvent(m_wakeEvent);
}

void RdpConnection::abortTimedOut()
{
    m_timedOut = true;
    {
        std::lock_guard lock(m_contextMutex);
        if (m_context)
            freerdp_abort_connect(m_context->instance);
    }
    SetEvent(m_wakeEvent);
}

bool RdpConnection::post(std::function<void(RdpConnectionListener&)> fn)
{
    std::lock_guard lock(m_receiverMutex);
    if (!m_receiver)
        return false;
    RdpConnectionListener* listener = m_listener;
    return QMetaObject::invokeMethod(
        m_receiver, [listener, fn = std::move(fn)] { fn(*listener); }, Qt::QueuedConnection);
}

void RdpConnection::queue(std::function<void()> fn)
{
    {
        std::lock_guard lock(m_taskMutex);
        m_tasks.push_back({std::move(fn), {}});
    }
    SetEvent(m_wakeEvent);
}

void RdpConnection::sendMouseMove(QPoint position)
{
    {
        std::lock_guard lock(m_taskMutex);
        if (!m_tasks.empty() && !m_tasks.back().call)
            m_tasks.back().position = position;
        else
            m_tasks.push_back({{}, position});
    }
    SetEvent(m_wakeEvent);
}

void RdpConnection::runTasks()
{
    std::deque<Task> tasks;
    {
        std::lock_guard lock(m_taskMutex);
        ResetEvent(m_wakeEvent);
        tasks.swap(m_tasks);
    }
    for (Task& task : tasks) {
        if (task.call)
            task.call();
        else if (m_context)
            freerdp_input_send_mouse_event(m_context->input, PTR_FLAGS_MOVE, UINT16(task.position.x()),
                                           UINT16(task.position.y()));
    }
}

void RdpConnection::sendKey(quint16 scancode, bool down)
{
    queue([this, scancode, down] {
        freerdp_input_send_keyboard_event_ex(m_context->input, down ? TRUE : FALSE, scancode);
    });
}

void RdpConnection::sendPause()
{
    queue([this] { freerdp_input_send_keyboard_pause_event(m_context->input); });
}

void RdpConnection::sendMouse(quint16 flags, QPoint position)
{
    queue([this, flags, position] {
        freerdp_input_send_mouse_event(m_context->input, flags, UINT16(position.x()), UINT16(position.y()));
    });
}

void RdpConnection::sendExtendedMouse(quint16 flags, QPoint position)
{
    queue([this, flags, position] {
        freerdp_input_send_extended_mouse_event(m_context->input, flags, UINT16(position.x()),
                                                UINT16(position.y()));
    });
}

void RdpConnection::sendSynchronize(quint32 lockKeyFlags)
{
    queue([this, lockKeyFlags] { freerdp_input_send_synchronize_event(m_context->input, lockKeyFlags); });
}

void RdpConnection::setOutputSuppressed(bool suppressed)
{
    queue([this, suppressed] {
        if (suppressed == m_outputSuppressed || !m_context->gdi)
            return;
        m_outputSuppressed = suppressed;
        gdi_send_suppress_output(m_context->gdi, suppressed ? TRUE : FALSE);
    });
}

void RdpConnection::queueClipboard(std::function<void(RdpClipboard&)> fn)
{
    queue([this, fn = std::move(fn)] {
        if (m_clipboard)
            fn(*m_clipboard);
    });
}

void RdpConnection::announceLocalClipboard(bool hasText)
{
    queueClipboard([hasText](RdpClipboard& c) { c.announceLocal(hasText); });
}

void RdpConnection::sendLocalText(const std::optional<QString>& text)
{
    queueClipboard([text](RdpClipboard& c) { c.sendLocalText(text); });
}

void RdpConnection::readFrame(const std::function<void(const QImage&)>& reader) const
{
    std::lock_guard lock(m_frameMutex);
    reader(m_frame);
}

QRegion RdpConnection::takeDirtyRegion()
{
    m_flushPending = false;
    std::lock_guard lock(m_frameMutex);
    QRegion dirty;
    dirty.swap(m_dirty);
    return dirty;
}

// --- the worker ---

void RdpConnection::run()
{
    TRdpOutcome outcome;
    if (connectFirst(outcome)) {
        post([desktop = desktopSize()](RdpConnectionListener& l) { l.connectionConnected(desktop); });
        do {
            eventLoop(outcome);
            freerdp_disconnect(m_context->instance);
            m_clipboard.reset();
        } while (reconnect(outcome));
    }
    freeContext();
    const int reason = DisconnectReasonFor(outcome);
    const bool fatal = IsFatalOutcome(outcome);
    post([reason, fatal](RdpConnectionListener& l) { l.connectionFinished(reason, fatal); });
    m_finished = true;
}

QSize RdpConnection::desktopSize() const
{
    const rdpSettings* s = m_context->settings;
    return {int(s->DesktopWidth), int(s->DesktopHeight)};
}

bool RdpConnection::connectFirst(TRdpOutcome& outcome)
{
    if (!createContext()) {
        outcome.allocationFailed = true;
        return false;
    }
    if (connectOnce(outcome))
        return true;
    // One more prompt after a logon the server refused, on a fresh engine.
    if (!m_credentialsPrompted || m_stopRequested || m_timedOut ||
        DisconnectReasonFor(outcome) != DisconnectReasonLogonFailed)
        return false;
    freeContext();
    m_retryCredentials = true;
    m_credentialsPrompted = false;
    outcome = {};
    if (!createContext()) {
        outcome.allocationFailed = true;
        return false;
    }
    return connectOnce(outcome);
}

bool RdpConnection::createContext()
{
    RDP_CLIENT_ENTRY_POINTS entry{};
    entry.Size = sizeof(entry);
    entry.Version = RDP_CLIENT_INTERFACE_VERSION;
    entry.ContextSize = sizeof(RdpClientContext);
    entry.ClientNew = RdpHooks::ClientNew;
    entry.ClientFree = RdpHooks::ClientFree;
    rdpContext* context = freerdp_client_context_new(&entry);
    if (!context)
        return false;
    reinterpret_cast<RdpClientContext*>(context)->connection = this;
    std::lock_guard lock(m_contextMutex);
    m_context = context;
    if (m_stopRequested || m_timedOut)
        freerdp_abort_connect(context->instance);
    return true;
}

void RdpConnection::freeContext()
{
    rdpContext* context = nullptr;
    {
        std::lock_guard lock(m_contextMutex);
        std::swap(context, m_context);
    }
    if (context)
        freerdp_client_context_free(context);
}

void RdpConnection::applySettings()
{
    rdpSettings* s = m_context->settings;
    const TRdpClientSettings& c = m_config.settings;
    const TRdpEndpoint endpoint = ResolveEndpoint(c.Server, c.RDPPort);
    freerdp_settings_set_string(s, FreeRDP_ServerHostname, utf8(endpoint.host).constData());
    freerdp_settings_set_uint32(s, FreeRDP_ServerPort, UINT32(endpoint.port));
    setText(s, FreeRDP_Username, c.UserName);
    setText(s, FreeRDP_Domain, c.Domain);
    freerdp_settings_set_uint32(s, FreeRDP_DesktopWidth, UINT32(m_config.desktop.width()));
    freerdp_settings_set_uint32(s, FreeRDP_DesktopHeight, UINT32(m_config.desktop.height()));
    freerdp_settings_set_uint32(s, FreeRDP_ColorDepth, UINT32(c.ColorDepth));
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
    freerdp_settings_set_bool(s, FreeRDP_RedirectDrives, c.RedirectDrives);
    freerdp_settings_set_bool(s, FreeRDP_RedirectPrinters, c.RedirectPrinters);
    freerdp_settings_set_bool(s, FreeRDP_RedirectSmartCards, c.RedirectSmartCards);
    freerdp_settings_set_bool(s, FreeRDP_RedirectClipboard, c.RedirectClipboard);
    freerdp_settings_set_bool(s, FreeRDP_SupportGraphicsPipeline, TRUE);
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
    freerdp_settings_set_uint32(s, FreeRDP_KeyboardLayout, keyboardLayout());
    if (s->ServerAutoReconnectCookie && m_reconnectCookie.size() == sizeof(ARC_SC_PRIVATE_PACKET))
        std::memcpy(s->ServerAutoReconnectCookie, m_reconnectCookie.constData(),
                    sizeof(ARC_SC_PRIVATE_PACKET));
}

bool RdpConnection::connectOnce(TRdpOutcome& outcome)
{
    applySettings();
    QElapsedTimer elapsed;
    elapsed.start();
    const bool connected = freerdp_connect(m_context->instance) && !m_stopRequested && !m_timedOut;
    if (connected)
        return true;
    outcome.lastError = freerdp_get_last_error(m_context);
    outcome.errorInfo = freerdp_error_info(m_context->instance);
    outcome.userRequested = m_stopRequested;
    outcome.certificateRejected = m_certificateRejected;
    outcome.authenticationCancelled = m_authenticationCancelled;
    const qint64 tcpTimeout = qint64(m_context->settings->TcpConnectTimeout);
    outcome.timedOut = m_timedOut || (outcome.lastError == FREERDP_ERROR_CONNECT_FAILED &&
                                      elapsed.elapsed() + 100 >= tcpTimeout);
    return false;
}

void RdpConnection::eventLoop(TRdpOutcome& outcome)
{
    outcome = {};
    outcome.reachedConnected = true;
    // Check before the first wait: the connection sequence may have left data in the TLS buffer
    // that no handle would signal.
    while (!m_stopRequested) {
        runTasks();
        if (m_stopRequested)
            break;
        if (!freerdp_check_event_handles(m_context) || freerdp_shall_disconnect(m_context->instance)) {
            outcome.lastError = freerdp_get_last_error(m_context);
            outcome.errorInfo = freerdp_error_info(m_context->instance);
            break;
        }
        HANDLE handles[MAXIMUM_WAIT_OBJECTS];
        DWORD count = freerdp_get_event_handles(m_context, handles, MAXIMUM_WAIT_OBJECTS - 1);
        if (count == 0)
            break;
        handles[count++] = m_wakeEvent;
        if (WaitForMultipleObjects(count, handles, FALSE, INFINITE) == WAIT_FAILED)
            break;
    }
    outcome.userRequested = m_stopRequested;
}

bool RdpConnection::reconnect(TRdpOutcome& outcome)
{
    // Only a dropped network connection comes back; a server that ended the session stays ended.
    const bool networkDrop = outcome.lastError == FREERDP_ERROR_CONNECT_TRANSPORT_FAILED &&
                             (outcome.errorInfo == ERRINFO_SUCCESS || outcome.errorInfo == ERRINFO_NONE);
    if (!m_config.settings.EnableAutoReconnect || !networkDrop || m_stopRequested)
        return false;
    // A fresh engine each time: FreeRDP's own reconnect leaves some channels broken.
    const int reason = DisconnectReasonFor(outcome);
    const QSize before = desktopSize();
    // The server's cookie lets the new connection take up the same session.
    if (const ARC_SC_PRIVATE_PACKET* cookie = m_context->settings->ServerAutoReconnectCookie;
        cookie && cookie->cbLen)
        m_reconnectCookie = QByteArray(reinterpret_cast<const char*>(cookie), sizeof(*cookie));
    constexpr unsigned RetryPause = 2000;
    for (int attempt = 0; attempt < m_config.settings.AutoReconnectMaxRetries; ++attempt) {
        post([reason](RdpConnectionListener& l) { l.connectionAutoReconnecting(reason); });
        freeContext();
        if (!createContext())
            break;
        TRdpOutcome attemptOutcome;
        if (connectOnce(attemptOutcome)) {
            if (const QSize size = desktopSize(); size != before)
                post([size](RdpConnectionListener& l) { l.connectionDesktopResized(size); });
            return true;
        }
        if (!waitForWake(RetryPause))
            break;
    }
    outcome.userRequested = m_stopRequested;
    return false;
}

bool RdpConnection::waitForWake(unsigned milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!m_stopRequested && elapsed.elapsed() < milliseconds) {
        WaitForSingleObject(m_wakeEvent, DWORD(milliseconds - elapsed.elapsed()));
        runTasks();
    }
    return !m_stopRequested;
}

template <typename T> std::optional<T> RdpConnection::ask(std::function<T(RdpConnectionListener&)> question)
{
    struct Slot
    {
        std::mutex mutex;
        std::optional<T> answer;
        HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        ~Slot()
        {
            if (ready)
                CloseHandle(ready);
        }
    };
    auto slot = std::make_shared<Slot>();
    if (!slot->ready || m_stopRequested || m_timedOut)
        return std::nullopt;
    const bool posted = post([slot, question = std::move(question)](RdpConnectionListener& l) {
        T answer = question(l);
        std::lock_guard lock(slot->mutex);
        slot->answer = std::move(answer);
        SetEvent(slot->ready);
    });
    if (!posted)
        return std::nullopt;
    HANDLE handles[] = {slot->ready, m_context->abortEvent};
    WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    std::lock_guard lock(slot->mutex);
    if (m_stopRequested || m_timedOut)
        return std::nullopt;
    return slot->answer;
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
    return freerdp_client_load_addins(m_context->channels, s);
}

bool RdpConnection::onPostConnect()
{
    rdpGdi* gdi = m_context->gdi;
    if (!gdi)
        return false;
    std::lock_guard lock(m_frameMutex);
    m_frame = QImage(gdi->width, gdi->height, QImage::Format_RGB32);
    if (m_frame.isNull())
        return false;
    m_frame.fill(Qt::black);
    m_dirty = QRegion(m_frame.rect());
    forgetPassword();
    return true;
}

void RdpConnection::onPostDisconnect()
{
    if (m_graphicsPipeline && m_context->gdi)
        gdi_graphics_pipeline_uninit(m_context->gdi, static_cast<RdpgfxClientContext*>(m_graphicsPipeline));
    m_graphicsPipeline = nullptr;
}

void RdpConnection::forgetPassword()
{
    // The password serves this logon only; wipe it before the engine frees it.
    rdpSettings* s = m_context->settings;
    if (char* password = s->Password)
        std::memset(password, 0, std::strlen(password));
    freerdp_settings_set_string(s, FreeRDP_Password, nullptr);
}

bool RdpConnection::onAuthenticate(char** username, char** password, char** domain)
{
    Prompts::Credentials preset{QString::fromUtf8(*username ? *username : ""),
                                QString::fromUtf8(*domain ? *domain : ""), QString()};
    if (preset.user.isEmpty())
        preset.user = m_config.settings.UserName;
    if (preset.domain.isEmpty())
        preset.domain = m_config.settings.Domain;
    const bool retry = m_retryCredentials;
    m_credentialsPrompted = true;
    auto answer = ask<std::optional<Prompts::Credentials>>(
        [preset, retry](RdpConnectionListener& l) { return l.connectionCredentials(preset, retry); });
    if (!answer || !*answer) {
        m_authenticationCancelled = true;
        return false;
    }
    Prompts::Credentials& credentials = **answer;
    QByteArray secret = credentials.password.toUtf8();
    free(*username);
    free(*password);
    free(*domain);
    *username = _strdup(utf8(credentials.user).constData());
    *domain = _strdup(utf8(credentials.domain).constData());
    *password = _strdup(secret.constData());
    secret.fill('\0');
    credentials.password.fill(QChar(0));
    const QString user = credentials.user;
    post([user](RdpConnectionListener& l) { l.connectionUserNameAcquired(user); });
    return *username && *domain && *password;
}

unsigned RdpConnection::onVerifyCertificate(const Prompts::Certificate& certificate)
{
    if (m_config.settings.AuthenticationLevel == 1)
        return 0; // "do not connect" to a server we cannot verify
    // "This session only" also covers its automatic reconnections.
    if (!m_acceptedOnce.isEmpty() && certificate.fingerprint == m_acceptedOnce)
        return 2;
    auto answer = ask<Prompts::CertificateAnswer>(
        [certificate](RdpConnectionListener& l) { return l.connectionCertificate(certificate); });
    switch (answer.value_or(Prompts::CertificateAnswer::Reject)) {
    case Prompts::CertificateAnswer::Trust:
        return 1;
    case Prompts::CertificateAnswer::AcceptOnce:
        m_acceptedOnce = certificate.fingerprint;
        return 2;
    case Prompts::CertificateAnswer::Reject:
        break;
    }
    m_certificateRejected = true;
    return 0;
}

void RdpConnection::onLogonErrorInfo(quint32, quint32 type)
{
    const int error = int(qint32(type));
    post([error](RdpConnectionListener& l) { l.connectionLogonError(error); });
}

void RdpConnection::onSaveSessionInfo(quint32 type, void* data)
{
    if (type != INFO_TYPE_LOGON && type != INFO_TYPE_LOGON_LONG && type != INFO_TYPE_LOGON_PLAIN_NOTIFY)
        return;
    if (data && type != INFO_TYPE_LOGON_PLAIN_NOTIFY) {
        const auto* info = static_cast<const logon_info*>(data);
        if (info->username && *info->username) {
            const QString user = QString::fromUtf8(info->username);
            post([user](RdpConnectionListener& l) { l.connectionUserNameAcquired(user); });
        }
    }
    if (!m_loginReported) {
        m_loginReported = true;
        post([](RdpConnectionListener& l) { l.connectionLoginComplete(); });
    }
}

void RdpConnection::onBeginPaint()
{
    rdpGdi* gdi = m_context->gdi;
    if (!gdi || !gdi->primary || !gdi->primary->hdc || !gdi->primary->hdc->hwnd)
        return;
    gdi->primary->hdc->hwnd->invalid->null = TRUE;
    gdi->primary->hdc->hwnd->ninvalid = 0;
}

void RdpConnection::copyToFrame(int x, int y, int width, int height)
{
    const rdpGdi* gdi = m_context->gdi;
    const QRect area = QRect(x, y, width, height) & m_frame.rect() & QRect(0, 0, gdi->width, gdi->height);
    if (area.isEmpty())
        return;
    const size_t bytes = size_t(area.width()) * 4;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const BYTE* source = gdi->primary_buffer + size_t(row) * gdi->stride + size_t(area.left()) * 4;
        std::memcpy(m_frame.scanLine(row) + size_t(area.left()) * 4, source, bytes);
    }
    m_dirty += area;
}

void RdpConnection::onEndPaint()
{
    rdpGdi* gdi = m_context->gdi;
    if (!gdi || !gdi->primary || !gdi->primary->hdc || !gdi->primary->hdc->hwnd || !gdi->primary_buffer)
        return;
    HGDI_WND hwnd = gdi->primary->hdc->hwnd;
    if (!hwnd->invalid || hwnd->invalid->null)
        return;
    {
        std::lock_guard lock(m_frameMutex);
        if (hwnd->ninvalid > 0 && hwnd->cinvalid) {
            for (INT32 i = 0; i < hwnd->ninvalid; ++i) {
                const GDI_RGN& r = hwnd->cinvalid[i];
                copyToFrame(r.x, r.y, r.w, r.h);
            }
        } else {
            copyToFrame(hwnd->invalid->x, hwnd->invalid->y, hwnd->invalid->w, hwnd->invalid->h);
        }
    }
    hwnd->invalid->null = TRUE;
    hwnd->ninvalid = 0;
    // One flush in flight at a time, so a fast server cannot flood the GUI's queue.
    if (!m_flushPending.exchange(true))
        post([](RdpConnectionListener& l) { l.connectionFrameChanged(); });
}

bool RdpConnection::onDesktopResize()
{
    rdpGdi* gdi = m_context->gdi;
    const rdpSettings* s = m_context->settings;
    if (!gdi)
        return false;
    QSize size;
    {
        std::lock_guard lock(m_frameMutex);
        if (!gdi_resize(gdi, s->DesktopWidth, s->DesktopHeight))
            return false;
        QImage frame(gdi->width, gdi->height, QImage::Format_RGB32);
        if (frame.isNull())
            return false;
        m_frame = std::move(frame);
        m_dirty = QRegion();
        copyToFrame(0, 0, gdi->width, gdi->height);
        size = m_frame.size();
    }
    post([size](RdpConnectionListener& l) { l.connectionDesktopResized(size); });
    if (!m_flushPending.exchange(true))
        post([](RdpConnectionListener& l) { l.connectionFrameChanged(); });
    return true;
}

void RdpConnection::onChannelConnected(const char* name, void* channel)
{
    if (std::strcmp(name, RDPGFX_DVC_CHANNEL_NAME) == 0) {
        if (m_context->gdi &&
            gdi_graphics_pipeline_init(m_context->gdi, static_cast<RdpgfxClientContext*>(channel)))
            m_graphicsPipeline = channel;
    } else if (std::strcmp(name, CLIPRDR_SVC_CHANNEL_NAME) == 0 && channel) {
        m_clipboard = std::make_unique<RdpClipboard>(*this, static_cast<CliprdrClientContext*>(channel));
    }
}

void RdpConnection::onChannelDisconnected(const char* name, void* channel)
{
    if (std::strcmp(name, RDPGFX_DVC_CHANNEL_NAME) == 0) {
        if (m_graphicsPipeline == channel && m_context->gdi)
            gdi_graphics_pipeline_uninit(m_context->gdi, static_cast<RdpgfxClientContext*>(channel));
        m_graphicsPipeline = nullptr;
    } else if (std::strcmp(name, CLIPRDR_SVC_CHANNEL_NAME) == 0 && m_clipboard) {
        m_clipboard->detachChannel();
        m_clipboard.reset();
    }
}

bool RdpConnection::onPointerNew(rdpPointer* pointer)
{
    auto* shape = reinterpret_cast<RdpPointerShape*>(pointer);
    shape->image = nullptr;
    if (pointer->width == 0 || pointer->height == 0 || !m_context->gdi)
        return TRUE;
    auto image = std::make_unique<QImage>(int(pointer->width), int(pointer->height), QImage::Format_ARGB32);
    if (image->isNull())
        return false;
    if (!freerdp_image_copy_from_pointer_data(
            image->bits(), PIXEL_FORMAT_BGRA32, UINT32(image->bytesPerLine()), 0, 0, pointer->width,
            pointer->height, pointer->xorMaskData, pointer->lengthXorMask, pointer->andMaskData,
            pointer->lengthAndMask, pointer->xorBpp, &m_context->gdi->palette))
        return false;
    shape->image = image.release();
    return true;
}

void RdpConnection::onPointerFree(rdpPointer* pointer)
{
    auto* shape = reinterpret_cast<RdpPointerShape*>(pointer);
    delete shape->image;
    shape->image = nullptr;
}

void RdpConnection::onPointerSet(const rdpPointer* pointer)
{
    const auto* shape = reinterpret_cast<const RdpPointerShape*>(pointer);
    const QImage image = shape->image ? *shape->image : QImage();
    const QPoint hotSpot(int(pointer->xPos), int(pointer->yPos));
    post([image, hotSpot](RdpConnectionListener& l) {
        l.connectionCursorChanged(image, hotSpot, image.isNull());
    });
}

void RdpConnection::onPointerSetNull()
{
    post([](RdpConnectionListener& l) { l.connectionCursorChanged({}, {}, true); });
}

void RdpConnection::onPointerSetDefault()
{
    post([](RdpConnectionListener& l) { l.connectionCursorChanged({}, {}, false); });
}
