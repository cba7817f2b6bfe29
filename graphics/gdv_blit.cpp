// The argument checks in front of the blit and path bodies: a failed check
// sets ERROR_INVALID_PARAMETER and answers FALSE.
#include "gdv_body.h"

#include "draw/drw.h"

namespace {

// ROP4 of a plain source copy.
const ROP4 kSourceCopy = 0xCCCC;
// Colour that erases to white.
const ULONG kWhite = 0xFFFFFFFF;

// Callers return its result directly, so the last error and the FALSE answer are set together and
// no drawing call is reached after a failed check.
BOOL Refuse()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // namespace

// Only a bitmap source going to a device surface reaches drw_BitBlt. The clip and the translation
// are handed on as they come, null included.
BOOL gdv_CopyBits(SURFOBJ *target, SURFOBJ *source, CLIPOBJ *clip, XLATEOBJ *xlate, RECTL *targetRect,
                  POINTL *sourcePoint)
{
    // The source is required here because its type is read next, unlike in the other blits, which
    // take a null source.
    if (!target || !source || !targetRect)
        return Refuse();
    // A device surface holds no bits to copy from: the destination becomes white.
    if (source->iType != STYPE_BITMAP)
        return EngEraseSurface(target, targetRect, kWhite);
    // This test comes after the source test, so a non-bitmap source erases the rectangle whatever
    // kind of surface the target is.
    if (target->iType != STYPE_DEVICE)
        return Refuse();
    // A copy does not scale, so the source rectangle has the target's size; where reading starts
    // is told by sourcePoint. A target of (100,50)-(300,150) gives a 200 x 100 source rectangle
    // with the same coordinates.
    RECTL sourceRect = *targetRect;
    return drw_BitBlt(target, source, nullptr, clip, xlate, targetRect, &sourceRect, sourcePoint, nullptr, nullptr,
                      nullptr, kSourceCopy, DRW_BLT_COPY, nullptr, 0);
}

// A stretch without a raster operation or brush: it goes on as a plain source copy, and the
// halftone origin is dropped.
BOOL gdv_StretchBlt(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate,
                    COLORADJUSTMENT *adjust, POINTL *halftoneOrigin, RECTL *targetRect, RECTL *sourceRect,
                    POINTL *maskPoint, ULONG mode)
{
    (void)halftoneOrigin;
    // sourceRect is dereferenced just below, so it must be present before the corner is built.
    if (!target || !sourceRect)
        return Refuse();
    // drw_BitBlt takes a source point beside the source rectangle; for a stretch it is the
    // rectangle's left and top, so (10,20)-(110,70) gives (10,20).
    POINTL corner{sourceRect->left, sourceRect->top};
    return drw_BitBlt(target, source, mask, clip, xlate, targetRect, sourceRect, &corner, maskPoint, nullptr, nullptr,
                      kSourceCopy, DRW_BLT_STRETCH, adjust, mode);
}

// The source may be null, since a raster operation such as a pattern fill (0xF0F0) reads none.
BOOL gdv_BitBlt(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate, RECTL *targetRect,
                POINTL *sourcePoint, POINTL *maskPoint, BRUSHOBJ *brush, POINTL *brushOrigin, ROP4 rop4)
{
    if (!target || !targetRect)
        return Refuse();
    RECTL sourceRect = *targetRect;
    return drw_BitBlt(target, source, mask, clip, xlate, targetRect, &sourceRect, sourcePoint, maskPoint, brush,
                      brushOrigin, rop4, DRW_BLT_BITBLT, nullptr, 0);
}

// The form with a brush and a raster operation. The halftone origin travels in the argument that
// carries the brush origin in gdv_BitBlt.
BOOL gdv_StretchBltRop(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate,
                       COLORADJUSTMENT *adjust, POINTL *halftoneOrigin, RECTL *targetRect, RECTL *sourceRect,
                       POINTL *maskPoint, ULONG mode, BRUSHOBJ *brush, DWORD rop4)
{
    if (!target || !sourceRect)
        return Refuse();
    POINTL corner{sourceRect->left, sourceRect->top};
    return drw_BitBlt(target, source, mask, clip, xlate, targetRect, sourceRect, &corner, maskPoint, brush,
                      halftoneOrigin, rop4, DRW_BLT_STRETCH_ROP, adjust, mode);
}

BOOL gdv_StrokePath(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *brush,
                    POINTL *brushOrigin, LINEATTRS *line, MIX mix)
{
    // A geometric line has its width in world units and needs the transform to reach device units;
    // a cosmetic line may come with a null xform. The line test stands before the flag test
    // because line->fl is read there.
    if (!so || !path || !line || ((line->fl & LA_GEOMETRIC) && !xform))
        return Refuse();
    return drw_DrawPath(so, path, clip, xform, brush, line, nullptr, brushOrigin, mix, 0, DRW_PATH_STROKE);
}

BOOL gdv_FillPath(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, BRUSHOBJ *brush, POINTL *brushOrigin, MIX mix,
                  FLONG options)
{
    if (!so || !path)
        return Refuse();
    // The transform, stroke brush and line are null, and the brush goes in the fill position,
    // after the line. DRW_PATH_FILL tells the shared path body which half is wanted.
    return drw_DrawPath(so, path, clip, nullptr, nullptr, nullptr, brush, brushOrigin, mix, options, DRW_PATH_FILL);
}

BOOL gdv_StrokeAndFillPath(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *stroke,
                           LINEATTRS *line, BRUSHOBJ *fill, POINTL *brushOrigin, MIX mixFill, FLONG options)
{
    // The same conditions as for a stroke alone, since the outline is drawn too; neither brush is
    // checked here.
    if (!so || !path || !line || ((line->fl & LA_GEOMETRIC) && !xform))
        return Refuse();
    // One call carries both brushes, with a single mix and brush origin serving the outline and
    // the interior.
    return drw_DrawPath(so, path, clip, xform, stroke, line, fill, brushOrigin, mixFill, options, DRW_PATH_BOTH);
}
