#pragma once

#include "core/PasswordStore.h"
#include "session/SessionPrompts.h"
#include "session/RdpOutcome.h"
#include "session/TRdpClientSettings.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QObject;
class RdpClipboard;
typedef struct rdp_context rdpContext;
typedef struct rdp_channels rdpChannels;
typedef struct rdp_settings rdpSettings;
typedef struct rdp_freerdp freerdp;
typedef struct rdp_pointer rdpPointer;
typedef struct _rdpgfx_client_context RdpgfxClientContext;
typedef void* HANDLE;

// What a connection reports to its owner. Called on the GUI thread only, one at a time, through
// the event queue of the owner's QObject.
class RdpConnectionListener
{
public:
    virtual ~RdpConnectionListener() = default;
    virtual void connectionConnected(QSize desktop) = 0;
    virtual void connectionFrameChanged() = 0; // take the dirty region and repaint it
    virtual void connectionDesktopResized(QSize desktop) = 0;
    virtual void connectionLoginComplete() = 0;
    virtual void connectionUserNameAcquired(const QString& userName) = 0;
    virtual void connectionLogonError(int error) = 0;
    virtual void connectionAutoReconnecting(int reason) = 0;
    virtual void connectionReconnected() = 0;
    // The server offers the display control channel: sendMonitorLayout() can resize its desktop.
    virtual void connectionDisplayControlReady() = 0;
    // A null image hides the cursor; hidden false with a null image is the default arrow.
    virtual void connectionCursorChanged(const QImage& image, QPoint hotSpot, bool hidden) = 0;
    virtual void connectionRemoteText(const QString& text) = 0;
    virtual void connectionClipboardReady() = 0;     // announce the local clipboard
    virtual void connectionLocalTextRequested() = 0; // answer with sendLocalText()
    virtual void connectionFinished(int reason, bool fatal) = 0;
    // Modal questions; the worker waits for the answer or for the end of the connection.
    virtual SessionPrompts::CertificateAnswer
    connectionCertificate(const SessionPrompts::Certificate& certificate) = 0;
    virtual std::optional<SessionPrompts::Credentials>
    connectionCredentials(const SessionPrompts::Credentials& preset, bool retry) = 0;
    // The server cannot prove its identity (RDP security layer): true to connect anyway.
    virtual bool connectionUnverifiedServer(const QString& host, quint16 port) = 0;
    // Told, not asked: "Trust always" could not be stored.
    virtual void connectionTrustNotStored(const SessionPrompts::Certificate& certificate,
                                          const QString& reason) = 0;
    // The logon typed into a prompt that offered "Remember password" went through: store it
    // (remember ticked) or drop a stored one (not ticked).
    virtual void connectionLogonAccepted(const SessionPrompts::Credentials& logon) = 0;

    // The RD Gateway in front of the server.
    virtual std::optional<SessionPrompts::Credentials>
    connectionGatewayCredentials(const QString& gateway, const SessionPrompts::Credentials& preset,
                                 bool retry) = 0;
    // Consent or service message: true to accept.
    virtual bool connectionGatewayMessage(const QString& gateway, const QString& text, bool consent) = 0;
    // Look up the remembered gateway logon of this user and pass it on with setStoredGatewayLogon().
    virtual void connectionGatewayLogonWanted(const QString& gateway, const QString& user) = 0;
    // As connectionLogonAccepted, for the gateway's logon.
    virtual void connectionGatewayLogonAccepted(const QString& gateway,
                                                const SessionPrompts::Credentials& logon) = 0;
};

// One FreeRDP connection and the worker thread that runs it.
//
// Threads: the owner creates it, calls its members and destroys its handle on the GUI thread. The
// worker thread owns the FreeRDP instance and makes every libfreerdp call; FreeRDP's channel
// threads call in too. The GUI thread never calls into FreeRDP: it asks the worker to stop by
// setting the connection's abort event, which the engine's own waits and ours watch. Nothing here
// touches a widget: the listener is reached only by events queued to the receiver, and stops being
// reached as soon as the owner calls detach().
class RdpConnection : public std::enable_shared_from_this<RdpConnection>
{
public:
    struct Config
    {
        TRdpClientSettings settings;
        QSize desktop;
        QString configPath;
        // The session remembers logons: the first logon waits for setStoredLogon(), and the
        // prompt offers "Remember password".
        bool remembersLogons = false;
    };

    // Whether the engine can be set up in this process; sets its log level on the first call.
    static bool engineAvailable();
    // Loads the channels the settings ask for into the engine, and no others; worker thread.
    static bool loadChannels(rdpChannels* channels, rdpSettings* settings);

    RdpConnection(Config config, QObject* receiver, RdpConnectionListener* listener);
    ~RdpConnection();
    RdpConnection(const RdpConnection&) = delete;
    RdpConnection& operator=(const RdpConnection&) = delete;

    // Starts the worker thread; throws std::system_error when it cannot.
    std::thread start();
    // The owner goes away: no further events; the worker ends the connection on its own (an engine
    // blocked in a read ends when the server or the TCP timeouts end that read).
    void detach();
    // False once detached.
    bool attached() const;
    // Ends the session (reason 1), or the attempt while connecting.
    void disconnect();
    // Ends the attempt because a connection timeout of ours ran out (reason 264).
    void abortTimedOut();
    // After disconnect(): an engine that waits for the rest of a packet from a server or gateway
    // that went quiet does not look at its abort event; shutting its sockets ends that read. Any
    // thread; nothing happens before the session is connected or after the worker let go of them.
    void breakStuckRead();
    // True once the worker has posted its last event and is about to return.
    bool finished() const { return m_finished; }

    // Input and requests for the server; queued to the worker.
    void sendKey(quint16 scancode, bool down);
    void sendPause();
    void sendMouse(quint16 flags, QPoint position);
    void sendExtendedMouse(quint16 flags, QPoint position);
    void sendMouseMove(QPoint position); // consecutive moves are merged
    void sendSynchronize(quint32 lockKeyFlags);
    void setOutputSuppressed(bool suppressed);
    // Asks the server for a desktop of this size through the display control channel; nothing
    // happens unless it offered the channel. The server answers with a desktop resize.
    void sendMonitorLayout(QSize size);
    void announceLocalClipboard(bool hasText);
    void sendLocalText(const std::optional<QString>& text);
    // The logon remembered for this server (none: nothing stored, or the keyring could not be
    // used); the first logon uses it instead of asking.
    void setStoredLogon(std::optional<StoredLogon> logon);
    // The answer to connectionGatewayLogonWanted().
    void setStoredGatewayLogon(std::optional<StoredLogon> logon);

    // The picture: the reader sees the engine's frame buffer, or the pipeline's desktop surface,
    // in place under the lock that guards it (a null image when there is none), and must not keep
    // it; take what changed since the last call.
    void readFrame(const std::function<void(const QImage&)>& reader) const;
    QRegion takeDirtyRegion();

private:
    friend struct RdpHooks;
    friend class RdpClipboard;

    // Runs fn on the worker thread in order with the input.
    void queue(std::function<void()> fn);
    // Runs fn on the worker thread with the clipboard channel, if it is (still) open.
    void queueClipboard(std::function<void(RdpClipboard&)> fn);
    // Runs fn on the GUI thread with the listener, unless the owner has gone; false then.
    bool post(std::function<void(RdpConnectionListener&)> fn);

    // Entry points of the FreeRDP hooks (RdpHooks); worker thread unless noted.
    bool onPreConnect();
    bool onPostConnect();
    void onPostDisconnect();
    bool onAuthenticate(char** username, char** password, char** domain);
    bool onGatewayAuthenticate(char** username, char** password, char** domain);
    // The logon a prompt starts from: what the engine holds, else the server's file's user and domain.
    SessionPrompts::Credentials presetLogon(const char* username, const char* domain) const;
    // What a prompt's answer leaves in slot to remember once the logon goes through: the answer
    // when its box is ticked, or, unticked after a remembered logon, an empty one that drops it.
    void keepToRemember(std::optional<SessionPrompts::Credentials>& slot,
                        const SessionPrompts::Credentials& answer, bool storedUsed) const;
    // Gives a logon to the engine in its own strings and wipes the password of ours; false when
    // out of memory.
    static bool handOver(SessionPrompts::Credentials& credentials, char** username, char** password,
                         char** domain);
    bool onGatewayMessage(bool consent, const QString& text);
    // The remembered logon of this gateway user, asked of the owner; waits for the answer.
    std::optional<StoredLogon> takeStoredGatewayLogon(const QString& gateway, const QString& user);
    // The remembered logon once the keyring answered (or gave up); taken once.
    std::optional<StoredLogon> takeStoredLogon();
    // Waits until ready is set (the owner passed the keyring's answer on) and takes the logon the
    // owner left in slot.
    std::optional<StoredLogon> awaitStoredLogon(HANDLE ready, std::optional<StoredLogon>& slot);
    unsigned onVerifyCertificate(const SessionPrompts::Certificate& certificate);
    // Adds a certificate the user trusts to known_hosts2, one writer at a time in the program;
    // false with the reason when it cannot.
    bool storeTrusted(const SessionPrompts::Certificate& certificate, QString* error);
    // The connection sequence moved on; after the security negotiation the server's identity is
    // checked before anything of the user's (logon, input) is sent.
    void onConnectionState(int state);
    void onLogonErrorInfo(quint32 data, quint32 type);
    void onBeginPaint();
    void onEndPaint(); // also on the graphics pipeline's thread
    // The graphics pipeline draws through the engine's GDI, ending each frame in
    // onUpdateSurfaces; detached when its channel closes or the connection ends.
    void attachPipeline(RdpgfxClientContext* pipeline);
    void detachPipeline();
    // The graphics pipeline finished a frame (its thread): see m_surfaceShown.
    unsigned onUpdateSurfaces(RdpgfxClientContext* pipeline);
    static unsigned updateSurfacesHook(RdpgfxClientContext* pipeline);
    bool onDesktopResize();
    void onSaveSessionInfo(quint32 type, void* data);
    void onChannelConnected(const char* name, void* channel); // on the thread that opens the channel
    void onChannelDisconnected(const char* name, void* channel);
    void onDisplayControlCaps(); // on the dynamic channels' thread
    bool onPointerNew(rdpPointer* pointer);
    void onPointerFree(rdpPointer* pointer);
    void onPointerSet(const rdpPointer* pointer);
    void onPointerSetNull();
    void onPointerSetDefault();

    struct Task
    {
        std::function<void()> call; // empty: a mouse move to position
        QPoint position;
    };

    void run();
    // Sets the abort event the engine's waits and ours watch; any thread.
    void requestStop();
    // Ends the connection's socket from the worker, so the engine's next read fails at once.
    void shutdownSocket();
    // The sockets of the connected engine, for breakStuckRead(); published and retired by the
    // worker, which closes them only after retiring them.
    void publishSockets();
    void retireSockets();
    bool createContext();
    void freeContext();
    void applySettings();
    bool connectFirst(TRdpOutcome& outcome);
    bool connectOnce(TRdpOutcome& outcome);
    void eventLoop(TRdpOutcome& outcome);
    bool reconnect(TRdpOutcome& outcome);
    QSize desktopSize() const;
    void runTasks();
    bool waitForWake(unsigned milliseconds);
    template <typename T> std::optional<T> ask(std::function<T(RdpConnectionListener&)> question);
    // Adds to the region the GUI repaints; any thread.
    void markDirty(const QRegion& area);
    void hidePicture();
    void forgetPassword();

    const Config m_config;
    rdpContext* m_context = nullptr; // worker only
    // The engine's abort event of the current context; set from any thread under the mutex, which
    // the worker holds while it publishes or retires it.
    HANDLE m_abortEvent = nullptr;
    mutable std::mutex m_contextMutex;
    HANDLE m_wakeEvent = nullptr;
    std::mutex m_socketMutex;
    std::vector<int> m_sockets; // under m_socketMutex

    mutable std::mutex m_receiverMutex;
    QObject* m_receiver;
    RdpConnectionListener* m_listener;

    std::mutex m_taskMutex;
    std::deque<Task> m_tasks;

    // The context whose picture the GUI reads, between PostConnect and PostDisconnect. Lock order:
    // this mutex, the graphics pipeline's lock, the engine's paint lock (the engine's own order of
    // the last two); the engine never takes this one while painting.
    mutable std::mutex m_frameMutex;
    rdpContext* m_shown = nullptr;
    // While the graphics pipeline shows the desktop on one surface at its full size, the GUI reads
    // that surface in place and the engine's copy of every changed pixel into its frame buffer is
    // left out. The surface's id, -1 for none; under the pipeline's lock.
    int m_surfaceShown = -1;
    unsigned (*m_engineUpdateSurfaces)(RdpgfxClientContext*) = nullptr; // the engine's end of a frame
    std::mutex m_dirtyMutex; // taken alone, or inside the engine's paint lock
    QRegion m_dirty;
    std::atomic<bool> m_flushPending{false};

    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_timedOut{false};
    bool m_certificateRejected = false;
    bool m_certificateUnverified = false;
    bool m_identityUnverified = false; // refused unasked: RDP security layer at level 1
    bool m_identityRejected = false;   // the user chose "Don't connect"
    bool m_unverifiedAccepted = false; // the user chose "Connect"
    bool m_authenticationCancelled = false;
    bool m_credentialsPrompted = false;
    bool m_retryCredentials = false;
    bool m_loginReported = false;
    // Remembered logons: the keyring's answer arrives from the GUI thread.
    std::mutex m_storedMutex;
    HANDLE m_storedReady = nullptr;
    std::optional<StoredLogon> m_storedLogon;
    bool m_storedLogonUsed = false;
    std::optional<SessionPrompts::Credentials> m_logonToRemember; // until the logon went through
    // The gateway's logon, asked for and remembered as the server's.
    bool m_gatewayCredentialsPrompted = false;
    bool m_retryGatewayCredentials = false;
    bool m_gatewayLogonSent = false;
    bool m_gatewayCertificateRejected = false;
    bool m_gatewayMessageDeclined = false;
    bool m_pastNegotiation = false;
    HANDLE m_storedGatewayReady = nullptr;
    std::optional<StoredLogon> m_storedGatewayLogon;
    bool m_storedGatewayLogonUsed = false;
    // A gateway logon that went through while the server refused its own: the retry uses it again.
    std::optional<SessionPrompts::Credentials> m_gatewayLogon;
    std::optional<SessionPrompts::Credentials> m_gatewayLogonToRemember;
    bool m_outputSuppressed = false;
    QStringList m_acceptedOnce;   // fingerprints the user accepted for this session only
    QByteArray m_reconnectCookie; // the server's auto-reconnect cookie of the dropped connection
    std::unique_ptr<RdpClipboard> m_clipboard;
    RdpgfxClientContext* m_graphicsPipeline = nullptr; // set and cleared under m_frameMutex
    std::atomic<void*> m_displayControl{nullptr};      // the display control channel, once open
    std::atomic<bool> m_displayControlReady{false};    // its capabilities arrived
};
