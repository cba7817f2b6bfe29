// Brushes, patterns and raster operations: the MIX, ROP4 and hatch tables, and
// brushes made the device's pens and fills in an open document, checked on the
// calls the stand-in library logged.
#include "drw_testing.h"

#include "itm.h"
#include "itm_ids.h"
#include "job/job.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace drwtest;

namespace {

// A mix holds two R2 codes, the foreground's in the low byte and the background's in the high one,
// and the ROP4 holds their ROP3 bytes in the same places. In 0x0B0D the low 0x0D (R2_COPYPEN)
// becomes F0 and the high 0x0B (R2_NOP) becomes AA, which gives 0xAAF0. The device code equals the
// mix again, so each row is a round trip through both functions.
TEST(DrwRop, MixesAndRop4sBecomeDeviceCodes)
{
    struct Case {
        const char *what;
        MIX mix;
        ROP4 rop4;
        DWORD device;
    } cases[] = {
        {"copy pen on both sides", 0x0D0D, 0xF0F0, 0x0D0D},
        {"a no-op background over a copy pen", 0x0B0D, 0xAAF0, 0x0B0D},
        {"R2_WHITE (16) is index 0", 0x1010, 0xFFFF, 0x1010},
        {"R2_BLACK", 0x0101, 0x0000, 0x0101},
        {"R2_XORPEN over R2_NOT", 0x0607, 0x555A, 0x0607},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drw_MixToRop4(c.mix), c.rop4);
        EXPECT_EQ(drw_Rop4ToDeviceRop(c.rop4), c.device);
    }
    // Codes without a source operand come back as their R2 number: 0x5A is 7, R2_XORPEN. 0xCC and
    // 0x66 use a source bitmap, which no pen mix has, and both come out as 13, the copy pen.
    struct Rop3 {
        BYTE rop3, device;
    } rops[] = {{0xCC, 13}, {0xFF, 16}, {0x00, 1}, {0xF0, 13}, {0xAA, 11}, {0x5A, 7}, {0x66, 13}};
    // The cast to int makes a failure print a number; a BYTE would go to the stream as a
    // character.
    for (const Rop3 &r : rops)
        EXPECT_EQ(drw_Rop3ToDeviceRop(r.rop3), r.device) << std::hex << int(r.rop3);
    EXPECT_EQ(drw_Rop4ToDeviceRop(0xCCCC), 0x0D0Du) << "a source copy is drawn as a copy pen";
}

TEST(DrwRop, HatchIndicesBecomeDeviceStyles)
{
    // GDI's six hatches, 0 to 5, map to index + 2, so hatch 3 is style 5. HS_DDI_MAX and the
    // largest ULONG stand for indices outside the six, which answer style 1.
    const struct {
        ULONG hatch;
        BYTE style;
    } cases[] = {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {HS_DDI_MAX, 1}, {0xFFFFFFFF, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(gst_HatchStyle(c.hatch), c.style) << c.hatch;
}

// A realization made by hand: head, rows as given (each rowBytes long), table.
struct Realization {
    // DWORDs rather than bytes, so that the block is aligned for the 32-bit fields of the head
    // laid over it. The pointer that Brush() answers is good only as long as this object lives.
    std::vector<DWORD> storage;
    RealizedBrush *Brush() { return reinterpret_cast<RealizedBrush *>(storage.data()); }
    // The arguments are stored unchecked, so a test can describe a brush that contradicts itself.
    // The default hatch of 6 is one past GDI's last hatch index, 5, and marks a plain pattern.
    Realization(INT width, INT height, DWORD format, DWORD flags, DWORD rowBytes, const std::vector<BYTE> &bits,
                const std::vector<ULONG> &table, DWORD hatch = 6)
    {
        // The rows follow the head at once and the table follows the rows. Eight bytes of rows and
        // four colours take 8 + 16 = 24 bytes after the head; the next line rounds the sum up to
        // whole DWORDs.
        size_t bytes = GDV_BRUSH_HEAD + bits.size() + 4 * table.size();
        storage.assign((bytes + 3) / 4, 0);
        RealizedBrush *b = Brush();
        b->width = width;
        b->height = height;
        b->format = format;
        b->flags = flags;
        b->paletteEntries = static_cast<DWORD>(table.size());
        // Counted from the start of the head, not from the rows.
        b->paletteOffset = static_cast<DWORD>(GDV_BRUSH_HEAD + bits.size());
        b->hatch = hatch;
        b->rowBytes = rowBytes;
        // Taken from the vector and not from height x rowBytes, so the refusal test can hand over
        // fewer rows than the head claims.
        b->bitsBytes = static_cast<DWORD>(bits.size());
        BYTE *base = reinterpret_cast<BYTE *>(b);
        std::memcpy(base + GDV_BRUSH_HEAD, bits.data(), bits.size());
        // A 24-bit pattern comes with no table, and data() of an empty vector may be null, which
        // memcpy must not be given even for a length of 0.
        if (!table.empty())
            std::memcpy(base + b->paletteOffset, table.data(), 4 * table.size());
    }
};

TEST(DrwPattern, FourBitPixelsTakeTheHighNibbleFirstAndIndicesPastTheTableReadBlack)
{
    // Two rows of three pixels: 0x12 0x30 / 0xF1 0x00, padded to 4 bytes.
    Realization r(3, 2, BMF_4BPP, BMF_TOPDOWN, 4, {0x12, 0x30, 0, 0, 0xF1, 0x00, 0, 0},
                  {0x000000FF, 0x00112233, 0x00445566, 0x00778899});
    BYTE *pixels = nullptr;
    DWORD bytes = 0;
    ASSERT_TRUE(drw_PatternBitsToRgb(r.Brush(), &pixels, &bytes));
    ASSERT_EQ(bytes, 18u) << "exactly width x height x 3";
    // Each table colour goes out low byte first, so index 1, 0x00112233, is 33 22 11. The first
    // row reads indices 1, 2 and 3 and ignores the last nibble as padding. The second reads 15, 1
    // and 0: 15 is past the four entries and gives three zero bytes, and index 0 gives FF 00 00.
    const BYTE expected[18] = {0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77,
                               0, 0, 0, 0x33, 0x22, 0x11, 0xFF, 0, 0};
    EXPECT_EQ(std::memcmp(pixels, expected, 18), 0);
    // On success the pixels are a global block that belongs to the caller.
    GlobalFree(pixels);
}

TEST(DrwPattern, BottomUpRowsComeOutTopRowFirst)
{
    // 8-bit, 1 x 2, stored bottom row first: index 1 is the top row.
    Realization r(1, 2, BMF_8BPP, 0, 4, {0, 0, 0, 0, 1, 0, 0, 0}, {0x00000001, 0x00000002});
    BYTE *pixels = nullptr;
    DWORD bytes = 0;
    ASSERT_TRUE(drw_PatternBitsToRgb(r.Brush(), &pixels, &bytes));
    // The second stored row holds index 1, colour 2, and comes out first; the first stored row,
    // index 0 with colour 1, follows it. The three padding bytes of each stored row are dropped.
    const BYTE expected[6] = {2, 0, 0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(pixels, expected, 6), 0);
    GlobalFree(pixels);
}

TEST(DrwPattern, RealizationsThatCannotBeReadAreRefused)
{
    // Each row breaks one rule and keeps the rest plausible. Eight pixels of 24 bits need 24
    // bytes, so rows of 20 are too short; three rows of 4 bytes need 12, so 8 bytes hold one row
    // too few.
    struct Case {
        const char *what;
        INT width, height;
        DWORD format, rowBytes;
        size_t bits;
    } cases[] = {
        {"a one-bit pattern is not a colour pattern", 8, 8, BMF_1BPP, 4, 32},
        {"width 0", 0, 1, BMF_8BPP, 4, 4},
        {"a width past 16 bits", 65536, 1, BMF_8BPP, 65536, 65536},
        {"rows shorter than the pixels", 8, 1, BMF_24BPP, 20, 20},
        {"fewer rows than the height", 1, 3, BMF_8BPP, 4, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Realization r(c.width, c.height, c.format, BMF_TOPDOWN, c.rowBytes, std::vector<BYTE>(c.bits), {0});
        // Junk goes in so that the checks below prove the function clears both results on failure,
        // rather than leaving what the caller had. The block count shows that a refusal keeps no
        // memory.
        BYTE *pixels = reinterpret_cast<BYTE *>(1);
        DWORD bytes = 7;
        size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
        EXPECT_FALSE(drw_PatternBitsToRgb(r.Brush(), &pixels, &bytes));
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(bytes, 0u);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
    }
}

TEST(DrwPattern, ColourTableEntriesPastTheTableAreBlack)
{
    // The table has one entry, so index 1 is already past it. A null brush is allowed too and
    // reads as black.
    Realization r(8, 8, BMF_1BPP, BMF_TOPDOWN, 4, std::vector<BYTE>(32), {0x00ABCDEF}, 2);
    EXPECT_EQ(drw_BrushColour(r.Brush(), 0), 0x00ABCDEFu);
    EXPECT_EQ(drw_BrushColour(r.Brush(), 1), 0u);
    EXPECT_EQ(drw_BrushColour(nullptr, 0), 0u);
}

class DrwBrush : public DrawFixture {
protected:
    // The first logged call of the name, or "".
    std::string Find(const char *name)
    {
        // The space ends the name, so a longer name with the same beginning does not match. A call
        // logged without arguments has no space after it and is not found here.
        std::string prefix = std::string(name) + " ";
        for (const std::string &l : Calls())
            if (l.rfind(prefix, 0) == 0)
                return l;
        return "";
    }
};

TEST_F(DrwBrush, MonoPatternsGoOutTopRowFirstInEitherStoredOrder)
{
    Open();
    // Each row is 3 pixels in a DWORD of its own, and only its first byte carries them. The device
    // gets one byte a row, so the 12 stored bytes become 3: 80 40 20 as stored, or 20 40 80 when
    // the stored order is bottom-up.
    const std::vector<BYTE> rows = {0x80, 0, 0, 0, 0x40, 0, 0, 0, 0x20, 0, 0, 0};
    const BYTE grey[1] = {0};
    struct Case {
        const char *what;
        DWORD flags;
        const char *bits;
    } cases[] = {{"top-down", BMF_TOPDOWN, "<804020>"}, {"bottom-up", 0, "<204080>"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Realization r(3, 3, BMF_1BPP, c.flags, 4, rows, {0, 0xFFFFFF});
        // A mask pattern goes out with the pattern background set before it.
        ASSERT_TRUE(drw_SetBackgroundOfPattern(pdev_, DRW_TARGET_FILL, 0xFFFFFF, nullptr));
        Mark();
        ASSERT_TRUE(drw_SendMonoPattern(pdev_, DRW_TARGET_FILL, nullptr, r.Brush(), 3, grey)) << Joined(Calls());
        std::string call = Find("SetMaskPattern");
        EXPECT_NE(call.find(std::string(" 3 3 ") + c.bits), std::string::npos) << call;
    }
    // Both sizes must lie between 1 and 32767. 32768 is the first value that a signed 16-bit
    // number cannot hold.
    struct Bad {
        INT width, height;
    } bad[] = {{0, 8}, {8, 0}, {-8, 8}, {32768, 1}, {1, 32768}};
    for (const Bad &b : bad) {
        Realization r(b.width, b.height, BMF_1BPP, BMF_TOPDOWN, 4, std::vector<BYTE>(4), {0, 0});
        EXPECT_FALSE(drw_SendMonoPattern(pdev_, DRW_TARGET_FILL, nullptr, r.Brush(), 3, grey))
            << b.width << " x " << b.height;
    }
}

TEST_F(DrwBrush, ColourPatternsSendExactlyTheirPixels)
{
    // Recorded into a stored page: the command layer keeps what it sent.
    // Grey pixels under the graphics grey treatment (setting 1327) come out as
    // one byte each; coloured ones as three.
    struct Case {
        bool grey;
        BYTE kind;
        // Six pixels take 6 bytes as grey and 18 in colour. Row padding would show up here as a
        // larger number.
        DWORD length;
    } cases[] = {{true, 3, 6}, {false, 4, 18}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        Open();
        if (c.grey)
            SetItem(1327, 1);
        OutputChannel *channel = pdev_->channel;
        ASSERT_EQ(och_OpenStore(channel, 1, 4, 4), 0);
        ASSERT_EQ(och_BeginStoredPage(channel, 1), 0);
        // 3 x 2 of 24 bits: rows of 9 bytes padded to 12.
        std::vector<BYTE> bits(24, 0x80);
        // One changed byte in the first pixel makes its three components differ, so the pattern is
        // no longer grey. This round also leaves setting 1327 as it was.
        if (!c.grey)
            bits[1] = 0x10;
        Realization r(3, 2, BMF_24BPP, BMF_TOPDOWN, 12, bits, {});
        size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
        ASSERT_TRUE(drw_SendColourPattern(pdev_, DRW_TARGET_FILL, nullptr, r.Brush()));
        const GraphicsStateCache *sent = Layer()->cache;
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->rasterLength, c.length) << "exactly width x height pixels";
        EXPECT_EQ(sent->rasterKind, c.kind);
        EXPECT_EQ(sent->rasterWidth, 3);
        EXPECT_EQ(sent->rasterHeight, 2);
        EXPECT_EQ(sent->rasterBits, 8);
        EXPECT_EQ(sent->rasterConstant, 1);
        EXPECT_EQ(sent->rasterTarget, DRW_TARGET_FILL);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live + 1) << "only the layer's copy of the pattern is kept";
        ASSERT_EQ(och_EndStoredPage(channel), 0);
        // The store is put idle by hand before it is closed, the same order that CloseDocument
        // keeps.
        channel->cursor.state = STORE_IDLE;
        ASSERT_EQ(och_CloseStore(channel), 0);
        Close();
    }
}

// Both the pattern and the solid colour need the colour chain. Without a context each must answer
// FALSE, send nothing to the device and give back what it allocated on the way.
TEST_F(DrwBrush, AFailedConversionAnswersFalseWithItsBuffersFreed)
{
    Open();
    Realization r(4, 4, BMF_8BPP, BMF_TOPDOWN, 4, std::vector<BYTE>(16), {0x123456});
    ColourContext *context = pdev_->colourContext;
    pdev_->colourContext = nullptr;  // the chain cannot run
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    EXPECT_FALSE(drw_SendColourPattern(pdev_, DRW_TARGET_FILL, nullptr, r.Brush()));
    EXPECT_FALSE(drw_SetSolidBrushColour(pdev_, DRW_TARGET_PEN, 0x123456));
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
    // The checks before this are EXPECTs, which do not leave the test, so the context is put back
    // even when one fails. An ASSERT there would leave the device without it when the fixture
    // closes the document.
    pdev_->colourContext = context;
    EXPECT_TRUE(Names().empty()) << Joined(Calls());
}

TEST_F(DrwBrush, TheGreyPatternSendsItsColourRedFirstForPatternAndBackground)
{
    Open(true);
    ASSERT_EQ(gst_SetGreyPattern(Layer(), DRW_TARGET_BOTH, 0x00112233), 0);
    std::string call = Find("SetMaskPattern");
    // The COLORREF's red (0x33) first in the mask's colour and in the
    // background, which is transparent (the session's flag 1).
    EXPECT_EQ(call, "SetMaskPattern (0,0) 3 4 1 <332211> 8 8 <bbbbeeeebbbbeeee> 4 <332211> 1") << call;
}

// While a stamp pass runs with the pattern option on, the stamp colour replaces the brush's own:
// the brush is green, 0x00FF00, yet the call carries ff0000. The call is the same one that the
// grey pattern logs for DRW_TARGET_BOTH, although only the fill is selected here.
TEST_F(DrwBrush, StampColoursGoOutAsTheGreyPatternForPenAndFill)
{
    Open(true);
    SetItem(ITEM_STAMP_COLOR, 0x000000FF);  // red as a COLORREF
    pdev_->jobOptions.stampPerPage = 1;
    pdev_->jobOptions.stampPattern = 1;
    pdev_->jobState.stampPass = 1;
    BRUSHOBJ solid{};
    solid.iSolidColor = 0x00FF00;
    ASSERT_TRUE(drw_SelectBrush(pdev_, DRW_TARGET_FILL, nullptr, &solid, nullptr));
    std::string call = Find("SetMaskPattern");
    EXPECT_EQ(call, "SetMaskPattern (0,0) 3 4 1 <ff0000> 8 8 <bbbbeeeebbbbeeee> 4 <ff0000> 1") << Joined(Calls());
    EXPECT_EQ(Find("SetSolidColor"), "") << "no solid colour during a patterned stamp";
    // Without the pattern option a stamp's solid brush stays solid.
    pdev_->jobOptions.stampPattern = 0;
    Mark();
    ASSERT_TRUE(drw_SelectBrush(pdev_, DRW_TARGET_FILL, nullptr, &solid, nullptr));
    EXPECT_NE(Find("SetSolidColor"), "") << Joined(Calls());
    pdev_->jobState.stampPass = 0;
}

// The background is not sent by itself: drw_SetBackgroundOfPattern leaves it with the layer, and
// it closes the next pattern call. Its kind is 1, transparent, when the mix's high byte is R2_NOP
// (0x0B), and 2, opaque, for a copy pen or when no ROP is given.
TEST_F(DrwBrush, PatternBackgroundsAreTransparentUnderANoOpBackgroundMix)
{
    Open(true);
    struct Case {
        const char *what;
        MIX mix;
        bool given;
        const char *background;  // kind, colour, the session's flag
    } cases[] = {{"a copy-pen background", 0x0D0D, true, " <ff0000> <00ff00> 2 3"},
                 {"a no-op background", 0x0B0D, true, " <ff0000> <00ff00> 1 3"},
                 {"no ROP", 0, false, " <ff0000> <00ff00> 2 3"}};
    const BYTE red[3] = {0xFF, 0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Start each case from an empty cache, so that nothing remembered from the case before
        // affects what is sent.
        gst_ResetCache(Layer());
        ROP4 rop4 = drw_MixToRop4(c.mix);
        ASSERT_TRUE(drw_SetBackgroundOfPattern(pdev_, DRW_TARGET_FILL, 0x00FF00, c.given ? &rop4 : nullptr));
        POINTL origin{3, 4};
        Mark();
        // The last argument is the hatch index: 1 goes out as style 3, the final word of the call.
        ASSERT_EQ(gst_SetHatchStyle(Layer(), DRW_TARGET_FILL, 4, red, &origin, 1), 0);
        std::string call = Find("SetHatchPattern");
        EXPECT_EQ(call.rfind("SetHatchPattern (3,4) 2 4 4 0 ", 0), 0u) << call;
        EXPECT_NE(call.find(c.background), std::string::npos) << call;
    }
}

TEST_F(DrwBrush, HatchBrushesAreRealizedAndSentAsHatches)
{
    Open(true);
    PltBrushTarget target = plt_BrushTarget(&so_, reinterpret_cast<PFN>(reinterpret_cast<void *>(DrvRealizeBrush)));
    PltDdiOwner<BRUSHOBJ> hatch = plt_MakeHatchBrush(2, 0x0000FF, 0x00FF00, target);
    DRW_ASSERT_BUILT(hatch);
    // Asking for the realization is what makes the engine call DrvRealizeBrush. The count of 1
    // below shows that this happened once.
    ASSERT_NE(BRUSHOBJ_pvGetRbrush(hatch.get()), nullptr) << "realized through DrvRealizeBrush";
    PltBrushInfo info{};
    ASSERT_TRUE(plt_GetBrushInfo(hatch.get(), &info));
    EXPECT_EQ(info.realizeCalls, 1u);
    // Two colours of 4 bytes each leave 40 bytes for the head. A hatch carries no rows, since the
    // device draws it from its style.
    EXPECT_EQ(info.allocBytes, 48u) << "a hatch is its head and two colours";
    struct Case {
        const char *what;
        MIX mix;
        const char *rop;
        const char *background;  // kind, colour, session flag
    } cases[] = {{"opaque", 0x0D0D, "SetRopMode 1 13", " <00ff00> 2 4"},
                 {"transparent", 0x0B0D, "SetRopMode 1 13", " <00ff00> 1 4"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Mark();
        // The same realized brush serves both cases. Whether its gaps are painted comes from the
        // mix at selection time, not from the realization.
        ROP4 rop4 = drw_MixToRop4(c.mix);
        ASSERT_TRUE(drw_SelectBrush(pdev_, DRW_TARGET_FILL, nullptr, hatch.get(), &rop4)) << Joined(Calls());
        std::string call = Find("SetHatchPattern");
        // The device colour 0x0000FF is blue, and goes out red first as 00 00 ff.
        EXPECT_EQ(call.rfind("SetHatchPattern (0,0) 2 4 4 0 <0000ff>", 0), 0u) << "the fill target in RGB: " << call;
        EXPECT_NE(call.find(c.background), std::string::npos) << call;
    }
}

// Every one of GDI's six hatches goes out with its device style, which the
// stand-in library takes: its style byte's nibbles close the logged call.
TEST_F(DrwBrush, EachGdiHatchIsSentWithItsDeviceStyleAndTaken)
{
    Open(true);
    PltBrushTarget target = plt_BrushTarget(&so_, reinterpret_cast<PFN>(reinterpret_cast<void *>(DrvRealizeBrush)));
    for (ULONG index = HS_HORIZONTAL; index <= HS_DIAGCROSS; ++index) {
        SCOPED_TRACE(index);
        PltDdiOwner<BRUSHOBJ> hatch = plt_MakeHatchBrush(index, 0x000000, 0xFFFFFF, target);
        DRW_ASSERT_BUILT(hatch);
        Mark();
        ROP4 rop4 = drw_MixToRop4(0x0D0D);
        ASSERT_TRUE(drw_SelectBrush(pdev_, DRW_TARGET_FILL, nullptr, hatch.get(), &rop4)) << Joined(Calls());
        std::string call = Find("SetHatchPattern");
        // ... backKind, high nibble, fore, back, background flag, low nibble.
        std::istringstream words(call);
        // Split at white space, the call has ten words; a point or a colour in brackets counts as
        // one.
        std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        ASSERT_EQ(w.size(), 10u) << call;
        EXPECT_EQ(w[5], "0") << call;
        EXPECT_EQ(w[6], "<000000>") << call;
        // The style closes the call, from 2 for HS_HORIZONTAL to 7 for HS_DIAGCROSS. These fit in
        // the low nibble, so the high one in word 5 stays 0.
        EXPECT_EQ(w[9], std::to_string(index + 2)) << call;
        // The log file is read whole, so a refusal is found wherever it was written, not just
        // among the calls since the last Mark.
        std::ifstream in(LogPath(), std::ios::binary);
        std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    }
}

}  // namespace
