// Enhanced metafiles played onto a printer device context of the GDI host,
// seen by a logging driver: small metafiles made by a writer here, one row a
// record kind, give the driver calls and device coordinates expected; the
// frame is mapped through the reference device; damaged records stop
// playback with FALSE and a log line naming them, with every object the
// playback made freed.
#include "gdi_log_driver_testing.h"
#include "plt/emf.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Surface size in pixels. It is smaller than the 3000-pixel square most metafiles are played onto,
// and it shows up as the clip when a path leaves the surface.
const LONG kWidth = 1000, kHeight = 800;

// One line of text for each driver call, in call order. Play empties it first.
std::vector<std::string> g_calls;

// A FIX counts sixteenths of a pixel: 1832 prints as 114.5 and 1920 as plain 120, since %g drops
// the trailing zeros.
std::string Fix(FIX v)
{
    char text[32];
    snprintf(text, sizeof text, "%g", v / 16.0);
    return text;
}

// Writes a path as M for a subpath's first point, L for line points, C before every Bezier point
// and Z for a closed figure. A curve of one segment thus reads "M 0,0 C 1,1 C 2,2 C 3,0".
std::string PathText(PATHOBJ *path)
{
    std::string s;
    for (const PltPathRecord &r : plt_PathRecords(path)) {
        s += r.flags & PD_BEGINSUBPATH ? " M" : "";
        // Only the first point of a record that begins a subpath follows the M. A record that
        // continues a subpath has its first point marked L or C.
        bool first = r.flags & PD_BEGINSUBPATH;
        for (const POINTFIX &p : r.points) {
            s += first ? " " : (r.flags & PD_BEZIERS ? " C " : " L ");
            first = false;
            s += Fix(p.x) + "," + Fix(p.y);
        }
        s += r.flags & PD_CLOSEFIGURE ? " Z" : "";
    }
    return s;
}

// At least six digits with leading zeros, so 0xFF gives "0000FF". Mix and the raster operations
// cut the first two digits off.
std::string Hex(ULONG v)
{
    char text[16];
    snprintf(text, sizeof text, "%06X", (unsigned)v);
    return text;
}

// Adds nothing when nothing is cut away. For a complex clip only the bounds are written, not its
// rectangles.
std::string ClipText(CLIPOBJ *clip)
{
    if (!clip || clip->iDComplexity == DC_TRIVIAL)
        return "";
    const RECTL &b = clip->rclBounds;
    return std::string(clip->iDComplexity == DC_RECT ? " clip " : " clip complex ") + std::to_string(b.left) + "," +
           std::to_string(b.top) + "," + std::to_string(b.right) + "," + std::to_string(b.bottom);
}

// A width is written only for geometric pens, so the rows with cosmetic pens carry none.
std::string LineText(LINEATTRS *line)
{
    if (!line || !(line->fl & LA_GEOMETRIC))
        return "";
    char text[32];
    snprintf(text, sizeof text, " width %g", (double)line->elWidth.e);
    return text;
}

// Writes the scaling and turning part only, and nothing when it is the identity. The offsets are
// left out, as the path's points already show where the drawing lands.
std::string XformText(XFORMOBJ *xform)
{
    XFORML x{};
    if (!xform)
        return "";
    XFORMOBJ_iGetXform(xform, &x);
    if (x.eM11 == 1 && x.eM12 == 0 && x.eM21 == 0 && x.eM22 == 1)
        return "";
    char text[96];
    snprintf(text, sizeof text, " xform %g %g %g %g", (double)x.eM11, (double)x.eM12, (double)x.eM21, (double)x.eM22);
    return text;
}

// An iSolidColor of 0xFFFFFFFF marks a brush that is not one solid colour, logged as "pattern".
std::string BrushText(const char *name, BRUSHOBJ *brush)
{
    if (!brush)
        return "";
    return std::string(" ") + name + " " + (brush->iSolidColor == 0xFFFFFFFF ? "pattern" : Hex(brush->iSolidColor));
}

// The plain copy mix is left out to keep the expected lines short. Others lose the two leading
// zeros: 0x0B09 becomes "000B09" and then "0B09".
std::string Mix(MIX mix)
{
    return mix == 0x0D0D ? "" : " mix " + Hex(mix).substr(2);
}

// The pieces are joined in a fixed order, each empty at its default value, so a plain line logs
// only the name, the path and the pen. The expected strings depend on this order.
BOOL APIENTRY LogStrokePath(SURFOBJ *, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *brush, POINTL *,
                            LINEATTRS *line, MIX mix)
{
    g_calls.push_back("DrvStrokePath" + PathText(path) + BrushText("pen", brush) + LineText(line) +
                      XformText(xform) + Mix(mix) + ClipText(clip));
    return TRUE;
}

// Alternate filling is the unmarked case; the winding flag adds a word.
BOOL APIENTRY LogFillPath(SURFOBJ *, PATHOBJ *path, CLIPOBJ *clip, BRUSHOBJ *brush, POINTL *, MIX mix, FLONG options)
{
    g_calls.push_back("DrvFillPath" + PathText(path) + BrushText("brush", brush) +
                      (options & FP_WINDINGMODE ? " winding" : "") + Mix(mix) + ClipText(clip));
    return TRUE;
}

BOOL APIENTRY LogStrokeAndFillPath(SURFOBJ *, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *stroke,
                                   LINEATTRS *line, BRUSHOBJ *fill, POINTL *, MIX mix, FLONG options)
{
    g_calls.push_back("DrvStrokeAndFillPath" + PathText(path) + BrushText("pen", stroke) + BrushText("brush", fill) +
                      LineText(line) + XformText(xform) + (options & FP_WINDINGMODE ? " winding" : "") + Mix(mix) +
                      ClipText(clip));
    return TRUE;
}

std::string RectText(const RECTL *r)
{
    return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
           std::to_string(r->bottom);
}

// The raster operation is a ROP4, one byte for the foreground and one for the background, so
// PATCOPY shows as F0F0. The word "source" appears only when a source surface came along.
BOOL APIENTRY LogBitBlt(SURFOBJ *, SURFOBJ *source, SURFOBJ *, CLIPOBJ *clip, XLATEOBJ *, RECTL *dest, POINTL *,
                        POINTL *, BRUSHOBJ *brush, POINTL *, ROP4 rop4)
{
    g_calls.push_back("DrvBitBlt " + RectText(dest) + " rop " + Hex(rop4).substr(2) + (source ? " source" : "") +
                      BrushText("brush", brush) + ClipText(clip));
    return TRUE;
}

// Logs the source's size with the starting point, so a bitmap handed over in the wrong size shows.
BOOL APIENTRY LogCopyBits(SURFOBJ *, SURFOBJ *source, CLIPOBJ *clip, XLATEOBJ *, RECTL *dest, POINTL *srcPoint)
{
    g_calls.push_back("DrvCopyBits " + RectText(dest) + " from " + std::to_string(srcPoint->x) + "," +
                      std::to_string(srcPoint->y) + " of " + std::to_string(source->sizlBitmap.cx) + "x" +
                      std::to_string(source->sizlBitmap.cy) + ClipText(clip));
    return TRUE;
}

BOOL APIENTRY LogStretchBlt(SURFOBJ *, SURFOBJ *source, SURFOBJ *, CLIPOBJ *clip, XLATEOBJ *, COLORADJUSTMENT *,
                            POINTL *, RECTL *dest, RECTL *src, POINTL *, ULONG)
{
    g_calls.push_back("DrvStretchBlt " + RectText(dest) + " from " + RectText(src) + ClipText(clip));
    return TRUE;
}

// Called for stretches with a raster operation other than a plain copy; SRCAND arrives as 8888.
BOOL APIENTRY LogStretchBltROP(SURFOBJ *, SURFOBJ *, SURFOBJ *, CLIPOBJ *clip, XLATEOBJ *, COLORADJUSTMENT *,
                               POINTL *, RECTL *dest, RECTL *src, POINTL *, ULONG, BRUSHOBJ *, ROP4 rop4)
{
    g_calls.push_back("DrvStretchBltROP " + RectText(dest) + " from " + RectText(src) + " rop " +
                      Hex(rop4).substr(2) + ClipText(clip));
    return TRUE;
}

// Logs the glyph count and colour only; this test leaves the positions out.
BOOL APIENTRY LogTextOut(SURFOBJ *, STROBJ *str, FONTOBJ *, CLIPOBJ *clip, RECTL *, RECTL *, BRUSHOBJ *fore,
                         BRUSHOBJ *, POINTL *, MIX)
{
    g_calls.push_back("DrvTextOut " + std::to_string(str->cGlyphs) + " glyphs" + BrushText("colour", fore) +
                      ClipText(clip));
    return TRUE;
}

// Gives a brush a block of 16 bytes and leaves the content unset, as the logging functions here
// tell a pattern by its iSolidColor alone. Failure to get the block fails the realization.
BOOL APIENTRY LogRealizeBrush(BRUSHOBJ *brush, SURFOBJ *, SURFOBJ *, SURFOBJ *, XLATEOBJ *, ULONG)
{
    return BRUSHOBJ_pvAllocRbrush(brush, 16) != nullptr;
}

using brtest::LogFn;

// The table of driver functions. Each HOOK_ flag passed in GdiEmf's constructor has its function
// here, so a new hook needs a change in both places; DrvRealizeBrush has no such flag.
BOOL APIENTRY LogEnableDriver(ULONG, ULONG, DRVENABLEDATA *data)
{
    return brtest::LogEnableTable(data, {
                                            {INDEX_DrvStrokePath, LogFn(LogStrokePath)},
                                            {INDEX_DrvFillPath, LogFn(LogFillPath)},
                                            {INDEX_DrvStrokeAndFillPath, LogFn(LogStrokeAndFillPath)},
                                            {INDEX_DrvRealizeBrush, LogFn(LogRealizeBrush)},
                                            {INDEX_DrvTextOut, LogFn(LogTextOut)},
                                            {INDEX_DrvBitBlt, LogFn(LogBitBlt)},
                                            {INDEX_DrvCopyBits, LogFn(LogCopyBits)},
                                            {INDEX_DrvStretchBlt, LogFn(LogStretchBlt)},
                                            {INDEX_DrvStretchBltROP, LogFn(LogStretchBltROP)},
                                        });
}

// ---- a writer of small metafiles ----

DWORD Bits(float f)
{
    DWORD d;
    memcpy(&d, &f, 4);
    return d;
}

// Two signed 16-bit coordinates in one word, x in the low half. The cast to WORD cuts the sign
// extension off, so (-10, 0) gives 0x0000FFF6 and leaves y untouched.
DWORD Pack16(int x, int y)
{
    return (DWORD)(WORD)x | (DWORD)(WORD)y << 16;
}

// A 2x2 24-bit bottom-up DIB: its header, then its rows.
std::vector<DWORD> DibWords()
{
    // Ten words are the 40 bytes of a BITMAPINFOHEADER; the fields not set below stay 0, which
    // means uncompressed and no colour table.
    std::vector<DWORD> w(10, 0);
    w[0] = 40;   // biSize
    w[1] = 2;    // biWidth
    w[2] = 2;    // biHeight
    w[3] = 1 | 24 << 16;  // biPlanes, biBitCount
    // two rows of 8 bytes (6 of pixels, 2 of padding)
    w.insert(w.end(), {0x00FFFFFF, 0x00000000, 0xFFFFFFFF, 0x0000FFFF});
    return w;
}

// Builds a metafile word by word: the constructor writes the header, Add and Poly append records
// and return the object for chaining, and Bytes adds the end record and fills in the totals.
struct Emf {
    std::vector<DWORD> words;
    // Counts the header and each record added. Code that appends to words by itself must raise it
    // too, because Bytes writes it into the header.
    int records = 0;
    // Size of the handle table as stated in the header. Index 0 is the metafile itself, so with
    // the default of 4 the records can use 1 to 3.
    WORD handles = 1;

    // A header of the frame (0.01 mm) on a reference device of the pixels an inch given.
    explicit Emf(RECTL frame, int dpi = 600, WORD handleCount = 4)
    {
        handles = handleCount;
        LONG um = 254000;  // a reference device 10 inches square
        // At 600 dpi the device is 6000 pixels across 254 millimetres. The player takes the
        // resolution from this pair, not from a dpi field.
        LONG px = dpi * 10;
        // These 27 words make the 108 bytes given as the header's size. The signature is word 10,
        // the byte total word 12 and the record count word 13; the last two stay 0 until Bytes.
        words = {EMR_HEADER, 108, 0, 0, 0, 0, (DWORD)frame.left, (DWORD)frame.top, (DWORD)frame.right,
                 (DWORD)frame.bottom, ENHMETA_SIGNATURE, 0x10000, 0, 0, (DWORD)handles, 0, 0, 0,
                 (DWORD)px, (DWORD)px, 254, 254, 0, 0, 0, (DWORD)um, (DWORD)um};
        records = 1;
    }
    // Appends one well-formed record. The size includes the 8 bytes of type and size: one argument
    // gives 12.
    Emf &Add(DWORD type, std::vector<DWORD> args)
    {
        words.push_back(type);
        words.push_back((DWORD)(8 + args.size() * 4));
        words.insert(words.end(), args.begin(), args.end());
        records++;
        return *this;
    }
    // A record of a bounds rectangle, a count and points.
    Emf &Poly(DWORD type, std::vector<POINT> points)
    {
        // The bounds are left at zero; the count comes from the points given.
        std::vector<DWORD> args = {0, 0, 0, 0, (DWORD)points.size()};
        // The 16-bit point kinds have higher numbers than their 32-bit counterparts, starting with
        // EMR_POLYBEZIER16, so one comparison picks the point format.
        bool small = type >= EMR_POLYBEZIER16;
        for (const POINT &p : points) {
            if (small) {
                args.push_back(Pack16(p.x, p.y));
            } else {
                args.push_back((DWORD)p.x);
                args.push_back((DWORD)p.y);
            }
        }
        return Add(type, args);
    }
    std::vector<BYTE> Bytes() const
    {
        // Works on a copy, so the Emf stays open and can be extended or turned into bytes again.
        Emf done = *this;
        // The end record: no palette entries, their offset, and its own size of 20 repeated as the
        // last word.
        done.Add(EMR_EOF, {0, 16, 20});
        // Set after the end record is added, so that the totals include it.
        done.words[12] = (DWORD)(done.words.size() * 4);  // nBytes
        done.words[13] = (DWORD)done.records;
        std::vector<BYTE> bytes(done.words.size() * 4);
        memcpy(bytes.data(), done.words.data(), bytes.size());
        return bytes;
    }
};

// A frame of 3000 pixels square at 600 dpi (12700 hundredths of a millimetre).
const RECTL kFrame{0, 0, 12700, 12700};
// Played on (100, 50) at the same size.
const RECT kDest{100, 50, 3100, 3050};

// Printer context with a driver that logs paths, bit transfers and text. Tests build an Emf, pass
// its bytes to Play, and compare Calls and HostLog with the expected text.
class GdiEmf : public brtest::LogDcFixture {
protected:
    // The capabilities say that curves, wide geometric pens and both fill modes may reach the
    // driver as they are, and the expected lines rely on it: Beziers are logged as curves and the
    // wide pen with its width.
    GdiEmf()
        : LogDcFixture(LogEnableDriver,
                       {kWidth, kHeight, GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL,
                        HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_TEXTOUT | HOOK_BITBLT |
                            HOOK_COPYBITS | HOOK_STRETCHBLT | HOOK_STRETCHBLTROP})
    {
    }
    void SetUp() override
    {
        g_calls.clear();
        LogDcFixture::SetUp();
    }
    // Plays the bytes; the driver's calls, one a line.
    BOOL Play(const std::vector<BYTE> &bytes, const RECT &dest = kDest)
    {
        // The calls and the host's log are emptied together, so after a playback both hold that
        // playback only.
        g_calls.clear();
        plt_GdiHostClearLog();
        HENHMETAFILE h = SetEnhMetaFileBits((UINT)bytes.size(), bytes.data());
        EXPECT_NE(h, nullptr);
        // EXPECT_NE does not leave the function, so a failed load has to return here.
        if (!h)
            return FALSE;
        BOOL ok = PlayEnhMetaFile(dc_, h, &dest);
        // Deleted whether or not playback succeeded, so object counts taken around Play do not
        // include the metafile.
        EXPECT_TRUE(DeleteEnhMetaFile(h));
        return ok;
    }
    // Joins the lines with a line break between them and none at the end, which is the form of the
    // expected strings.
    std::string Calls() const
    {
        std::string s;
        for (const std::string &c : g_calls)
            s += (s.empty() ? "" : "\n") + c;
        return s;
    }
    std::string HostLog(const char *prefix) const
    {
        std::string s;
        // Keeps the log lines that start with the prefix; looking backwards from position 0
        // matches only at the very start.
        for (const std::string &line : plt_GdiHostLog())
            if (line.rfind(prefix, 0) == 0)
                s += (s.empty() ? "" : "\n") + line;
        return s;
    }
};

// This bit in an object index means a stock object rather than a place in the handle table.
const DWORD kStock = ENHMETA_STOCK_OBJECT;

// The target starts at (100, 50) at the same size, so a record's (10, 10) appears as 110,60. The
// mapped rows add their own factor: in the mirrored one x is (20 - 10) * -2 + 500 = 480, then 580
// with the target's offset. MM_LOENGLISH counts hundredths of an inch, 6 pixels at 600 dpi, so
// (100, -100) lands at 700,650.
TEST_F(GdiEmf, EachRecordKindPlaysAsItsCall)
{
    std::vector<DWORD> dib = DibWords();
    // The offsets count from the record's start: 8 bytes of type and size and 18 words of
    // arguments put the bitmap header at 80, and its 40 bytes put the bits at 120.
    auto stretchDib = [&](DWORD rop) {
        // bounds, dest x y, src x y cx cy, offBmi cbBmi offBits cbBits, usage, rop, dest cx cy
        std::vector<DWORD> a = {0, 0, 0, 0, 10, 20, 0, 0, 2, 2, 80, 40, 120, 16, DIB_RGB_COLORS, rop, 20, 20};
        a.insert(a.end(), dib.begin(), dib.end());
        return a;
    };
    // Makes both blit records, as the stretching one only adds two words for the source size.
    // Without a source the operation is PATCOPY, which needs just the brush.
    auto blit = [&](bool stretch, bool source) {
        // bounds, x y cx cy, rop, src x y, source transform, background, usage, offBmi cbBmi offBits cbBits
        std::vector<DWORD> a = {0, 0, 0, 0, 10, 20, 2, 2, source ? (DWORD)SRCCOPY : (DWORD)PATCOPY, 0, 0,
                                Bits(1), 0, 0, Bits(1), 0, 0, 0, DIB_RGB_COLORS};
        // The arguments before the bitmap are 23 words, and with the 8 leading bytes the bitmap
        // starts at 100; the two extra words of a stretch move it to 108.
        DWORD at = stretch ? 108 : 100;
        if (source)
            a.insert(a.end(), {at, 40, at + 40, 16});
        else
            a.insert(a.end(), {0, 0, 0, 0});
        if (stretch) {
            // Word 6 is the destination's width. At 4 the target runs from 110 to 114, while the
            // height stays 2.
            a[6] = 4;  // twice as wide on the page
            a.insert(a.end(), {2, 2});
        }
        if (source)
            a.insert(a.end(), dib.begin(), dib.end());
        return a;
    };
    // A 2x2 RLE8 bitmap of two colours: a run of two 1s, end of line, a run of two 0s, end of bitmap.
    std::vector<DWORD> rle = {0, 0, 0, 0, 10, 20, 0, 0, 2, 2, 80, 48, 128, 8, DIB_RGB_COLORS, SRCCOPY, 20, 20,
                              40, 2, 2, 1 | 8 << 16, BI_RLE8, 8, 0, 0, 2, 0, 0x000000, 0xFFFFFF,
                              0x00000102, 0x01000002};
    // A logical font of 40 units by face name, and a run of three characters with their advances.
    std::vector<DWORD> font(1 + sizeof(LOGFONTW) / 4, 0);
    {
        // A LOGFONTW is copied in whole behind the index word, so the fields keep the layout the
        // record wants.
        LOGFONTW lf{};
        lf.lfHeight = -40;
        lf.lfWeight = 400;
        const char16_t face[] = u"DejaVu Sans";
        // The size of the array includes the terminating zero.
        memcpy(lf.lfFaceName, face, sizeof face);
        // The place in the handle table, which the row's EMR_SELECTOBJECT names again.
        font[0] = 1;
        memcpy(font.data() + 1, &lf, sizeof lf);
    }
    // bounds, graphics mode, scales, reference point, characters, their offset, options, rectangle, widths' offset
    std::vector<DWORD> text = {0, 0, 0, 0, GM_COMPATIBLE, Bits(1), Bits(1), 10, 100, 3, 76, 0, 0, 0, 0, 0, 84,
                               'A' | 'b' << 16, 'c', 20, 20, 20};
    // Index, colour usage, then the offsets: six words after the 8 leading bytes put the bitmap
    // header at 32, and the bits follow at 72.
    std::vector<DWORD> pattern = {1, DIB_RGB_COLORS, 32, 40, 72, 16};
    pattern.insert(pattern.end(), dib.begin(), dib.end());
    struct Case {
        const char *name;
        Emf emf;
        // The expected lines joined by line breaks. An empty string demands that nothing is drawn,
        // while null asks only that something is, for the row of curved shapes whose points are
        // not spelled out.
        const char *calls;
    } cases[] = {
        {"EMR_POLYLINE", Emf(kFrame).Poly(EMR_POLYLINE, {{0, 0}, {10, 0}, {10, 10}}),
         "DrvStrokePath M 100,50 L 110,50 L 110,60 pen 000000"},
        {"EMR_POLYLINE16", Emf(kFrame).Poly(EMR_POLYLINE16, {{0, 0}, {-10, 0}}), "DrvStrokePath M 100,50 L 90,50 pen 000000"},
        {"EMR_POLYGON with the stock null pen",
         Emf(kFrame).Add(EMR_SELECTOBJECT, {kStock | NULL_PEN}).Poly(EMR_POLYGON, {{0, 0}, {10, 0}, {10, 10}}),
         "DrvFillPath M 100,50 L 110,50 L 110,60 Z brush FFFFFF"},
        {"EMR_POLYGON16 with the stock black brush",
         Emf(kFrame).Add(EMR_SELECTOBJECT, {kStock | BLACK_BRUSH}).Poly(EMR_POLYGON16, {{0, 0}, {10, 0}, {10, 10}}),
         "DrvStrokeAndFillPath M 100,50 L 110,50 L 110,60 Z pen 000000 brush 000000"},
        {"EMR_POLYBEZIER", Emf(kFrame).Poly(EMR_POLYBEZIER, {{0, 0}, {1, 1}, {2, 2}, {3, 0}}),
         "DrvStrokePath M 100,50 C 101,51 C 102,52 C 103,50 pen 000000"},
        {"EMR_POLYBEZIER16", Emf(kFrame).Poly(EMR_POLYBEZIER16, {{0, 0}, {1, 1}, {2, 2}, {3, 0}}),
         "DrvStrokePath M 100,50 C 101,51 C 102,52 C 103,50 pen 000000"},
        {"EMR_MOVETOEX and EMR_LINETO", Emf(kFrame).Add(EMR_MOVETOEX, {5, 5}).Add(EMR_LINETO, {6, 7}),
         "DrvStrokePath M 105,55 L 106,57 pen 000000"},
        {"EMR_POLYLINETO", Emf(kFrame).Add(EMR_MOVETOEX, {5, 5}).Poly(EMR_POLYLINETO, {{6, 7}}),
         "DrvStrokePath M 105,55 L 106,57 pen 000000"},
        {"EMR_POLYLINETO16", Emf(kFrame).Add(EMR_MOVETOEX, {5, 5}).Poly(EMR_POLYLINETO16, {{6, 7}}),
         "DrvStrokePath M 105,55 L 106,57 pen 000000"},
        {"EMR_POLYBEZIERTO", Emf(kFrame).Poly(EMR_POLYBEZIERTO, {{1, 1}, {2, 2}, {3, 0}}),
         "DrvStrokePath M 100,50 C 101,51 C 102,52 C 103,50 pen 000000"},
        {"EMR_POLYBEZIERTO16", Emf(kFrame).Poly(EMR_POLYBEZIERTO16, {{1, 1}, {2, 2}, {3, 0}}),
         "DrvStrokePath M 100,50 C 101,51 C 102,52 C 103,50 pen 000000"},
        {"EMR_POLYPOLYGON",
         Emf(kFrame).Add(EMR_SELECTOBJECT, {kStock | NULL_PEN}).Add(EMR_POLYPOLYGON, {0, 0, 0, 0, 2, 5, 2, 3, 0, 0, 1, 0, 5, 5, 6, 5, 6, 6}),
         "DrvFillPath M 100,50 L 101,50 Z M 105,55 L 106,55 L 106,56 Z brush FFFFFF"},
        {"EMR_POLYPOLYGON16",
         Emf(kFrame).Add(EMR_SELECTOBJECT, {kStock | NULL_PEN}).Add(EMR_POLYPOLYGON16, {0, 0, 0, 0, 1, 3, 3, Pack16(0, 0), Pack16(1, 0), Pack16(1, 1)}),
         "DrvFillPath M 100,50 L 101,50 L 101,51 Z brush FFFFFF"},
        {"EMR_POLYPOLYLINE", Emf(kFrame).Add(EMR_POLYPOLYLINE, {0, 0, 0, 0, 2, 4, 2, 2, 0, 0, 1, 0, 5, 5, 6, 5}),
         "DrvStrokePath M 100,50 L 101,50 pen 000000\nDrvStrokePath M 105,55 L 106,55 pen 000000"},
        {"EMR_POLYPOLYLINE16", Emf(kFrame).Add(EMR_POLYPOLYLINE16, {0, 0, 0, 0, 1, 2, 2, Pack16(0, 0), Pack16(1, 0)}),
         "DrvStrokePath M 100,50 L 101,50 pen 000000"},
        {"EMR_RECTANGLE includes its edges as GM_ADVANCED does",
         Emf(kFrame).Add(EMR_SELECTOBJECT, {kStock | NULL_PEN}).Add(EMR_RECTANGLE, {0, 0, 10, 20}),
         "DrvFillPath M 110,50 L 100,50 L 100,70 L 110,70 Z brush FFFFFF"},
        {"EMR_ELLIPSE", Emf(kFrame).Add(EMR_SELECTOBJECT, {kStock | NULL_BRUSH}).Add(EMR_ELLIPSE, {0, 0, 20, 20}),
         "DrvStrokePath M 120,60 C 120,54.5 C 115.5,50 C 110,50 C 104.5,50 C 100,54.5 C 100,60 C 100,65.5 C 104.5,70 "
         "C 110,70 C 115.5,70 C 120,65.5 C 120,60 Z pen 000000"},
        {"EMR_ROUNDRECT, EMR_ARC, EMR_CHORD and EMR_PIE draw",
         Emf(kFrame)
             .Add(EMR_SELECTOBJECT, {kStock | NULL_BRUSH})
             .Add(EMR_ROUNDRECT, {0, 0, 20, 20, 0, 0})
             .Add(EMR_ARC, {0, 0, 20, 20, 20, 10, 10, 0})
             .Add(EMR_CHORD, {0, 0, 20, 20, 20, 10, 10, 0})
             .Add(EMR_PIE, {0, 0, 20, 20, 20, 10, 10, 0}),
         nullptr},
        {"a path filled, its figure closed",
         Emf(kFrame)
             .Add(EMR_BEGINPATH, {})
             .Add(EMR_MOVETOEX, {0, 0})
             .Add(EMR_LINETO, {10, 0})
             .Add(EMR_LINETO, {10, 10})
             .Add(EMR_CLOSEFIGURE, {})
             .Add(EMR_ENDPATH, {})
             .Add(EMR_FILLPATH, {0, 0, 0, 0}),
         "DrvFillPath M 100,50 L 110,50 L 110,60 Z brush FFFFFF"},
        {"a path stroked, and one stroked and filled, one aborted",
         Emf(kFrame)
             .Add(EMR_BEGINPATH, {})
             .Poly(EMR_POLYLINE, {{0, 0}, {10, 0}})
             .Add(EMR_ENDPATH, {})
             .Add(EMR_STROKEPATH, {0, 0, 0, 0})
             .Add(EMR_BEGINPATH, {})
             .Poly(EMR_POLYGON, {{0, 0}, {10, 0}, {0, 10}})
             .Add(EMR_ENDPATH, {})
             .Add(EMR_STROKEANDFILLPATH, {0, 0, 0, 0})
             .Add(EMR_BEGINPATH, {})
             .Poly(EMR_POLYLINE, {{0, 0}, {10, 0}})
             .Add(EMR_ABORTPATH, {}),
         "DrvStrokePath M 100,50 L 110,50 pen 000000\n"
         "DrvStrokeAndFillPath M 100,50 L 110,50 L 100,60 Z pen 000000 brush FFFFFF"},
        {"EMR_INTERSECTCLIPRECT and EMR_EXCLUDECLIPRECT",
         Emf(kFrame)
             .Add(EMR_INTERSECTCLIPRECT, {0, 0, 100, 100})
             .Add(EMR_EXCLUDECLIPRECT, {0, 0, 100, 10})
             .Poly(EMR_POLYLINE, {{0, 0}, {200, 0}, {200, 200}}),
         "DrvStrokePath M 100,50 L 300,50 L 300,250 pen 000000 clip 100,60,200,150"},
        {"EMR_EXTSELECTCLIPRGN of two rectangles, device units moved with the frame",
         Emf(kFrame)
             .Add(EMR_EXTSELECTCLIPRGN, {64, RGN_COPY, 32, 1, 2, 32, 0, 0, 30, 20, 0, 0, 10, 10, 20, 10, 30, 20})
             .Poly(EMR_POLYLINE, {{0, 0}, {200, 0}}),
         "DrvStrokePath M 100,50 L 300,50 pen 000000 clip complex 100,50,130,70"},
        {"EMR_SELECTCLIPPATH",
         Emf(kFrame)
             .Add(EMR_BEGINPATH, {})
             .Add(EMR_RECTANGLE, {0, 0, 10, 10})
             .Add(EMR_ENDPATH, {})
             .Add(EMR_SELECTCLIPPATH, {RGN_COPY})
             .Poly(EMR_POLYLINE, {{0, 0}, {200, 0}}),
         "DrvStrokePath M 100,50 L 300,50 pen 000000 clip 100,50,110,60"},
        {"an anisotropic mapping with a negative extent mirrors",
         Emf(kFrame)
             .Add(EMR_SETMAPMODE, {MM_ANISOTROPIC})
             .Add(EMR_SETWINDOWEXTEX, {100, 100})
             .Add(EMR_SETVIEWPORTEXTEX, {(DWORD)-200, 100})
             .Add(EMR_SETWINDOWORGEX, {10, 0})
             .Add(EMR_SETVIEWPORTORGEX, {500, 0})
             .Poly(EMR_POLYLINE, {{10, 0}, {20, 10}}),
         "DrvStrokePath M 600,50 L 580,60 pen 000000 xform -2 0 0 1"},
        {"a metric map mode counts with the reference device",
         Emf(kFrame).Add(EMR_SETMAPMODE, {MM_LOENGLISH}).Poly(EMR_POLYLINE, {{0, 0}, {100, -100}}),
         "DrvStrokePath M 100,50 L 700,650 pen 000000 xform 6 0 0 -6"},
        {"a world transform that scales and turns",
         Emf(kFrame)
             .Add(EMR_SETWORLDTRANSFORM, {Bits(0), Bits(2), Bits(-2), Bits(0), Bits(5), Bits(0)})
             .Poly(EMR_POLYLINE, {{0, 0}, {10, 0}, {10, 10}}),
         "DrvStrokePath M 105,50 L 105,70 L 85,70 pen 000000 xform 0 2 -2 0"},
        {"EMR_MODIFYWORLDTRANSFORM",
         Emf(kFrame)
             .Add(EMR_MODIFYWORLDTRANSFORM, {Bits(3), 0, 0, Bits(3), 0, 0, MWT_LEFTMULTIPLY})
             .Add(EMR_MODIFYWORLDTRANSFORM, {Bits(1), 0, 0, Bits(1), Bits(1), Bits(1), MWT_RIGHTMULTIPLY})
             .Poly(EMR_POLYLINE, {{0, 0}, {10, 0}}),
         "DrvStrokePath M 101,51 L 131,51 pen 000000 xform 3 0 0 3"},
        {"EMR_SAVEDC and EMR_RESTOREDC",
         Emf(kFrame)
             .Add(EMR_SAVEDC, {})
             .Add(EMR_SETVIEWPORTORGEX, {50, 50})
             .Add(EMR_SELECTOBJECT, {kStock | WHITE_PEN})
             .Add(EMR_RESTOREDC, {(DWORD)-1})
             .Poly(EMR_POLYLINE, {{0, 0}, {10, 0}}),
         "DrvStrokePath M 100,50 L 110,50 pen 000000"},
        {"EMR_CREATEPEN, EMR_SELECTOBJECT and EMR_DELETEOBJECT",
         Emf(kFrame)
             .Add(EMR_CREATEPEN, {1, PS_SOLID, 0, 0, RGB(0x12, 0x34, 0x56)})
             .Add(EMR_SELECTOBJECT, {1})
             .Poly(EMR_POLYLINE, {{0, 0}, {10, 0}})
             .Add(EMR_SELECTOBJECT, {kStock | BLACK_PEN})
             .Add(EMR_DELETEOBJECT, {1}),
         "DrvStrokePath M 100,50 L 110,50 pen 123456"},
        {"a pen deleted while selected is freed after playback",
         Emf(kFrame).Add(EMR_CREATEPEN, {1, PS_SOLID, 0, 0, 0xFF}).Add(EMR_SELECTOBJECT, {1}).Add(EMR_DELETEOBJECT, {1}),
         ""},
        {"EMR_EXTCREATEPEN geometric",
         Emf(kFrame)
             .Add(EMR_EXTCREATEPEN, {2, 0, 0, 0, 0, PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 4, BS_SOLID, 0xFF, 0, 0})
             .Add(EMR_SELECTOBJECT, {2})
             .Poly(EMR_POLYLINE, {{0, 0}, {10, 0}}),
         "DrvStrokePath M 100,50 L 110,50 pen FF0000 width 4"},
        {"EMR_CREATEBRUSHINDIRECT solid and hatched",
         Emf(kFrame)
             .Add(EMR_SELECTOBJECT, {kStock | NULL_PEN})
             .Add(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, RGB(1, 2, 3), 0})
             .Add(EMR_SELECTOBJECT, {1})
             .Poly(EMR_POLYGON, {{0, 0}, {1, 0}, {1, 1}})
             .Add(EMR_CREATEBRUSHINDIRECT, {2, BS_HATCHED, 0, HS_CROSS})
             .Add(EMR_SELECTOBJECT, {2})
             .Poly(EMR_POLYGON, {{0, 0}, {1, 0}, {1, 1}}),
         "DrvFillPath M 100,50 L 101,50 L 101,51 Z brush 010203\nDrvFillPath M 100,50 L 101,50 L 101,51 Z brush pattern"},
        {"EMR_CREATEDIBPATTERNBRUSHPT",
         Emf(kFrame)
             .Add(EMR_SELECTOBJECT, {kStock | NULL_PEN})
             .Add(EMR_CREATEDIBPATTERNBRUSHPT, pattern)
             .Add(EMR_SELECTOBJECT, {1})
             .Poly(EMR_POLYGON, {{0, 0}, {1, 0}, {1, 1}}),
         "DrvFillPath M 100,50 L 101,50 L 101,51 Z brush pattern"},
        {"EMR_SETPOLYFILLMODE, EMR_SETROP2 and EMR_SETBKMODE",
         Emf(kFrame)
             .Add(EMR_SELECTOBJECT, {kStock | NULL_PEN})
             .Add(EMR_SETPOLYFILLMODE, {WINDING})
             .Add(EMR_SETROP2, {R2_MASKPEN})
             .Add(EMR_SETBKMODE, {TRANSPARENT})
             .Poly(EMR_POLYGON, {{0, 0}, {1, 0}, {1, 1}}),
         "DrvFillPath M 100,50 L 101,50 L 101,51 Z brush FFFFFF winding mix 0B09"},
        {"EMR_SETMITERLIMIT, EMR_SETARCDIRECTION, EMR_SETBKCOLOR, EMR_SETTEXTCOLOR, EMR_SETSTRETCHBLTMODE and "
         "EMR_SETBRUSHORGEX play",
         Emf(kFrame)
             .Add(EMR_SETMITERLIMIT, {Bits(4)})
             .Add(EMR_SETARCDIRECTION, {AD_CLOCKWISE})
             .Add(EMR_SETBKCOLOR, {0xFF})
             .Add(EMR_SETTEXTCOLOR, {0xFF00})
             .Add(EMR_SETSTRETCHBLTMODE, {COLORONCOLOR})
             .Add(EMR_SETBRUSHORGEX, {1, 2}),
         ""},
        {"EMR_STRETCHDIBITS", Emf(kFrame).Add(EMR_STRETCHDIBITS, stretchDib(SRCCOPY)),
         "DrvStretchBlt 110,70,130,90 from 0,0,2,2"},
        {"EMR_STRETCHDIBITS of a run-length encoded bitmap", Emf(kFrame).Add(EMR_STRETCHDIBITS, rle),
         "DrvStretchBlt 110,70,130,90 from 0,0,2,2"},
        {"EMR_STRETCHDIBITS of another raster operation", Emf(kFrame).Add(EMR_STRETCHDIBITS, stretchDib(SRCAND)),
         "DrvStretchBltROP 110,70,130,90 from 0,0,2,2 rop 8888"},
        {"EMR_BITBLT of a bitmap", Emf(kFrame).Add(EMR_BITBLT, blit(false, true)), "DrvCopyBits 110,70,112,72 from 0,0 of 2x2"},
        {"EMR_BITBLT without a bitmap", Emf(kFrame).Add(EMR_BITBLT, blit(false, false)),
         "DrvBitBlt 110,70,112,72 rop F0F0 brush FFFFFF"},
        {"EMR_STRETCHBLT", Emf(kFrame).Add(EMR_STRETCHBLT, blit(true, true)), "DrvStretchBlt 110,70,114,72 from 0,0,2,2"},
        {"EMR_EXTCREATEFONTINDIRECTW, EMR_SETTEXTALIGN, EMR_SETTEXTCOLOR and EMR_EXTTEXTOUTW with widths",
         Emf(kFrame)
             .Add(EMR_EXTCREATEFONTINDIRECTW, font)
             .Add(EMR_SELECTOBJECT, {1})
             .Add(EMR_SETTEXTALIGN, {TA_BASELINE})
             .Add(EMR_SETTEXTCOLOR, {RGB(0, 0, 0xFF)})
             .Add(EMR_EXTTEXTOUTW, text),
         "DrvTextOut 3 glyphs colour 0000FF"},
        {"an EMF+ comment and a kind not played are skipped",
         Emf(kFrame)
             .Add(EMR_GDICOMMENT, {8, 0x2B464D45, 0})
             .Add(EMR_GDICOMMENT, {8, 0x2B464D45, 0})
             .Add(EMR_SETICMMODE, {1})
             .Add(EMR_SETICMMODE, {1})
             .Add(250, {}),
         ""},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test at the first row that does not play, instead of reporting leftovers of
        // it.
        ASSERT_TRUE(Play(c.emf.Bytes()));
        if (c.calls) {
            EXPECT_EQ(Calls(), c.calls);
        } else {
            EXPECT_FALSE(g_calls.empty());
        }
        // A row can return TRUE and draw as expected and still have left a complaint, so the log
        // is checked as well.
        EXPECT_EQ(HostLog("PlayEnhMetaFile damaged"), "");
        // Gathers the log lines that speak of a failure, so that their text appears in the message
        // when the comparison fails.
        std::string failed;
        for (const std::string &line : plt_GdiHostLog())
            if (line.find(" failed") != std::string::npos)
                failed += line;
        EXPECT_EQ(failed, "");
    }
    // Play empties the log each time, so this reads the last row's log only. That row has the
    // comment and the SETICMMODE record twice, yet one line for each is expected.
    EXPECT_EQ(HostLog("PlayEnhMetaFile skipped"),
              "PlayEnhMetaFile skipped EMF+ comments\nPlayEnhMetaFile skipped EMR_SETICMMODE\n"
              "PlayEnhMetaFile skipped kind 250")
        << "each kind once";
}

// The frame is mapped onto the rectangle through the reference device: a
// 96-dpi device's frame of an inch fills an inch at 600 dpi.
TEST_F(GdiEmf, TheFrameMapsThroughTheReferenceDevice)
{
    // 2540 hundredths of a millimetre are one inch, 96 pixels on this reference device.
    Emf emf(RECTL{0, 0, 2540, 2540}, 96);
    emf.Poly(EMR_POLYLINE, {{0, 0}, {96, 48}});
    ASSERT_TRUE(Play(emf.Bytes(), RECT{0, 0, 600, 600}));
    // 600 / 96 is 6.25, so (96, 48) lands at (600, 300).
    EXPECT_EQ(Calls(), "DrvStrokePath M 0,0 L 600,300 pen 000000 xform 6.25 0 0 6.25");
    // A frame starting inside the reference device starts at the rectangle.
    Emf inner(RECTL{254, 254, 2540, 2540}, 96);
    // The frame starts a tenth of an inch in, at 9.6 pixels, and is 86.4 wide, so 540 / 86.4 is
    // again 6.25. Point 9 lies before the frame and gives (9 - 9.6) * 6.25 = -3.75.
    inner.Poly(EMR_POLYLINE, {{9, 9}, {96, 96}});
    ASSERT_TRUE(Play(inner.Bytes(), RECT{0, 0, 540, 540}));
    // The path starts outside the surface, so the clip is the surface itself; playback does not
    // cut drawing off at the target rectangle.
    EXPECT_EQ(Calls(), "DrvStrokePath M -3.75,-3.75 L 540,540 pen 000000 xform 6.25 0 0 6.25 clip 0,0,1000,800");
    // The device context's own mapping at the call places the rectangle.
    SetViewportOrgEx(dc_, 10, 20, nullptr);
    ASSERT_TRUE(Play(emf.Bytes(), RECT{0, 0, 600, 600}));
    // The viewport origin is added after the scaling: 600 + 10 and 300 + 20.
    EXPECT_EQ(Calls(), "DrvStrokePath M 10,20 L 610,320 pen 000000 xform 6.25 0 0 6.25");
}

// Plays a metafile that changes the mapping, pen, brush and clip and leaves two saved states open,
// then checks that the context is as it was.
TEST_F(GdiEmf, TheStateIsRestoredAfterPlayback)
{
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(9, 9, 9));
    SelectObject(dc_, pen);
    SetViewportOrgEx(dc_, 1, 2, nullptr);
    // The level number is kept for two uses: to see that the metafile's own saves are gone, and to
    // restore to it at the end.
    int before = SaveDC(dc_);
    Emf emf(kFrame);
    emf.Add(EMR_SETMAPMODE, {MM_ANISOTROPIC})
        .Add(EMR_SAVEDC, {})
        .Add(EMR_SAVEDC, {})
        .Add(EMR_SELECTOBJECT, {kStock | WHITE_PEN})
        .Add(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, 0, 0})
        .Add(EMR_SELECTOBJECT, {1})
        .Add(EMR_INTERSECTCLIPRECT, {0, 0, 1, 1});
    ASSERT_TRUE(Play(emf.Bytes()));
    EXPECT_EQ(GetMapMode(dc_), MM_TEXT);
    POINT org{};
    GetViewportOrgEx(dc_, &org);
    EXPECT_EQ(org.x, 1);
    // SaveDC returns the new level, so exactly one above the earlier number means that no state
    // was left on the stack.
    EXPECT_EQ(SaveDC(dc_), before + 1) << "the metafile's own saved states are gone";
    RestoreDC(dc_, -1);
    g_calls.clear();
    MoveToEx(dc_, 0, 0, nullptr);
    // Draws with the context's own state: the origin (1, 2) and the pen must show in the log, and
    // a leftover clip of one pixel would show too.
    LineTo(dc_, 10, 0);
    EXPECT_EQ(Calls(), "DrvStrokePath M 1,2 L 11,2 pen 090909") << "its pen, no clip";
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    RestoreDC(dc_, before);
    // The restored state has the custom pen selected again, so the stock pen has to be selected
    // once more before the pen can be deleted.
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

// The enumeration hands each record to the callback, which plays it.
int CALLBACK CountAndPlay(HDC dc, HANDLETABLE *table, const ENHMETARECORD *record, int handles, LPARAM data)
{
    // The caller passes the address of its vector as the data argument; the two types must agree.
    auto *kinds = reinterpret_cast<std::vector<DWORD> *>(data);
    kinds->push_back(record->iType);
    // The result of playing the record is returned, so a record that fails ends the enumeration.
    return PlayEnhMetaFileRecord(dc, table, record, (UINT)handles);
}

// The data is an int that counts the calls. The first call gives 1 < 2 and goes on, the second
// gives 2 < 2 and stops, so the count ends at 2.
int CALLBACK StopAtTheSecond(HDC, HANDLETABLE *, const ENHMETARECORD *, int, LPARAM data)
{
    return ++*reinterpret_cast<int *>(data) < 2;
}

// Checks what can be asked of a metafile handle, the enumeration with and without a device
// context, and the handle's end.
TEST_F(GdiEmf, EnumerationAndHeaderAndHandles)
{
    Emf emf(kFrame);
    emf.Add(EMR_CREATEPEN, {1, PS_SOLID, 0, 0, 0xFF}).Add(EMR_SELECTOBJECT, {1}).Poly(EMR_POLYLINE, {{0, 0}, {1, 0}});
    std::vector<BYTE> bytes = emf.Bytes();
    HENHMETAFILE h = SetEnhMetaFileBits((UINT)bytes.size(), bytes.data());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(plt_GdiObjectKind(h), (int)PLT_GDI_ENHMETAFILE);
    ENHMETAHEADER header{};
    // With no buffer the answer is the size needed, which is the 108 bytes the writer puts in the
    // header.
    EXPECT_EQ(GetEnhMetaFileHeader(h, 0, nullptr), 108u);
    EXPECT_EQ(GetEnhMetaFileHeader(h, sizeof header, &header), 108u);
    // The header, the three records added and the end record that Bytes appends.
    EXPECT_EQ(header.nRecords, 5u);
    EXPECT_EQ(header.nBytes, (DWORD)bytes.size());
    EXPECT_EQ(GetEnhMetaFileBits(h, 0, nullptr), (UINT)bytes.size());
    std::vector<DWORD> kinds;
    ASSERT_TRUE(EnumEnhMetaFile(dc_, h, CountAndPlay, &kinds, &kDest));
    // The header and the end record are handed to the callback like the others.
    EXPECT_EQ(kinds, (std::vector<DWORD>{EMR_HEADER, EMR_CREATEPEN, EMR_SELECTOBJECT, EMR_POLYLINE, EMR_EOF}));
    EXPECT_EQ(Calls(), "DrvStrokePath M 100,50 L 101,50 pen FF0000");
    int seen = 0;
    // A callback that returns 0 makes the enumeration itself return FALSE.
    EXPECT_FALSE(EnumEnhMetaFile(dc_, h, StopAtTheSecond, &seen, &kDest));
    EXPECT_EQ(seen, 2);
    kinds.clear();
    EXPECT_TRUE(EnumEnhMetaFile(nullptr, h, [](HDC, HANDLETABLE *, const ENHMETARECORD *r, int, LPARAM data) {
        reinterpret_cast<std::vector<DWORD> *>(data)->push_back(r->iType);
        return 1;
    }, &kinds, nullptr)) << "without a device context the records are only enumerated";
    EXPECT_EQ(kinds.size(), 5u);
    // The metafile must survive this call, as the next line expects to delete it.
    EXPECT_FALSE(DeleteObject(h)) << "a metafile is no drawing object";
    EXPECT_TRUE(DeleteEnhMetaFile(h));
    EXPECT_FALSE(DeleteEnhMetaFile(h));
    // The handle is dead after the delete, so playing it fails with an invalid handle and not with
    // damaged data.
    EXPECT_FALSE(PlayEnhMetaFile(dc_, h, &kDest));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

// Writes the smallest metafile, a header and an end record, to a file and loads it; then tries a
// missing file and bytes that are no metafile.
TEST_F(GdiEmf, AFileIsReadIntoAMetafile)
{
    std::vector<BYTE> bytes = Emf(kFrame).Bytes();
    HANDLE file = CreateFileW(u"C:\\page.emf", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr));
    // The file was opened without sharing, so it has to be closed before it is opened again for
    // reading.
    CloseHandle(file);
    HENHMETAFILE h = GetEnhMetaFileW(u"C:\\page.emf");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(DeleteEnhMetaFile(h));
    EXPECT_EQ(GetEnhMetaFileW(u"C:\\none.emf"), nullptr);
    std::vector<BYTE> wrong = bytes;
    // Byte 40 is the start of word 10, so one flipped bit there spoils the signature and leaves
    // the sizes right.
    wrong[40] ^= 1;  // the signature
    EXPECT_EQ(SetEnhMetaFileBits((UINT)wrong.size(), wrong.data()), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
    // The header alone takes 108 bytes, so 100 cannot hold even that.
    EXPECT_EQ(SetEnhMetaFileBits(100, bytes.data()), nullptr) << "fewer bytes than the header says";
}

// One row a check: a damaged record stops playback with FALSE and a log
// line naming it and its offset; every object the playback made is freed.
TEST_F(GdiEmf, DamagedRecordsStopPlayback)
{
    std::vector<DWORD> dib = DibWords();
    // The offsets, sizes and width are left to the caller, so that each row can spoil one of them;
    // 80, 40, 120, 16 and 2 are the sound values.
    auto stretchDib = [&](DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits, LONG width) {
        std::vector<DWORD> a = {0, 0, 0, 0, 10, 20, 0, 0, 2, 2, offBmi, cbBmi, offBits, cbBits, DIB_RGB_COLORS,
                                SRCCOPY, 20, 20};
        std::vector<DWORD> d = dib;
        // Changes the width only in the bitmap header. At 100 pixels a row needs 300 bytes and the
        // two rows 600, while the record still carries 16.
        d[1] = (DWORD)width;
        a.insert(a.end(), d.begin(), d.end());
        return a;
    };
    // Each starts with a pen made and selected, so that there is something to free.
    auto start = [] {
        Emf e(kFrame);
        // The saved state gives the clean-up a level to undo along with the pen, and it is what a
        // restore of -2 goes past.
        e.Add(EMR_CREATEPEN, {1, PS_SOLID, 0, 0, 0}).Add(EMR_SELECTOBJECT, {1}).Add(EMR_SAVEDC, {});
        return e;
    };
    const DWORD at = 108 + 28 + 12 + 8;  // offset of the damaged record
    // The size word is written by hand here, since Add would work out a correct one and the
    // damaged sizes could not be made.
    struct Case {
        const char *name;
        std::vector<DWORD> record;  // type, size, arguments as written
        // What follows "PlayEnhMetaFile damaged " in the host's log.
        const char *line;
    } cases[] = {
        {"a size below 8", {EMR_SAVEDC, 4}, "EMR_SAVEDC at offset 156: size 4"},
        {"a size not a multiple of 4", {EMR_SAVEDC, 10, 0}, "EMR_SAVEDC at offset 156: size 10"},
        {"a size past the end of the file", {EMR_SAVEDC, 4000}, "EMR_SAVEDC at offset 156: size past the end of the file"},
        {"a size below what the kind needs", {EMR_RECTANGLE, 16, 0, 0},
         "EMR_RECTANGLE at offset 156: size 16 below the 24 its kind needs"},
        {"a point count past the record", {EMR_POLYLINE, 36, 0, 0, 0, 0, 100, 0, 0},
         "EMR_POLYLINE at offset 156: point count past the record"},
        {"polygon counts past the record", {EMR_POLYPOLYGON, 40, 0, 0, 0, 0, 1000, 2, 1, 0},
         "EMR_POLYPOLYGON at offset 156: polygon or point count past the record"},
        {"polygon counts that do not add up", {EMR_POLYPOLYGON16, 44, 0, 0, 0, 0, 1, 2, 3, 0, 0},
         "EMR_POLYPOLYGON16 at offset 156: polygon counts do not add up to the point count"},
        {"a handle index past the table", {EMR_SELECTOBJECT, 12, 4},
         "EMR_SELECTOBJECT at offset 156: handle index 4 not below 4"},
        {"the metafile's own index", {EMR_DELETEOBJECT, 12, 0},
         "EMR_DELETEOBJECT at offset 156: handle index 0 not below 4"},
        {"an object made at a stock index", {EMR_CREATEBRUSHINDIRECT, 24, kStock | 1, 0, 0, 0},
         "EMR_CREATEBRUSHINDIRECT at offset 156: handle index 2147483649 not below 4"},
        {"a restore past what was saved", {EMR_RESTOREDC, 12, (DWORD)-2},
         "EMR_RESTOREDC at offset 156: restores past what was saved"},
        {"a restore of a positive state", {EMR_RESTOREDC, 12, 1},
         "EMR_RESTOREDC at offset 156: restores past what was saved"},
        {"a comment past the record", {EMR_GDICOMMENT, 16, 100, 0},
         "EMR_GDICOMMENT at offset 156: comment data past the record"},
        {"region rectangles past the data", {EMR_EXTSELECTCLIPRGN, 48, 32, RGN_COPY, 32, 1, 5, 80, 0, 0, 1, 1},
         "EMR_EXTSELECTCLIPRGN at offset 156: region rectangles past the region data"},
        {"a header out of place", {EMR_HEADER, 8}, "EMR_HEADER at offset 156: header out of place"},
    };
    // Rows whose record size is right and only the bitmap's offsets or sizes are wrong. The whole
    // record is 136 bytes, so 17 bytes of bits at 120 end one byte past it.
    struct Blit {
        const char *name;
        std::vector<DWORD> args;
        const char *line;
    } blits[] = {
        {"a bitmap header past the record", stretchDib(80, 400, 120, 16, 2),
         "EMR_STRETCHDIBITS at offset 156: bitmap header past the record"},
        {"bitmap bits past the record", stretchDib(80, 40, 120, 17, 2),
         "EMR_STRETCHDIBITS at offset 156: bitmap bits past the record"},
        {"bits fewer than the rows need", stretchDib(80, 40, 120, 16, 100),
         "EMR_STRETCHDIBITS at offset 156: bitmap bits fewer than its rows"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const Blit &b : blits) {
        std::vector<DWORD> record = {EMR_STRETCHDIBITS, (DWORD)(8 + b.args.size() * 4)};
        record.insert(record.end(), b.args.begin(), b.args.end());
        all.push_back(Case{b.name, record, b.line});
    }
    // The record is 84 bytes long. Five characters of two bytes at offset 76 end at 86, two bytes
    // beyond it.
    std::vector<DWORD> text = {EMR_EXTTEXTOUTW, 84, 0, 0, 0, 0, GM_ADVANCED, 0, 0, 0, 0, 5, 76, 0, 0, 0, 0, 0, 0, 0};
    // The list above has 20 words; the added zero makes the 21 that the size of 84 stands for.
    text.resize(21);
    all.push_back(Case{"text past the record", text, "EMR_EXTTEXTOUTW at offset 156: text past the record"});
    // The same record with text that fits, so that the check of the widths is reached.
    std::vector<DWORD> widths = text;
    widths[11] = 2;   // two characters at 76
    widths[18] = 80;  // widths at 80: 8 bytes past a record of 84
    all.push_back(Case{"widths past the record", widths, "EMR_EXTTEXTOUTW at offset 156: widths past the record"});
    // The expected lines have 156 written into them. A change to the opening records has to stop
    // here rather than fail in each row.
    ASSERT_EQ(at, 156u);
    for (const Case &c : all) {
        SCOPED_TRACE(c.name);
        Emf emf = start();
        // Put in as it is, past Add, and therefore counted by hand on the next line.
        emf.words.insert(emf.words.end(), c.record.begin(), c.record.end());
        emf.records++;
        // A sound record after the damaged one: if playback went on, it would draw a line and the
        // check of g_calls would fail.
        emf.Poly(EMR_POLYLINE, {{0, 0}, {1, 0}});
        std::vector<BYTE> bytes = emf.Bytes();
        size_t before = plt_GdiObjectCount(0);
        // Saving and restoring at once changes nothing but tells the number of the next level,
        // which is compared after playback.
        int saved = SaveDC(dc_);
        RestoreDC(dc_, saved);
        EXPECT_FALSE(Play(bytes));
        // Play has deleted the metafile since the failure; the error read here must still be the
        // playback's.
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
        EXPECT_EQ(HostLog("PlayEnhMetaFile damaged"), std::string("PlayEnhMetaFile damaged ") + c.line);
        EXPECT_TRUE(g_calls.empty()) << "nothing after the damage is drawn";
        EXPECT_EQ(plt_GdiObjectCount(0), before) << "the pen it made is freed";
        EXPECT_EQ(SaveDC(dc_), saved) << "the saved states are back";
        RestoreDC(dc_, saved);
        std::vector<std::string> lines;
        std::string error;
        // The dump reads the same bytes and has to stop at the same record. Its error starts with
        // the offset, and the four lines are the header, the pen, its selection and the saved
        // state.
        EXPECT_FALSE(plt_EmfDump(bytes, &lines, &error));
        EXPECT_EQ(error.substr(0, 4), "156 ");
        EXPECT_EQ(lines.size(), 4u) << "the records before it";
    }
}

// Each line starts with the record's offset, so the numbers also check the record sizes: 108 for
// the header, then 12, 16, 12, 40 and 20 bytes lead to the end record at 208.
TEST_F(GdiEmf, TheDumpDecodesEachRecord)
{
    Emf emf(kFrame);
    emf.Add(EMR_SETMAPMODE, {MM_ANISOTROPIC})
        .Add(EMR_SETWINDOWEXTEX, {100, (DWORD)-100})
        .Add(EMR_SELECTOBJECT, {kStock | NULL_PEN})
        .Poly(EMR_POLYGON16, {{0, 0}, {10, 0}, {10, 10}})
        .Add(EMR_GDICOMMENT, {8, 0x2B464D45, 0});
    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(plt_EmfDump(emf.Bytes(), &lines, &error)) << error;
    ASSERT_EQ(lines.size(), 7u);
    // Only the start of the header's line is compared, up to the bracket that opens the frame.
    EXPECT_EQ(lines[0].substr(0, 20), "0 EMR_HEADER frame (");
    EXPECT_EQ(lines[1], "108 EMR_SETMAPMODE 8");
    // The extent was stored as an unsigned word and has to be printed with its sign.
    EXPECT_EQ(lines[2], "120 EMR_SETWINDOWEXTEX 100 -100");
    EXPECT_EQ(lines[3], "136 EMR_SELECTOBJECT stock 8");
    // The stock bit is taken off and named, leaving NULL_PEN's number 8.
    EXPECT_EQ(lines[4], "148 EMR_POLYGON16 3 points (0,0) (10,0) (10,10)");
    // The packed 16-bit points are printed as pairs of coordinates, after a count taken from the
    // record.
    EXPECT_EQ(lines[5], "188 EMR_GDICOMMENT 8 bytes EMF+");
    EXPECT_EQ(lines[6], "208 EMR_EOF");
}

} // namespace
