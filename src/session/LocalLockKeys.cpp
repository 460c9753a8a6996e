#include "session/LocalLockKeys.h"

#include <QGuiApplication>

#include <dlfcn.h>

std::optional<quint32> LocalLockKeys()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return std::nullopt;
    // libX11 is already loaded by Qt's X11 platform; borrow its XKB call instead of linking it.
    using GetIndicatorState = int (*)(void* display, unsigned device, unsigned* state);
    static const auto getIndicatorState = [] {
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return library ? reinterpret_cast<GetIndicatorState>(dlsym(library, "XkbGetIndicatorState"))
                       : nullptr;
    }();
    constexpr unsigned UseCoreKeyboard = 0x0100;
    unsigned state = 0;
    if (!getIndicatorState || getIndicatorState(x11->display(), UseCoreKeyboard, &state) != 0)
        return std::nullopt;
    // Indicators 0, 1 and 2 are Caps, Num and Scroll Lock; the flags are Scroll 1, Num 2, Caps 4.
    return ((state & 1) ? 0x04u : 0u) | ((state & 2) ? 0x02u : 0u) | ((state & 4) ? 0x01u : 0u);
}
