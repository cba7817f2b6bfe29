// The common bit-block transfer behind the copy, stretch, bit-block and
// stretch-with-ROP entry points: the ROP4 sorted into classes (the engine's,
// black or white fills, the destination unchanged, brush fills, nothing to
// draw, and images), fills of the destination rectangle, and the image
// operation that sends a source as a device image or an image mask.
#include "drw.h"

#include "clr.h"
#include "gst.h"
#include "job/job_services.h"
#include "trc.h"

namespace {

// Turns a blit request into device layer commands or hands it to the engine. drw_BitBlt checks the
// target, derives the source size, opens the page and lets drw_RopClass pick the route. Engine
// calls, unchanged destinations and fills flush the image queue first; fills then go through
// ClipForFill and FillRectangle. Images pass an identity check and go to drw_DrawImageOp, which
// sets ROP, brush and clip before sending. Clips and fills use the rectangle with its edges put in
// order, while the image matrix uses the caller's own edges, so mirroring survives.
RECTL Normalised(const RECTL &r)
{
    return RECTL{r.left < r.right ? r.left : r.right, r.top < r.bottom ? r.top : r.bottom,
                 r.left < r.right ? r.right : r.left, r.top < r.bottom ? r.bottom : r.top};
}

// Fills the rectangle with the fill set up before: draw mode 2 and the rectangle.
BOOL FillRectangle(Pdev *pdev, const RECTL &r)
{
    CommandLayer *layer = pdev->commandLayer;
    // The gst calls return 0 on success, so a refused draw mode stops the rectangle from being
    // sent.
    return gst_SetDrawMode(layer, 2) == 0 && gst_DrawRectangle(layer, r.left, r.top, r.right, r.bottom) == 0 ? TRUE
                                                                                                              : FALSE;
}

// The clip of a fill: a one-rectangle clip that the rectangle (of the source's
// size) reaches outside is applied by cutting the rectangle instead. FALSE
// when the clip cannot be set; *empty when nothing is left to fill.
BOOL ClipForFill(Pdev *pdev, CLIPOBJ *clip, LONGLONG sourceWidth, LONGLONG sourceHeight, RECTL *r, bool *empty)
{
    *empty = false;
    // The sizes are compared with their signs. A mirrored copy from 100 to 0 has a source width of
    // -100 but an ordered width of 100, so it takes the ordinary clip path below.
    if (clip && clip->iDComplexity == DC_RECT && sourceWidth == static_cast<LONGLONG>(r->right) - r->left &&
        sourceHeight == static_cast<LONGLONG>(r->bottom) - r->top) {
        RECTL c = Normalised(clip->rclBounds);
        if (r->left < c.left || r->top < c.top || r->right > c.right || r->bottom > c.bottom) {
            // The device clip is removed first, because the cut edges now do its work and an older
            // clip could cut them further. With edges 0 to 100, a clip of 20 to 50 leaves 20 to
            // 50; a clip of 200 to 300 leaves 200 to 100, which counts as empty.
            if (!drw_SetClip(pdev, nullptr, nullptr))
                return FALSE;
            r->left = r->left > c.left ? r->left : c.left;
            r->top = r->top > c.top ? r->top : c.top;
            r->right = r->right < c.right ? r->right : c.right;
            r->bottom = r->bottom < c.bottom ? r->bottom : c.bottom;
            *empty = r->left >= r->right || r->top >= r->bottom;
            return TRUE;
        }
    }
    return drw_SetClip(pdev, clip, r);
}

}  // namespace

// Sorts by value alone and draws nothing. The low byte is the ROP3 where the mask is 1, the high
// byte where it is 0, so equal bytes make the mask irrelevant.
INT drw_RopClass(ROP4 rop4, BOOL hasMask, BOOL hasBrush)
{
    BYTE high = static_cast<BYTE>(rop4 >> 8), low = static_cast<BYTE>(rop4);
    switch (rop4) {
    case 0x0000:
    case 0xFFFF: return DRW_ROP_FILL_BLACK_WHITE;
    case 0xAAAA: return DRW_ROP_DESTINATION;
    // Without a mask only the low byte 0xF0, a plain brush copy, applies.
    case 0xAAF0: return hasMask ? DRW_ROP_ENGINE : DRW_ROP_BRUSH;
    case 0xCCAA: return !hasMask && hasBrush ? DRW_ROP_NOTHING : DRW_ROP_IMAGE;
    // A ROP3 whose two hex digits are each 0, 5, A or F does not depend on the source: 0x5A is
    // brush XOR destination. Such codes can be filled without reading an image.
    case 0x0505: case 0x0A0A: case 0x0F0F: case 0x5050: case 0x5555: case 0x5A5A: case 0x5F5F:
    case 0xA0A0: case 0xA5A5: case 0xAFAF: case 0xF0F0: case 0xF5F5: case 0xFAFA: return DRW_ROP_BRUSH;
    // 0x8888 has equal bytes and becomes an image; 0xCCF0 mixes two ROP3s and goes to the engine.
    default: return high != low ? DRW_ROP_ENGINE : DRW_ROP_IMAGE;
    }
}

// Returns 1 when the image was sent or nothing was left to draw, 0 on failure. The destination may
// be mirrored; normalised must be the same rectangle with ordered edges, as it is used for the
// clip.
INT drw_DrawImageOp(Pdev *pdev, CLIPOBJ *clip, SURFOBJ *source, SURFOBJ *mask, LONG width, LONG height,
                    const POINTL *sourcePoint, const POINTL *maskPoint, const RECTL *destination,
                    const RECTL *normalised, XLATEOBJ *xlate, BRUSHOBJ *brush, const POINTL *brushOrigin, INT ropKind,
                    DWORD ropValue)
{
    if (!pdev || !pdev->commandLayer || !destination || !normalised || !source)
        return 0;
    // Without a colour translation only 24-bit sources are accepted.
    if (!xlate && drw_SurfaceBitsPerPixel(source) != 24)
        return 0;
    // The source rectangle within the source surface.
    LONGLONG sx = sourcePoint ? sourcePoint->x : 0, sy = sourcePoint ? sourcePoint->y : 0;
    // Crops the source to its surface in 64 bits, so the sums cannot overflow. A width of 100 at x
    // = -10 becomes 90 at x = 0; on a surface 60 wide it then becomes 60.
    LONGLONG w = width, h = height;
    if (sx < 0)
        w += sx, sx = 0;
    if (sy < 0)
        h += sy, sy = 0;
    if (w > source->sizlBitmap.cx - sx)
        w = source->sizlBitmap.cx - sx;
    if (h > source->sizlBitmap.cy - sy)
        h = source->sizlBitmap.cy - sy;
    // The sign is kept: a negative extent means a mirrored destination.
    LONGLONG dw = static_cast<LONGLONG>(destination->right) - destination->left;
    LONGLONG dh = static_cast<LONGLONG>(destination->bottom) - destination->top;
    // Nothing of the source, or a destination without area: nothing to draw.
    if (w <= 0 || h <= 0 || dw == 0 || dh == 0)
        return 1;
    if (w > 0xFFFF || h > 0xFFFF) {
        trc_Printf(TEXT("drw_DrawImageOp: a source of %lld x %lld pixels is too large"), w, h);
        return 0;
    }
    POINTL origin{static_cast<LONG>(sx), static_cast<LONG>(sy)};
    POINTL maskOrigin{maskPoint && maskPoint->x > 0 ? maskPoint->x : 0, maskPoint && maskPoint->y > 0 ? maskPoint->y : 0};
    DWORD uw = static_cast<DWORD>(w), uh = static_cast<DWORD>(h);

    // This one answer selects the ROP, the brush call and the send routine below; the three
    // choices must stay in step.
    BOOL mono = drw_IsMonoMaskBlit(source, xlate, brush, ropKind, ropValue, origin.x, origin.y, uw, uh);
    CommandLayer *layer = pdev->commandLayer;
    if (mono ? gst_SetRopMode(layer, 1, DRW_ROP2_COPYPEN) != 0
             : gst_SetRopMode(layer, static_cast<WORD>(ropKind), ropValue) != 0)
        return 0;
    if (brush) {
        // The null ROP4 keeps drw_SelectBrush from replacing the ROP mode set just above.
        BOOL set = mono ? drw_SetSolidBrushColour(pdev, DRW_TARGET_FILL, brush->iSolidColor)
                        : drw_SelectBrush(pdev, DRW_TARGET_FILL, brushOrigin, brush, nullptr);
        if (!set)
            return 0;
    }
    // While the hold bit is set the device clip is left as it is; drw_SendImage still receives the
    // clip object.
    bool held = pdev->colourContext && (pdev->colourContext->imageChain & CLR_CHAIN_HOLD) != 0;
    if (!held && !drw_SetClip(pdev, clip, normalised))
        return 0;
    // Source pixels per destination unit: 100 pixels onto 200 units give 0.5, and onto a mirrored
    // -200 give -0.5. The zero extents were turned away above, so the division is defined.
    FLOAT matrix[6] = {static_cast<FLOAT>(w) / static_cast<FLOAT>(dw), 0, 0,
                       static_cast<FLOAT>(h) / static_cast<FLOAT>(dh), 0, 0};
    BOOL sent = mono ? drw_SendMaskImage(pdev, source, uw, uh, &origin, destination, xlate, matrix, ropValue)
                     : drw_SendImage(pdev, source, mask, uw, uh, &origin, &maskOrigin, destination, xlate, matrix, clip);
    return sent ? 1 : 0;
}

// Copy and bit-block kinds take their size from targetRect and their origin from sourcePoint; the
// stretch kinds need sourceRect. TRUE also covers calls that had nothing to draw.
BOOL drw_BitBlt(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate, RECTL *targetRect,
                RECTL *sourceRect, POINTL *sourcePoint, POINTL *maskPoint, BRUSHOBJ *brush, POINTL *brushOrigin,
                ROP4 rop4, INT kind, COLORADJUSTMENT *adjust, ULONG stretchMode)
{
    Pdev *pdev = target ? reinterpret_cast<Pdev *>(target->dhpdev) : nullptr;
    if (!gdv_IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pdev->flags & PDEV_JOB_FAILED)
        return FALSE;
    // Suppressed output reports success without drawing, whereas a failed job reports failure.
    if (pdev->flags & PDEV_OUTPUT_SUPPRESSED)
        return TRUE;
    if (!targetRect || kind < DRW_BLT_COPY || kind > DRW_BLT_STRETCH_ROP)
        return FALSE;
    // The source rectangle: the destination's copy at the source point, or the caller's own.
    LONGLONG sourceWidth, sourceHeight;
    POINTL origin{0, 0};
    if (kind == DRW_BLT_STRETCH || kind == DRW_BLT_STRETCH_ROP) {
        if (!sourceRect)
            return FALSE;
        sourceWidth = static_cast<LONGLONG>(sourceRect->right) - sourceRect->left;
        sourceHeight = static_cast<LONGLONG>(sourceRect->bottom) - sourceRect->top;
        origin = POINTL{sourceRect->left, sourceRect->top};
    } else {
        sourceWidth = static_cast<LONGLONG>(targetRect->right) - targetRect->left;
        sourceHeight = static_cast<LONGLONG>(targetRect->bottom) - targetRect->top;
        if (sourcePoint)
            origin = *sourcePoint;
    }
    RECTL normal = Normalised(*targetRect);
    // The layer is tested only after the page has been opened, and is read again for the local
    // copy below.
    if (job_EnsurePageOpen(pdev) < 0 || !pdev->commandLayer)
        return FALSE;
    // These two kinds ignore the caller's ROP4 and become a plain source copy, so a mask passed
    // with them is dropped later.
    if (kind == DRW_BLT_COPY || kind == DRW_BLT_STRETCH)
        rop4 = 0xCCCC;

    BYTE high = static_cast<BYTE>(rop4 >> 8), low = static_cast<BYTE>(rop4);
    INT cls = drw_RopClass(rop4, mask != nullptr, brush != nullptr);
    CommandLayer *layer = pdev->commandLayer;
    switch (cls) {
    case DRW_ROP_ENGINE:
        // ROP4s that use the mask are the engine's to draw: the whole call goes
        // to it unchanged, and its answer is the answer.
        if (drw_FlushImageQueue(pdev, 1) != 0)
            return FALSE;
        if (kind == DRW_BLT_STRETCH_ROP)
            return EngStretchBltROP(target, source, mask, clip, xlate, adjust, brushOrigin, targetRect, sourceRect,
                                    maskPoint, stretchMode, brush, rop4);
        return EngBitBlt(target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin,
                         rop4);
    case DRW_ROP_DESTINATION: return drw_FlushImageQueue(pdev, 1) == 0 ? TRUE : FALSE;
    case DRW_ROP_NOTHING: return TRUE;
    case DRW_ROP_FILL_BLACK_WHITE:
    case DRW_ROP_BRUSH: {
        if (drw_FlushImageQueue(pdev, 1) != 0)
            return FALSE;
        RECTL r = normal;
        bool empty = false;
        if (!ClipForFill(pdev, clip, sourceWidth, sourceHeight, &r, &empty))
            return FALSE;
        if (empty || r.left >= r.right || r.top >= r.bottom)
            return TRUE;
        if (cls == DRW_ROP_FILL_BLACK_WHITE) {
            // Black or white needs no brush object; the copy pen writes the colour over the
            // destination.
            if (!drw_SetSolidBrushColour(pdev, DRW_TARGET_FILL, rop4 == 0 ? 0x000000 : 0xFFFFFF) ||
                gst_SetFillMode(layer, 1) != 0 || gst_SetRopMode(layer, 1, DRW_ROP2_COPYPEN) != 0)
                return FALSE;
        } else if (rop4 == 0x5555) {
            // 0x55 inverts the destination and uses no brush, so a null brush is fine here. The
            // table maps it to device code 6.
            if (gst_SetRopMode(layer, 1, drw_Rop3ToDeviceRop(0x55)) != 0 || gst_SetFillMode(layer, 1) != 0)
                return FALSE;
        } else {
            POINTL at = brushOrigin ? *brushOrigin : POINTL{0, 0};
            // Passing the ROP4 lets drw_SelectBrush set the ROP mode from the low byte, while the
            // high byte decides whether a pattern's background is transparent. A null brush fails
            // here, before anything is filled.
            if (!drw_SelectBrush(pdev, DRW_TARGET_FILL, &at, brush, &rop4) || gst_SetFillMode(layer, 1) != 0)
                return FALSE;
        }
        return FillRectangle(pdev, r);
    }
    default: break;
    }

    // An image of the source.
    if (!source)
        return FALSE;
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return TRUE;
    if (sourceWidth > 0xFFFF || sourceHeight > 0xFFFF) {
        trc_Printf(TEXT("drw_BitBlt: a source of %lld x %lld pixels is too large"), sourceWidth, sourceHeight);
        return FALSE;
    }
    // Of the ROP4s with unequal bytes only 0xCCAA gets this far, so it alone can keep its mask.
    if (high == low) {
        mask = nullptr;
        maskPoint = nullptr;
    }
    // Kind 3 carries the whole ROP4 and needs both mask and mask point; kind 2 carries just the
    // low ROP3, 0xCC for a plain copy.
    INT ropKind = mask && maskPoint ? 3 : 2;
    DWORD ropValue = ropKind == 3 ? rop4 : low;
    // Runs before any image command is sent; only -1 ends the call.
    if (clr_CheckImageIdentity(pdev->colourContext, pdev->imageQueue, pdev->deviceSettings, pdev, source->pvBits,
                               static_cast<INT>(sourceWidth), static_cast<INT>(sourceHeight),
                               static_cast<INT>(drw_SurfaceBitsPerPixel(source)), ropKind, ropValue,
                               CLR_SERIES_IMAGE_BLIT) == -1)
        return FALSE;
    return drw_DrawImageOp(pdev, clip, source, mask, static_cast<LONG>(sourceWidth), static_cast<LONG>(sourceHeight),
                           &origin, maskPoint, targetRect, &normal, xlate, brush,
                           brushOrigin, ropKind, ropValue)
               ? TRUE
               : FALSE;
}
