// In-process state of this area that tests put back with plt_ResetForTest.
#include "plt/clock.h"
#include "plt/root.h"

// The clock goes back to the mode of the system setting "clock". Threads and
// objects still alive stay as they are: they belong to their handles.
void plt_ResetSyncState()
{
    plt_ResetClock();
}
