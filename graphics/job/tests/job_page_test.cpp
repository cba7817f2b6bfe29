// The values of the per-page commands: colour kinds and page modes, tray and
// paper codes with their refusals, the side's and a blank page's setup, the
// stored page-setup record and the transform copy.
#include "gdv_testing.h"
#include "job/job_page.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace gdvtest;

namespace {

// Checks the values computed for each page: colour kind, tray and paper code, back sides, mark pen
// and cell frames. Each record has its job settings loaded before a test overwrites single fields
// of its options, state or geometry to reach a case. The kind, tray and paper functions are tested
// one by one first, then through the side and blank-page setups that return their values together.
// Those calls also leave the page mode and tray in the job state, from where the stored record
// takes them. A model paper swapped in by a test has to be put back before the device is disabled.
class JobPageTest : public DriverFixture {
protected:
    void TearDown() override
    {
        for (DHPDEV p : pdevs_) {
            auto *pdev = reinterpret_cast<Pdev *>(p);
            // By now the test body has returned and its papers are gone, so the record gets its
            // own pointer back before it is disabled. The count check keeps a record that was
            // never swapped from receiving the null that operator[] would insert.
            pdev->outputPaper.modelPaper = held_.count(pdev) ? held_[pdev] : pdev->outputPaper.modelPaper;
            DrvDisablePDEV(p);
        }
        DriverFixture::TearDown();
    }
    // A live A4 record of the mono printer with its job settings loaded, as at the first page.
    Pdev *Record()
    {
        HANDLE printer = Printer();
        // Paper size 9 is A4; the expected sizes and paper code in the tests below rest on it.
        std::vector<BYTE> devmode = OwnDevmode(printer, {{ITEM_DM_SCALE, 100}, {ITEM_DM_FIELDS, DM_PAPERSIZE}, {ITEM_DM_PAPER_SIZE, 9}});
        DHPDEV p = Enable(reinterpret_cast<DEVMODEW *>(devmode.data()), printer);
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        // Added before the settings are loaded, so the device is disabled even if that load fails.
        pdevs_.push_back(p);
        auto *pdev = reinterpret_cast<Pdev *>(p);
        EXPECT_EQ(job_LoadJobSettings(pdev, &pdev->settings, pdev->deviceSettings), 0);
        return pdev;
    }
    // Puts a model paper of the test's in place of the record's own until the end.
    void UseModelPaper(Pdev *pdev, PaperRecord *paper)
    {
        // Only the first swap saves the pointer. A second one would otherwise save the test's own
        // paper as the original.
        if (!held_.count(pdev))
            held_[pdev] = pdev->outputPaper.modelPaper;
        pdev->outputPaper.modelPaper = paper;
    }
    static void Set(Pdev *pdev, WORD item, ULONGLONG value)
    {
        // A failed ASSERT leaves this helper but not the test that called it.
        const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
        ASSERT_NE(entry, nullptr) << item;
        ValueSlot slot{};
        slot.raw = value;
        ASSERT_TRUE(itm_SetItemValue(item, &pdev->settings, pdev->deviceSettings, -1, entry->type, &slot)) << item;
    }
    std::vector<DHPDEV> pdevs_;
    std::map<Pdev *, PaperRecord *> held_;
};

TEST_F(JobPageTest, ColourKindsAndPageModes)
{
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    // In the refused rows the colour mode is 3, or the mode is automatic and the side's colour is
    // outside 0 to 2.
    struct Drawn {
        INT colourMode, sheetColour, kind;
    } drawn[] = {
        {2, 0, 2}, {2, 1, 2}, {1, 2, 1},  // a fixed mode ignores the side
        {0, 0, 1}, {0, 1, 1}, {0, 2, 2},  // automatic: the side's decision, undecided as monochrome
        {0, 3, -1}, {0, -1, -1}, {3, 0, -1},
    };
    for (const Drawn &c : drawn) {
        pdev->jobOptions.colourMode = c.colourMode;
        pdev->jobState.sheetColour = c.sheetColour;
        // A value planted to prove that the call writes the mode; the refused rows have to write
        // it too.
        pdev->jobState.pageMode = 7;
        EXPECT_EQ(job_GetPageKind(pdev), c.kind) << c.colourMode << " " << c.sheetColour;
        EXPECT_EQ(pdev->jobState.pageMode, JOB_PAGE_MODE_DRAWN);
    }
    // Automatic colour gives kind 1 and both fixed modes give kind 3, whatever the version. The
    // page mode depends on the version alone and changes between 0x101FFFF and 0x1020000.
    struct Blank {
        INT colourMode;
        DWORD version;
        INT kind, pageMode;
    } blank[] = {
        {0, 0x1010000u, 1, JOB_PAGE_MODE_BLANK_SHOWN},
        {0, 0x101FFFFu, 1, JOB_PAGE_MODE_BLANK_SHOWN},
        {1, 0x1020000u, 3, JOB_PAGE_MODE_BLANK},
        {2, 0x1010903u, 3, JOB_PAGE_MODE_BLANK_SHOWN},
        {0, 0x3010000u, 1, JOB_PAGE_MODE_BLANK},
        {2, 0xFFFFFFFFu, 3, JOB_PAGE_MODE_BLANK},
    };
    for (const Blank &c : blank) {
        pdev->jobOptions.colourMode = c.colourMode;
        // The version is read from the settings, so it is set as an item and not as a job option.
        Set(pdev, ITEM_STREAM_VERSION, c.version);
        EXPECT_EQ(job_GetBlankPageKind(pdev), c.kind) << std::hex << c.version;
        EXPECT_EQ(pdev->jobState.pageMode, c.pageMode) << std::hex << c.version;
    }
    EXPECT_EQ(job_GetPageKind(nullptr), -1);
    EXPECT_EQ(job_GetBlankPageKind(nullptr), -1);
}

TEST_F(JobPageTest, TrayCodes)
{
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    // The code is not the tray number: trays 7, 1, 3 and 4 give codes 0, 1, 2 and 3.
    struct Case {
        SHORT tray;
        INT result;
        BYTE code;
    } cases[] = {
        {7, 0, 0}, {1, 0, 1}, {3, 0, 2}, {4, 0, 3},  // the model's sources
        {2, -1, 0}, {0, -1, 0}, {99, -1, 0}, {-1, -1, 0},  // trays without a source record
    };
    for (const Case &c : cases) {
        // Since 0xEE is planted, the 0 expected in the refused rows means the call clears the code
        // when it fails.
        BYTE code = 0xEE;
        pdev->jobState.pageTray = 0xBEEF;
        EXPECT_EQ(job_GetTrayCode(pdev, c.tray, &code), c.result) << c.tray;
        EXPECT_EQ(code, c.code) << c.tray;
        // The field is an unsigned word, so tray -1 is kept as 0xFFFF.
        EXPECT_EQ(pdev->jobState.pageTray, static_cast<WORD>(c.tray)) << "the tray is kept also when it has no record";
    }
    EXPECT_EQ(job_GetTrayCode(pdev, 1, nullptr), -1);
    EXPECT_EQ(job_GetTrayCode(nullptr, 1, nullptr), -1);
}

TEST_F(JobPageTest, PaperCodesAndSizes)
{
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    ASSERT_NE(pdev->outputPaper.modelPaper, nullptr);
    BYTE code = 0;
    FLOAT size[2] = {};
    EXPECT_EQ(job_GetPaperCode(pdev, &pdev->pageGeometry.outputPaper, &code, size), 0);
    EXPECT_EQ(code, 2) << "A4's library code";
    // The paper record holds tenths of a millimetre and the command takes millimetres, so 2100
    // becomes 210.0.
    EXPECT_FLOAT_EQ(size[0], 210.0f);
    EXPECT_FLOAT_EQ(size[1], 297.0f);

    // The record starts zeroed, so the four values given are the only ones a row differs in.
    auto Paper = [](WORD type, SizePair s, SizePair max, WORD libraryCode) {
        PaperRecord r{};
        r.head.type = type;
        r.size = s;
        r.maxSize = max;
        r.libraryPaperCode = libraryCode;
        return r;
    };
    // The code is the low byte of the library code, so 0x0203 gives 3 and 0xFFFF gives 255. A size
    // range is taken with 0xFFFF and refused with code 2. The refused rows still report their
    // code. A record of another type, or none at all, is no error and gives code 0.
    struct Case {
        const char *name;
        bool present;
        PaperRecord model;
        INT result;
        BYTE code;
    } cases[] = {
        {"a fixed size", true, Paper(DDD_T_PAPER, {2100, 2970}, {2100, 2970}, 2), 0, 2},
        {"the low byte of the code", true, Paper(DDD_T_PAPER, {2100, 2970}, {2100, 2970}, 0x0203), 0, 3},
        {"a custom range", true, Paper(DDD_T_PAPER, {762, 1270}, {2159, 3556}, 0xFFFF), 0, 255},
        {"a range under a fixed code", true, Paper(DDD_T_PAPER, {762, 1270}, {2159, 3556}, 2), -1, 2},
        {"no size", true, Paper(DDD_T_PAPER, {0, 2970}, {2100, 2970}, 2), -1, 2},
        {"no largest size", true, Paper(DDD_T_PAPER, {2100, 2970}, {2100, 0}, 2), -1, 2},
        {"not a paper record", true, Paper(DDD_T_SOURCE_A, {2100, 2970}, {2100, 2970}, 2), 0, 0},
        {"no model paper", false, {}, 0, 0},
    };
    // A copy with odd sizes, so the record's own paper stays as it is and 123.4 by 0.5 can come
    // from the paper passed in, not from the model's.
    JobPaperRecord paper = pdev->pageGeometry.outputPaper;
    paper.width = 1234;
    paper.height = 5;
    for (Case &c : cases) {
        UseModelPaper(pdev, c.present ? &c.model : nullptr);
        code = 0xEE;
        // Planted so that the sizes are seen to be written in each row, the refused ones included.
        size[0] = size[1] = -1;
        EXPECT_EQ(job_GetPaperCode(pdev, &paper, &code, size), c.result) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_FLOAT_EQ(size[0], 123.4f) << c.name;
        EXPECT_FLOAT_EQ(size[1], 0.5f) << c.name;
    }
    // The last row's paper lives in the local table, so the record's own is put back before the
    // null checks.
    UseModelPaper(pdev, held_[pdev]);
    EXPECT_EQ(job_GetPaperCode(pdev, nullptr, &code, size), -1);
    EXPECT_EQ(job_GetPaperCode(pdev, &paper, nullptr, size), -1);
}

// The side's setup: kind, tray and paper together, only once the first page has begun.
TEST_F(JobPageTest, SideAndBlankPageSetupsAndTheirStoredRecord)
{
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    pdev->jobOptions.colourMode = 1;
    pdev->pageGeometry.tray = 3;
    JobPageSetup setup{};
    // The whole state word is replaced, which takes away the flag of a begun page.
    pdev->jobState.state = JOB_OPEN;
    EXPECT_EQ(job_GetSidePageSetup(pdev, &setup), -1) << "before the first page";
    pdev->jobState.state = JOB_OPEN | JOB_PAGE_BEGUN;
    ASSERT_EQ(job_GetSidePageSetup(pdev, &setup), 0);
    EXPECT_EQ(setup.colourKind, JOB_PAGE_KIND_MONOCHROME);
    // The tray is 3 and its code is 2, while the job state keeps the tray itself.
    EXPECT_EQ(setup.trayCode, 2);
    EXPECT_EQ(setup.paperCode, 2);
    EXPECT_FLOAT_EQ(setup.paperSize[0], 210.0f);
    EXPECT_FLOAT_EQ(setup.paperSize[1], 297.0f);
    EXPECT_EQ(pdev->jobState.pageTray, 3);

    pdev->jobState.sideOfSheet = 1;
    StorePageSetup record;
    // Filled with a pattern so that a field left unwritten, the reserved ones above all, does not
    // pass as zero by chance.
    std::memset(&record, 0xAB, sizeof record);
    ASSERT_EQ(job_FillStorePageSetup(pdev, &setup, &record), 0);
    EXPECT_EQ(record.colourKind, 1);
    EXPECT_EQ(record.trayCode, 2);
    EXPECT_EQ(record.paperCode, 2);
    EXPECT_FLOAT_EQ(record.paperWidth, 210.0f);
    EXPECT_FLOAT_EQ(record.paperHeight, 297.0f);
    EXPECT_EQ(std::memcmp(&record.outputPaper, &pdev->pageGeometry.outputPaper, sizeof record.outputPaper), 0);
    EXPECT_EQ(record.pageTray, 3);
    EXPECT_EQ(record.pageMode, JOB_PAGE_MODE_DRAWN);
    EXPECT_EQ(record.sideOfSheet, 1);
    // The three are joined by OR, so a single bit left in one of them fails the check.
    EXPECT_EQ(record.reserved1 | record.reserved2 | record.reserved3, 0);

    // A tray without a source record fails the setup; the other values are still found.
    pdev->pageGeometry.tray = 2;
    // The setup does not stop at the refused tray, so the paper and colour are still filled in.
    EXPECT_EQ(job_GetSidePageSetup(pdev, &setup), -1);
    EXPECT_EQ(setup.paperCode, 2);
    EXPECT_EQ(setup.colourKind, JOB_PAGE_KIND_MONOCHROME);
    // An automatic side of an unknown colour fails it too.
    pdev->pageGeometry.tray = 3;
    pdev->jobOptions.colourMode = 0;
    pdev->jobState.sheetColour = 3;
    EXPECT_EQ(job_GetSidePageSetup(pdev, &setup), -1);

    // A blank separator page of a colour job from the manual feed, new stream.
    pdev->jobOptions.colourMode = 2;
    Set(pdev, ITEM_STREAM_VERSION, 0x3000000u);
    // The tray is an argument here: 4 is used and kept although the geometry still says 3.
    ASSERT_EQ(job_GetBlankPageSetup(pdev, 4, &setup), 0);
    EXPECT_EQ(setup.colourKind, JOB_PAGE_KIND_BLANK_FIXED);
    EXPECT_EQ(setup.trayCode, 3);
    EXPECT_EQ(setup.paperCode, 2);
    EXPECT_EQ(pdev->jobState.pageMode, JOB_PAGE_MODE_BLANK);
    EXPECT_EQ(pdev->jobState.pageTray, 4);
    // Tray 99 has no source record, so a blank page is refused for the same reason as a drawn
    // side.
    EXPECT_EQ(job_GetBlankPageSetup(pdev, 99, &setup), -1);
    EXPECT_EQ(job_FillStorePageSetup(pdev, nullptr, &record), -1);
    EXPECT_EQ(job_GetSidePageSetup(nullptr, &setup), -1);
}

// Which trays print a back side: the automatic tray by its paper, the others
// by their source record, the manual feed also by its paper.
TEST_F(JobPageTest, BackSidesByTrayAndPaper)
{
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    struct Case {
        SHORT tray;
        INT paperDuplex;
        INT result;
    } cases[] = {
        {7, 1, 1}, {7, 0, 0},    // automatic: the paper decides
        {1, 1, 1}, {1, 0, 1},    // a tray whose source allows backs, whatever the paper
        {4, 1, 0}, {4, 0, 0},    // the manual feed's source forbids them
        {0, 0, 1}, {999, 0, 1},  // no tray, a tray the model does not describe
    };
    // Changed in a copy, so the duplex flag of the record's own paper is untouched.
    JobPaperRecord paper = pdev->pageGeometry.outputPaper;
    for (const Case &c : cases) {
        paper.duplex = c.paperDuplex;
        EXPECT_EQ(job_CanPrintBackSide(pdev, &paper, c.tray), c.result) << c.tray << " " << c.paperDuplex;
    }
    // The automatic tray goes by its paper, so with no paper to ask the answer is yes.
    EXPECT_EQ(job_CanPrintBackSide(pdev, nullptr, 7), 1) << "no paper record: nothing forbids";
}

TEST_F(JobPageTest, BlankBackSides)
{
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    // The separator kind is judged by the separator tray and the other kinds by the page's tray,
    // which is why the two manual-feed rows put tray 4 in different columns. With driver collation
    // the last sheet gets a blank back at stream version 0x1010902 and no longer at 0x1010903.
    struct Case {
        const char *name;
        SHORT sidesPerSheet;
        WORD sideOfSheet;
        INT kind;
        SHORT tray, separatorTray;
        INT reverse, collate, booklet;
        DWORD version;
        INT expected;
    } cases[] = {
        {"simplex never", 1, 1, JOB_BACK_PLAIN, 1, 1, 1, 0, 0, 0x3000000u, 0},
        {"simplex separator", 1, 0, JOB_BACK_SEPARATOR, 1, 1, 0, 0, 0, 0x3000000u, 0},
        {"separator tray with backs", 2, 0, JOB_BACK_SEPARATOR, 1, 1, 0, 0, 0, 0x3000000u, 1},
        {"separator from the manual feed", 2, 0, JOB_BACK_SEPARATOR, 1, 4, 0, 0, 0, 0x3000000u, 0},
        {"reverse order on a back side", 2, 1, JOB_BACK_PLAIN, 1, 1, 1, 0, 0, 0x3000000u, 1},
        {"reverse order on a front side", 2, 0, JOB_BACK_PLAIN, 1, 1, 1, 0, 0, 0x3000000u, 0},
        {"reverse order, the manual feed", 2, 1, JOB_BACK_PLAIN, 4, 1, 1, 0, 0, 0x3000000u, 0},
        {"reverse order, a booklet", 2, 1, JOB_BACK_PLAIN, 1, 1, 1, 0, 1, 0x3000000u, 0},
        {"plain order", 2, 1, JOB_BACK_PLAIN, 1, 1, 0, 0, 0, 0x3000000u, 0},
        {"end, driver collation, old stream", 2, 1, JOB_BACK_END, 1, 1, 0, 1, 0, 0x1010902u, 1},
        {"end, driver collation, device backs", 2, 1, JOB_BACK_END, 1, 1, 0, 1, 0, 0x1010903u, 0},
        {"plain kind, driver collation, old stream", 2, 1, JOB_BACK_PLAIN, 1, 1, 0, 1, 0, 0x1010902u, 0},
        {"end without driver collation", 2, 1, JOB_BACK_END, 1, 1, 0, 0, 0, 0x1010902u, 0},
    };
    for (const Case &c : cases) {
        // Each row sets every input, so nothing carries over from the row before.
        pdev->jobOptions.sidesPerSheet = c.sidesPerSheet;
        pdev->jobState.sideOfSheet = c.sideOfSheet;
        pdev->pageGeometry.tray = c.tray;
        pdev->jobOptions.separatorTray = c.separatorTray;
        pdev->jobOptions.reverseOrder = c.reverse;
        pdev->jobOptions.driverCollate = c.collate;
        pdev->jobOptions.booklet = c.booklet;
        Set(pdev, ITEM_STREAM_VERSION, c.version);
        EXPECT_EQ(job_NeedsBlankBack(pdev, c.kind), c.expected) << c.name;
    }
    // The answer is yes or no, so a null record gives 0 and not the -1 of the other functions.
    EXPECT_EQ(job_NeedsBlankBack(nullptr, JOB_BACK_END), 0);
}

TEST_F(JobPageTest, MarkPenAtEachResolution)
{
    // The pen is a fixed width on paper, so 2.08 dots at 600 become 4.16 at 1200 and about 1.39 at
    // 400. The line width is the mean of both directions rounded up: 2 and 4 give 3, 2 and 1 give
    // 2. The inset is half the dots but at least 1. A resolution of zero or less counts as 600.
    struct Case {
        SHORT x, y;
        INT dotsX, dotsY, width, insetX, insetY;
    } cases[] = {
        {600, 600, 2, 2, 2, 1, 1},   // 2.08 dots each way
        {0, 0, 2, 2, 2, 1, 1},       // no resolution: as 600
        {300, 300, 1, 1, 1, 1, 1},   // never thinner than a dot, nor inset less than one
        {1200, 1200, 4, 4, 4, 2, 2},
        {600, 1200, 2, 4, 3, 1, 2},  // each direction its own
        {-5, 400, 2, 1, 2, 1, 1},
    };
    for (const Case &c : cases) {
        PageGeometry g{};
        g.xResolution = c.x;
        g.yResolution = c.y;
        JobMarkPen pen{};
        ASSERT_EQ(job_GetMarkPen(&g, &pen), 0);
        EXPECT_EQ(pen.dotsX, c.dotsX) << c.x << "x" << c.y;
        EXPECT_EQ(pen.dotsY, c.dotsY) << c.x << "x" << c.y;
        EXPECT_EQ(pen.lineWidth, c.width) << c.x << "x" << c.y;
        EXPECT_EQ(pen.insetX, c.insetX) << c.x << "x" << c.y;
        EXPECT_EQ(pen.insetY, c.insetY) << c.x << "x" << c.y;
    }
    JobMarkPen pen{};
    EXPECT_EQ(job_GetMarkPen(nullptr, &pen), -1);
}

// The frames of a 4-up side: one closed rectangle a cell, half the pen inside
// it, the four apart from one another and on the sheet.
TEST_F(JobPageTest, CellFramesOfAFourUpSide)
{
    Pdev *pdev = Record();
    ASSERT_NE(pdev, nullptr);
    Set(pdev, ITEM_PAGES_PER_SHEET, 4);
    // The page count reaches the geometry through this load, so it is repeated after the item is
    // set.
    ASSERT_EQ(job_LoadJobSettings(pdev, &pdev->settings, pdev->deviceSettings), 0);
    ASSERT_EQ(pdev->pageGeometry.pagesPerSheet, 4);
    // Four cells take four lines each, and the seventeenth is a guard whose pattern must survive
    // the call.
    JobLine lines[17];
    std::memset(lines, 0x7F, sizeof lines);
    ASSERT_EQ(job_CellFrameLines(pdev, 4, lines, 16), 16);
    EXPECT_EQ(lines[16].x0, 0x7F7F7F7F) << "nothing past the lines asked for";
    // Tenths of a millimetre to dots at 600 per inch, with 254 tenths to the inch: 2100 gives
    // 4960.
    const INT sheetWidth = pdev->pageGeometry.outputPaper.width * 600 / 254;
    const INT sheetHeight = pdev->pageGeometry.outputPaper.height * 600 / 254;
    INT frames[4][4];
    for (INT i = 0; i < 4; ++i) {
        const JobLine *l = lines + 4 * i;
        for (INT k = 0; k < 4; ++k) {
            EXPECT_EQ(l[k].x1, l[(k + 1) % 4].x0) << "cell " << i << " line " << k << " joins the next";
            EXPECT_EQ(l[k].y1, l[(k + 1) % 4].y0) << "cell " << i << " line " << k << " joins the next";
            EXPECT_TRUE(l[k].x0 == l[k].x1 || l[k].y0 == l[k].y1) << "cell " << i << " line " << k;
        }
        INT cell[4];
        ASSERT_EQ(job_CurrentCellRect(pdev, cell, i), 0);
        // The first line runs down the left edge, so the second starts at the bottom and the third
        // at the right. The four values are left, top, right and bottom.
        frames[i][0] = l[0].x0, frames[i][1] = l[0].y0, frames[i][2] = l[2].x0, frames[i][3] = l[1].y0;
        // At 600 dots per inch the pen is 2 dots wide, so the frame lies 1 dot inside the cell on
        // each side.
        EXPECT_EQ(frames[i][0], cell[0] + 1) << i;
        EXPECT_EQ(frames[i][1], cell[1] + 1) << i;
        EXPECT_EQ(frames[i][2], cell[2] - 1) << i;
        EXPECT_EQ(frames[i][3], cell[3] - 1) << i;
        EXPECT_GE(frames[i][0], 0);
        EXPECT_GE(frames[i][1], 0);
        EXPECT_LE(frames[i][2], sheetWidth);
        EXPECT_LE(frames[i][3], sheetHeight);
        EXPECT_LT(frames[i][0], frames[i][2]);
        EXPECT_LT(frames[i][1], frames[i][3]);
    }
    for (INT i = 0; i < 4; ++i)
        for (INT j = i + 1; j < 4; ++j) {
            // Two frames are apart when one ends before the other begins in at least one
            // direction; touching edges do not count as apart.
            bool apart = frames[i][2] < frames[j][0] || frames[j][2] < frames[i][0] || frames[i][3] < frames[j][1] ||
                         frames[j][3] < frames[i][1];
            EXPECT_TRUE(apart) << "frames " << i << " and " << j;
        }
    // The count asks for the first cells, four lines for each, so three cells need room for 12.
    EXPECT_EQ(job_CellFrameLines(pdev, 3, lines, 12), 12) << "an unclipped page's cell left out";
    // Nothing is written for no cells, so a null buffer is taken.
    EXPECT_EQ(job_CellFrameLines(pdev, 0, nullptr, 0), 0);
    // Four cells need 16 lines; with room for 15 the call fails instead of drawing part of a
    // frame.
    EXPECT_EQ(job_CellFrameLines(pdev, 4, lines, 15), -1) << "room for fewer lines";
    EXPECT_EQ(job_CellFrameLines(pdev, 33, lines, 17), -1);
    EXPECT_EQ(job_CellFrameLines(pdev, -1, lines, 16), -1);
    EXPECT_EQ(job_CellFrameLines(nullptr, 1, lines, 16), -1);
}

TEST_F(JobPageTest, TransformCopy)
{
    // Six different values, so two members exchanged in the copy would show.
    const PageTransform from{1.5f, -2.0f, 3.0f, 0.25f, 100.0f, -7.0f};
    PageTransform to{};
    EXPECT_EQ(job_CopyTransform(&from, &to), 0);
    EXPECT_EQ(std::memcmp(&from, &to, sizeof to), 0);
    EXPECT_EQ(job_CopyTransform(nullptr, &to), -1);
    EXPECT_EQ(job_CopyTransform(&from, nullptr), -1);
}

}  // namespace
