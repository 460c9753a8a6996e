/*
 * Converts between connection-file values and the settings frame's list indexes or radio modes,
 * with one function for each direction. On reading, a value that no list holds maps to a fallback
 * or to no selection. On writing, an index outside a list keeps the stored value.
 */
#include "editing/ServerSettingsMapping.h"

#include <algorithm>

namespace ServerSettingsMapping {

int ColorDepthIndex(int sessionBpp)
{
    const auto found = std::find(ColorDepths.begin(), ColorDepths.end(), sessionBpp);
    // A depth the list lacks, such as 12, shows as index 3, 16 bit.
    return found == ColorDepths.end() ? FallbackColorDepthIndex : int(found - ColorDepths.begin());
}

int ColorDepthAt(int index, int currentBpp)
{
    return index >= 0 && index < int(ColorDepths.size()) ? ColorDepths[index] : currentBpp;
}

QString DesktopSizePresetText(const DesktopSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width).arg(size.height);
}

int DesktopSizePresetIndex(int width, int height)
{
    const auto found =
        std::find_if(DesktopSizePresets.begin(), DesktopSizePresets.end(),
                     [&](const DesktopSize& s) { return s.width == width && s.height == height; });
    // With no match find_if returns end, so the index is 4, ManualDesktopSizeIndex; 1024 x 768
    // gives 2.
    return int(found - DesktopSizePresets.begin());
}

std::optional<DesktopSize> DesktopSizePresetAt(int index)
{
    if (index < 0 || index >= int(DesktopSizePresets.size()))
        return std::nullopt;
    return DesktopSizePresets[index];
}

DesktopMode DesktopModeFor(int screenModeId, int autoExpand)
{
    if (autoExpand == 1)
        return DesktopMode::AutoExpand;
    return screenModeId == 2 ? DesktopMode::FullScreen : DesktopMode::Custom;
}

int ScreenModeIdFor(DesktopMode mode)
{
    return mode == DesktopMode::FullScreen ? 2 : 1;
}

int AutoExpandFor(DesktopMode mode)
{
    return mode == DesktopMode::AutoExpand ? 1 : 0;
}

int GatewayUsageIndex(int gatewayUsageMethod)
{
    return gatewayUsageMethod == 1 || gatewayUsageMethod == 2 ? gatewayUsageMethod : 0;
}

int GatewayUsageMethodAt(int index, int currentMethod)
{
    // A stored 3 shows as index 0, and leaving 0 chosen keeps 3; picking index 1 writes 1.
    if (index < 0 || index > 2 || index == GatewayUsageIndex(currentMethod))
        return currentMethod;
    return index;
}

int ListIndexFor(int value, int count)
{
    return value >= 0 && value < count ? value : -1;
}

} // namespace ServerSettingsMapping
