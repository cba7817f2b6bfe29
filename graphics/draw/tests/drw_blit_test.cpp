// Blits and images on an open document: the ROP4 class table, fills cut to a
// one-rectangle clip, the translation classes and the row conversion (the
// one-bit shift, swapped and dropped bytes, masks), the mono-mask test with
// its paint-where-zero rule, the source origin clipped into the surface,
// rotation thresholds, and the faults: empty or inverted rectangles, a mask
// surface too small, short palettes, sources without a table, sides too large;
// ROP4s that use a mask handed to the engine, whose answer is the answer.
#include "drw_testing.h"

#include "draw/clr.h"
#include "plt/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace drwtest;

namespace {

// Each row fixes the class for one ROP4 and whether a mask and a brush are present, because the
// ROP alone does not decide it. 0xAAF0 is a plain brush fill without a mask but goes to the engine
// with one. 0xCCAA draws nothing with a brush and no mask, yet is an image with both or with
// neither. Keep such rows together when the classes change.
TEST(DrwBlitTable, TheRopClasses)
{
    struct Case {
        ROP4 rop;
        BOOL mask, brush;
        INT cls;
    } cases[] = {
        {0x0000, FALSE, FALSE, DRW_ROP_FILL_BLACK_WHITE}, {0xFFFF, FALSE, FALSE, DRW_ROP_FILL_BLACK_WHITE},
        {0xAAAA, FALSE, FALSE, DRW_ROP_DESTINATION},      {0xAAF0, TRUE, TRUE, DRW_ROP_ENGINE},
        {0xAAF0, FALSE, TRUE, DRW_ROP_BRUSH},             {0xF0F0, FALSE, TRUE, DRW_ROP_BRUSH},
        {0x5555, FALSE, FALSE, DRW_ROP_BRUSH},            {0x5A5A, FALSE, TRUE, DRW_ROP_BRUSH},
        {0xCCAA, FALSE, TRUE, DRW_ROP_NOTHING},           {0xCCAA, TRUE, TRUE, DRW_ROP_IMAGE},
        {0xCCAA, FALSE, FALSE, DRW_ROP_IMAGE},            {0xCCCC, FALSE, FALSE, DRW_ROP_IMAGE},
        {0xB8B8, FALSE, TRUE, DRW_ROP_IMAGE},             {0x6666, FALSE, FALSE, DRW_ROP_IMAGE},
        {0xCC66, TRUE, FALSE, DRW_ROP_ENGINE},            {0x00FF, FALSE, FALSE, DRW_ROP_ENGINE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(drw_RopClass(c.rop, c.mask, c.brush), c.cls) << std::hex << c.rop;
}

// The class depends on the translation and the source depth together. The same identity needs no
// work at 24 bits but a lookup of each pixel at 32, and the in-place bit fields only drop a byte
// at 32 bits but are looked up pixel by pixel at 24.
TEST(DrwBlitTable, TranslationClasses)
{
    auto trivial = plt_MakeXlateTrivial();
    // A null result here would turn the identity cases into cases without a translation, and the
    // 24-bit one would still pass, since both expect DRW_XLATE_NONE.
    ASSERT_TRUE(trivial);
    auto swap = plt_MakeXlateBitfields(0x0000FF, 0x00FF00, 0xFF0000);
    auto same = plt_MakeXlateBitfields(0xFF0000, 0x00FF00, 0x0000FF);
    struct Case {
        const char *what;
        XLATEOBJ *xlate;
        DWORD bits;
        INT cls;
    } cases[] = {
        {"24-bit identity", trivial.get(), 24, DRW_XLATE_NONE},
        {"24-bit without a translation", nullptr, 24, DRW_XLATE_NONE},
        {"32-bit identity", trivial.get(), 32, DRW_XLATE_EACH},
        {"24-bit red and blue swapped", swap.get(), 24, DRW_XLATE_SWAP},
        {"32-bit red and blue swapped", swap.get(), 32, DRW_XLATE_SWAP},
        {"32-bit bit fields in place", same.get(), 32, DRW_XLATE_DROP_FOURTH},
        {"24-bit bit fields in place", same.get(), 24, DRW_XLATE_EACH},
        {"16 bits", same.get(), 16, DRW_XLATE_EACH},
        {"8 bits", trivial.get(), 8, DRW_XLATE_NONE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(drw_ClassifyTranslation(c.xlate, c.bits), c.cls) << c.what;
}

// A bitmap of the format from rows given top first.
PltDdiOwner<SURFOBJ> Bitmap(ULONG format, LONG w, LONG h, const std::vector<BYTE> &rows, bool topDown = true)
{
    PltBitmapDesc desc;
    desc.format = format;
    desc.width = w;
    desc.height = h;
    desc.topDown = topDown;
    desc.rows = rows.data();
    // The row step is whatever the given bytes divide into, so rows must hold h rows of equal
    // length and h must not be zero. Eight bytes for a height of 2 give a step of 4. Callers may
    // give longer rows than the width needs, but each row has to include its own padding.
    desc.rowStep = static_cast<LONG>(rows.size() / static_cast<size_t>(h));
    return plt_MakeBitmap(desc);
}

// Runs the row conversion and answers the converted bytes. A failed conversion gives an empty
// vector; pass answer to see the return code itself.
std::vector<BYTE> Converted(SURFOBJ *s, XLATEOBJ *x, LONG sx, LONG sy, DWORD w, DWORD h, BOOL mask, INT *answer = nullptr)
{
    HGLOBAL handle = nullptr;
    BYTE *bits = nullptr;
    DWORD bytes = 0;
    INT r = drw_ConvertSourceRows(s, x, sx, sy, w, h, mask, &handle, &bits, nullptr, &bytes);
    if (answer)
        *answer = r;
    std::vector<BYTE> out;
    if (r == 0) {
        // The bytes are copied out first because bits points into the block behind handle, which
        // the caller has to unlock and free after a successful conversion.
        out.assign(bits, bits + bytes);
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
    return out;
}

// The row conversion and the mono-mask test take surfaces and translations directly, so these
// tests need neither a document nor a device record.
class DrwRows : public brtest::RootFixture {};

TEST_F(DrwRows, TheOneBitShiftAndTheByteOrders)
{
    // 1 bit: x = 3 starts the row at the fourth bit.
    auto one = Bitmap(BMF_1BPP, 16, 1, {0x1F, 0x80, 0, 0});
    ASSERT_TRUE(one);
    auto table = plt_MakeXlateTable({0x000000, 0xFFFFFF});
    // 0x1F 0x80 is 0001 1111 1000 0000. The eight bits from the fourth on are 1111 1100, which is
    // 0xFC, so the result joins bits of two source bytes.
    EXPECT_EQ(Converted(one.get(), table.get(), 3, 0, 8, 1, FALSE), std::vector<BYTE>({0xFC}));
    // 32 bits swapped: bytes 2, 1, 0 of each pixel; in place: the fourth dropped.
    auto px32 = Bitmap(BMF_32BPP, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    auto swap = plt_MakeXlateBitfields(0x0000FF, 0x00FF00, 0xFF0000);
    auto same = plt_MakeXlateBitfields(0xFF0000, 0x00FF00, 0x0000FF);
    EXPECT_EQ(Converted(px32.get(), swap.get(), 0, 0, 2, 1, FALSE), std::vector<BYTE>({3, 2, 1, 7, 6, 5}));
    EXPECT_EQ(Converted(px32.get(), same.get(), 0, 0, 2, 1, FALSE), std::vector<BYTE>({1, 2, 3, 5, 6, 7}));
    // 24-bit identity copied; bottom-up rows come top row first.
    auto px24 = Bitmap(BMF_24BPP, 1, 2, {9, 8, 7, 0, 1, 2, 3, 0}, false);
    auto trivial = plt_MakeXlateTrivial();
    // Each source row is three colour bytes and one of padding. The result is six bytes, so the
    // padding is not carried over.
    EXPECT_EQ(Converted(px24.get(), trivial.get(), 0, 0, 1, 2, FALSE), std::vector<BYTE>({9, 8, 7, 1, 2, 3}));
    // A mask of an 8-bit source: bits where the palette entry is white; an index past the table is black.
    auto px8 = Bitmap(BMF_8BPP, 4, 1, {0, 1, 7, 1});
    // The table has two entries, so indices 0, 1, 7, 1 read as black, white, black, white. That is
    // 0101 from the top bit down, and the unused low four bits stay 0, giving 0x50.
    EXPECT_EQ(Converted(px8.get(), table.get(), 0, 0, 4, 1, TRUE), std::vector<BYTE>({0x50}));
    // A rectangle outside the surface is refused.
    INT answer = 0;
    // Four pixels from x = 1 would end at 5, one past the surface's width of 4.
    Converted(px8.get(), table.get(), 1, 0, 4, 1, FALSE, &answer);
    EXPECT_EQ(answer, -1);
}

// A blit counts as a mono mask only if all conditions hold at once: ROP kind 2 with 0xB8 or 0xE2,
// a solid brush, and pixels that translate to nothing but black and white. Most of the false cases
// change one condition of a passing case, so a failure points to the check that broke.
TEST_F(DrwRows, TheMonoMaskTest)
{
    auto one = Bitmap(BMF_1BPP, 8, 1, {0xF0, 0, 0, 0});
    ASSERT_TRUE(one);
    auto bw = plt_MakeXlateTable({0x000000, 0xFFFFFF});
    auto red = plt_MakeXlateTable({0x000000, 0xFF0000});
    auto shortTable = plt_MakeXlateTable({0x000000});
    // Two 4-bit pixels share a byte, high half first: 0x01 holds indices 0 and 1, and 0x02 below
    // holds 0 and 2. With the three-entry table the first pair is black and white and the second
    // black and green. The green entry alone does not spoil the first source, because the pixels
    // used are what counts.
    auto px4 = Bitmap(BMF_4BPP, 2, 1, {0x01, 0, 0, 0});
    auto px4red = Bitmap(BMF_4BPP, 2, 1, {0x02, 0, 0, 0});
    auto tri = plt_MakeXlateTable({0x000000, 0xFFFFFF, 0x00FF00});
    BRUSHOBJ solid{};
    BRUSHOBJ pattern{};
    // A solid colour of 0xFFFFFFFF marks a brush as not solid in the driver interface. The zeroed
    // brush above therefore counts as solid, with colour 0.
    pattern.iSolidColor = 0xFFFFFFFFu;
    struct Case {
        const char *what;
        SURFOBJ *source;
        XLATEOBJ *xlate;
        BRUSHOBJ *brush;
        INT kind;
        DWORD rop;
        BOOL mono;
    } cases[] = {
        {"1 bit black and white, 0xB8", one.get(), bw.get(), &solid, 2, 0xB8, TRUE},
        {"1 bit black and white, 0xE2", one.get(), bw.get(), &solid, 2, 0xE2, TRUE},
        {"1 bit with red", one.get(), red.get(), &solid, 2, 0xB8, FALSE},
        {"1 bit, a table of one entry (the other reads as black)", one.get(), shortTable.get(), &solid, 2, 0xB8, TRUE},
        {"another ROP", one.get(), bw.get(), &solid, 2, 0xCC, FALSE},
        {"ROP kind 3", one.get(), bw.get(), &solid, 3, 0xB8, FALSE},
        {"a pattern brush", one.get(), bw.get(), &pattern, 2, 0xB8, FALSE},
        {"no brush", one.get(), bw.get(), nullptr, 2, 0xB8, FALSE},
        {"4 bits, pixels black and white", px4.get(), tri.get(), &solid, 2, 0xB8, TRUE},
        {"4 bits, a green pixel", px4red.get(), tri.get(), &solid, 2, 0xB8, FALSE},
        {"1 bit without a table", one.get(), nullptr, &solid, 2, 0xB8, FALSE},
    };
    // Only the first two pixels of the top row are tested, which is the whole width of the 4-bit
    // sources.
    for (const auto &c : cases)
        EXPECT_EQ(drw_IsMonoMaskBlit(c.source, c.xlate, c.brush, c.kind, c.rop, 0, 0, 2, 1), c.mono) << c.what;
}

// Opens a document for each test, so that blits reach the library and can be checked through its
// call log. Tests call Mark between blits to look only at the calls of the latest one.
class DrwBlit : public DrawFixture {
protected:
    void SetUp() override
    {
        DrawFixture::SetUp();
        Open();
    }
    // Passes a source origin and no source rectangle, so the size comes from the destination
    // alone.
    BOOL Blit(SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate, RECTL dest, POINTL at, ROP4 rop,
              BRUSHOBJ *brush = nullptr, POINTL *maskAt = nullptr)
    {
        return drw_BitBlt(&so_, source, mask, clip, xlate, &dest, nullptr, &at, maskAt, brush, nullptr, rop,
                          DRW_BLT_BITBLT, nullptr, 0);
    }
    // Passes a source rectangle in place of an origin, so source and destination may differ in
    // size or direction. It has no mask, clip or brush; a test that needs one calls drw_BitBlt
    // itself.
    BOOL Stretch(SURFOBJ *source, XLATEOBJ *xlate, RECTL dest, RECTL src, ROP4 rop = 0xCCCC)
    {
        return drw_BitBlt(&so_, source, nullptr, nullptr, xlate, &dest, &src, nullptr, nullptr, nullptr, nullptr, rop,
                          DRW_BLT_STRETCH_ROP, nullptr, 0);
    }
    // The match is on the start of the line, so a trailing space matters: "DrawImage " leaves out
    // DrawImageMask, while "DrawImage" takes in both.
    std::vector<std::string> With(const char *prefix)
    {
        std::vector<std::string> out;
        for (const std::string &l : Calls())
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
    // The first fields of the library's image commands: x, y, the six matrix values, width, height.
    std::vector<std::string> ImageHeads()
    {
        std::vector<std::string> out;
        for (const std::string &l : With("DrawImage ")) {
            // The first of the eleven spaces found is the one after the command name, and the
            // other ten end the ten fields. The name and its space take 10 characters, which is
            // where the cut starts. A line with fewer fields is kept to its end.
            size_t at = 0;
            for (int i = 0; i < 11 && at != std::string::npos; ++i)
                at = l.find(' ', at + 1);
            out.push_back(l.substr(10, at - 10));
        }
        return out;
    }
};

TEST_F(DrwBlit, BlacknessOverAOneRectangleClipIsCutInsteadOfClipped)
{
    auto clip = plt_MakeClipRect(RECTL{0, 0, 100, 100});
    ASSERT_TRUE(clip);
    // The destination runs from 50 to 150 and the clip ends at 100, so the fill must come out as
    // 50 to 100 with no clip sent to the library.
    ASSERT_TRUE(Blit(nullptr, nullptr, clip.get(), nullptr, RECTL{50, 20, 150, 60}, POINTL{0, 0}, 0x0000));
    EXPECT_TRUE(With("SetRectangleClip").empty()) << Joined(Calls());
    EXPECT_EQ(With("DrawRectangle"), std::vector<std::string>({"DrawRectangle 50 20 100 60 1"})) << Joined(Calls());
    EXPECT_EQ(With("SetRopMode"), std::vector<std::string>({"SetRopMode 1 13"})) << Joined(Calls());
    // Wholly outside the clip: nothing is filled.
    Mark();
    EXPECT_TRUE(Blit(nullptr, nullptr, clip.get(), nullptr, RECTL{150, 20, 250, 60}, POINTL{0, 0}, 0xFFFF));
    EXPECT_TRUE(With("DrawRectangle").empty()) << Joined(Calls());
    // Destination unchanged, and a brush over an unmasked 0xCCAA: nothing drawn.
    Mark();
    BRUSHOBJ solid{};
    EXPECT_TRUE(Blit(nullptr, nullptr, nullptr, nullptr, RECTL{0, 0, 10, 10}, POINTL{0, 0}, 0xAAAA));
    EXPECT_TRUE(Blit(nullptr, nullptr, nullptr, nullptr, RECTL{0, 0, 10, 10}, POINTL{0, 0}, 0xCCAA, &solid));
    EXPECT_TRUE(With("Draw").empty()) << Joined(Calls());
}

TEST_F(DrwBlit, ImagesFromTheSourceOriginAndTheirMatrix)
{
    // A row of 100 pixels at 3 bytes is 300 bytes, already a multiple of four, so no padding is
    // needed.
    std::vector<BYTE> rows(static_cast<size_t>(100) * 3 * 10, 0x40);
    auto rgb = Bitmap(BMF_24BPP, 100, 10, rows);
    ASSERT_TRUE(rgb);
    auto trivial = plt_MakeXlateTrivial();
    // Origin (-5, 0), width 100: 95 pixels from x = 0.
    ASSERT_TRUE(Blit(rgb.get(), nullptr, nullptr, trivial.get(), RECTL{0, 0, 100, 10}, POINTL{-5, 0}, 0xCCCC));
    // The matrix holds source size over destination size. The 95 pixels left are spread over the
    // full destination width of 100, hence 0.95, and the image still starts at 0 instead of moving
    // right by 5.
    EXPECT_EQ(ImageHeads(), std::vector<std::string>({"0 0 0.95 0 0 1 0 0 95 10"})) << Joined(Calls());
    // A stretch by two, mirrored: a negative scale.
    Mark();
    ASSERT_TRUE(Stretch(rgb.get(), trivial.get(), RECTL{200, 0, 0, 20}, RECTL{0, 0, 100, 10}));
    // The destination runs from 200 back to 0, so the scale is 100 / -200 = -0.5 and the image is
    // placed at x = 200. Vertically it is 10 / 20 = 0.5.
    EXPECT_EQ(ImageHeads(), std::vector<std::string>({"200 0 -0.5 0 0 0.5 0 0 100 10"})) << Joined(Calls());
}

// A turned image shows up in the log as a start at the far end of its height and a matrix with its
// scales off the diagonal. One side of 64 is enough to keep an RGB image upright, even when the
// other is 200.
TEST_F(DrwBlit, RotationThresholds)
{
    // The job options never ask for rotation, so the test sets the flag and the buffer.
    pdev_->jobState.rotateImages = 1;
    pdev_->rotationBuffer = clr_NewRotateBuffer();
    ASSERT_NE(pdev_->rotationBuffer, nullptr);
    std::vector<BYTE> rows(static_cast<size_t>(200) * 200 * 3, 0x40);
    auto trivial = plt_MakeXlateTrivial();
    auto bw = plt_MakeXlateTable({0x000000, 0xFFFFFF});
    ASSERT_TRUE(trivial);
    struct Case {
        const char *what;
        ULONG format;
        LONG w, h;
        XLATEOBJ *xlate;
        std::string head;
    } cases[] = {
        {"65 x 65 RGB turned", BMF_24BPP, 65, 65, trivial.get(), "0 65 0 1 -1 0 0 0 65 65"},
        {"64 x 200 RGB not turned", BMF_24BPP, 64, 200, trivial.get(), "0 0 1 0 0 1 0 0 64 200"},
        {"1 bit never", BMF_1BPP, 100, 100, bw.get(), "0 0 1 0 0 1 0 0 100 100"},
        {"4 bits never", BMF_4BPP, 100, 100, bw.get(), "0 0 1 0 0 1 0 0 100 100"},
    };
    for (const auto &c : cases) {
        // Only row length times height is passed, so that Bitmap's division gives back the exact
        // row length. The whole buffer would give 120000 / 65 = 1846 bytes a row for the first
        // case.
        auto s = Bitmap(c.format, c.w, c.h, std::vector<BYTE>(rows.begin(), rows.begin() + plt_BitmapRowBytes(c.format, c.w) * c.h));
        Mark();
        ASSERT_TRUE(Blit(s.get(), nullptr, nullptr, c.xlate, RECTL{0, 0, c.w, c.h}, POINTL{0, 0}, 0xCCCC)) << c.what;
        EXPECT_EQ(ImageHeads(), std::vector<std::string>({c.head})) << c.what << "\n" << Joined(Calls());
    }
    // The test made this buffer, so it frees it, and clears the pointer so that the device record
    // does not keep a dangling one into teardown.
    clr_FreeRotateBuffer(static_cast<RotateBuffer *>(pdev_->rotationBuffer));
    pdev_->rotationBuffer = nullptr;
}

TEST_F(DrwBlit, OneBitSourcesAsMasksOrIndexedImages)
{
    auto one = Bitmap(BMF_1BPP, 8, 2, {0xF0, 0, 0, 0, 0x0F, 0, 0, 0});
    ASSERT_TRUE(one);
    auto bw = plt_MakeXlateTable({0x000000, 0xFFFFFF});
    auto red = plt_MakeXlateTable({0x0000FF, 0xFFFFFF});
    BRUSHOBJ solid{};
    ASSERT_TRUE(Blit(one.get(), nullptr, nullptr, bw.get(), RECTL{0, 0, 8, 2}, POINTL{0, 0}, 0xB8B8, &solid));
    // Black at index 0 and 0xB8 (paint where black): the brush goes where the bits are 0.
    std::vector<std::string> masks = With("DrawImageMask");
    ASSERT_EQ(masks.size(), 1u) << Joined(Calls());
    // The two rows go out as f0 and 0f without their three padding bytes each. The bits are not
    // inverted; the 1 after the size says which bit value is painted.
    EXPECT_EQ(masks[0].rfind("DrawImageMask 0 0 1 0 0 1 0 0 8 2 1 2 <f00f>", 0), 0u) << masks[0];
    EXPECT_EQ(With("SetRopMode"), std::vector<std::string>({"SetRopMode 1 13"})) << Joined(Calls());
    // 0xE2 paints where the source is white, the opposite of 0xB8, and swapping the table swaps
    // which bit is black. Either change alone turns the flag from 1 to 0, and both together bring
    // it back to 1.
    struct Case {
        std::vector<ULONG> table;
        ROP4 rop;
        const char *flag;
    } flags[] = {{{0x000000, 0xFFFFFF}, 0xE2E2, " 0 2 "}, {{0xFFFFFF, 0x000000}, 0xB8B8, " 0 2 "},
                 {{0xFFFFFF, 0x000000}, 0xE2E2, " 1 2 "}};
    for (const auto &f : flags) {
        auto x = plt_MakeXlateTable(f.table);
        Mark();
        ASSERT_TRUE(Blit(one.get(), nullptr, nullptr, x.get(), RECTL{0, 0, 8, 2}, POINTL{0, 0}, f.rop, &solid));
        masks = With("DrawImageMask");
        ASSERT_EQ(masks.size(), 1u) << Joined(Calls());
        // The command name, its space and the eight position and matrix fields take 29 characters,
        // so a match there ties the flag to the field right after the size.
        EXPECT_EQ(masks[0].find(std::string(" 8 2") + f.flag), 29u) << std::hex << f.rop << " " << masks[0];
    }
    Mark();
    // Entry 0 is neither black nor white here, so the same bits and ROP can no longer be a mask
    // and go out as an ordinary image.
    ASSERT_TRUE(Blit(one.get(), nullptr, nullptr, red.get(), RECTL{0, 0, 8, 2}, POINTL{0, 0}, 0xB8B8, &solid));
    EXPECT_TRUE(With("DrawImageMask").empty()) << Joined(Calls());
    EXPECT_EQ(With("DrawImage ").size(), 1u) << Joined(Calls());
}

// The answers separate two kinds of case. An empty or inverted rectangle, or an origin past the
// surface, leaves nothing to draw and succeeds; a source or mask that cannot be used, or a side
// that is too large, fails. Neither may leave an image call behind.
TEST_F(DrwBlit, FaultsDrawNothingOrFail)
{
    // One buffer of 1024 bytes serves all the surfaces. Bitmap splits it into rows of 64 bytes at
    // height 16 and 256 at height 4, more than any of them needs.
    std::vector<BYTE> rows(static_cast<size_t>(16) * 16 * 4, 0x40);
    auto rgb = Bitmap(BMF_24BPP, 16, 16, rows);
    ASSERT_TRUE(rgb);
    auto px8 = Bitmap(BMF_8BPP, 16, 16, rows);
    auto small = Bitmap(BMF_1BPP, 4, 4, rows);
    auto trivial = plt_MakeXlateTrivial();
    auto shortTable = plt_MakeXlateTable({0x102030});
    POINTL zero{0, 0};
    struct Case {
        const char *what;
        std::function<BOOL()> blit;
        BOOL answer;
        bool drawn;
    } cases[] = {
        {"a destination of zero width", [&] { return Blit(rgb.get(), nullptr, nullptr, trivial.get(), RECTL{5, 0, 5, 16}, zero, 0xCCCC); }, TRUE, false},
        {"an inverted source rectangle", [&] { return Stretch(rgb.get(), trivial.get(), RECTL{0, 0, 16, 16}, RECTL{16, 0, 0, 16}); }, TRUE, false},
        {"an origin past the surface", [&] { return Blit(rgb.get(), nullptr, nullptr, trivial.get(), RECTL{0, 0, 16, 16}, POINTL{20, 0}, 0xCCCC); }, TRUE, false},
        {"a mask surface that does not cover the image", [&] {
             // The mask is 4 x 4 and the image 16 x 16, so even from its origin the mask runs out
             // after four columns and rows.
             POINTL m{0, 0};
             return Blit(rgb.get(), small.get(), nullptr, trivial.get(), RECTL{0, 0, 16, 16}, zero, 0xCCAA, nullptr, &m);
         }, FALSE, false},
        {"an 8-bit source without a table", [&] { return Blit(px8.get(), nullptr, nullptr, trivial.get(), RECTL{0, 0, 16, 16}, zero, 0xCCCC); }, FALSE, false},
        {"an 8-bit source without a translation", [&] { return Blit(px8.get(), nullptr, nullptr, nullptr, RECTL{0, 0, 16, 16}, zero, 0xCCCC); }, FALSE, false},
        {"a side above 65,535", [&] { return Stretch(rgb.get(), trivial.get(), RECTL{0, 0, 16, 16}, RECTL{0, 0, 70000, 16}); }, FALSE, false},
    };
    // The blits are stored as functions and run here, after Mark, so that each case sees only its
    // own calls.
    for (const auto &c : cases) {
        Mark();
        EXPECT_EQ(c.blit(), c.answer) << c.what;
        EXPECT_EQ(!With("DrawImage").empty(), c.drawn) << c.what << "\n" << Joined(Calls());
    }
    // A short palette is padded with black to the depth's 256 entries (grey
    // ones on this monochrome printer, where black is 0xFF).
    Mark();
    // Every pixel is 0x40, index 64, far past the single entry. A table that is too short is
    // accepted, unlike the cases above that have no table at all.
    ASSERT_TRUE(Blit(px8.get(), nullptr, nullptr, shortTable.get(), RECTL{0, 0, 16, 16}, zero, 0xCCCC));
    std::vector<std::string> images = With("DrawImage ");
    ASSERT_EQ(images.size(), 1u) << Joined(Calls());
    // e3 is the grey made from the one entry given, and the ff bytes after it begin the padding.
    EXPECT_NE(images[0].find(" 10 8 256 256 256 <e3ffff"), std::string::npos) << images[0];
}

TEST_F(DrwBlit, MaskRop4sGoToTheEngineWhoseAnswerIsTheAnswer)
{
    std::vector<BYTE> rows(static_cast<size_t>(16) * 16 * 4, 0x40);
    auto rgb = Bitmap(BMF_24BPP, 16, 16, rows);
    auto mask = Bitmap(BMF_1BPP, 16, 16, rows);
    auto trivial = plt_MakeXlateTrivial();
    ASSERT_TRUE(rgb && mask && trivial);
    POINTL zero{0, 0};
    RECTL dest{0, 0, 16, 16}, src{0, 0, 16, 16};
    // Empties the list of engine blits, so that the comparison below sees only the two made here.
    plt_TakeEngineBlits();
    // The answers are used in order: the first blit gets TRUE and the second FALSE. Using both
    // values shows that the driver passes on the engine's answer and not a fixed one.
    plt_ScriptEngineBlits({TRUE, FALSE});
    EXPECT_TRUE(Blit(rgb.get(), mask.get(), nullptr, trivial.get(), dest, zero, 0xAACC, nullptr, &zero));
    // Called directly because Stretch takes no mask. The stretch kind must reach EngStretchBltROP,
    // where the plain blit before it reaches EngBitBlt.
    EXPECT_FALSE(drw_BitBlt(&so_, rgb.get(), mask.get(), nullptr, trivial.get(), &dest, &src, nullptr, &zero, nullptr,
                            nullptr, 0xAACC, DRW_BLT_STRETCH_ROP, nullptr, COLORONCOLOR));
    EXPECT_EQ(plt_TakeEngineBlits(), std::vector<std::string>({"EngBitBlt AACC -> scripted 1",
                                                               "EngStretchBltROP AACC -> scripted 0"}));
    EXPECT_TRUE(With("DrawImage").empty()) << Joined(Calls());
    // Without a host serving the surface the engine cannot read it back: the blit fails.
    EXPECT_FALSE(Blit(rgb.get(), mask.get(), nullptr, trivial.get(), dest, zero, 0xAACC, nullptr, &zero));
    // Leaves no scripted answers behind for later tests in the same process.
    plt_ScriptEngineBlits({});
}

}  // namespace
