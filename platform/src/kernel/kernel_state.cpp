// In-process state of this area that tests put back with plt_ResetForTest.
#include "kernel_internal.h"
#include "plt/root.h"

// Cancels pending allocation failures and clears the calling thread's last
// error. Live blocks stay: they belong to their owners, and the live counts
// keep describing them.
void plt_ResetKernelState()
{
    KernelShared &s = kernel_Shared();
    {
        std::lock_guard<std::mutex> lock(s.lock);
        for (unsigned &n : s.failIn)
            n = 0;
    }
    SetLastError(0);
}
