// DrvRealizeBrush as GDI calls it through BRUSHOBJ_pvGetRbrush: the size and
// layout of each realization (head, rows padded to 4 bytes, colour table),
// 16- and 32-bit pixels translated to 24 bits, and the brushes refused.
#include "gdv_testing.h"

#include "plt/ddi.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace gdvtest;

namespace {

// The tests that expect a realization go through target_, so the engine makes the call to the
// driver; the refusal test calls DrvRealizeBrush directly, with so_ as a target that is in order.
class RealizeBrush : public DriverFixture {
protected:
    void SetUp() override
    {
        DriverFixture::SetUp();
        dhpdev_ = Enable(nullptr, Printer());
        ASSERT_NE(dhpdev_, nullptr);
        // The surface carries the device's handle, from which the driver finds its own record, so
        // the device has to be enabled before so_ and target_ are filled.
        so_.dhpdev = dhpdev_;
        so_.iType = STYPE_DEVICE;
        target_ = plt_BrushTarget(&so_, reinterpret_cast<PFN>(reinterpret_cast<void *>(DrvRealizeBrush)));
    }
    void TearDown() override
    {
        DrvDisablePDEV(dhpdev_);
        DriverFixture::TearDown();
    }
    DHPDEV dhpdev_ = nullptr;
    SURFOBJ so_{};
    PltBrushTarget target_;
};

TEST_F(RealizeBrush, RealizationsHoldTheHeadThePaddedRowsAndTheTable)
{
    // Eight rows of 32 bytes hold the largest source here, 8 x 8 at 32 bits. The cases all share
    // it with a row step of 32, so narrower formats leave unused bytes between their source rows.
    std::vector<BYTE> rows(8 * 32, 0x5A);
    // size is the 40-byte head, the padded rows and 4 bytes for each colour: 8 x 8 at 1 bit is 40
    // + 8 * 4 + 2 * 4 = 80. format5, rowBytes and entries are what the realization must report, so
    // format and format5 differ where pixels are converted. The 8-bit case has 4 colours, not 256,
    // because the table follows the translation's entries and not the depth.
    struct Case {
        const char *what;
        ULONG format;
        LONG width, height;
        size_t colours;
        ULONG size, format5, rowBytes, entries;
    } cases[] = {
        {"1 bit, 8 x 8", BMF_1BPP, 8, 8, 2, 40 + 32 + 8, BMF_1BPP, 4, 2},
        {"4 bits, 8 x 8", BMF_4BPP, 8, 8, 16, 40 + 32 + 64, BMF_4BPP, 4, 16},
        {"8 bits, 8 x 8", BMF_8BPP, 8, 8, 4, 40 + 64 + 16, BMF_8BPP, 8, 4},
        {"16 bits converted", BMF_16BPP, 8, 8, 0, 40 + 192, BMF_24BPP, 24, 0},
        {"24 bits, 8 x 8", BMF_24BPP, 8, 8, 0, 40 + 192, BMF_24BPP, 24, 0},
        {"32 bits converted", BMF_32BPP, 8, 8, 0, 40 + 192, BMF_24BPP, 24, 0},
        {"24 bits, 3 pixels wide: rows of 9 padded to 12", BMF_24BPP, 3, 2, 0, 40 + 24, BMF_24BPP, 12, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PltBitmapDesc desc;
        desc.format = c.format;
        desc.width = c.width;
        desc.height = c.height;
        desc.rows = rows.data();
        desc.rowStep = 32;
        std::vector<ULONG> colours(c.colours, 0x00123456);
        PltDdiOwner<BRUSHOBJ> brush = plt_MakePatternBrush(desc, colours, target_);
        ASSERT_NE(brush, nullptr);
        // Asking for the realization is what makes the engine call DrvRealizeBrush, so the
        // allocated size is read only after this.
        auto *r = static_cast<const RealizedBrush *>(BRUSHOBJ_pvGetRbrush(brush.get()));
        ASSERT_NE(r, nullptr);
        PltBrushInfo info{};
        ASSERT_TRUE(plt_GetBrushInfo(brush.get(), &info));
        EXPECT_EQ(info.allocBytes, c.size);
        EXPECT_EQ(r->width, c.width);
        EXPECT_EQ(r->height, c.height);
        EXPECT_EQ(r->format, c.format5);
        EXPECT_TRUE(r->flags & BMF_TOPDOWN);
        EXPECT_EQ(r->rowBytes, c.rowBytes);
        EXPECT_EQ(r->paletteEntries, c.entries);
        // The colour table starts right behind the last padded row; without colours the offset is
        // simply the realization's end.
        EXPECT_EQ(r->paletteOffset, 40 + c.rowBytes * c.height);
        // HS_DDI_MAX, one past the last hatch number, marks a realization made from a pattern.
        EXPECT_EQ(r->hatch, static_cast<DWORD>(HS_DDI_MAX));
        const BYTE *bits = reinterpret_cast<const BYTE *>(r) + 40;
        if (c.format == BMF_24BPP) {
            for (LONG y = 0; y < c.height; ++y) {
                // Source rows lie 32 bytes apart and realized rows rowBytes apart, so each row is
                // compared alone and only over its pixels.
                EXPECT_EQ(std::memcmp(bits + y * c.rowBytes, rows.data() + y * 32, 3 * c.width), 0)
                    << "24-bit rows copied byte for byte";
                // Only the 3-pixel case enters this loop, for bytes 9 to 11 of each row; 8 pixels
                // fill their 24 bytes exactly.
                for (ULONG pad = 3 * c.width; pad < c.rowBytes; ++pad)
                    EXPECT_EQ(bits[y * c.rowBytes + pad], 0) << "padding is zero";
            }
        }
        // The last entry is read to show that the table is filled to its end. For the 1-bit case
        // it lies at 40 + 32 + 4 = 76, the final 4 bytes of 80.
        if (c.entries) {
            ULONG last;
            std::memcpy(&last, reinterpret_cast<const BYTE *>(r) + r->paletteOffset + 4 * (c.entries - 1), 4);
            EXPECT_EQ(last, 0x00123456u);
        }
    }
}

TEST_F(RealizeBrush, SixteenAndThirtyTwoBitPixelsAreTranslatedLowByteFirst)
{
    // One 5-5-5 pixel of pure red (0x7C00) and one 32-bit pixel through a trivial translation.
    const WORD red555[2] = {0x7C00, 0};
    PltBitmapDesc desc;
    desc.format = BMF_16BPP;
    desc.width = 1;
    desc.height = 1;
    desc.rows = red555;
    PltDdiOwner<BRUSHOBJ> brush = plt_MakePatternBrush(desc, {}, target_);
    ASSERT_NE(brush, nullptr);
    auto *r = static_cast<const RealizedBrush *>(BRUSHOBJ_pvGetRbrush(brush.get()));
    ASSERT_NE(r, nullptr);
    PltBrushInfo info{};
    ASSERT_TRUE(plt_GetBrushInfo(brush.get(), &info));
    // The expected colour comes from the brush's own translation, so the test fixes the byte order
    // and not a particular colour value.
    ULONG colour = XLATEOBJ_iXlate(info.xlate, 0x7C00);
    const BYTE *bits = reinterpret_cast<const BYTE *>(r) + 40;
    EXPECT_EQ(bits[0], static_cast<BYTE>(colour));
    EXPECT_EQ(bits[1], static_cast<BYTE>(colour >> 8));
    EXPECT_EQ(bits[2], static_cast<BYTE>(colour >> 16));
    // One pixel takes 3 bytes and its row is padded to 4, so the fourth must be zero.
    EXPECT_EQ(bits[3], 0);
}

TEST_F(RealizeBrush, AHatchIsItsHeadAndTwoColours)
{
    PltDdiOwner<BRUSHOBJ> brush = plt_MakeHatchBrush(2, 0x000000FF, 0x00FFFFFF, target_);
    ASSERT_NE(brush, nullptr);
    auto *r = static_cast<const RealizedBrush *>(BRUSHOBJ_pvGetRbrush(brush.get()));
    ASSERT_NE(r, nullptr);
    PltBrushInfo info{};
    ASSERT_TRUE(plt_GetBrushInfo(brush.get(), &info));
    // A hatch has no rows: 40 bytes of head and two 4-byte colours make 48, which is why the table
    // starts at 40 and the width is 0.
    EXPECT_EQ(info.allocBytes, 48u);
    EXPECT_EQ(r->paletteOffset, 40u);
    EXPECT_EQ(r->paletteEntries, 2u);
    EXPECT_EQ(r->hatch, 2u);
    EXPECT_EQ(r->width, 0);
    ULONG table[2];
    std::memcpy(table, reinterpret_cast<const BYTE *>(r) + 40, 8);
    EXPECT_EQ(table[0], 0x00FFFFFFu) << "background first";
    EXPECT_EQ(table[1], 0x000000FFu);
}

TEST_F(RealizeBrush, BrushesThatCannotBeRealizedAreRefused)
{
    // The pattern, translation and brush start out consistent, 8 rows of 8 bytes filling the 64,
    // so that each refusal below comes from the one thing that is changed.
    std::vector<BYTE> bits(64);
    SURFOBJ pattern{};
    pattern.iType = STYPE_BITMAP;
    pattern.sizlBitmap = SIZEL{8, 8};
    pattern.iBitmapFormat = BMF_8BPP;
    pattern.pvScan0 = bits.data();
    pattern.lDelta = 8;
    ULONG entries[2] = {0, 0xFFFFFF};
    XLATEOBJ xlate{};
    xlate.flXlate = XO_TABLE;
    xlate.cEntries = 2;
    xlate.pulXlate = entries;
    BRUSHOBJ brush{};
    // In the driver interface this value says that the brush is not a solid colour and needs a
    // realization.
    brush.iSolidColor = 0xFFFFFFFF;

    struct Missing {
        const char *what;
        BRUSHOBJ *brush;
        SURFOBJ *target, *pattern;
        XLATEOBJ *xlate;
    } missing[] = {{"no brush", nullptr, &so_, &pattern, &xlate},
                   {"no target", &brush, nullptr, &pattern, &xlate},
                   {"no pattern", &brush, &so_, nullptr, &xlate},
                   {"no translation", &brush, &so_, &pattern, nullptr}};
    for (const Missing &m : missing) {
        // The marker shows whether the call set an error at all; a code left by an earlier call
        // could otherwise pass for this one's.
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(DrvRealizeBrush(m.brush, m.target, m.pattern, nullptr, m.xlate, HS_DDI_MAX)) << m.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << m.what;
    }
    BadRecord bad(PDEV_MAGIC, 0);
    SURFOBJ badTarget{};
    badTarget.dhpdev = reinterpret_cast<DHPDEV>(bad.pdev.get());
    SetLastError(0xdeadbeef);
    // A target whose handle leads to a bad record is refused with the same error as a missing
    // argument.
    EXPECT_FALSE(DrvRealizeBrush(&brush, &badTarget, &pattern, nullptr, &xlate, HS_DDI_MAX));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Refused without an error code: a format the driver does not take, rows
    // that cannot hold their pixels, and sizes GDI cannot give.
    struct Case {
        // Each case needs its own reason to fail: 8 pixels at 24 bits need 24 bytes but get a step
        // of 8, and 100000 rows of 300000 bytes come to 30 billion, more than 32 bits can count.
        // pvScan0 still points at 64 bytes, so the refusal must come before any pixel is read.
        const char *what;
        ULONG format;
        LONG width, height, delta;
    } cases[] = {
        {"a compressed format", BMF_4RLE, 8, 8, 8},
        {"format 7 of nothing", 77, 8, 8, 8},
        {"rows shorter than their pixels", BMF_24BPP, 8, 8, 8},
        {"no width", BMF_8BPP, 0, 8, 8},
        {"a pattern beyond 4 GB", BMF_24BPP, 100000, 100000, 300000},
    };
    // A brush of the engine's own, since GDI gives the realization's room to its brushes only.
    PltDdiOwner<BRUSHOBJ> engineBrush = plt_MakeSolidBrush(0);
    ASSERT_NE(engineBrush, nullptr);
    BRUSHOBJ *owned = engineBrush.get();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pattern.iBitmapFormat = c.format;
        pattern.sizlBitmap = SIZEL{c.width, c.height};
        pattern.lDelta = c.delta;
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(DrvRealizeBrush(owned, &so_, &pattern, nullptr, &xlate, HS_DDI_MAX));
        // The marker must survive, which tells these refusals from the argument errors above.
        EXPECT_EQ(GetLastError(), 0xdeadbeefu);
    }

    // One byte more than BRUSHOBJ_pvAllocRbrush gives (when a test can afford such a pattern).
    ULONG most = plt_MaxRbrushBytes();
    // This ends the whole test, so checks that do not depend on the limit belong above it.
    if (most == 0 || most > (64u << 20))
        return;
    // Divides the room after the head into three rows of whole 4-byte units and adds one unit to
    // each. With a limit of 1000, 960 / 4 / 3 + 1 is 81, so the width is 324 and the realization
    // needs 40 + 3 * 324 = 1012 bytes. A multiple of 4 needs no padding.
    LONG width = static_cast<LONG>((most - 40) / 4 / 3 + 1) * 4;  // 8-bit rows of width bytes
    std::vector<BYTE> wide(static_cast<size_t>(width) * 3);
    pattern.iBitmapFormat = BMF_8BPP;
    pattern.sizlBitmap = SIZEL{width, 3};
    pattern.pvScan0 = wide.data();
    pattern.lDelta = width;
    // With no colour table the size is the head and the rows alone, as the width's arithmetic
    // assumes.
    xlate.cEntries = 0;
    xlate.flXlate = 0;
    EXPECT_FALSE(DrvRealizeBrush(owned, &so_, &pattern, nullptr, &xlate, HS_DDI_MAX));
}

}  // namespace
