#pragma once

#include <QtGlobal>

// The scale a session asks the server for on a high-resolution screen. The remote desktop is
// requested in device pixels; the server scales its text and controls by DesktopScaleFactor
// (percent, 100-500) and picks its pictures by DeviceScaleFactor (only 100, 140 or 180 are valid).
struct ScaleFactors
{
    quint32 desktop = 100;
    quint32 device = 100;
    bool operator==(const ScaleFactors&) const = default;

    // From a screen's device pixel ratio; a ratio that is not a positive number counts as 1.
    static ScaleFactors ForDevicePixelRatio(qreal ratio);
};
