#include "session/RdpThreadPool.h"

#include <atomic>
#include <mutex>

#include <dlfcn.h>

#include <winpr/pool.h>

namespace {

std::mutex poolMutex;
PTP_POOL sharedPool = nullptr; // under poolMutex; lives as long as the process
std::atomic<bool> shared{false};

template <typename Function> Function engineFunction(const char* name)
{
    // The definition after ours in the lookup order: WinPR's own.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

bool RdpThreadPool::Shared()
{
    return shared;
}

// A codec's decoding work waits for the pool to run dry; with one pool that includes other
// sessions' work, which on a machine with few cores would wait for the processor anyway.
extern "C" PTP_POOL winpr_CreateThreadpool(PVOID reserved)
{
    static const auto create = engineFunction<PTP_POOL (*)(PVOID)>("winpr_CreateThreadpool");
    if (!create)
        return nullptr;
    std::lock_guard lock(poolMutex);
    if (!sharedPool)
        sharedPool = create(reserved);
    shared = sharedPool != nullptr;
    return sharedPool;
}

extern "C" VOID winpr_CloseThreadpool(PTP_POOL pool)
{
    static const auto close = engineFunction<VOID (*)(PTP_POOL)>("winpr_CloseThreadpool");
    {
        std::lock_guard lock(poolMutex);
        if (pool == sharedPool)
            return; // the next session takes it again
    }
    if (close && pool)
        close(pool);
}
