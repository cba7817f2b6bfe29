// Engine brushes, colour translations and bitmap builders: BRUSHOBJ
// realization through the driver's DrvRealizeBrush, XLATEOBJ_iXlate, and the
// builders of brushes, translations and engine bitmaps.
#include "eng_internal.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// The largest realization BRUSHOBJ_pvAllocRbrush gives.
const ULONG kMaxRbrushBytes = 16u << 20;

// Last number given to a translation. It is shared by all of them and atomic, so concurrent
// builders do not draw the same value.
std::atomic<ULONG> g_xlateUniq{0};

// An 8 x 8 hatch's rows, leftmost pixel in the high bit; set bits draw the lines.
const BYTE kHatchRows[HS_DDI_MAX][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal: down from the left
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal: up from the left
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// A field of a pixel scaled to 8 bits.
ULONG ddi_Field(ULONG pixel, ULONG mask)
{
    // With a zero mask the loop below would find no set bit to stop at.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        shift++;
    // The field's largest value, provided the mask's bits are contiguous.
    ULONG max = mask >> shift;
    ULONG v = (pixel & mask) >> shift;
    // Adding max / 2 rounds to nearest. With mask 0x7C00, max is 31, so a field of 16 gives (4080
    // + 15) / 31 = 132 and 31 gives 255. The 64-bit product keeps wide masks from overflowing.
    return (ULONG)(((ULONGLONG)v * 255 + max / 2) / max);
}

PltDdiOwner<XLATEOBJ> ddi_NewXlate(ULONG kind, FLONG flags, USHORT source)
{
    auto *x = new DdiXlate{};
    // The mark is how ddi_Xlate recognizes the object later, including when the owner frees it.
    x->mark = kDdiXlateMark;
    x->kind = kind;
    x->table = new std::vector<ULONG>();
    ULONG uniq = ++g_xlateUniq;
    // When the counter wraps to 0 another number is drawn, so iUniq does not become 0.
    x->xo.iUniq = uniq ? uniq : ++g_xlateUniq;
    x->xo.flXlate = flags;
    x->xo.iSrcType = source;
    x->xo.iDstType = PAL_BGR;
    // The owner holds the embedded XLATEOBJ, and ddi_Xlate casts that pointer straight back, so xo
    // has to stay at the start of DdiXlate.
    return PltDdiOwner<XLATEOBJ>(&x->xo);
}

// A solid value of 0xFFFFFFFF means the brush has no single colour and must be realized from its
// pattern.
PltDdiOwner<BRUSHOBJ> ddi_NewBrush(ULONG solid)
{
    auto *b = new DdiBrush{};
    b->mark = kDdiBrushMark;
    b->data = new DdiBrushData();
    b->bo.iSolidColor = solid;
    return PltDdiOwner<BRUSHOBJ>(&b->bo);
}

// Needs a brush that ddi_Brush has accepted, since data is not checked. pvRbrush is cleared with
// the block so that BRUSHOBJ_pvGetRbrush cannot hand out freed memory; calling this without a
// block does nothing harmful.
void ddi_FreeRbrush(DdiBrush *b)
{
    std::free(b->data->block);
    b->data->block = nullptr;
    b->data->blockBytes = 0;
    b->bo.pvRbrush = nullptr;
}

} // namespace

// Returns null for a null pointer, a wrong mark or missing data, so callers need a single test
// before using data.
DdiBrush *ddi_Brush(BRUSHOBJ *brush)
{
    auto *b = reinterpret_cast<DdiBrush *>(brush);
    return b && b->mark == kDdiBrushMark && b->data ? b : nullptr;
}

DdiXlate *ddi_Xlate(XLATEOBJ *xlate)
{
    auto *x = reinterpret_cast<DdiXlate *>(xlate);
    return x && x->mark == kDdiXlateMark && x->table ? x : nullptr;
}

// ---- engine calls ----

// The block is not cleared (GDI's is not either): it is filled with 0xCD so
// that a realization that leaves bytes unset shows them.
PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ *pbo, ULONG cj)
{
    DdiBrush *b = ddi_Brush(pbo);
    if (!b || cj == 0 || cj > kMaxRbrushBytes) {
        // A size of 0 or above the limit is reported as lack of memory, an unrecognized brush as a
        // bad parameter.
        SetLastError(b ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (b->data->failAlloc) {
        // The requested failure is used up by one call, so the next allocation can succeed.
        b->data->failAlloc = false;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Allocated before the old block is released: if this fails, the brush keeps its earlier
    // realization.
    void *block = std::malloc(cj);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memset(block, 0xCD, cj);
    // Must come before the new block is stored, because it resets the same three fields.
    ddi_FreeRbrush(b);
    b->data->block = block;
    b->data->blockBytes = cj;
    pbo->pvRbrush = block;
    return block;
}

// Realizes once: a failed realization is not tried again, and its block is freed.
PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ *pbo)
{
    DdiBrush *b = ddi_Brush(pbo);
    if (!b)
        return nullptr;
    DdiBrushData &d = *b->data;
    // Solid brushes have nothing to realize. After a failed attempt pvRbrush is null, so later
    // calls return null without reaching the driver.
    if (pbo->pvRbrush || pbo->iSolidColor != 0xFFFFFFFF || d.realizeTried)
        return pbo->pvRbrush;
    // Set before the driver runs, so a realization that asks for its own brush gets the current
    // pointer instead of recursing.
    d.realizeTried = true;
    PFN_DrvRealizeBrush realize = nullptr;
    // The search does not stop at a match, so the last DrvRealizeBrush entry is used.
    for (const DRVFN &fn : d.functions)
        if (fn.iFunc == INDEX_DrvRealizeBrush)
            realize = reinterpret_cast<PFN_DrvRealizeBrush>(reinterpret_cast<void *>(fn.pfn));
    if (!realize)
        return nullptr;
    d.realizeCalls++;
    if (!realize(pbo, d.target, d.pattern.get(), d.mask.get(), d.xlate.get(), d.hatch)) {
        ddi_FreeRbrush(b);
        return nullptr;
    }
    // The driver's BRUSHOBJ_pvAllocRbrush call set this pointer; it is null if the driver reported
    // success without allocating.
    return pbo->pvRbrush;
}

ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ *pbo)
{
    return pbo ? pbo->iSolidColor : 0xFFFFFFFF;
}

// No translation is the trivial one, as GDI treats a null XLATEOBJ.
ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ *pxlo, ULONG iColor)
{
    if (!pxlo)
        return iColor;
    DdiXlate *x = ddi_Xlate(pxlo);
    if (!x)
        return 0xFFFFFFFF;
    // Indexes past the table give 0xFFFFFFFF. Conversion to mono needs no step here, because
    // ddi_XlateToMono rewrites the table itself.
    if (pxlo->flXlate & XO_TABLE)
        return pxlo->pulXlate && iColor < pxlo->cEntries ? pxlo->pulXlate[iColor] : 0xFFFFFFFF;
    ULONG colour = iColor;
    // Builds 0x00RRGGBB: with masks 0x7C00, 0x03E0 and 0x001F, the pixel 0x7C00 becomes 0xFF0000.
    if (x->kind == DDI_XLATE_BITFIELDS)
        colour = ddi_Field(iColor, x->masks[0]) << 16 | ddi_Field(iColor, x->masks[1]) << 8 |
                 ddi_Field(iColor, x->masks[2]);
    if (x->toMono)
        return (colour & 0xFFFFFF) == x->monoBack ? 0xFFFFFF : 0;
    return colour;
}

void ddi_XlateToMono(XLATEOBJ *xlate, ULONG background)
{
    DdiXlate *x = ddi_Xlate(xlate);
    if (!x)
        return;
    background &= 0xFFFFFF;
    if (xlate->flXlate & XO_TABLE) {
        // pulXlate points at this storage, so the change takes effect at once. With background
        // 0xFF0000, the entries {0xFF0000, 0x00FF00} become {0xFFFFFF, 0}.
        for (ULONG &entry : *x->table)
            entry = (entry & 0xFFFFFF) == background ? 0xFFFFFF : 0;
        return;
    }
    x->toMono = true;
    x->monoBack = background;
    // eng_SourceColour skips XLATEOBJ_iXlate for translations flagged trivial, so leaving the flag
    // set would bypass the mono step.
    xlate->flXlate &= ~(FLONG)XO_TRIVIAL;
}

// ---- builders ----

void PltDdiFree::operator()(BRUSHOBJ *brush) const
{
    DdiBrush *b = ddi_Brush(brush);
    if (!b)
        return;
    // The block came from malloc and is reached through data, so it is freed here, before data is
    // deleted.
    ddi_FreeRbrush(b);
    delete b->data;
    b->mark = 0;
    delete b;
}

void PltDdiFree::operator()(XLATEOBJ *xlate) const
{
    DdiXlate *x = ddi_Xlate(xlate);
    if (!x)
        return;
    delete x->table;
    x->mark = 0;
    delete x;
}

void PltDdiFree::operator()(SURFOBJ *surface) const
{
    if (!surface)
        return;
    // The handle is copied first, because the surface pointer is not to be used once unlocked.
    HSURF handle = surface->hsurf;
    EngUnlockSurface(surface);
    EngDeleteSurface(handle);
}

PltDdiOwner<XLATEOBJ> plt_MakeXlateTable(const std::vector<ULONG> &table)
{
    auto xlate = ddi_NewXlate(DDI_XLATE_TABLE, XO_TABLE, PAL_INDEXED);
    DdiXlate *x = ddi_Xlate(xlate.get());
    *x->table = table;
    xlate->cEntries = (ULONG)table.size();
    // Points into the vector owned by the translation, which therefore must not be resized. An
    // empty table gives null, and lookups then return 0xFFFFFFFF.
    xlate->pulXlate = x->table->empty() ? nullptr : x->table->data();
    return xlate;
}

PltDdiOwner<XLATEOBJ> plt_MakeXlateTrivial()
{
    return ddi_NewXlate(DDI_XLATE_TRIVIAL, XO_TRIVIAL, PAL_BGR);
}

PltDdiOwner<XLATEOBJ> plt_MakeXlateBitfields(ULONG redMask, ULONG greenMask, ULONG blueMask)
{
    auto xlate = ddi_NewXlate(DDI_XLATE_BITFIELDS, 0, PAL_BITFIELDS);
    DdiXlate *x = ddi_Xlate(xlate.get());
    x->masks[0] = redMask;
    x->masks[1] = greenMask;
    x->masks[2] = blueMask;
    return xlate;
}

LONG plt_BitmapRowBytes(ULONG format, LONG width)
{
    static const int kBits[] = {0, 1, 4, 8, 16, 24, 32};
    if (format < BMF_1BPP || format > BMF_32BPP || width <= 0)
        return 0;
    ULONGLONG bits = (ULONGLONG)width * (ULONGLONG)kBits[format];
    // Rows are rounded up to whole 32-bit units: 10 pixels at 24 bits are 240 bits, giving 8 units
    // or 32 bytes. A result of 0 means a bad format or width, or a row too long for a LONG.
    ULONGLONG bytes = (bits + 31) / 32 * 4;
    return bytes > 0x7FFFFFFF ? 0 : (LONG)bytes;
}

PltDdiOwner<SURFOBJ> plt_MakeBitmap(const PltBitmapDesc &desc)
{
    LONG rowBytes = plt_BitmapRowBytes(desc.format, desc.width);
    if (!rowBytes || desc.height <= 0 || desc.rowStep < 0)
        return nullptr;
    HBITMAP bitmap = EngCreateBitmap(SIZEL{desc.width, desc.height}, desc.stride, desc.format,
                                     desc.topDown ? BMF_TOPDOWN : 0, nullptr);
    if (!bitmap)
        return nullptr;
    SURFOBJ *so = EngLockSurface((HSURF)bitmap);
    if (!so) {
        EngDeleteSurface((HSURF)bitmap);
        return nullptr;
    }
    // From here the owner unlocks and deletes the bitmap on any exit.
    PltDdiOwner<SURFOBJ> owner(so);
    if (desc.rows) {
        // Whole bytes of a row's pixels; the padding stays zero.
        static const int kBits[] = {0, 1, 4, 8, 16, 24, 32};
        size_t used = ((size_t)desc.width * (size_t)kBits[desc.format] + 7) / 8;
        // A rowStep of 0 means the caller's rows are padded to 32-bit units.
        size_t step = desc.rowStep ? (size_t)desc.rowStep : (size_t)rowBytes;
        const BYTE *from = static_cast<const BYTE *>(desc.rows);
        // Stepping from pvScan0 by the signed lDelta copies rows top first for either bitmap
        // orientation.
        for (LONG r = 0; r < desc.height; r++)
            std::memcpy(static_cast<BYTE *>(so->pvScan0) + (ptrdiff_t)r * so->lDelta, from + (size_t)r * step, used);
    }
    return owner;
}

PltBrushTarget plt_BrushTarget(SURFOBJ *surface, const DRVENABLEDATA &table)
{
    PltBrushTarget target;
    target.surface = surface;
    // Entries are copied, so the driver's table need not outlive the target.
    for (ULONG i = 0; i < table.c && table.pdrvfn; i++)
        target.functions.push_back(table.pdrvfn[i]);
    return target;
}

PltBrushTarget plt_BrushTarget(SURFOBJ *surface, PFN realizeBrush)
{
    PltBrushTarget target;
    target.surface = surface;
    // Without a function the list stays empty, and BRUSHOBJ_pvGetRbrush returns null for the
    // brush.
    if (realizeBrush)
        target.functions.push_back(DRVFN{INDEX_DrvRealizeBrush, realizeBrush});
    return target;
}

PltDdiOwner<BRUSHOBJ> plt_MakeSolidBrush(ULONG color)
{
    // The mask keeps a solid colour from equalling 0xFFFFFFFF, the mark of a pattern brush.
    return ddi_NewBrush(color & 0x00FFFFFF);
}

PltDdiOwner<BRUSHOBJ> plt_MakeHatchBrush(ULONG hatch, ULONG foreground, ULONG background,
                                         const PltBrushTarget &target)
{
    if (hatch >= HS_DDI_MAX)
        return nullptr;
    PltBitmapDesc desc;
    desc.format = BMF_1BPP;
    desc.width = 8;
    desc.height = 8;
    desc.rows = kHatchRows[hatch];
    // The hatch rows are one byte apart; the default step would be 4 bytes for this width.
    desc.rowStep = 1;
    auto pattern = plt_MakeBitmap(desc);
    if (!pattern)
        return nullptr;
    // Index 0 is the background and index 1 the foreground, so set bits draw the lines.
    return plt_MakePatternBrushOf(std::move(pattern), plt_MakeXlateTable({background, foreground}), nullptr, hatch,
                                  target);
}

PltDdiOwner<BRUSHOBJ> plt_MakePatternBrush(const PltBitmapDesc &bitmap, const std::vector<ULONG> &colours,
                                           const PltBrushTarget &target)
{
    auto pattern = plt_MakeBitmap(bitmap);
    if (!pattern)
        return nullptr;
    PltDdiOwner<XLATEOBJ> xlate;
    if (bitmap.format <= BMF_8BPP)
        xlate = plt_MakeXlateTable(colours);
    else if (bitmap.format == BMF_16BPP)
        xlate = plt_MakeXlateBitfields(0x7C00, 0x03E0, 0x001F);
    else
        xlate = plt_MakeXlateTrivial();
    // HS_DDI_MAX is one past the valid hatches and tells the driver's realization that this is not
    // one.
    return plt_MakePatternBrushOf(std::move(pattern), std::move(xlate), nullptr, HS_DDI_MAX, target);
}

PltDdiOwner<BRUSHOBJ> plt_MakePatternBrushOf(PltDdiOwner<SURFOBJ> pattern, PltDdiOwner<XLATEOBJ> xlate,
                                             PltDdiOwner<SURFOBJ> mask, ULONG hatch, const PltBrushTarget &target)
{
    auto brush = ddi_NewBrush(0xFFFFFFFF);
    DdiBrushData &d = *ddi_Brush(brush.get())->data;
    d.pattern = std::move(pattern);
    d.xlate = std::move(xlate);
    d.mask = std::move(mask);
    d.hatch = hatch;
    // The surface is borrowed, so it must stay alive until the brush has been realized.
    d.target = target.surface;
    d.functions = target.functions;
    return brush;
}

// The pointers placed in info still belong to the brush and end with it.
bool plt_GetBrushInfo(BRUSHOBJ *brush, PltBrushInfo *info)
{
    DdiBrush *b = ddi_Brush(brush);
    if (!b || !info)
        return false;
    const DdiBrushData &d = *b->data;
    *info = PltBrushInfo{d.realizeCalls, d.blockBytes, d.pattern.get(), d.xlate.get(), d.mask.get(), d.hatch};
    return true;
}

void plt_FailBrushAlloc(BRUSHOBJ *brush, bool fail)
{
    if (DdiBrush *b = ddi_Brush(brush))
        b->data->failAlloc = fail;
}

ULONG plt_MaxRbrushBytes()
{
    return kMaxRbrushBytes;
}

ULONG plt_DeviceColor(COLORREF color)
{
    // Swaps red and blue: RGB(0x1a, 0x2b, 0x3c) is 0x3c2b1a as a COLORREF and returns as 0x1a2b3c.
    // The top byte is dropped.
    return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}
