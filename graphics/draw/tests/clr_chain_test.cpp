// Colour classification and the text and graphics chain: the near-grey bands,
// palette images, the chain bits by settings, the order of the steps, black
// output, and the sizes the chain refuses.
#include <windows.h>

#include "draw/clr.h"
#include "plt/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the colour rules from the bottom up: the near-grey test of one pixel, the classification
// of whole RGB and palette images, the row operations, and then the chain that joins them. In the
// chain tests clr_BuildPixelChain works out the step bits from settings and pixels and stores them
// in a word the descriptor points to; clr_ConvertRgbRows then runs the steps that word asks for.
// The build therefore has to come before the conversion, unless a test sets the word by hand.
TEST(ClrClassify, NearGrayBandEdges)
{
    struct Case {
        BYTE b0, b1, b2;
        INT expected;
    };
    // A pixel is near grey when all three bytes lie within the tolerance of their mean, edges
    // included. The tolerance narrows from 5 to 2 between the means 191.33 and 192.67. For 255,
    // 253, 255 the mean is 254.33 and the lower edge 252.33, so 253 passes; for 255, 251, 255 the
    // edge is 251.67 and 251 falls below it.
    const Case cases[] = {
        {130, 135, 128, 1},                 // mean 131, tolerance 5: 126..136
        {200, 206, 200, 0},                 // mean 202, tolerance 2
        {200, 202, 200, 1},                 // mean 200.67: 198.67..202.67
        {100, 100, 100, 1}, {0, 5, 10, 1},  // mean 5: 0 and 10 lie on the band's edges
        {0, 6, 10, 0},                      // mean 5.33: 0 < 0.33
        {189, 191, 194, 1},                 // mean 191.33, tolerance 5
        {190, 192, 196, 0},                 // mean 192.67, tolerance 2
        {255, 253, 255, 1}, {255, 251, 255, 0},
    };
    // The casts to int make a failure print numbers; a BYTE would be printed as a character.
    for (const Case &c : cases)
        EXPECT_EQ(clr_IsNearGray(c.b0, c.b1, c.b2), c.expected) << (int)c.b0 << "," << (int)c.b1 << "," << (int)c.b2;
}

TEST(ClrClassify, RgbImages)
{
    const BYTE gray[] = {1, 1, 1, 200, 200, 200};
    // The second pixel is the first row of the band table: not equal bytes, yet inside the band.
    const BYTE near[] = {1, 1, 1, 130, 135, 128};
    const BYTE colour[] = {1, 1, 1, 200, 206, 200};
    EXPECT_EQ(clr_ClassifyRgbImage(gray, 2, 1, CLR_MODE_EXACT), CLR_CLASS_EXACT_GRAY);
    EXPECT_EQ(clr_ClassifyRgbImage(near, 2, 1, CLR_MODE_EXACT), CLR_CLASS_COLOUR);
    // The same six bytes now serve as two rows of one pixel, which works because the rows follow
    // each other without padding.
    EXPECT_EQ(clr_ClassifyRgbImage(near, 1, 2, CLR_MODE_NEAR), CLR_CLASS_NEAR_GRAY);
    EXPECT_EQ(clr_ClassifyRgbImage(colour, 2, 1, CLR_MODE_NEAR), CLR_CLASS_COLOUR);
    // An image without rows has no pixel to object to, so it gets the grey class of the mode asked
    // for, although the buffer holds colour.
    EXPECT_EQ(clr_ClassifyRgbImage(colour, 2, 0, CLR_MODE_EXACT), CLR_CLASS_EXACT_GRAY);
    EXPECT_EQ(clr_ClassifyRgbImage(colour, 2, 0, CLR_MODE_NEAR), CLR_CLASS_NEAR_GRAY);
    EXPECT_EQ(clr_ClassifyRgbImage(colour, 2, 1, 3), CLR_CLASS_NOT_EXAMINED);
}

TEST(ClrClassify, PaletteImages)
{
    const BYTE blackWhite[] = {0, 0, 0, 255, 255, 255};
    // A 1-bit black-and-white palette decides without the pixels (none given).
    EXPECT_EQ(clr_ClassifyPaletteImage(nullptr, 8, 8, blackWhite, 2, 1, CLR_MODE_EXACT), CLR_CLASS_EXACT_GRAY);
    // The mode names the answer: the same black and white counts as near grey here and as exact
    // grey above.
    EXPECT_EQ(clr_ClassifyPaletteImage(nullptr, 8, 8, blackWhite, 2, 1, CLR_MODE_NEAR), CLR_CLASS_NEAR_GRAY);
    // Entry 1 red, entry 2 near grey: which indices the pixels use decides.
    const BYTE palette[] = {9, 9, 9, 0, 0, 255, 130, 135, 128};
    struct Case {
        const char *what;
        std::vector<BYTE> pixels;
        DWORD width, height, bits, entries;
        INT mode, expected;
    };
    // In the 4-bit rows 0x02 is indices 0 and 2, without red, while 0x01 is 0 and 1 and meets it.
    // At one bit and width 1, 0x80 uses entry 1, which is red; 0x40 uses entry 0, and its set bit
    // lies past the width. With a palette of one entry even index 1 is past the end and reads as
    // black.
    const Case cases[] = {
        {"8 bits without red", {0, 2, 2, 0}, 2, 2, 8, 3, CLR_MODE_NEAR, CLR_CLASS_NEAR_GRAY},
        {"8 bits exact refuses near", {0, 2, 2, 0}, 2, 2, 8, 3, CLR_MODE_EXACT, CLR_CLASS_COLOUR},
        {"8 bits with red", {0, 2, 1, 0}, 2, 2, 8, 3, CLR_MODE_NEAR, CLR_CLASS_COLOUR},
        {"4 bits high nibble first", {0x02, 0x00}, 2, 2, 4, 3, CLR_MODE_NEAR, CLR_CLASS_NEAR_GRAY},
        {"4 bits low nibble red", {0x01}, 2, 1, 4, 3, CLR_MODE_NEAR, CLR_CLASS_COLOUR},
        {"1 bit msb first", {0x80}, 1, 1, 1, 3, CLR_MODE_NEAR, CLR_CLASS_COLOUR},
        {"1 bit past the width", {0x40}, 1, 1, 1, 3, CLR_MODE_NEAR, CLR_CLASS_NEAR_GRAY},
        // Index 200 lies past the three entries: black, never a read past the palette.
        {"index past the palette", {200, 0}, 2, 1, 8, 3, CLR_MODE_EXACT, CLR_CLASS_EXACT_GRAY},
        {"index past a short palette", {1, 200}, 2, 1, 8, 1, CLR_MODE_EXACT, CLR_CLASS_EXACT_GRAY},
        {"two bits", {0}, 1, 1, 2, 3, CLR_MODE_EXACT, CLR_CLASS_NOT_EXAMINED},
    };
    for (const Case &c : cases) {
        // A palette buffer of exactly the entries given, so a read past it is caught.
        std::vector<BYTE> pal(palette, palette + 3 * c.entries);
        EXPECT_EQ(clr_ClassifyPaletteImage(c.pixels.data(), c.width, c.height, pal.data(), c.entries, c.bits, c.mode),
                  c.expected)
            << c.what;
    }
}

TEST(ClrClassify, PixelsAreGrayUsesTheLastClassification)
{
    const BYTE gray[] = {5, 5, 5};
    // Inside the near-grey band, but not equal, so the colour answers below show that the exact
    // test is applied here.
    const BYTE colour[] = {5, 6, 5};
    DWORD last = CLR_CLASS_EXACT_GRAY;
    // A grey word is taken as the answer even with FALSE; the pixels would have said colour.
    EXPECT_EQ(clr_PixelsAreGray(&last, colour, 1, 1, CLR_KIND_RGB, 24, FALSE), CLR_CLASS_EXACT_GRAY);
    last = CLR_CLASS_COLOUR;
    // A colour word settles the matter just with TRUE. With FALSE, as in the next check, the
    // pixels are examined again and found grey.
    EXPECT_EQ(clr_PixelsAreGray(&last, gray, 1, 1, CLR_KIND_RGB, 24, TRUE), CLR_CLASS_COLOUR);
    EXPECT_EQ(clr_PixelsAreGray(&last, gray, 1, 1, CLR_KIND_RGB, 24, FALSE), CLR_CLASS_EXACT_GRAY);
    last = CLR_CLASS_NOT_EXAMINED;
    EXPECT_EQ(clr_PixelsAreGray(&last, colour, 1, 1, CLR_KIND_RGB, 24, TRUE), CLR_CLASS_COLOUR);
    EXPECT_EQ(clr_PixelsAreGray(nullptr, gray, 1, 1, CLR_KIND_RGB, 24, TRUE), CLR_CLASS_EXACT_GRAY);
    // The word still says not examined, so the pixels would be needed, and null is refused.
    EXPECT_EQ(clr_PixelsAreGray(&last, nullptr, 1, 1, CLR_KIND_RGB, 24, TRUE), CLR_BAD_ARGUMENT);
}

TEST(ClrRows, RowOperations)
{
    const BYTE rgb[] = {255, 255, 255, 255, 254, 255, 0, 0, 0};
    BYTE out[9];
    // A pixel stays white if all three bytes are 255. The second one has a 254 in it and turns
    // black.
    clr_WhiteMaskRows(rgb, out, 3, 1);
    const BYTE masked[] = {255, 255, 255, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(out, out + 9), std::vector<BYTE>(masked, masked + 9));
    const BYTE grey[] = {0, 100, 255};
    clr_InvertRows(grey, out, 3, 1);
    EXPECT_EQ(std::vector<BYTE>(out, out + 3), (std::vector<BYTE>{255, 155, 0}));
    GrayGainOffset g;
    icc_SetContrastBrightness(&g, 100, 0);  // +50
    // Adds 50 to each byte and clamps: 0, 100, 255 become 50, 150 and 255, not 305.
    clr_GrayGainOffset(&g, grey, out, 3, 1);
    EXPECT_EQ(std::vector<BYTE>(out, out + 3), (std::vector<BYTE>{50, 150, 255}));
    const BYTE colour[] = {255, 0, 0, 0, 0, 255, 255, 255, 255};  // blue, red, white
    // One byte comes out for three going in. The luminances behind the expected values are 27 for
    // blue, 76 for red and 255 for white, each taken from 255.
    clr_InvertedLuminanceRows(colour, out, 3, 1);
    EXPECT_EQ(std::vector<BYTE>(out, out + 3), (std::vector<BYTE>{228, 179, 0}));
}

// The chain of one class with the records a test gives it.
struct Chain {
    // The descriptor keeps pointers to this word and to the records beside it, so a Chain must not
    // be copied or moved: the copy would still point into the first object.
    WORD word = 0;
    IccTransform monitor = {};
    ColorAdjust adjust = {};
    GrayGainOffset gain = {};
    ChainDescriptor d = {};
    Chain(INT colourMode, BOOL grey, BOOL black, bool withMonitor, bool withAdjust, bool withGain)
    {
        // The three records are filled whatever the flags say; the flags decide whether the
        // descriptor points to them or holds null.
        icc_UseMonitorProfile(&monitor, 6500, 22);
        utl_BuildColorAdjust(&adjust, 40, 0, 0);
        // A contrast setting of 20 adds 10 to a grey byte, as 100 adds 50 in the row test.
        icc_SetContrastBrightness(&gain, 20, 0);
        d = {colourMode,
             grey,
             black,
             &word,
             withMonitor ? &monitor : nullptr,
             nullptr,
             withAdjust ? &adjust : nullptr,
             withGain ? &gain : nullptr};
    }
};

TEST(ClrChain, ChainBitsBySettings)
{
    const BYTE grey[] = {90, 90, 90};
    // Near grey but not equal; with grey treatment on it still takes the colour steps.
    const BYTE colour[] = {90, 91, 90};
    struct Case {
        const char *what;
        INT mode;
        BOOL greyTreatment, black;
        const BYTE *pixels;
        BOOL stamp;
        WORD bits;
    };
    // 0x0A is the colour pair, 0x02 and 0x08; 0x05 is the grey pair, 0x01 and 0x04; 0x20 is black
    // output. In colour mode black output joins the colour pair to make 0x2A, while in monochrome
    // it replaces the pair and leaves 0x20. Stamps clear everything, even with both treatments
    // switched on.
    const Case cases[] = {
        {"colour, no grey treatment", 0, FALSE, FALSE, grey, FALSE, 0x0A},
        {"colour, grey pixels, grey treatment", 0, TRUE, FALSE, grey, FALSE, 0x05},
        {"colour, coloured pixels, grey treatment", 0, TRUE, FALSE, colour, FALSE, 0x0A},
        {"colour, black output", 0, FALSE, TRUE, colour, FALSE, 0x2A},
        {"monochrome, no black output", 1, FALSE, FALSE, colour, FALSE, 0x0A},
        {"monochrome, black output", 1, FALSE, TRUE, colour, FALSE, 0x20},
        {"monochrome, grey treatment sets grey and colour bits", 1, TRUE, FALSE, grey, FALSE, 0x0F},
        {"stamps pass unchanged", 0, TRUE, TRUE, grey, TRUE, 0},
    };
    for (const Case &c : cases) {
        Chain chain(c.mode, c.greyTreatment, c.black, true, true, true);
        EXPECT_EQ(clr_BuildPixelChain(&chain.d, nullptr, c.pixels, 1, 1, FALSE, c.stamp), c.bits) << c.what;
        // The bits are both returned and stored; the conversion reads the stored word.
        EXPECT_EQ(chain.word, c.bits) << c.what;
    }
}

TEST(ClrChain, GreyStepGivesOneInkByteAndSkipsTheColourSteps)
{
    // Monochrome with grey treatment: bits 0x1, 0x2, 0x4, 0x8 set; only the grey steps run.
    Chain chain(1, TRUE, FALSE, true, true, true);
    const BYTE grey[] = {100, 100, 100, 255, 255, 255};
    clr_BuildPixelChain(&chain.d, nullptr, grey, 2, 1, FALSE, FALSE);
    BYTE out[6] = {};
    // The grey result means one byte a pixel, so the two pixels fill out[0] and out[1] and the
    // rest of the buffer is not part of the result.
    EXPECT_EQ(clr_ConvertRgbRows(&chain.d, grey, out, 2, 1), CLR_OUT_GRAY);
    // Gain +10: 110 and 255 (clamped), then 255 - v.
    EXPECT_EQ(out[0], 145);
    // 255 plus 10 clamps to 255, which leaves no ink.
    EXPECT_EQ(out[1], 0);
    // With black output the grey byte maps: no ink stays, any ink is full.
    Chain black(0, TRUE, TRUE, true, true, false);
    clr_BuildPixelChain(&black.d, nullptr, grey, 2, 1, FALSE, FALSE);
    EXPECT_EQ(black.word, CLR_CHAIN_GRAY | CLR_CHAIN_BLACK);
    EXPECT_EQ(clr_ConvertRgbRows(&black.d, grey, out, 2, 1), CLR_OUT_GRAY);
    // Without a gain, 100 gives 155 of ink, and black output raises that to 255.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
}

TEST(ClrChain, BlackOutputKeepsOnlyWhite)
{
    Chain chain(0, FALSE, TRUE, false, false, false);
    const BYTE px[] = {255, 255, 255, 10, 200, 30, 254, 255, 255};
    clr_BuildPixelChain(&chain.d, nullptr, px, 3, 1, FALSE, FALSE);
    BYTE out[9];
    EXPECT_EQ(clr_ConvertRgbRows(&chain.d, px, out, 3, 1), CLR_OUT_RGB);
    const BYTE expected[] = {255, 255, 255, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(out, out + 9), std::vector<BYTE>(expected, expected + 9));
}

TEST(ClrChain, ColourStepsRunInOrder)
{
    // No grey treatment and no black output, so the monitor profile and the adjustment are the two
    // steps left.
    Chain chain(0, FALSE, FALSE, true, true, false);
    const BYTE px[] = {10, 128, 250};
    clr_BuildPixelChain(&chain.d, nullptr, px, 1, 1, FALSE, FALSE);
    BYTE out[3], want[3];
    EXPECT_EQ(clr_ConvertRgbRows(&chain.d, px, out, 1, 1), CLR_OUT_RGB);
    // Builds the expected bytes by hand, the monitor profile first and the adjustment on its
    // result; the second step works in place.
    icc_ConvertRgb(&chain.monitor, px, want, 1);
    utl_ApplyColorAdjust(&chain.adjust, want, want, 1);
    EXPECT_EQ(std::vector<BYTE>(out, out + 3), std::vector<BYTE>(want, want + 3));
    // No bits: copied.
    chain.word = 0;
    // The records are still in the descriptor, but the word alone decides which steps run.
    EXPECT_EQ(clr_ConvertRgbRows(&chain.d, px, out, 1, 1), CLR_OUT_RGB);
    EXPECT_EQ(std::vector<BYTE>(out, out + 3), std::vector<BYTE>(px, px + 3));
}

TEST(ClrChain, SizesAndMemoryTheChainRefuses)
{
    Chain chain(0, FALSE, TRUE, false, false, false);
    // Set by hand in place of a build, so that the conversion has a step to run and needs its work
    // buffer.
    chain.word = CLR_CHAIN_BLACK;
    BYTE px[6] = {1, 2, 3, 4, 5, 6}, out[6] = {};
    // The buffers hold two pixels, so the size has to be refused before a pixel is touched.
    EXPECT_EQ(clr_ConvertRgbRows(&chain.d, px, out, 65536, 1), CLR_TOO_LARGE);
    EXPECT_EQ(clr_ConvertRgbRows(&chain.d, px, out, 1, 65536), CLR_TOO_LARGE);
    // A failed work buffer: -5, the pixels copied unchanged.
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    // A failed allocation shares its code with an image that is too large. A caller cannot tell
    // them apart by the result.
    EXPECT_EQ(clr_ConvertRgbRows(&chain.d, px, out, 2, 1), CLR_TOO_LARGE);
    plt_FailAllocation(PLT_MEM_GLOBAL, 0);
    EXPECT_EQ(std::vector<BYTE>(out, out + 6), std::vector<BYTE>(px, px + 6));
    // The failed call leaves no block behind.
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
    EXPECT_EQ(clr_ConvertRgbRows(nullptr, px, out, 2, 1), CLR_BAD_ARGUMENT);
}

}  // namespace
