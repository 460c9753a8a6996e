/*
 * Returns the Prompts given to setPrompts, else one shared static QtPrompts.
 */
#include "platform/Prompts.h"

#include "platform/QtPrompts.h"

namespace {
Prompts* g_prompts = nullptr;
}

Prompts& prompts()
{
    if (!g_prompts) {
        static QtPrompts fallback;
        return fallback;
    }
    return *g_prompts;
}

void setPrompts(Prompts* p)
{
    g_prompts = p;
}
