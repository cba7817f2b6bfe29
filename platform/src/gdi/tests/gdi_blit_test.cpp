// Blits on a printer device context of the GDI host, seen by a logging
// driver that hooks the blit calls: which entry point each call reaches, the
// rectangles, the source bitmap and its translation, the ROP4, brush, stretch
// mode and brush origin it gets; DIB headers refused; memory device contexts
// and their bitmaps as counted objects.
#include "gdi_log_driver_testing.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The surface size the fixture's device reports. The unclipped blits in the entry point table land
// well inside these 1000 x 800 pixels, which is why they can expect DC_TRIVIAL.
const LONG kWidth = 1000, kHeight = 800;

// What the logging driver was handed by one blit.
struct Call {
    std::string fn;
    // Kept as the driver got it, so a mirrored blit has left greater than right and must not be
    // normalized here.
    RECTL dest{};
    RECTL src{};  // DrvStretchBlt*: the source rectangle; else the source point and the destination's size
    // Separate from the other source fields, because their defaults of zero could also be real
    // values; a null source surface leaves this false.
    bool hasSource = false;
    ULONG format = 0;
    SIZEL size{};
    bool topDown = false;
    std::vector<BYTE> firstPixels;  // the first bytes of the source's top row
    FLONG xlateFlags = 0;
    std::vector<ULONG> table;
    ULONG white16 = 0;  // XLATEOBJ_iXlate of 0x7FFF (bit-field sources)
    ROP4 rop4 = 0;
    // This default is also the value iSolidColor has for a brush that is not solid, so hasBrush
    // and not this field tells whether a brush was passed.
    ULONG brush = 0xFFFFFFFF;
    bool hasBrush = false;
    // The value -1, -1 means no origin was handed over, which keeps a missing pointer apart from a
    // real origin of 0, 0.
    POINTL brushOrg{-1, -1};
    ULONG mode = 0;
    // 0xFF is none of the DC_ complexity codes, so a null clip object cannot pass for DC_TRIVIAL,
    // which is 0.
    BYTE clip = 0xFF;
    RECTL clipBounds{};
    bool hasMask = false;
    POINTL maskPoint{-1, -1};
};

// Shared by the two hooks that can receive a mask, LogBitBlt and LogStretchBltROP. Mask and point
// are taken independently: the point is copied whenever its pointer is set, and stays -1, -1
// otherwise.
void TakeMask(Call &call, SURFOBJ *mask, POINTL *maskPoint)
{
    call.hasMask = mask != nullptr;
    if (maskPoint)
        call.maskPoint = *maskPoint;
}

// The log shared by the four hooks, which append to it, and the tests, which read it through
// Only(). It is global because the driver entry points are plain functions with no fixture to
// reach. A test clears it before each case and finishes with a call's reference before it clears
// the log or draws again.
std::vector<Call> g_calls;
// The blit calls the device's surface claims to handle itself. The choice of entry point depends
// on these bits as well as on the driver's function table, as the last test shows by leaving just
// HOOK_COPYBITS.
const FLONG kBlitHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_STRETCHBLTROP | HOOK_COPYBITS;

// Copies what the tests compare out of the driver arguments, because those objects belong to the
// caller and last just for the call. Source, clip and translation may be null and then leave their
// defaults; the destination rectangle is required.
void TakeCommon(Call &call, SURFOBJ *source, CLIPOBJ *clip, XLATEOBJ *xlate, RECTL *dest)
{
    call.dest = *dest;
    if (source) {
        call.hasSource = true;
        call.format = source->iBitmapFormat;
        call.size = source->sizlBitmap;
        call.topDown = (source->fjBitmap & BMF_TOPDOWN) != 0;
        // pvScan0 addresses the top row of the picture whichever way the rows are stored. For a
        // bottom-up DIB that is the last stored row, so the first byte taken here tells which
        // stored row the host placed at the top.
        const BYTE *top = static_cast<const BYTE *>(source->pvScan0);
        // The row step is negative for bottom-up surfaces, hence the absolute value. The limit
        // keeps the copy inside one row: 8 one-bit pixels occupy a 4-byte DIB row, so 4 bytes are
        // taken and not 8.
        call.firstPixels.assign(top, top + std::min<LONG>(8, std::abs(source->lDelta)));
    }
    if (xlate) {
        call.xlateFlags = xlate->flXlate;
        // A translation by bit fields or a trivial one has no table to copy, and the tests expect
        // an empty vector for those.
        if (xlate->pulXlate)
            call.table.assign(xlate->pulXlate, xlate->pulXlate + xlate->cEntries);
        call.white16 = XLATEOBJ_iXlate(xlate, 0x7FFF);
    }
    if (clip) {
        call.clip = clip->iDComplexity;
        call.clipBounds = clip->rclBounds;
    }
}

// Takes the solid colour alone and asks for no realization, so these tests use solid stock
// brushes. A null brush, as the ROPs without a pattern give, leaves hasBrush false.
void TakeBrush(Call &call, BRUSHOBJ *brush)
{
    if (brush) {
        call.hasBrush = true;
        call.brush = brush->iSolidColor;
    }
}

// The hook for unstretched blits with a ROP, a brush or a mask. It is also where ROPs without a
// source arrive, so each pointer that such a call may leave null is tested before use.
BOOL APIENTRY LogBitBlt(SURFOBJ *, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate, RECTL *dest,
                        POINTL *srcPoint, POINTL *maskPoint, BRUSHOBJ *brush, POINTL *brushOrg, ROP4 rop4)
{
    Call call;
    call.fn = "DrvBitBlt";
    TakeCommon(call, source, clip, xlate, dest);
    TakeMask(call, mask, maskPoint);
    // DrvBitBlt gets a source point and no rectangle. The destination's size is added so that all
    // hooks can be compared in one form: point 0,0 with destination 10,20,14,23 gives 0,0,4,3.
    // Without a point the rectangle stays zero.
    if (srcPoint)
        call.src = RECTL{srcPoint->x, srcPoint->y, srcPoint->x + dest->right - dest->left,
                         srcPoint->y + dest->bottom - dest->top};
    TakeBrush(call, brush);
    if (brushOrg)
        call.brushOrg = *brushOrg;
    call.rop4 = rop4;
    g_calls.push_back(call);
    // The host's own log records this result, and the entry point test looks for it as "-> 1".
    return TRUE;
}

// DrvCopyBits is a plain copy and is given no ROP, brush or mask. The source point is read without
// a test, since a copy has to have a source.
BOOL APIENTRY LogCopyBits(SURFOBJ *, SURFOBJ *source, CLIPOBJ *clip, XLATEOBJ *xlate, RECTL *dest, POINTL *srcPoint)
{
    Call call;
    call.fn = "DrvCopyBits";
    TakeCommon(call, source, clip, xlate, dest);
    call.src = RECTL{srcPoint->x, srcPoint->y, srcPoint->x + dest->right - dest->left,
                     srcPoint->y + dest->bottom - dest->top};
    // Filled in by hand as SRCCOPY in both halves of the ROP4, so the tables can compare one field
    // whichever hook was reached.
    call.rop4 = 0xCCCC;
    g_calls.push_back(call);
    return TRUE;
}

// Unlike the unstretched hooks, this one gets a true source rectangle, whose size may differ from
// the destination's. The mask, the colour adjustment and the mask point are not logged.
BOOL APIENTRY LogStretchBlt(SURFOBJ *, SURFOBJ *source, SURFOBJ *, CLIPOBJ *clip, XLATEOBJ *xlate, COLORADJUSTMENT *,
                            POINTL *origin, RECTL *dest, RECTL *src, POINTL *, ULONG mode)
{
    Call call;
    call.fn = "DrvStretchBlt";
    TakeCommon(call, source, clip, xlate, dest);
    call.src = *src;
    // The stretch calls carry the halftone origin here, and it is stored in the same field as
    // DrvBitBlt's brush origin; the brush origin test relies on both arriving there.
    call.brushOrg = *origin;
    call.mode = mode;
    call.rop4 = 0xCCCC;
    g_calls.push_back(call);
    return TRUE;
}

// The stretch hook with everything: mask, brush and ROP4 next to the source rectangle and the
// stretch mode. Stretches that are not a plain SRCCOPY, and masked blits under a mirrored or
// scaled mapping, are expected here.
BOOL APIENTRY LogStretchBltROP(SURFOBJ *, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate,
                               COLORADJUSTMENT *, POINTL *origin, RECTL *dest, RECTL *src, POINTL *maskPoint,
                               ULONG mode, BRUSHOBJ *brush, ROP4 rop4)
{
    Call call;
    call.fn = "DrvStretchBltROP";
    TakeCommon(call, source, clip, xlate, dest);
    TakeMask(call, mask, maskPoint);
    call.src = *src;
    call.brushOrg = *origin;
    call.mode = mode;
    TakeBrush(call, brush);
    call.rop4 = rop4;
    g_calls.push_back(call);
    return TRUE;
}

using brtest::LogFn;

// Gives the host the table of entry points. It has functions for the four blits whatever hooks a
// test sets, so a test can withdraw a hook without building another driver.
BOOL APIENTRY LogEnableDriver(ULONG, ULONG, DRVENABLEDATA *data)
{
    return brtest::LogEnableTable(data, {
                                            {INDEX_DrvBitBlt, LogFn(LogBitBlt)},
                                            {INDEX_DrvCopyBits, LogFn(LogCopyBits)},
                                            {INDEX_DrvStretchBlt, LogFn(LogStretchBlt)},
                                            {INDEX_DrvStretchBltROP, LogFn(LogStretchBltROP)},
                                        });
}

// A DIB: header, colour table or masks, rows.
struct Dib {
    // Header and colour entries lie in one buffer with no gap, as a BITMAPINFO has to. Info() and
    // Header() are views into it and go stale if the vector is resized.
    std::vector<BYTE> info;
    std::vector<BYTE> bits;
    const BITMAPINFO *Info() const { return reinterpret_cast<const BITMAPINFO *>(info.data()); }
    // Writable so that a test can change a header field after MakeDib has built matching rows,
    // which leaves header and bits in disagreement on purpose.
    BITMAPINFOHEADER &Header() { return *reinterpret_cast<BITMAPINFOHEADER *>(info.data()); }
};

// A DIB of width x height (negative: top-down) whose stored row r has every byte r + 1.
Dib MakeDib(LONG width, LONG height, WORD bits, std::vector<DWORD> table = {}, DWORD compression = BI_RGB)
{
    Dib dib;
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = compression;
    // The entries count as colours for the indexed depths alone. With BI_BITFIELDS the same vector
    // holds the three masks, which biClrUsed must not count. Three entries at 4 bits give
    // biClrUsed 3, not 16.
    if (compression == BI_RGB && bits <= 8)
        h.biClrUsed = (DWORD)table.size();
    // Reserves exactly the header and the given entries, so Info() has no colour entries beyond
    // the table that was passed.
    dib.info.resize(sizeof h + table.size() * 4);
    memcpy(dib.info.data(), &h, sizeof h);
    if (!table.empty())
        memcpy(dib.info.data() + sizeof h, table.data(), table.size() * 4);
    // Rows are rounded up to whole 32-bit units: 4 pixels of 24 bits are 96 bits, (96 + 31) / 32
    // is 3, times 4 makes 12 bytes. 5 pixels are 120 bits and give 16.
    size_t stride = ((size_t)width * bits + 31) / 32 * 4;
    LONG rows = height < 0 ? -height : height;
    // Counting from 1 gives stored row 0 the value 1, so a row that was found cannot be mistaken
    // for zeroed memory. The byte would wrap at row 255; the DIBs here have at most four rows.
    for (LONG r = 0; r < rows; r++)
        dib.bits.insert(dib.bits.end(), stride, (BYTE)(r + 1));
    return dib;
}

class GdiBlit : public brtest::LogDcFixture {
protected:
    // The third value, the device's capability flags, is 0, and the fourth lists the blit hooks.
    GdiBlit() : LogDcFixture(LogEnableDriver, {kWidth, kHeight, 0, kBlitHooks}) {}
    void SetUp() override
    {
        // The log outlives each fixture, so the calls of an earlier test are dropped before the
        // base class sets up the device context.
        g_calls.clear();
        LogDcFixture::SetUp();
    }
    // For cases that must reach the driver once. The reference it returns is used before the log
    // changes again.
    const Call &Only() { return brtest::LogOnlyCall(g_calls); }
    // A memory device context holding a 4 x 4 bitmap of the depth (rows of 16-bit padding).
    HDC MemoryDc(UINT bits)
    {
        // 64 bytes cover both depths in use: rows are padded to 16 bits, so 4 pixels of 24 bits
        // take 12 bytes a row and 48 in all, and 4 pixels of one bit take 2 bytes a row. The
        // one-bit test looks for 0xA5 again.
        std::vector<BYTE> rows(64, 0xA5);
        bitmap_ = CreateBitmap(4, 4, 1, bits, rows.data());
        HDC memory = CreateCompatibleDC(dc_);
        // The bitmap that was selected before is kept for FreeMemory. There is one slot for it and
        // one for bitmap_, so a test can have just one context from MemoryDc at a time.
        old_ = SelectObject(memory, bitmap_);
        return memory;
    }
    // Undoes MemoryDc in the order the object rules require: the bitmap is deselected first,
    // because a selected bitmap cannot be deleted. The results are checked, so a reference that is
    // still held shows up as a failure.
    void FreeMemory(HDC memory)
    {
        SelectObject(memory, old_);
        EXPECT_TRUE(DeleteDC(memory));
        EXPECT_TRUE(DeleteObject(bitmap_));
    }
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// Writes the edges in the order left, top, right, bottom without sorting them, so a mirrored
// rectangle reads as 14,20,10,23 and the tables can state it directly.
std::string Rect(const RECTL &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Runs one drawing call for each row and compares what arrived. A plain copy of equal size goes to
// DrvCopyBits, a plain copy that changes size or mirrors goes to DrvStretchBlt, another ROP goes
// to DrvBitBlt or DrvStretchBltROP by the same size rule, and a ROP without a source goes to
// DrvBitBlt.
TEST_F(GdiBlit, EachCallReachesTheEntryPointGdiUses)
{
    Dib dib = MakeDib(4, 3, 24);
    HDC memory = MemoryDc(24);
    // A brush with a known colour, so that the rows that need a brush can check for 0x808080 and
    // not merely for a brush.
    SelectObject(dc_, GetStockObject(GRAY_BRUSH));
    struct Case {
        const char *name;
        // The lambdas capture nothing and so convert to a plain function pointer; the contexts and
        // the DIB come in as arguments. StretchDIBits and SetDIBitsToDevice return a count of scan
        // lines, which the cast turns into success when it is not zero.
        BOOL (*draw)(HDC dc, HDC memory, const Dib &dib);
        const char *fn;
        const char *dest, *src;
        // The ROP's code byte stands in both halves when there is no mask: SRCAND has 0x88 and
        // becomes 0x8888, MERGECOPY has 0xC0 and becomes 0xC0C0.
        ROP4 rop4;
        // Whether the ROP depends on a source and on the brush. MERGECOPY combines both, PATCOPY
        // uses the brush alone, and BLACKNESS uses neither, so no brush is expected although one
        // is selected.
        bool source, brush;
    } cases[] = {
        {"an unstretched DIB copy is DrvCopyBits",
         [](HDC dc, HDC, const Dib &d) { return (BOOL)StretchDIBits(dc, 10, 20, 4, 3, 0, 0, 4, 3, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY); },
         "DrvCopyBits", "10,20,14,23", "0,0,4,3", 0xCCCC, true, false},
        {"a stretched DIB copy is DrvStretchBlt",
         [](HDC dc, HDC, const Dib &d) { return (BOOL)StretchDIBits(dc, 10, 20, 40, 30, 0, 0, 4, 3, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY); },
         "DrvStretchBlt", "10,20,50,50", "0,0,4,3", 0xCCCC, true, false},
        {"a stretch with another ROP is DrvStretchBltROP",
         [](HDC dc, HDC, const Dib &d) { return (BOOL)StretchDIBits(dc, 10, 20, 40, 30, 0, 0, 4, 3, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCAND); },
         "DrvStretchBltROP", "10,20,50,50", "0,0,4,3", 0x8888, true, false},
        {"a stretch with the brush is DrvStretchBltROP with the brush",
         [](HDC dc, HDC, const Dib &d) { return (BOOL)StretchDIBits(dc, 10, 20, 40, 30, 0, 0, 4, 3, d.bits.data(), d.Info(), DIB_RGB_COLORS, MERGECOPY); },
         "DrvStretchBltROP", "10,20,50,50", "0,0,4,3", 0xC0C0, true, true},
        {"an unstretched DIB with another ROP is DrvBitBlt",
         [](HDC dc, HDC, const Dib &d) { return (BOOL)StretchDIBits(dc, 10, 20, 4, 3, 0, 0, 4, 3, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCINVERT); },
         "DrvBitBlt", "10,20,14,23", "0,0,4,3", 0x6666, true, false},
        {"a mirrored copy is DrvStretchBlt with inverted edges",
         [](HDC dc, HDC, const Dib &d) { return (BOOL)StretchDIBits(dc, 14, 20, -4, 3, 0, 0, 4, 3, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY); },
         "DrvStretchBlt", "14,20,10,23", "0,0,4,3", 0xCCCC, true, false},
        {"SetDIBitsToDevice copies unstretched",
         [](HDC dc, HDC, const Dib &d) { return (BOOL)SetDIBitsToDevice(dc, 10, 20, 4, 3, 0, 0, 0, 3, d.bits.data(), d.Info(), DIB_RGB_COLORS); },
         "DrvCopyBits", "10,20,14,23", "0,0,4,3", 0xCCCC, true, false},
        {"BitBlt of a memory bitmap is DrvCopyBits",
         [](HDC dc, HDC m, const Dib &) { return BitBlt(dc, 100, 200, 4, 4, m, 0, 0, SRCCOPY); },
         "DrvCopyBits", "100,200,104,204", "0,0,4,4", 0xCCCC, true, false},
        {"StretchBlt of a memory bitmap is DrvStretchBlt",
         [](HDC dc, HDC m, const Dib &) { return StretchBlt(dc, 100, 200, 8, 8, m, 0, 0, 4, 4, SRCCOPY); },
         "DrvStretchBlt", "100,200,108,208", "0,0,4,4", 0xCCCC, true, false},
        {"BitBlt with a ROP without source is DrvBitBlt with the brush",
         [](HDC dc, HDC, const Dib &) { return BitBlt(dc, 5, 6, 7, 8, nullptr, 0, 0, PATINVERT); },
         "DrvBitBlt", "5,6,12,14", "0,0,0,0", 0x5A5A, false, true},
        {"PatBlt paints with the brush",
         [](HDC dc, HDC, const Dib &) { return PatBlt(dc, 5, 6, 7, 8, PATCOPY); },
         "DrvBitBlt", "5,6,12,14", "0,0,0,0", 0xF0F0, false, true},
        {"BLACKNESS needs neither source nor brush",
         [](HDC dc, HDC, const Dib &) { return PatBlt(dc, 5, 6, 7, 8, BLACKNESS); },
         "DrvBitBlt", "5,6,12,14", "0,0,0,0", 0x0000, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        // The host keeps a log of its own next to g_calls. Both are emptied, or the search at the
        // end of the loop could find an entry of an earlier case.
        plt_GdiHostClearLog();
        ASSERT_TRUE(c.draw(dc_, memory, dib));
        const Call &call = Only();
        EXPECT_EQ(call.fn, c.fn);
        EXPECT_EQ(Rect(call.dest), c.dest);
        // A ROP without a source has no source rectangle to compare, so the zeros in those rows
        // are placeholders.
        if (c.source) {
            EXPECT_EQ(Rect(call.src), c.src);
        }
        EXPECT_EQ(call.rop4, c.rop4);
        EXPECT_EQ(call.hasSource, c.source);
        EXPECT_EQ(call.hasBrush, c.brush);
        if (c.brush) {
            EXPECT_EQ(call.brush, 0x808080u);
        }
        EXPECT_EQ(call.clip, DC_TRIVIAL);
        std::vector<std::string> log = plt_GdiHostLog();
        // Checks that the host noted the same entry point together with the TRUE the hook
        // returned, written as the function's name and "-> 1".
        EXPECT_NE(std::find(log.begin(), log.end(), std::string(c.fn) + " -> 1"), log.end());
    }
    FreeMemory(memory);
}

// MaskBlt through a mapping that mirrors or scales keeps the mirroring and
// the scale: it reaches DrvStretchBltROP with the destination's edges as the
// mapping gives them (inverted where it mirrors), the source rectangle and the
// mask, whose point names the mask pixel of the source's corner. The mask
// must cover the source rectangle, not the larger destination.
TEST_F(GdiBlit, MaskedBlitsKeepTheMappingsMirroringAndScale)
{
    HDC memory = MemoryDc(24);
    // Eight rows of 8 one-bit pixels, each padded to 16 bits, make 16 bytes.
    std::vector<BYTE> maskRows(16, 0xF0);
    HBITMAP mask = CreateBitmap(8, 8, 1, 1, maskRows.data());
    ASSERT_NE(mask, nullptr);
    struct Case {
        const char *name;
        int viewX, viewY, orgX, orgY;  // viewport extent over a window extent of 1 x 1, viewport origin
        // The mask point is in mask pixels and is not mapped. With a 4 x 4 source, point 4,4 ends
        // at 8 and just fits the 8 x 8 mask, even though the destination is 8 pixels wide; 5 + 4
        // is 9 and does not fit.
        int maskX, maskY;
        bool drawn;
        const char *fn, *dest;
    } cases[] = {
        {"an unmapped blit is DrvBitBlt with the mask", 1, 1, 0, 0, 1, 2, true, "DrvBitBlt", "10,20,14,24"},
        {"a mirrored x axis inverts the left and right edges", -1, 1, 100, 0, 1, 2, true, "DrvStretchBltROP",
         "90,20,86,24"},
        {"a mirrored y axis inverts the top and bottom edges", 1, -1, 0, 100, 1, 2, true, "DrvStretchBltROP",
         "10,80,14,76"},
        {"a scale of two stretches", 2, 2, 0, 0, 4, 4, true, "DrvStretchBltROP", "20,40,28,48"},
        {"a mask short of the source is refused", 2, 2, 0, 0, 5, 4, false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        // The mode has to come first, since the fixed modes ignore new extents. Extent -1 with
        // origin 100 takes x 10 to 90 and x 14 to 86, which gives the inverted edges 90 and 86.
        ASSERT_NE(SetMapMode(dc_, MM_ANISOTROPIC), 0);
        ASSERT_TRUE(SetWindowExtEx(dc_, 1, 1, nullptr));
        ASSERT_TRUE(SetViewportExtEx(dc_, c.viewX, c.viewY, nullptr));
        ASSERT_TRUE(SetViewportOrgEx(dc_, c.orgX, c.orgY, nullptr));
        BOOL ok = MaskBlt(dc_, 10, 20, 4, 4, memory, 0, 0, mask, c.maskX, c.maskY, MAKEROP4(SRCCOPY, DSTINVERT));
        // The mapping is put back before any check, so a case that fails does not leave it
        // mirrored. The origin needs its own call, as it is not part of the map mode.
        SetMapMode(dc_, MM_TEXT);
        SetViewportOrgEx(dc_, 0, 0, nullptr);
        if (!c.drawn) {
            EXPECT_FALSE(ok);
            // The two calls that restore the mapping lie between the blit and this read, so they
            // must leave the last error alone when they succeed.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            EXPECT_TRUE(g_calls.empty());
            continue;
        }
        ASSERT_TRUE(ok) << GetLastError();
        const Call &call = Only();
        EXPECT_EQ(call.fn, c.fn);
        EXPECT_EQ(Rect(call.dest), c.dest);
        EXPECT_EQ(Rect(call.src), "0,0,4,4");
        // MAKEROP4 puts the background ROP in the high byte: 0x55 for DSTINVERT above 0xCC for
        // SRCCOPY.
        EXPECT_EQ(call.rop4, 0x55CCu) << "SRCCOPY where the mask is 1, DSTINVERT where it is 0";
        EXPECT_TRUE(call.hasMask);
        EXPECT_EQ(call.maskPoint.x, c.maskX);
        EXPECT_EQ(call.maskPoint.y, c.maskY);
    }
    EXPECT_TRUE(DeleteObject(mask));
    FreeMemory(memory);
}

// Draws an 8 x 2 DIB of each kind and looks at the translation that comes with it: a table for
// indexed depths, neither flag for 16-bit fields, and a trivial one where the source already has
// the device's layout. Colour table entries arrive with unchanged numbers, because both sides keep
// red in the high byte of 0xRRGGBB.
TEST_F(GdiBlit, DibTranslationsAreBuiltFromTheColourTableOrMasks)
{
    struct Case {
        const char *name;
        WORD bits;
        std::vector<DWORD> table;  // colour table, or the three masks for BI_BITFIELDS
        DWORD compression;
        ULONG format;
        FLONG flags;
        std::vector<ULONG> expectTable;
        // 0x7FFF sets all fifteen bits of 5-5-5 and so becomes white. Read as 5-6-5 it has red 15
        // of 31, which widens to 0x7B, with green and blue full: 0x7BFFFF. Zero means that nothing
        // is checked.
        ULONG white16;  // what 0x7FFF becomes (bit-field translations only)
    } cases[] = {
        {"1 bit: its two colours", 1, {0x00FF0000, 0x000000FF}, BI_RGB, BMF_1BPP, XO_TABLE, {0xFF0000, 0x0000FF}, 0},
        {"4 bits: as many entries as biClrUsed", 4, {1, 2, 3}, BI_RGB, BMF_4BPP, XO_TABLE, {1, 2, 3}, 0},
        {"8 bits", 8, {0x123456, 0x654321}, BI_RGB, BMF_8BPP, XO_TABLE, {0x123456, 0x654321}, 0},
        {"16 bits without masks are 5-5-5", 16, {}, BI_RGB, BMF_16BPP, 0, {}, 0xFFFFFF},
        {"16 bits with 5-6-5 masks", 16, {0xF800, 0x07E0, 0x001F}, BI_BITFIELDS, BMF_16BPP, 0, {}, 0x7BFFFF},
        {"24 bits are the device's colours", 24, {}, BI_RGB, BMF_24BPP, XO_TRIVIAL, {}, 0},
        {"32 bits of the device's masks are too", 32, {0xFF0000, 0xFF00, 0xFF}, BI_BITFIELDS, BMF_32BPP,
         XO_TRIVIAL, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        Dib dib = MakeDib(8, 2, c.bits, c.table, c.compression);
        // The call returns the number of scan lines, here the DIB's two rows.
        ASSERT_EQ(StretchDIBits(dc_, 0, 0, 8, 2, 0, 0, 8, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
        const Call &call = Only();
        EXPECT_EQ(call.format, c.format);
        // Just these two flags are compared; others the host may set do not fail the test.
        EXPECT_EQ(call.xlateFlags & (XO_TABLE | XO_TRIVIAL), c.flags);
        EXPECT_EQ(call.table, c.expectTable);
        if (c.white16) {
            EXPECT_EQ(call.white16, c.white16);
        }
    }
}

TEST_F(GdiBlit, BottomUpSourcesCountFromTheirLowerLeftCorner)
{
    // Stored row r has bytes r + 1: a bottom-up DIB stores its bottom row first.
    struct Case {
        const char *name;
        LONG height;
        // Counted from the DIB's lower edge when it is bottom-up. The driver's rectangle counts
        // from the top, so two rows from y 0 of a height of 4 start at 4 - 0 - 2 = 2, and from y 2
        // at 0.
        int ySrc;
        bool topDown;
        const char *src;
        BYTE topByte;  // the first byte of the source surface's top row
    } cases[] = {
        {"bottom-up: y 0 is the lowest rows", 4, 0, false, "0,2,4,4", 4},
        {"bottom-up: y 2 is the highest rows", 4, 2, false, "0,0,4,2", 4},
        {"top-down: y 0 is the top rows", -4, 0, true, "0,0,4,2", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        Dib dib = MakeDib(4, c.height, 24);
        ASSERT_EQ(StretchDIBits(dc_, 0, 0, 4, 2, 0, c.ySrc, 4, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
        const Call &call = Only();
        EXPECT_EQ(call.topDown, c.topDown);
        EXPECT_EQ(Rect(call.src), c.src);
        ASSERT_FALSE(call.firstPixels.empty());
        // The top row shows how the surface was set up: the fourth stored row, filled with 4, for
        // a bottom-up DIB, and the first, filled with 1, for a top-down one.
        EXPECT_EQ(call.firstPixels[0], c.topByte);
    }
    // SetDIBitsToDevice given scan lines 1 and 2 of a bottom-up 4-row DIB draws those rows only.
    g_calls.clear();
    Dib dib = MakeDib(4, 4, 24);
    std::vector<BYTE> two(dib.bits.begin() + 16, dib.bits.begin() + 48);  // stored rows 1 and 2 (16 bytes each)
    // The result counts the scan lines supplied, 2, and not the height of 4 that was asked for.
    ASSERT_EQ(SetDIBitsToDevice(dc_, 10, 10, 4, 4, 0, 0, 1, 2, two.data(), dib.Info(), DIB_RGB_COLORS), 2);
    const Call &call = Only();
    EXPECT_EQ(Rect(call.src), "0,1,4,3");
    EXPECT_EQ(Rect(call.dest), "10,11,14,13");
}

// Starts each case from a valid 8-bit DIB, changes one thing about it, and expects both DIB calls
// to fail before the driver is reached.
TEST_F(GdiBlit, RefusedDibsReachNoDriver)
{
    struct Case {
        const char *name;
        // Alters the header alone; the bits keep the size that the unchanged header called for.
        // The palette case changes nothing here, because its fault lies in the usage argument.
        void (*spoil)(Dib &dib);
        UINT usage;
        DWORD error;
    } cases[] = {
        {"a header asking for more bits than biSizeImage gives",
         [](Dib &d) { d.Header().biSizeImage = (DWORD)d.bits.size() - 1; }, DIB_RGB_COLORS, ERROR_INVALID_PARAMETER},
        {"two planes", [](Dib &d) { d.Header().biPlanes = 2; }, DIB_RGB_COLORS, ERROR_INVALID_PARAMETER},
        {"a depth of 7 bits", [](Dib &d) { d.Header().biBitCount = 7; }, DIB_RGB_COLORS, ERROR_INVALID_PARAMETER},
        {"run-length compression", [](Dib &d) { d.Header().biCompression = BI_RLE8; }, DIB_RGB_COLORS,
         ERROR_INVALID_PARAMETER},
        {"a width of 0", [](Dib &d) { d.Header().biWidth = 0; }, DIB_RGB_COLORS, ERROR_INVALID_PARAMETER},
        {"a short header", [](Dib &d) { d.Header().biSize = 12; }, DIB_RGB_COLORS, ERROR_INVALID_PARAMETER},
        {"more colours than the depth has", [](Dib &d) { d.Header().biClrUsed = 257; }, DIB_RGB_COLORS,
         ERROR_INVALID_PARAMETER},
        {"palette indexes", [](Dib &) {}, DIB_PAL_COLORS, ERROR_NOT_SUPPORTED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        // The full 256 entries of an 8-bit table, so that 257 colours is one more than the depth
        // allows. The 4 x 4 rows take 16 bytes, which makes the biSizeImage case claim 15.
        Dib dib = MakeDib(4, 4, 8, std::vector<DWORD>(256, 0));
        c.spoil(dib);
        // Clears the code the previous case left, which for most rows would be the same one and
        // hide a call that sets none.
        SetLastError(0);
        EXPECT_EQ(StretchDIBits(dc_, 0, 0, 4, 4, 0, 0, 4, 4, dib.bits.data(), dib.Info(), c.usage, SRCCOPY), 0);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 4, 4, 0, 0, 0, 4, dib.bits.data(), dib.Info(), c.usage), 0);
        EXPECT_TRUE(g_calls.empty());
    }
    // The exact size is taken; no bits at all is refused.
    Dib dib = MakeDib(4, 4, 24);
    dib.Header().biSizeImage = (DWORD)dib.bits.size();
    // The size check accepts equality: 48 bytes for four rows of 12.
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 4, 4, 0, 0, 4, 4, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 4);
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 4, 4, 0, 0, 4, 4, nullptr, dib.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    // A ROP without source takes no DIB.
    g_calls.clear();
    // WHITENESS reads no source, so null bits and a null header are accepted, and the result is
    // still the height of 4.
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 4, 4, 0, 0, 4, 4, nullptr, nullptr, DIB_RGB_COLORS, WHITENESS), 4);
    EXPECT_EQ(Only().fn, "DrvBitBlt");
}

// Separates two kinds of cutting. A source that leaves its bitmap shrinks both rectangles before
// the driver sees them, while the clip changes no rectangle and is handed over for the driver to
// apply.
TEST_F(GdiBlit, SourcesAreCutToTheirBitmapAndDestinationsToTheClip)
{
    HDC memory = MemoryDc(24);
    struct Case {
        const char *name;
        BOOL (*draw)(HDC dc, HDC memory);
        // In the stretched row the source runs from 2 to 6 and is cut to 2 to 4. Half of it is
        // left, so the destination keeps 40 of its 80 pixels, 100 to 140.
        const char *fn, *dest, *src;
        BYTE clip;
    } cases[] = {
        {"a source past the bitmap's corner is cut, the destination with it",
         [](HDC dc, HDC m) { return BitBlt(dc, 100, 100, 4, 4, m, 2, 2, SRCCOPY); }, "DrvCopyBits",
         "100,100,102,102", "2,2,4,4", DC_TRIVIAL},
        {"a source before the bitmap's origin moves the destination",
         [](HDC dc, HDC m) { return BitBlt(dc, 100, 100, 4, 4, m, -1, 0, SRCCOPY); }, "DrvCopyBits",
         "101,100,104,104", "0,0,3,4", DC_TRIVIAL},
        {"a stretched source cut scales its destination's cut",
         [](HDC dc, HDC m) { return StretchBlt(dc, 100, 100, 80, 40, m, 2, 0, 4, 4, SRCCOPY); }, "DrvStretchBlt",
         "100,100,140,140", "2,0,4,4", DC_TRIVIAL},
        {"a blit over the clip's edge gets the clip's rectangle",
         [](HDC dc, HDC m) {
             // The clip ends at x 102, inside the destination's 100 to 104. The driver gets the
             // whole destination with DC_RECT and has to clip it itself.
             IntersectClipRect(dc, 0, 0, 102, 500);
             // The result is held back so that the clip can be removed before the lambda returns;
             // otherwise it would still cut the blits that follow.
             BOOL ok = BitBlt(dc, 100, 100, 4, 4, m, 0, 0, SRCCOPY);
             SelectClipRgn(dc, nullptr);
             return ok;
         },
         "DrvCopyBits", "100,100,104,104", "0,0,4,4", DC_RECT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        ASSERT_TRUE(c.draw(dc_, memory));
        const Call &call = Only();
        EXPECT_EQ(call.fn, c.fn);
        EXPECT_EQ(Rect(call.dest), c.dest);
        EXPECT_EQ(Rect(call.src), c.src);
        EXPECT_EQ(call.clip, c.clip);
    }
    // Nothing to draw: empty rectangles, a source wholly outside its bitmap, a clip elsewhere.
    g_calls.clear();
    // Each of these succeeds and yet hands nothing to the driver, which the empty log confirms at
    // the end.
    EXPECT_TRUE(BitBlt(dc_, 100, 100, 0, 4, memory, 0, 0, SRCCOPY));
    // The bitmap is 4 pixels wide, so a source that starts at x 4 has no pixel in it.
    EXPECT_TRUE(BitBlt(dc_, 100, 100, 4, 4, memory, 4, 0, SRCCOPY));
    // The destination covers x -10 to -6, wholly to the left of the surface.
    EXPECT_TRUE(BitBlt(dc_, -10, 0, 4, 4, memory, 0, 0, SRCCOPY));
    EXPECT_TRUE(PatBlt(dc_, 10, 10, 5, 0, BLACKNESS));
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(PatBlt(dc_, 10, 10, 5, 5, PATCOPY)) << "a hollow brush paints nothing";
    EXPECT_TRUE(g_calls.empty());
    FreeMemory(memory);
}

TEST_F(GdiBlit, StretchModeAndBrushOriginReachTheDriver)
{
    EXPECT_EQ(GetStretchBltMode(dc_), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc_, HALFTONE), BLACKONWHITE);
    // 0 and 5 lie just outside the valid modes 1 to 4. The refused calls return 0 and leave
    // HALFTONE in force, as the next read shows.
    EXPECT_EQ(SetStretchBltMode(dc_, 0), 0);
    EXPECT_EQ(SetStretchBltMode(dc_, 5), 0);
    EXPECT_EQ(GetStretchBltMode(dc_), HALFTONE);
    POINT old{-1, -1};
    // The last argument receives the origin that was in force before, here the default 0, 0.
    EXPECT_TRUE(SetBrushOrgEx(dc_, 3, 5, &old));
    EXPECT_EQ(old.x, 0);
    EXPECT_EQ(old.y, 0);
    Dib dib = MakeDib(4, 4, 24);
    // Returns the 4 scan lines of the source, not the 8 rows drawn. The stretch is needed because
    // an unstretched copy is given no stretch mode.
    ASSERT_EQ(StretchDIBits(dc_, 0, 0, 8, 8, 0, 0, 4, 4, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 4);
    ASSERT_TRUE(PatBlt(dc_, 0, 0, 8, 8, PATCOPY));
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].mode, (ULONG)HALFTONE);
    EXPECT_EQ(g_calls[0].brushOrg.x, 3);
    // The two calls check one coordinate each: x on the stretch, y on the brush fill, which gets
    // the origin through DrvBitBlt.
    EXPECT_EQ(g_calls[1].brushOrg.y, 5);
    // Both belong to the saved state.
    int saved = SaveDC(dc_);
    SetStretchBltMode(dc_, COLORONCOLOR);
    SetBrushOrgEx(dc_, 0, 0, nullptr);
    ASSERT_TRUE(RestoreDC(dc_, saved));
    EXPECT_EQ(GetStretchBltMode(dc_), HALFTONE);
    // The origin is read back by setting a new one and looking at the old value it returns.
    EXPECT_TRUE(SetBrushOrgEx(dc_, 0, 0, &old));
    EXPECT_EQ(old.x, 3);
}

// A one-bit bitmap made by CreateBitmap has no colours of its own: 0 bits take the destination's
// text colour and 1 bits its background colour. Red text and a blue background give the table
// 0xFF0000, 0x0000FF in that order.
TEST_F(GdiBlit, OneBitMemoryBitmapsDrawInTextAndBackgroundColours)
{
    HDC memory = MemoryDc(1);
    SetTextColor(dc_, RGB(255, 0, 0));
    SetBkColor(dc_, RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(dc_, 0, 0, 4, 4, memory, 0, 0, SRCCOPY));
    const Call &call = Only();
    EXPECT_EQ(call.format, (ULONG)BMF_1BPP);
    EXPECT_EQ(call.table, (std::vector<ULONG>{0xFF0000, 0x0000FF}));
    EXPECT_EQ(call.firstPixels[0], 0xA5);
    FreeMemory(memory);
}

TEST_F(GdiBlit, MemoryDeviceContextsAndTheirBitmapsAreCountedObjects)
{
    HDC memory = CreateCompatibleDC(dc_);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(plt_GdiObjectKind(memory), PLT_GDI_MEMORY_DC);
    // The fixture's printer context is not counted in this kind, so the one just made is the sole
    // entry.
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_MEMORY_DC), 1u);
    BITMAP info{};
    HBITMAP colour = CreateCompatibleBitmap(dc_, 10, 5);
    ASSERT_EQ(GetObjectW(colour, sizeof info, &info), (int)sizeof info);
    EXPECT_EQ(info.bmBitsPixel, 24) << "a printer's depth";
    // Has to come before a colour bitmap is selected into the memory context, because the new
    // bitmap follows the depth of the one currently held.
    HBITMAP mono = CreateCompatibleBitmap(memory, 10, 5);
    ASSERT_EQ(GetObjectW(mono, sizeof info, &info), (int)sizeof info);
    EXPECT_EQ(info.bmBitsPixel, 1) << "a new memory device context holds a one-bit bitmap";
    HGDIOBJ stock = SelectObject(memory, colour);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(plt_GdiObjectKind(stock), PLT_GDI_BITMAP);
    HBITMAP alike = CreateCompatibleBitmap(memory, 0, 3);
    ASSERT_EQ(GetObjectW(alike, sizeof info, &info), (int)sizeof info);
    EXPECT_EQ(info.bmWidth, 1) << "a width of 0 gives one pixel";
    // The selection holds the bitmap, so this fails and leaves the handle valid; it is deleted
    // further down.
    EXPECT_FALSE(DeleteObject(colour)) << "selected";
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, colour), nullptr) << "in one memory device context at a time";
    EXPECT_EQ(SelectObject(other, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN))
        << "a memory context takes pens as any context does";
    EXPECT_FALSE(DeleteObject(memory)) << "a device context is no object to DeleteObject";
    EXPECT_TRUE(StretchBlt(memory, 0, 0, 1, 1, other, 0, 0, 1, 1, SRCCOPY)) << "memory bitmaps are drawn on too";
    EXPECT_FALSE(BitBlt(dc_, 0, 0, 1, 1, dc_, 0, 0, SRCCOPY)) << "a printer is no source";
    EXPECT_FALSE(BitBlt(dc_, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_TRUE(DeleteDC(other));
    // The colour bitmap is still selected at this point. Deleting the context releases it, which
    // lets the DeleteObject below succeed without a deselect.
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_FALSE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(colour)) << "free once its device context is gone";
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_TRUE(DeleteObject(alike));
    // A value that is no handle is refused, unlike null, which gave a working context above.
    EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(0x1234)), nullptr);
}

// The driver's table still has a function for each of the four blits, but the surface hooks
// DrvCopyBits alone. The missing hooks make a stretch and a fill fail; they are not turned into
// another call.
TEST_F(GdiBlit, BlitsTheSurfaceDoesNotHookFail)
{
    DeleteDC(dc_);
    // Set between deleting the old context and creating the new one, so that the new context's
    // surface is made with the reduced hooks.
    brtest::g_logDevice.hooks = HOOK_COPYBITS;
    dc_ = CreateDCW(nullptr, u"Logger", nullptr, nullptr);
    ASSERT_NE(dc_, nullptr);
    Dib dib = MakeDib(4, 4, 24);
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 4, 4, 0, 0, 4, 4, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 4);
    SetLastError(0);
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 8, 8, 0, 0, 4, 4, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(PatBlt(dc_, 0, 0, 4, 4, BLACKNESS));
    // The unstretched copy is the one entry; neither failed call reached a driver function.
    EXPECT_EQ(g_calls.size(), 1u);
}

} // namespace
