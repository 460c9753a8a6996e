/*
 * Plays a client control as a state machine, Idle to Connecting to Connected to Disconnecting and
 * back to Idle, driven by the program's calls and the test's report helpers, and records each
 * call.
 */
#include "FakeRdpClientControl.h"

#include <QTimer>

SessionManager::ControlFactory FakeRdpClientControl::Installation::factory()
{
    // The factory keeps a pointer to the installation, so the installation must outlive every call
    // of it.
    return [this](QWidget* parent) -> std::unique_ptr<TRdpClientControl> {
        if (failCreation)
            return nullptr;
        auto control = std::make_unique<FakeRdpClientControl>(parent);
        created.append(control.get());
        return control;
    };
}

bool FakeRdpClientControl::Connect(QString* error)
{
    ++connectCalls;
    // Settings are recorded even when the call then fails.
    settingsAtConnect.append(Settings());
    if (!connectSucceeds || m_state != State::Idle) {
        if (error)
            *error = QStringLiteral("scripted failure");
        return false;
    }
    m_state = State::Connecting;
    emit OnConnecting();
    if (connectsImmediately)
        reportConnected();
    return true;
}

void FakeRdpClientControl::Disconnect()
{
    ++disconnectCalls;
    // A repeated Disconnect is counted but changes nothing.
    if (m_state == State::Idle || m_state == State::Disconnecting)
        return;
    m_state = State::Disconnecting;
    // When stuck, the state stays Disconnecting until Abandon or the test reports a disconnect.
    if (!stuck)
        QTimer::singleShot(0, this, [this] { reportDisconnected(1); });
}

void FakeRdpClientControl::CancelTimedOut()
{
    ++cancelTimedOutCalls;
    if (m_state != State::Connecting)
        return;
    m_state = State::Disconnecting;
    if (!stuck)
        QTimer::singleShot(0, this, [this] { reportDisconnected(264); });
}

// Reports synchronously, even when stuck; from Idle only the reason is recorded.
void FakeRdpClientControl::Abandon(int reason)
{
    abandonReasons.append(reason);
    if (m_state != State::Idle)
        reportDisconnected(reason);
}

void FakeRdpClientControl::SetFullScreen(bool fullScreen)
{
    // Before the session is connected only the setting changes and no signal is emitted.
    if (m_state != State::Connected) {
        Settings().FullScreen = fullScreen;
        return;
    }
    if (fullScreen == m_fullScreen)
        return;
    m_fullScreen = fullScreen;
    if (fullScreen)
        emit OnEnterFullScreenMode();
    else
        emit OnLeaveFullScreenMode();
}

bool FakeRdpClientControl::CreateVirtualChannels(const QStringList& names)
{
    channels = names;
    return true;
}

bool FakeRdpClientControl::SendOnVirtualChannel(const QString& name, const QByteArray& data)
{
    if (m_state != State::Connected || !channels.contains(name))
        return false;
    sentOnChannels.append({name, data});
    return true;
}

bool FakeRdpClientControl::FitDesktopTo(QSize viewSize)
{
    fitRequests.append(viewSize);
    // The request is recorded even when it is refused: without display control, when not
    // connected, or when the size already matches.
    if (!displayControl || m_state != State::Connected || viewSize == RemoteDesktopSize())
        return false;
    SetRemoteDesktopSize(viewSize);
    emit OnRemoteDesktopSizeChange(viewSize.width(), viewSize.height());
    return true;
}

void FakeRdpClientControl::reportConnected(QSize desktop)
{
    m_state = State::Connected;
    SetRemoteDesktopSize(desktop);
    emit OnConnected();
}

void FakeRdpClientControl::reportDisconnected(int reason)
{
    // State, full screen and size are reset before the signal, so its slots already see an idle
    // control.
    m_state = State::Idle;
    m_fullScreen = false;
    SetRemoteDesktopSize({});
    emit OnDisconnected(reason);
}
