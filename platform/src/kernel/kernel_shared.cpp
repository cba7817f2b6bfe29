// The process-wide kernel record shared by every copy of the platform library.
#include "kernel_internal.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const unsigned kMagic = 0x4b524e4cu; // "KRNL"
const char kEnvName[] = "BRENNA_PLT_KERNEL";

KernelShared *g_shared = nullptr;

// Finds the record another copy published for this process, or makes and publishes one.
KernelShared *Attach()
{
    const char *text = std::getenv(kEnvName);
    if (text) {
        long long pid = 0;
        unsigned long long address = 0;
        if (std::sscanf(text, "%lld:%llx", &pid, &address) == 2 && pid == (long long)getpid() && address) {
            auto *found = reinterpret_cast<KernelShared *>(address);
            if (found->magic == kMagic && found->recordSize == sizeof(KernelShared))
                return found;
        }
    }
    auto *made = new KernelShared();
    made->magic = kMagic;
    made->recordSize = sizeof(KernelShared);
    pthread_key_create(&made->lastError, nullptr);
    made->processHeap = new KernelHeap{true, 0, 0, {}};
    made->heaps.insert(made->processHeap);
    char value[64];
    std::snprintf(value, sizeof value, "%lld:%llx", (long long)getpid(),
                  (unsigned long long)reinterpret_cast<uintptr_t>(made));
    setenv(kEnvName, value, 1);
    return made;
}

// Attach while the library loads: the loader runs this under its own lock, so
// two copies never make the record at once.
struct AttachAtLoad {
    AttachAtLoad() { kernel_Shared(); }
} g_attachAtLoad;

} // namespace

KernelShared &kernel_Shared()
{
    if (!g_shared)
        g_shared = Attach();
    return *g_shared;
}
