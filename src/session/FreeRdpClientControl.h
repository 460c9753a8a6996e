#pragma once

#include "core/DesktopView.h"
#include "session/RdpConnection.h"
#include "session/RdpMouse.h"
#include "session/TRdpClientControl.h"

#include <QSet>

#include <chrono>
#include <memory>
#include <thread>

// The client control on FreeRDP 2: draws the remote desktop and sends keys, mouse and clipboard.
// One worker thread per session (RdpConnection) does the protocol; this widget only paints what
// changed and queues input.
//
// Threads: GUI thread only; its events are emitted there. Hot keys of the session besides the
// remote key combinations (see RdpHotKeyFor): Ctrl+Alt+Pause asks for and toggles full screen,
// Ctrl+Alt+Left and Ctrl+Alt+Right release the focus (OnFocusReleased 0 backwards, 1 forwards).
class FreeRdpClientControl : public TRdpClientControl, private RdpConnectionListener
{
    Q_OBJECT

public:
    // Returns nullptr when the engine cannot be set up in this process.
    // The prompts answer the session's certificate and logon questions; they outlive the control.
    static std::unique_ptr<TRdpClientControl> create(SessionPrompts& prompts, QWidget* parent = nullptr);

    explicit FreeRdpClientControl(SessionPrompts& prompts, QWidget* parent = nullptr);

    // Waits up to timeLimit for the workers of ended sessions; false when one is still running.
    // The program calls it before it returns from main: the engine's libraries go right after.
    static bool JoinEndingSessions(std::chrono::milliseconds timeLimit);
    ~FreeRdpClientControl() override;

    bool Connect(QString* error = nullptr) override;
    void Disconnect() override;
    void CancelTimedOut() override;
    void Abandon(int reason) override;
    State state() const override { return m_state; }
    bool FullScreen() const override { return m_fullScreen; }
    void SetFullScreen(bool fullScreen) override;
    bool CreateVirtualChannels(const QStringList& names) override;
    bool SendOnVirtualChannel(const QString& name, const QByteArray& data) override;
    bool FitDesktopTo(QSize viewSize) override;

    // Size of the remote desktop in its own pixels; empty unless connected.
    QSize remoteDesktopSize() const { return RemoteDesktopSize(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // RdpConnectionListener
    void connectionConnected(QSize desktop) override;
    void connectionFrameChanged() override;
    void connectionDesktopResized(QSize desktop) override;
    void connectionLoginComplete() override;
    void connectionUserNameAcquired(const QString& userName) override;
    void connectionLogonError(int error) override;
    void connectionAutoReconnecting(int reason) override;
    void connectionReconnected() override;
    void connectionDisplayControlReady() override;
    void connectionCursorChanged(const QImage& image, QPoint hotSpot, bool hidden) override;
    void connectionRemoteText(const QString& text) override;
    void connectionClipboardReady() override;
    void connectionLocalTextRequested() override;
    void connectionFinished(int reason, bool fatal) override;
    SessionPrompts::CertificateAnswer
    connectionCertificate(const SessionPrompts::Certificate& certificate) override;
    std::optional<SessionPrompts::Credentials>
    connectionCredentials(const SessionPrompts::Credentials& preset, bool retry) override;
    bool connectionUnverifiedServer(const QString& host, quint16 port) override;
    void connectionTrustNotStored(const SessionPrompts::Certificate& certificate,
                                  const QString& reason) override;
    void connectionLogonAccepted(const SessionPrompts::Credentials& logon) override;
    std::optional<SessionPrompts::Credentials>
    connectionGatewayCredentials(const QString& gateway, const SessionPrompts::Credentials& preset,
                                 bool retry) override;
    bool connectionGatewayMessage(const QString& gateway, const QString& text, bool consent) override;
    void connectionGatewayLogonWanted(const QString& gateway, const QString& user) override;
    void connectionGatewayLogonAccepted(const QString& gateway,
                                        const SessionPrompts::Credentials& logon) override;

    QSize desktopSizeToRequest() const;
    DesktopView view() const;
    // Decides again whether the desktop is shrunk to the full-screen view.
    void updateShrinkToScreen();
    QPoint toRemote(QPointF local) const;
    QRegion toWidget(const QRegion& remote) const;
    void sendKey(quint16 scancode, bool down);
    void releaseHeldKeys();
    void userInput() { emit UserInput(); }
    void localClipboardChanged();
    void abandonConnection();
    // Asks the store for the server's remembered logon and hands the answer to the connection.
    void lookUpStoredLogon();

    SessionPrompts& m_prompts;
    std::shared_ptr<RdpConnection> m_connection;
    std::thread m_worker;
    State m_state = State::Idle;
    QSize m_requestedSize;
    QSize m_fitRequested;          // the last size asked of the display control channel
    QSize m_pendingFit;            // the view's size, asked for before the channel was ready
    bool m_displayControl = false; // the server offers the display control channel
    bool m_fullScreen = false;
    bool m_severalMonitors = false; // the session announced a monitor layout of its own
    bool m_clipboardReady = false;
    QString m_lastRemoteText;
    QSet<quint16> m_held;      // keys the server sees held down
    QSet<quint16> m_swallowed; // hot keys whose release stays local
    Qt::MouseButtons m_buttons;
    RdpWheel m_wheel;
};
