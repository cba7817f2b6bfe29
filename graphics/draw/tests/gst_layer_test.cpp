// The command layer in channel mode 2: the form rules choose the integer or
// the float form (checked on the bytes), the cache sends only changes, and
// what the wire cannot carry is refused with nothing sent.
#include "dl_testing.h"

#include "draw/drw.h"
#include "draw/gst.h"
#include "plt/root.h"

#include <functional>
#include <memory>

namespace {

using dltest::Hex;
using dltest::HexOf;

// Every test gets its own layer writing to the base fixture's channel, so Stored() holds exactly
// the bytes that the test's own calls sent, and they can be compared from the first byte on.
class GstLayer : public dltest::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        pdev_ = std::make_unique<Pdev>();
        // The channel is the one field filled in; all the rest stays zero, so no test here can
        // depend on other device state.
        std::memset(pdev_.get(), 0, sizeof(Pdev));
        pdev_->channel = channel_;
        layer_ = gst_Create(pdev_.get(), 1);
        ASSERT_NE(layer_, nullptr);
    }
    void TearDown() override
    {
        // Goes in the reverse order of SetUp: the layer holds on to the channel of the base
        // fixture and has to go first.
        gst_Destroy(layer_);
        StoreFixture::TearDown();
    }
    std::unique_ptr<Pdev> pdev_;
    CommandLayer *layer_ = nullptr;
};

// One call and the hex of what it must add to the stored bytes. Empty bytes mean that nothing may
// be sent, and result is then either -1 for a refusal or 0 for a call that succeeds silently.
struct FormCase {
    const char *name;
    std::function<INT(CommandLayer *)> send;
    const char *bytes;
    INT result = 0;
};

// All cases run on one layer and append to one stream, which is then cut up by the expected
// lengths. A case that sends too much or too little therefore also upsets the cases after it, so
// the first one reported is the one to look at.
TEST_F(GstLayer, FormRulesChooseTheFormTheWireCanCarry)
{
    // Coordinates are 28.4 fixed point, sixteen steps to the unit: 0x50 is 80 / 16 = 5 and 0x200
    // is 32. All four are multiples of 16, so the integer form loses nothing.
    static const INT fixedLine[4] = {0x50, 0x20, 0x100, 0x200};
    // 0x51 is 81 / 16 = 5.0625 and 0x28 is 2.5; one value with a fraction is enough to turn a
    // whole command into floats.
    static const INT fractionLine[2] = {0x51, 0x28};
    static const FLOAT dashes[2] = {4.0f, 2.0f};
    static const FLOAT negativeDashes[2] = {4.0f, -2.0f};
    static const INT intDashes[2] = {3, 1};
    // In these rows the second byte of a float form is that of the integer form plus 0x20, as 44
    // and 64 for the width. Numbers go high byte first and words are signed, since -1 goes as
    // ffff; 40000 is past 32767 and needs a float. The start job byte d5 packs 3, 1 and 5 as 11 01
    // 0101. The order counts: the cache is on, so a setting repeated with the value just sent
    // would add no bytes.
    const FormCase cases[] = {
        {"width 2.5 in the float form", [](CommandLayer *l) { return gst_SetLineWidth(l, 2.5f); }, "41 64 40200000"},
        {"width 3.0 as an integer", [](CommandLayer *l) { return gst_SetLineWidth(l, 3.0f); }, "41 44 0003"},
        {"width 40000 does not fit 16 bits", [](CommandLayer *l) { return gst_SetLineWidth(l, 40000.0f); },
         "41 64 471c4000"},
        {"negative width in the float form", [](CommandLayer *l) { return gst_SetLineWidth(l, -3.5f); },
         "41 64 c0600000"},
        {"miter 10 as a byte", [](CommandLayer *l) { return gst_SetMiterLimit(l, 10.0f); }, "41 47 0a"},
        {"miter 200 does not fit the byte", [](CommandLayer *l) { return gst_SetMiterLimit(l, 200.0f); },
         "41 67 43480000"},
        {"negative miter in the float form", [](CommandLayer *l) { return gst_SetMiterLimit(l, -1.0f); },
         "41 67 bf800000"},
        {"move to a whole 28.4 point", [](CommandLayer *l) { return gst_MovePoint(l, 0x50, 0x20); },
         "42 42 0005 0002"},
        {"move whose y has a fraction", [](CommandLayer *l) { return gst_MovePoint(l, 0x50, 0x28); },
         "42 62 40a00000 40200000"},
        {"move to a point with a fraction", [](CommandLayer *l) { return gst_MovePoint(l, 0x51, 0x28); },
         "42 62 40a20000 40200000"},
        {"whole line run in whole units", [](CommandLayer *l) { return gst_AddLinePath(l, 2, fixedLine); },
         "42 50 0002 0005 0002 0010 0020"},
        {"line run with a fraction as floats", [](CommandLayer *l) { return gst_AddLinePath(l, 1, fractionLine); },
         "42 70 0001 40a20000 40200000"},
        {"clip right edge of 40000", [](CommandLayer *l) { return gst_SetRectClip(l, 0, 1, 40000, 2); },
         "41 62 00000000 3f800000 471c4000 40000000"},
        {"small clip as integers", [](CommandLayer *l) { return gst_SetRectClip(l, 0, 1, 300, -1); },
         "41 42 0000 0001 012c ffff"},
        {"rectangle from 28.4", [](CommandLayer *l) { return gst_DrawRectangleFixed(l, 0x10, 0x20, 0x30, 0x40); },
         "43 47 0001 0002 0003 0004"},
        {"rectangle from 28.4 with a fraction",
         [](CommandLayer *l) { return gst_DrawRectangleFixed(l, 0x18, 0x20, 0x30, 0x40); },
         "43 67 3fc00000 40000000 40400000 40800000"},
        {"device rectangle past 16 bits", [](CommandLayer *l) { return gst_DrawRectangle(l, 0, 0, 1, 70000); },
         "43 67 00000000 00000000 3f800000 4788b800"},
        {"custom dash as integers", [](CommandLayer *l) { return gst_SetLineType(l, 6, 1.0f, 2, dashes); },
         "41 48 06 0001 02 0004 0002"},
        {"custom dash with a negative length as floats",
         [](CommandLayer *l) { return gst_SetLineType(l, 6, 0.0f, 2, negativeDashes); },
         "41 68 06 00000000 02 40800000 c0000000"},
        {"custom dash with a negative offset as floats",
         [](CommandLayer *l) { return gst_SetLineType(l, 6, -1.0f, 2, dashes); },
         "41 68 06 bf800000 02 40800000 40000000"},
        {"integer dashes through floats", [](CommandLayer *l) { return gst_SetLineTypeInt(l, 6, 2, 2, intDashes); },
         "41 48 06 0002 02 0003 0001"},
        {"256 dashes are refused", [](CommandLayer *l) {
             // The dash count takes one byte on the wire, as the 02 in the dash rows above, so 255
             // is the most it can carry and 256 is the first count to be refused.
             static FLOAT many[256] = {};
             return gst_SetLineType(l, 6, 0.0f, 256, many);
         },
         "", -1},
        {"65,536 curves are refused", [](CommandLayer *l) { return gst_AddBezierPath(l, 65536, fixedLine); }, "", -1},
        {"raster origin past 16 bits is refused",
         [](CommandLayer *l) {
             // The same origin is accepted for a hatch below, which falls back to floats. For a
             // raster pattern the call fails instead, and the data byte is never sent.
             BYTE d = 1;
             return gst_SetRasterPattern(l, 40000, 0, 2, 3, 8, 1, 1, 1, 1, &d);
         },
         "", -1},
        {"solid colour of kind 5 is refused",
         [](CommandLayer *l) {
             BYTE rgb[3] = {1, 2, 3};
             return gst_SetSolidColor(l, 1, 5, rgb);
         },
         "", -1},
        {"hatch origin past 16 bits in the float form",
         [](CommandLayer *l) {
             BYTE grey = 0x40;
             return gst_SetHatchPattern(l, 40000, 1, 2, 3, 1, &grey);
         },
         "41 6e 471c4000 3f800000 02 03 40 01 01 03 00"},
        {"start job flag byte", [](CommandLayer *l) { return gst_StartJob(l, 3, 1, 5, 1, 2); }, "45 41 d5 0001 0002"},
        {"glyph at a whole position",
         [](CommandLayer *l) {
             // The position goes as floats even though it is whole. The record's eight bytes
             // follow in memory order, unlike the numbers, which go high byte first.
             static const BYTE glyph[8] = {2, 0, 0, 0, 8, 0, 0, 0};
             static const FLOAT at[2] = {3.0f, 4.0f};
             return gst_DrawGlyph(l, at, reinterpret_cast<const GlyphRecordHead *>(glyph));
         },
         "44 45 40400000 40800000 00000000 0200000008000000"},
        {"log line sends nothing", [](CommandLayer *l) { return gst_WriteLogLine(l, "x"); }, ""},
    };
    // The background is only remembered by the layer. It must send nothing, because the comparison
    // below expects the first case's bytes at offset 0.
    ASSERT_EQ(gst_SetPatternBackground(layer_, 0, 3, 0, reinterpret_cast<const BYTE *>("\0")), 0);
    for (const FormCase &c : cases)
        EXPECT_EQ(c.send(layer_), c.result) << c.name;
    std::string stored = Stored();
    size_t at = 0;
    // An empty expectation matches trivially here. Bytes leaked by a refused call show up as a
    // mismatch in the next case, or in the final size check if no case follows.
    for (const FormCase &c : cases) {
        std::string want = Hex(c.bytes);
        EXPECT_EQ(HexOf(stored.substr(at, want.size())), HexOf(want)) << c.name;
        at += want.size();
    }
    EXPECT_EQ(at, stored.size());
}

TEST_F(GstLayer, LastPointFollowsIntegerMovesAndRuns)
{
    ASSERT_EQ(gst_MovePoint(layer_, 0x50, 0x20), 0);
    EXPECT_EQ(layer_->lastPointValid, 1u);
    EXPECT_EQ(layer_->lastPoint[0], 5);
    EXPECT_EQ(layer_->lastPoint[1], 2);
    // The last point is kept in whole units, so a move that needs the float form leaves no point
    // that could be stored, and the flag must drop.
    ASSERT_EQ(gst_MovePoint(layer_, 0x51, 0x28), 0);
    EXPECT_EQ(layer_->lastPointValid, 0u);
    // The run's final pair is what counts: 0x70 / 16 = 7 and -0x30 / 16 = -3. A run in the integer
    // form makes the point valid again after the float move.
    static const INT line[4] = {0x10, 0x20, 0x70, -0x30};
    ASSERT_EQ(gst_AddLinePath(layer_, 2, line), 0);
    EXPECT_EQ(layer_->lastPointValid, 1u);
    EXPECT_EQ(layer_->lastPoint[0], 7);
    EXPECT_EQ(layer_->lastPoint[1], -3);
    ASSERT_EQ(gst_ClosePath(layer_), 0);
    EXPECT_EQ(layer_->lastPointValid, 0u);
}

TEST_F(GstLayer, LongLineRunGoesAsSeveralCommands)
{
    // The count field is 16 bits wide, so 70,000 points need two commands: 65,535 and the
    // remaining 4,465, which is 0x1171.
    const DWORD count = 70000;
    std::vector<INT> points(count * 2);
    for (DWORD i = 0; i < count; ++i) {
        // The shift makes every coordinate whole in 28.4, which keeps the run in the integer form.
        // The index can be read back from a point as y * 1000 + x, so the split can be checked
        // exactly.
        points[i * 2] = static_cast<INT>(i % 1000) << 4;
        points[i * 2 + 1] = static_cast<INT>(i / 1000) << 4;
    }
    ASSERT_EQ(gst_AddLinePath(layer_, count, points.data()), 0);
    // The last point is that of the whole run, not of the first command: index 69,999 gives x 999
    // and y 69.
    EXPECT_EQ(layer_->lastPoint[0], 999);
    EXPECT_EQ(layer_->lastPoint[1], 69);
    std::string stored = Stored();
    // Each command has two bytes of code and two of count, and each point takes two words: 8 +
    // 280,000 bytes.
    ASSERT_EQ(stored.size(), 2u * (2 + 2) + count * 4);
    EXPECT_EQ(HexOf(stored.substr(0, 4)), "42 50 ff ff");
    size_t second = 4 + 65535u * 4;
    EXPECT_EQ(HexOf(stored.substr(second, 4)), "42 50 11 71");  // 4,465 points
    // The second run starts with the point after the first run's last.
    EXPECT_EQ(HexOf(stored.substr(second + 4, 4)), HexOf(Hex("0217 0041")));
}

TEST_F(GstLayer, CacheSendsOnlyChanges)
{
    BYTE red[3] = {255, 0, 0};
    BYTE data[4] = {1, 2, 3, 4};
    ASSERT_EQ(gst_SetLineCap(layer_, 1), 0);
    ASSERT_EQ(gst_SetLineCap(layer_, 1), 0);  // cached: nothing
    ASSERT_EQ(gst_SetLineWidth(layer_, 0.0f), 0);  // the reset value: nothing
    ASSERT_EQ(gst_SetLineWidth(layer_, 1.0f), 0);
    ASSERT_EQ(gst_SetLineType(layer_, 2, 0, 0, nullptr), 0);
    ASSERT_EQ(gst_SetLineType(layer_, 2, 0, 0, nullptr), 0);  // cached
    ASSERT_EQ(gst_SetLineTypeInt(layer_, 6, 0, 0, nullptr), 0);   // type 6 always goes
    ASSERT_EQ(gst_SetLineTypeInt(layer_, 6, 0, 0, nullptr), 0);
    ASSERT_EQ(gst_SetLineType(layer_, 2, 0, 0, nullptr), 0);  // sent again after a custom dash
    ASSERT_EQ(gst_SetRasterPattern(layer_, 0, 0, 2, 4, 8, 1, 1, 1, 4, data), 0);
    ASSERT_EQ(gst_SetRasterPattern(layer_, 0, 0, 2, 4, 8, 1, 1, 1, 4, data), 0);  // cached
    ASSERT_EQ(gst_SetSolidColor(layer_, 2, 4, red), 0);
    ASSERT_EQ(gst_SetRasterPattern(layer_, 0, 0, 2, 4, 8, 1, 1, 1, 4, data), 0);  // the colour dropped it
    ASSERT_EQ(gst_SetSolidColor(layer_, 2, 4, red), 0);                           // the pattern dropped it
    ASSERT_EQ(gst_SetSolidColor(layer_, 2, 4, red), 0);                           // cached
    // The call returns the mode it replaces, hence 1 here and 0 when the cache is switched on
    // again.
    EXPECT_EQ(gst_SetCacheMode(layer_, 0), 1u);
    ASSERT_EQ(gst_SetLineCap(layer_, 1), 0);  // cache off: sent
    EXPECT_EQ(gst_SetCacheMode(layer_, 1), 0u);
    ASSERT_EQ(gst_SetLineCap(layer_, 1), 0);  // cached again
    ASSERT_EQ(gst_ResetCache(layer_), 0);
    ASSERT_EQ(gst_SetLineCap(layer_, 1), 0);  // reset: sent
    const char *raster = "41 50 0000 0000 02 04 08 0001 0001 01 00000004 01020304";
    // Twelve commands in the order of the calls above that were not answered from the cache. The
    // last two line caps are the one sent with the cache off and the one sent after the reset.
    std::string want = Hex("41 45 01") + Hex("41 44 0001") + Hex("41 48 02") + Hex("41 48 06 0000 00") +
                       Hex("41 48 06 0000 00") + Hex("41 48 02") + Hex(raster) + Hex("41 4d 02 04 ff0000") +
                       Hex(raster) + Hex("41 4d 02 04 ff0000") + Hex("41 45 01") + Hex("41 45 01");
    EXPECT_EQ(HexOf(Stored()), HexOf(want));
}

TEST_F(GstLayer, ResetGivesTheDeviceStateOfAPageStart)
{
    static const FLOAT axis[6] = {1, 0, 0, 1, 0, 0};
    ASSERT_EQ(gst_SetAxis(layer_, axis), 0);
    ASSERT_EQ(gst_SetFillMode(layer_, 2), 0);
    ASSERT_EQ(gst_SetPatternResolution(layer_, 1, 600), 0);
    ASSERT_EQ(gst_SetRopMode(layer_, 1, 13), 0);
    WORD kind = 0;
    DWORD value = 0;
    EXPECT_EQ(gst_GetRopMode(layer_, &kind, &value), 1);
    EXPECT_EQ(value, 13u);
    // Must come before the reset, which reads the mode. With it, the resolution of 600 survives
    // the reset and the repeated call below sends nothing.
    gst_SetResetMode(layer_, 1, 0);
    ASSERT_EQ(gst_ResetCache(layer_), 0);
    // Filled with nines so that the zeros found afterwards must have been written by gst_GetAxis.
    FLOAT got[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(gst_GetAxis(layer_, got), 0);
    for (FLOAT f : got)
        EXPECT_EQ(f, 0.0f);
    // A return of 0 means that no mode is known, where the same query gave 1 before the reset.
    EXPECT_EQ(gst_GetRopMode(layer_, &kind, &value), 0);
    // A zero axis, fill mode 0 and draw mode 0 are known: nothing is sent.
    static const FLOAT zero[6] = {};
    ASSERT_EQ(gst_SetAxis(layer_, zero), 0);
    ASSERT_EQ(gst_SetFillMode(layer_, 0), 0);
    ASSERT_EQ(gst_SetDrawMode(layer_, 0), 0);
    // Reset mode 0 keeps the pattern resolutions; the clear forgets them.
    ASSERT_EQ(gst_SetPatternResolution(layer_, 1, 600), 0);
    ASSERT_EQ(gst_ClearCache(layer_), 0);
    ASSERT_EQ(gst_SetPatternResolution(layer_, 1, 600), 0);
    // Resolution 600 is 0x0258 and appears twice: for the first call and for the one after the
    // clear. The call between them, after the reset, leaves no trace.
    EXPECT_EQ(HexOf(Stored()), HexOf(Hex("41 61 3f800000 00000000 00000000 3f800000 00000000 00000000") +
                                     Hex("41 4a 02") + Hex("46 41 01 0258") + Hex("41 4c 01 0000000d") +
                                     Hex("46 41 01 0258")));
}

// Creation is tested without a channel or store; only a root is needed, because the system version
// is read from its settings.
class GstCreate : public brtest::RootFixture {};

TEST_F(GstCreate, RefusesZeroArgumentsAndAFailedVersionQuery)
{
    auto owned = std::make_unique<Pdev>();
    std::memset(owned.get(), 0, sizeof(Pdev));
    Pdev &pdev = *owned;
    EXPECT_EQ(gst_Create(nullptr, 1), nullptr);
    EXPECT_EQ(gst_Create(&pdev, 0), nullptr);
    // The version is looked up at each creation, so changing the setting between calls is enough.
    // Major 4 gives class 1, 5 gives 2 and 10 gives 3.
    ASSERT_TRUE(plt_SetSetting("os_major", "5"));
    ASSERT_TRUE(plt_SetSetting("os_minor", "0"));
    CommandLayer *layer = gst_Create(&pdev, 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->systemClass, 2u);
    EXPECT_EQ(layer->resetMode[0], 1u);
    EXPECT_EQ(layer->resetMode[1], 1u);
    EXPECT_EQ(layer->cache->enabled, 1u);
    // 255 stands for no known line type, so the first named type is sent whatever it is.
    EXPECT_EQ(layer->cache->lineType, 255);
    gst_Destroy(layer);
    ASSERT_TRUE(plt_SetSetting("os_major", "4"));
    layer = gst_Create(&pdev, 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->systemClass, 1u);
    gst_Destroy(layer);
    ASSERT_TRUE(plt_SetSetting("os_major", "10"));
    layer = gst_Create(&pdev, 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->systemClass, 3u);
    gst_Destroy(layer);
    // Comes last because every creation after it would fail as well.
    ASSERT_TRUE(plt_SetSetting("version_fail", "1"));
    EXPECT_EQ(gst_Create(&pdev, 1), nullptr);
}

TEST_F(GstLayer, ImageSpoolMakesAMarkedWorkFileAndAnEmptyQueue)
{
    // Both pointers start as non-null junk, so a place the call forgot to write would be noticed.
    WorkFile *work = reinterpret_cast<WorkFile *>(1);
    ImageQueue *queue = reinterpret_cast<ImageQueue *>(1);
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    ASSERT_EQ(gst_CreateImageSpool(&work, &queue, nullptr, module_), 0);
    ASSERT_NE(work, nullptr);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(work->imageSpool, 1);
    EXPECT_EQ(och_IsWorkFileOpen(work), -1);
    EXPECT_EQ(queue->count, 0u);
    EXPECT_EQ(gst_DestroyImageSpool(&work, &queue), 0);
    EXPECT_EQ(work, nullptr);
    EXPECT_EQ(queue, nullptr);
    EXPECT_EQ(gst_DestroyImageSpool(nullptr, &queue), -1);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before);
    // Each allocation failing: both places null, nothing left behind.
    for (int n = 1; n <= 2; ++n) {
        // Makes the n-th allocation from here fail. With n = 2 the first one has already
        // succeeded, and the block count below shows that it was given back.
        plt_FailAllocation(PLT_MEM_GLOBAL, n);
        work = reinterpret_cast<WorkFile *>(1);
        queue = reinterpret_cast<ImageQueue *>(1);
        EXPECT_EQ(gst_CreateImageSpool(&work, &queue, nullptr, module_), GST_SPOOL_NO_MEMORY) << n;
        // Switches the failure off before the checks, so that it cannot hit a later allocation.
        plt_FailAllocation(PLT_MEM_GLOBAL, 0);
        EXPECT_EQ(work, nullptr) << n;
        EXPECT_EQ(queue, nullptr) << n;
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before) << n;
    }
}

// Every KR_SetLineType fails, and KR_SetLineCap from its second call on.
class GstFailing : public dltest::LibraryFixture {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, so the faults are in place
    // when the fixture is set up.
    GstFailing() { faults_ = {"KR_SetLineType:1=-1,KR_SetLineCap:2=-1"}; }
};

TEST_F(GstFailing, FailedCommandLeavesTheCacheAsItWas)
{
    CommandLayer *layer = gst_Create(pdev_, 1);
    ASSERT_NE(layer, nullptr);
    // A named line type that was not sent is not cached: it is sent again.
    EXPECT_EQ(gst_SetLineType(layer, 2, 0.0f, 0, nullptr), -1);
    EXPECT_EQ(layer->cache->lineType, 255);
    EXPECT_EQ(gst_SetLineType(layer, 2, 0.0f, 0, nullptr), -1);
    EXPECT_EQ(gst_SetLineCap(layer, 1), 0);
    EXPECT_EQ(gst_SetLineCap(layer, 2), -1);
    EXPECT_EQ(layer->cache->lineCap, 1);
    // The result alone proves the point: had the failed cap 2 been cached, cap 1 would be sent as
    // a third call and fail with -1.
    EXPECT_EQ(gst_SetLineCap(layer, 1), 0);  // still known: nothing sent
    std::vector<std::string> calls = Calls();
    // Refused calls are recorded too, so both line type attempts appear, while the final line cap
    // is missing because the cache answered it.
    EXPECT_EQ(calls, (std::vector<std::string>{"KR_SetLineType 2 0 0 null", "KR_SetLineType 2 0 0 null",
                                               "KR_SetLineCap 1", "KR_SetLineCap 2"}));
    gst_Destroy(layer);
}

}  // namespace
