// Settings sessions: the three copies of a sheet's or sub-dialog's settings,
// the control data lists and bindings, and the window's way to its session.
#include "engine/pge.h"

// Frees a block the core or the engine allocated when it is not null.
void pge_FreeMemory(void *block)
{
    if (block)
        GlobalFree(block);
}
