// Pens, brushes, regions and the state of a printer device context: the
// objects are counted GDI objects whose bytes are the records of gdi_dc.h;
// the state (selected objects, modes, transforms, clip, path) is kept per
// device context with a stack of saved copies, as SaveDC and RestoreDC
// document. Every value a setter takes is checked the way Windows documents.
#include "gdi_dc.h"

#include "gdi_internal.h"
#include "plt/gdi.h"
#include "plt/gdihost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// The drawing states of every context, in the process-wide record so that
// each module's copy of this layer draws with the state the context's maker set.
struct DrawingTables {
    std::mutex lock;  // guards the table; a device context is used by one thread at a time
    // Owning each drawing through a pointer keeps its address fixed while other entries come and
    // go, so the DcDrawing that gdc_State returns stays valid after the lock is dropped, until
    // gdc_ForgetDc erases it.
    std::map<ULONG_PTR, std::unique_ptr<DcDrawing>> drawings;
};

DrawingTables &Drawings()
{
    return gob_PartOf<DrawingTables>(GOB_PART_DRAWINGS);
}

// The stock objects, one set for the process.
struct StockTable {
    // Guards both the made array and the palette, which are filled on first request.
    std::mutex lock;
    // Indexed directly by the stock index, so its length has to cover the highest index that
    // GetStockObject accepts. A null entry means the object has not been made yet.
    HGDIOBJ made[DEFAULT_GUI_FONT + 1] = {};
    HPALETTE palette = nullptr;  // the default palette: the 20 static colours
};

// Copies the record's memory image as it stands. This suits plain records without pointers or
// owned members, since whoever reads the bytes back gets exactly these fields.
template <typename T>
std::vector<BYTE> RecordBytes(const T &record)
{
    const BYTE *bytes = reinterpret_cast<const BYTE *>(&record);
    return std::vector<BYTE>(bytes, bytes + sizeof record);
}

// Holds or releases every object a state has selected.
void HoldState(const DcState &state, int delta)
{
    if (state.pen)
        gob_Hold(state.pen, delta);
    if (state.brush)
        gob_Hold(state.brush, delta);
    if (state.font)
        gob_Hold(state.font, delta);
    if (state.palette)
        gob_Hold(state.palette, delta);
}

HPEN MakePen(const DcPenRecord &record)
{
    return reinterpret_cast<HPEN>(gob_AddObject(PLT_GDI_PEN, false, RecordBytes(record)));
}

// The order is fixed: head, colour table, rows. A reader finds the rows by skipping as many
// RGBQUAD entries as the head's colours field states, so that field must match the table passed
// here.
HBRUSH MakeBrush(const DcBrushHead &head, const std::vector<BYTE> &table, const std::vector<BYTE> &rows)
{
    std::vector<BYTE> bytes = RecordBytes(head);
    bytes.insert(bytes.end(), table.begin(), table.end());
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return reinterpret_cast<HBRUSH>(gob_AddObject(PLT_GDI_BRUSH, false, std::move(bytes)));
}

// Rounds a row up to whole 32-bit words. A row 10 pixels wide at 24 bits needs 240 bits; (240 +
// 31) / 32 is 8 words, so 32 bytes. The widening to size_t comes first so the product is not
// formed in 32 bits on a 64-bit build.
size_t RowBytes(LONG width, DWORD bits)
{
    return ((size_t)width * bits + 31) / 32 * 4;
}

} // namespace

// ---- the drawing state of device contexts ----

DcDrawing *gdc_State(HDC dc)
{
    bool screen = gsc_IsMemoryDc(dc) || gsc_IsWindowDc(dc);
    if (!plt_IsHostDc(dc) && !screen) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Fetched before the table lock is taken, because GetStockObject takes the stock lock; the two
    // locks are therefore not nested here.
    HGDIOBJ pen = GetStockObject(BLACK_PEN), brush = GetStockObject(WHITE_BRUSH), font = GetStockObject(SYSTEM_FONT);
    DcDrawing *d = nullptr;
    {
        std::lock_guard<std::mutex> hold(Drawings().lock);
        auto &slot = Drawings().drawings[reinterpret_cast<ULONG_PTR>(dc)];
        if (!slot) {
            slot = std::make_unique<DcDrawing>();
            slot->now.pen = pen;
            slot->now.brush = brush;
            // A context starts with the system font, so selecting a font answers the one to select back.
            slot->now.font = font;
            // A printer context starts unmirrored, while a screen context takes the layout that
            // goes with its window or bitmap context.
            slot->now.layout = screen ? gsc_StartLayout(dc) : 0;
        }
        d = slot.get();
    }
    // A mirrored context mirrors within its surface's width as it is now.
    if (d->now.layout & LAYOUT_RTL) {
        // Refreshed on each call because the surface may have changed size or been replaced since
        // the last one. When there is no surface to ask, the width last known stays in force.
        DcTarget target{};
        if (gdh_DrawTarget(dc, &target))
            d->now.mirrorWidth = target.so->sizlBitmap.cx;
    }
    return d;
}

// Must run when a context is deleted; otherwise its selected objects stay held, and a later
// context with the same handle value would inherit the old state. A context without an entry is
// left alone.
void gdc_ForgetDc(HDC dc)
{
    std::unique_ptr<DcDrawing> gone;
    {
        std::lock_guard<std::mutex> hold(Drawings().lock);
        auto found = Drawings().drawings.find(reinterpret_cast<ULONG_PTR>(dc));
        if (found == Drawings().drawings.end())
            return;
        // The entry is moved out under the lock and its objects are released after the lock is
        // dropped, so the object table is not entered while the drawings are locked.
        gone = std::move(found->second);
        Drawings().drawings.erase(found);
    }
    HoldState(gone->now, -1);
    for (const DcState &saved : gone->saved)
        HoldState(saved, -1);
}

// Points are row vectors, so a applies first and its offset passes through b. With a moving by 10
// and b scaling by 2, eDx becomes 10 * 2 + 0 = 20; the other way round it is 0 * 1 + 10 = 10.
// Products are summed in double and narrowed once to limit rounding.
XFORM gdc_Compose(const XFORM &a, const XFORM &b)
{
    XFORM r;
    r.eM11 = (FLOAT)((double)a.eM11 * b.eM11 + (double)a.eM12 * b.eM21);
    r.eM12 = (FLOAT)((double)a.eM11 * b.eM12 + (double)a.eM12 * b.eM22);
    r.eM21 = (FLOAT)((double)a.eM21 * b.eM11 + (double)a.eM22 * b.eM21);
    r.eM22 = (FLOAT)((double)a.eM21 * b.eM12 + (double)a.eM22 * b.eM22);
    r.eDx = (FLOAT)((double)a.eDx * b.eM11 + (double)a.eDy * b.eM21 + b.eDx);
    r.eDy = (FLOAT)((double)a.eDx * b.eM12 + (double)a.eDy * b.eM22 + b.eDy);
    return r;
}

bool gdc_Turns(const XFORM &x)
{
    return x.eM12 != 0 || x.eM21 != 0;
}

namespace {

// The page transform in double precision: device = (logical - window origin)
// * viewport extent / window extent + viewport origin, then the played
// metafile's transform.
struct Affine {
    // A point maps as x * m11 + y * m21 + dx and x * m12 + y * m22 + dy, the same layout as XFORM.
    double m11, m12, m21, m22, dx, dy;
};

Affine PageAffine(const DcState &s)
{
    // Divides by the window extents, which must not be zero. The defaults, FixedExtents and
    // GoodExtent keep that true for states changed through the setters here.
    double sx = (double)s.viewportExt.cx / s.windowExt.cx, sy = (double)s.viewportExt.cy / s.windowExt.cy;
    // Both origins fold into one offset. With a window origin of 10, a viewport origin of 5 and a
    // scale of 2, the offset is 5 - 10 * 2 = -15, so logical 10 lands on 2 * 10 - 15 = 5, the
    // viewport origin.
    Affine page{sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy};
    const XFORM &p = s.play;
    Affine a{page.m11 * p.eM11, page.m11 * p.eM12, page.m22 * p.eM21, page.m22 * p.eM22,
             page.dx * p.eM11 + page.dy * p.eM21 + p.eDx, page.dx * p.eM12 + page.dy * p.eM22 + p.eDy};
    // A right-to-left layout mirrors device x within the surface: x becomes width - x.
    if (s.layout & LAYOUT_RTL) {
        // Negating the x column and subtracting the offset from the width gives the mirror. It
        // comes last, after the play transform, because it works on final device x: with a width
        // of 100, a point at 30 moves to 70.
        a.m11 = -a.m11;
        a.m21 = -a.m21;
        a.dx = s.mirrorWidth - a.dx;
    }
    return a;
}

// The same product as gdc_Compose with the world transform first, but kept in double throughout,
// so point conversion does not lose precision by passing through FLOAT.
Affine FullAffine(const DcState &s)
{
    Affine g = PageAffine(s);
    const XFORM &w = s.world;
    return Affine{w.eM11 * g.m11 + w.eM12 * g.m21, w.eM11 * g.m12 + w.eM12 * g.m22,
                  w.eM21 * g.m11 + w.eM22 * g.m21, w.eM21 * g.m12 + w.eM22 * g.m22,
                  w.eDx * g.m11 + w.eDy * g.m21 + g.dx, w.eDx * g.m12 + w.eDy * g.m22 + g.dy};
}

XFORM ToXform(const Affine &a)
{
    return XFORM{(FLOAT)a.m11, (FLOAT)a.m12, (FLOAT)a.m21, (FLOAT)a.m22, (FLOAT)a.dx, (FLOAT)a.dy};
}

// Sticky for the thread: one bad point sets it and further good points leave it set, so a caller
// can convert a whole shape and ask once with gdc_TakeOutOfRange.
thread_local bool t_outOfRange = false;

} // namespace

XFORM gdc_PageToDevice(const DcState &state)
{
    return ToXform(PageAffine(state));
}

XFORM gdc_WorldToDevice(const DcState &state)
{
    return ToXform(FullAffine(state));
}

DcFix gdc_ToDevice(const DcState &state, double x, double y)
{
    Affine a = FullAffine(state);
    // Scaling by 16 gives the four fractional bits of 28.4, so a device position of 2.5 becomes
    // 40.
    double dx = (x * a.m11 + y * a.m21 + a.dx) * 16;
    double dy = (x * a.m12 + y * a.m22 + a.dy) * 16;
    // 28.4 carries device coordinates of 2^27 at most either way.
    const double limit = 2147483647.0;
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is caught
    // along with values that are too large. The check has to precede the conversion, since
    // rounding an out-of-range double to LONG has no defined result. The zero point is a
    // placeholder; the mark tells the caller to discard it.
    if (!(std::fabs(dx) <= limit) || !(std::fabs(dy) <= limit)) {
        t_outOfRange = true;
        return DcFix{0, 0};
    }
    return DcFix{(LONG)std::lround(dx), (LONG)std::lround(dy)};
}

// Reads and clears together, so a mark left by one shape does not condemn the next one once it has
// been asked for.
bool gdc_TakeOutOfRange()
{
    bool was = t_outOfRange;
    t_outOfRange = false;
    return was;
}

// ---- pens ----

HPEN WINAPI CreatePen(int style, int width, COLORREF color)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DcPenRecord record{};
    record.style = (DWORD)style | PS_ENDCAP_ROUND | PS_JOIN_ROUND;
    // A negative width is treated as 0 rather than refused.
    record.width = width < 0 ? 0u : (DWORD)width;
    record.brushStyle = style == PS_NULL ? BS_NULL : BS_SOLID;
    record.colour = color & 0x00FFFFFF;
    // Keeps this pen apart from an ExtCreatePen one, whose cosmetic or geometric type is stated in
    // its style. For this pen the choice depends on its width in device pixels when it is drawn.
    record.fromCreatePen = TRUE;
    return MakePen(record);
}

HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH *brush, DWORD count, const DWORD *lengths)
{
    DWORD kind = style & PS_TYPE_MASK, dash = style & PS_STYLE_MASK;
    DWORD cap = style & PS_ENDCAP_MASK, join = style & PS_JOIN_MASK;
    // The checks run in stages, each skipped once bad is set. The null test on the brush must stay
    // in this first stage because the later ones read its fields.
    bool bad = !brush || (kind != PS_COSMETIC && kind != PS_GEOMETRIC) || dash > PS_ALTERNATE ||
               cap > PS_ENDCAP_FLAT || join > PS_JOIN_MITER || (style & ~(PS_TYPE_MASK | PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK));
    // A cosmetic pen is one pixel wide with a solid brush; PS_ALTERNATE is cosmetic
    // only, PS_INSIDEFRAME geometric only; user styles come with 1 to 16 lengths.
    if (!bad && kind == PS_COSMETIC)
        bad = width != 1 || (brush->lbStyle != BS_SOLID && dash != PS_NULL) || dash == PS_INSIDEFRAME;
    if (!bad && kind == PS_GEOMETRIC)
        bad = dash == PS_ALTERNATE ||
              (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_HATCHED && brush->lbStyle != BS_NULL) ||
              (brush->lbStyle == BS_HATCHED && brush->lbHatch > HS_DIAGCROSS);
    // The upper limit of 16 is also the size of the record's lengths array, so the copying loop
    // below relies on this test.
    if (!bad && dash == PS_USERSTYLE)
        bad = count < 1 || count > 16 || !lengths;
    // Lengths given with any other style are refused, not ignored, so a record has a nonzero count
    // just when its style is PS_USERSTYLE.
    if (!bad && dash != PS_USERSTYLE)
        bad = count != 0 || lengths != nullptr;
    if (bad) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DcPenRecord record{};
    record.style = style;
    record.width = width;
    // A PS_NULL pen records a null brush whatever the caller passed, so drawing code can tell from
    // the brush style that nothing is stroked.
    record.brushStyle = dash == PS_NULL ? BS_NULL : brush->lbStyle;
    record.colour = brush->lbColor & 0x00FFFFFF;
    record.hatch = (DWORD)brush->lbHatch;
    record.count = count;
    for (DWORD i = 0; i < count && lengths; i++)
        record.lengths[i] = lengths[i];
    return MakePen(record);
}

// ---- brushes ----

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    DcBrushHead head{BS_SOLID, color & 0x00FFFFFF, 0, 0, 0, 0, 0};
    return MakeBrush(head, {}, {});
}

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The head describes an 8 by 8 pattern of one bit a pixel, yet no rows follow it; the pattern
    // is named by the hatch index. Readers must therefore look at the style before expecting rows.
    DcBrushHead head{BS_HATCHED, color & 0x00FFFFFF, (DWORD)hatch, 8, 8, 1, 0};
    return MakeBrush(head, {}, {});
}

// The brush carries its own copy of the bitmap's rows, so later changes to the bitmap do not reach
// it. Depths other than 1, 24 and 32 bits are refused; no colour table is stored, and colours
// stays 0.
HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap)
{
    int width = 0, height = 0, bits = 0;
    std::vector<BYTE> rows;
    if (!gob_BitmapRows(bitmap, &width, &height, &bits, &rows) || (bits != 1 && bits != 24 && bits != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DcBrushHead head{BS_PATTERN, 0, 0, width, height, (DWORD)bits, 0};
    return MakeBrush(head, {}, rows);
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID *packedDib, UINT usage)
{
    // Zeroed first so that the values derived from it below are defined even for a null pointer,
    // which the combined check then refuses. Copying also avoids assuming that the packed DIB is
    // aligned.
    BITMAPINFOHEADER h{};
    if (packedDib)
        memcpy(&h, packedDib, sizeof h);
    DWORD bits = h.biBitCount;
    bool known = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    LONG rowsCount = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (!packedDib || usage != DIB_RGB_COLORS || h.biSize < sizeof h || h.biSize > 4096 || h.biWidth < 1 ||
        h.biWidth > 32767 || h.biHeight == 0 || rowsCount > 32767 || h.biPlanes != 1 || !known ||
        h.biCompression != BI_RGB) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A biClrUsed of 0, or one not below the full count, means the full table. At 8 bits a pixel,
    // 0 gives 256 entries and 16 gives 16. The pixel address below depends on this count, since
    // the pixels follow the table directly.
    DWORD colours = bits <= 8 ? (h.biClrUsed && h.biClrUsed < (1u << bits) ? h.biClrUsed : (1u << bits)) : 0;
    const BYTE *dib = static_cast<const BYTE *>(packedDib);
    std::vector<BYTE> table(dib + h.biSize, dib + h.biSize + colours * sizeof(RGBQUAD));
    size_t stride = RowBytes(h.biWidth, bits);
    const BYTE *pixels = dib + h.biSize + colours * sizeof(RGBQUAD);
    std::vector<BYTE> rows(stride * (size_t)rowsCount);
    for (LONG r = 0; r < rowsCount; r++) {
        // A positive height means the bottom row is stored first, while the brush record wants the
        // top row first. With 3 rows, row 0 is read from source row 2; a negative height is
        // already in order.
        LONG source = h.biHeight < 0 ? r : rowsCount - 1 - r;
        memcpy(rows.data() + stride * (size_t)r, pixels + stride * (size_t)source, stride);
    }
    DcBrushHead head{BS_DIBPATTERNPT, 0, 0, h.biWidth, rowsCount, bits, colours};
    return MakeBrush(head, table, rows);
}

// ---- regions ----

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom)
{
    // Sorting the corners lets callers pass them in either order. Equal edges give a rectangle
    // without area.
    DcRegion region = gdc_RectRegion(std::min(left, right), std::min(top, bottom), std::max(left, right),
                                     std::max(top, bottom));
    return reinterpret_cast<HRGN>(gob_AddObject(PLT_GDI_REGION, false, gdc_RegionBytes(region)));
}

HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom)
{
    DcRegion region = gdc_EllipseRegion(std::min(left, right), std::min(top, bottom), std::max(left, right),
                                        std::max(top, bottom));
    return reinterpret_cast<HRGN>(gob_AddObject(PLT_GDI_REGION, false, gdc_RegionBytes(region)));
}

// ---- stock objects ----

HGDIOBJ WINAPI GetStockObject(int index)
{
    // The font indices do not form one run: the palette's index lies between DEVICE_DEFAULT_FONT
    // and SYSTEM_FIXED_FONT. That index answers null here, and the default palette is reached
    // through DefaultPalette instead.
    bool font = (index >= OEM_FIXED_FONT && index <= DEVICE_DEFAULT_FONT) || index == SYSTEM_FIXED_FONT ||
                index == DEFAULT_GUI_FONT;
    if (index < WHITE_BRUSH || (index > NULL_PEN && !font))
        return nullptr;
    StockTable &stock = gob_PartOf<StockTable>(GOB_PART_STOCK);
    HGDIOBJ *made = stock.made;
    // Held through the making of the object, so two threads asking for the same index cannot each
    // make one and callers can compare stock handles.
    std::lock_guard<std::mutex> hold(stock.lock);
    if (made[index])
        return made[index];
    static const BYTE kGreys[] = {255, 192, 128, 64, 0};
    // The five solid brushes have indices 0 to 4 in order of darkness, so the index picks the grey
    // directly: GRAY_BRUSH is 2 and gets 128.
    if (index <= BLACK_BRUSH) {
        BYTE g = kGreys[index];
        DcBrushHead head{BS_SOLID, RGB(g, g, g), 0, 0, 0, 0, 0};
        made[index] = reinterpret_cast<HGDIOBJ>(gob_AddObject(PLT_GDI_BRUSH, true, RecordBytes(head)));
    } else if (index == NULL_BRUSH) {
        DcBrushHead head{BS_NULL, 0, 0, 0, 0, 0, 0};
        made[index] = reinterpret_cast<HGDIOBJ>(gob_AddObject(PLT_GDI_BRUSH, true, RecordBytes(head)));
    } else if (font) {
        // The stock fonts are the desktop's default face; the fixed ones ask for a fixed pitch.
        LOGFONTW lf{};
        lf.lfWeight = FW_NORMAL;
        if (index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT)
            lf.lfPitchAndFamily = FIXED_PITCH;
        made[index] = reinterpret_cast<HGDIOBJ>(gob_AddObject(PLT_GDI_FONT, true, RecordBytes(lf)));
    } else {
        DcPenRecord record{};
        record.style = (index == NULL_PEN ? PS_NULL : PS_SOLID) | PS_ENDCAP_ROUND | PS_JOIN_ROUND;
        record.brushStyle = index == NULL_PEN ? BS_NULL : BS_SOLID;
        record.colour = index == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
        record.fromCreatePen = TRUE;
        made[index] = reinterpret_cast<HGDIOBJ>(gob_AddObject(PLT_GDI_PEN, true, RecordBytes(record)));
    }
    return made[index];
}

// ---- selection ----

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object)
{
    // Bitmaps are kept by the screen code, not in DcState, so they branch off before a state is
    // looked up. For any other context a bitmap finds no slot below and fails with
    // ERROR_INVALID_PARAMETER.
    if (gsc_IsMemoryDc(dc) && plt_GdiObjectKind(object) == PLT_GDI_BITMAP)
        return gsc_SelectBitmap(dc, object);
    DcDrawing *d = gdc_State(dc);
    int kind = 0;
    if (!d || !object || !gob_ObjectData(object, &kind, nullptr)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The kind picks the field to exchange. A palette has no slot here; it goes through
    // SelectPalette.
    HGDIOBJ *slot = kind == PLT_GDI_PEN     ? &d->now.pen
                    : kind == PLT_GDI_BRUSH ? &d->now.brush
                    : kind == PLT_GDI_FONT  ? &d->now.font
                                            : nullptr;
    // A region is not exchanged like the other objects: it becomes the clip, and the answer is the
    // kind of the resulting region rather than a previous handle.
    if (kind == PLT_GDI_REGION) {
        int answer = SelectClipRgn(dc, reinterpret_cast<HRGN>(object));
        return answer == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>((ULONG_PTR)answer);
    }
    if (!slot) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HGDIOBJ old = *slot;
    // The new object is held before the old one is released. When both are the same object, the
    // other order could drop its last hold and destroy it just before it is selected again.
    gob_Hold(object, 1);
    gob_Hold(old, -1);
    *slot = object;
    return old;
}

// ---- modes ----

int WINAPI SetPolyFillMode(HDC dc, int mode)
{
    DcDrawing *d = gdc_State(dc);
    // An unknown context already has its error set by gdc_State, so the parameter error is set for
    // a known context alone and does not overwrite it. The other mode setters follow the same
    // pattern; 0 is free to mean failure because no valid mode has that value.
    if (!d || (mode != ALTERNATE && mode != WINDING)) {
        if (d)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = d->now.fillMode;
    d->now.fillMode = mode;
    return old;
}

int WINAPI SetROP2(HDC dc, int rop2)
{
    DcDrawing *d = gdc_State(dc);
    if (!d || rop2 < R2_BLACK || rop2 > R2_WHITE) {
        if (d)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = d->now.rop2;
    d->now.rop2 = rop2;
    return old;
}

int WINAPI SetBkMode(HDC dc, int mode)
{
    DcDrawing *d = gdc_State(dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) {
        if (d)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = d->now.bkMode;
    d->now.bkMode = mode;
    return old;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color)
{
    DcDrawing *d = gdc_State(dc);
    // Failure is CLR_INVALID and not 0, because 0 is black, a colour that may well have been set
    // before.
    if (!d)
        return CLR_INVALID;
    COLORREF old = d->now.bkColour;
    d->now.bkColour = color & 0x00FFFFFF;
    return old;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return CLR_INVALID;
    COLORREF old = d->now.textColour;
    d->now.textColour = color & 0x00FFFFFF;
    return old;
}

int WINAPI SetArcDirection(HDC dc, int direction)
{
    DcDrawing *d = gdc_State(dc);
    if (!d || (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE)) {
        if (d)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = d->now.arcDirection;
    d->now.arcDirection = direction;
    return old;
}

BOOL WINAPI SetMiterLimit(HDC dc, FLOAT limit, FLOAT *old)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    // The negated test also refuses NaN, which a plain check for less than 1 would let through.
    if (!(limit >= 1.0f)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (old)
        *old = d->now.miterLimit;
    d->now.miterLimit = limit;
    return TRUE;
}

namespace {

// The pixels an inch the map modes count with.
void DeviceDpi(HDC dc, const DcState &s, double *x, double *y)
{
    if (s.refDpiX > 0 && s.refDpiY > 0) {
        *x = s.refDpiX;
        *y = s.refDpiY;
        return;
    }
    *x = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    *y = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
}

// The fixed extents of a map mode: logical units an inch against device
// pixels an inch, y growing up in the metric modes.
void FixedExtents(HDC dc, DcState &s)
{
    // Logical units to the inch. MM_LOMETRIC counts tenths of a millimetre, and an inch is 25.4
    // mm, hence 254.
    static const struct {
        int mode;
        LONG perInch;
    } kUnits[] = {{MM_LOMETRIC, 254}, {MM_HIMETRIC, 2540}, {MM_LOENGLISH, 100}, {MM_HIENGLISH, 1000}, {MM_TWIPS, 1440}};
    if (s.mapMode == MM_TEXT) {
        s.windowExt = SIZE{1, 1};
        s.viewportExt = SIZE{1, 1};
        return;
    }
    for (const auto &u : kUnits)
        if (u.mode == s.mapMode) {
            // At 96 pixels an inch MM_LOMETRIC gets a window extent of 2540 and viewport extents
            // of 960 and -960, so 254 units span 96 pixels. Taking ten inches keeps a tenth of a
            // pixel of a fractional reference resolution that rounding over one inch would lose.
            double dpiX = 0, dpiY = 0;
            DeviceDpi(dc, s, &dpiX, &dpiY);
            // Whole extents of the same ratio: logical units against device
            // pixels over ten inches.
            s.windowExt = SIZE{u.perInch * 10, u.perInch * 10};
            s.viewportExt = SIZE{(LONG)std::lround(dpiX * 10), -(LONG)std::lround(dpiY * 10)};
        }
}

bool FixedMode(int mode)
{
    return mode >= MM_TEXT && mode <= MM_TWIPS;
}

// MM_ISOTROPIC keeps one unit the same length both ways on the device: the
// viewport extent of the axis whose unit comes out longer is shrunk.
void MakeIsotropic(HDC dc, DcState &s)
{
    if (s.mapMode != MM_ISOTROPIC)
        return;
    double dpiX = 0, dpiY = 0;
    DeviceDpi(dc, s, &dpiX, &dpiY);
    double ux = std::fabs((double)s.viewportExt.cx / s.windowExt.cx) / dpiX;  // inches a unit
    double uy = std::fabs((double)s.viewportExt.cy / s.windowExt.cy) / dpiY;
    // With equal resolutions, a window of 100 by 100 and a viewport of 200 by 100, a unit is twice
    // as long in x; cx becomes 100 and the viewport 100 by 100. The sign is kept because it
    // carries the axis direction, and the minimum of 1 keeps the extent from rounding to zero,
    // which would flatten the axis.
    if (ux > uy) {
        double cx = uy * dpiX * std::fabs((double)s.windowExt.cx);
        s.viewportExt.cx = (LONG)std::max(1.0, std::round(cx)) * (s.viewportExt.cx < 0 ? -1 : 1);
    } else if (uy > ux) {
        double cy = ux * dpiY * std::fabs((double)s.windowExt.cy);
        s.viewportExt.cy = (LONG)std::max(1.0, std::round(cy)) * (s.viewportExt.cy < 0 ? -1 : 1);
    }
}

// Extents GDI keeps: nonzero and within what the page transform can scale.
bool GoodExtent(int x, int y)
{
    return x != 0 && y != 0 && x > -(1 << 27) && x < (1 << 27) && y > -(1 << 27) && y < (1 << 27);
}

} // namespace

int WINAPI SetMapMode(HDC dc, int mode)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return 0;
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Going from MM_LOMETRIC to MM_ANISOTROPIC keeps the metric extents as a starting point,
    // whereas entering a fixed mode overwrites extents set earlier.
    int old = d->now.mapMode;
    d->now.mapMode = mode;
    // The fixed modes set their extents; the scalable ones start from the
    // extents in force and MM_ISOTROPIC evens them out.
    if (FixedMode(mode))
        FixedExtents(dc, d->now);
    MakeIsotropic(dc, d->now);
    return old;
}

int WINAPI GetMapMode(HDC dc)
{
    DcDrawing *d = gdc_State(dc);
    return d ? d->now.mapMode : 0;
}

BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (old)
        *old = d->now.viewportOrg;
    d->now.viewportOrg = POINT{x, y};
    return TRUE;
}

BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT point)
{
    DcDrawing *d = gdc_State(dc);
    if (!d || !point)
        return FALSE;
    *point = d->now.viewportOrg;
    return TRUE;
}

BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (old)
        *old = d->now.windowOrg;
    d->now.windowOrg = POINT{x, y};
    return TRUE;
}

BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT point)
{
    DcDrawing *d = gdc_State(dc);
    if (!d || !point)
        return FALSE;
    *point = d->now.windowOrg;
    return TRUE;
}

namespace {

BOOL SetExtent(HDC dc, int x, int y, LPSIZE old, bool window)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    // A reference, so the assignment below changes the state itself. The old extent is reported
    // before any check, and thus also when a fixed mode ignores the new values or they are
    // refused.
    SIZE &ext = window ? d->now.windowExt : d->now.viewportExt;
    if (old)
        *old = ext;
    // The fixed modes ignore new extents.
    if (FixedMode(d->now.mapMode))
        return TRUE;
    if (!GoodExtent(x, y)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ext = SIZE{x, y};
    // Runs after either extent changes, since both take part in the ratio. It may alter the
    // viewport extent even when the window extent was the one set.
    MakeIsotropic(dc, d->now);
    return TRUE;
}

BOOL GetExtent(HDC dc, LPSIZE size, bool window)
{
    DcDrawing *d = gdc_State(dc);
    if (!d || !size)
        return FALSE;
    *size = window ? d->now.windowExt : d->now.viewportExt;
    return TRUE;
}

} // namespace

BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE old)
{
    return SetExtent(dc, x, y, old, true);
}

BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE old)
{
    return SetExtent(dc, x, y, old, false);
}

BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE size)
{
    return GetExtent(dc, size, true);
}

BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE size)
{
    return GetExtent(dc, size, false);
}

BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count)
{
    DcDrawing *d = gdc_State(dc);
    if (!d || (!points && count > 0) || count < 0)
        return FALSE;
    for (int i = 0; i < count; i++) {
        DcFix f = gdc_ToDevice(d->now, points[i].x, points[i].y);
        // Adding 8 sixteenths and taking the floor rounds to the nearest pixel with halves going
        // up: 24, or 1.5, gives 32 / 16 = 2, and -24 gives -16 / 16 = -1. Plain integer division
        // would round towards zero and treat negative positions differently.
        points[i] = POINT{(LONG)std::floor((f.x + 8) / 16.0), (LONG)std::floor((f.y + 8) / 16.0)};
    }
    // Checked once after the loop, so a single point out of range fails the whole call, by which
    // time the array has been overwritten.
    if (gdc_TakeOutOfRange()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

int WINAPI SetGraphicsMode(HDC dc, int mode)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return 0;
    const XFORM &w = d->now.world;
    // FullAffine applies the world transform whatever the graphics mode, so GM_COMPATIBLE may be
    // entered only while that transform is the identity; a leftover one would go on affecting the
    // drawing.
    bool identity = w.eM11 == 1 && w.eM12 == 0 && w.eM21 == 0 && w.eM22 == 1 && w.eDx == 0 && w.eDy == 0;
    if ((mode != GM_COMPATIBLE && mode != GM_ADVANCED) || (mode == GM_COMPATIBLE && !identity)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = d->now.graphicsMode;
    d->now.graphicsMode = mode;
    return old;
}

BOOL WINAPI SetWorldTransform(HDC dc, const XFORM *xform)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    // The transform must be invertible, and is refused outside GM_ADVANCED.
    double det = xform ? (double)xform->eM11 * xform->eM22 - (double)xform->eM12 * xform->eM21 : 0;
    // A missing transform gives a determinant of 0 and fails here too. The offsets are tested
    // separately because they do not enter the determinant, so an infinite one would otherwise
    // pass.
    if (!xform || d->now.graphicsMode != GM_ADVANCED || det == 0 || !std::isfinite(det) ||
        !std::isfinite(xform->eDx) || !std::isfinite(xform->eDy)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    d->now.world = *xform;
    return TRUE;
}

BOOL WINAPI GetWorldTransform(HDC dc, LPXFORM xform)
{
    DcDrawing *d = gdc_State(dc);
    if (!d || !xform) {
        if (d)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *xform = d->now.world;
    return TRUE;
}

BOOL WINAPI ModifyWorldTransform(HDC dc, const XFORM *xform, DWORD mode)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    if (d->now.graphicsMode != GM_ADVANCED || mode < MWT_IDENTITY || mode > MWT_RIGHTMULTIPLY ||
        (mode != MWT_IDENTITY && !xform)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (mode == MWT_IDENTITY) {
        d->now.world = XFORM{1, 0, 0, 1, 0, 0};
        return TRUE;
    }
    // MWT_LEFTMULTIPLY applies the new transform before the current one. With a world that scales
    // by 2 and a new move of 10, left gives an offset of 20 and right gives 10.
    XFORM next = mode == MWT_LEFTMULTIPLY ? gdc_Compose(*xform, d->now.world) : gdc_Compose(d->now.world, *xform);
    double det = (double)next.eM11 * next.eM22 - (double)next.eM12 * next.eM21;
    // The product is checked, not the argument, because two acceptable transforms can still
    // multiply to something that overflows FLOAT or collapses to zero. The current transform is
    // untouched on failure.
    if (det == 0 || !std::isfinite(det) || !std::isfinite(next.eDx) || !std::isfinite(next.eDy)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    d->now.world = next;
    return TRUE;
}

// ---- saved states ----

int WINAPI SaveDC(HDC dc)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return 0;
    // The answer is the new depth of the stack, so saved states are numbered from 1 and 0 can mean
    // failure. The copy needs holds of its own, since the current state may select other objects
    // afterwards.
    d->saved.push_back(d->now);
    HoldState(d->now, 1);
    return (int)d->saved.size();
}

BOOL WINAPI RestoreDC(HDC dc, int saved)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return FALSE;
    int count = (int)d->saved.size();
    // With three states saved, -1 gives 3 and -3 gives 1, while -4 gives 0 and is refused below.
    int index = saved < 0 ? count + saved + 1 : saved;  // -1 is the last state saved
    // While a metafile plays, states saved before it began are out of its reach. With a floor of 2
    // the lowest index it may restore is 3.
    int floor = d->playFloors.empty() ? 0 : (int)d->playFloors.back();
    if (saved == 0 || index < 1 + floor || index > count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Releasing the current holds first cannot destroy an object that the saved state needs,
    // because the saved copy has its own hold on it.
    HoldState(d->now, -1);
    d->now = d->saved[(size_t)index - 1];
    // The restored state's holds pass to the current state; the later ones are dropped.
    for (int i = count; i > index; i--)
        HoldState(d->saved[(size_t)i - 1], -1);
    // The restored entry goes as well, so each saved state can be restored once. Restoring 1 of 3
    // releases states 3 and 2, passes on the holds of state 1 and leaves the stack empty.
    d->saved.resize((size_t)index - 1);
    return TRUE;
}

// ---- layout ----

DWORD WINAPI GetLayout(HDC dc)
{
    DcDrawing *d = gdc_State(dc);
    return d ? d->now.layout : GDI_ERROR;
}

DWORD WINAPI SetLayout(HDC dc, DWORD layout)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return GDI_ERROR;
    // Failure is GDI_ERROR because 0 is a valid layout, the plain left-to-right one. Bits other
    // than the two kept here are dropped without an error.
    DWORD old = d->now.layout;
    d->now.layout = layout & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    gdc_State(dc);  // takes the mirror's width
    return old;
}

// ---- palettes ----

namespace {

// The default palette every context starts with: the 20 static colours of
// the system palette.
HPALETTE DefaultPalette()
{
    StockTable &stock = gob_PartOf<StockTable>(GOB_PART_STOCK);
    {
        std::lock_guard<std::mutex> hold(stock.lock);
        if (stock.palette)
            return stock.palette;
    }
    // Written as red, green, blue from the high byte down, the reverse of COLORREF: 0xA6CAF0
    // splits into red A6, green CA and blue F0.
    static const ULONG kStatic[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                      0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
                                      0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // LOGPALETTE already contains one entry, so 19 more make room for the 20.
    std::vector<BYTE> bytes(sizeof(LOGPALETTE) + 19 * sizeof(PALETTEENTRY));
    auto *palette = reinterpret_cast<LOGPALETTE *>(bytes.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 20;
    for (int i = 0; i < 20; i++)
        palette->palPalEntry[i] = PALETTEENTRY{(BYTE)(kStatic[i] >> 16), (BYTE)(kStatic[i] >> 8), (BYTE)kStatic[i], 0};
    HPALETTE made = CreatePalette(palette);
    gob_MakeShared(made);
    // The lock was released while the palette was made, so another thread may have stored one
    // meanwhile. Testing again keeps the first, and all callers get the same handle, which
    // SelectPalette depends on when it compares.
    std::lock_guard<std::mutex> hold(stock.lock);
    if (!stock.palette)
        stock.palette = made;
    return stock.palette;
}

} // namespace

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd)
{
    (void)bForceBkgd;
    DcDrawing *d = gdc_State(hdc);
    if (!d)
        return nullptr;
    if (plt_GdiObjectKind(hPal) != PLT_GDI_PALETTE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The state stores null for the default palette, but the caller must receive a real handle to
    // select back later, so null is translated on the way out and the default handle back to null
    // on the way in.
    HGDIOBJ old = d->now.palette ? d->now.palette : DefaultPalette();
    HGDIOBJ next = hPal == DefaultPalette() ? nullptr : hPal;
    // The new palette is held before the current one is released, for the same reason as in
    // SelectObject: selecting the palette already in place must not drop its last hold.
    if (next)
        gob_Hold(next, 1);
    if (d->now.palette)
        gob_Hold(d->now.palette, -1);
    d->now.palette = next;
    return reinterpret_cast<HPALETTE>(old);
}

UINT WINAPI RealizePalette(HDC hdc)
{
    DcDrawing *d = gdc_State(hdc);
    if (!d)
        return GDI_ERROR;
    // Asking for entries with no buffer yields the palette's entry count, and that is the answer
    // given; no colours are mapped here. With the default palette in place the count is 20.
    return GetPaletteEntries(reinterpret_cast<HPALETTE>(d->now.palette ? d->now.palette : DefaultPalette()), 0, 0,
                             nullptr);
}
