#include "session/RdpConnection.h"
#include "core/LogonName.h"

#include "session/RdpClipboard.h"
#include "session/RdpHooks.h"
#include "session/RdpThreadPool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QObject>

#include <cstring>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <freerdp/channels/rdpgfx.h>
#include <freerdp/client.h>
#include <freerdp/client/cliprdr.h>
#include <freerdp/client/disp.h>
#include <freerdp/crypto/certificate.h>
#include <freerdp/error.h>
#include <freerdp/event.h>
#include <freerdp/freerdp.h>
#include <freerdp/gdi/gdi.h>
#include <freerdp/gdi/gfx.h>
#include <freerdp/input.h>
#include <freerdp/session.h>
#include <freerdp/settings.h>
#include <winpr/synch.h>
#include <winpr/wlog.h>

namespace {
constexpr int LargeAllocation = 1 << 20;
} // namespace

bool RdpConnection::engineAvailable()
{
    static const bool available = [] {
        if (!qEnvironmentVariableIsSet("WLOG_LEVEL"))
            WLog_SetLogLevel(WLog_GetRoot(), WLOG_ERROR);
        // The engine allocates desktop-sized buffers and frees them again on every reset: left
        // to glibc, the first free raises the mmap threshold, so later ones land in the heap,
        // where calloc writes every page and free keeps them. A fixed threshold gives each its own
        // mapping: untouched pages cost nothing, and a freed buffer goes back to the system.
        mallopt(M_MMAP_THRESHOLD, LargeAllocation);
        mallopt(M_TRIM_THRESHOLD, 2 * LargeAllocation);
        // Referenced so the linker keeps the shared codec pool, which only the engine calls.
        static_cast<void>(RdpThreadPool::Shared());
        RDP_CLIENT_ENTRY_POINTS entry = RdpClientEntryPoints();
        entry.ClientNew = nullptr; // a bare context is enough to know the engine works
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
    m_storedReady = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_storedGatewayReady = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

RdpConnection::~RdpConnection()
{
    freeContext();
    if (m_wakeEvent)
        CloseHandle(m_wakeEvent);
    if (m_storedReady)
        CloseHandle(m_storedReady);
    if (m_storedGatewayReady)
        CloseHandle(m_storedGatewayReady);
    if (m_storedLogon)
        m_storedLogon->password.fill(QChar(0));
    if (m_storedGatewayLogon)
        m_storedGatewayLogon->password.fill(QChar(0));
}

std::thread RdpConnection::start()
{
    if (!m_wakeEvent || !m_storedReady || !m_storedGatewayReady)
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

bool RdpConnection::attached() const
{
    std::lock_guard lock(m_receiverMutex);
    return m_listener != nullptr;
}

void RdpConnection::disconnect()
{
    m_stopRequested = true;
    requestStop();
}

void RdpConnection::abortTimedOut()
{
    m_timedOut = true;
    requestStop();
}

void RdpConnection::requestStop()
{
    {
        std::lock_guard lock(m_contextMutex);
        if (m_abortEvent)
            SetEvent(m_abortEvent);
    }
    SetEvent(m_wakeEvent);
}

namespace {

// The sockets among the engine's event handles (the others are events and timers).
std::vector<int> socketsOf(rdpContext* context)
{
    std::vector<int> sockets;
    if (!context)
        return sockets;
    HANDLE handles[MAXIMUM_WAIT_OBJECTS] = {};
    const DWORD count = freerdp_get_event_handles(context, handles, MAXIMUM_WAIT_OBJECTS);
    for (DWORD i = 0; i < count; ++i) {
        const int fd = GetEventFileDescriptor(handles[i]);
        struct stat info;
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode))
            sockets.push_back(fd);
    }
    return sockets;
}

} // namespace

void RdpConnection::shutdownSocket()
{
    for (const int fd : socketsOf(m_context))
        ::shutdown(fd, SHUT_RDWR);
}

void RdpConnection::publishSockets()
{
    std::vector<int> sockets = socketsOf(m_context);
    std::lock_guard lock(m_socketMutex);
    m_sockets = std::move(sockets);
}

void RdpConnection::retireSockets()
{
    std::lock_guard lock(m_socketMutex);
    m_sockets.clear();
}

void RdpConnection::breakStuckRead()
{
    if (!m_stopRequested || m_finished)
        return;
    // Under the lock the worker cannot have closed them: it retires them first.
    std::lock_guard lock(m_socketMutex);
    for (const int fd : m_sockets)
        ::shutdown(fd, SHUT_RDWR);
}

bool RdpConnection::post(std::function<void(RdpConnectionListener&)> fn)
{
    std::lock_guard lock(m_receiverMutex);
    if (!m_receiver)
        return false;
    RdpConnectionListener* listener = m_listener;
    // An event still queued when its session is given up is dropped: the control may have a new
    // connection by then, or none.
    return QMetaObject::invokeMethod(
        m_receiver,
        [weak = weak_from_this(), listener, fn = std::move(fn)] {
            const std::shared_ptr<RdpConnection> self = weak.lock();
            if (self && self->attached())
                fn(*listener);
        },
        Qt::QueuedConnection);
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

void RdpConnection::sendMonitorLayout(QSize size)
{
    queue([this, size] {
        auto* display = static_cast<DispClientContext*>(m_displayControl.load());
        if (!display || !m_displayControlReady || !display->SendMonitorLayout)
            return;
        DISPLAY_CONTROL_MONITOR_LAYOUT layout{};
        layout.Flags = DISPLAY_CONTROL_MONITOR_PRIMARY;
        layout.Width = UINT32(size.width());
        layout.Height = UINT32(size.height());
        layout.Orientation = ORIENTATION_LANDSCAPE;
        layout.DesktopScaleFactor = m_config.settings.DesktopScaleFactor;
        layout.DeviceScaleFactor = m_config.settings.DeviceScaleFactor;
        display->SendMonitorLayout(display, 1, &layout);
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

// --- the worker ---

void RdpConnection::run()
{
    TRdpOutcome outcome;
    if (connectFirst(outcome)) {
        post([desktop = desktopSize()](RdpConnectionListener& l) { l.connectionConnected(desktop); });
        if (m_logonToRemember) {
            // Moved, not copied: the keyring gets the one copy there is.
            post([logon = std::move(*m_logonToRemember)](RdpConnectionListener& l) mutable {
                l.connectionLogonAccepted(logon);
                logon.password.fill(QChar(0));
            });
        }
        if (m_gatewayLogonToRemember) {
            const QString gateway =
                QString::fromUtf8(freerdp_settings_get_string(m_context->settings, FreeRDP_GatewayHostname));
            post([gateway, logon = std::move(*m_gatewayLogonToRemember)](RdpConnectionListener& l) mutable {
                l.connectionGatewayLogonAccepted(gateway, logon);
                logon.password.fill(QChar(0));
            });
            m_gatewayLogonToRemember.reset();
        }
        if (m_gatewayLogon) // only kept for a second logon to the server
            m_gatewayLogon->password.fill(QChar(0));
        m_gatewayLogon.reset();
        do {
            eventLoop(outcome);
            freerdp_disconnect(m_context->instance);
            m_clipboard.reset();
        } while (reconnect(outcome));
    }
    freeContext();
    // A logon that did not go through is not remembered.
    for (std::optional<SessionPrompts::Credentials>* logon :
         {&m_logonToRemember, &m_gatewayLogonToRemember, &m_gatewayLogon}) {
        if (*logon)
            (*logon)->password.fill(QChar(0));
        logon->reset();
    }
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
    // One more prompt after a logon the server or the gateway refused, on a fresh engine.
    const int reason = DisconnectReasonFor(outcome);
    const bool serverRefused = m_credentialsPrompted && reason == DisconnectReasonLogonFailed;
    const bool gatewayRefused = m_gatewayCredentialsPrompted && reason == DisconnectReasonGatewayLogonFailed;
    if (!(serverRefused || gatewayRefused) || m_stopRequested || m_timedOut)
        return false;
    freeContext();
    // A server logon given for both ("use my server credentials") is asked again with the gateway's.
    m_retryCredentials = m_credentialsPrompted;
    m_retryGatewayCredentials = gatewayRefused;
    if (gatewayRefused && m_gatewayLogon) {
        m_gatewayLogon->password.fill(QChar(0));
        m_gatewayLogon.reset();
    }
    m_credentialsPrompted = false;
    m_gatewayCredentialsPrompted = false;
    outcome = {};
    if (!createContext()) {
        outcome.allocationFailed = true;
        return false;
    }
    return connectOnce(outcome);
}

bool RdpConnection::createContext()
{
    RDP_CLIENT_ENTRY_POINTS entry = RdpClientEntryPoints();
    rdpContext* context = freerdp_client_context_new(&entry);
    if (!context)
        return false;
    reinterpret_cast<RdpClientContext*>(context)->connection = this;
    m_displayControl = nullptr;
    m_displayControlReady = false;
    std::lock_guard lock(m_contextMutex);
    m_context = context;
    m_abortEvent = context->abortEvent;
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
        m_abortEvent = nullptr;
    }
    if (!context)
        return;
    hidePicture(); // an engine that failed after PostConnect does not always say PostDisconnect
    // Whatever ended the attempt, the password does not outlive it.
    if (char* password = context->settings ? context->settings->Password : nullptr)
        std::memset(password, 0, std::strlen(password));
    freerdp_client_context_free(context);
}

bool RdpConnection::connectOnce(TRdpOutcome& outcome)
{
    m_gatewayLogonSent = false;
    m_pastNegotiation = false;
    applySettings();
    QElapsedTimer elapsed;
    elapsed.start();
    const bool engineConnected = freerdp_connect(m_context->instance);
    if (engineConnected && !m_stopRequested && !m_timedOut)
        return true;
    outcome.lastError = freerdp_get_last_error(m_context);
    outcome.errorInfo = freerdp_error_info(m_context->instance);
    outcome.userRequested = m_stopRequested;
    outcome.certificateRejected = m_certificateRejected;
    outcome.certificateUnverified = m_certificateUnverified;
    outcome.identityUnverified = m_identityUnverified;
    outcome.identityRejected = m_identityRejected;
    outcome.authenticationCancelled = m_authenticationCancelled;
    outcome.gatewayCertificateRejected = m_gatewayCertificateRejected;
    outcome.gatewayMessageDeclined = m_gatewayMessageDeclined;
    outcome.gatewayLogonSent = m_gatewayLogonSent;
    outcome.pastNegotiation = m_pastNegotiation;
    const qint64 tcpTimeout = qint64(m_context->settings->TcpConnectTimeout);
    outcome.timedOut = m_timedOut || (outcome.lastError == FREERDP_ERROR_CONNECT_FAILED &&
                                      elapsed.elapsed() + 100 >= tcpTimeout);
    // A server that refuses the logon during NLA often just closes the connection.
    constexpr UINT32 ProtocolHybrid = 0x2; // NLA
    outcome.logonRefused =
        !engineConnected && m_credentialsPrompted && !m_authenticationCancelled && !m_stopRequested &&
        outcome.lastError == FREERDP_ERROR_CONNECT_TRANSPORT_FAILED &&
        (freerdp_settings_get_uint32(m_context->settings, FreeRDP_SelectedProtocol) & ProtocolHybrid) != 0;
    // Cancelled just as it connected: the channels and the drawing were set up and end here,
    // before the context goes.
    if (engineConnected)
        freerdp_disconnect(m_context->instance);
    return false;
}

void RdpConnection::eventLoop(TRdpOutcome& outcome)
{
    outcome = {};
    outcome.reachedConnected = true;
    publishSockets();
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
    // Before the engine closes them.
    retireSockets();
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
            post([](RdpConnectionListener& l) { l.connectionReconnected(); });
            return true;
        }
        // The user's Cancel or Reject, or a logon the server refused, ends the session here.
        if (attemptOutcome.certificateRejected || attemptOutcome.identityRejected ||
            attemptOutcome.identityUnverified || attemptOutcome.authenticationCancelled ||
            DisconnectReasonFor(attemptOutcome) == DisconnectReasonLogonFailed) {
            outcome = attemptOutcome;
            return false;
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
    return std::move(slot->answer); // moved, not copied: a password is held in one place
}

void RdpConnection::forgetPassword()
{
    // The password serves this logon only; wipe it before the engine frees it.
    rdpSettings* s = m_context->settings;
    if (char* password = s->Password)
        std::memset(password, 0, std::strlen(password));
    freerdp_settings_set_string(s, FreeRDP_Password, nullptr);
}

void RdpConnection::setStoredLogon(std::optional<StoredLogon> logon)
{
    std::lock_guard lock(m_storedMutex);
    m_storedLogon = std::move(logon);
    SetEvent(m_storedReady);
}

std::optional<StoredLogon> RdpConnection::takeStoredLogon()
{
    if (!m_config.remembersLogons)
        return std::nullopt;
    return awaitStoredLogon(m_storedReady, m_storedLogon);
}

std::optional<StoredLogon> RdpConnection::awaitStoredLogon(HANDLE ready, std::optional<StoredLogon>& slot)
{
    // The keyring answers within its own time limit; this one only guards against an owner that
    // never passes the answer on.
    constexpr DWORD Limit = 10000;
    HANDLE handles[] = {ready, m_context->abortEvent};
    WaitForMultipleObjects(2, handles, FALSE, Limit);
    std::lock_guard lock(m_storedMutex);
    std::optional<StoredLogon> logon = std::move(slot);
    slot.reset();
    return logon;
}

SessionPrompts::Credentials RdpConnection::presetLogon(const char* username, const char* domain) const
{
    SessionPrompts::Credentials preset{QString::fromUtf8(username ? username : ""),
                                       QString::fromUtf8(domain ? domain : ""), QString()};
    if (preset.user.isEmpty())
        preset.user = m_config.settings.UserName;
    if (preset.domain.isEmpty())
        preset.domain = m_config.settings.Domain;
    return preset;
}

bool RdpConnection::onAuthenticate(char** username, char** password, char** domain)
{
    SessionPrompts::Credentials preset = presetLogon(*username, *domain);
    const bool retry = m_retryCredentials;
    m_credentialsPrompted = true;
    std::optional<SessionPrompts::Credentials> answer;
    // A remembered logon goes out unasked, once: when the server refuses it, the user is asked.
    if (std::optional<StoredLogon> stored = retry ? std::nullopt : takeStoredLogon();
        stored && (preset.user.isEmpty() || preset.user.compare(stored->user, Qt::CaseInsensitive) == 0)) {
        m_storedLogonUsed = true;
        answer = SessionPrompts::Credentials{stored->user, stored->domain, stored->password};
        stored->password.fill(QChar(0));
    } else {
        if (stored)
            stored->password.fill(QChar(0));
        if (m_config.remembersLogons)
            preset.remember = m_storedLogonUsed;
        auto asked = ask<std::optional<SessionPrompts::Credentials>>(
            [preset, retry](RdpConnectionListener& l) { return l.connectionCredentials(preset, retry); });
        if (!asked || !*asked) {
            m_authenticationCancelled = true;
            return false;
        }
        answer = std::move(*asked);
        const LogonName typed = LogonName::split(answer->user, answer->domain);
        answer->user = typed.user;
        answer->domain = typed.domain;
        keepToRemember(m_logonToRemember, *answer, m_storedLogonUsed);
    }
    const bool handed = handOver(*answer, username, password, domain);
    const QString user = answer->user;
    post([user](RdpConnectionListener& l) { l.connectionUserNameAcquired(user); });
    return handed;
}

void RdpConnection::keepToRemember(std::optional<SessionPrompts::Credentials>& slot,
                                   const SessionPrompts::Credentials& answer, bool storedUsed) const
{
    if (slot) // an earlier answer that was refused
        slot->password.fill(QChar(0));
    slot.reset();
    const bool remember = m_config.remembersLogons && answer.remember.value_or(false);
    // Kept until the logon went through; unticked after a remembered one, that one goes.
    if (remember || (m_config.remembersLogons && storedUsed))
        slot = SessionPrompts::Credentials{answer.user, answer.domain, remember ? answer.password : QString(),
                                           remember};
}

bool RdpConnection::handOver(SessionPrompts::Credentials& credentials, char** username, char** password,
                             char** domain)
{
    QByteArray secret = credentials.password.toUtf8();
    free(*username);
    free(*password);
    free(*domain);
    *username = _strdup(credentials.user.toUtf8().constData());
    *domain = _strdup(credentials.domain.toUtf8().constData());
    *password = _strdup(secret.constData());
    secret.fill('\0');
    credentials.password.fill(QChar(0));
    return *username && *domain && *password;
}

unsigned RdpConnection::onVerifyCertificate(const SessionPrompts::Certificate& certificate)
{
    // The authentication level speaks of the server; a gateway's certificate is always asked about.
    if (m_config.settings.AuthenticationLevel == 1 && !certificate.gateway) {
        m_certificateUnverified = true; // "do not connect" to a server we cannot verify
        return 0;
    }
    // "This session only" also covers its automatic reconnections.
    if (m_acceptedOnce.contains(certificate.fingerprint))
        return 2;
    auto answer = ask<SessionPrompts::CertificateAnswer>(
        [certificate](RdpConnectionListener& l) { return l.connectionCertificate(certificate); });
    switch (answer.value_or(SessionPrompts::CertificateAnswer::Reject)) {
    case SessionPrompts::CertificateAnswer::Trust: {
        // Stored by us rather than by the engine, so two sessions never write the file at once.
        QString error;
        if (!storeTrusted(certificate, &error)) {
            qWarning("The certificate of %s cannot be stored: %s", qUtf8Printable(certificate.host),
                     qUtf8Printable(error));
            m_acceptedOnce << certificate.fingerprint;
            post([certificate, error](RdpConnectionListener& l) {
                l.connectionTrustNotStored(certificate, error);
            });
        }
        return 2;
    }
    case SessionPrompts::CertificateAnswer::AcceptOnce:
        m_acceptedOnce << certificate.fingerprint;
        return 2;
    case SessionPrompts::CertificateAnswer::Reject:
        break;
    }
    (certificate.gateway ? m_gatewayCertificateRejected : m_certificateRejected) = true;
    return 0;
}

bool RdpConnection::storeTrusted(const SessionPrompts::Certificate& certificate, QString* error)
{
    static std::mutex trustStore;
    std::lock_guard lock(trustStore);
    // The engine appends the entry to the last line: a file edited without a final line break
    // would take it into that line, and the trust would never be found again. Opening it here also
    // names the reason when it cannot be written, which the engine does not.
    const QString path = QDir(m_config.configPath).filePath(QStringLiteral("known_hosts2"));
    QFile knownHosts(path);
    if (!knownHosts.open(QIODevice::ReadWrite)) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), knownHosts.errorString());
        return false;
    }
    if (knownHosts.size() > 0 && knownHosts.seek(knownHosts.size() - 1)) {
        char last = 0;
        if (knownHosts.getChar(&last) && last != '\n' && knownHosts.write("\n") != 1) {
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), knownHosts.errorString());
            return false;
        }
    }
    knownHosts.close();
    rdpCertificateStore* store = certificate_store_new(m_context->settings);
    rdpCertificateData* data = certificate_data_new(
        certificate.host.toUtf8().constData(), certificate.port, certificate.subject.toUtf8().constData(),
        certificate.issuer.toUtf8().constData(), certificate.fingerprint.toUtf8().constData());
    const bool stored =
        store && data &&
        (certificate.changed ? certificate_data_replace(store, data) : certificate_data_print(store, data));
    certificate_data_free(data);
    certificate_store_free(store);
    if (!stored)
        *error = QStringLiteral("%1: the entry could not be written").arg(QDir::toNativeSeparators(path));
    return stored;
}

void RdpConnection::onConnectionState(int state)
{
    if (state >= CONNECTION_STATE_NLA)
        m_pastNegotiation = true; // any gateway tunnel is open: the server's own security begins
    if ((m_stopRequested || m_timedOut) && state != CONNECTION_STATE_INITIAL &&
        state != CONNECTION_STATE_ACTIVE) {
        // Asked to stop while the engine connects: it does not look at its abort event between
        // these steps, and would go on to log on. (Back to the initial state is the disconnect.)
        freerdp_abort_connect(m_context->instance);
        shutdownSocket();
        return;
    }
    // Only the old RDP security layer leaves the server unproven: TLS and NLA went through the
    // certificate check already. Nothing of the user's has been sent yet.
    constexpr UINT32 ProtocolRdp = 0;
    if (state != CONNECTION_STATE_MCS_CONNECT ||
        freerdp_settings_get_uint32(m_context->settings, FreeRDP_SelectedProtocol) != ProtocolRdp)
        return;
    const int level = m_config.settings.AuthenticationLevel;
    if (level == 0)
        return; // connect without a warning
    if (level == 1) {
        m_identityUnverified = true;
    } else {
        const QString host =
            QString::fromUtf8(freerdp_settings_get_string(m_context->settings, FreeRDP_ServerHostname));
        const auto port = quint16(freerdp_settings_get_uint32(m_context->settings, FreeRDP_ServerPort));
        // "Connect" also covers the session's automatic reconnections.
        if (m_unverifiedAccepted)
            return;
        const std::optional<bool> answer = ask<bool>(
            [host, port](RdpConnectionListener& l) { return l.connectionUnverifiedServer(host, port); });
        m_unverifiedAccepted = answer.value_or(false);
        if (m_unverifiedAccepted)
            return;
        m_identityRejected = true;
    }
    // The engine goes on with the sequence when this returns: a socket that is shut makes its next
    // read fail before the logon goes out, and the password is gone in any case.
    forgetPassword();
    freerdp_abort_connect(m_context->instance);
    shutdownSocket();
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

void RdpConnection::onChannelConnected(const char* name, void* channel)
{
    if (std::strcmp(name, RDPGFX_DVC_CHANNEL_NAME) == 0) {
        attachPipeline(static_cast<RdpgfxClientContext*>(channel));
    } else if (std::strcmp(name, CLIPRDR_SVC_CHANNEL_NAME) == 0 && channel) {
        m_clipboard = std::make_unique<RdpClipboard>(*this, static_cast<CliprdrClientContext*>(channel));
    } else if (std::strcmp(name, DISP_DVC_CHANNEL_NAME) == 0 && channel) {
        auto* display = static_cast<DispClientContext*>(channel);
        display->custom = this;
        display->DisplayControlCaps = RdpDisplayControlCaps;
        m_displayControl = channel;
    }
}

void RdpConnection::onDisplayControlCaps()
{
    // Layouts go out only after the server said what it takes, as the protocol asks.
    if (!m_displayControlReady.exchange(true))
        post([](RdpConnectionListener& l) { l.connectionDisplayControlReady(); });
}

void RdpConnection::onChannelDisconnected(const char* name, void* channel)
{
    if (std::strcmp(name, RDPGFX_DVC_CHANNEL_NAME) == 0) {
        if (m_graphicsPipeline == channel)
            detachPipeline();
    } else if (std::strcmp(name, CLIPRDR_SVC_CHANNEL_NAME) == 0 && m_clipboard) {
        m_clipboard->detachChannel();
        m_clipboard.reset();
    } else if (std::strcmp(name, DISP_DVC_CHANNEL_NAME) == 0 && channel == m_displayControl) {
        m_displayControl = nullptr;
        m_displayControlReady = false;
    }
}
