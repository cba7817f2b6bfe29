// Pens as the device's line attributes: joins, caps, miter limit, width and
// dashes of geometric pens, width and dashes of cosmetic ones, and the world
// transform a geometric pen is stroked in.
#include "drw.h"

#include "gst.h"
#include "job/job_services.h"

#include <vector>

namespace {

// Device line joins and caps.
const DWORD kJoinMiter = 1, kJoinRound = 2, kJoinBevel = 3;
const DWORD kCapButt = 1, kCapRound = 2, kCapSquare = 3;
// Device line types: solid and custom dashes.
const BYTE kSolid = 1;
const BYTE kCustom = 6;
// The model value that holds the resolution cosmetic dashes are measured in.
const WORD kDashResolution = 21;
// A cosmetic style unit is that resolution over this.
const INT kDashDivisor = 25;
// More dashes than the device's line type carries.
const DWORD kMaxDashes = 255;

// GDI's join and cap values.
const ULONG kGdiJoinRound = 0, kGdiJoinBevel = 1;
const ULONG kGdiCapRound = 0, kGdiCapSquare = 1;

bool HasStyle(const LINEATTRS *line)
{
    return line->cstyle != 0 && line->pstyle;
}

}  // namespace

BOOL drw_SetGeometricDash(Pdev *pdev, const LINEATTRS *line)
{
    CommandLayer *layer = pdev ? pdev->commandLayer : nullptr;
    if (!layer || !line)
        return FALSE;
    if (!HasStyle(line))
        return gst_SetLineType(layer, kSolid, 0.0f, 0, nullptr) == 0;
    if (line->cstyle > kMaxDashes)
        return FALSE;
    std::vector<FLOAT> dashes(line->cstyle);
    for (ULONG i = 0; i < line->cstyle; ++i)
        dashes[i] = line->pstyle[i].e;
    FLOAT offset = line->elStyleState.e;
    if (line->fl & LA_STARTGAP) {
        // The pattern starts with a gap: the last dash comes first.
        FLOAT last = dashes.back();
        dashes.pop_back();
        dashes.insert(dashes.begin(), last);
        offset += last;
    }
    return gst_SetLineType(layer, kCustom, offset, static_cast<DWORD>(dashes.size()), dashes.data()) == 0;
}

BOOL drw_SetCosmeticDash(Pdev *pdev, const LINEATTRS *line)
{
    CommandLayer *layer = pdev ? pdev->commandLayer : nullptr;
    if (!layer || !line)
        return FALSE;
    std::vector<INT> dashes;
    INT unit = 1;
    if (line->fl & LA_ALTERNATE) {
        dashes = {1, 1};
    } else {
        if (!HasStyle(line))
            return gst_SetLineType(layer, kSolid, 0.0f, 0, nullptr) == 0;
        if (line->cstyle > kMaxDashes)
            return FALSE;
        // A resolution below the divisor would make every dash 0.
        unit = gdv_GetModelValue(pdev, kDashResolution) / kDashDivisor;
        if (unit < 1)
            unit = 1;
        for (ULONG i = 0; i < line->cstyle; ++i)
            dashes.push_back(line->pstyle[i].l);
    }
    // Scaled in a copy: the caller's array stays as it is. A product that
    // leaves 32 bits is refused.
    for (INT &d : dashes) {
        LONGLONG scaled = static_cast<LONGLONG>(d) * unit;
        if (scaled > 0x7FFFFFFF || scaled < -0x7FFFFFFF)
            return FALSE;
        d = static_cast<INT>(scaled);
    }
    LONGLONG offset = line->elStyleState.l;
    if (line->fl & LA_STARTGAP) {
        INT last = dashes.back();
        dashes.pop_back();
        dashes.insert(dashes.begin(), last);
        offset += last;
    }
    if (offset > 0x7FFFFFFF || offset < -0x7FFFFFFF)
        return FALSE;
    return gst_SetLineTypeInt(layer, kCustom, static_cast<INT>(offset), static_cast<DWORD>(dashes.size()),
                              dashes.data()) == 0;
}

BOOL drw_SetPen(Pdev *pdev, const LINEATTRS *line)
{
    CommandLayer *layer = pdev ? pdev->commandLayer : nullptr;
    if (!layer || !line)
        return FALSE;
    if (!(line->fl & LA_GEOMETRIC)) {
        if (gst_SetLineWidth(layer, static_cast<FLOAT>(line->elWidth.l)) != 0)
            return FALSE;
        return drw_SetCosmeticDash(pdev, line);
    }
    DWORD join = line->iJoin == kGdiJoinRound ? kJoinRound : line->iJoin == kGdiJoinBevel ? kJoinBevel : kJoinMiter;
    DWORD cap = line->iEndCap == kGdiCapRound ? kCapRound : line->iEndCap == kGdiCapSquare ? kCapSquare : kCapButt;
    // A miter limit below 1 (NaN too) goes out as 1.
    FLOAT miter = line->eMiterLimit >= 1.0f ? line->eMiterLimit : 1.0f;
    if (gst_SetLineJoin(layer, join) != 0 || gst_SetLineCap(layer, cap) != 0 || gst_SetMiterLimit(layer, miter) != 0 ||
        gst_SetLineWidth(layer, line->elWidth.e) != 0)
        return FALSE;
    return drw_SetGeometricDash(pdev, line);
}

void drw_PenTransformProduct(const FLOAT x[6], const FLOAT a[6], FLOAT m[6])
{
    m[0] = x[0] * a[0] + x[1] * a[2];
    m[1] = x[0] * a[1] + x[1] * a[3];
    m[2] = x[2] * a[0] + x[3] * a[2];
    m[3] = x[2] * a[1] + x[3] * a[3];
    m[4] = x[4] * a[0] + x[5] * a[2] + a[4];
    m[5] = x[4] * a[1] + x[5] * a[3] + a[5];
}

BOOL drw_ApplyPenTransform(Pdev *pdev, XFORMOBJ *xform, const FLOAT axis[6])
{
    if (!pdev || !xform || !axis)
        return FALSE;
    XFORML world{};
    ULONG complexity = XFORMOBJ_iGetXform(xform, &world);
    if (complexity == GX_IDENTITY)
        return TRUE;
    if (complexity != GX_OFFSET && complexity != GX_SCALE && complexity != GX_GENERAL)
        return FALSE;
    FLOAT x[6] = {world.eM11, world.eM12, world.eM21, world.eM22, world.eDx, world.eDy};
    if (complexity == GX_SCALE)
        x[1] = x[2] = x[4] = x[5] = 0.0f;
    PageTransform t;
    drw_PenTransformProduct(x, axis, &t.m11);
    return job_EmitPageTransform(pdev, &t) == 0;
}
