// Picture controls: the transparent drawing of layers (both mask paths), the
// right-to-left placement, the objects a paint leaves, the palette a picture
// shares, damaged images refused, the growing layer list, the illustration's
// condition walk and the colour-mode picks.
#include "engine/tests/pge_testing.h"

#include "pages/pic.h"
#include "utl.h"

#include "dib_writer.h"
#include "plt/gdi.h"
#include "plt/root.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using brtest::DibBytes;
using brtest::MakeDib;

// Colours are written 0xRRGGBB, the order in which the pixels are read back. Magenta is the key
// colour: where a layer holds it, the background stays visible.
const DWORD kMagenta = 0xFF00FF, kRed = 0xFF0000, kBlue = 0x0000FF;

// Layer() turns a generated image into a bitmap, and Compose() draws a set of them into a memory
// context and returns the resulting pixels. Composing does not consume the bitmaps, so each test
// deletes its own layers afterwards or hands them to pic_FreeLayers.
class PicPaint : public pgetest::PageFixture {
protected:
    // A layer bitmap of a 24-bit DIB.
    HBITMAP Layer(int width, int height, const std::function<DWORD(int, int)> &pixel)
    {
        // The layer goes through the same conversion as a model's images. A 24-bit image carries
        // no colour table, so no palette pointer is passed.
        DibBytes dib = MakeDib(width, height, 24, pixel);
        HBITMAP bitmap = nullptr;
        EXPECT_EQ(pic_ModelDibToBitmap(nullptr, dib.data(), (DWORD)dib.size(), nullptr, &bitmap), PIC_OK);
        return bitmap;
    }
    // Composes the layers over the button face into a width x height memory
    // context, right to left when mirrored; the pixels as the surface holds them.
    std::vector<ULONG> Compose(std::vector<PictureLayer> layers, int width, int height, bool mirrored = false,
                               PictureStatus *status = nullptr)
    {
        // A null bitmap ends the list; without it the drawing would run past the vector. The
        // vector is passed by value, so the caller's copy stays unterminated.
        layers.push_back(PictureLayer{nullptr, 0, 0});
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // The surface is made from the screen context, not from dc: a fresh memory context holds a
        // 1 x 1 monochrome bitmap, and a bitmap compatible with it would be monochrome too.
        HBITMAP surface = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, surface);
        // The layout has to be set before composing, since the placement of the layers depends on
        // it.
        if (mirrored)
            SetLayout(dc, LAYOUT_RTL);
        RECT rect = {0, 0, width, height};
        PictureStatus made = pic_ComposeLayers(nullptr, nullptr, dc, &rect, layers.data(), nullptr, TRUE, TRUE,
                                               PIC_BACK_BUTTON_FACE);
        // A caller that passes status takes over the check of the result; otherwise anything but
        // PIC_OK fails the test here.
        if (status)
            *status = made;
        else
            EXPECT_EQ(made, PIC_OK);
        int w = 0, h = 0;
        std::vector<ULONG> pixels;
        // The pixels are read while the surface is still selected, as they are reached through the
        // context.
        EXPECT_TRUE(plt_ReadDcPixels(dc, &w, &h, &pixels));
        // The surface is taken out of the context first because a bitmap cannot be deleted while
        // it is selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(surface);
        return pixels;
    }
    static ULONG Face()
    {
        COLORREF c = GetSysColor(COLOR_BTNFACE);
        // A COLORREF keeps red in its low byte, so the channels are swapped into 0xRRGGBB: RGB(1,
        // 2, 3) is 0x030201 as a COLORREF and becomes 0x010203 here.
        return (ULONG)GetRValue(c) << 16 | (ULONG)GetGValue(c) << 8 | GetBValue(c);
    }
};

TEST_F(PicPaint, MagentaIsLeftOutOnBothMaskPaths)
{
    // 32 bits read the mask back as an 8-bit DIB, 24 bits copy it through a monochrome bitmap.
    for (const char *depth : {"32", "24"}) {
        SCOPED_TRACE(depth);
        // The depth is set before the layers and the surface are made, so each round builds its
        // own bitmaps under that depth.
        ASSERT_TRUE(plt_SetSetting("screen_depth", depth));
        // A checkerboard: (0, 0) has an even sum and is red, (1, 0) an odd one and is magenta. Key
        // and drawn pixels thus alternate along both axes, which shows a mask shifted by one
        // pixel.
        auto mixed = [](int x, int y) { return (x + y) % 2 ? kMagenta : kRed; };
        HBITMAP allKey = Layer(4, 4, [](int, int) { return kMagenta; });
        HBITMAP noKey = Layer(4, 4, [](int, int) { return kBlue; });
        HBITMAP half = Layer(4, 4, mixed);
        // The layers cover columns 0 to 3, 6 to 9 and 12 to 15, with two-pixel gaps at 4 and 10.
        // The gaps must show the button face, so drawing outside a layer's own width is noticed as
        // well.
        std::vector<ULONG> px = Compose({{allKey, 0, 0}, {noKey, 6, 0}, {half, 12, 0}}, 16, 4);
        ASSERT_EQ(px.size(), 64u);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 16; x++) {
                // Columns 0 to 5 are background for two reasons, the all-magenta layer and then
                // the gap. In the last layer x - 12 turns the column back into the layer's own
                // coordinate before asking the pattern.
                ULONG want = x < 4 ? Face() : x < 6 ? Face() : x < 10 ? kBlue : x < 12 ? Face()
                                                                          : mixed(x - 12, y) == kRed ? kRed : Face();
                EXPECT_EQ(px[(size_t)y * 16 + x], want) << "pixel " << x << ", " << y;
            }
        DeleteObject(allKey);
        DeleteObject(noKey);
        DeleteObject(half);
    }
}

TEST_F(PicPaint, ALayerAtZeroIsFlushRightInARightToLeftPicture)
{
    // The layer is 3 wide in a picture of 10, so right to left its x of 0 becomes logical 10 - 0 -
    // 3 = 7. Logical columns 7 to 9 are px[2] down to px[0]. A layer left at logical 0 would show
    // up in px[7] to px[9] instead.
    HBITMAP layer = Layer(3, 2, [](int, int) { return kBlue; });
    std::vector<ULONG> px = Compose({{layer, 0, 0}}, 10, 2, true);
    ASSERT_EQ(px.size(), 20u);
    // The surface holds the mirrored context's logical x at width - 1 - x.
    for (int x = 0; x < 10; x++)
        EXPECT_EQ(px[(size_t)(9 - x)], x >= 7 ? kBlue : Face()) << "logical pixel " << x;
    // Left to right the same layer stays at x = 0.
    px = Compose({{layer, 0, 0}}, 10, 2, false);
    for (int x = 0; x < 10; x++)
        EXPECT_EQ(px[(size_t)x], x < 3 ? kBlue : Face()) << "pixel " << x;
    DeleteObject(layer);
}

TEST_F(PicPaint, APaintLeavesNoObjectsAndOnePaletteServesEveryEightBitLayer)
{
    // The counts are taken before the test makes anything and compared after everything is
    // released. Differences are used because the process may already hold objects of these kinds.
    size_t bitmaps = plt_GdiObjectCount(PLT_GDI_BITMAP), palettes = plt_GdiObjectCount(PLT_GDI_PALETTE),
           dcs = plt_GdiObjectCount(PLT_GDI_MEMORY_DC), brushes = plt_GdiObjectCount(PLT_GDI_BRUSH);
    // The pixel value is its column, so columns 0 to 3 use entries 0 to 3: magenta, 0x030303,
    // 0x060606 and 0x090909. Column 0 is therefore left out as the key colour.
    DibBytes eight = MakeDib(4, 4, 8, [](int x, int) { return (DWORD)x; }, 0,
                             [](DWORD i) { return i == 0 ? kMagenta : i * 0x030303u; });
    // The handle starts null and is passed to each conversion: the first one makes the palette and
    // stores it here, and the later ones find it and use it again.
    HPALETTE palette = nullptr;
    LayerList list;
    ASSERT_EQ(pic_StartLayers(&list), PIC_OK);
    HPALETTE first = nullptr;
    for (int i = 0; i < 3; i++) {
        HBITMAP bitmap = nullptr;
        ASSERT_EQ(pic_ModelDibToBitmap(nullptr, eight.data(), (DWORD)eight.size(), &palette, &bitmap), PIC_OK);
        if (!first)
            first = palette;
        EXPECT_EQ(palette, first) << "layer " << i << " made a palette of its own";
        // The list takes over the bitmap, which is why the test never deletes it itself. At x = 0,
        // 4 and 8 the three layers exactly fill the 12-pixel surface.
        ASSERT_EQ(pic_AppendLayer(&list, bitmap, i * 4, 0), PIC_OK);
    }
    // Three 8-bit layers exist by now, but only one palette was added.
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_PALETTE), palettes + 1);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, 12, 4);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, surface);
    RECT rect = {0, 0, 12, 4};
    EXPECT_EQ(pic_ComposeLayers(nullptr, nullptr, dc, &rect, list.layers, palette, TRUE, TRUE, PIC_BACK_BUTTON_FACE),
              PIC_OK);
    // The old bitmap goes back in before the context and the surface are deleted, so that neither
    // is still in use by the other. The shared palette is deleted separately, since freeing the
    // layer list does not cover it.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(surface);
    DeleteObject(palette);
    // 0 reports that the list and its bitmaps were released; a null list is accepted and answered
    // with 1.
    EXPECT_EQ(pic_FreeLayers(list.layers), 0);
    EXPECT_EQ(pic_FreeLayers(nullptr), 1);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_BITMAP), bitmaps);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_PALETTE), palettes);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_MEMORY_DC), dcs);
    EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_BRUSH), brushes);
}

TEST_F(PicPaint, DamagedModelImagesAreRefusedAndMakeNothing)
{
    // Each case spoils one thing in a valid 4 x 4 image. A row is 4 * 3 = 12 bytes and needs no
    // padding, so cutting 12 bytes removes exactly one row. Declaring one used colour puts a
    // 4-byte table before the pixels and leaves the block 4 bytes short. A width of 0x10000000 at
    // 24 bits, or 0x40000000 table entries of 4 bytes, no longer fits in 32 bits, so a size
    // computed there would wrap to something small.
    struct Case {
        const char *name;
        std::function<void(DibBytes &)> damage;
    } cases[] = {
        {"truncated", [](DibBytes &b) { b.resize(b.size() - 5); }},
        {"huge width", [](DibBytes &b) { brtest::SetLe32(b, brtest::kDibWidth, 0x10000000); }},
        {"huge height", [](DibBytes &b) { brtest::SetLe32(b, brtest::kDibHeight, 0x10000000); }},
        {"zero width", [](DibBytes &b) { brtest::SetLe32(b, brtest::kDibWidth, 0); }},
        {"negative width", [](DibBytes &b) { brtest::SetLe32(b, brtest::kDibWidth, (DWORD)-8); }},
        {"zero height", [](DibBytes &b) { brtest::SetLe32(b, brtest::kDibHeight, 0); }},
        {"a 24-bit image with colours used 0 one row short", [](DibBytes &b) { b.resize(b.size() - 12); }},
        {"a colour table on a 24-bit image", [](DibBytes &b) { brtest::SetLe32(b, brtest::kDibColoursUsed, 1); }},
        {"unknown compression", [](DibBytes &b) { brtest::SetLe32(b, brtest::kDibCompression, 9); }},
        {"a colour count past the block", [](DibBytes &b) { brtest::SetLe32(b, brtest::kDibColoursUsed, 0x40000000); }},
    };
    // Taken once before the loop, so an object left behind by one of the cases shows in the
    // comparison at the end.
    size_t objects = plt_GdiObjectCount(0);
    for (const Case &c : cases) {
        DibBytes b = MakeDib(4, 4, 24, [](int, int) { return kRed; });
        c.damage(b);
        // Exactly the block's bytes, so that a read past it is caught.
        std::unique_ptr<BYTE[]> exact(new BYTE[b.size()]);
        memcpy(exact.get(), b.data(), b.size());
        // Starting from a non-null value proves that a refusal clears the output rather than just
        // leaving it alone.
        HBITMAP bitmap = (HBITMAP)1;
        HPALETTE palette = nullptr;
        EXPECT_EQ(pic_ModelDibToBitmap(nullptr, exact.get(), (DWORD)b.size(), &palette, &bitmap), PIC_MODEL_FAILED)
            << c.name;
        EXPECT_EQ(bitmap, nullptr) << c.name;
        EXPECT_EQ(palette, nullptr) << c.name;
        // The plain conversion has to refuse the same bytes; it reports this by a null bitmap
        // instead of a status.
        EXPECT_EQ(pic_DibToBitmap(nullptr, nullptr, exact.get(), (DWORD)b.size(), nullptr), nullptr) << c.name;
    }
    EXPECT_EQ(plt_GdiObjectCount(0), objects);
}

TEST_F(PicPaint, LayerListsGrowByFiveAndKeepEveryLayer)
{
    LayerList list;
    ASSERT_EQ(pic_StartLayers(&list), PIC_OK);
    EXPECT_EQ(list.capacity, 10);
    std::vector<HBITMAP> made;
    // 17 parts go through two growths: the capacity is 10 up to the ninth layer, 15 from the tenth
    // and 20 from the fifteenth.
    const int parts = 17;
    for (int i = 0; i < parts; i++) {
        // Each bitmap is a separate handle and x and y differ per layer, so a lost or swapped
        // entry is seen.
        made.push_back(CreateBitmap(1, 1, 1, 1, nullptr));
        ASSERT_EQ(pic_AppendLayer(&list, made.back(), i, 2 * i), PIC_OK);
        // Room stays for the terminator: 9 layers fill 10, the tenth grows to 15.
        EXPECT_GT(list.capacity, list.count) << "after part " << i;
        EXPECT_EQ(list.capacity, i < 9 ? 10 : i < 14 ? 15 : 20) << "after part " << i;
    }
    // Checked after both growths, when the early entries have been carried over twice.
    for (int i = 0; i < parts; i++) {
        EXPECT_EQ(list.layers[i].bitmap, made[(size_t)i]);
        EXPECT_EQ(list.layers[i].x, i);
        EXPECT_EQ(list.layers[i].y, 2 * i);
    }
    // The entry after the last layer is already null without a closing call, so the list can be
    // drawn or freed as it is.
    EXPECT_EQ(list.layers[parts].bitmap, nullptr);
    // This also deletes the bitmaps in made, whose handles must not be used afterwards.
    EXPECT_EQ(pic_FreeLayers(list.layers), 0);
}

// Conditions over the orientation of the page's current settings.
class PicIllustration : public PicPaint {
protected:
    void SetUp() override
    {
        // The base fixture has to be up before a page can be opened on it.
        PicPaint::SetUp();
        page_ = OpenPage();
        ASSERT_TRUE(pge_GetCurrentSettings(page_, &document_, &device_));
        ASSERT_TRUE(pic_ReadSetting(ITEM_DM_ORIENTATION, document_, nullptr, &orientation_));
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot{};
        // The item's type is fetched as well as its value, because a condition must carry a value
        // of the same type to be able to hold.
        ASSERT_EQ(itm_GetValue(ITEM_DM_ORIENTATION, document_, nullptr, &type, &size, &slot), ITM_STATUS_OK);
        type_ = type;
    }
    // A condition on the orientation: equal (op 1) or not equal (op 2) to value.
    ChainedCondition Condition(bool holds, BYTE combinator, WORD item = ITEM_DM_ORIENTATION)
    {
        // The condition keeps only a pointer to its value. Each value therefore has its own heap
        // block, which stays put when values_ grows. A failing condition compares with the
        // orientation plus 7: for orientation 1 it asks for 8.
        values_.push_back(std::make_unique<ULONGLONG>(holds ? (ULONGLONG)orientation_ : (ULONGLONG)orientation_ + 7));
        ChainedCondition c{};
        c.itemId = item;
        c.op = 1;
        c.value.type = type_;
        c.value.length = 8;
        c.value.value = values_.back().get();
        c.combinator = combinator;
        return c;
    }
    INT Walk(std::vector<ChainedCondition> conditions, INT controlId = 1187, PictureStatus *status = nullptr)
    {
        // Exactly the conditions, so that a step past the last is caught.
        std::unique_ptr<ChainedCondition[]> exact(new ChainedCondition[conditions.size() ? conditions.size() : 1]);
        for (size_t i = 0; i < conditions.size(); i++)
            exact[i] = conditions[i];
        // An empty list is a count of 0 with a null pointer, so the walk must look at the count
        // before it touches the conditions.
        ChainedList list{(WORD)conditions.size(), conditions.empty() ? nullptr : exact.get()};
        PictureStatus read = PIC_OK;
        // The return value says whether to draw and read says whether the settings could be read.
        // They are kept apart because a picture that is not drawn need not be an error.
        INT drawn = pic_WalkIllustrationConditions(&list, controlId, 0, document_, device_, &read);
        if (status)
            *status = read;
        return drawn;
    }
    HWND page_ = nullptr;
    DocumentSettings *document_ = nullptr;
    DeviceSettings *device_ = nullptr;
    INT orientation_ = 0;
    WORD type_ = 0;
    // Owns the values the conditions point to, so they last until the fixture is destroyed, after
    // the walks are done.
    std::vector<std::unique_ptr<ULONGLONG>> values_;
};

TEST_F(PicIllustration, TheWalkFollowsOrChainsAndGroups)
{
    // Combinator 1 joins a condition to the next by and, 2 by or, and 3 ends a group. In {false,
    // 1}, {true, 3}, {true, 4} the first fails, the walk skips past the 3, and the next group
    // holds: drawn. In {true, 2}, {false, 1}, {true, 3} the first holds, the failing alternative
    // is skipped and the third decides: drawn. With {false, 1}, {false, 1}, {true, 1} no group end
    // follows the failure, so the holding third condition is never reached.
    struct Case {
        const char *name;
        std::vector<std::pair<bool, BYTE>> conditions;  // holds, combinator
        INT drawn;
    } cases[] = {
        {"no conditions: always drawn", {}, 1},
        {"a failing first alternative, a holding second that ends the group", {{false, 2}, {true, 3}}, 1},
        {"both alternatives fail", {{false, 2}, {false, 3}}, 0},
        {"a holding alternative skips the rest of its chain", {{true, 2}, {false, 2}, {false, 4}}, 1},
        {"and: both hold", {{true, 1}, {true, 3}}, 1},
        {"and: the first fails, the group is skipped", {{false, 1}, {true, 3}}, 0},
        {"a failing group, then a holding one", {{false, 1}, {true, 3}, {true, 4}}, 1},
        {"the last tested holds, no group end given", {{true, 1}, {true, 1}}, 1},
        {"the last tested fails, no group end given", {{true, 1}, {false, 1}}, 0},
        {"a failing and with no group end anywhere", {{false, 1}, {false, 1}, {true, 1}}, 0},
        {"an or-chain running off the end", {{true, 2}, {false, 2}}, 1},
        {"a holding chain followed by an and", {{true, 2}, {false, 1}, {true, 3}}, 1},
    };
    for (const Case &c : cases) {
        std::vector<ChainedCondition> list;
        for (auto [holds, combinator] : c.conditions)
            list.push_back(Condition(holds, combinator));
        PictureStatus status = PIC_OK;
        EXPECT_EQ(Walk(list, 1187, &status), c.drawn) << c.name;
        // A walk that decides against drawing still reports PIC_OK.
        EXPECT_EQ(status, PIC_OK) << c.name;
    }
}

TEST_F(PicIllustration, WhichConditionsCountForEachControl)
{
    // Control 1187 takes item 4114 unless capability bit 0x100000 is set, while 4113 counts even
    // with it. Control 1310 ignores the orientation and 4096 but takes 4097, 4362 and 5123; 4363
    // is refused, and the bit does not stop 4114 there.
    struct Case {
        INT controlId;
        WORD item;
        DWORD capabilities;
        INT counts;
    } cases[] = {
        {1187, ITEM_DM_ORIENTATION, 0, 1}, {1187, 4114, 0, 1},           {1187, 4114, 0x100000, 0},
        {1187, 4113, 0x100000, 1},         {1310, ITEM_DM_ORIENTATION, 0, 0}, {1310, 4097, 0, 1},
        {1310, 4362, 0, 1},                {1310, 4363, 0, 0},           {1310, 5123, 0, 1},
        {1310, 4096, 0, 0},                {1310, 4114, 0x100000, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pic_ConditionCounts(c.controlId, c.item, c.capabilities), c.counts)
            << c.controlId << " " << c.item << " " << c.capabilities;
    // A condition that does not count does not hold: the page's orientation is no device setting.
    EXPECT_EQ(Walk({Condition(true, 3)}, 1310), 0);
    // The same holding condition does count for 1187, so the 0 above comes from the control and
    // not from the comparison.
    EXPECT_EQ(Walk({Condition(true, 3)}, 1187), 1);
    // Not equal, and a type that never holds.
    ChainedCondition unequal = Condition(false, 3);
    // The condition was built to fail as an equality, orientation against orientation + 7, so
    // switching to op 2 makes it hold.
    unequal.op = 2;
    EXPECT_EQ(Walk({unequal}), 1);
    ChainedCondition odd = Condition(true, 3);
    // The value itself still matches; only the type is unknown, and that alone must make the
    // condition fail.
    odd.value.type = 99;
    EXPECT_EQ(Walk({odd}), 0);
    // A setting that cannot be read fails the whole picture.
    PictureStatus status = PIC_OK;
    // The result is 0 as for a failing condition, so the status is what tells an unreadable
    // setting from a picture that is simply not wanted.
    EXPECT_EQ(Walk({Condition(true, 3, 0x8FFF)}, 1187, &status), 0);
    EXPECT_EQ(status, PIC_SETTING_FAILED);
}

TEST_F(PicIllustration, ColourModePicks)
{
    // A bitmap of 0 means the combination has no picture. The mode matters even when the rest is
    // equal: matching 1 with zeros gives 895 in mode 0 and 896 in mode 2, and matching 4 gives 916
    // and 917.
    struct Case {
        INT mode, colour, key, matching, bitmap;
    } cases[] = {
        {1, 264, 0, 0, 903},  {1, 1025, 0, 0, 901}, {1, 776, 0, 0, 902}, {1, 2, 0, 0, 0},
        {0, 1, 9, 2, 1015},   {3, 776, 8, 2, 918},  {0, 513, 1, 2, 0},   {0, 1032, 6, 2, 933},
        {0, 0, 0, 1, 895},    {3, 0, 0, 3, 914},    {0, 0, 0, 4, 916},   {0, 0, 0, 5, 0},
        {2, 257, 0, 2, 906},  {2, 769, 8, 2, 921},  {2, 1032, 4, 2, 944}, {2, 1032, 9, 2, 0},
        {2, 0, 0, 1, 896},    {2, 0, 0, 4, 917},    {4, 1, 0, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pic_ColourModeBitmap(c.mode, c.colour, c.key, c.matching), c.bitmap)
            << c.mode << " " << c.colour << " " << c.key << " " << c.matching;
    // 270 = 2, 293 = 2, 271 = 1032, 390 = 9: no picture, status 6, nothing made.
    const WORD items[] = {ITEM_COLOR_MODE, ITEM_COLOR_MATCHING, ITEM_COLOR_SETTING, 390};
    const ULONGLONG values[] = {2, 2, 1032, 9};
    // Each setting is read first to learn its type and size, then written back with just the
    // number replaced, so the write matches how the item is stored.
    for (size_t i = 0; i < 4; i++) {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot{};
        ASSERT_EQ(itm_GetValue(items[i], document_, nullptr, &type, &size, &slot), ITM_STATUS_OK) << items[i];
        slot.raw = values[i];
        ASSERT_EQ(itm_SetValue(items[i], document_, nullptr, type, size, &slot), ITM_STATUS_OK) << items[i];
    }
    // A non-null start shows that the failing call resets the pointer. The combination set above
    // is the one the table lists as {2, 1032, 9, 2} with bitmap 0.
    PictureLayer *layers = (PictureLayer *)1;
    HPALETTE palette = nullptr;
    size_t objects = plt_GdiObjectCount(0);
    EXPECT_EQ(pic_BuildColourModePicture(utl_ResourceModule(), page_, 1285, document_, &layers, &palette),
              PIC_CALL_FAILED);
    EXPECT_EQ(layers, nullptr);
    EXPECT_EQ(palette, nullptr);
    EXPECT_EQ(plt_GdiObjectCount(0), objects);
}

} // namespace
