// The job and page sequencer through the document calls of the graphics
// module on the monochrome sample: for each row of settings and document
// calls, the library calls the stand-in library logged, the job's counters,
// the bytes that reached the spooler, and everything given back afterwards.
#include "gdv_testing.h"
#include "job/job_seq.h"
#include "och.h"
#include "pdl.h"

#include "plt/paths.h"
#include "plt/root.h"
#include "plt/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace gdvtest;

namespace {

const char16_t kLog[] = u"C:\\krpdl-seq.log";

class Sequencer : public DriverFixture {
protected:
    void SetUp() override
    {
        DriverFixture::SetUp();
        ASSERT_TRUE(plt_SetSetting("krpdl_log", "C:\\krpdl-seq.log"));
        printer_ = Printer();
        // The first record loads what stays for the process (settings library, code pages).
        DHPDEV warm = Enable(nullptr, printer_);
        ASSERT_NE(warm, nullptr);
        DrvDisablePDEV(warm);
        baseline_ = plt_LiveBlocks(PLT_MEM_GLOBAL);
    }
    Pdev *P() { return reinterpret_cast<Pdev *>(pdev_); }
    void SetItem(WORD item, ULONGLONG value)
    {
        const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
        ASSERT_NE(entry, nullptr) << item;
        ValueSlot slot{};
        slot.raw = value;
        ASSERT_TRUE(itm_SetItemValue(item, &P()->settings, P()->deviceSettings, -1, entry->type, &slot)) << item;
    }
    // The library calls logged so far, by name.
    std::vector<std::string> Calls()
    {
        std::string host;
        plt_MapPath(kLog, host, true);
        std::ifstream in(host, std::ios::binary);
        std::vector<std::string> out;
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#')
                out.push_back(line.substr(0, line.find(' ')));
        return out;
    }
    std::string Log()
    {
        std::string host;
        plt_MapPath(kLog, host, true);
        std::ifstream in(host, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static size_t Count(const std::vector<std::string> &calls, const char *name)
    {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
    }
    HANDLE printer_ = nullptr;
    DHPDEV pdev_ = nullptr;
    size_t baseline_ = 0;
};

// One row: the settings changed, the pages sent (true: drawn on before it is
// sent), how the document ends, and what the library and the job's counters show.
struct Row {
    const char *what;
    std::vector<std::pair<WORD, ULONGLONG>> settings;
    int pages;
    bool abortAfter;  // ED_ABORTDOC instead of an ordinary end
    // Expected.
    size_t startPages, showPages, axes;
    bool jobFramed;  // job start, header, trailer and end job
    WORD pagesEnded, sides, sheets;  // before the document's end, which ends a side still open
};

TEST_F(Sequencer, SettingsGiveTheirLibraryCallsAndCounters)
{
    const Row rows[] = {
        {"a plain 3-page document", {}, 3, false, 3, 3, 3, true, 3, 3, 3},
        {"no page: no job start or end", {}, 0, false, 0, 0, 0, false, 0, 0, 0},
        {"2-up: two sides for three pages", {{ITEM_PAGES_PER_SHEET, 2}}, 3, false, 2, 2, 3, true, 3, 1, 1},
        {"4-up: one side", {{ITEM_PAGES_PER_SHEET, 4}}, 3, false, 1, 1, 3, true, 3, 0, 0},
        {"duplex: three sides on two sheets", {{ITEM_DM_DUPLEX, 2}}, 3, false, 3, 3, 3, true, 3, 3, 1},
        {"4 pages, two per side, duplex", {{ITEM_PAGES_PER_SHEET, 2}, {ITEM_DM_DUPLEX, 2}}, 4, false, 2, 2, 4, true, 4,
         2, 1},
        {"empty pages dropped as blank", {{ITEM_PRINTER_OPTION_B, 1}}, 2, false, 0, 0, 0, false, 0, 0, 0},
        {"abandoned after page 2", {}, 2, true, 2, 2, 2, false, 2, 2, 2},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        std::string host;
        plt_MapPath(kLog, host, true);
        std::remove(host.c_str());
        pdev_ = Enable(nullptr, printer_);
        ASSERT_NE(pdev_, nullptr);
        ASSERT_NE(DrvEnableSurface(pdev_), nullptr);
        for (const auto &s : r.settings)
            SetItem(s.first, s.second);
        SURFOBJ so{};
        so.dhpdev = pdev_;
        so.dhsurf = reinterpret_cast<DHSURF>(pdev_);
        so.iType = STYPE_DEVICE;
        std::u16string doc = u"rows", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(job, 0u);
        ASSERT_TRUE(DrvStartDoc(&so, doc.data(), job));
        for (int i = 0; i < r.pages; i++) {
            ASSERT_TRUE(DrvStartPage(&so));
            ASSERT_TRUE(DrvSendPage(&so)) << "page " << i + 1;
        }
        WORD ended = P()->jobState.pagesEnded, sides = P()->jobState.sides, sheets = P()->jobState.sheets;
        bool jobEnded = DrvEndDoc(&so, r.abortAfter ? ED_ABORTDOC : 0);
        EXPECT_TRUE(jobEnded);
        if (r.abortAfter) {
            EXPECT_NE(P()->channel, nullptr) << "an abandoned document keeps its job until the surface goes";
            EXPECT_TRUE(P()->jobState.state & JOB_OPEN);
        } else {
            EXPECT_EQ(P()->channel, nullptr);
            EXPECT_EQ(P()->jobState.state, 0u);
        }
        DrvDisableSurface(pdev_);
        EXPECT_EQ(P()->channel, nullptr);
        EXPECT_EQ(P()->commandLayer, nullptr);
        EndDocPrinter(printer_);
        DrvDisablePDEV(pdev_);
        pdev_ = nullptr;
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "every block given back";

        std::vector<std::string> calls = Calls();
        EXPECT_EQ(ended, r.pagesEnded);
        EXPECT_EQ(sides, r.sides);
        EXPECT_EQ(sheets, r.sheets);
        EXPECT_EQ(Count(calls, "KR_StartPage"), r.startPages);
        EXPECT_EQ(Count(calls, "KR_EndPage"), r.startPages);
        EXPECT_EQ(Count(calls, "KR_ShowPage"), r.showPages);
        EXPECT_EQ(Count(calls, "KR_SetAxis"), r.axes);
        size_t framed = r.jobFramed ? 1 : 0;
        EXPECT_EQ(Count(calls, "KR_SendJobTrailer"), framed);
        EXPECT_EQ(Count(calls, "KR_EndJob"), framed);
        if (!r.abortAfter) {
            EXPECT_EQ(Count(calls, "KR_StartJob"), framed);
            EXPECT_EQ(Count(calls, "KR_SendJobHeader"), framed);
            EXPECT_EQ(Count(calls, "KR_SetPatternResolution"), framed);
        }
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), "KR_Initialize");
        EXPECT_EQ(calls.back(), "KR_Finalize");
        EXPECT_NE(Log().find("ends with 0 violation(s)"), std::string::npos) << Log();
        if (r.jobFramed) {
            // The job's order: the start and the header before the first page, the trailer after the last.
            auto first = std::find(calls.begin(), calls.end(), "KR_StartPage");
            auto header = std::find(calls.begin(), calls.end(), "KR_SendJobHeader");
            auto trailer = std::find(calls.begin(), calls.end(), "KR_SendJobTrailer");
            EXPECT_LT(header - calls.begin(), first - calls.begin());
            EXPECT_GT(trailer - calls.begin(), std::find(calls.rbegin(), calls.rend(), "KR_EndPage").base() -
                                                   calls.begin() - 1);
            // The spooler job ends with the trailer the model asks for: no attribute lines, 15 bytes.
            PltSpoolJob spooled;
            std::string bytes;
            ASSERT_TRUE(plt_ReadSpoolJob(job, spooled, &bytes));
            ASSERT_GE(bytes.size(), 15u);
            EXPECT_EQ(bytes.substr(bytes.size() - 15), std::string("\x1b%-12345X@EOJO\n"));
            EXPECT_EQ(bytes.substr(0, 9), std::string("\x1b%-12345X"));
        }
    }
}

// A job that needs the page store prints through it: its page is held, not refused.
TEST_F(Sequencer, AJobThatNeedsThePageStorePrintsThroughIt)
{
    const struct {
        const char *what;
        WORD item;
        ULONGLONG value;
    } rows[] = {
        {"automatic colour", ITEM_COLOR_MODE, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        pdev_ = Enable(nullptr, printer_);
        ASSERT_NE(pdev_, nullptr);
        SetItem(r.item, r.value);
        SURFOBJ so{};
        so.dhpdev = pdev_;
        so.dhsurf = reinterpret_cast<DHSURF>(pdev_);
        so.iType = STYPE_DEVICE;
        std::u16string doc = u"stored", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
        ASSERT_TRUE(DrvStartDoc(&so, doc.data(), 1));
        ASSERT_TRUE(DrvStartPage(&so));
        EXPECT_NE(job_StoredJobOption(P()), nullptr);
        EXPECT_TRUE(DrvSendPage(&so));
        EXPECT_FALSE(P()->jobState.state & JOB_ABORTED);
        EXPECT_TRUE(DrvEndDoc(&so, 0));
        EXPECT_EQ(P()->jobState.capture, 0u) << "the store is closed with the job";
        EndDocPrinter(printer_);
        DrvDisablePDEV(pdev_);
        pdev_ = nullptr;
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_);
    }
}

// Page transforms: nothing before the first page; a refusal is reported.
TEST_F(Sequencer, APageTransformBeforeTheFirstPageDoesNothing)
{
    pdev_ = Enable(nullptr, printer_);
    ASSERT_NE(pdev_, nullptr);
    const PageTransform identity = {1, 0, 0, 1, 0, 0};
    EXPECT_EQ(job_EmitPageTransform(nullptr, &identity), -1);
    EXPECT_EQ(job_EmitPageTransform(P(), &identity), 0) << "no job: nothing";
    P()->jobState.state = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE;
    EXPECT_EQ(job_EmitPageTransform(P(), &identity), -1) << "no command layer to take it";
    EXPECT_EQ(job_EmitPageTransform(P(), nullptr), 0) << "no transform: nothing to send";
    P()->jobState.state = 0;
    DrvDisablePDEV(pdev_);
    pdev_ = nullptr;
}

} // namespace

namespace {

// A new job block takes the session's slot in place of the one there, which is
// freed: a block a copy or recipient would otherwise leak.
TEST_F(Sequencer, ANewJobBlockFreesTheOneItsSlotHeld)
{
    pdev_ = Enable(nullptr, printer_);
    ASSERT_NE(pdev_, nullptr);
    SURFOBJ so{};
    so.dhpdev = pdev_;
    so.dhsurf = reinterpret_cast<DHSURF>(pdev_);
    so.iType = STYPE_DEVICE;
    std::u16string doc = u"blocks", raw = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    ASSERT_TRUE(DrvStartDoc(&so, doc.data(), 1));
    ASSERT_TRUE(DrvStartPage(&so));
    ASSERT_EQ(job_EnsurePageOpen(P()), 0) << "the first page sends the header";
    // In the middle of a page the library refuses the blocks; the session keeps them all the same.
    const INT live = P()->channel->liveBlocks;
    for (int i = 0; i < 3; i++) {
        job_BuildJobBlock(P(), JOB_BLOCK_HEADER, 0);
        EXPECT_EQ(P()->channel->liveBlocks, live + (i ? 1 : 0)) << "header " << i;
        job_BuildJobBlock(P(), JOB_BLOCK_TRAILER, 0);
        EXPECT_EQ(P()->channel->liveBlocks, live + 1) << "trailer " << i << ": one slot more, never two";
    }
    EXPECT_TRUE(DrvSendPage(&so));
    EXPECT_TRUE(DrvEndDoc(&so, 0));
    EndDocPrinter(printer_);
    DrvDisablePDEV(pdev_);
    pdev_ = nullptr;
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_);
}

} // namespace
