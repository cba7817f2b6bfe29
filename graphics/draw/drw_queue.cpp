// The job's image queue as the command layer's image spool makes it: an
// empty queue, and its freeing with the job.
#include "drw.h"

INT drw_NewImageQueue(ImageQueue **queue)
{
    if (!queue)
        return -2;
    *queue = static_cast<ImageQueue *>(GlobalAlloc(GPTR, sizeof(ImageQueue)));
    return *queue ? 0 : -2;
}

void drw_FreeImageQueue(ImageQueue **slot)
{
    if (!slot || !*slot)
        return;
    GlobalFree(*slot);
    *slot = nullptr;
}
