// The job and page sequencer through the document calls of the graphics
// module on the monochrome sample: for each row of settings and document
// calls, the library calls the stand-in library logged, the job's counters,
// the bytes that reached the spooler, and everything given back afterwards.
#include "draw/clr.h"
#include "gdv_escape.h"
#include "gdv_testing.h"
#include "job/job_seq.h"
#include "och.h"
#include "pdl.h"

#include "plt/files.h"
#include "plt/handles.h"
#include "plt/paths.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/user.h"
#include "test_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace gdvtest;

namespace {

// SetUp gives the library the same path as a narrow string. The two spellings must stay equal: the
// tests delete and read this one, while the library writes to the other.
const char16_t kLog[] = u"C:\\krpdl-seq.log";

// The tests share one life cycle: enable a record, print through the Drv calls, disable it, then
// compare the live global blocks with baseline_ and read the library's log. pdev_ holds the record
// under test and is set back to null once that record is disabled.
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
        // Counted after the warm-up record is gone, so the blocks that stay for the process are
        // part of the baseline. Counted before it, those blocks would look like leaks in the first
        // comparison.
        baseline_ = plt_LiveBlocks(PLT_MEM_GLOBAL);
    }
    // Casts the handle afresh on each call, so it follows pdev_ from record to record. The result
    // may be dereferenced between Enable and DrvDisablePDEV; after that pdev_ is null or stale.
    Pdev *P() { return reinterpret_cast<Pdev *>(pdev_); }
    void SetItem(WORD item, ULONGLONG value)
    {
        // The qualification is needed: inside the class the plain name finds this two-argument
        // member first, and the three-argument helper would stay hidden.
        gdvtest::SetItem(P(), item, value);
    }
    // The library calls logged so far, by name.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        // Cuts each line at its first space, which drops the arguments. A line without a space is
        // kept whole, because find then gives npos and substr takes everything.
        for (const std::string &line : LibraryCalls(kLog))
            out.push_back(line.substr(0, line.find(' ')));
        return out;
    }
    std::string Log()
    {
        // The full text, for what Calls() cuts away: the arguments and the closing line with the
        // count of violations.
        return LibraryLog(kLog);
    }
    static size_t Count(const std::vector<std::string> &calls, const char *name)
    {
        // Compares whole names, so a call whose name merely begins with the wanted one is not
        // counted.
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
    // Applied in this order after the surface is enabled and before DrvStartDoc, so the document
    // starts with them in force.
    std::vector<std::pair<WORD, ULONGLONG>> settings;
    int pages;
    bool abortAfter;  // ED_ABORTDOC instead of an ordinary end
    // Expected.
    size_t startPages, showPages, axes;
    // Turned into an expected count of 1 or 0 for the trailer and end-job calls, and for the start
    // calls too unless the document is abandoned.
    bool jobFramed;  // job start, header, trailer and end job
    WORD pagesEnded, sides, sheets;  // before the document's end, which ends a side still open
};

// Each row prints on a record of its own. The counters are copied while the document is still
// open, the channel and command layer are checked after the surface goes, and the log is read
// last, when the library session has closed.
TEST_F(Sequencer, SettingsGiveTheirLibraryCallsAndCounters)
{
    // Two pages per sheet with three pages: pages 1 and 2 fill a side, page 3 opens a second one.
    // The library sees 2 page starts and 3 axes, but the counters show 1 side, as the second is
    // still open. With four per sheet all three pages share one open side, so sides is 0. In
    // duplex, three sides make one full sheet and a front, so sheets is 1.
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
        // std::remove works on host files, so the path has to be mapped first. Deleting the log
        // makes the counts below those of this row alone; the result is ignored because there may
        // be no log yet.
        plt_MapPath(kLog, host, true);
        std::remove(host.c_str());
        pdev_ = Enable(nullptr, printer_);
        ASSERT_NE(pdev_, nullptr);
        ASSERT_NE(DrvEnableSurface(pdev_), nullptr);
        for (const auto &s : r.settings)
            SetItem(s.first, s.second);
        // Built by hand with the fields set here, the rest zero. Both handles carry the record's
        // own address.
        SURFOBJ so{};
        so.dhpdev = pdev_;
        so.dhsurf = reinterpret_cast<DHSURF>(pdev_);
        so.iType = STYPE_DEVICE;
        std::u16string doc = u"rows", raw = u"RAW";
        // The structure holds bare pointers into doc and raw, so both strings must outlive the
        // StartDocPrinterW call.
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        // The returned id is 0 on failure. It goes to DrvStartDoc and later picks the spooled
        // bytes to read back.
        DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(job, 0u);
        ASSERT_TRUE(DrvStartDoc(&so, doc.data(), job));
        for (int i = 0; i < r.pages; i++) {
            ASSERT_TRUE(DrvStartPage(&so));
            // Nothing is drawn between the two calls, so these pages are all empty. They still
            // print, except in the row that sets ITEM_PRINTER_OPTION_B, where no page start
            // reaches the library.
            ASSERT_TRUE(DrvSendPage(&so)) << "page " << i + 1;
        }
        // Copied before DrvEndDoc, which ends a side still open and would so change the sides and
        // sheets the rows expect.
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
        // For an abandoned document this is the step that frees the channel kept above, so the two
        // checks that follow have to come before DrvDisablePDEV takes the record away.
        DrvDisableSurface(pdev_);
        EXPECT_EQ(P()->channel, nullptr);
        EXPECT_EQ(P()->commandLayer, nullptr);
        EndDocPrinter(printer_);
        DrvDisablePDEV(pdev_);
        pdev_ = nullptr;
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "every block given back";

        // Read after the record is gone, because the closing KR_Finalize is expected as the log's
        // last call.
        std::vector<std::string> calls = Calls();
        EXPECT_EQ(ended, r.pagesEnded);
        EXPECT_EQ(sides, r.sides);
        EXPECT_EQ(sheets, r.sheets);
        EXPECT_EQ(Count(calls, "KR_StartPage"), r.startPages);
        // Compared with startPages on purpose: every device page opened has to be closed, also in
        // the abandoned row, where both counts are 2.
        EXPECT_EQ(Count(calls, "KR_EndPage"), r.startPages);
        EXPECT_EQ(Count(calls, "KR_ShowPage"), r.showPages);
        EXPECT_EQ(Count(calls, "KR_SetAxis"), r.axes);
        size_t framed = r.jobFramed ? 1 : 0;
        EXPECT_EQ(Count(calls, "KR_SendJobTrailer"), framed);
        EXPECT_EQ(Count(calls, "KR_EndJob"), framed);
        // The abandoned row expects no trailer and no end job, but its two pages did reach the
        // device, so jobFramed says nothing about its start calls and they are left out.
        if (!r.abortAfter) {
            EXPECT_EQ(Count(calls, "KR_StartJob"), framed);
            EXPECT_EQ(Count(calls, "KR_SendJobHeader"), framed);
            EXPECT_EQ(Count(calls, "KR_SetPatternResolution"), framed);
        }
        // front() and back() on an empty vector are undefined, hence the assertion. Rows that
        // print no page still open and close the library session.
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
            // The reverse search finds the last KR_EndPage, and base() points one past it, so the
            // 1 is taken off again. With that call at index 7, base() stands at 8 and the
            // trailer's index must be above 7.
            EXPECT_GT(trailer - calls.begin(), std::find(calls.rbegin(), calls.rend(), "KR_EndPage").base() -
                                                   calls.begin() - 1);
            // The spooler job opens with the model's @PJL JOB line and ends with the
            // trailer of its attribute lines, 18 bytes.
            PltSpoolJob spooled;
            std::string bytes;
            ASSERT_TRUE(plt_ReadSpoolJob(job, spooled, &bytes));
            // Checked before the subtraction below: the size is unsigned, so 18 taken from a
            // shorter job would wrap to a huge offset and substr would throw.
            ASSERT_GE(bytes.size(), 18u);
            // The 18 bytes are 9 for the escape sequence up to the X and 9 for the EOJ line with
            // its newline. The 31 bytes compared at the start are the same 9 and 22 for the JOB
            // line.
            EXPECT_EQ(bytes.substr(bytes.size() - 18), std::string("\x1b%-12345X@PJL EOJ\n"));
            EXPECT_EQ(bytes.substr(0, 31), std::string("\x1b%-12345X@PJL JOB MODE=PRINTER\n"));
        }
    }
}

// Sheets the sequencer adds or completes on its own (separator, trailing and
// inserted sheets, a sheet a tray change completes), blank pages with and
// without their show page by the stream version, and a tray the model does not
// know. Each row: the settings, the settings changed before page 2, the page
// whose DrvSendPage fails (0: none), the device pages and show pages the
// library saw, the job's counters before its end and whether it was ended.
struct SheetRow {
    const char *what;
    std::vector<std::pair<WORD, ULONGLONG>> settings;
    int pages;
    // Applied between the first page's DrvSendPage and the second's DrvStartPage, with the
    // document open, so they take effect in the middle of the job.
    std::vector<std::pair<WORD, ULONGLONG>> beforePage2;
    // Counted from 1 like the page loop. With 0 no page number matches, so every page has to
    // succeed.
    int failsAt;
    size_t startPages, showPages;
    WORD pagesEnded, sides, sheets;
    bool ended;
};

// Stream versions on either side of the one from which the device makes blank pages itself.
const ULONGLONG kBelowBlank = 0x1010000, kFromBlank = 0x1020000;
// The rows rely on the sample model having a source record for the first value and none for the
// second. A change to the first starts a new sheet, a change to the second aborts the job at the
// next page sent.
const WORD kTray1 = 1, kNoSuchTray = 2;

// Device pages and the job's counters are checked apart because added sheets show up in the
// library's calls but not in pagesEnded, sides or sheets, whereas a blank back made by a tray
// change is counted without a device page.
TEST_F(Sequencer, SheetsTheSequencerAddsAndTheTraysTheyComeFrom)
{
    // First row: page 1 is a front, the tray change adds its blank back, page 2 is the next front
    // and page 3 its back. That gives 4 sides on 2 sheets from 3 device pages. The duplex
    // separator takes a front and a back, so 2 + 3 = 5 device pages, while the counters stay at
    // the document's 3 sides and 1 full sheet. Inserts {3, 3} on 4 pages give 2 + 4 = 6 device
    // pages and, from 0x1020000, 4 show pages.
    const SheetRow rows[] = {
        {"a tray change on a back side completes the sheet: its blank back is counted, not printed",
         {{ITEM_DM_DUPLEX, 2}}, 3, {{ITEM_DM_DEFAULT_SOURCE, kTray1}}, 0, 3, 3, 3, 4, 2, true},
        {"no tray change: three sides on two sheets", {{ITEM_DM_DUPLEX, 2}}, 3, {{ITEM_DM_DEFAULT_SOURCE, 7}}, 0, 3, 3,
         3, 3, 1, true},
        {"a leading separator sheet from its tray, no show page from 0x1020000",
         {{ITEM_COVER_SHEET_ON, 1}, {ITEM_COVER_FROM_TRAY, 0}, {ITEM_COVER_TRAY, kTray1},
          {ITEM_STREAM_VERSION, kFromBlank}},
         3, {}, 0, 4, 3, 3, 3, 3, true},
        {"a leading separator sheet shown below 0x1020000, with its blank back in duplex",
         {{ITEM_COVER_SHEET_ON, 1}, {ITEM_COVER_FROM_TRAY, 0}, {ITEM_COVER_TRAY, kTray1}, {ITEM_DM_DUPLEX, 2},
          {ITEM_STREAM_VERSION, kBelowBlank}},
         3, {}, 0, 5, 5, 3, 3, 1, true},
        {"a trailing sheet after the last page",
         {{ITEM_TRAILING_SHEET_ON, 1}, {ITEM_TRAILING_TRAY, kTray1}, {ITEM_STREAM_VERSION, kFromBlank}}, 2, {}, 0, 3,
         2, 2, 2, 2, true},
        {"inserted sheets {3, 3, 0, ...}: two before sheet 3, each once",
         {{ITEM_INSERT_SHEETS_ON, 1}, {ITEM_INSERT_TRAY, kTray1}, {ITEM_INSERT_PAGE_FIRST, 3},
          {ITEM_INSERT_PAGE_FIRST + 1, 3}, {ITEM_STREAM_VERSION, kFromBlank}},
         4, {}, 0, 6, 4, 4, 4, 4, true},
        {"inserted sheets shown below 0x1020000",
         {{ITEM_INSERT_SHEETS_ON, 1}, {ITEM_INSERT_TRAY, kTray1}, {ITEM_INSERT_PAGE_FIRST + 4, 2},
          {ITEM_STREAM_VERSION, kBelowBlank}},
         2, {}, 0, 3, 3, 2, 2, 2, true},
        {"a tray without a source record aborts the job at its first page",
         {{ITEM_DM_DEFAULT_SOURCE, kNoSuchTray}}, 2, {}, 1, 1, 0, 0, 0, 0, false},
        {"a tray without a source record on page 2 aborts the job there", {}, 2,
         {{ITEM_DM_DEFAULT_SOURCE, kNoSuchTray}}, 2, 2, 1, 1, 1, 1, false},
    };
    for (const SheetRow &r : rows) {
        SCOPED_TRACE(r.what);
        std::string host;
        plt_MapPath(kLog, host, true);
        std::remove(host.c_str());
        pdev_ = Enable(nullptr, printer_);
        ASSERT_NE(pdev_, nullptr);
        ASSERT_NE(DrvEnableSurface(pdev_), nullptr);
        for (const auto &setting : r.settings)
            SetItem(setting.first, setting.second);
        SURFOBJ so{};
        so.dhpdev = pdev_;
        so.dhsurf = reinterpret_cast<DHSURF>(pdev_);
        so.iType = STYPE_DEVICE;
        std::u16string doc = u"sheets", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(job, 0u);
        ASSERT_TRUE(DrvStartDoc(&so, doc.data(), job));
        for (int i = 1; i <= r.pages; i++) {
            if (i == 2)
                for (const auto &setting : r.beforePage2)
                    SetItem(setting.first, setting.second);
            ASSERT_TRUE(DrvStartPage(&so));
            // Checks both directions: the page named by failsAt must fail and the ones before it
            // must succeed.
            EXPECT_EQ(DrvSendPage(&so), i != r.failsAt) << "page " << i;
            if (i == r.failsAt) {
                EXPECT_TRUE(P()->jobState.state & JOB_ABORTED);
                EXPECT_EQ(P()->commandLayer, nullptr) << "the aborted job's objects are freed at once";
                // The job is already aborted here, so the remaining pages are not sent and the
                // counters stay as the failing page left them.
                break;
            }
        }
        WORD ended = P()->jobState.pagesEnded, sides = P()->jobState.sides, sheets = P()->jobState.sheets;
        // After an aborted page the end of the document reports failure as well, and the channel
        // must be gone in both cases, without waiting for the surface.
        EXPECT_EQ(DrvEndDoc(&so, 0), r.ended);
        EXPECT_EQ(P()->channel, nullptr);
        DrvDisableSurface(pdev_);
        EndDocPrinter(printer_);
        DrvDisablePDEV(pdev_);
        pdev_ = nullptr;
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "every block given back";

        std::vector<std::string> calls = Calls();
        EXPECT_EQ(ended, r.pagesEnded);
        EXPECT_EQ(sides, r.sides);
        EXPECT_EQ(sheets, r.sheets);
        EXPECT_EQ(Count(calls, "KR_StartPage"), r.startPages);
        EXPECT_EQ(Count(calls, "KR_ShowPage"), r.showPages);
        // The pairing is demanded of jobs that ended. An aborted one stops inside its failing
        // page, whose KR_StartPage is already counted: with the unknown tray on page 2 that is 2
        // starts but 1 show page.
        if (r.ended) {
            EXPECT_EQ(Count(calls, "KR_EndPage"), r.startPages);
        }
        EXPECT_EQ(Count(calls, "KR_SendJobTrailer"), r.ended ? 1u : 0u);
        EXPECT_EQ(Count(calls, "KR_EndJob"), r.ended ? 1u : 0u);
        ASSERT_FALSE(calls.empty());
        // An aborted job has no trailer and no end job, yet its library session must still be
        // closed.
        EXPECT_EQ(calls.back(), "KR_Finalize");
    }
}

// A surface object as GDI hands it for a record.
SURFOBJ Surface(DHPDEV pdev)
{
    SURFOBJ so{};
    so.dhpdev = pdev;
    so.dhsurf = reinterpret_cast<DHSURF>(pdev);
    so.iType = STYPE_DEVICE;
    return so;
}

// The counterpart of P() for tests that hold more than one record at a time and so cannot go
// through pdev_.
Pdev *Of(DHPDEV pdev)
{
    return reinterpret_cast<Pdev *>(pdev);
}

// The page-setup and axis lines of the library's log, in order.
std::vector<std::string> Lines(const std::string &log, const char *prefix)
{
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line;
    // rfind with position 0 can match at the start of the line and nowhere else, which makes it a
    // prefix test. A trailing space in the prefix keeps out longer call names.
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

// DrvResetPDEV before the first page and after it: the job goes on on the new
// record with the moved channel and library session, framed once by its job
// start and trailer; the pages after the reset are laid out for the new
// record's landscape paper.
TEST_F(Sequencer, AResetMovesTheDocumentToTheNewRecord)
{
    // 0 resets a document that has sent no page, 1 and 2 reset one in progress. The document has
    // three pages in each case, so the totals below are the same for all of them.
    for (int before : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(before) + " page(s) before the reset");
        std::string host;
        plt_MapPath(kLog, host, true);
        std::remove(host.c_str());
        DHPDEV old = Enable(nullptr, printer_);
        ASSERT_NE(old, nullptr);
        ASSERT_NE(DrvEnableSurface(old), nullptr);
        SURFOBJ so = Surface(old);
        std::u16string doc = u"reset", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(job, 0u);
        ASSERT_TRUE(DrvStartDoc(&so, doc.data(), job));
        for (int i = 0; i < before; i++) {
            ASSERT_TRUE(DrvStartPage(&so));
            ASSERT_TRUE(DrvSendPage(&so));
        }
        // The addresses are kept to compare them after the reset. Equal pointers show that the
        // channel and its session were moved and not made anew.
        OutputChannel *channel = Of(old)->channel;
        ASSERT_NE(channel, nullptr);
        PdlSession *session = channel->session;
        ASSERT_NE(session, nullptr);
        // Orientation 2 is landscape. The vector owns the bytes of the DEVMODEW, so it must live
        // until Enable has returned.
        std::vector<BYTE> landscape = OwnDevmode(printer_, {{ITEM_DM_ORIENTATION, 2}});
        DHPDEV next = Enable(reinterpret_cast<DEVMODEW *>(landscape.data()), printer_);
        ASSERT_NE(next, nullptr);
        // Both records are alive during the call. Afterwards the old one must hold no channel, or
        // tearing it down next would take the running job with it.
        ASSERT_TRUE(DrvResetPDEV(old, next));
        EXPECT_EQ(Of(next)->channel, channel);
        EXPECT_EQ(Of(next)->channel->session, session);
        EXPECT_EQ(Of(old)->channel, nullptr);
        // The old record goes completely before the document continues, so the remaining pages
        // also show that nothing moved still depends on it.
        DrvDisableSurface(old);
        DrvDisablePDEV(old);
        ASSERT_NE(DrvEnableSurface(next), nullptr);
        SURFOBJ nextSo = Surface(next);
        // The same job id is given again. This second start must join the running job, which the
        // counts of exactly one KR_StartJob and one KR_SendJobHeader confirm.
        ASSERT_TRUE(DrvStartDoc(&nextSo, doc.data(), job)) << "the moved document goes on";
        for (int i = before; i < 3; i++) {
            ASSERT_TRUE(DrvStartPage(&nextSo));
            ASSERT_TRUE(DrvSendPage(&nextSo)) << "page " << i + 1;
        }
        // The counters move along with the job: after a reset behind page 2 the new record sends a
        // single page, yet the count is 3.
        EXPECT_EQ(Of(next)->jobState.pagesEnded, 3);
        EXPECT_TRUE(DrvEndDoc(&nextSo, 0));
        DrvDisableSurface(next);
        EndDocPrinter(printer_);
        DrvDisablePDEV(next);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "every block given back";

        std::vector<std::string> calls = Calls();
        for (const char *once : {"KR_Initialize", "KR_StartJob", "KR_SendJobHeader", "KR_SendJobTrailer", "KR_EndJob",
                                 "KR_Finalize"})
            EXPECT_EQ(Count(calls, once), 1u) << once;
        EXPECT_EQ(Count(calls, "KR_StartPage"), 3u);
        EXPECT_EQ(Count(calls, "KR_EndPage"), 3u);
        const std::string log = Log();
        EXPECT_NE(log.find("ends with 0 violation(s)"), std::string::npos) << log;
        // The pages before the reset share their axis; those after it have the landscape one.
        std::vector<std::string> axes = Lines(log, "KR_SetAxis ");
        ASSERT_EQ(axes.size(), 3u);
        // With one page before the reset, axes 1 and 2 both differ from axis 0. With two, axis 1
        // equals it and axis 2 differs. With none, all three pages are landscape and equal, which
        // is why before == 0 is a case of its own.
        for (int i = 1; i < 3; i++)
            EXPECT_EQ(axes[i] == axes[0], i < before || before == 0) << axes[0] << " / " << axes[i];
        PltSpoolJob spooled;
        std::string bytes;
        ASSERT_TRUE(plt_ReadSpoolJob(job, spooled, &bytes));
        EXPECT_EQ(bytes.substr(0, 31), std::string("\x1b%-12345X@PJL JOB MODE=PRINTER\n"));
        ASSERT_GE(bytes.size(), 18u);
        EXPECT_EQ(bytes.substr(bytes.size() - 18), std::string("\x1b%-12345X@PJL EOJ\n"));
    }
}

// A document abandoned with ED_ABORTDOC keeps its job until the surface goes;
// a new document on the same record before that prints whole on a channel and
// command layer of its own.
TEST_F(Sequencer, ADocumentAfterAnAbandonedOnePrintsWhole)
{
    pdev_ = Enable(nullptr, printer_);
    ASSERT_NE(pdev_, nullptr);
    ASSERT_NE(DrvEnableSurface(pdev_), nullptr);
    SURFOBJ so = Surface(pdev_);
    std::u16string doc = u"again", raw = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    DWORD first = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(DrvStartDoc(&so, doc.data(), first));
    for (int i = 0; i < 2; i++) {
        ASSERT_TRUE(DrvStartPage(&so));
        ASSERT_TRUE(DrvSendPage(&so));
    }
    // Leaves the job open on the record, and the surface is deliberately not disabled, so the
    // second DrvStartDoc meets the abandoned job's state.
    ASSERT_TRUE(DrvEndDoc(&so, ED_ABORTDOC));
    EndDocPrinter(printer_);
    std::string host;
    plt_MapPath(kLog, host, true);
    // Dropping the log between the documents makes the three page starts counted below the second
    // document's own. With the first one's two pages they would be five.
    std::remove(host.c_str());
    DWORD second = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(second, 0u);
    ASSERT_TRUE(DrvStartDoc(&so, doc.data(), second));
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(DrvStartPage(&so));
        ASSERT_TRUE(DrvSendPage(&so)) << "page " << i + 1;
    }
    EXPECT_TRUE(DrvEndDoc(&so, 0));
    DrvDisableSurface(pdev_);
    EndDocPrinter(printer_);
    DrvDisablePDEV(pdev_);
    pdev_ = nullptr;
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "every block given back";
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(Count(calls, "KR_StartPage"), 3u);
    EXPECT_EQ(Count(calls, "KR_SendJobTrailer"), 1u);
    PltSpoolJob spooled;
    std::string bytes;
    // Reads the second job by its own id. A job line at offset 0 shows that nothing from the
    // abandoned document was sent ahead of it.
    ASSERT_TRUE(plt_ReadSpoolJob(second, spooled, &bytes));
    EXPECT_EQ(bytes.substr(0, 31), std::string("\x1b%-12345X@PJL JOB MODE=PRINTER\n"));
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(bytes.substr(bytes.size() - 18), std::string("\x1b%-12345X@PJL EOJ\n"));
}

// The job header through a document: the user name of a header built here
// (a user; the system account with and without the machine's default user),
// a prebuilt header from the table, which needs no user name, and a table
// whose entries the job cannot use.
TEST_F(Sequencer, TheJobHeaderOfTheUserOrTheTable)
{
    // The key whose DefaultUserName value the rows set or remove, to give the system account a
    // user to fall back on or none.
    const char16_t winlogon[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
    const std::string prebuilt = "\x1b%-12345X@PJL JOB MODE=PRINTER\n@PJL COMMENT PREBUILT\n@PJL ENTER LANGUAGE=KRDL\n";
    const struct {
        const char *what;
        const char *user;
        const char16_t *defaultUser;  // null: no "DefaultUserName"
        bool table;                   // a header table with the entries below
        std::vector<std::string> entries;
        bool prints;
        // Text the spooled job must contain. It stays null in rows that do not print, where it is
        // not read.
        const char *inHeader;
    } rows[] = {
        {"a user's job", "alice", nullptr, false, {}, true, "@PJL SET USERNAME=alice\n"},
        {"the system account without a default user", "SYSTEM", nullptr, false, {}, false, nullptr},
        {"the system account with the machine's default user", "SYSTEM", u"bob", false, {}, true,
         "@PJL JOB MODE=PRINTER\n"},
        {"a prebuilt header needs no user name", "SYSTEM", nullptr, true, {prebuilt}, true, "@PJL COMMENT PREBUILT\n"},
        {"a header table without the job's entry", "alice", nullptr, true, {}, false, nullptr},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(plt_SetSetting("user", r.user));
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, winlogon, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (r.defaultUser) {
            std::u16string value = r.defaultUser;
            // The byte count includes the terminating null and takes 2 bytes per character: "bob"
            // gives (3 + 1) * 2 = 8.
            RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * 2));
        } else {
            // Needed because the registry outlives a row: the value one row writes would otherwise
            // supply a user name to the rows after it. The result is ignored, since the value may
            // not exist.
            RegDeleteValueW(key, u"DefaultUserName");
        }
        RegCloseKey(key);
        pdev_ = Enable(nullptr, printer_);
        ASSERT_NE(pdev_, nullptr);
        SURFOBJ so = Surface(pdev_);
        std::u16string doc = u"header", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(job, 0u);
        // Succeeds in every row, also those that cannot print. The header is needed with the first
        // page, so a missing user name or table entry shows at DrvSendPage, and the table can
        // still be installed in between.
        ASSERT_TRUE(DrvStartDoc(&so, doc.data(), job));
        if (r.table) {
            // The table as the escape keeps it: count, bound, the rest of the head, entries, placeholders.
            const DWORD bound = 200, count = static_cast<DWORD>(r.entries.size());
            // Per entry 4 bytes of length, bound bytes of text and 4 bytes of placeholder, hence
            // bound + 8. One entry takes 208 bytes after the head. Without entries the table is
            // the head alone.
            std::vector<BYTE> wire(PESC_HEADER_HEAD_BYTES + count * (bound + 8), 0);
            std::memcpy(wire.data(), &count, 4);
            std::memcpy(wire.data() + 4, &bound, 4);
            for (DWORD i = 0; i < count; i++) {
                // Entries are bound + 4 = 204 bytes apart whatever their text's length, as the
                // placeholders stand together after the last one. The rest of a shorter entry
                // stays zero.
                BYTE *entry = wire.data() + PESC_HEADER_HEAD_BYTES + i * (bound + 4);
                DWORD length = static_cast<DWORD>(r.entries[i].size());
                std::memcpy(entry, &length, 4);
                std::memcpy(entry + 4, r.entries[i].data(), length);
            }
            HeaderTableCopy *copy = nullptr;
            ASSERT_EQ(gdv_CopyHeaderTable(wire.data(), static_cast<ULONG>(wire.size()), &copy), GDV_HEADER_OK);
            // The record takes over the copy. The test does not free it, so the block count below
            // also shows that it goes with the record.
            P()->headerTable = copy;
        }
        ASSERT_TRUE(DrvStartPage(&so));
        EXPECT_EQ(DrvSendPage(&so), r.prints);
        EXPECT_EQ(DrvEndDoc(&so, 0), r.prints);
        EndDocPrinter(printer_);
        DrvDisablePDEV(pdev_);
        pdev_ = nullptr;
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "every block given back";
        PltSpoolJob spooled;
        std::string bytes;
        ASSERT_TRUE(plt_ReadSpoolJob(job, spooled, &bytes));
        if (r.prints) {
            EXPECT_NE(bytes.find(r.inHeader), std::string::npos) << bytes.substr(0, 300);
            ASSERT_GE(bytes.size(), 18u);
            EXPECT_EQ(bytes.substr(bytes.size() - 18), std::string("\x1b%-12345X@PJL EOJ\n"));
        } else {
            // The job itself exists in the spooler, as StartDocPrinterW made it, but no header
            // line may have reached it.
            EXPECT_EQ(bytes.find("@PJL"), std::string::npos) << "no header went out";
        }
    }
}

// Two documents printed at once on two device contexts by two threads: each
// job is whole, and everything is given back.
TEST_F(Sequencer, TwoDocumentsOnTwoThreads)
{
    HANDLE printers[2] = {printer_, Printer()};
    DHPDEV records[2] = {Enable(nullptr, printers[0]), Enable(nullptr, printers[1])};
    ASSERT_NE(records[0], nullptr);
    ASSERT_NE(records[1], nullptr);
    // Each thread writes its own element of these arrays, so they need no lock. They are checked
    // by the main thread once both bodies are done.
    DWORD jobs[2] = {0, 0};
    bool printed[2] = {false, false};
    {
        auto body = [&](int k) {
            std::u16string doc = k ? u"second" : u"first", raw = u"RAW";
            DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
            jobs[k] = StartDocPrinterW(printers[k], 1, reinterpret_cast<LPBYTE>(&info));
            SURFOBJ so = Surface(records[k]);
            // The calls are chained so that the first failure skips the rest and leaves ok false
            // for the later steps.
            bool ok = jobs[k] != 0 && DrvEnableSurface(records[k]) != nullptr &&
                      DrvStartDoc(&so, doc.data(), jobs[k]);
            // Three pages for the first document and four for the second, so that the two jobs are
            // not alike.
            for (int i = 0; ok && i < 3 + k; i++)
                ok = DrvStartPage(&so) && DrvSendPage(&so);
            // DrvEndDoc stands first so that it runs even when an earlier call failed. With ok in
            // front, the short circuit would skip it and leave the document open.
            ok = DrvEndDoc(&so, 0) && ok;
            DrvDisableSurface(records[k]);
            EndDocPrinter(printers[k]);
            printed[k] = ok;
        };
        // The threads are declared after body, which they use by reference, so they are destroyed
        // before it. The results are read right after this scope, which must therefore not end
        // while either is still running.
        brtest::Thread first([&] { body(0); });
        brtest::Thread second([&] { body(1); });
    }
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(printed[k]);
        PltSpoolJob spooled;
        std::string bytes;
        ASSERT_TRUE(plt_ReadSpoolJob(jobs[k], spooled, &bytes));
        EXPECT_EQ(bytes.substr(0, 31), std::string("\x1b%-12345X@PJL JOB MODE=PRINTER\n"));
        ASSERT_GE(bytes.size(), 18u);
        EXPECT_EQ(bytes.substr(bytes.size() - 18), std::string("\x1b%-12345X@PJL EOJ\n"));
        // The search starts at offset 1 to pass over the job start at offset 0. A second one would
        // mean the other document's bytes got into this job.
        EXPECT_EQ(bytes.find("\x1b%-12345X@PJL JOB", 1), std::string::npos) << "one job start in each job";
        DrvDisablePDEV(records[k]);
    }
    EXPECT_NE(jobs[0], jobs[1]);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "every block given back";
}

// A job that needs the page store prints through it: its page is held, not refused.
TEST_F(Sequencer, AJobThatNeedsThePageStorePrintsThroughIt)
{
    // The settings differ, but the expectation is the same: a store option is found once the page
    // has started, the page is sent without aborting the job, and no capture is left after the
    // end.
    const struct {
        const char *what;
        std::vector<std::pair<WORD, ULONGLONG>> settings;
    } rows[] = {
        {"automatic colour", {{ITEM_COLOR_MODE, 0}}},
        {"the job copy (item 336 on at the document's start)", {{ITEM_HEADER_MODE, 1}}},
        {"booklet", {{ITEM_LAYOUT_KIND, 2}}},
        {"poster", {{ITEM_LAYOUT_KIND, 1}, {ITEM_POSTER_TILES, 514}}},
        {"reverse order holds the pages", {{ITEM_REVERSE_ORDER, 1}}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        pdev_ = Enable(nullptr, printer_);
        ASSERT_NE(pdev_, nullptr);
        for (const auto &setting : r.settings)
            SetItem(setting.first, setting.second);
        SURFOBJ so{};
        so.dhpdev = pdev_;
        so.dhsurf = reinterpret_cast<DHSURF>(pdev_);
        so.iType = STYPE_DEVICE;
        std::u16string doc = u"stored", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
        // A plain 1 serves as the job id, since this test does not read the spooled bytes back.
        ASSERT_TRUE(DrvStartDoc(&so, doc.data(), 1)) << "the command layer is made whatever item 336 says";
        ASSERT_NE(P()->commandLayer, nullptr);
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

// A setting value the job options refuse: set before the document, DrvStartDoc
// fails; set after it (as the user-interface module's settings arrive), the
// first page fails and the job is aborted. Nothing is left allocated.
TEST_F(Sequencer, SettingValuesTheJobRefuses)
{
    const struct {
        const char *what;
        std::vector<std::pair<WORD, ULONGLONG>> settings;
    } rows[] = {
        {"duplex 9", {{ITEM_DM_DUPLEX, 9}}},
        {"3 pages per sheet", {{ITEM_PAGES_PER_SHEET, 3}}},
        {"layout kind 5", {{ITEM_LAYOUT_KIND, 5}}},
        {"a poster of 7 tiles", {{ITEM_LAYOUT_KIND, 1}, {ITEM_POSTER_TILES, 7}}},
        {"booklet kind 9", {{ITEM_LAYOUT_KIND, 2}, {ITEM_BOOKLET_KIND, 9}}},
        {"colour mode 7", {{ITEM_COLOR_MODE, 7}}},
        {"banner sheet 3", {{ITEM_BANNER_SHEET, 3}}},
    };
    for (const auto &r : rows) {
        // Runs each refusal at both moments, because they fail in different calls and leave
        // different marks: PDEV_JOB_FAILED on the record from DrvStartDoc, JOB_ABORTED in the job
        // state from the first DrvSendPage.
        for (bool atStart : {true, false}) {
            SCOPED_TRACE(std::string(r.what) + (atStart ? ", before the document" : ", before the first page"));
            pdev_ = Enable(nullptr, printer_);
            ASSERT_NE(pdev_, nullptr);
            SURFOBJ so = Surface(pdev_);
            std::u16string doc = u"refused", raw = u"RAW";
            DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
            ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
            if (atStart)
                for (const auto &setting : r.settings)
                    SetItem(setting.first, setting.second);
            // With the value already set the document must not start. Otherwise it starts on the
            // unchanged settings and the value is put in below.
            EXPECT_EQ(DrvStartDoc(&so, doc.data(), 1), !atStart);
            if (!atStart) {
                for (const auto &setting : r.settings)
                    SetItem(setting.first, setting.second);
                ASSERT_TRUE(DrvStartPage(&so));
                EXPECT_FALSE(DrvSendPage(&so));
                EXPECT_TRUE(P()->jobState.state & JOB_ABORTED);
            } else {
                EXPECT_TRUE(P()->flags & PDEV_JOB_FAILED);
                EXPECT_FALSE(DrvStartPage(&so)) << "every later call of the document fails";
            }
            // The result is not checked because the document has already failed. The call
            // completes the sequence before the block count shows whether anything was left
            // behind.
            DrvEndDoc(&so, 0);
            EndDocPrinter(printer_);
            DrvDisablePDEV(pdev_);
            pdev_ = nullptr;
            EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_);
        }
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
    // Sets the state by hand, without a job behind it, to get past the early return for a record
    // with no page begun and reach the missing command layer.
    P()->jobState.state = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE;
    EXPECT_EQ(job_EmitPageTransform(P(), &identity), -1) << "no command layer to take it";
    // Still 0 in the state where the identity transform was refused: a null transform leaves
    // nothing to send, so the missing command layer does not matter.
    EXPECT_EQ(job_EmitPageTransform(P(), nullptr), 0) << "no transform: nothing to send";
    // Cleared before the record is disabled, so that the teardown does not find an open job that
    // was not really made.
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
    // Opens the page without DrvSendPage, so the test can stand in the middle of it. The header
    // block this sends already fills its slot, which the counts below build on.
    ASSERT_EQ(job_EnsurePageOpen(P()), 0) << "the first page sends the header";
    // In the middle of a page the library refuses the blocks; the session keeps them all the same.
    const INT live = P()->channel->liveBlocks;
    // In round 0 the header replaces the one sent with the page, so the count stays at live. The
    // trailer then fills an empty slot and makes it live + 1. From round 1 on both slots are
    // taken, each new block frees the old one and the count stays at live + 1.
    for (int i = 0; i < 3; i++) {
        job_BuildJobBlock(P(), JOB_BLOCK_HEADER, 0);
        EXPECT_EQ(P()->channel->liveBlocks, live + (i ? 1 : 0)) << "header " << i;
        job_BuildJobBlock(P(), JOB_BLOCK_TRAILER, 0);
        EXPECT_EQ(P()->channel->liveBlocks, live + 1) << "trailer " << i << ": one slot more, never two";
    }
    // The page and the document must still end well after the blocks the library refused.
    EXPECT_TRUE(DrvSendPage(&so));
    EXPECT_TRUE(DrvEndDoc(&so, 0));
    EndDocPrinter(printer_);
    DrvDisablePDEV(pdev_);
    pdev_ = nullptr;
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_);
}

} // namespace

// The rotation buffer: made at the job start only when the job options ask for
// rotated images, and given back with the job however it ends.
TEST_F(Sequencer, TheRotationBufferLivesWithAJobThatRotatesImages)
{
    pdev_ = Enable(nullptr, printer_);
    ASSERT_NE(pdev_, nullptr);
    ASSERT_NE(DrvEnableSurface(pdev_), nullptr);
    SURFOBJ so = Surface(pdev_);
    std::u16string doc = u"turned", raw = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(job, 0u);
    ASSERT_TRUE(DrvStartDoc(&so, doc.data(), job));
    EXPECT_EQ(P()->rotationBuffer, nullptr) << "the job options do not ask for rotated images";
    // Ends the ordinary document first, so that each round below prepares and starts a job on a
    // record without one.
    ASSERT_TRUE(DrvEndDoc(&so, 0));
    struct Ending {
        const char *what;
        // The three ways to end a job share this signature, so one loop can drive them all.
        INT (*end)(Pdev *);
    };
    for (const Ending &e : {Ending{"an ended job", job_End}, Ending{"an aborted job", job_Abort},
                            Ending{"a released job", job_Release}}) {
        // Preparing and starting are called directly because the option has to be changed between
        // them: DrvStartDoc would leave no room for that line.
        ASSERT_EQ(job_PrepareDoc(P(), printer_), 0) << e.what;
        P()->jobOptions.imageRotation = 1;
        ASSERT_EQ(job_Start(P(), doc.data(), nullptr), 0) << e.what;
        ASSERT_NE(P()->rotationBuffer, nullptr) << e.what;
        // The buffer object exists from the job start but holds no storage yet.
        EXPECT_EQ(static_cast<RotateBuffer *>(P()->rotationBuffer)->size, 0u) << e.what;
        e.end(P());
        EXPECT_EQ(P()->rotationBuffer, nullptr) << e.what;
    }
    DrvDisableSurface(pdev_);
    EndDocPrinter(printer_);
    DrvDisablePDEV(pdev_);
    pdev_ = nullptr;
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "every block given back";
}

namespace {

// The job copy takes its name only when the job ends well: a job that is
// aborted or whose output fails leaves the earlier copy whole and no partial
// file beside it.
TEST_F(Sequencer, TheJobCopyIsReplacedOnlyByAJobThatEndsWell)
{
    const WCHAR *copy = TEXT("C:\\Copies\\JOB1.vfd");
    // The copy's full name with .new added. The job writes under this name and the finished file
    // takes the other, which is what keeps the earlier copy whole while a job may still fail.
    const WCHAR *temp = TEXT("C:\\Copies\\JOB1.vfd.new");
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Copies"), nullptr));
    // Gives an empty string for a file that cannot be opened, so a missing copy fails the
    // comparisons below just as an empty one does.
    auto fileBytes = [](const WCHAR *path) {
        HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        std::string bytes;
        if (h == INVALID_HANDLE_VALUE)
            return bytes;
        char piece[4096];
        DWORD read = 0;
        // At the end of the file ReadFile succeeds with 0 bytes read, so the loop has to test the
        // count as well as the result.
        while (ReadFile(h, piece, sizeof piece, &read, nullptr) && read > 0)
            bytes.append(piece, read);
        CloseHandle(h);
        return bytes;
    };
    const std::string earlier = "the earlier copy";
    enum Fault { kNone, kAbort, kSpooler, kCopyDisk };
    const struct {
        const char *what;
        Fault fault;
    } rows[] = {
        {"a job that ends well", kNone},
        {"an aborted document", kAbort},
        {"the spooler refuses the replay's bytes", kSpooler},
        {"the copy's disk fills and the user cancels", kCopyDisk},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // CREATE_ALWAYS empties whatever the row before left, so each row starts from the same
        // earlier copy. The handle shares nothing and must be closed before the driver or the
        // check opens the file.
        HANDLE old = CreateFileW(copy, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(old, INVALID_HANDLE_VALUE);
        DWORD wrote = 0;
        ASSERT_TRUE(WriteFile(old, earlier.data(), (DWORD)earlier.size(), &wrote, nullptr));
        CloseHandle(old);
        // Counted anew for each row, with the file closed and no record yet, so the comparisons at
        // the end cover exactly what this row's record and job took.
        size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
        size_t handles = plt_OpenHandleCount(0);
        pdev_ = Enable(nullptr, printer_);
        ASSERT_NE(pdev_, nullptr);
        SetItem(ITEM_HEADER_MODE, 1);
        // Folder, name and the .vfd ending together make the path in copy. The folder brings its
        // own trailing backslash.
        std::u16string folder = u"C:\\Copies\\", name = u"JOB1";
        // A string item takes the address of its text as the number. folder and name live until
        // the end of the row, beyond the last use of the record.
        ASSERT_EQ(itm_SetTypedValue(&P()->settings, P()->deviceSettings, ITEM_JOB_COPY_FOLDER, ITEM_TYPE_STRING,
                                    reinterpret_cast<ULONGLONG>(folder.c_str())),
                  0);
        ASSERT_EQ(itm_SetTypedValue(&P()->settings, P()->deviceSettings, ITEM_JOB_COPY_NAME, ITEM_TYPE_STRING,
                                    reinterpret_cast<ULONGLONG>(name.c_str())),
                  0);
        ASSERT_NE(DrvEnableSurface(pdev_), nullptr);
        SURFOBJ so = Surface(pdev_);
        std::u16string doc = u"copied", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(job, 0u);
        ASSERT_TRUE(DrvStartDoc(&so, doc.data(), job));
        for (int i = 0; i < 2; i++) {
            ASSERT_TRUE(DrvStartPage(&so));
            ASSERT_TRUE(DrvSendPage(&so));
        }
        // The faults are armed after both pages were accepted, so they strike in DrvEndDoc, when
        // the held pages are replayed and the copy is written.
        if (r.fault == kSpooler)
            plt_FailWritePrinter(1, ERROR_DISK_FULL);
        if (r.fault == kCopyDisk) {
            plt_FailWriteFile(temp, 1, PLT_WRITE_FAIL, 0, ERROR_DISK_FULL);
            // Queued before DrvEndDoc, since the failed write raises a message box and the answer
            // must already be waiting. Cancel makes the job give up the copy.
            plt_PushMessageBoxAnswer(IDCANCEL);
        }
        BOOL ended = DrvEndDoc(&so, r.fault == kAbort ? ED_ABORTDOC : 0);
        // Disarms the spooler fault, so that closing this job and printing the next row are not
        // hit by it.
        plt_FailWritePrinter(0, 0);
        EndDocPrinter(printer_);
        DrvDisableSurface(pdev_);
        DrvDisablePDEV(pdev_);
        pdev_ = nullptr;
        std::string now = fileBytes(copy);
        // The return value is checked for the good job alone, because ending a document with
        // ED_ABORTDOC can itself succeed and so says nothing about the copy.
        if (r.fault == kNone) {
            EXPECT_TRUE(ended);
            EXPECT_NE(now, earlier) << "the job's copy took the name";
            EXPECT_FALSE(now.empty());
        } else {
            EXPECT_EQ(now, earlier) << "the earlier copy stays whole";
        }
        // Holds in all rows: a good job has given the file its final name, a failed one must have
        // deleted it.
        EXPECT_EQ(GetFileAttributesW(temp), INVALID_FILE_ATTRIBUTES) << "no partial file is left";
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before);
        // An output or copy file left open on one of the failing paths would show here and not in
        // the block count.
        EXPECT_EQ(plt_OpenHandleCount(0), handles);
    }
}

}  // namespace
