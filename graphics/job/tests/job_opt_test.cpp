// Job options: the settings each step takes and refuses, the stream-version
// clamp and tests, the page geometry of a landscape page, the margins the
// page margins escape sends, and the colour census over rows of pixels.
#include "gdv_testing.h"
#include "job/job.h"

#include "pdl.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gdvtest;

namespace {

// Runs the job options, page geometry, layout, tray and stream-version code against live device
// records, and checks both the return codes and the fields left in the record. Record() enables a
// device from a changed DEVMODE, Set() writes single items into its settings, and Build() derives
// jobOptions from those settings. Set() does not touch jobOptions, so a test builds again before
// it reads an option. Geometry is built on those options and the layout is loaded on top of the
// geometry, which fixes the order of calls. Enabled devices are collected and disabled in
// TearDown. The census tests need no device and work on a ColourCensus alone.
class JobOptionsTest : public DriverFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before a printer is asked of it.
        DriverFixture::SetUp();
        printer_ = Printer();
    }
    void TearDown() override
    {
        // Devices go before the base fixture is torn down. The list holds no null entry, because a
        // failed Enable is not added to it.
        for (DHPDEV p : pdevs_)
            DrvDisablePDEV(p);
        DriverFixture::TearDown();
    }
    // A live record of the mono printer's settings with the DEVMODE changes.
    Pdev *Record(std::vector<std::pair<WORD, ULONGLONG>> changes = {})
    {
        // The scale goes to the front of the list, so the changes a test names come after it.
        changes.insert(changes.begin(), {ITEM_DM_SCALE, 100});
        // The buffer is a member and so outlives this call; a second Record() replaces it.
        devmode_ = OwnDevmode(printer_, changes);
        DHPDEV p = Enable(reinterpret_cast<DEVMODEW *>(devmode_.data()), printer_);
        // ASSERT_NE needs a function returning void, so a failure is noted here and the null is
        // passed on; each caller has to check it before using the record.
        EXPECT_NE(p, nullptr);
        if (p)
            pdevs_.push_back(p);
        return reinterpret_cast<Pdev *>(p);
    }
    // Sets an item in the record's settings (document or device, by the item's block).
    static void Set(Pdev *pdev, WORD item, ULONGLONG value)
    {
        // The map entry supplies the type the setter is called with. The ASSERT lines here leave
        // this helper alone: after a failed Set() the test is marked failed, but its body goes on.
        const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
        ASSERT_NE(entry, nullptr) << item;
        ValueSlot slot{};
        slot.raw = value;
        ASSERT_TRUE(itm_SetItemValue(item, &pdev->settings, pdev->deviceSettings, -1, entry->type, &slot)) << item;
    }
    static INT Build(Pdev *pdev, DWORD version = JOB_STREAM_LOWEST)
    {
        // The capability bits are read afresh from the record's main file on each call. The
        // builder's result is passed on unchecked, 0 for taken and -1 for refused, so that
        // refusals can be tested as well.
        CapabilitySet caps{};
        ddd_GetCapabilityBits(pdev->mainFile, &caps);
        return job_BuildJobOptions(&pdev->jobOptions, version, &pdev->settings, pdev->deviceSettings, &caps);
    }
    HANDLE printer_ = nullptr;
    std::vector<BYTE> devmode_;
    std::vector<DHPDEV> pdevs_;
};

TEST_F(JobOptionsTest, TheSamplePrinterDefaultsBuild)
{
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    ASSERT_EQ(Build(pdev), 0);
    const JobOptions &o = pdev->jobOptions;
    EXPECT_EQ(o.streamVersion, JOB_STREAM_LOWEST);
    EXPECT_EQ(o.pagesPerSide, 1);
    // One or two sides both pass, since the count follows the printer's default duplex; the next
    // test ties the two together.
    EXPECT_TRUE(o.sidesPerSheet == 1 || o.sidesPerSheet == 2);
    EXPECT_EQ(o.poster, 0);
    EXPECT_EQ(o.booklet, 0);
    EXPECT_EQ(o.imageRotation, 0u);
    for (SHORT a : o.annotation)
        EXPECT_EQ(a, -1);
}

// Every sample printer's default settings start a job: a model without a two-sided
// feature would leave the DEVMODE's duplex 0, which the job options refuse.
TEST_F(JobOptionsTest, EverySamplePrintersDefaultsBuild)
{
    for (const SamplePrinter &sample : kSamplePrinters) {
        HANDLE printer = Printer(sample.name);
        ASSERT_NE(printer, nullptr) << sample.model;
        std::vector<BYTE> devmode = OwnDevmode(printer);
        DHPDEV p = Enable(reinterpret_cast<DEVMODEW *>(devmode.data()), printer, sample.name);
        ASSERT_NE(p, nullptr) << sample.model;
        // Added before the checks that follow, so TearDown disables this device even when one of
        // them fails.
        pdevs_.push_back(p);
        Pdev *pdev = reinterpret_cast<Pdev *>(p);
        // The three DEVMODE values are 1 for simplex, 2 for long-edge and 3 for short-edge duplex.
        const SHORT duplex = reinterpret_cast<const DEVMODEW *>(devmode.data())->dmDuplex;
        EXPECT_TRUE(duplex >= 1 && duplex <= 3) << sample.model << " duplex " << duplex;
        EXPECT_EQ(Build(pdev), 0) << sample.model;
        // Duplex 1 gives one side per sheet, while 2 and 3 both give two.
        EXPECT_EQ(pdev->jobOptions.sidesPerSheet, duplex == 1 ? 1 : 2) << sample.model;
    }
}

// Each setting value the job options refuse, and the values beside it that they take.
TEST_F(JobOptionsTest, EachRejectedSettingFailsTheBuild)
{
    // Most refused values stand next to a taken one, so a limit that moves by one step shows up.
    // In hex, poster tiles 515 is 0x0203 and 1028 is 0x0404: the refused value has two different
    // bytes, the taken one two equal bytes. The census limit packs two values, so 0x205 carries a
    // white setting of 2 over a maximum of 5, and 0x105 a setting of 1 over the same maximum.
    struct Case {
        const char *name;
        // Applied in order. The poster and booklet rows also set the layout kind their value
        // belongs to.
        std::vector<std::pair<WORD, ULONGLONG>> changes;
        INT result;
    } cases[] = {
        {"colour mode 4", {{ITEM_COLOR_MODE, 4}}, -1},
        {"colour mode 3", {{ITEM_COLOR_MODE, 3}}, 0},
        {"duplex 0", {{ITEM_DM_DUPLEX, 0}}, -1},
        {"duplex 4", {{ITEM_DM_DUPLEX, 4}}, -1},
        {"duplex 3", {{ITEM_DM_DUPLEX, 3}}, 0},
        {"pages per sheet 3", {{ITEM_PAGES_PER_SHEET, 3}}, -1},
        {"pages per sheet 64", {{ITEM_PAGES_PER_SHEET, 64}}, -1},
        {"pages per sheet 32", {{ITEM_PAGES_PER_SHEET, 32}}, 0},
        {"layout kind 3", {{ITEM_LAYOUT_KIND, 3}}, -1},
        {"poster tiles 515", {{ITEM_LAYOUT_KIND, 1}, {ITEM_POSTER_TILES, 515}}, -1},
        {"poster tiles 1028", {{ITEM_LAYOUT_KIND, 1}, {ITEM_POSTER_TILES, 1028}}, 0},
        {"booklet kind 3", {{ITEM_LAYOUT_KIND, 2}, {ITEM_BOOKLET_KIND, 3}}, -1},
        {"booklet kind 2", {{ITEM_LAYOUT_KIND, 2}, {ITEM_BOOKLET_KIND, 2}}, 0},
        {"banner sheet 3", {{ITEM_BANNER_SHEET, 3}}, -1},
        {"banner sheet 2", {{ITEM_BANNER_SHEET, 2}}, 0},
        {"census white bits 2",
         {{ITEM_COLOR_MODE, 0}, {ITEM_COLOR_CENSUS_OPTION, 1}, {ITEM_SPECIAL_1, 1}, {ITEM_COLOR_CENSUS_LIMIT, 0x205}},
         -1},
        {"census white bits 1",
         {{ITEM_COLOR_MODE, 0}, {ITEM_COLOR_CENSUS_OPTION, 1}, {ITEM_SPECIAL_1, 1}, {ITEM_COLOR_CENSUS_LIMIT, 0x105}},
         0},
    };
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    // Both blocks are copied by value, because Set() writes to the document or the device settings
    // depending on the item.
    const DocumentSettings saved = pdev->settings;
    const DeviceSettings savedDevice = *pdev->deviceSettings;
    for (const Case &c : cases) {
        // Without this a refused value from one row would stay in force and fail the rows after
        // it.
        pdev->settings = saved;
        *pdev->deviceSettings = savedDevice;
        for (const auto &change : c.changes)
            Set(pdev, change.first, change.second);
        EXPECT_EQ(Build(pdev), c.result) << c.name;
    }
    // The last row's changes are taken out again, so the version is the one thing wrong in the
    // next two builds.
    pdev->settings = saved;
    *pdev->deviceSettings = savedDevice;
    EXPECT_EQ(Build(pdev, JOB_STREAM_LOWEST - 1), -1) << "version below the range";
    EXPECT_EQ(Build(pdev, JOB_STREAM_HIGHEST + 1), -1) << "version above the range";
    // Three pointers are null at once, so this shows that the call returns -1, not which null it
    // refuses.
    EXPECT_EQ(job_BuildJobOptions(nullptr, JOB_STREAM_LOWEST, &pdev->settings, nullptr, nullptr), -1);
}

TEST_F(JobOptionsTest, ColourModeCensusAndTrays)
{
    // The steps below build on each other: an item stays as set until a later Set() changes it.
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    // Setting 3 has no value of its own in the options. It is resolved by the near-grey item, to 2
    // when that is off and to 0 when it is on.
    Set(pdev, ITEM_COLOR_MODE, 3);
    Set(pdev, ITEM_NEAR_GREY, 0);
    ASSERT_EQ(Build(pdev), 0);
    EXPECT_EQ(pdev->jobOptions.colourMode, 2) << "mode 3 without near grey is colour";
    Set(pdev, ITEM_NEAR_GREY, 1);
    ASSERT_EQ(Build(pdev), 0);
    EXPECT_EQ(pdev->jobOptions.colourMode, 0) << "mode 3 with near grey is automatic";
    EXPECT_EQ(pdev->jobOptions.nearGrey, 1u);
    // The census: five colours counting white; a stored maximum above 15 is held at 15.
    Set(pdev, ITEM_COLOR_CENSUS_OPTION, 1);
    Set(pdev, ITEM_SPECIAL_1, 1);
    // The low byte 0x05 is the maximum and the high byte 0x01 turns on the counting of white.
    Set(pdev, ITEM_COLOR_CENSUS_LIMIT, 0x0105);
    ASSERT_EQ(Build(pdev), 0);
    EXPECT_EQ(pdev->jobOptions.censusOn, 1);
    EXPECT_EQ(pdev->jobOptions.censusMax, 5);
    EXPECT_EQ(pdev->jobOptions.censusCountWhite, 1);
    // The low byte 0xFF asks for 255 colours; the build succeeds and stores the largest maximum
    // instead of refusing.
    Set(pdev, ITEM_COLOR_CENSUS_LIMIT, 0x00FF);
    ASSERT_EQ(Build(pdev), 0);
    EXPECT_EQ(pdev->jobOptions.censusMax, JOB_CENSUS_MAX);
    ColourCensus census;
    // The held value has to be one the census accepts, since job_InitCensus refuses a maximum of
    // 16.
    EXPECT_EQ(job_InitCensus(&census, 1, static_cast<WORD>(pdev->jobOptions.censusMax), 0), 0);
    // Two pages per side: neither the output paper nor the tray follow each side.
    Set(pdev, ITEM_OUTPUT_PAPER, PAPER_CODE_SAME_AS_PAPER);
    // Still one page per side, so an output paper set to follow the page paper turns both flags
    // on.
    ASSERT_EQ(Build(pdev), 0);
    EXPECT_EQ(pdev->jobOptions.outputFollowsPaper, 1);
    EXPECT_EQ(pdev->jobOptions.trayPerSide, 1);
    // The output paper item is left as it was; the second page per side alone turns both flags
    // off.
    Set(pdev, ITEM_PAGES_PER_SHEET, 2);
    ASSERT_EQ(Build(pdev), 0);
    EXPECT_EQ(pdev->jobOptions.outputFollowsPaper, 0);
    EXPECT_EQ(pdev->jobOptions.trayPerSide, 0);
}

TEST_F(JobOptionsTest, StreamVersionIsClampedWhileTheTestsReadTheItem)
{
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    // The held column is the clamped version, the other three are tests against the unclamped
    // item. 0x2000000 shows the difference: it is held at JOB_STREAM_LOWEST and still passes all
    // three tests. 0x1010901 is held at the same version but lies one below the first threshold
    // and fails all of them.
    struct Case {
        DWORD item, held;
        INT at1010902, at1010903, at1020000;
    } cases[] = {
        {0x2000000, JOB_STREAM_LOWEST, 1, 1, 1},
        {0x1010901, JOB_STREAM_LOWEST, 0, 0, 0},
        {0x3008000, 0x3008000, 1, 1, 1},
        {0x4000000, JOB_STREAM_HIGHEST, 1, 1, 1},
    };
    for (const Case &c : cases) {
        Set(pdev, ITEM_STREAM_VERSION, c.item);
        EXPECT_EQ(job_GetStreamVersion(pdev), c.held) << std::hex << c.item;
        EXPECT_EQ(job_StreamAtLeast(pdev, 0x1010902), c.at1010902) << std::hex << c.item;
        EXPECT_EQ(job_StreamAtLeast(pdev, 0x1010903), c.at1010903) << std::hex << c.item;
        EXPECT_EQ(job_StreamAtLeast(pdev, 0x1020000), c.at1020000) << std::hex << c.item;
    }
    // An unreadable item reads as 0xFFFFFFFF: the highest version, and every test holds.
    EXPECT_EQ(job_ClampStreamVersion(0xFFFFFFFFu), JOB_STREAM_HIGHEST);
    // Without a record there is no item to read, and the lowest version is the answer.
    EXPECT_EQ(job_GetStreamVersion(nullptr), JOB_STREAM_LOWEST);
}

TEST_F(JobOptionsTest, LandscapeGeometryAndTheMarginsOfTheEscape)
{
    // DM_FIELDS has to name the paper size and the orientation, since a DEVMODE member counts when
    // its bit is set there. Paper size 9 is A4, 2100 by 2970 in tenths of a millimetre.
    Pdev *pdev = Record({{ITEM_DM_FIELDS, DM_PAPERSIZE | DM_ORIENTATION},
                         {ITEM_DM_PAPER_SIZE, 9},
                         {ITEM_DM_ORIENTATION, DMORIENT_LANDSCAPE}});
    ASSERT_NE(pdev, nullptr);
    ASSERT_EQ(Build(pdev), 0);
    // A reference into the record, so the checks below see what each later rebuild leaves there.
    PageGeometry &g = pdev->pageGeometry;
    // The -1 is neither answer, so an output that is not written would fail the checks.
    INT landscape = -1, custom = -1;
    ASSERT_EQ(job_BuildPageGeometry(pdev, &pdev->settings, &g, &landscape, &custom), 0);
    EXPECT_EQ(landscape, 1);
    EXPECT_EQ(custom, 0);
    // The record holds the paper as it is fed, the turned frame taken crosswise.
    EXPECT_EQ(g.paper.width, 2100);
    EXPECT_EQ(g.paper.height, 2970);
    EXPECT_EQ(pdev->pagePaper.landscape, 1u);
    // The page frame is wider than high while the paper record's printable area is higher than
    // wide, which is the turn between page and feed direction.
    EXPECT_GT(pdev->pagePaper.right - pdev->pagePaper.left, pdev->pagePaper.bottom - pdev->pagePaper.top);
    EXPECT_LT(g.paper.printableWidth, g.paper.printableHeight);
    EXPECT_GT(g.paper.printableWidth, 2000);
    // Half of the unprintable rest, rounded up: a printable width of 2015 on 2100 would leave 85
    // and give an offset of 43.
    EXPECT_EQ(g.paper.xOffset, (g.paper.width - g.paper.printableWidth + 1) / 2);
    EXPECT_EQ(g.paper.yOffset, (g.paper.height - g.paper.printableHeight + 1) / 2);
    // Margins and printable width have to fill the paper exactly, so the odd unit lost or gained
    // in halving must land in one of the margins.
    EXPECT_EQ(g.paper.marginLeft + g.paper.marginRight + g.paper.printableWidth, g.paper.width);
    EXPECT_EQ(g.paper.marginTop + g.paper.marginBottom + g.paper.printableHeight, g.paper.height);
    EXPECT_EQ(g.paper.duplex, 1);
    // Per-paper margins that leave no page are dropped; those that fit are taken.
    pdev->jobOptions.marginMode = 1;
    // Left and right together ask for 3000 of a paper 2100 wide, so the left margin falls back to
    // the offset.
    g.receivedLeft = 2000;
    g.receivedRight = 1000;
    g.receivedTop = g.receivedBottom = 10;
    // The landscape and custom outputs may be left out with null.
    ASSERT_EQ(job_BuildPageGeometry(pdev, &pdev->settings, &g, nullptr, nullptr), 0);
    EXPECT_EQ(g.paper.marginLeft, g.paper.xOffset);
    // Now 30 and 40 leave a page. The top margin of 10 is still the one received above, since a
    // rebuild leaves the received values in place.
    g.receivedLeft = 30;
    g.receivedRight = 40;
    ASSERT_EQ(job_BuildPageGeometry(pdev, &pdev->settings, &g, nullptr, nullptr), 0);
    EXPECT_EQ(g.paper.marginLeft, 30);
    EXPECT_EQ(g.paper.marginRight, 40);
    EXPECT_EQ(g.paper.marginTop, 10);
    // Edge to edge: the whole paper is printable.
    pdev->jobOptions.noMargins = 1;
    // Built into a record of its own, so the geometry in g stays as it is.
    JobPaperRecord out{};
    ASSERT_EQ(job_BuildPaperRecord(pdev, &pdev->settings, &out), 0);
    EXPECT_EQ(out.printableWidth, out.width);
    // The margin mode is still 1 with 30 received on the left, so a zero here shows that edge to
    // edge outranks the received margins.
    EXPECT_EQ(out.marginLeft, 0);
    EXPECT_EQ(job_SamePaper(&out, &out), 1);
    // An orientation that is neither portrait nor landscape is refused.
    Set(pdev, ITEM_DM_ORIENTATION, 3);
    EXPECT_EQ(job_BuildPageGeometry(pdev, &pdev->settings, &g, nullptr, nullptr), -1);
}

TEST_F(JobOptionsTest, LoadingTheJobSettingsFillsTheLayoutAndClearsTheCounters)
{
    Pdev *pdev = Record({{ITEM_PAGES_PER_SHEET, 4}});
    ASSERT_NE(pdev, nullptr);
    // Both counters get a value other than zero first, so the zeros below must come from the load.
    pdev->jobState.pagesEnded = 7;
    pdev->jobState.stampPass = 1;
    ASSERT_EQ(job_LoadJobSettings(pdev, &pdev->settings, pdev->deviceSettings), 0);
    EXPECT_EQ(pdev->pageGeometry.pagesPerSheet, 4);
    // Four pages on a side are laid out two across.
    EXPECT_EQ(pdev->pageGeometry.columns, 2);
    EXPECT_EQ(pdev->pageGeometry.xResolution, 600);
    EXPECT_EQ(pdev->jobState.pagesEnded, 0);
    EXPECT_EQ(pdev->jobState.stampPass, 0u);
    Set(pdev, ITEM_SCALING_ON, 1);
    // Back to one page per side, because the zoom is not looked at with several pages; 24 is then
    // one below the lowest zoom taken.
    Set(pdev, ITEM_PAGES_PER_SHEET, 1);
    Set(pdev, ITEM_SCALING, 24);
    EXPECT_EQ(job_LoadJobSettings(pdev, &pdev->settings, pdev->deviceSettings), -1);
}

// ---- the census ----

struct CensusRun {
    // Mode 0 leaves white out of the count and mode 1 counts it like other colours. The init
    // result is not checked here, so a caller has to keep the maximum at 15 or less.
    ColourCensus census;
    explicit CensusRun(WORD max = 15, DWORD mode = 0)
    {
        job_InitCensus(&census, 1, max, mode);
    }
};

TEST(JobCensus, ColoursAreCountedOnceUntilTheMaximumIsPassed)
{
    // Seven colours are added, five of them different, which fills the maximum of 5 exactly
    // without passing it.
    CensusRun r(5, 1);
    for (DWORD c : {0xFFFFFFu, 0x112233u, 0xFFFFFFu, 0x445566u, 0x112233u, 0x1u, 0x2u})
        EXPECT_EQ(job_CensusAddColour(&r.census, c), 0);
    EXPECT_EQ(r.census.count, 5);
    EXPECT_EQ(r.census.enabled, 1u);
    // Slots are filled in the order the colours are first seen, so white is in the first and 0x2
    // in the last.
    EXPECT_EQ(r.census.colours[0], 0xFFFFFFu);
    EXPECT_EQ(r.census.colours[4], 0x2u);
    // A full census still has to search its slots before it gives up, or a repeated colour would
    // end it too early.
    EXPECT_EQ(job_CensusAddColour(&r.census, 0x2u), 0) << "seen again in the last slot";
    EXPECT_EQ(r.census.enabled, 1u);
    // Too many colours is not an error: the call returns 0 and clears enabled.
    EXPECT_EQ(job_CensusAddColour(&r.census, 0x3u), 0);
    EXPECT_EQ(r.census.enabled, 0u) << "a sixth colour gives up";
    BYTE kind = 0;
    EXPECT_EQ(job_CensusPageKind(&r.census, 2, &kind), 0);
    EXPECT_EQ(kind, 2);
}

TEST(JobCensus, FifteenColoursFitSixteenDoNot)
{
    // The colours are 0 to n - 1, so white is not among them and mode 0 counts each one.
    for (DWORD n : {15u, 16u}) {
        CensusRun r(15, 0);
        for (DWORD c = 0; c < n; c++)
            job_CensusAddColour(&r.census, c);
        EXPECT_EQ(r.census.enabled, n == 15 ? 1u : 0u) << n;
        BYTE kind = 0;
        job_CensusPageKind(&r.census, 2, &kind);
        // The count sits in the upper four bits and the page kind in the lower four: 15 colours
        // and kind 2 make 242. A count of 16 would not fit, and a census that gave up leaves the
        // bare kind.
        EXPECT_EQ(kind, n == 15 ? 15 * 16 + 2 : 2) << n;
    }
    ColourCensus c;
    EXPECT_EQ(job_InitCensus(&c, 1, 16, 0), -1);
    EXPECT_EQ(job_InitCensus(nullptr, 1, 1, 0), -1);
    // A mode other than 0 and 1 is an error once the census is enabled, unlike a colour too many.
    c.mode = 2;
    c.enabled = 1;
    EXPECT_EQ(job_CensusAddColour(&c, 1), -1);
}

TEST(JobCensus, RowsOfEachDepth)
{
    const BYTE bw[] = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF};  // white, black
    struct Case {
        const char *name;
        std::vector<BYTE> rows;
        // With the colour flag set a pixel or palette entry is three bytes, without it one. The
        // grey 24-bit row {5, 6, 5} is therefore three pixels with two colours, not one pixel.
        INT width, height, bits, colourFlag;
        std::vector<BYTE> palette;
        // Pixel 7 points past a palette of two entries. That gives the census up with a result of
        // 0, while a depth of 2 bits is refused with -1 and leaves the census enabled and empty.
        DWORD entries;
        SHORT count;
        DWORD enabled;
        INT result;
    } cases[] = {
        {"1 bit: white ignored, black once", {0xF0, 0x0F}, 16, 1, 1, 1, {0xFF, 0xFF, 0xFF, 0, 0, 0}, 2, 1, 1, 0},
        {"4 bits", {0x01, 0x21}, 4, 1, 4, 0, {0x00, 0x10, 0x20}, 3, 3, 1, 0},
        {"8 bits, grey palette", {0, 1, 1, 0}, 2, 2, 8, 0, {0x10, 0x20}, 2, 2, 1, 0},
        {"24 bits colour", {1, 2, 3, 1, 2, 3, 0xFF, 0xFF, 0xFF}, 3, 1, 24, 1, {}, 0, 1, 1, 0},
        {"24 bits grey", {5, 6, 5}, 3, 1, 24, 0, {}, 0, 2, 1, 0},
        {"palette shorter than the pixels", {0, 1, 7}, 3, 1, 8, 1, {bw, bw + 6}, 2, 1, 0, 0},
        {"2 bits per pixel", {0}, 1, 1, 2, 0, {0}, 1, 0, 1, -1},
    };
    for (const Case &c : cases) {
        CensusRun r(15, 0);
        // An empty palette is passed as null, which the 24-bit rows can do because their pixels
        // carry the colour themselves.
        EXPECT_EQ(job_CountRowColours(&r.census, c.rows.data(), c.width, c.height, c.bits, c.colourFlag,
                                      c.palette.empty() ? nullptr : c.palette.data(), c.entries),
                  c.result)
            << c.name;
        EXPECT_EQ(r.census.count, c.count) << c.name;
        EXPECT_EQ(r.census.enabled, c.enabled) << c.name;
    }
}

TEST(JobCensus, MergeDisableAndNulls)
{
    // Colour 1 is in both and 2 in the second alone, so a correct merge ends at two colours and
    // not three.
    CensusRun a(15, 0), b(15, 0);
    job_CensusAddColour(&a.census, 1);
    job_CensusAddColour(&b.census, 1);
    job_CensusAddColour(&b.census, 2);
    b.census.count = 200;  // a hostile count reads no further than the slots
    EXPECT_EQ(job_CensusMerge(&a.census, &b.census), 0);
    EXPECT_EQ(a.census.count, 2);  // 1 and 2; the empty slots read as white, which mode 0 ignores
    EXPECT_EQ(job_DisableCensus(&a.census), 0);
    EXPECT_EQ(a.census.enabled, 0u);
    EXPECT_EQ(job_CensusMerge(nullptr, &b.census), -1);
    EXPECT_EQ(job_DisableCensus(nullptr), -1);
    BYTE kind = 0;
    // The kind is checked even though the census was disabled just above.
    EXPECT_EQ(job_CensusPageKind(&a.census, 9, &kind), -1);
    EXPECT_EQ(job_CountRowColours(nullptr, nullptr, 0, 0, 8, 0, nullptr, 0), -1);
}

}  // namespace

namespace {

// The layout settings each refuse their unknown values; zoom is bounded by 25 and 400.
TEST_F(JobOptionsTest, LayoutSettingsRefuseTheirUnknownValues)
{
    // With two pages per side the zoom of 24 passes, because zoom applies to a single page per
    // side; the same value is refused in the row without that item.
    struct Case {
        const char *name;
        std::vector<std::pair<WORD, ULONGLONG>> changes;
        INT result;
    } cases[] = {
        {"defaults", {}, 0},
        {"turn mode 4", {{ITEM_TURN_PAGES, 4}}, -1},
        {"binding edge 9", {{ITEM_BINDING_EDGE, 9}}, -1},
        {"page order 7", {{ITEM_PAGE_ORDER, 7}}, -1},
        {"layout orientation 3", {{ITEM_LAYOUT_ORIENTATION, 3}}, -1},
        {"zoom 24", {{ITEM_SCALING_ON, 1}, {ITEM_SCALING, 24}}, -1},
        {"zoom 25", {{ITEM_SCALING_ON, 1}, {ITEM_SCALING, 25}}, 0},
        {"zoom 400", {{ITEM_SCALING_ON, 1}, {ITEM_SCALING, 400}}, 0},
        {"zoom 401", {{ITEM_SCALING_ON, 1}, {ITEM_SCALING, 401}}, -1},
        {"zoom 24 with two pages is off", {{ITEM_SCALING_ON, 1}, {ITEM_SCALING, 24}, {ITEM_PAGES_PER_SHEET, 2}}, 0},
        {"booklet binding 2", {{ITEM_LAYOUT_KIND, 2}, {ITEM_BOOKLET_BINDING, 2}}, -1},
    };
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    const DocumentSettings saved = pdev->settings;
    for (const Case &c : cases) {
        pdev->settings = saved;
        for (const auto &change : c.changes)
            Set(pdev, change.first, change.second);
        // The options and the geometry must succeed for each row, so that a refusal can come from
        // the layout alone.
        ASSERT_EQ(Build(pdev), 0) << c.name;
        ASSERT_EQ(job_BuildPageGeometry(pdev, &pdev->settings, &pdev->pageGeometry, nullptr, nullptr), 0) << c.name;
        EXPECT_EQ(job_LoadLayoutSettings(&pdev->pageGeometry, &pdev->jobOptions, &pdev->settings), c.result) << c.name;
    }
    // A page without a printable extent cannot be scaled to its cell.
    pdev->settings = saved;
    pdev->pageGeometry.paper.printableWidth = 0;
    EXPECT_EQ(job_LoadLayoutSettings(&pdev->pageGeometry, &pdev->jobOptions, &pdev->settings), -1);
}

}  // namespace

namespace {

// The document start builds the job options: a refused setting fails it, and
// the first page that loads the job settings fails on a refused layout.
TEST_F(JobOptionsTest, TheDocumentStartAndTheFirstPageFailOnRefusedSettings)
{
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    // Three pages per side is a value the options refuse, so the failure comes before a job is
    // started.
    Set(pdev, ITEM_PAGES_PER_SHEET, 3);
    EXPECT_EQ(job_PrepareDoc(pdev, printer_), -1);
    Set(pdev, ITEM_PAGES_PER_SHEET, 4);
    ASSERT_EQ(job_PrepareDoc(pdev, printer_), 0);
    EXPECT_EQ(pdev->jobOptions.printer, printer_);
    ASSERT_EQ(job_Start(pdev, u"doc", nullptr), 0);
    // The page order is changed after the job has started, so nothing reads it until the first
    // page loads the settings.
    Set(pdev, ITEM_PAGE_ORDER, 7);
    EXPECT_EQ(job_EnsurePageOpen(pdev), -1);
    EXPECT_EQ(pdev->jobState.state & JOB_PAGE_BEGUN, 0u);
    EXPECT_TRUE(pdev->jobState.state & JOB_ABORTED) << "a refused first page aborts the job";
    EXPECT_EQ(job_EnsurePageOpen(pdev), -1) << "and the job stays aborted";
    // Releasing the aborted job lets the same record start another document.
    job_Release(pdev);
    // The next document with a layout the job takes opens its first page.
    Set(pdev, ITEM_PAGE_ORDER, 3);
    // The strings are held in variables because DOC_INFO_1W takes pointers to writable text.
    std::u16string doc = u"doc", raw = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    ASSERT_EQ(job_PrepareDoc(pdev, printer_), 0);
    ASSERT_EQ(job_Start(pdev, u"doc", nullptr), 0);
    // This page does open, so it needs a spooler document and an open session, which the refused
    // page above was tried without.
    ASSERT_EQ(pdl_OpenSession(pdev), 0);
    EXPECT_EQ(job_EnsurePageOpen(pdev), 0);
    EXPECT_EQ(pdev->pageGeometry.pagesPerSheet, 4);
    // Taken down in the reverse order: the job, then its session, then the spooler document.
    EXPECT_EQ(job_End(pdev), 0);
    pdl_CloseSession(pdev->channel);
    job_Release(pdev);
    EXPECT_TRUE(EndDocPrinter(printer_));
}

}  // namespace

namespace {

// The tray of each side: a cover sheet takes its tray on the first side (and on
// the back of a duplex cover) and is switched off after; several pages per
// side stay on the first side's tray.
TEST_F(JobOptionsTest, TrayOfEachSideWithACoverSheet)
{
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    INT fromDevmode = 0;
    ASSERT_EQ(job_HasCapability(pdev, 0x10, &fromDevmode), 0);
    // A tray the settings name themselves, so that a cover sheet is kept.
    if (fromDevmode)
        Set(pdev, ITEM_DM_DEFAULT_SOURCE, SOURCE_CODE_FORM_SOURCE);
    // The ordinary tray is 7 and the cover tray 3, so the result tells which one was chosen.
    Set(pdev, ITEM_PAPER_TRAY, 7);
    // In simplex the cover is side 0 alone. In duplex sides 0 and 1 are its front and back, so the
    // cover mode is switched off at side 2.
    struct Case {
        const char *name;
        SHORT sidesPerSheet;
        WORD side;
        SHORT tray;
        INT separatorAfter;
    } cases[] = {
        {"simplex first side takes the cover tray", 1, 0, 3, 1},
        {"simplex second side ends the cover", 1, 1, 7, 0},
        {"duplex back of the cover takes its tray", 2, 1, 3, 1},
        {"duplex third side ends the cover", 2, 2, 7, 0},
    };
    for (const Case &c : cases) {
        JobOptions &o = pdev->jobOptions;
        // Choosing a tray can clear this mode, so each row sets it again.
        o.separatorMode = 1;
        o.separatorTray = 3;
        o.sidesPerSheet = c.sidesPerSheet;
        o.coverOneSided = 0;
        o.booklet = 0;
        pdev->pageGeometry.pagesPerSheet = 1;
        pdev->jobState.sides = c.side;
        SHORT tray = -1;
        ASSERT_EQ(job_ChooseTray(pdev, &pdev->settings, &tray), 0) << c.name;
        EXPECT_EQ(tray, c.tray) << c.name;
        EXPECT_EQ(o.separatorMode, c.separatorAfter) << c.name;
    }
    // Booklets keep the first side's tray.
    pdev->jobOptions.booklet = 1;
    // The cover is off and the first tray is 5, different from the ordinary 7, so a 5 can come
    // from the booklet rule alone.
    pdev->jobOptions.separatorMode = 0;
    pdev->jobOptions.firstTray = 5;
    pdev->jobState.sides = 3;
    SHORT tray = -1;
    ASSERT_EQ(job_ChooseTray(pdev, &pdev->settings, &tray), 0);
    EXPECT_EQ(tray, 5);
    EXPECT_EQ(job_ChooseTray(nullptr, &pdev->settings, &tray), -1);
    // A tray the model does not describe allows the back side.
    EXPECT_EQ(job_CanPrintBackSide(pdev, &pdev->pageGeometry.outputPaper, 999), 1);
}

}  // namespace

namespace {

// The application-escape session a new record starts with, and the version
// it offers when setting 1332 is on.
TEST_F(JobOptionsTest, ANewRecordStartsItsApplicationEscapeSession)
{
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    // A reference into the record, so the values set by the later init calls are read through it.
    const AppEscapeSession &a = pdev->appEscape;
    EXPECT_EQ(a.enabled, 0u);
    for (SHORT o : a.overrides)
        EXPECT_EQ(o, -1);
    EXPECT_EQ(a.colourOverrideActive, 0u);
    EXPECT_EQ(a.saved, 0u);
    Set(pdev, ITEM_STREAM_VERSION, 0x3008000);
    Set(pdev, ITEM_OFFER_STREAM_VERSION, 0);
    // The item holds a higher version, but with the offer off the session is given the lowest one.
    ASSERT_EQ(job_InitAppEscapeSession(pdev), 0);
    EXPECT_EQ(a.version, JOB_STREAM_LOWEST);
    Set(pdev, ITEM_OFFER_STREAM_VERSION, 1);
    ASSERT_EQ(job_InitAppEscapeSession(pdev), 0);
    EXPECT_EQ(a.version, 0x3008000u);
    EXPECT_EQ(job_InitAppEscapeSession(nullptr), -1);
}

}  // namespace
