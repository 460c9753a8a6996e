/*
 * Mouse buttons map to RDP pointer flags; back and forward use the extended flag set. RdpWheel
 * turns a wheel event into vertical, then horizontal, RDP wheel events. It keeps leftover touchpad
 * pixels between calls in m_pixels.
 */
#include "session/RdpMouse.h"

#include <algorithm>

#include <freerdp/input.h>

namespace {

constexpr int Notch = 120;
constexpr int PixelsPerNotch = 40;
constexpr int MaxRotation = 255;

// One or more events for a rotation; the engine takes at most 255 in one event.
void appendWheel(std::vector<quint16>& events, int rotation, quint16 axisFlag)
{
    while (rotation != 0) {
        const int step = std::clamp(rotation, -MaxRotation, MaxRotation);
        // Masking to 9 bits gives the two's-complement rotation; for example, 600 becomes steps of
        // 255, 255 and 90.
        events.push_back(quint16(axisFlag | (step & 0x1FF)));
        rotation -= step;
    }
}

} // namespace

RdpButtonEvent RdpButtonFlags(Qt::MouseButton button, bool down)
{
    switch (button) {
    case Qt::LeftButton:
        return {quint16(PTR_FLAGS_BUTTON1 | (down ? PTR_FLAGS_DOWN : 0)), false};
    case Qt::RightButton:
        return {quint16(PTR_FLAGS_BUTTON2 | (down ? PTR_FLAGS_DOWN : 0)), false};
    case Qt::MiddleButton:
        return {quint16(PTR_FLAGS_BUTTON3 | (down ? PTR_FLAGS_DOWN : 0)), false};
    case Qt::BackButton:
        return {quint16(PTR_XFLAGS_BUTTON1 | (down ? PTR_XFLAGS_DOWN : 0)), true};
    case Qt::ForwardButton:
        return {quint16(PTR_XFLAGS_BUTTON2 | (down ? PTR_XFLAGS_DOWN : 0)), true};
    default:
        return {};
    }
}

std::vector<quint16> RdpWheel::events(QPoint angleDelta, QPoint pixelDelta)
{
    QPoint rotation = angleDelta;
    // Pixels are used only when there is no angle delta. For example, 100 pixels make 2 notches
    // (240) and 20 pixels are kept. Division truncates toward zero, so -50 gives -1 notch and -10
    // pixels are kept.
    if (rotation.isNull() && !pixelDelta.isNull()) {
        m_pixels += pixelDelta;
        const QPoint notches(m_pixels.x() / PixelsPerNotch, m_pixels.y() / PixelsPerNotch);
        m_pixels -= notches * PixelsPerNotch;
        rotation = notches * Notch;
    }
    std::vector<quint16> events;
    appendWheel(events, rotation.y(), PTR_FLAGS_WHEEL);
    // Qt counts a turn to the left as positive, the server a turn to the right.
    appendWheel(events, -rotation.x(), PTR_FLAGS_HWHEEL);
    return events;
}
