/*
 * Pure keyboard translations. The first turns an evdev/xkb keycode into an RDP scancode, using a
 * small override table before WinPR's tables. The second decides from the keys held on the server
 * whether a press is a hot key and, if so, which strokes to send. The third maps X11 lock
 * modifiers to synchronize flags.
 */
#include "session/RdpKeyboard.h"

#include <winpr/input.h>

namespace {

// Keys the engine's table leaves without a scancode: the Japanese keys.
struct Override
{
    quint32 keycode;
    quint16 scancode;
};
constexpr Override overrides[] = {
    {132, 0x7D}, // AE13, Yen
    {100, 0x79}, // Henkan
    {102, 0x7B}, // Muhenkan
    {101, 0x70}, // Hiragana/Katakana
};

// The keyboard type handed to WinPR's scancode lookup.
constexpr DWORD IbmEnhancedKeyboard = 4;

bool holdsAny(const QSet<quint16>& held, quint16 a, quint16 b)
{
    return held.contains(a) || held.contains(b);
}

// Releases only those of the pair that are held; for example, with {RightCtrl, LeftAlt} held and
// the pair LeftCtrl/RightCtrl, only RightCtrl goes up.
void release(std::vector<RdpKeyStroke>& strokes, const QSet<quint16>& held, quint16 a, quint16 b)
{
    for (quint16 code : {a, b})
        if (held.contains(code))
            strokes.push_back({code, false});
}

void tap(std::vector<RdpKeyStroke>& strokes, quint16 code)
{
    strokes.push_back({code, true});
    strokes.push_back({code, false});
}

} // namespace

quint16 RdpScancodeFromKeycode(quint32 xkbKeycode)
{
    // The overrides are checked first, so they win over the engine's table.
    for (const Override& o : overrides)
        if (o.keycode == xkbKeycode)
            return o.scancode;
    const DWORD vk = GetVirtualKeyCodeFromKeycode(xkbKeycode, KEYCODE_TYPE_EVDEV);
    if (vk == 0)
        return 0;
    // Keeps the low byte and the 0x100 extended bit, and drops any higher flag bits.
    return quint16(GetVirtualScanCodeFromVirtualKeyCode(vk, IbmEnhancedKeyboard) & 0x1FF);
}

RdpHotKey RdpHotKeyFor(quint16 scancode, const QSet<quint16>& held)
{
    using namespace RdpScancode;
    const bool ctrl = holdsAny(held, LeftCtrl, RightCtrl);
    const bool alt = holdsAny(held, LeftAlt, RightAlt);
    RdpHotKey hotKey;
    // Only cases that call keys() become Kind::Keys; cases that set no kind and send no strokes
    // stay None.
    auto keys = [&hotKey] {
        hotKey.kind = RdpHotKey::Kind::Keys;
        return &hotKey.strokes;
    };
    if (ctrl && alt) {
        switch (scancode) {
        case Pause:
            hotKey.kind = RdpHotKey::Kind::ToggleFullScreen;
            break;
        case End:
            tap(*keys(), Delete);
            break;
        case Left:
            hotKey.kind = RdpHotKey::Kind::FocusPrevious;
            break;
        case Right:
            hotKey.kind = RdpHotKey::Kind::FocusNext;
            break;
        case NumMinus:
            // Alt stays held on the server, so the PrintScreen tap arrives as Alt+PrtSc.
            release(*keys(), held, LeftCtrl, RightCtrl);
            tap(hotKey.strokes, PrintScreen);
            break;
        case NumPlus:
            release(*keys(), held, LeftCtrl, RightCtrl);
            release(hotKey.strokes, held, LeftAlt, RightAlt);
            tap(hotKey.strokes, PrintScreen);
            break;
        default:
            break;
        }
    } else if (alt && !ctrl) {
        switch (scancode) {
        case PageUp:
            tap(*keys(), Tab);
            break;
        case PageDown:
            // Alt is already held, so Shift around the Tab tap gives Alt+Shift+Tab: Shift down,
            // Tab down, Tab up, Shift up.
            keys()->push_back({LeftShift, true});
            tap(hotKey.strokes, Tab);
            hotKey.strokes.push_back({LeftShift, false});
            break;
        case Insert:
            tap(*keys(), Escape);
            break;
        case Home:
            // Alt is released first, so the server sees a plain Ctrl+Esc.
            release(*keys(), held, LeftAlt, RightAlt);
            hotKey.strokes.push_back({LeftCtrl, true});
            tap(hotKey.strokes, Escape);
            hotKey.strokes.push_back({LeftCtrl, false});
            break;
        case Delete:
            tap(*keys(), Space);
            break;
        default:
            break;
        }
    }
    return hotKey;
}

quint32 RdpLockKeysFromX11State(quint32 state)
{
    constexpr quint32 LockMask = 0x02;
    constexpr quint32 Mod2Mask = 0x10;
    constexpr quint32 SyncNumLock = 0x02;
    constexpr quint32 SyncCapsLock = 0x04;
    // For example, state 0x12 (Lock and Mod2) gives 0x04 | 0x02 = 0x06.
    return ((state & LockMask) ? SyncCapsLock : 0) | ((state & Mod2Mask) ? SyncNumLock : 0);
}
