#pragma once

#include <QString>

#include <array>
#include <optional>

// The 26 events of a session's client control, as the log, its filter and the settings file name
// them.
enum class SessionEvent
{
    AuthenticationWarningDismissed,
    AuthenticationWarningDisplayed,
    AutoReconnecting,
    ChannelReceivedData,
    ConfirmClose,
    Connected,
    Connecting,
    Disconnected,
    Enter,
    EnterFullScreenMode,
    Exit,
    FatalError,
    FocusReleased,
    IdleTimeoutNotification,
    LeaveFullScreenMode,
    LoginComplete,
    LogonError,
    ReceivedTSPublicKey,
    RemoteDesktopSizeChange,
    RemoteProgramDisplayed,
    RemoteProgramResult,
    RequestContainerMinimize,
    RequestGoFullScreen,
    RequestLeaveFullScreen,
    UserNameAcquired,
    Warning,
};

constexpr int SessionEventCount = int(SessionEvent::Warning) + 1;

// Every event, in the order of their names.
const std::array<SessionEvent, SessionEventCount>& AllSessionEvents();
// The event's name: "Logon Error" has a blank, the others are spelled as their enumerators.
QString SessionEventName(SessionEvent event);
// The event of a name, compared without regard to case; none for an unknown name.
std::optional<SessionEvent> SessionEventFromName(const QString& name);
