// The connection element's side of a session: its frame and the events that change its state.
#include "model/TQVRDElement.h"

#include "app/TDockPanel.h"
#include "model/TRDPFile.h"
#include "session/TFrameRDP.h"

#include <QDateTime>
#include <QLocale>
#include <QVBoxLayout>

bool TQVRDElement::CreateSessionFrame(TDockPanel* panel)
{
    DockPanel = panel;
    panel->setCaption(Name);
    FrameRDP = TFrameRDP::Create(panel);
    if (!FrameRDP) {
        DockPanel = nullptr;
        return false;
    }
    if (!panel->layout()) {
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    panel->layout()->addWidget(FrameRDP);

    // Every event first changes the element, then reaches the main window with one call.
    const auto send = [this](const QString& event, int value) {
        if (OnSessionEvent)
            OnSessionEvent(this, event, Name, value);
    };
    const auto simple = [this, send](auto signal, const char* event) {
        QObject::connect(FrameRDP, signal, FrameRDP, [send, event] { send(QString::fromLatin1(event), -1); });
    };
    simple(&TFrameRDP::OnAuthenticationWarningDismissed, "AuthenticationWarningDismissed");
    simple(&TFrameRDP::OnAuthenticationWarningDisplayed, "AuthenticationWarningDisplayed");
    simple(&TFrameRDP::OnChannelReceivedData, "ChannelReceivedData");
    simple(&TFrameRDP::OnConfirmClose, "ConfirmClose");
    simple(&TFrameRDP::OnEnter, "Enter");
    simple(&TFrameRDP::OnEnterFullScreenMode, "EnterFullScreenMode");
    simple(&TFrameRDP::OnExit, "Exit");
    simple(&TFrameRDP::OnIdleTimeoutNotification, "IdleTimeoutNotification");
    simple(&TFrameRDP::OnLeaveFullScreenMode, "LeaveFullScreenMode");
    simple(&TFrameRDP::OnLoginComplete, "LoginComplete");
    simple(&TFrameRDP::OnReceivedTSPublicKey, "ReceivedTSPublicKey");
    simple(&TFrameRDP::OnRemoteProgramDisplayed, "RemoteProgramDisplayed");
    simple(&TFrameRDP::OnRemoteProgramResult, "RemoteProgramResult");
    simple(&TFrameRDP::OnRequestContainerMinimize, "RequestContainerMinimize");
    simple(&TFrameRDP::OnRequestGoFullScreen, "RequestGoFullScreen");
    simple(&TFrameRDP::OnRequestLeaveFullScreen, "RequestLeaveFullScreen");
    simple(&TFrameRDP::OnUserNameAcquired, "UserNameAcquired");

    const auto valued = [this, send](auto signal, const char* event) {
        QObject::connect(FrameRDP, signal, FrameRDP,
                         [send, event](int value) { send(QString::fromLatin1(event), value); });
    };
    valued(&TFrameRDP::OnAutoReconnecting, "AutoReconnecting");
    valued(&TFrameRDP::OnFatalError, "FatalError");
    valued(&TFrameRDP::OnFocusReleased, "FocusReleased");
    valued(&TFrameRDP::OnLogonError, "Logon Error");
    valued(&TFrameRDP::OnWarning, "Warning");

    QObject::connect(FrameRDP, &TFrameRDP::OnConnecting, FrameRDP, [this, send] {
        Connecting = true;
        send(QStringLiteral("Connecting"), -1);
    });
    QObject::connect(FrameRDP, &TFrameRDP::OnConnected, FrameRDP, [this, send] {
        Connected = true;
        Connecting = false;
        ConnectTime = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        SetStatusImage(12);
        send(QStringLiteral("Connected"), -1);
    });
    QObject::connect(FrameRDP, &TFrameRDP::OnDisconnected, FrameRDP, [this, send](int reason) {
        Connected = false;
        Connecting = false;
        ConnectTime.clear();
        send(QStringLiteral("Disconnected"), reason);
        SetStatusImage(0);
    });
    QObject::connect(FrameRDP, &TFrameRDP::OnRemoteDesktopSizeChange, FrameRDP,
                     [this, send](int width, int height) {
                         RDPFile->DesktopWidth = width;
                         RDPFile->DesktopHeight = height;
                         send(QStringLiteral("RemoteDesktopSizeChange"), width);
                     });
    return true;
}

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
