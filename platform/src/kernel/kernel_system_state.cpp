// In-process state of this area that tests put back with plt_ResetForTest.
#include "plt/root.h"
#include "plt/system.h"

// Identity, version and locale are read from the settings at every call; only
// the calling thread's locale is kept in the process.
void plt_ResetSystemState()
{
    plt_ResetThreadLocale();
}
