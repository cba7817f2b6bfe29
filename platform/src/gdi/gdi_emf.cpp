// Enhanced metafiles as counted GDI objects holding their bytes, and their
// playback onto a device context: the frame (0.01 mm) of the header mapped
// through the reference device onto the rectangle asked for, the records
// played as the drawing calls they stand for with a handle table of the
// objects they make, the device context's state saved before and restored
// after. Every record is checked against its size before it is used; a
// damaged one stops playback with FALSE and a log line naming it and its
// offset. Kinds that are not played, and EMF+ comments, are skipped and
// logged once a playback.
#include "gdi_emf.h"

#include "gdi_dc.h"
#include "gdi_internal.h"
#include "plt/emf.h"
#include "plt/gdi.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// What one playback keeps beside the handle table.
struct Playing {
    // One set serves three ranges of keys: the bare kind for a skipped record, 0x10000 added for
    // EMF+ comments and 0x20000 added for failures. A kind that failed once can therefore still be
    // logged for another reason.
    std::set<DWORD> logged;         // kinds skipped or failed, logged once
    // DeleteObject refused these, so they have left the handle table and this list holds the last
    // reference. EndPlay deletes them once RestoreDC has put the earlier selection back.
    std::vector<HGDIOBJ> doomed;    // objects deleted by a record while still selected
    DWORD offset = 0;               // of the record being played
    // Set by PlayChecked and read by Walk after each record. It stops the walk even when an
    // enumeration callback plays a damaged record and still answers that it wants to go on.
    bool damaged = false;
};
// The innermost playback on this thread, or null outside one. Walk sets it and puts the outer one
// back, so a metafile played from within an enumeration callback keeps its own log set and doomed
// list.
thread_local Playing *t_playing = nullptr;

std::string Name(DWORD type)
{
    const char *name = gem_KindName(type);
    return name ? name : "kind " + std::to_string(type);
}

// Without a playback there is no set to remember the key in, so a record played on its own logs
// each time.
void LogOnce(DWORD key, const std::string &line)
{
    if (t_playing) {
        if (!t_playing->logged.insert(key).second)
            return;
    }
    gdh_Log(line);
}

// Fills the caller's own vector with the bytes. A null handle, an unknown one and an object of
// another kind all end in ERROR_INVALID_HANDLE.
bool Metafile(HENHMETAFILE metafile, std::vector<BYTE> *bytes)
{
    int kind = 0;
    if (!metafile || !gob_ObjectData(metafile, &kind, bytes) || kind != PLT_GDI_ENHMETAFILE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

// The header of a metafile's bytes, false for bytes that do not begin with one.
bool ReadHeader(const BYTE *data, size_t size, ENHMETAHEADER *header)
{
    // 88 bytes is the header up to and including the millimetre size, its shortest form. The
    // fields after that are optional.
    if (size < 88)
        return false;
    *header = ENHMETAHEADER{};
    DWORD headerSize = gem_U32(data, 4);
    // Copies no more than the data, the structure and the header's own size allow, so fields a
    // shorter header lacks stay zero. A header of 100 bytes, for example, leaves szlMicrometers at
    // zero, and StartPlay then works from the millimetres.
    memcpy(header, data, std::min<size_t>({size, sizeof *header, headerSize}));
    // nBytes may still be larger than the data here. Walk cuts it down to what there is, while
    // SetEnhMetaFileBits and plt_EmfDump refuse such a file.
    return header->iType == EMR_HEADER && header->dSignature == ENHMETA_SIGNATURE && headerSize >= 88 &&
           headerSize % 4 == 0 && headerSize <= size && header->nBytes >= headerSize;
}

// ---- the objects of the handle table ----

void Forget(HANDLETABLE *table, DWORD index)
{
    // The slot is emptied before the delete, so a handle is never left in the table after it has
    // been given up. The index must lie within the table; nothing here checks it.
    HGDIOBJ old = table->objectHandle[index];
    table->objectHandle[index] = nullptr;
    if (old && !DeleteObject(old)) {
        // Still selected: deleted once the playback's state is restored.
        if (t_playing)
            t_playing->doomed.push_back(old);
    }
}

// The table takes over the object. A record that reuses an index drops the earlier object first,
// and a null object (one that could not be made) leaves the slot empty, which EMR_SELECTOBJECT
// takes as nothing to select.
void Keep(HANDLETABLE *table, DWORD index, HGDIOBJ object)
{
    Forget(table, index);
    table->objectHandle[index] = object;
}

// A packed DIB (header, table, bits) made of a record's two parts.
std::vector<BYTE> PackedDib(const BYTE *r, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits)
{
    // The offsets count from the start of the record and are not checked here, so this may run
    // only on a record that passed gem_Check. The bits must follow the colour table without a gap,
    // since a packed DIB has no field that says where they begin.
    std::vector<BYTE> dib(r + offBmi, r + offBmi + cbBmi);
    dib.insert(dib.end(), r + offBits, r + offBits + cbBits);
    return dib;
}

POINT Point32(const BYTE *r, size_t at)
{
    return POINT{gem_I32(r, at), gem_I32(r, at + 4)};
}

// A small point takes 4 bytes and a full one 8, so point 3 of a list at 28 lies at 40 or at 52.
// The 16-bit coordinates are signed and widen with their sign.
std::vector<POINT> ReadPoints(const BYTE *r, size_t at, DWORD count, bool small)
{
    std::vector<POINT> points(count);
    for (DWORD i = 0; i < count; i++)
        points[i] = small ? POINT{gem_I16(r, at + i * 4), gem_I16(r, at + i * 4 + 2)} : Point32(r, at + i * 8);
    return points;
}

// The device rectangles of a record's region, through the playback's
// transform onto the device, as a region object.
HRGN RegionOf(HDC dc, const BYTE *r)
{
    // The caller owns the region returned and deletes it. A count of zero gives an empty region,
    // not null; null from the first test means the device context has no drawing state.
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return nullptr;
    const XFORM &p = d->now.play;
    DcRegion region;
    DWORD count = gem_U32(r, 24);
    for (DWORD i = 0; i < count; i++) {
        // 16 bytes of record fields come first, then the 32-byte region header with its count at
        // offset 24 of the record, then 16 bytes a rectangle. Rectangle 2 thus begins at 80.
        size_t at = 16 + 32 + (size_t)i * 16;
        double x0 = gem_I32(r, at), y0 = gem_I32(r, at + 4), x1 = gem_I32(r, at + 8), y1 = gem_I32(r, at + 12);
        // The scale and offset of the playback's transform are applied here, not its shear terms;
        // StartPlay's own frame has none.
        double l = x0 * p.eM11 + p.eDx, rr = x1 * p.eM11 + p.eDx, t = y0 * p.eM22 + p.eDy, b = y1 * p.eM22 + p.eDy;
        // Bounds the values before they are rounded to LONG. The test is written as a negated
        // "less than" so that a NaN fails it too and the rectangle is left out.
        const double limit = 1 << 27;
        if (!(std::fabs(l) < limit && std::fabs(rr) < limit && std::fabs(t) < limit && std::fabs(b) < limit))
            continue;
        // A mirroring transform swaps the edges: with a scale of -1, edges 10 and 30 become -10
        // and -30. Taking the smaller and the larger keeps left before right and top before
        // bottom.
        DcRegion one = gdc_RectRegion((LONG)std::lround(std::min(l, rr)), (LONG)std::lround(std::min(t, b)),
                                      (LONG)std::lround(std::max(l, rr)), (LONG)std::lround(std::max(t, b)));
        region = gdc_Combine(region, one, RGN_OR);
    }
    return reinterpret_cast<HRGN>(gob_AddObject(PLT_GDI_REGION, false, gdc_RegionBytes(region)));
}

// The rows of a run-length encoded DIB (BI_RLE8, BI_RLE4; bottom-up) as
// plain rows of its depth: pairs of a count and an index (two for RLE4),
// escapes for the end of a line, of the bitmap, a move, or a run of indexes
// as they are. Pixels the runs do not reach keep index 0. False when the
// header is not such a bitmap.
bool DecodeRle(const BITMAPINFOHEADER &h, const BYTE *data, size_t size, std::vector<BYTE> *rows)
{
    int bits = h.biCompression == BI_RLE8 ? 8 : 4;
    if (h.biBitCount != bits || h.biHeight <= 0 || h.biWidth <= 0)
        return false;
    // Rows are padded to 4 bytes: 10 pixels at 8 bits are 80 bits, (80 + 31) / 32 = 3 words, so 12
    // bytes.
    size_t stride = ((size_t)h.biWidth * bits + 31) / 32 * 4;
    rows->assign(stride * (size_t)h.biHeight, 0);
    // y counts rows in the order they are stored, which for a bottom-up bitmap starts with the
    // lowest one.
    LONG x = 0, y = 0;
    // Writes one pixel and steps right. Pixels beyond the width or height are dropped but still
    // move x on, so a run that is too long spoils nothing. In a row x never moves back, so each
    // half byte of a 4-bit row is written at most once and OR onto the zeroed row is enough. The
    // even pixel takes the high half.
    auto put = [&](BYTE index) {
        if (x < h.biWidth && y < h.biHeight) {
            BYTE *row = rows->data() + stride * (size_t)y;
            if (bits == 8)
                row[x] = index;
            else
                row[x / 2] |= (BYTE)(x % 2 ? index & 0x0F : index << 4);
        }
        x++;
    };
    // Every pass takes at least two bytes, and the loop ends without an error when no full pair is
    // left, keeping the rows decoded so far.
    for (size_t at = 0; at + 1 < size && y < h.biHeight;) {
        BYTE count = data[at], value = data[at + 1];
        at += 2;
        if (count) {
            // For RLE4 the two halves of the value alternate: count 5 with value 0x12 gives the
            // indexes 1, 2, 1, 2, 1.
            for (int i = 0; i < count; i++)
                put(bits == 8 ? value : (BYTE)(i % 2 ? value & 0x0F : value >> 4));
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            y++;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // move right and up
            // Both distances are unsigned bytes, so a move can go right and up but never back. A
            // move cut off by the end of the data ends the bitmap.
            if (at + 1 >= size)
                break;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {  // a run of indexes as they are, padded to a word
            // value is at least 3 here, the smaller ones being escapes. An RLE4 run of 5 indexes
            // takes (5 + 1) / 2 = 3 bytes.
            size_t bytes = bits == 8 ? value : (value + 1u) / 2;
            // at cannot be past size here, since the loop's condition left room for the pair just
            // read, so the subtraction does not wrap.
            if (bytes > size - at)
                break;
            for (int i = 0; i < value; i++)
                put(bits == 8 ? data[at + i] : (BYTE)(i % 2 ? data[at + i / 2] & 0x0F : data[at + i / 2] >> 4));
            // Skips the padding: 3 bytes of indexes take up 4. If the padding byte itself is
            // missing, at ends one past size and the loop's condition stops there.
            at += (bytes + 1) / 2 * 2;
        }
    }
    return true;
}

// StretchDIBits of a record's bitmap; a run-length encoded one is decoded first.
int StretchBitmap(HDC dc, int x, int y, int cx, int cy, int sx, int sy, int sw, int sh, const BYTE *r, DWORD offBmi,
                  DWORD cbBmi, DWORD offBits, DWORD cbBits, UINT usage, DWORD rop)
{
    // A copy, because the header is rewritten below for a decoded bitmap and the record must stay
    // as it was. The bitmap description has to hold at least a whole BITMAPINFOHEADER.
    std::vector<BYTE> info(r + offBmi, r + offBmi + cbBmi);
    BITMAPINFOHEADER h;
    memcpy(&h, info.data(), sizeof h);
    const BYTE *bits = r + offBits;
    std::vector<BYTE> rows;
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
        // Zero is also what StretchDIBits returns on failure, so callers test a single value for
        // both.
        if (!DecodeRle(h, bits, cbBits, &rows))
            return 0;
        // Depth and colour table stay as they are: the decoded rows hold the same indexes, now
        // uncompressed, and only the compression and size fields have to change. rows must live
        // until StretchDIBits has returned.
        h.biCompression = BI_RGB;
        h.biSizeImage = (DWORD)rows.size();
        memcpy(info.data(), &h, sizeof h);
        bits = rows.data();
    }
    return StretchDIBits(dc, x, y, cx, cy, sx, sy, sw, sh, bits, reinterpret_cast<const BITMAPINFO *>(info.data()),
                         usage, rop);
}

// A blit record with a source bitmap as StretchDIBits: the source rectangle
// through the record's source transform, counted from the bitmap's lower
// left corner for a bottom-up bitmap.
BOOL PlayBlit(HDC dc, const BYTE *r, bool stretch)
{
    LONG x = gem_I32(r, 24), y = gem_I32(r, 28), cx = gem_I32(r, 32), cy = gem_I32(r, 36);
    DWORD rop = gem_U32(r, 40);
    // A record without a bitmap description has no source, so its raster operation works on brush
    // and destination alone.
    if (gem_U32(r, 88) == 0)
        return PatBlt(dc, x, y, cx, cy, rop);
    XFORM src{gem_F32(r, 52), gem_F32(r, 56), gem_F32(r, 60), gem_F32(r, 64), gem_F32(r, 68), gem_F32(r, 72)};
    LONG scx = stretch ? gem_I32(r, 100) : cx, scy = stretch ? gem_I32(r, 104) : cy;
    // Scale and offset place the corner, but the width and height take the scale alone. The shear
    // terms of the source transform are not used.
    double fx = gem_I32(r, 44) * (double)src.eM11 + src.eDx, fy = gem_I32(r, 48) * (double)src.eM22 + src.eDy;
    double fw = scx * (double)src.eM11, fh = scy * (double)src.eM22;
    // Keeps the rounded values within a 32-bit LONG. As the test is negated, a NaN in the record's
    // transform is refused as well.
    const double limit = 1 << 30;
    if (!(std::fabs(fx) < limit && std::fabs(fy) < limit && std::fabs(fw) < limit && std::fabs(fh) < limit)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BITMAPINFOHEADER h;
    memcpy(&h, r + gem_U32(r, 84), sizeof h);
    LONG sx = (LONG)std::lround(fx), sy = (LONG)std::lround(fy), sw = (LONG)std::lround(fw), sh = (LONG)std::lround(fh);
    // Turns a distance from the top into one from the bottom: in a bitmap 100 rows high, a source
    // at 10 with height 20 starts at 100 - 10 - 20 = 70. sh must be rounded before this.
    if (h.biHeight > 0)
        sy = h.biHeight - sy - sh;
    return StretchBitmap(dc, x, y, cx, cy, sx, sy, sw, sh, r, gem_U32(r, 84), gem_U32(r, 88), gem_U32(r, 92),
                         gem_U32(r, 96), gem_U32(r, 80), rop) != 0;
}

// The saved states a played RestoreDC may go back over.
int SavedSincePlay(HDC dc)
{
    // The floor is the height of the saved stack when the innermost playback began, its own SaveDC
    // included. With a floor of 3 and 5 states saved the answer is 2, so a restore by -2 is
    // allowed and one by -3 would undo the playback's own saved state.
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return 0;
    size_t floor = d->playFloors.empty() ? 0 : d->playFloors.back();
    return (int)(d->saved.size() - floor);
}

// Damage ends a playback. A failed drawing call or a skipped kind does not, and the next record is
// played.
enum Outcome { kPlayed, kFailed, kSkipped, kDamaged };

// Plays a sound record (gem_Check passed).
Outcome Play(HDC dc, HANDLETABLE *table, UINT handles, const BYTE *r, DWORD size, std::string *why)
{
    // The offsets read below are fixed by each record's layout and are not checked again, so a
    // caller must run gem_Check with the same size and table length first, as PlayChecked does.
    // why is written just for damage that shows up against the device context's state.
    DWORD type = gem_U32(r, 0);
    auto ok = [](BOOL done) { return done ? kPlayed : kFailed; };
    switch (type) {
    case EMR_HEADER:
    case EMR_EOF:
        return kPlayed;
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: {
        // The 16-bit kinds are numbered above all the 32-bit ones in this group, so one comparison
        // tells the two apart.
        bool small = type >= EMR_POLYBEZIER16;
        DWORD count = gem_U32(r, 24);
        std::vector<POINT> p = ReadPoints(r, 28, count, small);
        if (count > 0x7FFFFFF)
            return kFailed;
        // Both families list their kinds in the same order, so a shift maps one onto the other:
        // EMR_POLYLINE16 (87) becomes 87 - 85 + 2 = 4, EMR_POLYLINE.
        switch (small ? type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : type) {
        case EMR_POLYBEZIER: return ok(PolyBezier(dc, p.data(), count));
        case EMR_POLYGON: return ok(Polygon(dc, p.data(), (int)count));
        case EMR_POLYLINE: return ok(Polyline(dc, p.data(), (int)count));
        case EMR_POLYBEZIERTO: return ok(PolyBezierTo(dc, p.data(), count));
        default: return ok(PolylineTo(dc, p.data(), count));
        }
    }
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
        bool small = type >= EMR_POLYPOLYLINE16;
        DWORD polys = gem_U32(r, 24), count = gem_U32(r, 28);
        std::vector<INT> counts(polys);
        for (DWORD i = 0; i < polys; i++)
            counts[i] = (INT)std::min<DWORD>(gem_U32(r, 32 + (size_t)i * 4), 0x7FFFFFF);
        // The points of all the figures lie in one run straight after the counts. With 3 counts
        // they begin at 32 + 12 = 44.
        std::vector<POINT> p = ReadPoints(r, 32 + (size_t)polys * 4, count, small);
        if (polys == 0 || polys > 0x7FFFFFF)
            return kFailed;
        if (type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16)
            return ok(PolyPolygon(dc, p.data(), counts.data(), (int)polys));
        BOOL all = TRUE;
        size_t at = 0;
        for (DWORD i = 0; i < polys; i++) {
            // The call stands before the && so that a line that fails does not keep the later ones
            // from being drawn; the record as a whole still counts as failed.
            all = Polyline(dc, p.data() + at, counts[i]) && all;
            at += (size_t)counts[i];
        }
        return ok(all);
    }
    case EMR_SETWINDOWEXTEX: return ok(SetWindowExtEx(dc, gem_I32(r, 8), gem_I32(r, 12), nullptr));
    case EMR_SETWINDOWORGEX: return ok(SetWindowOrgEx(dc, gem_I32(r, 8), gem_I32(r, 12), nullptr));
    case EMR_SETVIEWPORTEXTEX: return ok(SetViewportExtEx(dc, gem_I32(r, 8), gem_I32(r, 12), nullptr));
    case EMR_SETVIEWPORTORGEX: return ok(SetViewportOrgEx(dc, gem_I32(r, 8), gem_I32(r, 12), nullptr));
    case EMR_SETBRUSHORGEX: {
        // In device units of the reference device: through the playback's transform.
        DcDrawing *d = gdc_State(dc);
        if (!d)
            return kFailed;
        const XFORM &p = d->now.play;
        double x = gem_I32(r, 8) * (double)p.eM11 + p.eDx, y = gem_I32(r, 12) * (double)p.eM22 + p.eDy;
        // Checked before rounding to int; a NaN fails the negated test too.
        if (!(std::fabs(x) < 1e9 && std::fabs(y) < 1e9))
            return kFailed;
        return ok(SetBrushOrgEx(dc, (int)std::lround(x), (int)std::lround(y), nullptr));
    }
    case EMR_SETMAPMODE: return ok(SetMapMode(dc, gem_I32(r, 8)) != 0);
    case EMR_SETBKMODE: return ok(SetBkMode(dc, gem_I32(r, 8)) != 0);
    case EMR_SETPOLYFILLMODE: return ok(SetPolyFillMode(dc, gem_I32(r, 8)) != 0);
    case EMR_SETROP2: return ok(SetROP2(dc, gem_I32(r, 8)) != 0);
    case EMR_SETSTRETCHBLTMODE: return ok(SetStretchBltMode(dc, gem_I32(r, 8)) != 0);
    case EMR_SETTEXTCOLOR: return ok(SetTextColor(dc, gem_U32(r, 8)) != CLR_INVALID);
    case EMR_SETBKCOLOR: return ok(SetBkColor(dc, gem_U32(r, 8)) != CLR_INVALID);
    case EMR_SETARCDIRECTION: return ok(SetArcDirection(dc, gem_I32(r, 8)) != 0);
    case EMR_SETMITERLIMIT: return ok(SetMiterLimit(dc, gem_MiterLimit(r), nullptr));
    case EMR_MOVETOEX: return ok(MoveToEx(dc, gem_I32(r, 8), gem_I32(r, 12), nullptr));
    case EMR_LINETO: return ok(LineTo(dc, gem_I32(r, 8), gem_I32(r, 12)));
    case EMR_EXCLUDECLIPRECT:
        // A clip that has become empty is a good result (NULLREGION); ERROR alone counts as a
        // failure. The same holds for the other clip records.
        return ok(ExcludeClipRect(dc, gem_I32(r, 8), gem_I32(r, 12), gem_I32(r, 16), gem_I32(r, 20)) != ERROR);
    case EMR_INTERSECTCLIPRECT:
        return ok(IntersectClipRect(dc, gem_I32(r, 8), gem_I32(r, 12), gem_I32(r, 16), gem_I32(r, 20)) != ERROR);
    case EMR_SAVEDC: return ok(SaveDC(dc) != 0);
    case EMR_RESTOREDC: {
        LONG back = gem_I32(r, 8);
        // Only relative restores are accepted: a positive number would name an absolute level,
        // which means nothing on this device context's stack. Widening to 64 bits before the minus
        // keeps the lowest LONG from overflowing.
        if (back >= 0 || -(int64_t)back > SavedSincePlay(dc)) {
            *why = "restores past what was saved";
            return kDamaged;
        }
        return ok(RestoreDC(dc, back));
    }
    case EMR_SETWORLDTRANSFORM: {
        XFORM x{gem_F32(r, 8), gem_F32(r, 12), gem_F32(r, 16), gem_F32(r, 20), gem_F32(r, 24), gem_F32(r, 28)};
        return ok(SetWorldTransform(dc, &x));
    }
    case EMR_MODIFYWORLDTRANSFORM: {
        XFORM x{gem_F32(r, 8), gem_F32(r, 12), gem_F32(r, 16), gem_F32(r, 20), gem_F32(r, 24), gem_F32(r, 28)};
        return ok(ModifyWorldTransform(dc, &x, gem_U32(r, 32)));
    }
    case EMR_SELECTOBJECT: {
        DWORD index = gem_U32(r, 8);
        HGDIOBJ object = nullptr;
        // The top bit marks a stock object and the rest is its number: 0x80000007 is stock object
        // 7, BLACK_PEN. Without the bit the value is an index into the table.
        if (index & ENHMETA_STOCK_OBJECT)
            object = GetStockObject((int)(index & ~ENHMETA_STOCK_OBJECT));
        else
            object = table->objectHandle[index];
        // Stock palettes, and objects this layer could not make, leave the selection.
        if (!object)
            return kPlayed;
        return ok(SelectObject(dc, object) != nullptr);
    }
    case EMR_DELETEOBJECT: {
        DWORD index = gem_U32(r, 8);
        // Stock objects are not in the table, so deleting one does nothing and counts as played.
        if (!(index & ENHMETA_STOCK_OBJECT))
            Forget(table, index);
        return kPlayed;
    }
    case EMR_CREATEPEN: {
        // The recorded width is a point, of which the x part at 16 is the pen's width; the y part
        // at 20 is not read.
        HPEN pen = CreatePen(gem_I32(r, 12), gem_I32(r, 16), gem_U32(r, 24));
        // Kept before the result is tested, here and for the other kinds that create objects, so
        // that a failure empties the slot instead of leaving an older object under the index.
        Keep(table, gem_U32(r, 8), pen);
        return ok(pen != nullptr);
    }
    case EMR_CREATEBRUSHINDIRECT: {
        DWORD style = gem_U32(r, 12);
        COLORREF colour = gem_U32(r, 16);
        // Stays null for a style other than these three, which empties the slot and reports the
        // record as failed.
        HBRUSH brush = nullptr;
        if (style == BS_SOLID)
            brush = CreateSolidBrush(colour);
        else if (style == BS_HATCHED)
            brush = CreateHatchBrush((int)gem_U32(r, 20), colour);
        else if (style == BS_NULL)
            brush = reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        Keep(table, gem_U32(r, 8), brush);
        return ok(brush != nullptr);
    }
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: {
        // Both kinds share one layout. The packed copy is needed because the record may hold the
        // description and the bits apart, while the call expects them in one block.
        std::vector<BYTE> dib = PackedDib(r, gem_U32(r, 16), gem_U32(r, 20), gem_U32(r, 24), gem_U32(r, 28));
        HBRUSH brush = CreateDIBPatternBrushPt(dib.data(), gem_U32(r, 12));
        Keep(table, gem_U32(r, 8), brush);
        return ok(brush != nullptr);
    }
    case EMR_EXTCREATEPEN: {
        DWORD style = gem_U32(r, 28), count = gem_U32(r, 48);
        LOGBRUSH brush{gem_U32(r, 36), gem_U32(r, 40), gem_U32(r, 44)};
        // A pen of a pattern draws in its colour.
        if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_HATCHED && brush.lbStyle != BS_NULL)
            brush = LOGBRUSH{BS_SOLID, brush.lbColor, 0};
        std::vector<DWORD> lengths(count);
        for (DWORD i = 0; i < count; i++)
            lengths[i] = gem_U32(r, 52 + (size_t)i * 4);
        // The list of dash lengths is passed as null when it is empty, since ExtCreatePen wants no
        // pointer for a style without its own dashes.
        HPEN pen = ExtCreatePen(style, gem_U32(r, 32), &brush, count, count ? lengths.data() : nullptr);
        Keep(table, gem_U32(r, 8), pen);
        return ok(pen != nullptr);
    }
    case EMR_ELLIPSE: return ok(Ellipse(dc, gem_I32(r, 8), gem_I32(r, 12), gem_I32(r, 16), gem_I32(r, 20)));
    case EMR_RECTANGLE: return ok(Rectangle(dc, gem_I32(r, 8), gem_I32(r, 12), gem_I32(r, 16), gem_I32(r, 20)));
    case EMR_ROUNDRECT:
        return ok(RoundRect(dc, gem_I32(r, 8), gem_I32(r, 12), gem_I32(r, 16), gem_I32(r, 20), gem_I32(r, 24),
                            gem_I32(r, 28)));
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: {
        auto call = type == EMR_ARC ? Arc : type == EMR_CHORD ? Chord : Pie;
        return ok(call(dc, gem_I32(r, 8), gem_I32(r, 12), gem_I32(r, 16), gem_I32(r, 20), gem_I32(r, 24),
                       gem_I32(r, 28), gem_I32(r, 32), gem_I32(r, 36)));
    }
    case EMR_BEGINPATH: return ok(BeginPath(dc));
    case EMR_ENDPATH: return ok(EndPath(dc));
    case EMR_CLOSEFIGURE: return ok(CloseFigure(dc));
    case EMR_ABORTPATH: return ok(AbortPath(dc));
    case EMR_FILLPATH: return ok(FillPath(dc));
    case EMR_STROKEPATH: return ok(StrokePath(dc));
    case EMR_STROKEANDFILLPATH: return ok(StrokeAndFillPath(dc));
    case EMR_SELECTCLIPPATH: return ok(SelectClipPath(dc, gem_I32(r, 8)));
    case EMR_EXTSELECTCLIPRGN: {
        int mode = gem_I32(r, 12);
        // No region data means a null region, which with RGN_COPY takes the clip away altogether.
        if (gem_U32(r, 8) == 0)
            return ok(ExtSelectClipRgn(dc, nullptr, mode) != ERROR);
        HRGN region = RegionOf(dc, r);
        int kind = ExtSelectClipRgn(dc, region, mode);
        // Selecting a clip region copies it, so the object made for the call can go at once.
        DeleteObject(region);
        return ok(kind != ERROR);
    }
    case EMR_BITBLT: return ok(PlayBlit(dc, r, false));
    case EMR_STRETCHBLT: return ok(PlayBlit(dc, r, true));
    case EMR_STRETCHDIBITS: {
        // The destination's size sits at the end of the record, at 72 and 76. The source rectangle
        // is passed as recorded, without PlayBlit's flip, because it was recorded from a
        // StretchDIBits call and already counts the way that call does.
        return ok(StretchBitmap(dc, gem_I32(r, 24), gem_I32(r, 28), gem_I32(r, 72), gem_I32(r, 76), gem_I32(r, 32),
                                gem_I32(r, 36), gem_I32(r, 40), gem_I32(r, 44), r, gem_U32(r, 48), gem_U32(r, 52),
                                gem_U32(r, 56), gem_U32(r, 60), gem_U32(r, 64), gem_U32(r, 68)) != 0);
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        // The logical font leads the record's font description.
        LOGFONTW lf;
        memcpy(&lf, r + 12, sizeof lf);
        HFONT font = CreateFontIndirectW(&lf);
        Keep(table, gem_U32(r, 8), font);
        return ok(font != nullptr);
    }
    case EMR_SETTEXTALIGN: return ok(SetTextAlign(dc, gem_U32(r, 8)) != GDI_ERROR);
    case EMR_EXTTEXTOUTW: {
        DWORD chars = gem_U32(r, 44), options = gem_U32(r, 52);
        // With no characters there is nothing to draw unless the box is to be filled, so an opaque
        // record goes on with a null text.
        if (chars == 0 && !(options & ETO_OPAQUE))
            return kPlayed;
        if (chars > 0x7FFFFFF)
            return kFailed;
        std::vector<WCHAR> text(chars);
        if (chars)
            memcpy(text.data(), r + gem_U32(r, 48), (size_t)chars * 2);
        // The advances along the line (of pairs with ETO_PDY, their x part).
        std::vector<INT> dx;
        // With ETO_PDY each character has an x and a y advance, so the step is 8 bytes and the
        // second x lies at offDx + 8.
        DWORD offDx = gem_U32(r, 72), step = (options & ETO_PDY) ? 8 : 4;
        if (offDx && chars) {
            dx.resize(chars);
            for (DWORD i = 0; i < chars; i++)
                dx[i] = gem_I32(r, offDx + (size_t)i * step);
        }
        RECT box{gem_I32(r, 56), gem_I32(r, 60), gem_I32(r, 64), gem_I32(r, 68)};
        bool boxed = options & (ETO_OPAQUE | ETO_CLIPPED);
        // ETO_PDY is left out of the options on purpose: dx now holds one value a character, and
        // with the flag the call would read pairs and run past its end. The box is passed just
        // when an option uses it.
        return ok(ExtTextOutW(dc, gem_I32(r, 36), gem_I32(r, 40), options & (ETO_OPAQUE | ETO_CLIPPED | ETO_GLYPH_INDEX),
                              boxed ? &box : nullptr, chars ? text.data() : nullptr, chars,
                              dx.empty() ? nullptr : dx.data()));
    }
    case EMR_GDICOMMENT:
        if (gem_IsEmfPlus(r, size))
            LogOnce(0x10000 | EMR_GDICOMMENT, "PlayEnhMetaFile skipped EMF+ comments");
        return kPlayed;
    default:
        return kSkipped;
    }
}

// Checks and plays one record; logs what it skips, fails or finds damaged.
Outcome PlayChecked(HDC dc, HANDLETABLE *table, UINT handles, const BYTE *r, DWORD size)
{
    // The check comes first, and Play runs only if it found nothing. The outcome starts as damaged
    // so that a failed check needs no branch of its own; Play can still answer damaged itself and
    // fill in why.
    DWORD type = gem_U32(r, 0);
    std::string why = gem_Check(r, size, handles);
    Outcome outcome = kDamaged;
    if (why.empty())
        outcome = Play(dc, table, handles, r, size, &why);
    std::string where = t_playing ? " at offset " + std::to_string(t_playing->offset) : "";
    switch (outcome) {
    case kDamaged:
        gdh_Log("PlayEnhMetaFile damaged " + Name(type) + where + ": " + why);
        SetLastError(ERROR_INVALID_DATA);
        if (t_playing)
            t_playing->damaged = true;
        break;
    case kSkipped:
        LogOnce(type, "PlayEnhMetaFile skipped " + Name(type));
        break;
    case kFailed:
        // Logged once a kind, so the offset in the line is that of the first failure.
        LogOnce(0x20000 | type, "PlayEnhMetaFile " + Name(type) + " failed" + where);
        break;
    default:
        break;
    }
    return outcome;
}

// Resets the drawing state a metafile starts from, keeping the clip, with
// the transform that takes its reference device onto the rectangle.
bool StartPlay(HDC dc, const ENHMETAHEADER &h, const RECT *rect, int *level)
{
    DcDrawing *d = gdc_State(dc);
    if (!d)
        return false;
    // The frame in pixels of the reference device (micrometres when the header gives them).
    double umX = h.nSize >= sizeof h && h.szlMicrometers.cx > 0 ? h.szlMicrometers.cx : h.szlMillimeters.cx * 1000.0;
    // Each axis falls back to millimetres on its own when the header is short or its micrometres
    // are not positive.
    double umY = h.nSize >= sizeof h && h.szlMicrometers.cy > 0 ? h.szlMicrometers.cy : h.szlMillimeters.cy * 1000.0;
    if (!(umX > 0 && umY > 0 && h.szlDevice.cx > 0 && h.szlDevice.cy > 0)) {
        gdh_Log("PlayEnhMetaFile damaged EMR_HEADER at offset 0: no reference device");
        return false;
    }
    // One 0.01 mm is 10 micrometres. A device 1920 pixels and 480 mm wide gives 1920 / 480000 * 10
    // = 0.04, so a frame 10000 units wide covers 400 pixels.
    double pxX = h.szlDevice.cx / umX * 10, pxY = h.szlDevice.cy / umY * 10;  // pixels a 0.01 mm
    double fl = h.rclFrame.left * pxX, fr = h.rclFrame.right * pxX, ft = h.rclFrame.top * pxY,
           fb = h.rclFrame.bottom * pxY;
    // The scale below divides by these differences.
    if (fr == fl || fb == ft) {
        gdh_Log("PlayEnhMetaFile damaged EMR_HEADER at offset 0: empty frame");
        return false;
    }
    // Following the same numbers, a rectangle 200 wide for a frame of 400 pixels gives a scale of
    // 0.5. A mirrored rectangle gives a negative one.
    double sx = (rect->right - rect->left) / (fr - fl), sy = (rect->bottom - rect->top) / (fb - ft);
    // The offset puts the frame's corner on the rectangle's: with fl 40, a scale of 0.5 and left
    // 10 it is 10 - 20 = -10, and x 40 lands on 20 - 10 = 10.
    XFORM frame{(FLOAT)sx, 0, 0, (FLOAT)sy, (FLOAT)(rect->left - fl * sx), (FLOAT)(rect->top - ft * sy)};
    // The caller's rectangle is in logical units, so the caller's own mapping is joined on. This
    // has to be worked out before the mapping fields are reset below.
    XFORM play = gdc_Compose(frame, gdc_WorldToDevice(d->now));
    *level = SaveDC(dc);
    // Nothing has been changed up to here, so every failing return leaves the device context as it
    // was and needs no EndPlay.
    if (!*level)
        return false;
    // Pushed after SaveDC so that the caller's state lies below the floor and a played RestoreDC
    // cannot reach it. EndPlay pops it.
    d->playFloors.push_back(d->saved.size());
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DcState &s = d->now;
    s.fillMode = ALTERNATE;
    s.rop2 = R2_COPYPEN;
    s.bkMode = OPAQUE;
    s.arcDirection = AD_COUNTERCLOCKWISE;
    s.mapMode = MM_TEXT;
    s.bkColour = RGB(255, 255, 255);
    s.textColour = RGB(0, 0, 0);
    s.miterLimit = 10.0f;
    s.viewportOrg = s.windowOrg = POINT{0, 0};
    s.windowExt = s.viewportExt = SIZE{1, 1};
    s.world = XFORM{1, 0, 0, 1, 0, 0};
    // Records of world transforms play as recorded.
    s.graphicsMode = GM_ADVANCED;
    // Held apart from the world transform, so records that set or reset the latter do not lose the
    // placement on the rectangle.
    s.play = play;
    // Pixels an inch, with 25400 micrometres to the inch: 1920 / 480000 * 25400 = 101.6.
    s.refDpiX = h.szlDevice.cx / umX * 25400;
    s.refDpiY = h.szlDevice.cy / umY * 25400;
    s.current = POINT{0, 0};
    s.pathState = 0;
    s.path = DcPath{};
    s.figureOpen = false;
    s.stretchMode = BLACKONWHITE;
    s.textAlign = TA_LEFT | TA_TOP;
    return true;
}

void EndPlay(HDC dc, int level, HANDLETABLE *table, UINT handles)
{
    // The order matters: the floor goes first, then the state is restored, which deselects what
    // the records selected, and then the objects are deleted, as one still selected would refuse.
    DcDrawing *d = gdc_State(dc);
    if (d && !d->playFloors.empty())
        d->playFloors.pop_back();
    // Restores to an absolute level, so saves that the records never matched are unwound with it:
    // at level 3 with 5 states saved, the upper two are dropped.
    if (d && (int)d->saved.size() >= level)
        RestoreDC(dc, level);
    // Starts at 1 because slot 0 stands for the metafile, which belongs to the caller.
    for (UINT i = 1; i < handles; i++)
        Forget(table, i);
    // Comes last, since the loop above may still add to the list.
    if (t_playing)
        for (HGDIOBJ object : t_playing->doomed)
            DeleteObject(object);
}

// Walks the records, handing each to play (which answers whether to go on).
template <typename F>
BOOL Walk(HDC dc, HENHMETAFILE metafile, const RECT *rect, F play)
{
    // The records handed to play point into this vector, so they are valid during the walk and no
    // longer.
    std::vector<BYTE> bytes;
    if (!Metafile(metafile, &bytes))
        return FALSE;
    if (dc && !rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ENHMETAHEADER h{};
    if (!ReadHeader(bytes.data(), bytes.size(), &h)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    Playing playing;
    Playing *outer = t_playing;
    t_playing = &playing;
    // At least one slot, as slot 0 is always filled, even when the header gives no handles.
    UINT handles = std::max<UINT>(h.nHandles, 1);
    std::vector<HGDIOBJ> slots(handles, nullptr);
    // A HANDLETABLE is nothing but an array of handles, so the vector's storage serves as one.
    // slots must not grow while table is in use.
    HANDLETABLE *table = reinterpret_cast<HANDLETABLE *>(slots.data());
    table->objectHandle[0] = metafile;
    int level = 0;
    BOOL result = FALSE;
    // Without a device context the records are only enumerated.
    if (!dc || StartPlay(dc, h, rect, &level)) {
        result = TRUE;
        // Stops at whichever ends first, the data or the length the header states.
        size_t end = std::min<size_t>(bytes.size(), h.nBytes);
        for (size_t at = 0; at < end;) {
            playing.offset = (DWORD)at;
            DWORD type = end - at >= 8 ? gem_U32(bytes.data() + at, 0) : 0;
            DWORD size = end - at >= 8 ? gem_U32(bytes.data() + at, 4) : 0;
            // A size of at least 8 makes sure each step moves on, and a multiple of 4 keeps the
            // records aligned. The last test demands a header at offset 0 and refuses one anywhere
            // else.
            if (end - at < 8 || size < 8 || size % 4 || size > end - at || (at == 0) != (type == EMR_HEADER)) {
                std::string why = end - at < 8 ? "record cut short" : size < 8 || size % 4 ? "size " + std::to_string(size)
                                  : size > end - at ? "size past the end of the file"
                                  : "header out of place";
                gdh_Log("PlayEnhMetaFile damaged " + Name(type) + " at offset " + std::to_string(at) + ": " + why);
                SetLastError(ERROR_INVALID_DATA);
                result = FALSE;
                break;
            }
            const ENHMETARECORD *record = reinterpret_cast<const ENHMETARECORD *>(bytes.data() + at);
            // Both answers count: play may ask to stop, or may go on although the record turned
            // out damaged.
            if (!play(table, handles, record) || playing.damaged) {
                result = FALSE;
                break;
            }
            // Whatever follows the end record is not looked at. Records that run out without one
            // still give TRUE.
            if (type == EMR_EOF)
                break;
            at += size;
        }
        table->objectHandle[0] = nullptr;
        if (dc) {
            EndPlay(dc, level, table, handles);
        } else {
            // With no device context nothing was saved, but a callback may have put objects into
            // the table, and they are released here.
            for (UINT i = 1; i < handles; i++)
                Forget(table, i);
        }
    }
    t_playing = outer;
    return result;
}

} // namespace

// ---- metafile handles ----

HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT size, const BYTE *data)
{
    // Stricter than ReadHeader: the whole stated length must be there. Bytes beyond it are
    // dropped, so of a buffer of 1000 with nBytes 900 the object keeps 900.
    ENHMETAHEADER h{};
    if (!data || !ReadHeader(data, size, &h) || h.nBytes > size) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    std::vector<BYTE> bytes(data, data + h.nBytes);
    return reinterpret_cast<HENHMETAFILE>(gob_AddObject(PLT_GDI_ENHMETAFILE, false, std::move(bytes)));
}

HENHMETAFILE WINAPI GetEnhMetaFileW(LPCWSTR name)
{
    HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    DWORD high = 0, size = GetFileSize(file, &high);
    // A nonzero high part means 4 GB or more. The limit on the low part, 1 GB, bounds the buffer
    // allocated next.
    if (high || size == INVALID_FILE_SIZE || size > 0x40000000) {
        CloseHandle(file);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    std::vector<BYTE> bytes(size);
    DWORD read = 0;
    BOOL ok = ReadFile(file, bytes.data(), size, &read, nullptr);
    // Fetched before CloseHandle, which could change it.
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok || read != size) {
        // A read that succeeds but comes up short sets no error of its own, so one is chosen here.
        SetLastError(ok ? ERROR_READ_FAULT : error);
        return nullptr;
    }
    return SetEnhMetaFileBits(size, bytes.data());
}

UINT WINAPI GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, LPENHMETAHEADER header)
{
    std::vector<BYTE> bytes;
    if (!Metafile(metafile, &bytes))
        return 0;
    // The header's own size, at offset 4. With no buffer it is the answer, so a caller can learn
    // how much to allocate.
    UINT full = gem_U32(bytes.data(), 4);
    if (!header)
        return full;
    // The buffer, the stored header and the structure each set a limit; the smallest wins, and the
    // result tells how many bytes were written.
    UINT copied = std::min<UINT>({size, full, (UINT)sizeof *header});
    memcpy(header, bytes.data(), copied);
    return copied;
}

UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, LPBYTE data)
{
    std::vector<BYTE> bytes;
    if (!Metafile(metafile, &bytes))
        return 0;
    if (!data)
        return (UINT)bytes.size();
    // All or nothing: a buffer that is too small gets no bytes. Calling with null data first gives
    // the size needed.
    if (size < bytes.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(data, bytes.data(), bytes.size());
    return (UINT)bytes.size();
}

BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE metafile)
{
    if (!metafile || !gob_RemoveObject(metafile, PLT_GDI_ENHMETAFILE)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// ---- playback ----

BOOL WINAPI PlayEnhMetaFileRecord(HDC dc, LPHANDLETABLE table, const ENHMETARECORD *record, UINT handles)
{
    // The record's stated size is trusted as the extent of its memory, so the caller must really
    // hold that many bytes.
    if (!table || !record || record->nSize < 8 || handles < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!gdc_State(dc))
        return FALSE;
    Outcome outcome = PlayChecked(dc, table, handles, reinterpret_cast<const BYTE *>(record), record->nSize);
    // A skipped kind counts as success, a failed or damaged one does not. Called from an
    // enumeration callback, this shares the playback that Walk set up, so damage found here also
    // ends the enumeration.
    return outcome == kPlayed || outcome == kSkipped;
}

BOOL WINAPI PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT *rect)
{
    if (!gdc_State(dc))
        return FALSE;
    return Walk(dc, metafile, rect, [&](HANDLETABLE *table, UINT handles, const ENHMETARECORD *record) {
        // The outcome is not needed here: damage reaches Walk through the playback's flag, and a
        // failed drawing call neither stops the metafile nor turns its result to FALSE.
        PlayChecked(dc, table, handles, reinterpret_cast<const BYTE *>(record), record->nSize);
        return true;
    });
}

BOOL WINAPI EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC callback, LPVOID data, const RECT *rect)
{
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null device context is allowed and means enumerating without playing; one that is given
    // must be valid.
    if (dc && !gdc_State(dc))
        return FALSE;
    return Walk(dc, metafile, rect, [&](HANDLETABLE *table, UINT handles, const ENHMETARECORD *record) {
        // A callback that answers zero ends the walk, and the whole call then returns FALSE.
        return callback(dc, table, record, (int)handles, reinterpret_cast<LPARAM>(data)) != 0;
    });
}

// ---- the records as text ----

bool plt_EmfDump(const std::vector<BYTE> &bytes, std::vector<std::string> *lines, std::string *error)
{
    // Makes the same checks as a playback, but without a device context and without drawing. On an
    // error the lines gathered so far stay in the list, and the error begins with the offset of
    // the record at fault.
    ENHMETAHEADER h{};
    lines->clear();
    if (!ReadHeader(bytes.data(), bytes.size(), &h) || h.nBytes > bytes.size()) {
        *error = "0 EMR_HEADER: not the header of an enhanced metafile of this size";
        return false;
    }
    UINT handles = std::max<UINT>(h.nHandles, 1);
    // Stands in for the device context's stack of saved states. After two saves, a restore by -1
    // leaves 1, and a following restore by -2 is refused.
    int64_t depth = 0;
    for (size_t at = 0; at < h.nBytes;) {
        const BYTE *r = bytes.data() + at;
        DWORD type = h.nBytes - at >= 8 ? gem_U32(r, 0) : 0, size = h.nBytes - at >= 8 ? gem_U32(r, 4) : 0;
        std::string why;
        if (h.nBytes - at < 8)
            why = "record cut short";
        else if (size < 8 || size % 4)
            why = "size " + std::to_string(size);
        else if (size > h.nBytes - at)
            why = "size past the end of the file";
        else if ((at == 0) != (type == EMR_HEADER))
            why = "header out of place";
        else
            why = gem_Check(r, size, handles);
        // The saved states, which a restore may not go back past.
        if (why.empty() && type == EMR_SAVEDC)
            depth++;
        if (why.empty() && type == EMR_RESTOREDC) {
            LONG back = gem_I32(r, 8);
            if (back >= 0 || -(int64_t)back > depth)
                why = "restores past what was saved";
            else
                depth += back;
        }
        if (!why.empty()) {
            *error = std::to_string(at) + " " + Name(type) + ": " + why;
            return false;
        }
        // Reached after all checks have passed, so gem_Describe is given sound records only.
        lines->push_back(std::to_string(at) + " " + gem_Describe(r, size));
        if (type == EMR_EOF)
            break;
        at += size;
    }
    return true;
}
