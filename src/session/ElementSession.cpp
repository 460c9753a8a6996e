// The connection element's side of a session: its frame and the events that change its state.
#include "model/TQVRDElement.h"

#include "app/TDockPanel.h"
#include "model/TRDPFile.h"
#include "session/TFrameRDP.h"

#include <QDateTime>
#include <QLocale>
#include <QVBoxLayout>

// Binds the element to the panel, names the panel after the element and puts a new RDP frame in
// it. When TFrameRDP::Create returns null, DockPanel is reset and false returned; the panel itself
// is left to the caller.
bool TQVRDElement::CreateSessionFrame(TDockPanel* panel)
{
    DockPanel = panel;
    panel->setCaption(Name);
    FrameRDP = TFrameRDP::Create(panel);
    if (!FrameRDP) {
        DockPanel = nullptr;
        return false;
    }
    // An existing layout of the panel is reused; a new one gets zero margins so the frame fills
    // the panel.
    if (!panel->layout()) {
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    panel->layout()->addWidget(FrameRDP);

    // Every event of the control first changes the element, then reaches the main window with one call.
    TRdpClientControl* control = FrameRDP->MsRdpClient();
    // Each event reaches OnSessionEvent with the element, the event name, the element's Name and a
    // value, -1 when the event carries none. Nothing is sent when no handler is set.
    const auto send = [this](const QString& event, int value) {
        if (OnSessionEvent)
            OnSessionEvent(this, event, Name, value);
    };
    const auto simple = [control, send, this](auto signal, const char* event) {
        // With FrameRDP as the context object, these connections end when the frame is deleted.
        QObject::connect(control, signal, FrameRDP, [send, event] { send(QString::fromLatin1(event), -1); });
    };
    simple(&TRdpClientControl::OnAuthenticationWarningDismissed, "AuthenticationWarningDismissed");
    simple(&TRdpClientControl::OnAuthenticationWarningDisplayed, "AuthenticationWarningDisplayed");
    simple(&TRdpClientControl::OnChannelReceivedData, "ChannelReceivedData");
    simple(&TRdpClientControl::OnConfirmClose, "ConfirmClose");
    simple(&TRdpClientControl::OnEnter, "Enter");
    simple(&TRdpClientControl::OnEnterFullScreenMode, "EnterFullScreenMode");
    simple(&TRdpClientControl::OnExit, "Exit");
    simple(&TRdpClientControl::OnIdleTimeoutNotification, "IdleTimeoutNotification");
    simple(&TRdpClientControl::OnLeaveFullScreenMode, "LeaveFullScreenMode");
    simple(&TRdpClientControl::OnLoginComplete, "LoginComplete");
    simple(&TRdpClientControl::OnReceivedTSPublicKey, "ReceivedTSPublicKey");
    simple(&TRdpClientControl::OnRemoteProgramDisplayed, "RemoteProgramDisplayed");
    simple(&TRdpClientControl::OnRemoteProgramResult, "RemoteProgramResult");
    simple(&TRdpClientControl::OnRequestContainerMinimize, "RequestContainerMinimize");
    simple(&TRdpClientControl::OnRequestGoFullScreen, "RequestGoFullScreen");
    simple(&TRdpClientControl::OnRequestLeaveFullScreen, "RequestLeaveFullScreen");
    simple(&TRdpClientControl::OnUserNameAcquired, "UserNameAcquired");

    const auto valued = [control, send, this](auto signal, const char* event) {
        QObject::connect(control, signal, FrameRDP,
                         [send, event](int value) { send(QString::fromLatin1(event), value); });
    };
    valued(&TRdpClientControl::OnAutoReconnecting, "AutoReconnecting");
    valued(&TRdpClientControl::OnFatalError, "FatalError");
    valued(&TRdpClientControl::OnFocusReleased, "FocusReleased");
    valued(&TRdpClientControl::OnLogonError, "Logon Error");
    valued(&TRdpClientControl::OnWarning, "Warning");

    QObject::connect(control, &TRdpClientControl::OnConnecting, FrameRDP, [this, send] {
        Connecting = true;
        send(QStringLiteral("Connecting"), -1);
    });
    QObject::connect(control, &TRdpClientControl::OnConnected, FrameRDP, [this, send] {
        Connected = true;
        Connecting = false;
        // Kept as display text in the user's short locale format, and cleared again on disconnect.
        ConnectTime = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        SetStatusImage(12);
        send(QStringLiteral("Connected"), -1);
    });
    // The handler hears of the disconnect, with the control's reason as value, before the status
    // image is reset.
    QObject::connect(control, &TRdpClientControl::OnDisconnected, FrameRDP, [this, send](int reason) {
        Connected = false;
        Connecting = false;
        ConnectTime.clear();
        send(QStringLiteral("Disconnected"), reason);
        SetStatusImage(0);
    });
    QObject::connect(control, &TRdpClientControl::OnRemoteDesktopSizeChange, FrameRDP,
                     [this, send](int width, int height) {
                         // The new remote size is written back to the element's RDP file; the
                         // event carries only the width.
                         RDPFile->DesktopWidth = width;
                         RDPFile->DesktopHeight = height;
                         send(QStringLiteral("RemoteDesktopSizeChange"), width);
                     });
    return true;
}

// Returns false without touching error when there is no RDP file or no frame. A failed Configure
// copies its message into error when the caller gave one, and Connect is then not tried.
bool TQVRDElement::ConnectSession(QString* error)
{
    if (!RDPFile || !FrameRDP)
        return false;
    QString failed;
    if (!FrameRDP->Configure(*RDPFile, &failed)) {
        if (error)
            *error = failed;
        return false;
    }
    return FrameRDP->Connect(error);
}
