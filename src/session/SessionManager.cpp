#include "session/SessionManager.h"

#include "core/Pictures.h"
#include "core/SessionEvent.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "session/FreeRdpClientControl.h"
#include "session/TFrameRDP.h"

#include <QDateTime>
#include <QLayout>
#include <QLocale>
#include <QVBoxLayout>

SessionManager::SessionManager(SessionPrompts& prompts, ControlFactory factory, QObject* parent)
    : QObject(parent), m_prompts(prompts), m_factory(std::move(factory))
{}

SessionManager::~SessionManager() = default;

TFrameRDP* SessionManager::Open(TQVRDElement* element, QWidget* page)
{
    std::unique_ptr<TRdpClientControl> control =
        m_factory ? m_factory(nullptr) : FreeRdpClientControl::create(m_prompts, nullptr);
    if (!control)
        return nullptr;
    auto* frame = new TFrameRDP(std::move(control), page);
    if (page) {
        if (!page->layout()) {
            auto* layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        page->layout()->addWidget(frame);
    }
    m_frames.insert(element, frame);
    Route(element, frame->MsRdpClient(), frame);
    return frame;
}

TFrameRDP* SessionManager::Frame(const TQVRDElement* element) const
{
    return m_frames.value(element);
}

bool SessionManager::Connect(TQVRDElement* element, QString* error)
{
    TFrameRDP* frame = Frame(element);
    if (!element || !element->RDPFile || !frame)
        return false;
    QString failed;
    if (!frame->Configure(*element->RDPFile, &failed)) {
        if (error)
            *error = failed;
        return false;
    }
    return frame->Connect(error);
}

void SessionManager::Disconnect(TQVRDElement* element)
{
    if (TFrameRDP* frame = Frame(element))
        frame->Disconnect();
}

void SessionManager::Forget(const TQVRDElement* element)
{
    m_frames.remove(element);
}

void SessionManager::Route(TQVRDElement* element, TRdpClientControl* control, TFrameRDP* frame)
{
    // Every event of the control first changes the element, then reaches its receiver with one call.
    const auto simple = [control, element, frame](auto signal, SessionEvent event) {
        QObject::connect(control, signal, frame, [element, event] { element->NotifySessionEvent(event); });
    };
    simple(&TRdpClientControl::OnAuthenticationWarningDismissed, SessionEvent::AuthenticationWarningDismissed);
    simple(&TRdpClientControl::OnAuthenticationWarningDisplayed, SessionEvent::AuthenticationWarningDisplayed);
    simple(&TRdpClientControl::OnChannelReceivedData, SessionEvent::ChannelReceivedData);
    simple(&TRdpClientControl::OnConfirmClose, SessionEvent::ConfirmClose);
    simple(&TRdpClientControl::OnEnter, SessionEvent::Enter);
    simple(&TRdpClientControl::OnEnterFullScreenMode, SessionEvent::EnterFullScreenMode);
    simple(&TRdpClientControl::OnExit, SessionEvent::Exit);
    simple(&TRdpClientControl::OnIdleTimeoutNotification, SessionEvent::IdleTimeoutNotification);
    simple(&TRdpClientControl::OnLeaveFullScreenMode, SessionEvent::LeaveFullScreenMode);
    simple(&TRdpClientControl::OnLoginComplete, SessionEvent::LoginComplete);
    simple(&TRdpClientControl::OnReceivedTSPublicKey, SessionEvent::ReceivedTSPublicKey);
    simple(&TRdpClientControl::OnRemoteProgramDisplayed, SessionEvent::RemoteProgramDisplayed);
    simple(&TRdpClientControl::OnRemoteProgramResult, SessionEvent::RemoteProgramResult);
    simple(&TRdpClientControl::OnRequestContainerMinimize, SessionEvent::RequestContainerMinimize);
    simple(&TRdpClientControl::OnRequestGoFullScreen, SessionEvent::RequestGoFullScreen);
    simple(&TRdpClientControl::OnRequestLeaveFullScreen, SessionEvent::RequestLeaveFullScreen);
    simple(&TRdpClientControl::OnUserNameAcquired, SessionEvent::UserNameAcquired);

    const auto valued = [control, element, frame](auto signal, SessionEvent event) {
        QObject::connect(control, signal, frame,
                         [element, event](int value) { element->NotifySessionEvent(event, value); });
    };
    valued(&TRdpClientControl::OnAutoReconnecting, SessionEvent::AutoReconnecting);
    valued(&TRdpClientControl::OnFatalError, SessionEvent::FatalError);
    valued(&TRdpClientControl::OnFocusReleased, SessionEvent::FocusReleased);
    valued(&TRdpClientControl::OnLogonError, SessionEvent::LogonError);
    valued(&TRdpClientControl::OnWarning, SessionEvent::Warning);

    QObject::connect(control, &TRdpClientControl::OnConnecting, frame, [element] {
        element->Connecting = true;
        element->NotifySessionEvent(SessionEvent::Connecting);
    });
    QObject::connect(control, &TRdpClientControl::OnConnected, frame, [element] {
        element->Connected = true;
        element->Connecting = false;
        element->ConnectTime = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        element->StatusImageIndex = Picture::Connected;
        element->NotifySessionEvent(SessionEvent::Connected);
    });
    QObject::connect(control, &TRdpClientControl::OnDisconnected, frame, [element](int reason) {
        element->Connected = false;
        element->Connecting = false;
        element->ConnectTime.clear();
        element->StatusImageIndex = Picture::Disconnected;
        element->NotifySessionEvent(SessionEvent::Disconnected, reason);
    });
    QObject::connect(control, &TRdpClientControl::OnRemoteDesktopSizeChange, frame,
                     [element](int width, int height) {
                         element->RDPFile->DesktopWidth = width;
                         element->RDPFile->DesktopHeight = height;
                         element->NotifySessionEvent(SessionEvent::RemoteDesktopSizeChange, width);
                     });
}
