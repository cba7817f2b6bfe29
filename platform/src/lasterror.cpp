// The per-thread last-error value.
#include "windows.h"

namespace {
// Each thread starts at 0 and sees only its own value.
thread_local DWORD t_lastError = 0;
}

DWORD WINAPI GetLastError()
{
    return t_lastError;
}

void WINAPI SetLastError(DWORD code)
{
    t_lastError = code;
}
