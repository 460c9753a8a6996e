#pragma once

#include "session/TRdpClientSettings.h"

#include <QContextMenuEvent>
#include <QWidget>

class PasswordStore;

// The Remote Desktop client control: one session, drawn inside the widget itself. The program talks
// to it only through the settings, Connect, Disconnect and FullScreen; everything that happens comes
// back as one of the 26 events below. Timeouts (connecting, idle, giving up on a stuck engine) are
// kept by the session manager, which calls CancelTimedOut and Abandon.
//
// Threads: every member is called on the GUI thread, and every signal is emitted on the GUI thread,
// one at a time. Connect emits OnConnecting before it returns and SetFullScreen its full-screen
// event; every other event comes later from the event loop. Implementations that work on other
// threads queue their events to the GUI thread.
class TRdpClientControl : public QWidget
{
    Q_OBJECT

public:
    enum class State
    {
        Idle,
        Connecting,
        Connected,
        Disconnecting
    };

    // Codes of OnFatalError.
    enum FatalErrorCode
    {
        FatalUnknown = 0,
        FatalInternal = 1,
        FatalOutOfMemory = 2,
        FatalWindowCreation = 3,
        FatalConnectionSetup = 7, // the engine could not set up or finish the connection locally
    };

    explicit TRdpClientControl(QWidget* parent = nullptr) : QWidget(parent) {}

    // Read at Connect; changing them later takes effect at the next Connect.
    TRdpClientSettings& Settings() { return m_settings; }
    const TRdpClientSettings& Settings() const { return m_settings; }
    // Where the session remembers its logon, and the server's key there; without a store or a key
    // every logon is asked for. Read at Connect; the store outlives the control.
    void SetPasswordStore(PasswordStore* store, const QString& key)
    {
        m_passwordStore = store;
        m_passwordKey = key;
    }
    PasswordStore* passwordStore() const { return m_passwordKey.isEmpty() ? nullptr : m_passwordStore; }
    QString passwordKey() const { return m_passwordKey; }

    // Starts connecting and returns at once; the outcome arrives as events. Returns false, with a
    // reason in error, when the connection cannot even be started (a session is already open, the
    // engine cannot be initialised); then no event follows.
    virtual bool Connect(QString* error = nullptr) = 0;
    // Ends the session or the attempt; OnDisconnected follows (reason 1) unless nothing was open.
    virtual void Disconnect() = 0;
    // Ends an attempt that took too long; OnDisconnected follows with "Connection timed out." (264).
    virtual void CancelTimedOut() = 0;
    // Gives up on a session whose engine does not let go after Disconnect or CancelTimedOut:
    // OnDisconnected(reason) is emitted before it returns, and the engine ends on its own later.
    virtual void Abandon(int reason) = 0;
    virtual State state() const = 0;

    // Full-screen state of a connected session; before connecting it sets Settings().FullScreen.
    // The control only reports the change (OnEnterFullScreenMode, OnLeaveFullScreenMode); the
    // container around it shows it full screen and back.
    virtual bool FullScreen() const = 0;
    virtual void SetFullScreen(bool fullScreen) = 0;

    // Static virtual channels of our own, created before Connect; data arrives as
    // OnChannelReceivedData. Both return false when the channel cannot be created or is not open.
    virtual bool CreateVirtualChannels(const QStringList& names) = 0;
    virtual bool SendOnVirtualChannel(const QString& name, const QByteArray& data) = 0;

    // Asks the server to give the connected desktop this size in logical pixels (the size of the
    // view that shows it), through the display control channel. False when the server does not
    // offer that channel, or the desktop has that size already: the view then scrolls or scales.
    virtual bool FitDesktopTo(QSize viewSize) = 0;

    // The size of the remote desktop the control shows, in remote pixels; empty while none is
    // shown. Unless the control scales the desktop (ScalesDesktop) it is at least that large (in
    // logical pixels), so the view around it scrolls to every remote pixel.
    QSize RemoteDesktopSize() const { return m_remoteDesktopSize; }

signals:
    void OnConnecting();
    void OnConnected();
    void OnLoginComplete();
    void OnDisconnected(int discReason);
    void OnEnterFullScreenMode();
    void OnLeaveFullScreenMode();
    void OnChannelReceivedData(const QString& chanName, const QByteArray& data);
    void OnRequestGoFullScreen();
    void OnRequestLeaveFullScreen();
    void OnFatalError(int errorCode);
    void OnWarning(int warningCode);
    void OnRemoteDesktopSizeChange(int width, int height);
    void OnIdleTimeoutNotification();
    void OnRequestContainerMinimize();
    void OnConfirmClose();
    void OnReceivedTSPublicKey();
    void OnAutoReconnecting(int disconnectReason);
    void OnAuthenticationWarningDisplayed();
    void OnAuthenticationWarningDismissed();
    void OnRemoteProgramResult();
    void OnRemoteProgramDisplayed();
    void OnLogonError(int lError);
    void OnFocusReleased(int iDirection);
    void OnUserNameAcquired(const QString& userName);
    void OnEnter();
    void OnExit();
    // Not among the control's events: the user pressed a key or used the mouse in the session; a
    // certificate or logon prompt of the session opened (true) or closed (false).
    void UserInput();
    void AskingUser(bool asking);
    // Not among the control's events either: an automatic reconnection succeeded; the session
    // goes on.
    void Reconnected();

protected:
    // Implementations call it whenever the desktop they show changes size (empty: none).
    void SetRemoteDesktopSize(QSize size);
    // Whether the desktop is scaled to fit the control: with smart sizing, and where the
    // implementation shrinks it to its screen (SetShrunkToScreen; a full-screen view never scrolls).
    bool ScalesDesktop() const { return m_settings.SmartSizing || m_shrunkToScreen; }
    void SetShrunkToScreen(bool shrunk);

    // Every mouse button belongs to the remote desktop: a right-click never opens a local menu.
    void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }

private:
    void updateMinimumSize();

    TRdpClientSettings m_settings;
    QSize m_remoteDesktopSize;
    bool m_shrunkToScreen = false;
    PasswordStore* m_passwordStore = nullptr;
    QString m_passwordKey;
};
