/*
 * Maps each SessionEvent to the name that the log, its filter and the settings use, and back. The
 * Names array is indexed by the enumerator's value, so its entries must stay in the enum's order
 * and number.
 */
#include "core/SessionEvent.h"

namespace {

constexpr const char* Names[SessionEventCount] = {
    "AuthenticationWarningDismissed",
    "AuthenticationWarningDisplayed",
    "AutoReconnecting",
    "ChannelReceivedData",
    "ConfirmClose",
    "Connected",
    "Connecting",
    "Disconnected",
    "Enter",
    "EnterFullScreenMode",
    "Exit",
    "FatalError",
    "FocusReleased",
    "IdleTimeoutNotification",
    "LeaveFullScreenMode",
    "LoginComplete",
    "Logon Error",
    "ReceivedTSPublicKey",
    "RemoteDesktopSizeChange",
    "RemoteProgramDisplayed",
    "RemoteProgramResult",
    "RequestContainerMinimize",
    "RequestGoFullScreen",
    "RequestLeaveFullScreen",
    "UserNameAcquired",
    "Warning",
};

} // namespace

const std::array<SessionEvent, SessionEventCount>& AllSessionEvents()
{
    // The array is built on the first call only and the same one is returned afterwards.
    static const auto all = [] {
        std::array<SessionEvent, SessionEventCount> events{};
        for (int i = 0; i < SessionEventCount; ++i)
            events[i] = SessionEvent(i);
        return events;
    }();
    return all;
}

QString SessionEventName(SessionEvent event)
{
    // event must lie within the enum's range, as it indexes Names directly.
    return QString::fromLatin1(Names[int(event)]);
}

std::optional<SessionEvent> SessionEventFromName(const QString& name)
{
    // A linear, case-blind search: "connected" gives Connected and "logon error" gives LogonError,
    // but "LogonError" matches nothing.
    for (int i = 0; i < SessionEventCount; ++i)
        if (name.compare(QLatin1String(Names[i]), Qt::CaseInsensitive) == 0)
            return SessionEvent(i);
    return std::nullopt;
}
