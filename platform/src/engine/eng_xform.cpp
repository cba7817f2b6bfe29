// Engine transforms and line attributes: XFORMOBJ classes and point
// transforms, and their builders.
#include "eng_internal.h"

#include <cmath>

namespace {

// A transformed coordinate as a 32-bit integer (halves away from zero); false
// for one no LONG holds.
bool ddi_ToLong(double v, LONG *out)
{
    // The limits are those within which lround still lands in a LONG: 2147483647.4 gives
    // 2147483647, 2147483647.5 is refused. The negated form also refuses NaN, for which both
    // comparisons fail.
    if (!(v > -2147483648.5 && v < 2147483647.5))
        return false;
    *out = (LONG)std::lround(v);
    return true;
}

} // namespace

DdiXform *ddi_Xform(XFORMOBJ *xform)
{
    auto *x = reinterpret_cast<DdiXform *>(xform);
    return x && x->mark == kDdiXformMark ? x : nullptr;
}

ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ *pxo, XFORML *pxform)
{
    DdiXform *x = ddi_Xform(pxo);
    if (!x)
        return DDI_ERROR;
    const XFORML &m = x->matrix;
    if (pxform)
        *pxform = m;
    // Exact tests, narrowest class first. A scale with an offset is still GX_SCALE, as with eM11
    // 2, eM22 2 and eDx 5.
    if (m.eM12 == 0.0f && m.eM21 == 0.0f) {
        if (m.eM11 == 1.0f && m.eM22 == 1.0f)
            return m.eDx == 0.0f && m.eDy == 0.0f ? GX_IDENTITY : GX_OFFSET;
        return GX_SCALE;
    }
    return GX_GENERAL;
}

// Row vectors: (x, y) becomes (x eM11 + y eM21 + eDx, x eM12 + y eM22 + eDy);
// the inverse modes undo that. FIX points are 1/16 units.
BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ *pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut)
{
    DdiXform *x = ddi_Xform(pxo);
    if (!x || !pvIn || !pvOut || cPoints == 0 || iMode > XF_INV_FXTOL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const XFORML &m = x->matrix;
    double m11 = m.eM11, m12 = m.eM12, m21 = m.eM21, m22 = m.eM22, dx = m.eDx, dy = m.eDy;
    bool inverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
    // Only the inverse modes divide by the determinant, so a singular matrix still transforms
    // forward.
    double det = m11 * m22 - m12 * m21;
    if (inverse && (det == 0.0 || !std::isfinite(det)))
        return FALSE;
    // One side at most is in 28.4 units: an input of 40 counts as 2.5 under XF_INV_FXTOL, and a
    // result of 2.5 is stored as 40 under XF_LTOFX.
    double inScale = iMode == XF_INV_FXTOL ? 1.0 / 16.0 : 1.0;
    double outScale = iMode == XF_LTOFX ? 16.0 : 1.0;
    const auto *in = static_cast<const LONG *>(pvIn);  // POINTL and POINTFIX are both two LONGs
    auto *out = static_cast<LONG *>(pvOut);
    for (ULONG i = 0; i < cPoints; i++) {
        // Both coordinates are read before either is written, so pvIn and pvOut may be the same
        // array.
        double px = in[2 * i] * inScale, py = in[2 * i + 1] * inScale, rx, ry;
        if (inverse) {
            // The offset is taken off before the inverse of the 2 x 2 part is applied: with eM11
            // 2, eM22 4 and eDx 10, x 30 gives 20 * 4 / 8 = 10.
            px -= dx;
            py -= dy;
            rx = (px * m22 - py * m21) / det;
            ry = (py * m11 - px * m12) / det;
        } else {
            rx = px * m11 + py * m21 + dx;
            ry = px * m12 + py * m22 + dy;
        }
        LONG ox, oy;
        // Both are converted before storing, so a point out of range is not half written; points
        // before it stay in pvOut although the result is FALSE.
        if (!ddi_ToLong(rx * outScale, &ox) || !ddi_ToLong(ry * outScale, &oy))
            return FALSE;
        out[2 * i] = ox;
        out[2 * i + 1] = oy;
    }
    return TRUE;
}

// ---- builders ----

void PltDdiFree::operator()(XFORMOBJ *xform) const
{
    if (DdiXform *x = ddi_Xform(xform)) {
        x->mark = 0;
        delete x;
    }
}

void PltDdiFree::operator()(LINEATTRS *line) const
{
    auto *l = reinterpret_cast<DdiLine *>(line);
    if (!l || l->mark != kDdiLineMark)
        return;
    delete l->style;
    l->mark = 0;
    delete l;
}

PltDdiOwner<XFORMOBJ> plt_MakeXform(const XFORML &matrix)
{
    auto *x = new DdiXform{};
    x->mark = kDdiXformMark;
    x->matrix = matrix;
    return PltDdiOwner<XFORMOBJ>(&x->xo);
}

PltDdiOwner<LINEATTRS> plt_MakeLineAttrs(const PltLineDesc &desc)
{
    auto *l = new DdiLine{};
    l->mark = kDdiLineMark;
    l->style = new std::vector<FLOAT_LONG>();
    // This flag picks the member of FLOAT_LONG used for the style, the width and the style state;
    // a reader must pick by the same flag.
    bool geometric = (desc.fl & LA_GEOMETRIC) != 0;
    if (geometric) {
        for (FLOATL e : desc.geometricStyle) {
            FLOAT_LONG v;
            v.e = e;
            l->style->push_back(v);
        }
    } else {
        for (LONG n : desc.cosmeticStyle) {
            FLOAT_LONG v;
            v.l = n;
            l->style->push_back(v);
        }
    }
    LINEATTRS &la = l->la;
    la.fl = desc.fl;
    la.iJoin = desc.join;
    la.iEndCap = desc.endCap;
    if (geometric)
        la.elWidth.e = desc.geometricWidth;
    else
        la.elWidth.l = desc.cosmeticWidth;
    la.eMiterLimit = desc.miterLimit;
    la.cstyle = (ULONG)l->style->size();
    // Taken after the last push_back, since growth moves the elements; the array lives until
    // PltDdiFree deletes l->style.
    la.pstyle = l->style->empty() ? nullptr : l->style->data();
    if (geometric)
        la.elStyleState.e = desc.geometricStyleState;
    else
        la.elStyleState.l = desc.cosmeticStyleState;
    return PltDdiOwner<LINEATTRS>(&l->la);
}
