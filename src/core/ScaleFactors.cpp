#include "core/ScaleFactors.h"

#include <algorithm>
#include <cmath>

ScaleFactors ScaleFactors::ForDevicePixelRatio(qreal ratio)
{
    if (!(ratio > 0) || !std::isfinite(ratio))
        ratio = 1;
    const auto desktop = quint32(std::clamp<qint64>(std::llround(ratio * 100), 100, 500));
    // The nearest of the three the protocol allows; halfway goes to the smaller one, so text is
    // never drawn larger than the desktop scale asks.
    const quint32 device = desktop <= 120 ? 100 : desktop <= 160 ? 140 : 180;
    return {desktop, device};
}
