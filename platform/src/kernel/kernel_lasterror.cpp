// The per-thread last error. It lives in a thread key of the shared kernel
// record, so that a value one module sets is what another module reads, as
// with the one last error of a Windows thread.
#include "kernel_internal.h"

DWORD WINAPI GetLastError()
{
    return (DWORD)reinterpret_cast<uintptr_t>(pthread_getspecific(kernel_Shared().lastError));
}

void WINAPI SetLastError(DWORD code)
{
    pthread_setspecific(kernel_Shared().lastError, reinterpret_cast<void *>((uintptr_t)code));
}
