// The text body: record and failed-job checks and the flush of held images;
// nothing is drawn yet. Blits are drawn by drw_blit.cpp, paths and the clip by
// drw_path.cpp and drw_clip.cpp.
#include "drw.h"

namespace {

// The record behind a surface, or null when it is not a valid one.
Pdev *RecordOf(SURFOBJ *surface)
{
    Pdev *pdev = surface ? reinterpret_cast<Pdev *>(surface->dhpdev) : nullptr;
    return gdv_IsValidPdev(pdev) ? pdev : nullptr;
}

// TRUE when the record may draw: valid and its job not failed.
BOOL MayDraw(SURFOBJ *surface)
{
    Pdev *pdev = RecordOf(surface);
    if (!pdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return (pdev->flags & PDEV_JOB_FAILED) ? FALSE : TRUE;
}

} // namespace

BOOL drw_TextOut(SURFOBJ *surface, STROBJ *, FONTOBJ *, CLIPOBJ *, RECTL *, RECTL *, BRUSHOBJ *, BRUSHOBJ *,
                 POINTL *, MIX)
{
    if (!MayDraw(surface))
        return FALSE;
    // Held images go out before anything drawn after them.
    return drw_FlushImageQueue(RecordOf(surface), 1) == 0 ? TRUE : FALSE;
}

