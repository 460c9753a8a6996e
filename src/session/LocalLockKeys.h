#pragma once

#include <QtGlobal>
#include <optional>

// The local Caps, Num and Scroll Lock states as synchronize-event flags, read from the X server
// where the program runs on X11; nothing elsewhere. GUI thread.
std::optional<quint32> LocalLockKeys();
