// The device clip as a small state machine kept in the device record: a clip
// is sent only when it changes, a rectangle inside the current one is sent on
// top of it, and the last clip path is kept as a copy so that the same path
// is not sent again. Path copies are also made for the image queue.
#include "drw.h"

#include "gst.h"

#include <cstring>

namespace {

// A place for a path copy: the record's heap or global memory.
struct Allocator {
    HANDLE heap;  // null: global memory
    void *Alloc(SIZE_T bytes) const
    {
        return heap ? HeapAlloc(heap, 0, bytes) : GlobalAlloc(GMEM_FIXED, bytes);
    }
    void Free(void *block) const
    {
        if (!block)
            return;
        if (heap)
            HeapFree(heap, 0, block);
        else
            GlobalFree(block);
    }
};

// Bytes a copy of records and points takes; 0 when it leaves 32 bits.
ULONGLONG CopyBytes(ULONGLONG records, ULONGLONG points)
{
    return (2 * records + points) * sizeof(POINTFIX);
}

// Counts the records (with points) and points of a path.
void MeasurePath(PATHOBJ *path, ULONGLONG *records, ULONGLONG *points)
{
    *records = *points = 0;
    PATHOBJ_vEnumStart(path);
    PATHDATA data;
    BOOL more;
    do {
        data = PATHDATA{};
        more = PATHOBJ_bEnum(path, &data);
        if (data.count && data.pptfx) {
            ++*records;
            *points += data.count;
        }
    } while (more);
}

// A copy of the path of the size measured before, or null without memory or
// when the path changed size on the way.
ClipPathRecord *CopyOf(PATHOBJ *path, ULONGLONG records, ULONGLONG points, const Allocator &where)
{
    ULONGLONG bytes = CopyBytes(records, points);
    if (bytes == 0 || bytes > 0xFFFFFFFFull)
        return nullptr;
    auto *copy = static_cast<ClipPathRecord *>(where.Alloc(static_cast<SIZE_T>(bytes)));
    if (!copy)
        return nullptr;
    POINTFIX *next = reinterpret_cast<POINTFIX *>(copy + records);
    ULONGLONG r = 0, p = 0;
    PATHOBJ_vEnumStart(path);
    PATHDATA data;
    BOOL more;
    do {
        data = PATHDATA{};
        more = PATHOBJ_bEnum(path, &data);
        if (!data.count || !data.pptfx)
            continue;
        if (r == records || p + data.count > points)
            break;
        copy[r].flags = data.flags;
        copy[r].count = data.count;
        copy[r].points = next;
        std::memcpy(next, data.pptfx, data.count * sizeof(POINTFIX));
        next += data.count;
        p += data.count;
        ++r;
    } while (more);
    if (r != records || p != points || more) {
        where.Free(copy);
        return nullptr;
    }
    return copy;
}

// A copy of a copy, its point pointers rebased to the new block.
ClipPathRecord *CopyOfCopy(const ClipPathCopy *from, const Allocator &where)
{
    if (!from->copy || from->bytes < from->records * 2ull * sizeof(POINTFIX))
        return nullptr;
    auto *copy = static_cast<ClipPathRecord *>(where.Alloc(from->bytes));
    if (!copy)
        return nullptr;
    std::memcpy(copy, from->copy, from->bytes);
    const BYTE *oldBase = reinterpret_cast<const BYTE *>(from->copy);
    BYTE *newBase = reinterpret_cast<BYTE *>(copy);
    for (DWORD i = 0; i < from->records; ++i)
        copy[i].points = reinterpret_cast<POINTFIX *>(newBase + (reinterpret_cast<const BYTE *>(from->copy[i].points) -
                                                                  oldBase));
    return copy;
}

// True when two copies of the same size and count hold the same records and points.
bool SameCopies(const ClipPathRecord *a, const ClipPathRecord *b, DWORD records)
{
    for (DWORD i = 0; i < records; ++i) {
        if (a[i].flags != b[i].flags || a[i].count != b[i].count)
            return false;
        if (std::memcmp(a[i].points, b[i].points, a[i].count * sizeof(POINTFIX)) != 0)
            return false;
    }
    return true;
}

void FreeCache(Pdev *pdev)
{
    Allocator{pdev->heap}.Free(pdev->clipPath);
    pdev->clipPath = nullptr;
    pdev->clipPathBytes = pdev->clipPathRecords = 0;
}

void KeepCache(Pdev *pdev, ClipPathRecord *copy, DWORD bytes, DWORD records)
{
    FreeCache(pdev);
    pdev->clipPath = copy;
    pdev->clipPathBytes = bytes;
    pdev->clipPathRecords = records;
}

// Sends the clip reset; on failure the state stays what the device holds.
bool ResetClip(Pdev *pdev)
{
    if (gst_InitClip(pdev->commandLayer) != 0)
        return false;
    pdev->clipState = DRW_CLIP_NONE;
    return true;
}

bool Inside(const RECTL &inner, const RECTL &outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

RECTL Ordered(const RECTL &r)
{
    RECTL o;
    o.left = r.left < r.right ? r.left : r.right;
    o.right = r.left < r.right ? r.right : r.left;
    o.top = r.top < r.bottom ? r.top : r.bottom;
    o.bottom = r.top < r.bottom ? r.bottom : r.top;
    return o;
}

// No clip: removes the device clip when one may be set.
BOOL NoClip(Pdev *pdev)
{
    if (pdev->clipState != DRW_CLIP_NONE && !ResetClip(pdev))
        return FALSE;
    return TRUE;
}

BOOL RectangleClip(Pdev *pdev, const RECTL &bounds, const RECTL *drawing)
{
    RECTL r = Ordered(bounds);
    if (drawing && Inside(Ordered(*drawing), r))
        return NoClip(pdev);
    if (pdev->clipState == DRW_CLIP_RECT) {
        RECTL cached{pdev->clipRect[0], pdev->clipRect[1], pdev->clipRect[2], pdev->clipRect[3]};
        if (r.left == cached.left && r.top == cached.top && r.right == cached.right && r.bottom == cached.bottom)
            return TRUE;
        // A smaller rectangle cuts the one the device holds; a larger one needs a reset first.
        if (!Inside(r, cached) && !ResetClip(pdev))
            return FALSE;
    } else if (pdev->clipState == DRW_CLIP_PATH) {
        if (!ResetClip(pdev))
            return FALSE;
    }
    if (gst_SetRectClip(pdev->commandLayer, r.left, r.top, r.right, r.bottom) != 0)
        return FALSE;
    pdev->clipRect[0] = r.left;
    pdev->clipRect[1] = r.top;
    pdev->clipRect[2] = r.right;
    pdev->clipRect[3] = r.bottom;
    pdev->clipState = DRW_CLIP_RECT;
    return TRUE;
}

BOOL PathClip(Pdev *pdev, PATHOBJ *path, const ClipPathCopy *captured)
{
    INT compared = drw_CompareClipPath(pdev, path, captured);
    if (compared == DRW_CLIP_SAME)
        return TRUE;
    if (compared != DRW_CLIP_CACHED && compared != DRW_CLIP_NOT_CACHED)
        return FALSE;
    if (pdev->clipState != DRW_CLIP_NONE && !ResetClip(pdev))
        return FALSE;
    BOOL sent;
    if (compared == DRW_CLIP_CACHED) {
        ClipPathCopy cached{pdev->clipPath, pdev->clipPathBytes, pdev->clipPathRecords};
        sent = drw_SendPath(pdev, nullptr, &cached);
    } else {
        sent = captured ? drw_SendPath(pdev, nullptr, captured) : drw_SendPath(pdev, path, nullptr);
    }
    if (!sent || gst_SetDrawMode(pdev->commandLayer, 2) != 0 || gst_ClipPath(pdev->commandLayer) != 0)
        return FALSE;
    pdev->clipState = DRW_CLIP_PATH;
    return TRUE;
}

}  // namespace

void drw_ResetClipState(Pdev *pdev)
{
    if (!pdev)
        return;
    pdev->clipState = DRW_CLIP_RESET_PENDING;
    std::memset(pdev->clipRect, 0, sizeof(pdev->clipRect));
    FreeCache(pdev);
}

BOOL drw_SetClip(Pdev *pdev, CLIPOBJ *clip, const RECTL *bounds)
{
    return drw_UpdateClip(pdev, clip, nullptr, bounds, nullptr);
}

BOOL drw_UpdateClip(Pdev *pdev, CLIPOBJ *clip, PATHOBJ *path, const RECTL *bounds, const ClipPathCopy *captured)
{
    if (!pdev || !pdev->commandLayer)
        return FALSE;
    if (pdev->clipState == DRW_CLIP_RESET_PENDING && !ResetClip(pdev))
        return FALSE;
    if (!clip)
        return NoClip(pdev);
    switch (clip->iDComplexity) {
    case DC_TRIVIAL:
        return NoClip(pdev);
    case DC_RECT:
        return RectangleClip(pdev, clip->rclBounds, bounds);
    case DC_COMPLEX: {
        PATHOBJ *own = nullptr;
        if (!captured && !path) {
            own = CLIPOBJ_ppoGetPath(clip);
            if (!own)
                return FALSE;
            path = own;
        }
        BOOL r = PathClip(pdev, path, captured);
        if (own)
            EngDeletePath(own);
        return r;
    }
    default:
        return FALSE;
    }
}

INT drw_CompareClipPath(Pdev *pdev, PATHOBJ *path, const ClipPathCopy *captured)
{
    if (!pdev || (!path && !captured))
        return DRW_CLIP_ERROR;
    Allocator heap{pdev->heap};
    if (captured) {
        if (pdev->clipState == DRW_CLIP_PATH && pdev->clipPath && captured->copy &&
            captured->bytes == pdev->clipPathBytes && captured->records == pdev->clipPathRecords &&
            SameCopies(captured->copy, pdev->clipPath, captured->records))
            return DRW_CLIP_SAME;
        ClipPathRecord *copy = CopyOfCopy(captured, heap);
        if (!copy) {
            FreeCache(pdev);
            return DRW_CLIP_NOT_CACHED;
        }
        KeepCache(pdev, copy, captured->bytes, captured->records);
        return DRW_CLIP_CACHED;
    }
    ULONGLONG records, points;
    MeasurePath(path, &records, &points);
    ULONGLONG bytes = CopyBytes(records, points);
    if (bytes == 0)
        return DRW_CLIP_ERROR;
    ClipPathRecord *copy = CopyOf(path, records, points, heap);
    if (!copy) {
        FreeCache(pdev);
        return DRW_CLIP_NOT_CACHED;
    }
    if (pdev->clipState == DRW_CLIP_PATH && pdev->clipPath && bytes == pdev->clipPathBytes &&
        records == pdev->clipPathRecords && SameCopies(copy, pdev->clipPath, static_cast<DWORD>(records))) {
        heap.Free(copy);
        return DRW_CLIP_SAME;
    }
    KeepCache(pdev, copy, static_cast<DWORD>(bytes), static_cast<DWORD>(records));
    return DRW_CLIP_CACHED;
}

INT drw_CopyPath(PATHOBJ *path, ClipPathRecord **copy, DWORD *records, DWORD *bytes)
{
    if (!path || !copy || !records || !bytes)
        return DRW_COPY_BAD_ARGUMENT;
    *copy = nullptr;
    *records = *bytes = 0;
    ULONGLONG recordCount, points;
    MeasurePath(path, &recordCount, &points);
    if (recordCount == 0)
        return DRW_COPY_EMPTY;
    ClipPathRecord *made = CopyOf(path, recordCount, points, Allocator{nullptr});
    if (!made)
        return DRW_COPY_NO_MEMORY;
    *copy = made;
    *records = static_cast<DWORD>(recordCount);
    *bytes = static_cast<DWORD>(CopyBytes(recordCount, points));
    return DRW_COPY_DONE;
}
