// The engine calls a graphics driver makes: device surfaces with their hooks,
// palettes, erases, engine memory and glyph sets, counted for leak checks and
// failing on request.
#include "windows.h"
#include "winddi.h"
#include "plt/gdi.h"
#include "plt/memory.h"

#include "root_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Clears state that outlives a single test: failures set through plt_FailGdiObject and the list of
// recorded erases. Without this, a test that stops at a failed ASSERT could change the outcome of
// the next one.
class Engine : public brtest::RootFixture {
protected:
    void TearDown() override
    {
        plt_FailGdiObject(PLT_GDI_SURFACE, 0);
        plt_FailGdiObject(PLT_GDI_PALETTE, 0);
        // Taking the list also empties it, so the result can be dropped.
        plt_TakeSurfaceErases();
        RootFixture::TearDown();
    }
};

TEST_F(Engine, SurfaceKeepsItsDriverHandleSizeAndHooks)
{
    // Counts are compared with this starting value, so surfaces that exist for other reasons do
    // not matter.
    size_t before = plt_GdiObjectCount(PLT_GDI_SURFACE);
    // Only the address of this local is used, as a handle value that must come back unchanged.
    int owner = 0;
    HSURF s = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(&owner), SIZEL{640, 480}, BMF_24BPP);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_SURFACE), before + 1);
    PltSurfaceInfo info{};
    ASSERT_TRUE(plt_GetSurfaceInfo(s, &info));
    EXPECT_EQ(info.dhsurf, &owner);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    EXPECT_FALSE(info.associated);
    // The device handle is an arbitrary value that the test only compares. Hooks and device are
    // set here and not at creation, which is why associated is still false above.
    EXPECT_TRUE(EngAssociateSurface(s, reinterpret_cast<HDEV>(0x1234), HOOK_BITBLT | HOOK_TEXTOUT));
    ASSERT_TRUE(plt_GetSurfaceInfo(s, &info));
    EXPECT_EQ(info.hooks, static_cast<DWORD>(HOOK_BITBLT | HOOK_TEXTOUT));
    EXPECT_EQ(info.hdev, reinterpret_cast<void *>(0x1234));
    // The refusal must also leave the surface alive, or the EngDeleteSurface that follows would
    // fail.
    EXPECT_FALSE(DeleteObject((HGDIOBJ)s)) << "a surface is no GDI object of the application";
    EXPECT_TRUE(EngDeleteSurface(s));
    // A second delete of the same handle is refused, and the count below shows that it was lowered
    // once, not twice.
    EXPECT_FALSE(EngDeleteSurface(s));
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_SURFACE), before);
}

TEST_F(Engine, SurfaceArgumentsOutsideTheirRangesAreRefused)
{
    struct Case {
        LONG cx, cy;
        // The rows are a zero width, a negative height, a format of 0 and a format one above
        // BMF_32BPP. Each has a single bad value, so the refusal can be traced to it.
        ULONG format;
    } cases[] = {{0, 10, BMF_24BPP}, {10, -1, BMF_24BPP}, {10, 10, 0}, {10, 10, BMF_32BPP + 1}};
    for (const auto &c : cases) {
        // A marker value first, so an error code left by the previous row cannot pass for this
        // one's.
        SetLastError(0xdeadbeef);
        EXPECT_EQ(EngCreateDeviceSurface(nullptr, SIZEL{c.cx, c.cy}, c.format), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_FALSE(EngAssociateSurface(reinterpret_cast<HSURF>(0x99), nullptr, 0));
}

TEST_F(Engine, InjectedFailuresStrikeTheNthObject)
{
    // The count starts here: the first creation succeeds, the second fails, and the third succeeds
    // again because the failure strikes once.
    plt_FailGdiObject(PLT_GDI_SURFACE, 2);
    HSURF first = EngCreateDeviceSurface(nullptr, SIZEL{1, 1}, BMF_1BPP);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(EngCreateDeviceSurface(nullptr, SIZEL{1, 1}, BMF_1BPP), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    HSURF third = EngCreateDeviceSurface(nullptr, SIZEL{1, 1}, BMF_1BPP);
    EXPECT_NE(third, nullptr);
    EngDeleteSurface(first);
    EngDeleteSurface(third);
    // Each kind of object has its own count, and 1 strikes the very next creation. The same
    // arguments make a palette in the mode table below, so null can only come from the injected
    // failure.
    plt_FailGdiObject(PLT_GDI_PALETTE, 1);
    EXPECT_EQ(EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0), nullptr);
}

TEST_F(Engine, PaletteModesTakeWhatTheirModeNeeds)
{
    ULONG colours[2] = {0x000000, 0xFFFFFF};
    // PAL_INDEXED needs both a count and a colour array, so a row lacking either one is refused.
    // PAL_BITFIELDS is refused with a red mask of 0, and 0x40 is none of the modes used in the
    // other rows.
    struct Case {
        ULONG mode, count;
        ULONG *colours;
        FLONG r, g, b;
        bool made;
    } cases[] = {
        {PAL_BGR, 0, nullptr, 0, 0, 0, true},
        {PAL_RGB, 0, nullptr, 0, 0, 0, true},
        {PAL_INDEXED, 2, colours, 0, 0, 0, true},
        {PAL_INDEXED, 0, colours, 0, 0, 0, false},
        {PAL_INDEXED, 2, nullptr, 0, 0, 0, false},
        {PAL_BITFIELDS, 0, nullptr, 0xFF0000, 0xFF00, 0xFF, true},
        {PAL_BITFIELDS, 0, nullptr, 0, 0xFF00, 0xFF, false},
        {0x40, 0, nullptr, 0, 0, 0, false},
    };
    size_t before = plt_GdiObjectCount(PLT_GDI_PALETTE);
    for (const auto &c : cases) {
        HPALETTE p = EngCreatePalette(c.mode, c.count, c.colours, c.r, c.g, c.b);
        EXPECT_EQ(p != nullptr, c.made) << "mode " << c.mode;
        if (p) {
            EXPECT_TRUE(EngDeletePalette(p));
        }
    }
    // Holds only if the refused rows left nothing behind and each palette made was really deleted.
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_PALETTE), before);
}

TEST_F(Engine, PalettesAnswerTheirModeAndColours)
{
    ULONG colours[3] = {0x000000, 0x123456, 0xFFFFFF};
    // PAL_BGR and PAL_RGB are created without masks yet answer with fixed ones: red is 0xFF0000 in
    // the first and 0x0000FF in the second.
    struct Case {
        ULONG mode, count;
        ULONG *colours;
        FLONG r, g, b;
        std::vector<ULONG> answer;  // what the palette holds: colours or red, green, blue masks
    } cases[] = {
        {PAL_BGR, 0, nullptr, 0, 0, 0, {0xFF0000, 0x00FF00, 0x0000FF}},
        {PAL_RGB, 0, nullptr, 0, 0, 0, {0x0000FF, 0x00FF00, 0xFF0000}},
        {PAL_INDEXED, 3, colours, 0, 0, 0, {0x000000, 0x123456, 0xFFFFFF}},
        {PAL_BITFIELDS, 0, nullptr, 0x7C00, 0x3E0, 0x1F, {0x7C00, 0x3E0, 0x1F}},
    };
    for (const auto &c : cases) {
        HPALETTE p = EngCreatePalette(c.mode, c.count, c.colours, c.r, c.g, c.b);
        ASSERT_NE(p, nullptr);
        ULONG mode = 0xdeadbeef;
        // With no buffer the call returns the number of entries, which is how a caller learns the
        // size to allocate.
        EXPECT_EQ(EngQueryPalette(p, &mode, 0, nullptr), c.answer.size()) << "mode " << c.mode;
        EXPECT_EQ(mode, c.mode);
        // One slot more than needed serves as a guard. For the three indexed colours the call is
        // told of four slots, returns 3 and must leave got[3] at the marker.
        std::vector<ULONG> got(c.answer.size() + 1, 0xdeadbeef);
        EXPECT_EQ(EngQueryPalette(p, nullptr, (ULONG)got.size(), got.data()), c.answer.size());
        EXPECT_EQ(std::vector<ULONG>(got.begin(), got.end() - 1), c.answer) << "mode " << c.mode;
        EXPECT_EQ(got.back(), 0xdeadbeefu) << "written past the entries";
        // A buffer one short takes what fits.
        EXPECT_EQ(EngQueryPalette(p, nullptr, (ULONG)c.answer.size() - 1, got.data()), c.answer.size() - 1);
        EXPECT_TRUE(EngDeletePalette(p));
        SetLastError(0xdeadbeef);
        EXPECT_EQ(EngQueryPalette(p, &mode, 0, nullptr), 0u) << "a deleted palette";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST_F(Engine, ErasesAreRecordedForTheSurface)
{
    HSURF s = EngCreateDeviceSurface(nullptr, SIZEL{8, 8}, BMF_24BPP);
    SURFOBJ so{};
    so.hsurf = s;
    // The order is left, top, right, bottom, so the recorded right edge is 3.
    RECTL r{1, 2, 3, 4};
    EXPECT_TRUE(EngEraseSurface(&so, &r, 0xFFFFFFFF));
    // An erase without a rectangle is refused and not recorded, so the list holds one entry and
    // not two.
    EXPECT_FALSE(EngEraseSurface(&so, nullptr, 0));
    auto erases = plt_TakeSurfaceErases();
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(erases[0].surface, reinterpret_cast<ULONG_PTR>(s));
    EXPECT_EQ(erases[0].rect.right, 3);
    EXPECT_EQ(erases[0].color, 0xFFFFFFFFu);
    EXPECT_TRUE(plt_TakeSurfaceErases().empty());
    EngDeleteSurface(s);
}

TEST_F(Engine, MemoryIsCountedAndFailsAsHeapMemory)
{
    size_t before = plt_LiveBlocks(PLT_MEM_HEAP);
    auto *p = reinterpret_cast<BYTE *>(EngAllocMem(FL_ZERO_MEMORY, 64, 0x74657374));
    ASSERT_NE(p, nullptr);
    // The last of the 64 bytes is read to show that zeroing reaches the end of the block.
    EXPECT_EQ(p[63], 0);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_HEAP), before + 1);
    EngFreeMem(p);
    // Freeing null is allowed and must not lower the count.
    EngFreeMem(nullptr);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_HEAP), before);
    // Engine memory is counted as PLT_MEM_HEAP, so a failure set for that kind strikes EngAllocMem
    // too.
    plt_FailAllocation(PLT_MEM_HEAP, 1);
    EXPECT_EQ(EngAllocMem(0, 16, 0), nullptr);
}

TEST_F(Engine, GlyphSetOfTheAnsiCodePageMapsEachCodeOnce)
{
    FD_GLYPHSET *set = EngComputeGlyphSet(0, 0, 256);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->flAccel, static_cast<FLONG>(GS_8BIT_HANDLES));
    EXPECT_GT(set->cRuns, 1u);
    const WCRUN *runs = set->awcrun;
    ULONG glyphs = 0;
    bool sawEuro = false;
    for (ULONG r = 0; r < set->cRuns; r++) {
        const WCRUN &run = runs[r];
        if (r > 0) {
            // Runs must ascend without overlap. If one starts at 0x20 and has 95 glyphs, it ends
            // at 0x7E and the next may start at 0x7F at the earliest.
            EXPECT_GT(run.wcLow, runs[r - 1].wcLow + runs[r - 1].cGlyphs - 1);
        }
        for (USHORT g = 0; g < run.cGlyphs; g++) {
            if (run.wcLow + g == 0x20AC) {
                // Handles are indexed by the distance from wcLow, and each handle is the code
                // page's byte, not the Unicode value.
                EXPECT_EQ(run.phg[g], 0x80u) << "code 0x80 of code page 1252 is the euro sign";
                sawEuro = true;
            }
            if (run.wcLow + g == u'A') {
                EXPECT_EQ(run.phg[g], (HGLYPH)'A');
            }
        }
        glyphs += run.cGlyphs;
    }
    EXPECT_TRUE(sawEuro);
    EXPECT_EQ(glyphs, set->cGlyphsSupported);
    EngFreeMem(set);
    // Codes 200 to 299 would run past the 256 codes of a single-byte page.
    EXPECT_EQ(EngComputeGlyphSet(0, 200, 100), nullptr);
}

} // namespace
