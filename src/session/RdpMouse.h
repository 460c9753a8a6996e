#pragma once

#include <QPoint>
#include <Qt>
#include <vector>

// Mouse buttons and wheel as the session sends them. Pure functions.

struct RdpButtonEvent
{
    quint16 flags = 0;     // 0: the session has no such button
    bool extended = false; // back and forward go as extended mouse events
};
RdpButtonEvent RdpButtonFlags(Qt::MouseButton button, bool down);

// Turns Qt wheel events into RDP wheel events (flags with the 9-bit signed rotation, 120 a notch).
// Touchpads that report only pixels are accumulated until they make a notch.
class RdpWheel
{
public:
    std::vector<quint16> events(QPoint angleDelta, QPoint pixelDelta);

private:
    QPoint m_pixels;
};
