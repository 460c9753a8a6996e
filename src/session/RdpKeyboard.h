#pragma once

#include <QSet>
#include <QtGlobal>
#include <vector>

// Keys of the session widget: local key codes to RDP scancodes, and the local hot keys that stand
// in for key combinations the local desktop keeps for itself. Pure functions.

// RDP scancodes; 0x100 (KBDEXT) marks an extended key.
namespace RdpScancode {
constexpr quint16 Escape = 0x01;
constexpr quint16 Tab = 0x0F;
constexpr quint16 LeftCtrl = 0x1D;
constexpr quint16 RightCtrl = 0x11D;
constexpr quint16 LeftShift = 0x2A;
constexpr quint16 LeftAlt = 0x38;
constexpr quint16 RightAlt = 0x138;
constexpr quint16 Space = 0x39;
constexpr quint16 NumMinus = 0x4A;
constexpr quint16 NumPlus = 0x4E;
constexpr quint16 PrintScreen = 0x137;
constexpr quint16 Pause = 0x146; // sent as the special pause sequence, never as a plain key
constexpr quint16 Home = 0x147;
constexpr quint16 PageUp = 0x149;
constexpr quint16 Left = 0x14B;
constexpr quint16 Right = 0x14D;
constexpr quint16 End = 0x14F;
constexpr quint16 PageDown = 0x151;
constexpr quint16 Insert = 0x152;
constexpr quint16 Delete = 0x153;
} // namespace RdpScancode

// The scancode of a key from its xkb keycode (QKeyEvent::nativeScanCode on X11 and Wayland);
// 0 when the key has none.
quint16 RdpScancodeFromKeycode(quint32 xkbKeycode);

struct RdpKeyStroke
{
    quint16 scancode;
    bool down;
    bool operator==(const RdpKeyStroke&) const = default;
};

// What a key press does in the session, given the keys the server currently sees held down.
struct RdpHotKey
{
    enum class Kind
    {
        None,
        Keys,
        ToggleFullScreen,
        FocusPrevious,
        FocusNext
    };
    Kind kind = Kind::None;
    std::vector<RdpKeyStroke> strokes; // for Keys: sent in place of the pressed key
};

// The session's hot keys: Ctrl+Alt+Pause full screen, Ctrl+Alt+End Ctrl+Alt+Del, Alt+PgUp Alt+Tab,
// Alt+PgDn Alt+Shift+Tab, Alt+Insert Alt+Esc, Alt+Home the Start menu (Ctrl+Esc), Alt+Del Alt+Space,
// Ctrl+Alt+Num- Alt+PrtSc, Ctrl+Alt+Num+ PrtSc, Ctrl+Alt+Left/Right focus out of the session.
RdpHotKey RdpHotKeyFor(quint16 scancode, const QSet<quint16>& held);

// The lock-key flags of a synchronize event from an X11 modifier state (QKeyEvent::nativeModifiers):
// Lock is Caps Lock, Mod2 is Num Lock.
quint32 RdpLockKeysFromX11State(quint32 state);
