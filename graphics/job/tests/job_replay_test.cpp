// Page capture and replays through the document calls of the graphics module
// on the monochrome sample, and the booklet and poster imposition. Each page
// of a document is told apart by the line width it draws through the command
// layer (101 for the first page, 102 for the second ...); a row of settings
// gives the order of pages, blank sheets, colour kinds and transforms that the
// stand-in library logged.
#include "gdv_testing.h"
#include "job/job_page.h"
#include "job/job_replay.h"
#include "job/job_seq.h"
#include "och.h"
#include "pdl.h"

#include "draw/gst.h"

#include "plt/paths.h"
#include "plt/root.h"
#include "plt/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace gdvtest;

namespace {

// ---- imposition ----

TEST(Imposition, BookletPagesOnTheirSides)
{
    struct Row {
        const char *what;
        INT first, last, order, cover;
        std::vector<std::pair<INT, INT>> sides;  // position 0 and 1 of each side
    };
    // Pages fill a booklet in fours, so 5 pages take 8 positions and those of pages 5, 6 and 7
    // stay blank. That turns the 8-page sides {7, 0}, {1, 6} and {5, 2} into {B, 0}, {1, B} and
    // {B, 2}.
    const INT B = JOB_BOOKLET_BLANK;
    // The two pages of a side add up to the last position: for 8 pages, side s holds s and 7 - s,
    // with the higher one at position 0 on even sides and the lower one there on odd sides. Order
    // 0 lists the same sides backwards. The one-sided cover has no back, so 6 pages need one side
    // for the cover and two for the inner sheet.
    const Row rows[] = {
        {"8 pages outermost first", 0, 7, 1, 0, {{7, 0}, {1, 6}, {5, 2}, {3, 4}}},
        {"8 pages innermost first", 0, 7, 0, 0, {{3, 4}, {5, 2}, {1, 6}, {7, 0}}},
        {"5 pages: three blank positions", 0, 4, 1, 0, {{B, 0}, {1, B}, {B, 2}, {3, 4}}},
        {"a one-sided cover: three sides for 6 pages", 0, 5, 1, 1, {{5, 0}, {4, 1}, {2, 3}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // The count is asserted before the loop, which then asks only for sides that exist.
        ASSERT_EQ(job_BookletSideCount(r.first, r.last, r.cover), static_cast<INT>(r.sides.size()));
        for (size_t i = 0; i < r.sides.size(); i++) {
            INT side = static_cast<INT>(i);
            EXPECT_EQ(job_BookletPageOnSide(r.first, r.last, side, 1, 0, r.order, r.cover), r.sides[i].first) << i;
            EXPECT_EQ(job_BookletPageOnSide(r.first, r.last, side, 1, 1, r.order, r.cover), r.sides[i].second) << i;
        }
    }
    // Eight pages make four sides, numbered 0 to 3, so side 4 is the first to be refused.
    EXPECT_EQ(job_BookletPageOnSide(0, 7, 4, 1, 0, 1, 0), -1) << "a side past the last";
    EXPECT_EQ(job_BookletPageOnSide(0, 7, 0, 1, 2, 1, 0), -1) << "a third position";
}

TEST(Imposition, BookletSections)
{
    struct Row {
        const char *what;
        INT count, reverse, sheets;
        std::vector<std::pair<WORD, WORD>> sections;
    };
    // A sheet takes 4 pages. 40 pages need 10 sheets, and at most 3 per section gives 4 sections,
    // evened out to 3, 3, 2 and 2 sheets rather than 3, 3, 3 and 1. With 10 pages in sections of
    // one sheet, the third section would run from 8 to 11, and its last page is cut to 9.
    const Row rows[] = {
        {"40 pages in sections of 3 sheets", 40, 0, 3, {{0, 11}, {12, 23}, {24, 31}, {32, 39}}},
        {"reversed: the last section first", 40, 1, 3, {{32, 39}, {24, 31}, {12, 23}, {0, 11}}},
        {"the last page capped", 10, 0, 1, {{0, 3}, {4, 7}, {8, 9}}},
        {"a section size of 0 counts as 2 sheets", 16, 0, 0, {{0, 7}, {8, 15}}},
        {"no pages, no sections", 0, 0, 3, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Called without an array, the function returns the number of sections; called with one,
        // it fills the array and returns 0.
        INT n = job_SplitBookletSections(r.count, r.reverse, r.sheets, nullptr);
        ASSERT_EQ(n, static_cast<INT>(r.sections.size()));
        // The spare entry keeps data() a real pointer in the row without sections, where an empty
        // vector may give null and the second call would become another count.
        std::vector<BookletSection> got(r.sections.size() + 1);
        ASSERT_EQ(job_SplitBookletSections(r.count, r.reverse, r.sheets, got.data()), 0);
        for (size_t i = 0; i < r.sections.size(); i++) {
            EXPECT_EQ(got[i].first, r.sections[i].first) << i;
            EXPECT_EQ(got[i].last, r.sections[i].second) << i;
        }
    }
    // A section is due when its pages fill it; a size of 0 is 2 sheets.
    EXPECT_EQ(job_BookletSectionDue(0, 11, 3, 0), 1);
    // Pages 0 to 10 are 11 pages, one short of the 12 that three sheets hold, so the answer is 2,
    // not yet due.
    EXPECT_EQ(job_BookletSectionDue(0, 10, 3, 0), 2);
    // Ten pages are two on the one-sided cover and eight on two more sheets, which makes three
    // sheets and fills the section.
    EXPECT_EQ(job_BookletSectionDue(0, 9, 3, 1), 1) << "the cover's two pages count for a sheet of their own";
    EXPECT_EQ(job_BookletSectionDue(0, 7, 0, 0), 1);
    // A negative size also falls back to 2 sheets, or 8 pages, and pages 0 to 6 are only 7.
    EXPECT_EQ(job_BookletSectionDue(0, 6, -5, 0), 2);
}

TEST(Imposition, PosterTilesWalkTheGrid)
{
    // A 3 by 3 grid walked row by row. Tile i is in column i % 3 and row i / 3, and its transform
    // is the poster's moved back by that many tile widths and heights: tile 4 is column 1 of row
    // 1, so dx is 10 - 100 and dy is 20 - 200. The scale stays at 3.
    PosterFrame f{};
    f.transform = PageTransform{3, 0, 0, 3, 10, 20};
    f.tileWidth = 100;
    f.tileHeight = 200;
    f.columns = f.rows = 3;
    f.rowMajor = 1;
    f.firstColumn = 0;
    f.lastColumn = 2;
    f.firstRow = 0;
    f.lastRow = 2;
    f.columnStep = f.rowStep = 1;
    PageTransform t{};
    ASSERT_EQ(job_PosterTileTransform(&t, &f, 4), 0);
    EXPECT_FLOAT_EQ(t.dx, 10 - 100);
    EXPECT_FLOAT_EQ(t.dy, 20 - 200);
    EXPECT_FLOAT_EQ(t.m11, 3);
    ASSERT_EQ(job_PosterTileTransform(&t, &f, 5), 0);
    EXPECT_FLOAT_EQ(t.dx, 10 - 200) << "tile 5: column 2 of row 1";
    EXPECT_FLOAT_EQ(t.dy, 20 - 200);
    // Nine tiles are numbered 0 to 8, so 9 is the first index refused.
    EXPECT_EQ(job_PosterTileTransform(&t, &f, 9), -1) << "past the last tile";
    EXPECT_EQ(job_PosterTileTransform(&t, &f, -1), -1);
    // A quarter turn walks the columns upwards from the last row.
    f.rowMajor = 0;
    // With a row step of -1 the first row must be the larger one. Tile 1 then stays in column 0
    // and goes from row 2 to row 1, so only dy moves, by one tile height.
    f.rowStep = -1;
    f.firstRow = 2;
    f.lastRow = 0;
    ASSERT_EQ(job_PosterTileTransform(&t, &f, 1), 0);
    EXPECT_FLOAT_EQ(t.dx, 10);
    EXPECT_FLOAT_EQ(t.dy, 20 - 200) << "tile 1: row 1 of column 0";

    PageGeometry g{};
    g.posterColumns = g.posterRows = 0;
    EXPECT_EQ(job_PosterFrame(&g, &f), -1) << "no grid";
}

// ---- replays through the document calls ----

const char16_t kLog[] = u"C:\\krpdl-replay.log";

// One document: the settings changed, its pages, what each page draws
// besides its marker, and what the test changes before the document ends.
struct Document {
    // Item number and value pairs, applied in this order once the surface is enabled and before
    // the document starts.
    std::vector<std::pair<WORD, ULONGLONG>> settings;
    int pages = 2;
    // Called after the page's marker width is set and before the page is sent, with the page index
    // counted from 0.
    std::function<void(Pdev *, int)> draw;
    // Called after the last page is sent and before DrvEndDoc. Held pages are still in the store
    // then, so a test can change job options, look at stored sides or damage the store before the
    // replay.
    std::function<void(Pdev *)> beforeEnd;
    bool abort = false;  // job_Abort instead of the end of the document
};

// Each test describes a Document, runs it with Print, then reads the library's log through Order,
// Count, Lines and Clean. The log outlives the device, so these work after Print has disabled it.
class Replay : public DriverFixture {
protected:
    void SetUp() override
    {
        DriverFixture::SetUp();
        ASSERT_TRUE(plt_SetSetting("krpdl_log", "C:\\krpdl-replay.log"));
        printer_ = Printer();
        // A device is enabled and disabled once before the baseline is taken, so that blocks which
        // stay allocated after a first use are not counted as leaks of the document under test.
        DHPDEV warm = Enable(nullptr, printer_);
        ASSERT_NE(warm, nullptr);
        DrvDisablePDEV(warm);
        baseline_ = plt_LiveBlocks(PLT_MEM_GLOBAL);
    }
    // Points to a device only while Print runs; pdev_ is null again afterwards, so callbacks must
    // do their work on the Pdev before they return.
    Pdev *P() { return reinterpret_cast<Pdev *>(pdev_); }
    void SetItem(WORD item, ULONGLONG value)
    {
        gdvtest::SetItem(P(), item, value);
    }
    std::vector<std::string> LogLines()
    {
        return LibraryLogLines(kLog);
    }
    static std::string Field(const std::string &line, const char *name)
    {
        // The leading space and the equals sign keep a name from matching the tail of a longer
        // one.
        std::string key = std::string(" ") + name + "=";
        size_t at = line.find(key);
        if (at == std::string::npos)
            return "?";
        at += key.size();
        // The value ends at the next space or closing brace. When neither follows, the huge count
        // makes substr take the rest of the line.
        return line.substr(at, line.find_first_of(" }", at) - at);
    }
    // The pages as the library got them: "S<colour>" a page setup (1
    // monochrome, 2 colour)
    // (with "/t<tray code>" when trays are asked for), "p<n>" page n's
    // drawing, "|" a page end.
    std::string Order(bool trays = false)
    {
        std::string out;
        for (const std::string &line : LogLines()) {
            if (line.rfind("KR_StartPage ", 0) == 0) {
                out += " S" + Field(line, "colour");
                if (trays)
                    out += "/t" + Field(line, "tray");
            } else if (line.rfind("KR_SetLineWidth ", 0) == 0) {
                // The number starts after the 16 characters of the prefix and its space. Widths up
                // to 100 are not markers and are left out; 101 becomes p1, and a test that draws
                // with 150 sees p50.
                int width = std::atoi(line.c_str() + 16);
                if (width > 100)
                    out += " p" + std::to_string(width - 100);
            } else if (line.rfind("KR_EndPage", 0) == 0) {
                out += " |";
            }
        }
        // Each entry is added with a space in front, so the first one is dropped, and an empty log
        // gives an empty string.
        return out.empty() ? out : out.substr(1);
    }
    size_t Count(const char *name)
    {
        size_t n = 0;
        // A line counts if it is the bare name or the name followed by a space, so a call whose
        // name merely begins the same way is not counted.
        std::string prefix = std::string(name) + " ";
        for (const std::string &line : LogLines())
            n += line == name || line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<std::string> Lines(const char *name)
    {
        std::vector<std::string> out;
        std::string prefix = std::string(name) + " ";
        for (const std::string &line : LogLines())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        // Unlike Count, this finds only lines with something after the name.
        return out;
    }
    bool Clean()
    {
        // A log without its closing summary line also gives false, so a run that never reached the
        // end does not pass.
        for (const std::string &line : LogLines())
            if (line.find("ends with 0 violation(s)") != std::string::npos)
                return true;
        return false;
    }

    // Prints the document; true when every document call succeeded.
    bool Print(const Document &d)
    {
        // The old log is removed first, so that the checks after this document see only its own
        // lines. This matters where a test prints several documents in a loop.
        std::string host;
        plt_MapPath(kLog, host, true);
        std::remove(host.c_str());
        pdev_ = Enable(nullptr, printer_);
        if (!pdev_ || !DrvEnableSurface(pdev_))
            return false;
        for (const auto &s : d.settings)
            SetItem(s.first, s.second);
        SURFOBJ so{};
        so.dhpdev = pdev_;
        so.dhsurf = reinterpret_cast<DHSURF>(pdev_);
        so.iType = STYPE_DEVICE;
        std::u16string doc = u"replay", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        bool ok = job_ != 0 && DrvStartDoc(&so, doc.data(), job_);
        for (int i = 0; ok && i < d.pages; i++) {
            // The page is opened before the marker is drawn on the command layer. Page index 0
            // draws with width 101, index 1 with 102, and so on, which Order turns back into p1
            // and p2.
            ok = DrvStartPage(&so) && job_EnsurePageOpen(P()) == 0 &&
                 gst_SetLineWidth(P()->commandLayer, static_cast<FLOAT>(101 + i)) == 0;
            if (ok && d.draw)
                d.draw(P(), i);
            // The first failing call ends the loop, and a page that failed is not sent.
            ok = ok && DrvSendPage(&so);
        }
        if (ok && d.beforeEnd)
            d.beforeEnd(P());
        if (d.abort) {
            // The store's name is copied before job_Abort, so that the test can still look for the
            // file once the device is gone.
            storeName_ = P()->channel ? std::u16string(P()->channel->store.name) : std::u16string();
            job_Abort(P());
            // An aborted document makes Print return false even when the abort itself went well.
            ok = false;
        }
        // The result goes into its own variable so that DrvEndDoc runs after a failure or an abort
        // too; inside the && it would be skipped.
        bool ended = DrvEndDoc(&so, 0);
        ok = ok && ended;
        DrvDisableSurface(pdev_);
        EndDocPrinter(printer_);
        DrvDisablePDEV(pdev_);
        pdev_ = nullptr;
        // The device is disabled by now, so the live blocks must be back at the baseline. This
        // holds for damaged and aborted documents as well as for good ones.
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "every block given back";
        return ok;
    }

    HANDLE printer_ = nullptr;
    DHPDEV pdev_ = nullptr;
    DWORD job_ = 0;
    size_t baseline_ = 0;
    std::u16string storeName_;
};

// Item numbers for Document::settings. The booklet rows set the section size through
// kDeviceBookletSheets for kind 1 and through kBookletSheets for kind 2.
const WORD kDuplex = 16, kColour = 270, kLayoutKind = 321, kPosterTiles = 296, kPosterMarks = 1285,
           kBookletKind = 446, kBookletSheets = 323, kDeviceBookletSheets = 5158, kReverse = 1312, kJobCopy = 336;

// The collated copies of a held job, set on its options before the replay
// at the end of the document (the sample model leaves collation to the printer).
std::function<void(Pdev *)> Collate(int copies, int reverse, int separator, int trailing)
{
    // The arguments are captured by value because the function runs long after Collate has
    // returned. The rows using it turn on kReverse to have their pages held, and reverseOrder is
    // overwritten here, so Collate(3, 0, 2, 0) still prints its pages forwards.
    return [=](Pdev *p) {
        JobOptions &o = p->jobOptions;
        o.driverCollate = 1;
        o.copies = static_cast<SHORT>(copies);
        o.reverseOrder = reverse;
        o.separatorMode = separator;
        o.separatorTray = o.firstTray;
        o.trailingSheet = trailing ? 1 : 0;
        o.trailingTray = o.firstTray;
    };
}

TEST_F(Replay, HeldPagesInTheOrderAndNumberOfTheirSettings)
{
    struct Row {
        const char *what;
        Document doc;
        const char *order;
    };
    // Three duplex pages fill four sides; backwards, the empty back of page 3 comes first, then
    // p3, p2 and p1. Three copies of two pages with a separator each make 3 * (1 + 2) = 9 sides.
    const Row rows[] = {
        {"reverse order", {{{kReverse, 1}}, 3, {}, {}}, "S1 p3 | S1 p2 | S1 p1 |"},
        {"reverse order, duplex: a blank back first",
         {{{kReverse, 1}, {kDuplex, 2}}, 3, {}, {}},
         "S1 | S1 p3 | S1 p2 | S1 p1 |"},
        {"three collated copies with a separator",
         {{{kReverse, 1}}, 2, {}, Collate(3, 0, 2, 0)},
         "S1 | S1 p1 | S1 p2 | S1 | S1 p1 | S1 p2 | S1 | S1 p1 | S1 p2 |"},
        {"reversed: the separator after each copy",
         {{{kReverse, 1}}, 2, {}, Collate(3, 1, 2, 0)},
         "S1 p2 | S1 p1 | S1 | S1 p2 | S1 p1 | S1 | S1 p2 | S1 p1 | S1 |"},
        {"trailing sheets after each copy", {{{kReverse, 1}}, 2, {}, Collate(2, 0, 0, 1)},
         "S1 p1 | S1 p2 | S1 | S1 p1 | S1 p2 | S1 |"},
        {"reversed: trailing sheets before each copy", {{{kReverse, 1}}, 2, {}, Collate(2, 1, 0, 1)},
         "S1 | S1 p2 | S1 p1 | S1 | S1 p2 | S1 p1 |"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(Print(r.doc));
        EXPECT_EQ(Order(), r.order);
        EXPECT_TRUE(Clean());
        // The copies are replayed inside one job, so there is a single start and a single trailer
        // whatever their number.
        EXPECT_EQ(Count("KR_StartJob"), 1u);
        EXPECT_EQ(Count("KR_SendJobTrailer"), 1u);
    }
}

TEST_F(Replay, AutomaticColourDecidesEachSide)
{
    auto colourAt = [](int page) {
        // The page index is captured by value because the inner function outlives the call that
        // made it. It counts from 0, so colourAt(1) colours p2.
        return [page](Pdev *p, int i) {
            if (i == page)
                job_MarkSheetColour(p);
        };
    };
    struct Row {
        const char *what;
        Document doc;
        const char *order;
    };
    // A side without a colour mark is set up with colour 1 and a marked one with colour 2. In the
    // held row the mark is on p1, which prints last, and the 2 must travel with it.
    const Row rows[] = {
        {"black only: monochrome", {{{kColour, 0}}, 2, {}, {}}, "S1 p1 | S1 p2 |"},
        {"the second side in colour", {{{kColour, 0}}, 2, colourAt(1), {}}, "S1 p1 | S2 p2 |"},
        {"held and reversed, colour kept with each side", {{{kColour, 0}, {kReverse, 1}}, 2, colourAt(0), {}},
         "S1 p2 | S2 p1 |"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(Print(r.doc));
        EXPECT_EQ(Order(), r.order);
        EXPECT_TRUE(Clean());
    }
}

TEST_F(Replay, AColourSideIsReplayedAsSoonAsItsColourIsKnown)
{
    Document d;
    d.settings = {{kColour, 0}};
    d.pages = 1;
    DWORD captured = 0, afterColour = 0;
    d.draw = [&](Pdev *p, int) {
        // Read before the mark, while the side is still being captured; the next
        // job_EnsurePageOpen replays it and clears the flags.
        captured = p->jobState.capture;
        job_MarkSheetColour(p);
        // The next drawing call opens the page: the captured part goes out.
        EXPECT_EQ(job_EnsurePageOpen(p), 0);
        afterColour = p->jobState.capture;
        gst_SetLineWidth(p->commandLayer, 150);
    };
    ASSERT_TRUE(Print(d));
    EXPECT_EQ(captured, CAPTURE_STORE_OPEN | CAPTURE_PAGE | CAPTURE_KIND_COLOUR) << "a side captured for its colour";
    EXPECT_EQ(afterColour, 0u) << "the store closed once the colour is known";
    // The marker was captured and p50 was drawn after the replay. Both appear on one side with a
    // single page setup, so the captured part is neither lost nor sent twice.
    EXPECT_EQ(Order(), "S2 p1 p50 |") << "the rest of the side sent directly";
    EXPECT_TRUE(Clean());
}

TEST_F(Replay, TheCensusCountsTheColoursOfASide)
{
    // Held (reverse order), so that the stored side can be asked for its colour kind.
    Document d;
    d.settings = {{kColour, 0}, {kReverse, 1}};
    d.pages = 1;
    BYTE kind = 0;
    INT decided = -1;
    // Asked before the end of the document, while the side is still in the store.
    d.beforeEnd = [&](Pdev *p) { decided = job_DecideSheetColour(p, p->jobState.firstStoredPage, -1, 0, &kind); };
    d.draw = [](Pdev *p, int) {
        job_InitCensus(&p->jobState.census, 1, 3, 0);
        // Two different colours are added, so the count in the result must be 2.
        job_CensusAddColour(&p->jobState.census, 0xFF0000);
        job_CensusAddColour(&p->jobState.census, 0x0000FF);
        job_MarkSheetColour(p);
        EXPECT_EQ(job_EnsurePageOpen(p), 0);
        EXPECT_NE(p->jobState.capture, 0u) << "the census still counts: the side stays captured";
    };
    ASSERT_TRUE(Print(d));
    EXPECT_EQ(decided, 0);
    // That is 34: the colour state 2 in the low four bits and the count 2 in the bits above them.
    EXPECT_EQ(kind, 2 + 2 * 16) << "colour with its two colours counted";
    EXPECT_EQ(Order(), "S2 p1 |");
}

TEST_F(Replay, PostersTileTheirPagesWithMarks)
{
    for (int reverse = 0; reverse < 2; reverse++) {
        SCOPED_TRACE(reverse ? "reversed" : "forward");
        Document d;
        d.settings = {{kLayoutKind, 1}, {kPosterTiles, 771}, {kPosterMarks, 1}, {kReverse, static_cast<ULONGLONG>(reverse)}};
        d.pages = 1;
        ASSERT_TRUE(Print(d));
        // One page becomes nine tiles, and each tile is a side with its own setup and end.
        EXPECT_EQ(Count("KR_StartPage"), 9u);
        EXPECT_EQ(Count("KR_EndPage"), 9u);
        EXPECT_EQ(Count("KR_DrawPath"), 9u * 12u) << "twelve cut marks on each tile";
        EXPECT_TRUE(Clean());
        // The tile transforms: each a third of the poster further, the last tile first when reversed.
        std::vector<std::string> axes;
        // Lines with an unscaled, unturned matrix are not tile placements; leaving them out should
        // keep one line for each of the nine tiles.
        for (const std::string &line : Lines("KR_SetAxis"))
            if (line.find(" 1 0 0 1 ") == std::string::npos)
                axes.push_back(line);
        ASSERT_EQ(axes.size(), 9u);
        // The reversed run is turned round, so that entry 0 is the poster's corner tile in both
        // runs and the same checks serve both.
        std::vector<std::string> forward = axes;
        if (reverse)
            std::reverse(forward.begin(), forward.end());
        std::vector<std::string> sorted = forward;
        // std::unique finds only equal neighbours, so the lines must be sorted first. If it
        // returns the end, no two tiles share a transform.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "nine tiles, nine transforms";
        EXPECT_NE(forward[0].find(" 99.2"), std::string::npos) << forward[0] << ": tile 0 is the poster's corner";
    }
}

TEST_F(Replay, BookletsPutTwoPagesOnEachSide)
{
    struct Row {
        const char *what;
        Document doc;
        const char *order;
    };
    // The sample model has no booklet order of its own: the outermost sheet comes first.
    const Row rows[] = {
        {"8 pages: 0 and 7, 1 and 6 ...", {{{kLayoutKind, 2}}, 8, {}, {}},
         "S1 p8 p1 | S1 p7 p2 | S1 p6 p3 | S1 p5 p4 |"},
        {"5 pages: blank positions", {{{kLayoutKind, 2}}, 5, {}, {}}, "S1 p1 | S1 p2 | S1 p3 | S1 p5 p4 |"},
        {"kind 1: sections of 1 sheet", {{{kLayoutKind, 2}, {kBookletKind, 1}, {kDeviceBookletSheets, 1}}, 6, {}, {}},
         "S1 p4 p1 | S1 p3 p2 | S1 p5 | S1 p6 |"},
        {"kind 2: each section as it fills", {{{kLayoutKind, 2}, {kBookletKind, 2}, {kBookletSheets, 1}}, 6, {}, {}},
         "S1 p4 p1 | S1 p3 p2 | S1 p5 | S1 p6 |"},
        {"kind 2 with a section size of 0", {{{kLayoutKind, 2}, {kBookletKind, 2}, {kBookletSheets, 0}}, 8, {}, {}},
         "S1 p8 p1 | S1 p7 p2 | S1 p6 p3 | S1 p5 p4 |"},
        {"a one-sided cover: three sides for 6 pages",
         {{{kLayoutKind, 2}}, 6, {}, [](Pdev *p) { p->jobOptions.coverOneSided = 1; }},
         "S1 p6 p1 | S1 p5 p2 | S1 p4 p3 |"},
        {"kind 1 with a one-sided cover",
         {{{kLayoutKind, 2}, {kBookletKind, 1}, {kDeviceBookletSheets, 2}}, 6, {},
          [](Pdev *p) { p->jobOptions.coverOneSided = 1; }},
         "S1 p6 p1 | S1 p5 p2 | S1 p4 p3 |"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(Print(r.doc));
        EXPECT_EQ(Order(), r.order);
        EXPECT_TRUE(Clean());
    }
}

TEST_F(Replay, FortyBookletPagesInSectionsOfThreeSheets)
{
    for (WORD kind : {1, 2}) {
        SCOPED_TRACE(kind);
        Document d;
        // Both section sizes are set, so the same document serves both kinds.
        d.settings = {{kLayoutKind, 2}, {kBookletKind, kind}, {kDeviceBookletSheets, 3}, {kBookletSheets, 3}};
        d.pages = 40;
        ASSERT_TRUE(Print(d));
        // Kind 1 splits the 10 sheets 3, 3, 2, 2; kind 2 prints every 3 sheets and the rest.
        EXPECT_EQ(Count("KR_StartPage"), 20u);
        // The first section holds pages 1 to 12 for either kind, so its outer side pairs p12 with
        // p1. The ten characters include the space after p1, which rules out a p1x page.
        std::string order = Order();
        EXPECT_EQ(order.substr(0, 10), "S1 p12 p1 ") << order;
        EXPECT_TRUE(Clean());
    }
}

// A booklet in sections with its @BKTP line: the job start waits for the end
// of the document, whose side count the header then carries.
TEST_F(Replay, NineBookletPagesTellTheirSideCountInTheHeader)
{
    Document d;
    d.settings = {{kLayoutKind, 2}, {kBookletKind, 1}, {kDeviceBookletSheets, 3}, {ITEM_BKTP_LINE_ON, 1}};
    d.pages = 9;
    ASSERT_TRUE(Print(d));
    std::vector<std::string> headers = Lines("KR_SendJobHeader");
    ASSERT_EQ(headers.size(), 1u);
    // The log writes a backslash before each quote of the header, so the expected text has them
    // too. The count is computed for pages 0 to 8 without a one-sided cover.
    std::string expected = "@PJL SET JOBATTR=\\\"@BKTP=" + std::to_string(job_BookletSideCount(0, 8, 0)) + "\\\"";
    EXPECT_NE(headers[0].find(expected), std::string::npos) << headers[0];
    // Nine pages are filled up to 12 positions, which is three sheets or six sides.
    EXPECT_EQ(Count("KR_StartPage"), 6u) << "nine pages on three sheets";
    EXPECT_TRUE(Clean());
}

TEST_F(Replay, ABlankBookletSideComesFromTheFirstTray)
{
    // One page reversed (innermost sheet first): the side without a page is printed blank.
    Document d;
    d.settings = {{kLayoutKind, 2}, {kReverse, 1}};
    d.pages = 1;
    BYTE firstCode = 0xEE;
    // The tray code is asked for while the device exists; Print has disabled it by the time the
    // log is checked.
    d.beforeEnd = [&](Pdev *p) { job_GetTrayCode(p, p->jobOptions.firstTray, &firstCode); };
    ASSERT_TRUE(Print(d)) << "a blank side does not fail the job";
    // One page still takes a sheet with two sides. Innermost first, the blank side comes before
    // the one with p1, and both must name the first tray.
    EXPECT_EQ(Order(true), "S1/t" + std::to_string(firstCode) + " | S1/t" + std::to_string(firstCode) + " p1 |");
    EXPECT_TRUE(Clean());
}

TEST_F(Replay, TheJobCopyHoldsEverySide)
{
    Document d;
    d.settings = {{kJobCopy, 1}};
    d.pages = 3;
    ASSERT_TRUE(Print(d));
    EXPECT_EQ(Order(), "S1 p1 | S1 p2 | S1 p3 |") << "every side on paper";
    EXPECT_EQ(Count("KR_SetPatternResolution"), 0u) << "no pattern resolution at its job start";
    EXPECT_EQ(Count("KR_StartJob"), 1u);
    EXPECT_TRUE(Clean());
}

TEST_F(Replay, ADamagedStoreFailsTheJobCleanly)
{
    // The first record's tag, and its link.
    for (size_t at : {size_t(0), size_t(4)}) {
        SCOPED_TRACE(at);
        Document d;
        d.settings = {{kReverse, 1}};
        d.pages = 2;
        d.beforeEnd = [at](Pdev *p) {
            WorkFile &w = p->channel->store;
            // A failed assertion here leaves only this function, not the test; it keeps the write
            // within bytes the store already holds.
            ASSERT_GT(w.size, at + 4);
            const BYTE junk[4] = {0xEE, 0xEE, 0xEE, 0xEE};
            // The position is set before writing, so that the junk replaces four stored bytes at
            // the chosen offset.
            och_SeekWorkFile(&w, at);
            ASSERT_EQ(och_WriteWorkFile(&w, junk, sizeof junk), 4);
        };
        // The block count in Print is checked on this path too, so a failed replay must still give
        // back its memory.
        EXPECT_FALSE(Print(d)) << "the replay fails the job";
        EXPECT_EQ(Count("KR_StartJob"), 1u);
    }
}

TEST_F(Replay, AnAbortLeavesNoWorkFileAndNoListEntry)
{
    Document d;
    d.settings = {{kReverse, 1}};
    d.pages = 2;
    d.abort = true;
    // The result is ignored because an aborted document gives false in any case.
    Print(d);
    // Without a name the two checks below would prove nothing, so the test stops here if no page
    // was held.
    ASSERT_FALSE(storeName_.empty()) << "the pages were held in a work file";
    EXPECT_EQ(GetFileAttributesW(storeName_.c_str()), INVALID_FILE_ATTRIBUTES);
    std::u16string key = och_GetTempKeyBase() + u"TempFile\\";
    // A backslash separates registry keys, so the ones in the file's path become slashes and the
    // whole path is one key name.
    for (char16_t c : storeName_)
        key += c == u'\\' ? u'/' : c;
    HKEY h = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h), ERROR_SUCCESS) << "unlisted";
    // The key is open only if the check above failed, and it is closed so that the failure does
    // not leave a handle behind.
    if (h)
        RegCloseKey(h);
}

} // namespace
