/*
 * Keeps one Session per opened element, holding its frame and three single-shot clocks. Open makes
 * a client control, from the factory or FreeRDP, and wraps it in a TFrameRDP filling the page. The
 * Session is created as the frame's child, then Route ties the control's signals to element
 * updates and Watch ties them to the clocks. Connect and Disconnect look the session up by
 * element. A disconnect, or a connect attempt that times out, ends in Abandon when abandonTimer
 * runs out first. m_sessions holds QPointers, so a session deleted with its page reads as null
 * there.
 */
#include "session/SessionManager.h"

#include "core/DisconnectReason.h"
#include "core/Pictures.h"
#include "core/SessionEvent.h"
#include "core/TimeText.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "session/FreeRdpClientControl.h"
#include "session/TFrameRDP.h"

#include <QDateTime>
#include <QLayout>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

// One opened element's session: its frame and its clocks. A child of the frame, so it goes with
// the frame's page.
class SessionManager::Session : public QObject
{
public:
    // Every clock is started explicitly and fires once; the idle clock is restarted on each input
    // instead of repeating.
    explicit Session(TFrameRDP* frame) : QObject(frame), frame(frame)
    {
        for (QTimer* timer : {&connectTimer, &idleTimer, &abandonTimer})
            timer->setSingleShot(true);
    }

    TFrameRDP* frame;
    QTimer connectTimer;
    QTimer idleTimer;
    QTimer abandonTimer;
    // The discReason Abandon reports: DisconnectReasonLocal after Disconnect, 264 after the
    // connect timer ran out.
    int abandonReason = DisconnectReasonLocal;
    // -1 means no prompt is pausing the clock; 0 or more is the paused time left in milliseconds.
    int pausedConnectTime = -1; // what the connect timer had left when a prompt opened
};

SessionManager::SessionManager(SessionPrompts& prompts, ControlFactory factory, QObject* parent)
    : QObject(parent), m_prompts(prompts), m_factory(std::move(factory))
{}

// A session already deleted with its page leaves a null QPointer, and deleting null does nothing.
SessionManager::~SessionManager()
{
    // Sessions still open belong to their pages; their clocks must not outlive the manager.
    for (const QPointer<Session>& session : std::as_const(m_sessions))
        delete session.data();
}

TFrameRDP* SessionManager::Open(TQVRDElement* element, QWidget* page)
{
    // The control starts without a parent; the frame's scroll view adopts it.
    std::unique_ptr<TRdpClientControl> control =
        m_factory ? m_factory(nullptr) : FreeRdpClientControl::create(m_prompts, nullptr);
    if (!control)
        return nullptr;
    auto* frame = new TFrameRDP(std::move(control), page);
    if (page) {
        // A page without a layout gets a margin-free vertical one, so the frame fills it to the
        // edges.
        if (!page->layout()) {
            auto* layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        page->layout()->addWidget(frame);
    }
    frame->SetSessionName(element->Name);
    auto* session = new Session(frame);
    m_sessions.insert(element, session);
    // Cancel on the connecting notice ends the attempt as Disconnect does.
    QObject::connect(frame, &TFrameRDP::CancelRequested, session, [this, element] { Disconnect(element); });
    // Route connects before Watch, so on each shared signal the element is updated before the
    // clocks react.
    Route(element, frame->MsRdpClient(), frame);
    Watch(session, frame->MsRdpClient());
    return frame;
}

TFrameRDP* SessionManager::Frame(const TQVRDElement* element) const
{
    const Session* session = m_sessions.value(element);
    return session ? session->frame : nullptr;
}

bool SessionManager::Connect(TQVRDElement* element, QString* error)
{
    TFrameRDP* frame = Frame(element);
    // A null element also gives a null frame, as the hash has no entry for it.
    if (!element || !element->RDPFile || !frame)
        return false;
    QString failed;
    if (!frame->Configure(*element->RDPFile, &failed)) {
        if (error)
            *error = failed;
        return false;
    }
    // The shared folder and password store are read at each Connect, so changing them affects only
    // later connects.
    frame->MsRdpClient()->Settings().SharedFolder = m_sharedFolder;
    // remove() is true only when the element was marked, and clears the mark. A Configure that
    // fails returns before this line, so the mark then stays for the next Connect.
    frame->SetFullScreenOnAllMonitors(m_allMonitorsOnce.remove(element));
    // The key function runs only when both a store and a key function are set; otherwise the key
    // is empty.
    frame->MsRdpClient()->SetPasswordStore(
        m_passwordStore, m_passwordStore && m_passwordKey ? m_passwordKey(element) : QString());
    return frame->Connect(error);
}

void SessionManager::Disconnect(TQVRDElement* element)
{
    Session* session = m_sessions.value(element);
    if (!session)
        return;
    TRdpClientControl* control = session->frame->MsRdpClient();
    // Read before Disconnect(), which changes the state.
    const bool connecting = control->state() == TRdpClientControl::State::Connecting;
    control->Disconnect();
    if (connecting && control->state() == TRdpClientControl::State::Disconnecting) {
        // An attempt the user cancels ends at once, however long the engine takes to notice.
        control->Abandon(DisconnectReasonLocal);
        return;
    }
    // A session left in Disconnecting gets one deadline. A repeated Disconnect while the clock
    // runs does not restart it, so with the default 3000 ms the engine is abandoned 3 s after the
    // first call.
    if (control->state() == TRdpClientControl::State::Disconnecting && !session->abandonTimer.isActive()) {
        session->abandonReason = DisconnectReasonLocal;
        session->abandonTimer.start(m_abandonAfter);
    }
}

// Only the lookup entries go; the Session stays a child of its frame until that frame is deleted.
void SessionManager::Forget(const TQVRDElement* element)
{
    m_sessions.remove(element);
    m_allMonitorsOnce.remove(element);
}

void SessionManager::Watch(Session* session, TRdpClientControl* control)
{
    using State = TRdpClientControl::State;
    QObject::connect(control, &TRdpClientControl::OnConnecting, session, [session, control] {
        // The timeout is in seconds: 30 starts a 30000 ms clock. Zero or less means no limit.
        if (control->Settings().overallConnectionTimeout > 0)
            session->connectTimer.start(control->Settings().overallConnectionTimeout * 1000);
    });
    QObject::connect(control, &TRdpClientControl::OnConnected, session, [session, control] {
        session->connectTimer.stop();
        // Minutes: 5 gives 5 × 60 × 1000 = 300000 ms. Zero or less means no idle limit.
        if (control->Settings().MinutesToIdleTimeout > 0)
            session->idleTimer.start(control->Settings().MinutesToIdleTimeout * 60 * 1000);
    });
    QObject::connect(control, &TRdpClientControl::UserInput, session, [session, control] {
        // Each input restarts the full idle period, only while connected.
        if (control->state() == State::Connected && control->Settings().MinutesToIdleTimeout > 0)
            session->idleTimer.start(control->Settings().MinutesToIdleTimeout * 60 * 1000);
    });
    // The user's time to answer a prompt does not count against the connection timeout.
    QObject::connect(control, &TRdpClientControl::AskingUser, session, [session, control](bool asking) {
        if (asking && session->connectTimer.isActive()) {
            // With a 30 s timeout and a prompt opening after 12 s, 18000 ms is saved. It is
            // restarted when the prompt closes, only if the attempt is still connecting.
            session->pausedConnectTime = std::max(0, session->connectTimer.remainingTime());
            session->connectTimer.stop();
        } else if (!asking && session->pausedConnectTime >= 0) {
            if (control->state() == State::Connecting)
                session->connectTimer.start(session->pausedConnectTime);
            session->pausedConnectTime = -1;
        }
    });
    QObject::connect(control, &TRdpClientControl::OnDisconnected, session, [session] {
        // Every clock stops and any pause is forgotten, so nothing left from this attempt fires
        // during the next one.
        session->pausedConnectTime = -1;
        session->connectTimer.stop();
        session->idleTimer.stop();
        session->abandonTimer.stop();
    });
    QObject::connect(&session->connectTimer, &QTimer::timeout, session, [this, session, control] {
        // The attempt may have ended between the timeout being queued and delivered.
        if (control->state() != State::Connecting)
            return;
        // The engine is asked to stop, but the session ends with reason 264 only if the engine has
        // not disconnected within m_abandonAfter.
        control->CancelTimedOut();
        session->abandonReason = 264; // "Connection timed out."
        session->abandonTimer.start(m_abandonAfter);
    });
    // An idle timeout only emits the control's notification, which Route passes on to the element;
    // it does not disconnect.
    QObject::connect(&session->idleTimer, &QTimer::timeout, control,
                     &TRdpClientControl::OnIdleTimeoutNotification);
    // The engine is stuck (a server that took the connection and went silent): the session ends
    // here, and the engine whenever the network lets it.
    QObject::connect(&session->abandonTimer, &QTimer::timeout, session,
                     [session, control] { control->Abandon(session->abandonReason); });
}

void SessionManager::Route(TQVRDElement* element, TRdpClientControl* control, TFrameRDP* frame)
{
    // Every event of the control first changes the element, then reaches its receiver with one call.
    const auto simple = [control, element, frame](auto signal, SessionEvent event) {
        // The frame is the context object, so these connections end when the frame is deleted.
        QObject::connect(control, signal, frame, [element, event] { element->NotifySessionEvent(event); });
    };
    simple(&TRdpClientControl::OnAuthenticationWarningDismissed,
           SessionEvent::AuthenticationWarningDismissed);
    simple(&TRdpClientControl::OnAuthenticationWarningDisplayed,
           SessionEvent::AuthenticationWarningDisplayed);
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

    // Same as simple, for signals that carry one int, passed on as the event's value.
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
        // Status fields are set before the notification, so the receiver reads the new state.
        element->Connected = true;
        element->Connecting = false;
        element->ConnectTime = DateTimeText(QDateTime::currentDateTime());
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
                         // Only the width travels with the event; receivers read the height from
                         // the element's RDPFile.
                         element->NotifySessionEvent(SessionEvent::RemoteDesktopSizeChange, width);
                     });
}
