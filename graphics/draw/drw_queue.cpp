// The job's image queue: a doubly linked list of held images in zero-filled
// global memory, each with its placement, its image header and its bits in
// movable global memory, and the colour engine's series record. Made with the
// command layer's image spool at job start and freed with it at job end.
#include "drw.h"

#include <cstring>

// The zero fill makes a fresh queue a valid empty one: both ends null and a count of 0. A null
// place and a failed allocation both answer -2.
INT drw_NewImageQueue(ImageQueue **queue)
{
    if (!queue)
        return -2;
    *queue = static_cast<ImageQueue *>(GlobalAlloc(GPTR, sizeof(ImageQueue)));
    return *queue ? 0 : -2;
}

// The new entry goes on the tail and belongs to the queue. It is zero-filled, so its next link,
// bits handle and locked pointer start null for the caller to fill in.
QueuedImage *drw_AppendQueuedImage(ImageQueue *queue)
{
    if (!queue)
        return nullptr;
    auto *entry = static_cast<QueuedImage *>(GlobalAlloc(GPTR, sizeof(QueuedImage)));
    if (!entry)
        return nullptr;
    entry->previous = queue->last;
    if (queue->last)
        queue->last->next = entry;
    else
        queue->first = entry;
    queue->last = entry;
    queue->count++;
    return entry;
}

// The flags take effect only at exactly 1; with another value the clip path or the bits handle
// outlives the entry, and whoever took a copy must free it. An empty queue answers 0, an entry in
// the middle -1 with nothing changed.
INT drw_RemoveQueuedImage(ImageQueue *queue, QueuedImage *entry, INT freeBits, INT freeClipPath)
{
    if (!queue || !entry)
        return -1;
    if (!queue->first)
        return 0;
    // Only the ends of the queue are taken out.
    if (entry == queue->first) {
        queue->first = entry->next;
        if (queue->first)
            queue->first->previous = nullptr;
        else
            queue->last = nullptr;
    } else if (entry == queue->last) {
        // The entry is the last but not the first here, so its previous link cannot be null.
        queue->last = entry->previous;
        queue->last->next = nullptr;
    } else {
        return -1;
    }
    queue->count--;
    if (freeClipPath == 1 && entry->placement.clipPath)
        GlobalFree(entry->placement.clipPath);
    if (freeBits == 1 && entry->bits) {
        // A non-null locked pointer means the one lock of drw_LockQueuedBits is still held, and it
        // is given back before the block is freed.
        if (entry->lockedBits)
            GlobalUnlock(entry->bits);
        GlobalFree(entry->bits);
    }
    GlobalFree(entry);
    return 0;
}

INT drw_PeekQueuedImage(ImageQueue *queue, INT first, QueuedImage **entry)
{
    if (!queue || !entry)
        return -1;
    *entry = first ? queue->first : queue->last;
    return *entry ? 0 : 1;
}

INT drw_NextQueuedImage(ImageQueue *queue, QueuedImage *entry, QueuedImage **next)
{
    if (!queue || !entry || !next)
        return -1;
    *next = entry->next;
    return *next ? 0 : 1;
}

// The copy is shallow: its clipPath is the same handle the entry holds, and it dangles once the
// entry is removed with freeClipPath 1.
INT drw_GetPlacement(const QueuedImage *entry, ImagePlacement *placement)
{
    if (!entry || !placement)
        return -1;
    *placement = entry->placement;
    return 0;
}

INT drw_SetPlacement(QueuedImage *entry, const ImagePlacement *placement)
{
    if (!entry || !placement)
        return -1;
    entry->placement = *placement;
    return 0;
}

INT drw_GetImageHeader(const QueuedImage *entry, ImageHeader *header)
{
    if (!entry || !header)
        return -1;
    std::memcpy(header, &entry->header, sizeof *header);
    return 0;
}

INT drw_SetImageHeader(QueuedImage *entry, const ImageHeader *header)
{
    if (!entry || !header)
        return -1;
    std::memcpy(&entry->header, header, sizeof *header);
    return 0;
}

// The pointer is kept in the entry, so repeated calls share a single global lock and need a single
// unlock.
INT drw_LockQueuedBits(QueuedImage *entry, BYTE **pointer, HGLOBAL *handle)
{
    if (!entry || !pointer || !entry->bits)
        return -1;
    if (!entry->lockedBits) {
        entry->lockedBits = static_cast<BYTE *>(GlobalLock(entry->bits));
        if (!entry->lockedBits)
            return -1;
    }
    *pointer = entry->lockedBits;
    if (handle)
        *handle = entry->bits;
    return 0;
}

INT drw_AttachQueuedBits(QueuedImage *entry, BYTE *lockedPointer, HGLOBAL handle)
{
    if (!entry || !handle)
        return -1;
    // A different handle is refused while the entry has bits, since overwriting the old handle
    // would leak it. Attaching the same handle again is allowed.
    if (entry->bits && entry->bits != handle)
        return -1;
    // Held bits stay unlocked until they are read.
    if (lockedPointer || entry->lockedBits)
        GlobalUnlock(handle);
    entry->bits = handle;
    entry->lockedBits = nullptr;
    return 0;
}

INT drw_GetSeriesRecord(const ImageQueue *queue, ImageSeries *series)
{
    if (!queue || !series)
        return -1;
    *series = queue->series;
    return 0;
}

INT drw_SetSeriesRecord(ImageQueue *queue, const ImageSeries *series)
{
    if (!queue || !series)
        return -1;
    queue->series = *series;
    return 0;
}

// Taking the head each time always meets the rule that only ends are removed. Stopping at a
// failure keeps the loop from spinning on an entry that stays.
INT drw_DrainImageQueue(ImageQueue *queue)
{
    if (!queue)
        return -1;
    while (queue->first)
        if (drw_RemoveQueuedImage(queue, queue->first, 1, 1) != 0)
            return -1;
    return 0;
}

// The entries can be reached only through the queue, so they are freed before it. The cleared slot
// makes a second call do nothing.
void drw_FreeImageQueue(ImageQueue **slot)
{
    if (!slot || !*slot)
        return;
    drw_DrainImageQueue(*slot);
    GlobalFree(*slot);
    *slot = nullptr;
}
