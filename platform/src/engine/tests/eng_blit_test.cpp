// The engine's bit-block transfers on a surface a driver manages, seen by a
// driver that answers its read-back with white (as a driver without a page
// bitmap does) and hands ROP4s with a mask to the engine: the rectangle is
// read back and written with DrvCopyBits, the ROP4 combines source, mask and
// brush in between, and the calls are logged; MaskBlt reaches DrvBitBlt with
// the mask; DIB sections draw by their own colour tables.
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include "plt/ddi.h"
#include "plt/gdi.h"
#include "plt/gdihost.h"
#include "plt/spooler.h"
#include "root_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks what the engine's block transfers send to a driver and read from it. The fixture serves a
// small driver in the test's own process, opens a printer device context on it and takes its
// surface; a test then draws through GDI on dc_ or through the engine on so_. The driver's hooks
// note their calls in g_bitBlts, g_writes and g_readBacks, which SetUp empties, and the tests
// compare these. Reads of the surface come back white, so expected colours are worked out over a
// white destination. TearDown checks that the GDI object count is back where it started.
const LONG kWidth = 400, kHeight = 300;

// What the driver was handed.
struct Written {
    RECTL dest{};
    LONG width = 0, height = 0;
    std::vector<ULONG> pixels;  // 0x00RRGGBB, top row first
    BYTE clip = 0xFF;
    // Coordinates count from the top left of the written rectangle, not of the surface; they are
    // not checked against its size.
    ULONG Pixel(LONG x, LONG y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// maskPoint starts at -1, -1 so that a call without a mask point differs from one at 0, 0.
struct BitBltCall {
    ROP4 rop4 = 0;
    bool mask = false;
    POINTL maskPoint{-1, -1};
    SIZEL maskSize{};
};
// Globals, as the driver functions get no pointer to the test.
std::vector<Written> g_writes;
std::vector<BitBltCall> g_bitBlts;
unsigned g_readBacks = 0;

BOOL APIENTRY TestCopyBits(SURFOBJ *target, SURFOBJ *source, CLIPOBJ *clip, XLATEOBJ *, RECTL *dest, POINTL *at)
{
    // The two directions are told apart by the source: a device surface means the engine reads the
    // page into a bitmap, a bitmap means it writes finished pixels to the page.
    if (source->iType != STYPE_BITMAP) {
        // Nothing to read back: the destination becomes white.
        g_readBacks++;
        return EngEraseSurface(target, dest, 0xFFFFFF);
    }
    Written w;
    w.dest = *dest;
    w.width = dest->right - dest->left;
    w.height = dest->bottom - dest->top;
    w.clip = clip ? clip->iDComplexity : 0xFF;
    for (LONG y = 0; y < w.height; y++)
        for (LONG x = 0; x < w.width; x++) {
            // at is the point in the source that matches the top left of dest. Rows step by
            // lDelta, and the 3 bytes a pixel hold only for a 24-bit source.
            const BYTE *p = static_cast<const BYTE *>(source->pvScan0) + (at->y + y) * source->lDelta + (at->x + x) * 3;
            // Blue is the lowest byte in memory: 0, 0, 0xFF becomes 0xFF0000, red.
            w.pixels.push_back(static_cast<ULONG>(p[0] | p[1] << 8 | p[2] << 16));
        }
    g_writes.push_back(w);
    return TRUE;
}

BOOL APIENTRY TestBitBlt(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate,
                         RECTL *dest, POINTL *srcPoint, POINTL *maskPoint, BRUSHOBJ *brush, POINTL *brushOrg,
                         ROP4 rop4)
{
    BitBltCall call;
    call.rop4 = rop4;
    call.mask = mask != nullptr;
    if (maskPoint)
        call.maskPoint = *maskPoint;
    if (mask)
        call.maskSize = mask->sizlBitmap;
    g_bitBlts.push_back(call);
    // Handing the call back makes the engine do the ROP4 itself; its read and write then arrive in
    // TestCopyBits.
    return EngBitBlt(target, source, mask, clip, xlate, dest, srcPoint, maskPoint, brush, brushOrg, rop4);
}

// Made in TestEnablePDEV and freed in TestDisablePDEV; the surface is filled in between by
// TestEnableSurface.
struct TestPdev {
    HDEV hdev;
    HSURF surface;
};

DHPDEV APIENTRY TestEnablePDEV(DEVMODEW *, LPWSTR, ULONG, HSURF *, ULONG, GDIINFO *caps, ULONG, DEVINFO *, HDEV hdev,
                               LPWSTR, HANDLE)
{
    caps->ulHorzRes = kWidth;
    caps->ulVertRes = kHeight;
    caps->ulLogPixelsX = caps->ulLogPixelsY = 600;
    return reinterpret_cast<DHPDEV>(new TestPdev{hdev, nullptr});
}

HSURF APIENTRY TestEnableSurface(DHPDEV dhpdev)
{
    auto *pdev = reinterpret_cast<TestPdev *>(dhpdev);
    pdev->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), SIZEL{kWidth, kHeight}, BMF_24BPP);
    // With these flags GDI sends bit-block and copy calls on the surface to the driver; a device
    // surface has no bits the engine could draw on.
    EngAssociateSurface(pdev->surface, pdev->hdev, HOOK_BITBLT | HOOK_COPYBITS);
    return pdev->surface;
}

VOID APIENTRY TestDisableSurface(DHPDEV dhpdev)
{
    EngDeleteSurface(reinterpret_cast<TestPdev *>(dhpdev)->surface);
}

VOID APIENTRY TestDisablePDEV(DHPDEV dhpdev)
{
    delete reinterpret_cast<TestPdev *>(dhpdev);
}

template <typename F>
PFN Fn(F f)
{
    return reinterpret_cast<PFN>(reinterpret_cast<void *>(f));
}

BOOL APIENTRY TestEnableDriver(ULONG, ULONG, DRVENABLEDATA *data)
{
    // Static, because data->pdrvfn still points to it after the return.
    static DRVFN table[] = {
        {INDEX_DrvEnablePDEV, Fn(TestEnablePDEV)},         {INDEX_DrvEnableSurface, Fn(TestEnableSurface)},
        {INDEX_DrvDisableSurface, Fn(TestDisableSurface)}, {INDEX_DrvDisablePDEV, Fn(TestDisablePDEV)},
        {INDEX_DrvBitBlt, Fn(TestBitBlt)},                 {INDEX_DrvCopyBits, Fn(TestCopyBits)},
    };
    data->iDriverVersion = DDI_DRIVER_VERSION_NT5_01;
    data->c = sizeof table / sizeof table[0];
    data->pdrvfn = table;
    return TRUE;
}

const char16_t kDriverPath[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\brennagr.dll";

// A DIB section header of width x height (top-down) and a depth, with a colour table.
std::vector<BYTE> DibHeader(LONG width, LONG height, WORD bits, std::vector<DWORD> table = {})
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    // A negative height makes the rows run from the top, so byte 0 of the bits belongs to the top
    // left pixel.
    h.biHeight = -height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = BI_RGB;
    h.biClrUsed = static_cast<DWORD>(table.size());
    // The buffer is read as a BITMAPINFO, whose colours follow the header: two colours take 40 + 8
    // = 48 bytes.
    std::vector<BYTE> info(sizeof h + table.size() * 4);
    std::memcpy(info.data(), &h, sizeof h);
    if (!table.empty())
        std::memcpy(info.data() + sizeof h, table.data(), table.size() * 4);
    return info;
}

// One memory device context at most per test: Memory overwrites memory_, section_ and old_, and
// TearDown frees just what they hold.
class GdiEngineBlit : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        g_writes.clear();
        g_bitBlts.clear();
        g_readBacks = 0;
        // Empties the log and the script of the engine's blits, which outlive a test.
        plt_TakeEngineBlits();
        plt_ScriptEngineBlits({});
        ASSERT_TRUE(plt_AddTestPrinter(u"Engine", u"brenna engine", u"test.ddd")) << GetLastError();
        // The driver has to be there when CreateDCW opens the printer. The object count is taken
        // before that call too, so the device context and its surface count as objects to be
        // freed.
        plt_GdiHostServeDriver(kDriverPath, TestEnableDriver);
        objects_ = plt_GdiObjectCount(0);
        dc_ = CreateDCW(nullptr, u"Engine", nullptr, nullptr);
        ASSERT_NE(dc_, nullptr) << GetLastError();
        so_ = plt_GdiHostSurface(dc_);
        ASSERT_NE(so_, nullptr);
    }
    void TearDown() override
    {
        if (memory_) {
            // A bitmap selected into a device context cannot be deleted, so the old one goes back
            // first.
            SelectObject(memory_, old_);
            EXPECT_TRUE(DeleteDC(memory_));
            EXPECT_TRUE(DeleteObject(section_));
        }
        if (dc_) {
            EXPECT_TRUE(DeleteDC(dc_));
        }
        plt_ScriptEngineBlits({});
        EXPECT_EQ(plt_GdiObjectCount(0), objects_) << "every bitmap and work surface is freed";
        plt_GdiHostServeDriver(kDriverPath, nullptr);
        RootFixture::TearDown();
    }
    // A memory device context holding a 24-bit top-down DIB section of the pixels (0x00RRGGBB).
    HDC Memory(LONG width, LONG height, const std::vector<ULONG> &pixels)
    {
        std::vector<BYTE> info = DibHeader(width, height, 24);
        VOID *bits = nullptr;
        section_ = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO *>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_NE(section_, nullptr);
        EXPECT_NE(bits, nullptr);
        // DIB rows are padded to 4 bytes: a width of 2 gives 6, padded to 8.
        LONG stride = (width * 3 + 3) / 4 * 4;
        for (LONG y = 0; y < height; y++)
            for (LONG x = 0; x < width; x++) {
                ULONG p = pixels[static_cast<size_t>(y) * width + x];
                BYTE *at = static_cast<BYTE *>(bits) + y * stride + x * 3;
                at[0] = static_cast<BYTE>(p);
                at[1] = static_cast<BYTE>(p >> 8);
                at[2] = static_cast<BYTE>(p >> 16);
            }
        memory_ = CreateCompatibleDC(dc_);
        old_ = SelectObject(memory_, section_);
        return memory_;
    }
    HDC dc_ = nullptr;
    SURFOBJ *so_ = nullptr;
    size_t objects_ = 0;
    HDC memory_ = nullptr;
    HBITMAP section_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// In the 0x00RRGGBB order of Written; a COLORREF of 0xFF0000 would be blue.
const ULONG kRed = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

TEST_F(GdiEngineBlit, MaskBltReachesDrvBitBltWithTheMaskAndTheEngineCombinesItOverWhite)
{
    // A 4 x 2 red source; a mask whose left half is set.
    HDC memory = Memory(4, 2, std::vector<ULONG>(8, kRed));
    // 0xC0 is 1100 0000, so the left two of the four pixels are set in both rows.
    BYTE rows[4] = {0xC0, 0, 0xC0, 0};  // rows padded to 16 bits
    HBITMAP mask = CreateBitmap(4, 2, 1, 1, rows);
    ASSERT_NE(mask, nullptr);
    // MAKEROP4 takes the foreground ROP first, but the driver sees it in the low byte: CC from
    // SRCCOPY, AA from the background ROP, together 0xAACC.
    ASSERT_TRUE(MaskBlt(dc_, 10, 20, 4, 2, memory, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
    ASSERT_EQ(g_bitBlts.size(), 1u);
    EXPECT_EQ(g_bitBlts[0].rop4, 0xAACCu) << "source where the mask is 1, the destination where it is 0";
    EXPECT_TRUE(g_bitBlts[0].mask);
    EXPECT_EQ(g_bitBlts[0].maskPoint.x, 0);
    EXPECT_EQ(g_bitBlts[0].maskSize.cx, 4);
    // The background ROP keeps the destination, so the engine has to read it; the white answer
    // shows in the right half of want.
    EXPECT_EQ(g_readBacks, 1u);
    ASSERT_EQ(g_writes.size(), 1u);
    const Written &w = g_writes[0];
    EXPECT_EQ(w.dest.left, 10);
    EXPECT_EQ(w.dest.top, 20);
    EXPECT_EQ(w.width, 4);
    EXPECT_EQ(w.height, 2);
    std::vector<ULONG> want = {kRed, kRed, kWhite, kWhite, kRed, kRed, kWhite, kWhite};
    EXPECT_EQ(w.pixels, want);
    std::vector<std::string> log = plt_GdiHostLog();
    auto has = [&](const std::string &line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    EXPECT_TRUE(has("EngBitBlt reads back: DrvCopyBits -> 1"));
    EXPECT_TRUE(has("EngBitBlt writes: DrvCopyBits -> 1"));
    EXPECT_TRUE(has("EngBitBlt AACC -> 1"));
    EXPECT_TRUE(has("DrvBitBlt -> 1"));
    EXPECT_EQ(plt_TakeEngineBlits().back(), "EngBitBlt AACC -> 1");
    EXPECT_TRUE(DeleteObject(mask));
}

TEST_F(GdiEngineBlit, TheRop4CombinesSourceBrushAndMaskOverTheReadBack)
{
    // A 2 x 1 source: red, black; a mask of 1, 0.
    std::vector<BYTE> sourceRow = {0, 0, 0xFF, 0, 0, 0, 0, 0};  // blue, green, red per pixel
    PltBitmapDesc desc;
    desc.format = BMF_24BPP;
    desc.width = 2;
    desc.height = 1;
    desc.rows = sourceRow.data();
    auto source = plt_MakeBitmap(desc);
    BYTE maskRow[4] = {0x80, 0, 0, 0};
    PltBitmapDesc maskDesc;
    maskDesc.format = BMF_1BPP;
    maskDesc.width = 2;
    maskDesc.height = 1;
    maskDesc.rows = maskRow;
    auto mask = plt_MakeBitmap(maskDesc);
    auto trivial = plt_MakeXlateTrivial();
    auto green = plt_MakeSolidBrush(0x00FF00);
    auto clip = plt_MakeClipTrivial(RECTL{0, 0, kWidth, kHeight});
    ASSERT_TRUE(source && mask && trivial && green && clip);
    // The low byte of rop4 applies where the mask is 1, the high byte where it is 0; without a
    // mask the two are equal. Over the white read-back 0x6666 turns red into FF0000 xor FFFFFF =
    // 00FFFF, and 0xCCF0 gives the green brush for the first pixel, the black source for the
    // second.
    struct Case {
        const char *name;
        ROP4 rop4;
        bool withMask;
        ULONG first, second;
    } cases[] = {
        {"source copy", 0xCCCC, false, kRed, kBlack},
        {"source inverted over white", 0x6666, false, 0x00FFFF, kWhite},
        {"the inverted source", 0x3333, false, 0x00FFFF, kWhite},
        {"source and white", 0x8888, false, kRed, kBlack},
        {"the brush", 0xF0F0, false, 0x00FF00, 0x00FF00},
        {"the destination inverted", 0x5555, false, kBlack, kBlack},
        {"source where the mask is set, white elsewhere", 0xAACC, true, kRed, kWhite},
        {"the brush where the mask is set, the source elsewhere", 0xCCF0, true, 0x00FF00, kBlack},
        {"black where the mask is clear", 0x00AA, true, kWhite, kBlack},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_writes.clear();
        RECTL dest{50, 60, 52, 61};
        POINTL at{0, 0};
        ASSERT_TRUE(EngBitBlt(so_, source.get(), c.withMask ? mask.get() : nullptr, clip.get(), trivial.get(), &dest,
                              &at, &at, green.get(), &at, c.rop4));
        ASSERT_EQ(g_writes.size(), 1u);
        EXPECT_EQ(g_writes[0].Pixel(0, 0), c.first);
        EXPECT_EQ(g_writes[0].Pixel(1, 0), c.second);
    }
}

TEST_F(GdiEngineBlit, StretchesMapEachPixelToTheSourceAndMirror)
{
    // A 2 x 1 source red, black stretched to 4 x 2, then mirrored.
    std::vector<BYTE> sourceRow = {0, 0, 0xFF, 0, 0, 0, 0, 0};
    PltBitmapDesc desc;
    desc.format = BMF_24BPP;
    desc.width = 2;
    desc.height = 1;
    desc.rows = sourceRow.data();
    auto source = plt_MakeBitmap(desc);
    auto trivial = plt_MakeXlateTrivial();
    auto clip = plt_MakeClipTrivial(RECTL{0, 0, kWidth, kHeight});
    ASSERT_TRUE(source && trivial && clip);
    RECTL src{0, 0, 2, 1};
    RECTL dest{10, 10, 14, 12};
    POINTL origin{0, 0};
    // COLORONCOLOR picks source pixels without mixing them, which lets the test expect exact
    // colours.
    ASSERT_TRUE(EngStretchBltROP(so_, source.get(), nullptr, clip.get(), trivial.get(), nullptr, &origin, &dest, &src,
                                 nullptr, COLORONCOLOR, nullptr, 0xCCCC));
    ASSERT_EQ(g_writes.size(), 1u);
    // Four columns over two: columns 0 and 1 come from source pixel 0, columns 2 and 3 from pixel
    // 1, and the one source row fills both rows.
    EXPECT_EQ(g_writes[0].pixels, std::vector<ULONG>({kRed, kRed, kBlack, kBlack, kRed, kRed, kBlack, kBlack}));
    g_writes.clear();
    // A left edge of 14 beyond a right edge of 10 asks for a horizontal mirror.
    RECTL mirrored{14, 10, 10, 11};
    ASSERT_TRUE(EngStretchBltROP(so_, source.get(), nullptr, clip.get(), trivial.get(), nullptr, &origin, &mirrored,
                                 &src, nullptr, COLORONCOLOR, nullptr, 0x3333));
    ASSERT_EQ(g_writes.size(), 1u);
    // Left to right the mirror gives black, black, red, red, which 0x3333 inverts to white, white,
    // cyan, cyan.
    EXPECT_EQ(g_writes[0].pixels, std::vector<ULONG>({kWhite, kWhite, 0x00FFFF, 0x00FFFF}));
    EXPECT_EQ(plt_TakeEngineBlits().back(), "EngStretchBltROP 3333 -> 1");
}

TEST_F(GdiEngineBlit, TheWriteIsCutToTheClipAndKeepsIt)
{
    auto clip = plt_MakeClipRect(RECTL{0, 0, 30, 30});
    auto black = plt_MakeSolidBrush(0);
    ASSERT_TRUE(clip && black);
    // Reaches 10 pixels beyond the clip to the right and below, so 20 to 30, end excluded, remains
    // of each axis.
    RECTL dest{20, 20, 40, 40};
    ASSERT_TRUE(EngBitBlt(so_, nullptr, nullptr, clip.get(), nullptr, &dest, nullptr, nullptr, black.get(), nullptr,
                          0xF0F0));
    ASSERT_EQ(g_writes.size(), 1u);
    EXPECT_EQ(g_writes[0].dest.left, 20);
    EXPECT_EQ(g_writes[0].dest.right, 30);
    EXPECT_EQ(g_writes[0].dest.bottom, 30);
    // The clip object is passed on although the rectangle is already cut to it.
    EXPECT_EQ(g_writes[0].clip, DC_RECT);
    // Wholly outside the clip: nothing is read or written.
    g_writes.clear();
    RECTL away{100, 100, 120, 120};
    // Nothing to draw counts as success, not as a failure.
    EXPECT_TRUE(EngBitBlt(so_, nullptr, nullptr, clip.get(), nullptr, &away, nullptr, nullptr, black.get(), nullptr,
                          0xF0F0));
    EXPECT_TRUE(g_writes.empty());
}

TEST_F(GdiEngineBlit, ScriptedAnswersAndRefusals)
{
    auto black = plt_MakeSolidBrush(0);
    auto clip = plt_MakeClipTrivial(RECTL{0, 0, kWidth, kHeight});
    RECTL dest{0, 0, 4, 4};
    // Each call uses up one answer, in order; with both used, the calls further down reach the
    // engine itself.
    plt_ScriptEngineBlits({FALSE, TRUE});
    EXPECT_FALSE(EngBitBlt(so_, nullptr, nullptr, clip.get(), nullptr, &dest, nullptr, nullptr, black.get(), nullptr,
                           0xF0F0));
    EXPECT_TRUE(EngBitBlt(so_, nullptr, nullptr, clip.get(), nullptr, &dest, nullptr, nullptr, black.get(), nullptr,
                          0xF0F0));
    EXPECT_EQ(g_readBacks, 0u) << "a scripted answer draws nothing";
    EXPECT_EQ(plt_TakeEngineBlits(),
              std::vector<std::string>({"EngBitBlt F0F0 -> scripted 0", "EngBitBlt F0F0 -> scripted 1"}));
    // A source ROP without a source, a brush ROP without a brush, a surface no driver serves.
    SetLastError(0);
    // CCCC needs a source and gets none; the brush is null too, but the ROP does not use it.
    EXPECT_FALSE(EngBitBlt(so_, nullptr, nullptr, clip.get(), nullptr, &dest, nullptr, nullptr, nullptr, nullptr,
                           0xCCCC));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(EngBitBlt(so_, nullptr, nullptr, clip.get(), nullptr, &dest, nullptr, nullptr, nullptr, nullptr,
                           0xF0F0));
    PltBitmapDesc desc;
    desc.format = BMF_24BPP;
    desc.width = 4;
    desc.height = 4;
    auto bitmap = plt_MakeBitmap(desc);
    // An engine bitmap the engine draws on itself, no driver asked.
    RECTL inside{1, 1, 3, 3};
    auto white = plt_MakeSolidBrush(0xFFFFFF);
    EXPECT_TRUE(EngBitBlt(bitmap.get(), nullptr, nullptr, nullptr, nullptr, &inside, nullptr, nullptr, white.get(),
                          nullptr, 0xF0F0));
    // Bytes 0 to 2 of the row are pixel 0 and bytes 3 to 5 pixel 1; the rectangle starts at 1, 1,
    // so it covers byte 3 but not byte 0.
    const BYTE *row1 = static_cast<const BYTE *>(bitmap->pvScan0) + bitmap->lDelta;
    EXPECT_EQ(row1[3], 0xFF) << "the pixel (1, 1) painted";
    EXPECT_EQ(row1[0], 0x00) << "the pixel (0, 1) left";
    EXPECT_TRUE(g_writes.empty());
    // A copy, so that clearing hsurf leaves the surface of dc_ intact.
    SURFOBJ device = *so_;
    device.hsurf = nullptr;
    SetLastError(0);
    EXPECT_FALSE(EngBitBlt(&device, nullptr, nullptr, clip.get(), nullptr, &dest, nullptr, nullptr, black.get(),
                           nullptr, 0xF0F0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED) << "a device surface no driver serves";
    EXPECT_FALSE(EngBitBlt(so_, nullptr, nullptr, clip.get(), nullptr, nullptr, nullptr, nullptr, black.get(),
                           nullptr, 0xF0F0));
    EXPECT_TRUE(g_writes.empty());
}

TEST_F(GdiEngineBlit, MaskBltRefusesMasksThatAreNotOneBitOrTooSmall)
{
    HDC memory = Memory(4, 4, std::vector<ULONG>(16, kRed));
    HBITMAP deep = CreateBitmap(4, 4, 1, 24, nullptr);
    HBITMAP small = CreateBitmap(2, 2, 1, 1, nullptr);
    ASSERT_TRUE(deep && small);
    DWORD rop = MAKEROP4(SRCCOPY, 0x00AA0029);
    SetLastError(0);
    EXPECT_FALSE(MaskBlt(dc_, 0, 0, 4, 4, memory, 0, 0, deep, 0, 0, rop));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(MaskBlt(dc_, 0, 0, 4, 4, memory, 0, 0, small, 0, 0, rop));
    EXPECT_FALSE(MaskBlt(dc_, 0, 0, 2, 2, memory, 0, 0, small, 1, 0, rop)) << "a mask origin that leaves a column";
    // The refusals come before the driver is asked.
    EXPECT_TRUE(g_bitBlts.empty());
    // The source cut to its bitmap moves the mask with it.
    ASSERT_TRUE(MaskBlt(dc_, 0, 0, 2, 2, memory, -1, 0, small, 0, 0, rop));
    ASSERT_EQ(g_bitBlts.size(), 1u);
    // Source column -1 lies outside the bitmap, so the transfer starts at source column 0, and the
    // mask origin moves by the same 1 column from 0 to 1.
    EXPECT_EQ(g_bitBlts[0].maskPoint.x, 1);
    // A null mask draws the foreground ROP as BitBlt: a plain copy.
    g_writes.clear();
    ASSERT_TRUE(MaskBlt(dc_, 0, 0, 4, 4, memory, 0, 0, nullptr, 0, 0, rop));
    // Still the 1 call of the masked transfer before; g_bitBlts was not emptied.
    EXPECT_EQ(g_bitBlts.size(), 1u) << "DrvCopyBits, not DrvBitBlt";
    ASSERT_EQ(g_writes.size(), 1u);
    EXPECT_EQ(g_writes[0].Pixel(3, 3), kRed);
    EXPECT_TRUE(DeleteObject(deep));
    EXPECT_TRUE(DeleteObject(small));
}

TEST_F(GdiEngineBlit, DibSectionsDrawByTheirColourTable)
{
    // An 8-bit 2 x 1 DIB section of a two-colour table: index 1, index 0.
    std::vector<BYTE> info = DibHeader(2, 1, 8, {0x000000FF, 0x0000FF00});  // blue, green as RGBQUAD
    VOID *bits = nullptr;
    HBITMAP section = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO *>(info.data()), DIB_RGB_COLORS, &bits,
                                       nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    static_cast<BYTE *>(bits)[0] = 1;
    BITMAP described{};
    ASSERT_EQ(GetObjectW(section, sizeof described, &described), (int)sizeof described);
    EXPECT_EQ(described.bmBits, bits);
    // Two 8-bit pixels take 2 bytes, padded to 4.
    EXPECT_EQ(described.bmWidthBytes, 4);
    HDC memory = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(memory, section);
    // Through the engine so that the translated pixels are seen.
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    // Both mask bits are set, so PATCOPY, the background ROP, shows nowhere. The temporary vector
    // lives to the end of the statement, long enough for CreateBitmap to copy the bits.
    HBITMAP mask = CreateBitmap(2, 1, 1, 1, std::vector<BYTE>{0xC0, 0}.data());
    ASSERT_TRUE(MaskBlt(dc_, 0, 0, 2, 1, memory, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, PATCOPY)));
    ASSERT_EQ(g_writes.size(), 1u);
    // An RGBQUAD read as a DWORD is 0x00RRGGBB, so index 1 gives 00FF00 and index 0 gives 0000FF.
    EXPECT_EQ(g_writes[0].pixels, std::vector<ULONG>({0x00FF00, 0x0000FF}));
    SelectObject(memory, old);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(mask));
    EXPECT_TRUE(DeleteObject(section));
    // Refused: a palette usage, a file mapping, a depth of 2.
    struct Case {
        const char *name;
        UINT usage;
        HANDLE mapping;
        WORD bits;
        DWORD error;
    } cases[] = {
        {"palette indexes", DIB_PAL_COLORS, nullptr, 8, ERROR_INVALID_PARAMETER},
        {"a file mapping", DIB_RGB_COLORS, reinterpret_cast<HANDLE>(0x44), 24, ERROR_NOT_SUPPORTED},
        {"two bits a pixel", DIB_RGB_COLORS, nullptr, 2, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        std::vector<BYTE> header = DibHeader(2, 2, c.bits);
        // Starts non-null so that the null checked below can only come from CreateDIBSection.
        VOID *none = reinterpret_cast<VOID *>(1);
        // Clears the error of the case before, which could pass for this one's.
        SetLastError(0);
        EXPECT_EQ(CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO *>(header.data()), c.usage, &none, c.mapping, 0),
                  nullptr)
            << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        EXPECT_EQ(none, nullptr) << c.name;
    }
}

} // namespace
