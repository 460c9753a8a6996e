#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// The monitors a session announces when it is full screen on several of them: from the local
// screens' rectangles to the remote desktop's monitor array. The primary monitor is at 0,0 and
// comes first; the others keep their places relative to it (so some may lie at negative
// coordinates, as the protocol allows). Beside it, where a window stored with the open sessions
// comes back among the screens there are now.
namespace MonitorLayout {

// At most this many monitors go to the server (the protocol's limit).
inline constexpr int MaxMonitors = 16;

struct Monitor
{
    QRect rect; // in the remote desktop's pixels
    bool primary = false;
    int screen = -1; // the index of the local screen it stands for
    bool operator==(const Monitor&) const = default;
};

// screens: the local screens' rectangles in device pixels, in the order the screens are numbered
// (a file's "selectedmonitors" numbers them from 0); primaryIndex: which of them is the primary.
// selectedMonitors: the file's comma-separated list of screen numbers; empty, or naming no screen
// there is, means every screen. The primary is the local primary when it is selected, else the
// first selected screen. Empty screens are left out; no screens give no monitors.
QList<Monitor> Layout(const QList<QRect>& screens, int primaryIndex, const QString& selectedMonitors = {});

// The rectangle that holds every monitor: its size is the remote desktop's size.
QRect Bounds(const QList<Monitor>& monitors);

// Where a window stored at place (its frame's top left and its size, in logical pixels) comes back
// among the screens' available areas: on the screen that holds most of it, moved and shrunk as far
// as needed to lie wholly on it (a size stored at another scale, or on a larger screen, must not
// leave the window bigger than its screen). None when it lies on no screen (the screen it was on
// is gone): the caller picks its default place.
std::optional<QRect> PlaceOnScreen(const QRect& place, const QList<QRect>& areas);

} // namespace MonitorLayout
