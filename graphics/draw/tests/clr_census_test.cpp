// The census of drawing data: what it classifies on which sheet, what marks
// the sheet as colour, and what it counts in the sheet's census, for RGB and
// palette images of each depth.
#include <windows.h>

#include "draw/clr.h"
#include "gdv.h"
#include "job/job.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs clr_CensusImage over small hand-made images and checks what it leaves behind: the class
// word, the sheet's colour mark, whether the census is still on, and its count of colours. A table
// row first sets up a zeroed device record with its page and sheet state, then a fresh census
// inside that record, and then passes the image in. The sheet mark and the count carry over
// between repeated calls, while the class word describes the latest call. Two further tests pass
// null records and hand the class word on to clr_PixelsAreGray.
struct PdevHolder {
    std::unique_ptr<Pdev> pdev = std::make_unique<Pdev>();
    PdevHolder()
    {
        // State, sheet colour and options that a case does not set must read as 0, which these
        // tests use for no page open and an undecided sheet.
        std::memset(pdev.get(), 0, sizeof(Pdev));
    }
};

// The sheet a case draws on.
enum Sheet { kUndecided, kDecidedColour, kDecidedMono, kNoPage };

// All three bits together stand for a page being drawn. With a state of 0 the image is still
// counted, but it is not classified and the sheet is not marked.
const DWORD kPageOpen = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE;

// n distinct colours as blue, green, red triples.
std::vector<BYTE> DistinctColours(int n)
{
    // Green stays 0 and red 255, so no colour here is grey or white and mode 0 drops none of them.
    // Blue steps by 10: 16 colours run from 0 to 150. The cast wraps above 255, and the first
    // repeat comes at i = 128, where 1280 is a multiple of 256.
    std::vector<BYTE> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(static_cast<BYTE>(10 * i));
        out.push_back(0);
        out.push_back(255);
    }
    return out;
}

// A grey palette of n entries (0, 16, 32, ...) with one colour entry.
std::vector<BYTE> GreyPalette(int n, int colourEntry)
{
    // With 16 entries the lightest grey is 240, so no entry is white and the white rule of mode 0
    // does not disturb the counts. A colourEntry of -1 matches no index and leaves the palette all
    // grey; a count of 0 or less gives an empty palette.
    std::vector<BYTE> out(3 * static_cast<size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
        BYTE v = static_cast<BYTE>(16 * i);
        BYTE *entry = &out[3 * static_cast<size_t>(i)];
        // The bytes are blue, green, red, so 0, 0, 255 makes the chosen entry pure red.
        entry[0] = i == colourEntry ? 0 : v;
        entry[1] = i == colourEntry ? 0 : v;
        entry[2] = i == colourEntry ? 255 : v;
    }
    return out;
}

// The table rows fill these members by position, so a member added or moved here shifts the values
// in the rows. Everything up to calls is input; the last five members are what must be found
// afterwards.
struct Case {
    std::string name;
    // A plain INT, so that a row can pass a kind that does not exist, such as 7, and expect -1.
    INT kind;
    DWORD bits;
    DWORD width, height;
    std::vector<BYTE> pixels;
    std::vector<BYTE> palette;  // exactly as long as its entries, so a look past it is caught
    Sheet sheet;
    // With 0 just equal bytes count as grey; with 1 the near-grey band is accepted too. The pixel
    // 130, 135, 128 is colour under 0 and near grey under 1.
    DWORD nearGrey;
    bool stampPass;
    // With 0 the image is still classified and the sheet still marked, but the count stays 0.
    DWORD censusOn;
    DWORD censusMode;  // 0: white is not counted
    int calls;         // the same data censused this many times
    INT result;
    // For a row with several calls this is the word expected from the second call on.
    DWORD lastClass;
    // 0 is undecided, 1 monochrome and 2 colour. A sheet that starts as 1 stays 1 even when red is
    // drawn on it.
    INT sheetAfter;
    // Drops to 0 when a sixteenth colour arrives or when an index lies past the palette; 15
    // colours leave it at 1.
    DWORD censusOnAfter;
    // Keeps what was counted before the census gave up: indices 0, 1 and 200 on a palette of two
    // entries leave 2.
    SHORT countAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the raw bytes of the object instead of the name.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// The table is a static inside the function because the suite below asks for it during static
// initialisation; being built on the first call, it cannot be read before it exists.
const std::vector<Case> &Cases()
{
    // Many rows place a red pixel where a wrong reading would find it. Two 1-bit rows of 0xC0, two
    // pixels wide, are all white when each row starts on a new byte; packed together, the second
    // row would read two 0 bits and hit the red entry 0. Likewise 0x15 at width 1 is index 1, and
    // the red index 5 lies outside the image.
    static const std::vector<Case> cases = {
        // 24 bits: three bytes blue, green, red a pixel.
        {"rgb exact grey", CLR_KIND_RGB, 24, 2, 1, {10, 10, 10, 200, 200, 200}, {}, kUndecided, 0, false, 1, 0, 1, 0,
         CLR_CLASS_EXACT_GRAY, 0, 1, 2},
        {"rgb near grey on an exact-grey sheet is colour", CLR_KIND_RGB, 24, 1, 1, {130, 135, 128}, {}, kUndecided, 0,
         false, 1, 0, 1, 0, CLR_CLASS_COLOUR, 2, 1, 1},
        {"rgb near grey accepted", CLR_KIND_RGB, 24, 1, 1, {130, 135, 128}, {}, kUndecided, 1, false, 1, 0, 1, 0,
         CLR_CLASS_NEAR_GRAY, 0, 1, 1},
        {"rgb outside the near-grey band", CLR_KIND_RGB, 24, 1, 1, {200, 206, 200}, {}, kUndecided, 1, false, 1, 0, 1,
         0, CLR_CLASS_COLOUR, 2, 1, 1},
        {"rgb colour after grey rows", CLR_KIND_RGB, 24, 2, 2, {9, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 255}, {}, kUndecided,
         0, false, 1, 0, 1, 0, CLR_CLASS_COLOUR, 2, 1, 2},
        {"rgb colours seen again count once", CLR_KIND_RGB, 24, 4, 1, {0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 0, 255}, {},
         kUndecided, 0, false, 1, 0, 3, 0, CLR_CLASS_NOT_EXAMINED, 2, 1, 2},
        {"white is counted only in mode 1", CLR_KIND_RGB, 24, 2, 1, {255, 255, 255, 0, 0, 0}, {}, kUndecided, 0, false,
         1, 1, 1, 0, CLR_CLASS_EXACT_GRAY, 0, 1, 2},
        {"white is not counted in mode 0", CLR_KIND_RGB, 24, 2, 1, {255, 255, 255, 0, 0, 0}, {}, kUndecided, 0, false,
         1, 0, 1, 0, CLR_CLASS_EXACT_GRAY, 0, 1, 1},
        {"15 colours fill the census", CLR_KIND_RGB, 24, 15, 1, DistinctColours(15), {}, kUndecided, 0, false, 1, 0, 1,
         0, CLR_CLASS_COLOUR, 2, 1, 15},
        {"16 colours give the census up", CLR_KIND_RGB, 24, 16, 1, DistinctColours(16), {}, kUndecided, 0, false, 1, 0,
         1, 0, CLR_CLASS_COLOUR, 2, 0, 16},
        {"16 colours on a decided sheet still give it up", CLR_KIND_RGB, 24, 4, 4, DistinctColours(16), {},
         kDecidedColour, 0, false, 1, 0, 1, 0, CLR_CLASS_NOT_EXAMINED, 2, 0, 16},
        // 1 bit: the most significant bit first.
        {"1-bit black and white", CLR_KIND_INDEXED, 1, 8, 1, {0xAA}, {0, 0, 0, 255, 255, 255}, kUndecided, 0, false, 1,
         0, 1, 0, CLR_CLASS_EXACT_GRAY, 0, 1, 1},
        {"1-bit colour entry used", CLR_KIND_INDEXED, 1, 2, 1, {0x40}, {0, 0, 255, 255, 255, 255}, kUndecided, 0, false,
         1, 0, 1, 0, CLR_CLASS_COLOUR, 2, 1, 1},
        {"1-bit colour entry unused", CLR_KIND_INDEXED, 1, 7, 1, {0xFE}, {0, 0, 255, 255, 255, 255}, kUndecided, 0,
         false, 1, 0, 1, 0, CLR_CLASS_EXACT_GRAY, 0, 1, 0},
        {"1-bit rows padded to bytes", CLR_KIND_INDEXED, 1, 2, 2, {0xC0, 0xC0}, {0, 0, 255, 255, 255, 255}, kUndecided,
         0, false, 1, 1, 1, 0, CLR_CLASS_EXACT_GRAY, 0, 1, 1},
        // 4 bits: the high nibble first.
        {"4-bit high nibble is the first pixel", CLR_KIND_INDEXED, 4, 1, 1, {0x50}, GreyPalette(16, 5), kUndecided, 0,
         false, 1, 0, 1, 0, CLR_CLASS_COLOUR, 2, 1, 1},
        {"4-bit low nibble lies past the width", CLR_KIND_INDEXED, 4, 1, 1, {0x15}, GreyPalette(16, 5), kUndecided, 0,
         false, 1, 0, 1, 0, CLR_CLASS_EXACT_GRAY, 0, 1, 1},
        {"4-bit grey pixels of a palette with colour", CLR_KIND_INDEXED, 4, 4, 1, {0x12, 0x34}, GreyPalette(16, 5),
         kUndecided, 0, false, 1, 0, 1, 0, CLR_CLASS_EXACT_GRAY, 0, 1, 4},
        // 8 bits: an index a byte.
        {"8-bit colour index", CLR_KIND_INDEXED, 8, 4, 1, {0, 1, 2, 3}, GreyPalette(4, 3), kUndecided, 0, false, 1, 0,
         1, 0, CLR_CLASS_COLOUR, 2, 1, 4},
        {"8-bit indices seen again", CLR_KIND_INDEXED, 8, 3, 2, {1, 1, 2, 2, 1, 2}, GreyPalette(4, 3), kUndecided, 0,
         false, 1, 0, 1, 0, CLR_CLASS_EXACT_GRAY, 0, 1, 2},
        // A palette shorter than its pixels: such an index is black and gives the census up.
        {"8-bit index past a grey palette", CLR_KIND_INDEXED, 8, 3, 1, {0, 1, 200}, GreyPalette(2, -1), kUndecided, 0,
         false, 1, 0, 1, 0, CLR_CLASS_EXACT_GRAY, 0, 0, 2},
        {"8-bit index past a colour palette reads as black", CLR_KIND_INDEXED, 8, 1, 1, {7}, {0, 0, 255}, kUndecided, 0,
         false, 1, 0, 1, 0, CLR_CLASS_EXACT_GRAY, 0, 0, 0},
        {"4-bit index past the palette", CLR_KIND_INDEXED, 4, 2, 1, {0x0F}, GreyPalette(3, 2), kUndecided, 0, false, 1,
         0, 1, 0, CLR_CLASS_EXACT_GRAY, 0, 0, 1},
        {"1-bit palette of one entry", CLR_KIND_INDEXED, 1, 1, 1, {0x80}, {0, 0, 255}, kUndecided, 0, false, 1, 0, 1, 0,
         CLR_CLASS_EXACT_GRAY, 0, 0, 0},
        // The sheet: what is decided is not classified again, but still counted.
        {"stamps are classified like the page", CLR_KIND_RGB, 24, 1, 1, {0, 0, 255}, {}, kUndecided, 0, true, 1, 0, 1,
         0, CLR_CLASS_COLOUR, 2, 1, 1},
        {"sheet known as colour", CLR_KIND_RGB, 24, 1, 1, {0, 0, 255}, {}, kDecidedColour, 0, false, 1, 0, 1, 0,
         CLR_CLASS_NOT_EXAMINED, 2, 1, 1},
        {"sheet known as monochrome is not marked", CLR_KIND_RGB, 24, 1, 1, {0, 0, 255}, {}, kDecidedMono, 0, false, 1,
         0, 1, 0, CLR_CLASS_NOT_EXAMINED, 1, 1, 1},
        {"no page open", CLR_KIND_RGB, 24, 1, 1, {0, 0, 255}, {}, kNoPage, 0, false, 1, 0, 1, 0,
         CLR_CLASS_NOT_EXAMINED, 0, 1, 1},
        {"census off", CLR_KIND_RGB, 24, 1, 1, {0, 0, 255}, {}, kUndecided, 0, false, 0, 0, 1, 0, CLR_CLASS_COLOUR, 2, 0,
         0},
        // Data the census cannot look at.
        {"rgb kind of 8 bits", CLR_KIND_RGB, 8, 1, 1, {0}, {}, kUndecided, 0, false, 1, 0, 1, -1,
         CLR_CLASS_NOT_EXAMINED, 0, 1, 0},
        {"indexed kind of 24 bits", CLR_KIND_INDEXED, 24, 1, 1, {0, 0, 255}, {0, 0, 255}, kUndecided, 0, false, 1, 0, 1,
         -1, CLR_CLASS_NOT_EXAMINED, 0, 1, 0},
        {"indexed without a palette", CLR_KIND_INDEXED, 8, 1, 1, {0}, {}, kUndecided, 0, false, 1, 0, 1, -1,
         CLR_CLASS_NOT_EXAMINED, 0, 1, 0},
        {"32 bits on a decided sheet", CLR_KIND_RGB, 32, 1, 1, {0, 0, 255, 0}, {}, kDecidedColour, 0, false, 1, 0, 1,
         -1, CLR_CLASS_NOT_EXAMINED, 2, 1, 0},
        {"unknown kind", 7, 24, 1, 1, {0, 0, 255}, {}, kUndecided, 0, false, 1, 0, 1, -1, CLR_CLASS_NOT_EXAMINED, 0, 1,
         0},
    };
    return cases;
}

// Holds no state of its own: the test body builds the device record, so no case sees the sheet
// mark or the colours of another.
class ClrCensus : public ::testing::TestWithParam<Case> {};

TEST_P(ClrCensus, ClassifiesMarksAndCounts)
{
    const Case &c = GetParam();
    PdevHolder h;
    Pdev *pdev = h.pdev.get();
    pdev->jobState.state = c.sheet == kNoPage ? 0 : kPageOpen;
    // A decided sheet, 1 or 2, skips classification and gives the class not examined; counting
    // goes on all the same.
    pdev->jobState.sheetColour = c.sheet == kDecidedColour ? 2 : c.sheet == kDecidedMono ? 1 : 0;
    pdev->jobOptions.nearGrey = c.nearGrey;
    // The stamp row expects just what an ordinary page would give. The assertion on
    // job_IsStampPass is therefore what proves that the row really runs as a stamp pass.
    if (c.stampPass) {
        pdev->jobOptions.stampPerSheet = 1;
        pdev->jobState.stampPass = 1;
        ASSERT_EQ(job_IsStampPass(pdev), 1);
    }
    // A reference into the device record, not a copy, so the checks at the end read the very
    // census the call was given.
    ColourCensus &census = pdev->jobState.census;
    // Has to come after the record is zeroed and before the first call, since it sets the limit
    // and the white mode that the count depends on.
    ASSERT_EQ(job_InitCensus(&census, c.censusOn, JOB_CENSUS_MAX, c.censusMode), 0);

    // Exactly sized copies, so that the sanitizers see any read past them.
    std::vector<BYTE> pixels(c.pixels);
    // Stays null when the row has no palette. The row of an indexed image without a palette relies
    // on this to get its -1.
    std::unique_ptr<BYTE[]> palette;
    if (!c.palette.empty()) {
        palette = std::make_unique<BYTE[]>(c.palette.size());
        std::memcpy(palette.get(), c.palette.data(), c.palette.size());
    }
    // Three bytes make an entry, so 48 bytes give 16 and an empty palette gives 0.
    DWORD entries = static_cast<DWORD>(c.palette.size() / 3);

    // The census is not reset between calls. The row with three calls of red, blue, red, red
    // therefore has to end at 2 colours, not 6.
    for (int i = 0; i < c.calls; ++i) {
        // Set anew for each call, so that a class from the call before is not carried in.
        DWORD lastClass = 0;
        EXPECT_EQ(clr_CensusImage(&lastClass, &census, pdev, pixels.data(), c.width, c.height, palette.get(), entries,
                                  c.kind, c.bits),
                  c.result)
            << "call " << i;
        // After the first call of a repeated case the sheet is decided.
        DWORD expected = c.calls > 1 && i == 0 ? CLR_CLASS_COLOUR : c.lastClass;
        // The first call of the repeated row finds red and marks the sheet with 2; the later ones
        // meet a decided sheet and answer not examined.
        EXPECT_EQ(lastClass, expected) << "call " << i;
    }
    EXPECT_EQ(pdev->jobState.sheetColour, c.sheetAfter);
    EXPECT_EQ(census.enabled, c.censusOnAfter);
    EXPECT_EQ(census.count, c.countAfter);
}

// GoogleTest accepts letters, digits and underscores in these names and requires them to differ,
// so two rows must not differ by punctuation alone.
INSTANTIATE_TEST_SUITE_P(Cases, ClrCensus, ::testing::ValuesIn(Cases()), [](const auto &info) {
    std::string name;
    // The cast to unsigned char is needed because isalnum is undefined for negative character
    // values.
    for (char ch : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// Leaves out one argument at a time and expects -1 with no effect on the sheet or the census.
TEST(ClrCensusArguments, MissingRecordsLeaveTheWordNotExamined)
{
    PdevHolder h;
    Pdev *pdev = h.pdev.get();
    // With the page open and the census on, a red pixel that got through would mark the sheet and
    // be counted, so the two zeros at the end mean something.
    pdev->jobState.state = kPageOpen;
    ColourCensus &census = pdev->jobState.census;
    ASSERT_EQ(job_InitCensus(&census, 1, JOB_CENSUS_MAX, 0), 0);
    const BYTE red[] = {0, 0, 255};

    EXPECT_EQ(clr_CensusImage(nullptr, &census, pdev, red, 1, 1, nullptr, 0, CLR_KIND_RGB, 24), -1);
    struct Missing {
        const char *what;
        ColourCensus *census;
        Pdev *pdev;
        const BYTE *pixels;
    };
    const Missing cases[] = {
        {"device record", &census, nullptr, red},
        {"census", nullptr, pdev, red},
        {"pixels", &census, pdev, nullptr},
    };
    for (const Missing &m : cases) {
        // Starts as colour so that the check below fails unless the refused call itself writes not
        // examined.
        DWORD lastClass = CLR_CLASS_COLOUR;
        EXPECT_EQ(clr_CensusImage(&lastClass, m.census, m.pdev, m.pixels, 1, 1, nullptr, 0, CLR_KIND_RGB, 24), -1)
            << m.what;
        EXPECT_EQ(lastClass, static_cast<DWORD>(CLR_CLASS_NOT_EXAMINED)) << m.what;
    }
    EXPECT_EQ(pdev->jobState.sheetColour, 0) << "nothing was marked";
    EXPECT_EQ(census.count, 0) << "nothing was counted";
}

// The word the census leaves is what the text and graphics chain reads: a grey
// census lets the grey step run without looking at the pixels again.
TEST(ClrCensusArguments, TheWordFeedsTheGreyTest)
{
    // Grey must come first. Red would mark the sheet as colour, and the next image would then not
    // be classified at all.
    PdevHolder h;
    Pdev *pdev = h.pdev.get();
    pdev->jobState.state = kPageOpen;
    ASSERT_EQ(job_InitCensus(&pdev->jobState.census, 1, JOB_CENSUS_MAX, 0), 0);
    const BYTE grey[] = {40, 40, 40};
    const BYTE red[] = {0, 0, 255};
    DWORD lastClass = 0;
    ASSERT_EQ(clr_CensusImage(&lastClass, &pdev->jobState.census, pdev, grey, 1, 1, nullptr, 0, CLR_KIND_RGB, 24), 0);
    // The pixel handed in is red while the word says grey; the grey answer shows that the word
    // decided.
    EXPECT_EQ(clr_PixelsAreGray(&lastClass, red, 1, 1, CLR_KIND_RGB, 24, FALSE), CLR_CLASS_EXACT_GRAY);
    ASSERT_EQ(clr_CensusImage(&lastClass, &pdev->jobState.census, pdev, red, 1, 1, nullptr, 0, CLR_KIND_RGB, 24), 0);
    // The reverse case: a grey pixel is reported as colour because the word says so and the last
    // argument is TRUE.
    EXPECT_EQ(clr_PixelsAreGray(&lastClass, grey, 1, 1, CLR_KIND_RGB, 24, TRUE), CLR_CLASS_COLOUR);
}

}  // namespace
