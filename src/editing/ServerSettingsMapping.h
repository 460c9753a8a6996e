#pragma once

#include <QString>
#include <array>
#include <optional>

// How the settings frame's lists and radio buttons translate to the fields of a connection file.
// Plain functions, so the rules are testable without a window.
namespace ServerSettingsMapping {

// The colour depths of the colour list, in list order.
inline constexpr std::array<int, 6> ColorDepths{4, 8, 15, 16, 24, 32};
// The list index of "High Color (16bit)", shown for any depth the list does not hold.
inline constexpr int FallbackColorDepthIndex = 3;

int ColorDepthIndex(int sessionBpp);
// The depth of a list index; no selection (or any other index) keeps the current depth.
int ColorDepthAt(int index, int currentBpp);

struct DesktopSize
{
    int width;
    int height;
};
inline constexpr std::array<DesktopSize, 4> DesktopSizePresets{
    {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}};
// The list entry after the presets, for every other size.
inline constexpr int ManualDesktopSizeIndex = int(DesktopSizePresets.size());

QString DesktopSizePresetText(const DesktopSize& size);
int DesktopSizePresetIndex(int width, int height);
// The size of a preset entry; nothing for "manual" or no selection.
std::optional<DesktopSize> DesktopSizePresetAt(int index);

// The three radio buttons of the desktop size: exactly one of them is checked.
enum class DesktopMode
{
    Custom,
    FullScreen,
    AutoExpand
};
// "Auto Expand" wins over "Full Screen", which wins over "Custom".
DesktopMode DesktopModeFor(int screenModeId, int autoExpand);
int ScreenModeIdFor(DesktopMode mode);
int AutoExpandFor(DesktopMode mode);

// The gateway usage list: "Do not use", "Always", "Detect: bypass for local addresses", the file's
// "gatewayusagemethod" 0, 1 and 2. The Windows client's other values (3 its defaults, 4 direct)
// use no gateway here either, and show as "Do not use".
int GatewayUsageIndex(int gatewayUsageMethod);
// The method of a list index; the current method stays while it means the same, and no selection
// keeps it too.
int GatewayUsageMethodAt(int index, int currentMethod);

// A list shows no selection (-1) for a value that is not one of its indexes.
int ListIndexFor(int value, int count);

} // namespace ServerSettingsMapping
