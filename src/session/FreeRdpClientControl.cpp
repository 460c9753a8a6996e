#include "session/FreeRdpClientControl.h"

#include "core/MonitorLayout.h"
#include "core/PasswordStore.h"
#include "core/ScaleFactors.h"
#include "core/TQVAppInfo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr int MinDesktop = 200;
constexpr int MaxDesktop = 8192;
constexpr QSize FallbackDesktop(1024, 768);

// Workers whose control went away while they were still ending their connection. Finished ones
// are joined; the program joins the others before it returns from main (JoinAll), as the
// libraries they use are torn down right after. One still running at the very end is left to the
// end of the process rather than hanging it.
class WorkerReaper
{
public:
    ~WorkerReaper() { JoinAll(std::chrono::milliseconds(0)); }
    bool JoinAll(std::chrono::milliseconds timeLimit)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeLimit;
        std::lock_guard lock(m_mutex);
        for (Worker& worker : m_workers) {
            while (!worker.connection->finished() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (worker.connection->finished())
                worker.thread.join();
            else
                worker.thread.detach();
        }
        const bool all =
            std::ranges::all_of(m_workers, [](const Worker& w) { return w.connection->finished(); });
        m_workers.clear();
        return all;
    }
    void adopt(std::thread thread, std::shared_ptr<RdpConnection> connection)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_workers, [](Worker& worker) {
            if (!worker.connection->finished())
                return false;
            worker.thread.join();
            return true;
        });
        m_workers.push_back({std::move(thread), std::move(connection)});
    }

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<RdpConnection> connection;
    };
    std::mutex m_mutex;
    std::vector<Worker> m_workers;
};

WorkerReaper& reaper()
{
    static WorkerReaper instance;
    return instance;
}

// An engine still reading after this long waits for a server or gateway that went quiet.
constexpr std::chrono::milliseconds StuckReadGrace(2000);

// Stops a connection and, should its engine be stuck in a read, breaks that read a little later;
// the timer runs on the GUI thread's event loop, whether or not the control is still there.
void stopConnection(const std::shared_ptr<RdpConnection>& connection)
{
    connection->disconnect();
    QTimer::singleShot(StuckReadGrace, qApp, [weak = std::weak_ptr<RdpConnection>(connection)] {
        if (const std::shared_ptr<RdpConnection> c = weak.lock())
            c->breakStuckRead();
    });
}

QSize clampDesktop(QSize size)
{
    const int width = std::clamp(size.width(), MinDesktop, MaxDesktop) & ~1;
    return {width, std::clamp(size.height(), MinDesktop, MaxDesktop)};
}

// The local screens as monitors of the remote desktop, in device pixels. Qt's high-DPI scaling keeps
// each screen's origin in device pixels and scales only its size.
QList<MonitorLayout::Monitor> screenMonitors(const QString& selected)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> rects;
    for (const QScreen* screen : screens) {
        const QRect logical = screen->geometry();
        rects.append(
            QRect(logical.topLeft(), (QSizeF(logical.size()) * screen->devicePixelRatio()).toSize()));
    }
    return MonitorLayout::Layout(rects, int(screens.indexOf(QGuiApplication::primaryScreen())), selected);
}

// Hands the keyring's answer about a remembered logon (of a server or a gateway, named by what) to
// the connection waiting for it; a connection that has gone meanwhile gets nothing, and the
// password is wiped.
void passStoredLogon(const PasswordStore::Answer& answer, const std::weak_ptr<RdpConnection>& connection,
                     void (RdpConnection::*pass)(std::optional<StoredLogon>), const QString& what)
{
    std::optional<StoredLogon> logon;
    if (answer.status == PasswordStore::Status::Found) {
        StoredLogon stored;
        if (StoredLogon::unpack(answer.secret, &stored))
            logon = std::move(stored);
    } else if (answer.status == PasswordStore::Status::Unavailable) {
        qWarning("The keyring was not used for %s: %s", qUtf8Printable(what), qUtf8Printable(answer.error));
    }
    if (auto c = connection.lock())
        (c.get()->*pass)(std::move(logon));
    else if (logon)
        logon->password.fill(QChar(0));
}

// Stores a logon that went through under key when the user ticked "Remember password", and drops
// the stored one when not.
void rememberLogon(PasswordStore& store, const QString& key, const SessionPrompts::Credentials& logon,
                   const QString& what)
{
    const auto done = [what](const PasswordStore::Answer& answer) {
        if (answer.status == PasswordStore::Status::Unavailable)
            qWarning("The password for %s was not stored in the keyring: %s", qUtf8Printable(what),
                     qUtf8Printable(answer.error));
    };
    if (logon.remember.value_or(false)) {
        QString secret = StoredLogon{logon.user, logon.domain, logon.password}.pack();
        store.write(key, secret, nullptr, done);
        secret.fill(QChar(0));
    } else {
        store.remove(key, nullptr, done);
    }
}

} // namespace

bool FreeRdpClientControl::JoinEndingSessions(std::chrono::milliseconds timeLimit)
{
    return reaper().JoinAll(timeLimit);
}

std::unique_ptr<TRdpClientControl> FreeRdpClientControl::create(SessionPrompts& prompts, QWidget* parent)
{
    if (!RdpConnection::engineAvailable())
        return nullptr;
    return std::make_unique<FreeRdpClientControl>(prompts, parent);
}

FreeRdpClientControl::FreeRdpClientControl(SessionPrompts& prompts, QWidget* parent)
    : TRdpClientControl(parent), m_prompts(prompts)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &FreeRdpClientControl::localClipboardChanged);
}

FreeRdpClientControl::~FreeRdpClientControl()
{
    abandonConnection();
}

void FreeRdpClientControl::abandonConnection()
{
    // Never wait for the network on the GUI thread: the worker finishes on its own.
    if (!m_connection)
        return;
    m_connection->detach();
    stopConnection(m_connection);
    reaper().adopt(std::move(m_worker), std::move(m_connection));
    m_connection.reset();
}

bool FreeRdpClientControl::Connect(QString* error)
{
    if (m_state != State::Idle) {
        if (error)
            *error = tr("The session is already open.");
        return false;
    }
    if (!RdpConnection::engineAvailable()) {
        if (error)
            *error = tr("The RDP engine cannot be initialised.");
        return false;
    }
    TRdpClientSettings settings = Settings();
    settings.FullScreen = settings.FullScreen || settings.AllMonitors;
    // A high-resolution screen: the desktop comes in device pixels, scaled by the server.
    const ScaleFactors scale = ScaleFactors::ForDevicePixelRatio(devicePixelRatio());
    settings.DesktopScaleFactor = scale.desktop;
    settings.DeviceScaleFactor = scale.device;
    // Several monitors are announced only for a full-screen session; one is no layout.
    settings.Monitors.clear();
    if (settings.FullScreen && (settings.AllMonitors || settings.UseMultimon))
        settings.Monitors = screenMonitors(settings.SelectedMonitors);
    if (settings.Monitors.size() < 2)
        settings.Monitors.clear();
    m_severalMonitors = !settings.Monitors.isEmpty();
    m_requestedSize = settings.Monitors.isEmpty() ? desktopSizeToRequest()
                                                  : MonitorLayout::Bounds(settings.Monitors).size();
    RdpConnection::Config config{settings, m_requestedSize,
                                 settings.ConfigPath.isEmpty() ? TQVAppInfo::StartDir() : settings.ConfigPath,
                                 passwordStore() != nullptr};
    RdpConnectionListener* listener = this;
    auto connection = std::make_shared<RdpConnection>(std::move(config), this, listener);
    try {
        m_worker = connection->start();
    } catch (const std::system_error& e) {
        if (error)
            *error = tr("The session thread cannot be started: %1").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
    m_connection = std::move(connection);
    lookUpStoredLogon();
    m_state = State::Connecting;
    m_clipboardReady = false;
    m_displayControl = false;
    m_fitRequested = {};
    m_pendingFit = {};
    SetRemoteDesktopSize({});
    emit OnConnecting();
    return true;
}

void FreeRdpClientControl::Disconnect()
{
    if (!m_connection || m_state == State::Disconnecting)
        return;
    m_state = State::Disconnecting;
    releaseHeldKeys();
    stopConnection(m_connection);
}

void FreeRdpClientControl::CancelTimedOut()
{
    if (!m_connection || m_state != State::Connecting)
        return;
    m_state = State::Disconnecting;
    m_connection->abortTimedOut();
}

void FreeRdpClientControl::Abandon(int reason)
{
    // The engine is stuck in a blocking read (a server that accepted and went silent): end the
    // session here and let the worker go whenever the network lets it.
    if (!m_connection)
        return;
    abandonConnection();
    connectionFinished(reason, false);
}

QSize FreeRdpClientControl::desktopSizeToRequest() const
{
    const TRdpClientSettings& s = Settings();
    QSize logical(s.DesktopWidth, s.DesktopHeight);
    if (logical.width() <= 0 || logical.height() <= 0) {
        const QScreen* display = screen();
        const bool fullScreen = s.FullScreen || s.AllMonitors;
        logical = fullScreen && display ? display->size() : size();
        if (!isVisible() || logical.width() < MinDesktop || logical.height() < MinDesktop)
            logical = fullScreen && display ? display->size() : FallbackDesktop;
    }
    // One remote pixel per device pixel.
    return clampDesktop(logical * devicePixelRatio());
}

void FreeRdpClientControl::SetFullScreen(bool fullScreen)
{
    if (m_state != State::Connected) {
        Settings().FullScreen = fullScreen;
        return;
    }
    if (fullScreen == m_fullScreen)
        return;
    m_fullScreen = fullScreen;
    updateShrinkToScreen();
    // The container shows the session full screen and back on these events (TFrameRDP).
    if (fullScreen)
        emit OnEnterFullScreenMode();
    else
        emit OnLeaveFullScreenMode();
}

bool FreeRdpClientControl::FitDesktopTo(QSize viewSize)
{
    // A layout of several monitors stays as announced: one monitor of the window's size would
    // replace it.
    if (!m_connection || m_state != State::Connected || viewSize.isEmpty() || m_severalMonitors)
        return false;
    if (!m_displayControl) {
        m_pendingFit = viewSize; // the server may offer the channel a little later
        return false;
    }
    const QSize wanted = clampDesktop(viewSize * devicePixelRatio());
    if (wanted == RemoteDesktopSize() || wanted == m_fitRequested)
        return false;
    m_fitRequested = wanted;
    m_connection->sendMonitorLayout(wanted);
    return true;
}

bool FreeRdpClientControl::CreateVirtualChannels(const QStringList&)
{
    return false; // no static channels of our own on this engine
}

bool FreeRdpClientControl::SendOnVirtualChannel(const QString&, const QByteArray&)
{
    return false;
}

// --- painting ---

void FreeRdpClientControl::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRegion uncovered = event->region();
    if (m_connection) {
        const DesktopView shown = view();
        const qreal ratio = devicePixelRatio();
        m_connection->readFrame([&](const QImage& frame) {
            if (frame.isNull() || shown.target().isEmpty())
                return;
            if (ScalesDesktop()) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(shown.target(), frame, QRectF(frame.rect()));
            } else {
                // One remote pixel on one device pixel: the painter works in device pixels here,
                // so a fractional ratio neither blurs nor shifts the picture. The desktop starts
                // on a whole device pixel (centred in a larger view).
                painter.save();
                painter.scale(1 / ratio, 1 / ratio);
                const QPoint origin = (shown.target().topLeft() * ratio).toPoint();
                for (const QRect& area : event->region()) {
                    const QRect device =
                        QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
                    const QRect source = device.translated(-origin) & frame.rect();
                    if (!source.isEmpty())
                        painter.drawImage(source.topLeft() + origin, frame, source);
                }
                painter.restore();
            }
            uncovered -= shown.target().toAlignedRect();
        });
    }
    for (const QRect& area : uncovered)
        painter.fillRect(area, Qt::black);
}

DesktopView FreeRdpClientControl::view() const
{
    // A layout of several monitors starts at the primary monitor's origin: it is never centred.
    return DesktopView(RemoteDesktopSize(), QSizeF(size()), ScalesDesktop(), devicePixelRatio(),
                       !m_severalMonitors);
}

void FreeRdpClientControl::updateShrinkToScreen()
{
    // A server that cannot take the screen's size (no display control, or it declined) keeps a
    // larger desktop: full screen shows it whole, scaled, as it does not scroll. A layout of
    // several monitors has their size already.
    const QScreen* display = screen();
    const QSize fullScreen = m_fullScreen && !m_severalMonitors && display ? display->size() : QSize();
    SetShrunkToScreen(DesktopView::shrinksToScreen(RemoteDesktopSize(), fullScreen, devicePixelRatio()));
}

QRegion FreeRdpClientControl::toWidget(const QRegion& remote) const
{
    const DesktopView shown = view();
    if (remote.isEmpty() || shown.target().isEmpty())
        return {};
    // Many small rectangles cost more to track than one bounding repaint.
    if (remote.rectCount() > 32)
        return shown.toView(QRectF(remote.boundingRect())).toAlignedRect().adjusted(-1, -1, 1, 1);
    QRegion mapped;
    for (const QRect& r : remote)
        mapped += shown.toView(QRectF(r)).toAlignedRect().adjusted(-1, -1, 1, 1);
    return mapped;
}

void FreeRdpClientControl::connectionFrameChanged()
{
    if (!m_connection)
        return;
    const QRegion dirty = toWidget(m_connection->takeDirtyRegion());
    if (!dirty.isEmpty())
        update(dirty);
}

// --- session events from the worker ---

void FreeRdpClientControl::connectionConnected(QSize desktop)
{
    m_state = State::Connected;
    SetRemoteDesktopSize(desktop);
    emit OnConnected();
    if (m_state != State::Connected)
        return; // a handler disconnected at once
    if (desktop != m_requestedSize)
        emit OnRemoteDesktopSizeChange(desktop.width(), desktop.height());
    if (!isVisible())
        m_connection->setOutputSuppressed(true);
    if (Settings().FullScreen || Settings().AllMonitors)
        SetFullScreen(true);
}

void FreeRdpClientControl::connectionDesktopResized(QSize desktop)
{
    SetRemoteDesktopSize(desktop);
    updateShrinkToScreen();
    emit OnRemoteDesktopSizeChange(desktop.width(), desktop.height());
}

void FreeRdpClientControl::connectionLoginComplete()
{
    emit OnLoginComplete();
}

void FreeRdpClientControl::connectionUserNameAcquired(const QString& userName)
{
    emit OnUserNameAcquired(userName);
}

void FreeRdpClientControl::connectionLogonError(int error)
{
    emit OnLogonError(error);
}

void FreeRdpClientControl::connectionAutoReconnecting(int reason)
{
    emit OnAutoReconnecting(reason);
}

void FreeRdpClientControl::connectionReconnected()
{
    // A new connection: the server offers its channels afresh.
    m_displayControl = false;
    m_fitRequested = {};
    m_pendingFit = {};
    emit Reconnected();
}

void FreeRdpClientControl::connectionDisplayControlReady()
{
    m_displayControl = true;
    m_fitRequested = {};
    if (m_pendingFit.isValid())
        FitDesktopTo(std::exchange(m_pendingFit, QSize()));
}

void FreeRdpClientControl::connectionCursorChanged(const QImage& image, QPoint hotSpot, bool hidden)
{
    if (hidden)
        setCursor(Qt::BlankCursor);
    else if (image.isNull())
        unsetCursor();
    else
        setCursor(QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y()));
}

void FreeRdpClientControl::connectionFinished(int reason, bool fatal)
{
    if (m_worker.joinable())
        m_worker.join(); // it has posted its last event and is returning
    m_connection.reset();
    m_held.clear();
    m_swallowed.clear();
    m_buttons = {};
    m_state = State::Idle;
    m_displayControl = false;
    SetRemoteDesktopSize({});
    unsetCursor();
    updateShrinkToScreen();
    if (m_fullScreen) {
        m_fullScreen = false;
        emit OnLeaveFullScreenMode();
    }
    update();
    if (fatal)
        emit OnFatalError(reason == 262 ? FatalOutOfMemory : FatalConnectionSetup);
    emit OnDisconnected(reason);
}

SessionPrompts::CertificateAnswer
FreeRdpClientControl::connectionCertificate(const SessionPrompts::Certificate& certificate)
{
    QPointer<FreeRdpClientControl> self(this);
    emit OnReceivedTSPublicKey();
    emit OnAuthenticationWarningDisplayed();
    if (self)
        emit AskingUser(true);
    const SessionPrompts::CertificateAnswer answer =
        self ? m_prompts.certificate(certificate) : SessionPrompts::CertificateAnswer::Reject;
    if (self)
        emit AskingUser(false);
    if (self)
        emit OnAuthenticationWarningDismissed();
    return answer;
}

std::optional<SessionPrompts::Credentials>
FreeRdpClientControl::connectionCredentials(const SessionPrompts::Credentials& preset, bool retry)
{
    QPointer<FreeRdpClientControl> self(this);
    emit AskingUser(true);
    std::optional<SessionPrompts::Credentials> answer =
        m_prompts.credentials(Settings().Server, preset, retry);
    if (self)
        emit AskingUser(false);
    return answer;
}

std::optional<SessionPrompts::Credentials>
FreeRdpClientControl::connectionGatewayCredentials(const QString& gateway,
                                                   const SessionPrompts::Credentials& preset, bool retry)
{
    QPointer<FreeRdpClientControl> self(this);
    emit AskingUser(true);
    std::optional<SessionPrompts::Credentials> answer = m_prompts.credentials(gateway, preset, retry);
    if (self)
        emit AskingUser(false);
    return answer;
}

bool FreeRdpClientControl::connectionGatewayMessage(const QString& gateway, const QString& text, bool consent)
{
    QPointer<FreeRdpClientControl> self(this);
    emit AskingUser(true);
    const bool accepted = m_prompts.gatewayMessage(gateway, text, consent);
    if (self)
        emit AskingUser(false);
    return accepted;
}

bool FreeRdpClientControl::connectionUnverifiedServer(const QString& host, quint16 port)
{
    // The same warning pair as a certificate prompt: it is the authentication warning.
    QPointer<FreeRdpClientControl> self(this);
    emit OnAuthenticationWarningDisplayed();
    if (self)
        emit AskingUser(true);
    const bool connect = self && m_prompts.connectUnverified(host, port);
    if (self)
        emit AskingUser(false);
    if (self)
        emit OnAuthenticationWarningDismissed();
    return connect;
}

void FreeRdpClientControl::connectionTrustNotStored(const SessionPrompts::Certificate& certificate,
                                                    const QString& reason)
{
    m_prompts.trustNotStored(certificate, reason);
}

// --- remembered logons ---

void FreeRdpClientControl::lookUpStoredLogon()
{
    PasswordStore* store = passwordStore();
    if (!store)
        return;
    // The connection starts meanwhile; its logon waits for this answer, never the window.
    std::weak_ptr<RdpConnection> connection = m_connection;
    const QString server = Settings().Server;
    store->read(passwordKey(), this, [connection, server](const PasswordStore::Answer& answer) {
        passStoredLogon(answer, connection, &RdpConnection::setStoredLogon, server);
    });
}

void FreeRdpClientControl::connectionLogonAccepted(const SessionPrompts::Credentials& logon)
{
    PasswordStore* store = passwordStore();
    if (!store)
        return;
    rememberLogon(*store, passwordKey(), logon, Settings().Server);
}

void FreeRdpClientControl::connectionGatewayLogonWanted(const QString& gateway, const QString& user)
{
    PasswordStore* store = passwordStore();
    if (!store) {
        if (m_connection)
            m_connection->setStoredGatewayLogon(std::nullopt);
        return;
    }
    std::weak_ptr<RdpConnection> connection = m_connection;
    const QString what = QStringLiteral("the gateway ") + gateway;
    store->read(PasswordStore::GatewayKeyFor(gateway, user), this,
                [connection, what](const PasswordStore::Answer& answer) {
                    passStoredLogon(answer, connection, &RdpConnection::setStoredGatewayLogon, what);
                });
}

void FreeRdpClientControl::connectionGatewayLogonAccepted(const QString& gateway,
                                                          const SessionPrompts::Credentials& logon)
{
    PasswordStore* store = passwordStore();
    if (!store)
        return;
    rememberLogon(*store, PasswordStore::GatewayKeyFor(gateway, logon.user), logon,
                  QStringLiteral("the gateway ") + gateway);
}

// --- clipboard ---

void FreeRdpClientControl::localClipboardChanged()
{
    if (!m_connection || !m_clipboardReady)
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const bool hasText = data && data->hasText();
    if (hasText && data->text() == m_lastRemoteText)
        return; // our own copy of the server's clipboard
    m_lastRemoteText.clear();
    m_connection->announceLocalClipboard(hasText);
}

void FreeRdpClientControl::connectionClipboardReady()
{
    m_clipboardReady = true;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (m_connection)
        m_connection->announceLocalClipboard(data && data->hasText());
}

void FreeRdpClientControl::connectionLocalTextRequested()
{
    if (!m_connection)
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    m_connection->sendLocalText(data && data->hasText() ? std::optional<QString>(data->text())
                                                        : std::nullopt);
}

void FreeRdpClientControl::connectionRemoteText(const QString& text)
{
    m_lastRemoteText = text;
    QGuiApplication::clipboard()->setText(text);
}

// --- visibility ---

void FreeRdpClientControl::showEvent(QShowEvent* event)
{
    TRdpClientControl::showEvent(event);
    if (m_connection && m_state == State::Connected)
        m_connection->setOutputSuppressed(false);
}

void FreeRdpClientControl::hideEvent(QHideEvent* event)
{
    TRdpClientControl::hideEvent(event);
    if (m_connection && m_state == State::Connected)
        m_connection->setOutputSuppressed(true);
}
