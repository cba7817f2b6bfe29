// The layouts of enhanced-metafile records: each kind's least size, the
// counts and offsets of its variable parts checked against its size, and a
// line of its arguments for a person to read.
#include "gdi_emf.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Each record kind has one table row giving its name and least size, and its fields are then read
// at fixed byte offsets. gem_Check first holds the caller's size against that least size, then
// holds counts, offsets and handle indexes against the size or the handle count. gem_Describe
// reads the same offsets without testing them again, so it relies on a gem_Check that returned an
// empty string. Nothing is kept between calls: the table is constant and the results are new
// strings.
struct Kind {
    DWORD type;
    const char *name;
    DWORD least;  // bytes the record needs, its type and size included
};

// The name is pasted into both the constant and the string, so the two cannot drift apart.
#define K(name, least) {EMR_##name, "EMR_" #name, least}
// A least size must reach past each fixed field read below: BITBLT needs 100 because the DWORD at
// 96 is read. Kinds listed with 8 have nothing read beyond type and size, so raise the number
// before reading more of them.
const Kind kKinds[] = {
    K(HEADER, 88), K(POLYBEZIER, 28), K(POLYGON, 28), K(POLYLINE, 28), K(POLYBEZIERTO, 28), K(POLYLINETO, 28),
    K(POLYPOLYLINE, 32), K(POLYPOLYGON, 32), K(SETWINDOWEXTEX, 16), K(SETWINDOWORGEX, 16),
    K(SETVIEWPORTEXTEX, 16), K(SETVIEWPORTORGEX, 16), K(SETBRUSHORGEX, 16), K(EOF, 20), K(SETPIXELV, 20),
    K(SETMAPPERFLAGS, 12), K(SETMAPMODE, 12), K(SETBKMODE, 12), K(SETPOLYFILLMODE, 12), K(SETROP2, 12),
    K(SETSTRETCHBLTMODE, 12), K(SETTEXTALIGN, 12), K(SETCOLORADJUSTMENT, 8), K(SETTEXTCOLOR, 12),
    K(SETBKCOLOR, 12), K(OFFSETCLIPRGN, 16), K(MOVETOEX, 16), K(SETMETARGN, 8), K(EXCLUDECLIPRECT, 24),
    K(INTERSECTCLIPRECT, 24), K(SCALEVIEWPORTEXTEX, 24), K(SCALEWINDOWEXTEX, 24), K(SAVEDC, 8), K(RESTOREDC, 12),
    K(SETWORLDTRANSFORM, 32), K(MODIFYWORLDTRANSFORM, 36), K(SELECTOBJECT, 12), K(CREATEPEN, 28),
    K(CREATEBRUSHINDIRECT, 24), K(DELETEOBJECT, 12), K(ANGLEARC, 28), K(ELLIPSE, 24), K(RECTANGLE, 24),
    K(ROUNDRECT, 32), K(ARC, 40), K(CHORD, 40), K(PIE, 40), K(SELECTPALETTE, 12), K(CREATEPALETTE, 12),
    K(SETPALETTEENTRIES, 8), K(RESIZEPALETTE, 8), K(REALIZEPALETTE, 8), K(EXTFLOODFILL, 8), K(LINETO, 16),
    K(ARCTO, 40), K(POLYDRAW, 28), K(SETARCDIRECTION, 12), K(SETMITERLIMIT, 12), K(BEGINPATH, 8), K(ENDPATH, 8),
    K(CLOSEFIGURE, 8), K(FILLPATH, 24), K(STROKEANDFILLPATH, 24), K(STROKEPATH, 24), K(FLATTENPATH, 8),
    K(WIDENPATH, 8), K(SELECTCLIPPATH, 12), K(ABORTPATH, 8), K(GDICOMMENT, 12), K(FILLRGN, 8), K(FRAMERGN, 8),
    K(INVERTRGN, 8), K(PAINTRGN, 8), K(EXTSELECTCLIPRGN, 16), K(BITBLT, 100), K(STRETCHBLT, 108), K(MASKBLT, 8),
    K(PLGBLT, 8), K(SETDIBITSTODEVICE, 8), K(STRETCHDIBITS, 80), K(EXTCREATEFONTINDIRECTW, 104),
    K(EXTTEXTOUTA, 76), K(EXTTEXTOUTW, 76), K(POLYBEZIER16, 28), K(POLYGON16, 28), K(POLYLINE16, 28),
    K(POLYBEZIERTO16, 28), K(POLYLINETO16, 28), K(POLYPOLYLINE16, 32), K(POLYPOLYGON16, 32), K(POLYDRAW16, 28),
    K(CREATEMONOBRUSH, 32), K(CREATEDIBPATTERNBRUSHPT, 32), K(EXTCREATEPEN, 52), K(POLYTEXTOUTA, 8),
    K(POLYTEXTOUTW, 8), K(SETICMMODE, 12), K(SETLAYOUT, 12),
};
#undef K

// Linear scan; null means the kind is not in the table, which gem_Check lets pass and gem_Describe
// reports as not played.
const Kind *Find(DWORD type)
{
    for (const Kind &k : kKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

// Relies on the 16-bit poly kinds having consecutive numbers. POLYDRAW16 lies just after the range
// and is not covered.
bool Points16(DWORD type)
{
    return type >= EMR_POLYBEZIER16 && type <= EMR_POLYPOLYGON16;
}

// Whether [offset, offset + bytes) lies inside the record.
bool Inside(DWORD size, uint64_t offset, uint64_t bytes)
{
    // Comparing the offset first keeps the subtraction from going below zero, and no sum is formed
    // that could wrap. With size 100 and offset 96, 4 bytes fit and 5 do not; zero bytes at offset
    // 100 also fit.
    return offset <= size && bytes <= size - offset;
}

// A handle index a record names: a stock object, or an entry after the
// metafile's own (entry 0).
bool GoodIndex(DWORD index, DWORD handles, bool stockAllowed)
{
    // The stock flag is the top bit, so it has to be tested before the range; a flagged index
    // would otherwise fail as a huge number.
    if (index & ENHMETA_STOCK_OBJECT)
        return stockAllowed;
    // With 5 handles, indexes 1 to 4 pass. With 0 or 1 handles no index passes.
    return index >= 1 && index < handles;
}

// A DIB carried in a record: the header and colour table inside cbBmi, the
// bits inside cbBits, both inside the record, and as many bits as the
// header's rows need.
std::string CheckDib(const BYTE *r, DWORD size, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits)
{
    // Both ranges are tested before any header byte is read through offBmi.
    if (!Inside(size, offBmi, cbBmi))
        return "bitmap header past the record";
    if (!Inside(size, offBits, cbBits))
        return "bitmap bits past the record";
    // Together with the range test above, this makes the copy of the 40-byte header stay inside
    // the record.
    if (cbBmi < sizeof(BITMAPINFOHEADER))
        return "bitmap header too small";
    BITMAPINFOHEADER h;
    // Copied rather than cast, since offBmi comes from the record and need not be aligned.
    memcpy(&h, r + offBmi, sizeof h);
    // Longer headers pass because they begin with the same fields; the 12-byte core header is
    // refused.
    if (h.biSize < sizeof h || h.biSize > cbBmi)
        return "bitmap header size";
    // A negative height marks a top-down bitmap: -48 means 48 rows.
    LONG rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    bool known = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
                 h.biBitCount == 24 || h.biBitCount == 32;
    // The limits on width and rows also bound the size sum below: 65536 pixels at 32 bits give
    // 262144 bytes a row, and 65536 such rows make 2^34, too big for 32 bits but fine for 64.
    if (h.biWidth < 1 || h.biWidth > 0x10000 || h.biHeight == 0 || h.biHeight == (LONG)0x80000000 ||
        rows > 0x10000 || h.biPlanes != 1 || !known)
        return "bitmap size or depth";
    uint64_t table = 0;
    if (h.biBitCount <= 8) {
        uint64_t most = 1u << h.biBitCount;
        if (h.biClrUsed > most)
            return "bitmap colour count";
        // A colour count of zero means the full table, so 8 bits per pixel needs 256 entries, 1024
        // bytes, and with a 40-byte header cbBmi must be at least 1064.
        table = (h.biClrUsed ? h.biClrUsed : most) * 4;
    } else if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof h) {
        // Three 4-byte channel masks follow a plain 40-byte header; longer headers hold the masks
        // within themselves.
        table = 12;
    }
    if (h.biSize + table > cbBmi)
        return "bitmap colour table past its header";
    if (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS) {
        // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8
        // words, so 32 bytes. Other compressions have no fixed row length, so only their stated
        // image size is compared.
        uint64_t stride = ((uint64_t)h.biWidth * h.biBitCount + 31) / 32 * 4;
        if (stride * (uint64_t)rows > cbBits)
            return "bitmap bits fewer than its rows";
    } else if (h.biSizeImage > cbBits) {
        return "bitmap bits fewer than its image size";
    }
    return "";
}

// The attribute lets the compiler match the arguments to the format, which is why callers cast to
// int or unsigned.
std::string Format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *fmt, ...)
{
    // Longer results are cut to 511 characters, so callers limit or append separately any text of
    // open length.
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

// Reads without bounds checks; the count must already have been matched to the record. A small
// point takes 4 bytes and a large one 8, so small point 2 of an array at 28 is read from 36 and
// 38.
std::string Points(const BYTE *r, size_t at, DWORD count, bool small)
{
    std::string s;
    for (DWORD i = 0; i < count && i < 8; i++) {
        if (small)
            s += Format(" (%d,%d)", gem_I16(r, at + i * 4), gem_I16(r, at + i * 4 + 2));
        else
            s += Format(" (%d,%d)", (int)gem_I32(r, at + i * 8), (int)gem_I32(r, at + i * 8 + 4));
    }
    if (count > 8)
        s += " ...";
    return s;
}

std::string Rect(const BYTE *r, size_t at)
{
    return Format("(%d,%d,%d,%d)", (int)gem_I32(r, at), (int)gem_I32(r, at + 4), (int)gem_I32(r, at + 8),
                  (int)gem_I32(r, at + 12));
}

// A header length of zero is how a record says it has no bitmap, so offBmi is not followed then.
// The height is printed with its sign, which shows top-down bitmaps.
std::string Dib(const BYTE *r, DWORD offBmi, DWORD cbBmi)
{
    if (cbBmi < sizeof(BITMAPINFOHEADER))
        return "no bitmap";
    BITMAPINFOHEADER h;
    memcpy(&h, r + offBmi, sizeof h);
    return Format("bitmap %dx%d %u bits compression %u", (int)h.biWidth, (int)h.biHeight, (unsigned)h.biBitCount,
                  (unsigned)h.biCompression);
}

std::string Handle(DWORD index)
{
    // Clearing the flag leaves the stock number: 0x80000007 prints as "stock 7".
    if (index & ENHMETA_STOCK_OBJECT)
        return Format("stock %u", (unsigned)(index & ~ENHMETA_STOCK_OBJECT));
    return Format("#%u", (unsigned)index);
}

} // namespace

const char *gem_KindName(DWORD type)
{
    const Kind *k = Find(type);
    return k ? k->name : nullptr;
}

bool gem_IsEmfPlus(const BYTE *r, DWORD size)
{
    // The size test comes first because the mark is read at 12 to 15. The comment's own data
    // length must also cover those 4 bytes. The record type is not tested here, so the caller has
    // to know it is a comment.
    return size >= 16 && gem_U32(r, 8) >= 4 && gem_U32(r, 12) == 0x2B464D45;  // "EMF+"
}

FLOAT gem_MiterLimit(const BYTE *r)
{
    FLOAT f = gem_F32(r, 8);
    // A whole number read as a float is a tiny value: the integer 10 becomes about 1.4e-44, fails
    // the lower limit and is returned as 10 by the last line. A true float 10.0 passes and is
    // returned as it is.
    if (std::isfinite(f) && f >= 1.0f && f <= 1e6f)
        return f;
    return (FLOAT)gem_U32(r, 8);
}

std::string gem_Check(const BYTE *r, DWORD size, DWORD handles)
{
    // Size is the caller's figure for the readable bytes, at least 4; the size field inside the
    // record is not consulted.
    DWORD type = gem_U32(r, 0);
    const Kind *k = Find(type);
    // An unknown kind counts as sound, so a metafile is not refused for holding one.
    if (!k)
        return "";
    // Has to come before the switch, whose cases read fixed fields without testing the size again.
    if (size < k->least)
        return Format("size %u below the %u its kind needs", (unsigned)size, (unsigned)k->least);
    switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
        // Widened before multiplying: 0x20000000 points of 8 bytes would wrap to 0 in 32 bits and
        // pass.
        if (!Inside(size, 28, (uint64_t)gem_U32(r, 24) * (Points16(type) ? 4 : 8)))
            return "point count past the record";
        return "";
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
        uint64_t polys = gem_U32(r, 24), points = gem_U32(r, 28);
        // The counts of the single polygons come first, then all points together. Two polygons
        // with 7 small points need 2 * 4 + 7 * 4 = 36 bytes after the first 32.
        if (!Inside(size, 32, polys * 4 + points * (Points16(type) ? 4 : 8)))
            return "polygon or point count past the record";
        uint64_t sum = 0;
        // These reads depend on the range test above. The 64-bit sum cannot wrap round to a
        // matching total.
        for (uint64_t i = 0; i < polys; i++)
            sum += gem_U32(r, 32 + i * 4);
        if (sum != points)
            return "polygon counts do not add up to the point count";
        return "";
    }
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT:
        if (!GoodIndex(gem_U32(r, 8), handles, true))
            return Format("handle index %u not below %u", (unsigned)gem_U32(r, 8), (unsigned)handles);
        return "";
    case EMR_CREATEPEN: case EMR_CREATEBRUSHINDIRECT: case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_CREATEDIBPATTERNBRUSHPT: case EMR_CREATEMONOBRUSH: case EMR_EXTCREATEPEN:
        // A create record names the entry it fills, so a stock index is refused here, unlike for
        // select and delete.
        if (!GoodIndex(gem_U32(r, 8), handles, false))
            return Format("handle index %u not below %u", (unsigned)gem_U32(r, 8), (unsigned)handles);
        if (type == EMR_CREATEDIBPATTERNBRUSHPT || type == EMR_CREATEMONOBRUSH)
            return CheckDib(r, size, gem_U32(r, 16), gem_U32(r, 20), gem_U32(r, 24), gem_U32(r, 28));
        if (type == EMR_EXTCREATEPEN) {
            if (!Inside(size, 52, (uint64_t)gem_U32(r, 48) * 4))
                return "style entries past the record";
            // Only a nonzero header length means a brush bitmap; CheckDib would refuse a pen
            // without one as too small.
            if (gem_U32(r, 16))
                return CheckDib(r, size, gem_U32(r, 12), gem_U32(r, 16), gem_U32(r, 20), gem_U32(r, 24));
        }
        return "";
    case EMR_GDICOMMENT:
        if (!Inside(size, 12, gem_U32(r, 8)))
            return "comment data past the record";
        return "";
    case EMR_EXTSELECTCLIPRGN: {
        DWORD bytes = gem_U32(r, 8);
        if (!Inside(size, 16, bytes))
            return "region data past the record";
        // No region data is valid, and the header below must not be read then.
        if (bytes == 0)
            return "";
        if (bytes < 32 || gem_U32(r, 16) != 32)
            return "region header";
        // Measured against the region data, not the record: 3 rectangles need 32 + 48 = 80 bytes.
        if (!Inside(bytes, 32, (uint64_t)gem_U32(r, 24) * 16))
            return "region rectangles past the region data";
        return "";
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
        if (gem_U32(r, 88) == 0)
            return "";  // no source bitmap: a pattern operation
        return CheckDib(r, size, gem_U32(r, 84), gem_U32(r, 88), gem_U32(r, 92), gem_U32(r, 96));
    case EMR_STRETCHDIBITS:
        return CheckDib(r, size, gem_U32(r, 48), gem_U32(r, 52), gem_U32(r, 56), gem_U32(r, 60));
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: {
        uint64_t chars = gem_U32(r, 44), offString = gem_U32(r, 48), offDx = gem_U32(r, 72);
        DWORD options = gem_U32(r, 52);
        if (chars == 0)
            return "";
        // Offsets below 76 would point into the fixed fields. Wide text takes 2 bytes a character.
        if (offString < 76 || !Inside(size, offString, chars * (type == EMR_EXTTEXTOUTW ? 2 : 1)))
            return "text past the record";
        // A zero offset means no widths. Option bit 0x2000 doubles the entries, so 10 characters
        // need 80 bytes instead of 40.
        if (offDx && (offDx < 76 || !Inside(size, offDx, chars * 4 * ((options & 0x2000) ? 2 : 1))))
            return "widths past the record";
        return "";
    }
    default:
        return "";
    }
}

std::string gem_Describe(const BYTE *r, DWORD size)
{
    DWORD type = gem_U32(r, 0);
    const char *name = gem_KindName(type);
    std::string s = name ? name : Format("kind %u", (unsigned)type);
    if (!name)
        return s + Format(" (%u bytes, not played)", (unsigned)size);
    switch (type) {
    case EMR_HEADER: {
        ENHMETAHEADER h{};
        // Headers come in several lengths; a shorter one leaves the remaining fields zero, and
        // those printed here all lie in the first 88 bytes.
        memcpy(&h, r, std::min<size_t>(size, sizeof h));
        return s + Format(" frame %s device %dx%d px %dx%d mm bytes %u records %u handles %u", Rect(r, 24).c_str(),
                          (int)h.szlDevice.cx, (int)h.szlDevice.cy, (int)h.szlMillimeters.cx,
                          (int)h.szlMillimeters.cy, (unsigned)h.nBytes, (unsigned)h.nRecords, (unsigned)h.nHandles);
    }
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
        return s + Format(" %u points", (unsigned)gem_U32(r, 24)) + Points(r, 28, gem_U32(r, 24), Points16(type));
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
        DWORD polys = gem_U32(r, 24);
        // The points start after the polygon counts, at 40 for two polygons, and are printed as
        // one run without polygon borders.
        return s + Format(" %u polygons %u points", (unsigned)polys, (unsigned)gem_U32(r, 28)) +
               Points(r, 32 + (size_t)polys * 4, gem_U32(r, 28), Points16(type));
    }
    case EMR_SETWINDOWEXTEX: case EMR_SETWINDOWORGEX: case EMR_SETVIEWPORTEXTEX: case EMR_SETVIEWPORTORGEX:
    case EMR_SETBRUSHORGEX: case EMR_MOVETOEX: case EMR_LINETO: case EMR_OFFSETCLIPRGN:
        return s + Format(" %d %d", (int)gem_I32(r, 8), (int)gem_I32(r, 12));
    case EMR_SETMAPMODE: case EMR_SETBKMODE: case EMR_SETPOLYFILLMODE: case EMR_SETROP2:
    case EMR_SETSTRETCHBLTMODE: case EMR_SETTEXTALIGN: case EMR_RESTOREDC: case EMR_SETARCDIRECTION:
    case EMR_SELECTCLIPPATH: case EMR_SETMAPPERFLAGS: case EMR_SETICMMODE: case EMR_SETLAYOUT:
        return s + Format(" %d", (int)gem_I32(r, 8));
    case EMR_SETTEXTCOLOR:
    case EMR_SETBKCOLOR:
        // A COLORREF keeps red in its low byte, so pure red prints as 0x0000FF.
        return s + Format(" 0x%06X", (unsigned)gem_U32(r, 8));
    case EMR_SETMITERLIMIT:
        return s + Format(" %g", (double)gem_MiterLimit(r));
    case EMR_EXCLUDECLIPRECT: case EMR_INTERSECTCLIPRECT: case EMR_ELLIPSE: case EMR_RECTANGLE:
        return s + " " + Rect(r, 8);
    case EMR_ROUNDRECT:
        return s + " " + Rect(r, 8) + Format(" corner %d %d", (int)gem_I32(r, 24), (int)gem_I32(r, 28));
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_ARCTO:
        return s + " " + Rect(r, 8) + Format(" from (%d,%d) to (%d,%d)", (int)gem_I32(r, 24), (int)gem_I32(r, 28),
                                             (int)gem_I32(r, 32), (int)gem_I32(r, 36));
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM:
        // The mode at 32 is read only for the modify kind, since the set kind may end there.
        return s + Format(" [%g %g %g %g %g %g]", (double)gem_F32(r, 8), (double)gem_F32(r, 12), (double)gem_F32(r, 16),
                          (double)gem_F32(r, 20), (double)gem_F32(r, 24), (double)gem_F32(r, 28)) +
               (type == EMR_MODIFYWORLDTRANSFORM ? Format(" mode %u", (unsigned)gem_U32(r, 32)) : "");
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT:
        return s + " " + Handle(gem_U32(r, 8));
    case EMR_CREATEPEN:
        return s + " " + Handle(gem_U32(r, 8)) +
               Format(" style 0x%X width %d colour 0x%06X", (unsigned)gem_U32(r, 12), (int)gem_I32(r, 16),
                      (unsigned)gem_U32(r, 24));
    case EMR_CREATEBRUSHINDIRECT:
        return s + " " + Handle(gem_U32(r, 8)) +
               Format(" style %u colour 0x%06X hatch %u", (unsigned)gem_U32(r, 12), (unsigned)gem_U32(r, 16),
                      (unsigned)gem_U32(r, 20));
    case EMR_EXTCREATEPEN:
        return s + " " + Handle(gem_U32(r, 8)) +
               Format(" style 0x%X width %u brush %u colour 0x%06X entries %u", (unsigned)gem_U32(r, 28),
                      (unsigned)gem_U32(r, 32), (unsigned)gem_U32(r, 36), (unsigned)gem_U32(r, 40),
                      (unsigned)gem_U32(r, 48));
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH:
        return s + " " + Handle(gem_U32(r, 8)) + " " + Dib(r, gem_U32(r, 16), gem_U32(r, 20));
    case EMR_EXTCREATEFONTINDIRECTW: {
        LOGFONTW f;
        memcpy(&f, r + 12, sizeof f);
        std::string face;
        // The length limit comes first, as a face name filling its whole array has no terminator.
        for (int i = 0; i < LF_FACESIZE && f.lfFaceName[i]; i++)
            face += f.lfFaceName[i] < 0x80 ? (char)f.lfFaceName[i] : '?';
        return s + " " + Handle(gem_U32(r, 8)) +
               Format(" \"%s\" height %d weight %d italic %u escapement %d", face.c_str(), (int)f.lfHeight,
                      (int)f.lfWeight, (unsigned)f.lfItalic, (int)f.lfEscapement);
    }
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: {
        DWORD chars = gem_U32(r, 44), at = gem_U32(r, 48);
        std::string text;
        // At most 40 characters are shown, while the printed count stays the full one. Quotes and
        // anything outside printable ASCII become '?', so the text cannot break its quoted line.
        for (DWORD i = 0; i < chars && i < 40; i++) {
            unsigned c = type == EMR_EXTTEXTOUTW ? (unsigned)(WORD)gem_I16(r, at + i * 2) : r[at + i];
            text += c >= 0x20 && c < 0x7F && c != '"' ? (char)c : '?';
        }
        return s + Format(" at (%d,%d) mode %u options 0x%X %u chars \"%s\"%s", (int)gem_I32(r, 36), (int)gem_I32(r, 40),
                          (unsigned)gem_U32(r, 24), (unsigned)gem_U32(r, 52), (unsigned)chars, text.c_str(),
                          gem_U32(r, 72) ? " with widths" : "");
    }
    case EMR_FILLPATH: case EMR_STROKEANDFILLPATH: case EMR_STROKEPATH:
        return s + " bounds " + Rect(r, 8);
    case EMR_GDICOMMENT:
        return s + Format(" %u bytes%s", (unsigned)gem_U32(r, 8), gem_IsEmfPlus(r, size) ? " EMF+" : "");
    case EMR_EXTSELECTCLIPRGN:
        // The rectangle count lies in the region data, beyond the 16 bytes such a record is sure
        // to have, so it is read only when data is present.
        return s + Format(" mode %u %u rectangles", (unsigned)gem_U32(r, 12),
                          gem_U32(r, 8) ? (unsigned)gem_U32(r, 24) : 0u);
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
        // The source size at 100 and 104 belongs to STRETCHBLT alone; a BITBLT may end at 100.
        return s + Format(" to (%d,%d) %dx%d rop 0x%08X from (%d,%d)", (int)gem_I32(r, 24), (int)gem_I32(r, 28),
                          (int)gem_I32(r, 32), (int)gem_I32(r, 36), (unsigned)gem_U32(r, 40), (int)gem_I32(r, 44),
                          (int)gem_I32(r, 48)) +
               (type == EMR_STRETCHBLT ? Format(" %dx%d", (int)gem_I32(r, 100), (int)gem_I32(r, 104)) : "") + " " +
               Dib(r, gem_U32(r, 84), gem_U32(r, 88));
    case EMR_STRETCHDIBITS:
        // The target's size is stored at 72 and 76, apart from its corner at 24, so the fields are
        // not read in offset order.
        return s + Format(" to (%d,%d) %dx%d from (%d,%d) %dx%d rop 0x%08X ", (int)gem_I32(r, 24), (int)gem_I32(r, 28),
                          (int)gem_I32(r, 72), (int)gem_I32(r, 76), (int)gem_I32(r, 32), (int)gem_I32(r, 36),
                          (int)gem_I32(r, 40), (int)gem_I32(r, 44), (unsigned)gem_U32(r, 68)) +
               Dib(r, gem_U32(r, 48), gem_U32(r, 52));
    case EMR_EOF:
        return s;
    default:
        return s;
    }
}
