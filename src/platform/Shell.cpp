/*
 * Returns the Shell given to setShell, else one shared static DesktopShell.
 */
#include "platform/Shell.h"

#include "platform/DesktopShell.h"

namespace {
Shell* g_shell = nullptr;
}

Shell& shell()
{
    if (!g_shell) {
        static DesktopShell fallback;
        return fallback;
    }
    return *g_shell;
}

void setShell(Shell* s)
{
    g_shell = s;
}
