// Whole documents on the recording driver: the escapes each document event
// sends and the answer it gives, as one table of event sequences; each escape
// failing in turn; the per-job settings files a document's start opens and the
// hostile paths it does not.
#include "events/evt_docevent.h"

#include "evt_testing.h"
#include "pesc_testing.h"
#include "sto.h"
#include "sto_tmp.h"
#include "plt/desktop.h"
#include "plt/gdihost.h"
#include "plt/root.h"
#include "plt/window.h"
#include "plt/spooler.h"
#include "plt/user.h"

#include <winddiui.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

namespace {

using brtest::g_rec;
using Codes = std::vector<std::string>;

// Runs whole documents through GDI on the recording driver and checks which escapes each document
// event sends and what it answers. A test resets g_rec, queues replies, and sets g_rec.adjust to
// change the settings the document works with; Run then plays the steps of an application, and
// EscapesByEvent sorts the log by event. The last entry of an event's list is its answer, written
// "-> 1". Resetting comes first in each round, before the replies and the adjustment of that
// round.
const char16_t *const kPrinter = brtest::kEvtPrinter;

class EvtSequence : public brtest::EvtRecordingFixture {
protected:
    using EvtRecordingFixture::EvtRecordingFixture;
    // Box answers and the box log are shared by the whole program; an answer a failed test did not
    // use would be given to a later test's box.
    void TearDown() override
    {
        plt_ClearMessageBoxAnswers();
        plt_ClearMessageBoxLog();
        EvtRecordingFixture::TearDown();
    }
    // Runs a document by steps, as an application would, whatever each call
    // answers: "create", "start", "page" (StartPage and EndPage), "reset",
    // "end", "delete".
    static void Run(const std::vector<std::string> &steps, const char16_t *printer = kPrinter)
    {
        // Null until "create" has run, so a list of steps has to begin with it.
        HDC dc = nullptr;
        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = u"Sequence";
        for (const std::string &step : steps) {
            if (step == "create")
                dc = CreateDCW(nullptr, printer, nullptr, nullptr);
            else if (step == "start")
                StartDocW(dc, &doc);
            else if (step == "page") {
                // A refused page is not ended, so a failing STARTPAGE is not followed by an
                // ENDPAGE.
                if (StartPage(dc) > 0)
                    EndPage(dc);
            } else if (step == "reset")
                ResetDCW(dc, nullptr);
            else if (step == "end")
                EndDoc(dc);
            else if (step == "delete")
                DeleteDC(dc);
            else
                ADD_FAILURE() << "no step " << step;
        }
    }
    // Sets the printer's attributes (shared, network).
    static void SetAttributes(DWORD attributes)
    {
        std::u16string name = kPrinter;
        // Writing the attributes back needs more than the default access.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &all));
        DWORD needed = 0;
        // Called without a buffer, this fails and gives the size to allocate.
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
        // The structure's strings lie behind it in the same buffer, so the whole buffer is written
        // back with this one field changed.
        reinterpret_cast<PRINTER_INFO_2W *>(buffer.data())->Attributes = attributes;
        EXPECT_TRUE(SetPrinterW(printer, 2, buffer.data(), 0));
        ClosePrinter(printer);
    }
};

// The reset between two pages makes the job data go out a second time and gives a second
// STARTPAGE.
const std::vector<std::string> kPlain = {"create", "start", "page", "reset", "page", "end", "delete"};
// The resend batch of the sample printer (no prebuilt headers: setting 1333 is off).
const Codes kResend = {"5002", "5021", "5100", "5023", "5005", "500B", "5007", "5029", "5021"};

// Takes its first list by value, so that appending an answer to kResend leaves the shared constant
// as it is.
Codes Then(Codes first, const Codes &more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

TEST_F(EvtSequence, EachSequenceSendsItsEscapesAndAnswers)
{
    const DWORD shared = PRINTER_ATTRIBUTE_SHARED, network = PRINTER_ATTRIBUTE_NETWORK;
    struct Case {
        const char *what;
        DWORD attributes;
        DWORD promptDue;
        std::vector<int> boxAnswers;
        std::vector<std::string> steps;
        // Keyed by event name; a second event of the same name in a document is "STARTPAGE 2".
        // Events a case does not list are not checked.
        std::map<std::string, Codes> expected;  // an empty list: the event does not come
        size_t boxes;
    };
    // The question is put only when the printer is both shared and on the network and the driver
    // says it is due. OK adds 502B to the resend, just before its last escape. Cancel stops
    // STARTDOCPOST right after 502A with -1, and then the document is aborted and no page starts.
    const Case cases[] = {
        {"a document with a reset between its pages", 0, 0, {}, kPlain,
         {{"CREATEDCPRE", {"-> 1"}},
          {"CREATEDCPOST", {"-> 1"}},
          {"STARTDOC", {"5020", "5002", "5028", "5009", "5005", "-> 1"}},
          {"STARTDOCPOST", Then(Then({"502A"}, kResend), {"-> 1"})},
          {"STARTPAGE", {"5002", "5010", "-> 1"}},
          {"ENDPAGE", {"5001", "-> 1"}},
          {"RESETDCPRE", {"-> 1"}},
          {"RESETDCPOST", Then(kResend, {"-> 1"})},
          {"STARTPAGE 2", {"5002", "5010", "-> 1"}},
          {"ENDDOC", {"5001", "-> 1"}},
          {"ENDDOCPOST", {"-> 0"}},
          {"DELETEDC", {"-> 1"}}},
         0},
        {"a reset before the first document sends nothing", 0, 0, {}, {"create", "reset", "delete"},
         {{"RESETDCPRE", {"-> 1"}}, {"RESETDCPOST", {"-> 1"}}, {"STARTDOC", {}}, {"DELETEDC", {"-> 1"}}}, 0},
        {"a shared network printer, answered OK", shared | network, 1, {IDOK}, {"create", "start", "end", "delete"},
         {{"STARTDOCPOST", {"502A", "5002", "5021", "5100", "5023", "5005", "500B", "5007", "5029", "502B", "5021", "-> 1"}}},
         1},
        {"a shared network printer, answered Cancel", shared | network, 1, {IDCANCEL},
         {"create", "start", "page", "end", "delete"},
         {{"STARTDOCPOST", {"502A", "-> -1"}}, {"ABORTDOC", {"-> 0"}}, {"STARTPAGE", {}}},
         1},
        {"a shared printer that is no network printer asks nothing", shared, 1, {}, {"create", "start", "end", "delete"},
         {{"STARTDOCPOST", Then(Then({"502A"}, kResend), {"-> 1"})}}, 0},
        {"a network printer whose question is not due asks nothing", shared | network, 0, {},
         {"create", "start", "end", "delete"}, {{"STARTDOCPOST", Then(Then({"502A"}, kResend), {"-> 1"})}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetAttributes(c.attributes);
        g_rec.Reset();
        g_rec.Reply(PESC_GET_PROMPT_DUE, c.promptDue);
        // Applied to the settings of each case, so the cases differ only in what their table row
        // says.
        g_rec.adjust = [](DocumentSettings &s) { EXPECT_TRUE(brtest::RecSetItem(s, ITEM_HEADER_MODE, 1)); };
        plt_ClearMessageBoxLog();
        plt_PushMessageBoxAnswers(c.boxAnswers);
        plt_GdiHostClearLog();
        // The host's log was cleared just before, so the events sorted below belong to this case
        // alone.
        Run(c.steps);
        auto sent = brtest::EscapesByEvent();
        for (const auto &e : c.expected) {
            auto found = sent.find(e.first);
            if (e.second.empty())
                EXPECT_EQ(found, sent.end()) << e.first << " does not come";
            else
                EXPECT_EQ(found == sent.end() ? Codes{} : found->second, e.second) << e.first;
        }
        EXPECT_EQ(plt_MessageBoxLog().size(), c.boxes);
        // Together with the count above, this shows that each queued answer was used by a box that
        // really came.
        EXPECT_EQ(plt_PendingMessageBoxAnswers(), 0u);
        // The driver is told about the question once, after OK; Cancel and the cases without a box
        // leave the count at 0.
        EXPECT_EQ(g_rec.prompted, c.boxes && c.boxAnswers == std::vector<int>{IDOK} ? 1u : 0u);
    }
}

// Each escape of a document fails once, in turn: a document's or page's start
// ends at it with -1; a resend still sends every later escape and answers -1
// (but a failed settings fetch at its start is ignored); a failed overlay
// question at a page's end draws nothing and answers 1.
TEST_F(EvtSequence, EachEscapeFailingInTurnGivesItsEventsAnswer)
{
    // A run without failures first: it gives both the expected lists and the calls to fail.
    Run(kPlain);
    const auto baseline = brtest::EscapesByEvent();
    std::vector<std::pair<ULONG, unsigned>> calls;  // code, its n-th call
    std::map<ULONG, unsigned> counts;
    // Numbers the calls of a code, so a code sent three times gives the pairs 1, 2 and 3 and each
    // is failed in a run of its own. The pairs are copied out because the runs below reset g_rec.
    for (const brtest::RecordedEscape &e : g_rec.escapes)
        calls.emplace_back(e.code, ++counts[e.code]);
    // A recording that came out nearly empty would leave the loop with little to check, so it
    // fails here.
    ASSERT_GT(calls.size(), 20u);
    for (const auto &call : calls) {
        std::string mark = brtest::RecordingDriver::Hex(call.first);
        SCOPED_TRACE(mark + " call " + std::to_string(call.second));
        g_rec.Reset();
        g_rec.Fail(call.first, {call.second});
        plt_GdiHostClearLog();
        Run(kPlain);
        auto sent = brtest::EscapesByEvent();
        std::string event;
        size_t at = 0;
        for (const auto &e : sent)
            for (size_t i = 0; i < e.second.size(); ++i)
                if (e.second[i] == mark + "/0") {
                    // A failed escape is logged with "/0" behind its code. Just one call is failed
                    // in a run, so the mark gives the event and the position in it.
                    event = e.first;
                    at = i;
                }
        ASSERT_FALSE(event.empty()) << "the failed escape is sent";
        const Codes &got = sent[event];
        const Codes &before = baseline.at(event);
        // Cuts "STARTPAGE 2" down to "STARTPAGE", as the rule depends on the kind of event and not
        // on which one it is.
        std::string kind = event.substr(0, event.find(' '));
        // The first escape of STARTDOCPOST, 502A, is the question before the resend, so a failure
        // there ends the event like any start. The resend begins at index 1.
        bool resend = kind == "RESETDCPOST" || (kind == "STARTDOCPOST" && at > 0);
        if (kind == "ENDPAGE" || kind == "ENDDOC") {
            EXPECT_EQ(got, (Codes{mark + "/0", "-> 1"}));
        } else if (resend) {
            Codes expected = before;
            expected[at] = mark + "/0";
            // The settings fetch that opens a resend stands at index 1 in STARTDOCPOST, behind
            // 502A, and at index 0 in RESETDCPOST. Only there is its failure ignored; any other
            // failure in the resend turns the answer into -1.
            expected.back() = call.first == PESC_GET_SETTINGS_BLOCK && at == (kind == "STARTDOCPOST" ? 1u : 0u)
                                  ? "-> 1"
                                  : "-> -1";
            EXPECT_EQ(got, expected) << event << ": every later escape is sent";
        } else {
            // Keeps what came before the failure and ends there. If the third escape of STARTDOC
            // fails, the list is 5020, 5002, 5028/0 and -> -1.
            Codes expected(before.begin(), before.begin() + static_cast<long>(at));
            expected.push_back(mark + "/0");
            expected.push_back("-> -1");
            EXPECT_EQ(got, expected) << event << " ends at the failure";
        }
    }
}

// The per-job settings file setting 374 names is opened only when this module
// made it for a job; another file, a UNC path, a device or a pipe (the prefix
// in any case) is never read: the document gets the stored extended settings.
TEST_F(EvtSequence, HostilePerJobFilePathsAreNotOpened)
{
    std::u16string name = kPrinter;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    ModelSession *session = ddd_OpenSession(printer);
    ASSERT_NE(session, nullptr);
    ExtendedSettings stored{};
    // The expected block for a path that is refused: the printer's stored extended settings, or
    // the defaults when none can be loaded.
    if (sto_LoadSettingsSections(printer, session, nullptr, 2, nullptr, &stored, nullptr, nullptr) <= 0)
        sto_BuildDefaultExtendedBlock(printer, &stored);
    ExtendedSettings theirs = stored;
    // An XOR with a value other than zero changes each of the last 64 bytes, so the two blocks are
    // sure to differ in the comparison below.
    for (size_t i = 0; i < 64; ++i)
        theirs.bytes[EXTENDED_SETTINGS_SIZE - 64 + i] ^= 0x5A;
    // A file of the module's own: made in the temporary folder and listed.
    WCHAR folder[MAX_PATH + 1], own[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, folder), 0u);
    // With 0 as its number the call picks a free name and creates the file, so the section written
    // next has a file to go to.
    ASSERT_NE(GetTempFileNameW(folder, TEMP_FILE_NAME_PREFIX, 0, own), 0u);
    ASSERT_GT(sto_WriteSectionFile(own, nullptr, 0, &theirs, sizeof theirs, nullptr, 0), 0);
    sto_SetTempFileKey(session);
    // The entry in the list is what sets this file apart: unlisted lies in the same folder and
    // holds the same bytes, but has no entry.
    sto_AddTempFileEntry(own, nullptr, nullptr);
    // The same bytes where no job file of ours lies.
    std::u16string unlisted = std::u16string(folder) + u"VTF9999.tmp";
    WCHAR windows[MAX_PATH + 1];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH + 1), 0u);
    std::u16string other = std::u16string(windows) + u"\\notes.tmp";
    // Both files exist and hold a readable section with the changed settings, so opening one would
    // show in the result. A missing file would prove nothing.
    for (const std::u16string &path : {unlisted, other}) {
        HANDLE made = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE);
        CloseHandle(made);
        ASSERT_GT(sto_WriteSectionFile(path.c_str(), nullptr, 0, &theirs, sizeof theirs, nullptr, 0), 0);
    }
    ddd_CloseSession(session);
    ClosePrinter(printer);
    struct Case {
        std::u16string path;
        bool opened;
    };
    // The pipe prefix is tried in three spellings, the last one in front of the listed file's own
    // path, so a match on the end of the path is not enough. The empty path stands for a document
    // without a job file.
    const Case cases[] = {
        {own, true},
        {other, false},
        {unlisted, false},
        {u"\\\\server\\share\\VTF1.tmp", false},
        {u"\\\\.\\COM1", false},
        {u"\\\\.\\pipe\\VTF1.tmp", false},
        {u"\\\\.\\PIPE\\VTF1.tmp", false},
        {u"\\\\.\\PiPe\\" + std::u16string(own), false},
        {u"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        g_rec.Reset();
        // The lambda holds its own copy of the path, because g_rec keeps it beyond this iteration.
        std::u16string path = c.path;
        g_rec.adjust = [path](DocumentSettings &s) { EXPECT_TRUE(brtest::RecSetText(s, ITEM_JOB_SETTINGS_PATH, path)); };
        Run({"create", "start", "end", "delete"});
        auto set = g_rec.Sent(PESC_SET_SETTINGS_BLOCK);
        ASSERT_FALSE(set.empty());
        ASSERT_EQ(set.front()->in.size(), sizeof(DocumentSettings));
        // The extended settings follow the driver's DEVMODE in the block. The first block sent is
        // the one checked.
        const BYTE *extended = set.front()->in.data() + DRIVER_DEVMODE_SIZE;
        const ExtendedSettings &want = c.opened ? theirs : stored;
        EXPECT_EQ(std::memcmp(extended, want.bytes, EXTENDED_SETTINGS_SIZE), 0)
            << (c.opened ? "the job's own file is read" : "the stored settings are taken");
    }
    // The files lie outside the test's own data and are removed by hand.
    DeleteFileW(own);
    DeleteFileW(unlisted.c_str());
    DeleteFileW(other.c_str());
}

// With per-paper margins on (setting 387), the DEVMODE a device record is
// made with is the merged one and its 10-byte trailer: 1558 bytes, a
// driver-extra size 10 more, the trailer's paper field setting 8 itself; a
// paper without stored margins gets 46 on each edge there and at each page.
TEST_F(EvtSequence, PerPaperMarginsHandOutTheExtendedBlock)
{
    std::u16string name = kPrinter;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    ModelSession *session = ddd_OpenSession(printer);
    ASSERT_NE(session, nullptr);
    DocumentSettings settings{};
    DWORD size = DRIVER_DEVMODE_SIZE;
    INT converted = 0;
    // The printer's own settings are the base, and the defaults are used if they cannot be read.
    // The returned information belongs to the caller and is freed at once, as only the settings
    // are needed.
    if (PRINTER_INFO_2W *info = dmv_GetPrinterInfoWithSettings(printer, session, &settings, &size, &converted))
        GlobalFree(info);
    else
        ASSERT_TRUE(itm_BuildDefaultSettings(session, &settings, nullptr, name.c_str()));
    ddd_CloseSession(session);
    ClosePrinter(printer);
    for (ULONGLONG on : {0ull, 1ull}) {
        SCOPED_TRACE(on ? "per-paper margins on" : "off");
        ASSERT_TRUE(brtest::RecSetItem(settings, ITEM_PAPER_MARGIN_MODE, on));
        // Run passes no DEVMODE to CreateDCW, so the setting has to be stored as the printer's
        // default to reach the document.
        ASSERT_TRUE(plt_SetPrinterDevmode(
            name, std::string(reinterpret_cast<const char *>(&settings.devmode), DRIVER_DEVMODE_SIZE)));
        g_rec.Reset();
        Run({"create", "start", "page", "end", "delete"});
        ASSERT_EQ(g_rec.devmodes.size(), 1u);
        const std::vector<BYTE> &handed = g_rec.devmodes[0];
        const auto *dm = reinterpret_cast<const DEVMODEW *>(handed.data());
        // 1548 bytes of driver DEVMODE, plus the 10 of the trailer when the setting is on.
        ASSERT_EQ(handed.size(), on ? 1558u : 1548u);
        EXPECT_EQ(dm->dmDriverExtra, on ? MARGIN_TRAILER_EXTRA : DRIVER_DEVMODE_EXTRA);
        auto margins = g_rec.Sent(PESC_SET_PAGE_MARGINS);
        ASSERT_EQ(margins.size(), 1u);
        pesctest::Trailer page;
        ASSERT_TRUE(pesctest::SplitTrailer(margins[0]->in, &page));
        // Checked with the setting on and off: the page margins are sent as 46 either way; only
        // the block handed to the driver changes.
        EXPECT_EQ(page.left, 46);
        EXPECT_EQ(page.right, 46);
        EXPECT_EQ(page.top, 46);
        EXPECT_EQ(page.bottom, 46);
        // Without the setting the block ends at byte 1548, and there is no trailer to take apart.
        if (!on)
            continue;
        pesctest::Trailer trailer;
        // The trailer is whatever lies behind the DEVMODE, from byte 1548 to the end.
        ASSERT_TRUE(pesctest::SplitTrailer(pesctest::Bytes(handed.begin() + 1548, handed.end()), &trailer));
        EXPECT_EQ(trailer.paper, dm->dmPaperSize) << "setting 8 itself, not the paper id";
        EXPECT_EQ(trailer.left, 46);
        EXPECT_EQ(trailer.right, 46);
        EXPECT_EQ(trailer.top, 46);
        EXPECT_EQ(trailer.bottom, 46);
    }
}

// On a fax model the job headers are prebuilt per recipient: three headers
// for three recipients, one for all when setting 379 asks, one when the
// graphics module answers it is no fax job, none for no recipients; a count
// the list does not hold leaves the recipient lines out, and a range outside
// setting 380 is refused: no table, and the resend fails.
const char16_t kFax[] = u"brenna Fax";

// Installs a fax model under its own printer name. Run uses kPrinter by default, so a test here
// has to pass kFax.
class EvtFaxSequence : public EvtSequence {
protected:
    EvtFaxSequence() : EvtSequence(kFax, "brf300") {}
};

TEST_F(EvtFaxSequence, FaxHeaderTablesFollowTheRecipients)
{
    const char16_t *numbers[] = {u"5550101", u"5550202", u"5550303"};
    ASSERT_TRUE(brtest::WriteFaxRecipients(kFax, {numbers[0], numbers[1], numbers[2]}));
    struct Case {
        const char *what;
        DWORD faxAnswer;
        ULONGLONG oneForAll, recipients;
        // Zero and -1 differ: with 0 a table without entries is still sent and the resend
        // succeeds.
        int entries;  // -1: no table, the resend fails
        bool lines;   // the headers carry their recipients' numbers
    };
    // Four recipients against a list of three still give four headers, but none carries a number,
    // not even the three that are known. One header for all needs at least one recipient: with
    // none the range is refused and no table is sent.
    const Case cases[] = {
        {"three recipients, a header each", 1, 0, 3, 3, true},
        {"one header for all", 1, 1, 3, 1, true},
        {"no fax job", 0, 0, 3, 1, false},
        {"no recipients", 1, 0, 0, 0, false},
        {"a count the list does not hold", 1, 0, 4, 4, false},
        {"one header for all of no recipients", 1, 1, 0, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_rec.Reset();
        // The driver's answer and the document's fax setting are separate. The setting is on in
        // all the cases, and in the third the answer 0 alone brings the table down to one plain
        // header.
        g_rec.Reply(PESC_GET_FAX_MODE, c.faxAnswer);
        g_rec.adjust = [&c](DocumentSettings &s) {
            EXPECT_TRUE(brtest::RecSetItem(s, ITEM_FAX_MODE, 1));
            EXPECT_TRUE(brtest::RecSetItem(s, ITEM_FAX_ONE_HEADER, c.oneForAll));
            EXPECT_TRUE(brtest::RecSetItem(s, ITEM_FAX_RECIPIENT_COUNT, c.recipients));
        };
        plt_GdiHostClearLog();
        Run({"create", "start", "end", "delete"}, kFax);
        auto sent = brtest::EscapesByEvent();
        auto tables = g_rec.Sent(PESC_SET_HEADER_TABLE);
        // An empty list would make back() invalid, so the event is checked to have come before its
        // answer is read.
        if (c.entries < 0) {
            EXPECT_TRUE(tables.empty());
            ASSERT_FALSE(sent["STARTDOCPOST"].empty());
            EXPECT_EQ(sent["STARTDOCPOST"].back(), "-> -1");
            continue;
        }
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(sent["STARTDOCPOST"].back(), "-> 1");
        pesctest::HeaderTable table;
        ASSERT_TRUE(pesctest::SplitHeaderTable(tables[0]->in, &table)) << "16 + count x (bound + 8) bytes, whole";
        ASSERT_EQ(table.count, static_cast<uint32_t>(c.entries));
        // Each entry takes the bound plus 8 bytes behind a head of 16, so a table of no entries is
        // 16 bytes long.
        EXPECT_EQ(tables[0]->in.size(), 16u + c.entries * (table.bound + 8u));
        for (int i = 0; i < c.entries; ++i) {
            const std::string &header = table.headers[i];
            EXPECT_FALSE(header.empty());
            for (int k = 0; k < 3; ++k) {
                std::u16string n = numbers[k];
                bool in = header.find(std::string(n.begin(), n.end())) != std::string::npos;
                // Looks for all three numbers in each header, so a number in the wrong one fails
                // as well. A header for all has to carry all three; otherwise header 1 carries the
                // second number and no other.
                bool want = c.lines && (c.oneForAll || k == i);
                EXPECT_EQ(in, want) << "header " << i << ", recipient " << k;
            }
        }
    }
}

// The credentials prompt a document's start shows when the device settings
// ask for it (account mode 0 and setting 5164 on), answered by the user.
class EvtPromptSequence : public EvtSequence {
protected:
    void SetUp() override
    {
        EvtSequence::SetUp();
        if (HasFatalFailure())
            return;
        std::string why;
        ASSERT_TRUE(plt_InstallSystemFiles(BRENNA_SYSTEM_STAGE, &why)) << why;
        owner_ = plt_CreateTestWindow(nullptr, reinterpret_cast<HINSTANCE>(0x400000));
        ASSERT_NE(owner_, nullptr);
        ShowWindow(owner_, SW_SHOW);
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &all));
        ModelSession *session = ddd_OpenSession(printer);
        ASSERT_NE(session, nullptr);
        auto device = std::make_unique<DeviceSettings>();
        // The stored device settings are loaded first, so that saving them below changes the two
        // prompt items and leaves the rest as it was.
        EXPECT_EQ(dmv_LoadDeviceSettings(printer, device.get(), session), 1);
        for (auto [item, value] : {std::pair<WORD, ULONGLONG>{ITEM_ACCOUNT_MODE, 0}, {ITEM_PROMPT_ADMIN, 1}}) {
            ValueSlot slot{};
            slot.raw = value;
            // Both items belong to the device settings, so there is no document block to pass.
            EXPECT_EQ(itm_SetItemValue(item, nullptr, device.get(), -1, ITEM_TYPE_BYTE, &slot), 1) << item;
        }
        // Saved to the printer, because the document's start reads the device settings from there
        // and not from this object.
        EXPECT_EQ(dmv_SaveDeviceSettings(printer, device.get(), session, 1), 1);
        ddd_CloseSession(session);
        ClosePrinter(printer);
    }
    void TearDown() override
    {
        // Whatever the scripted desktop reports as trouble fails the test, even when the escapes
        // came out right.
        for (const PltDesktopEvent &e : plt_DesktopTrouble())
            ADD_FAILURE() << "desktop " << e.kind << " (dialog " << e.id << "): " << e.text;
        if (owner_)
            DestroyWindow(owner_);
        EvtSequence::TearDown();
    }
    HWND owner_ = nullptr;
};

TEST_F(EvtPromptSequence, OkAndCancelAtTheStartOfADocument)
{
    struct Case {
        const char *what;
        std::string script;
        Codes startDoc;
        std::u16string owner;  // the name the resend carries; empty: no resend
    };
    // The script types the name into control 1343 and then clicks OK (1092) or Cancel (1091);
    // Cancel brings up one more box to answer. Both ways send the same five escapes, so the
    // event's answer alone tells them apart.
    const Case cases[] = {
        {"OK", "dialog 3550\ntype 1343 alice\ntype 1347 pa55\nclick 1092\n",
         {"5020", "5002", "5028", "5009", "5005", "-> 1"}, u"alice"},
        // Cancel fails the start, but the settings block and the job information still go on.
        {"Cancel", "dialog 3550\ntype 1343 bob\nclick 1091\nbox ok\n", {"5020", "5002", "5028", "5009", "5005", "-> -1"},
         u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_rec.Reset();
        std::string why;
        ASSERT_TRUE(plt_SetDesktopScript(c.script, &why)) << why;
        plt_GdiHostClearLog();
        Run({"create", "start", "end", "delete"});
        auto sent = brtest::EscapesByEvent();
        EXPECT_EQ(sent["STARTDOC"], c.startDoc);
        // The device settings go out with the resend in STARTDOCPOST. A cancelled start does not
        // get that far, so the list stays empty.
        auto devices = g_rec.Sent(PESC_SET_DEVICE_CONFIG);
        auto blocks = g_rec.Sent(PESC_SET_SETTINGS_BLOCK);
        if (c.owner.empty()) {
            EXPECT_TRUE(devices.empty()) << "nothing is resent";
            continue;
        }
        ASSERT_EQ(devices.size(), 1u);
        // The start sends the settings block once and the resend sends it again; back() below is
        // the resend's.
        ASSERT_EQ(blocks.size(), 2u);
        auto doc = std::make_unique<DocumentSettings>();
        auto dev = std::make_unique<DeviceSettings>();
        // The recorded bytes are copied into real structures because itm_GetValue takes those and
        // not raw bytes.
        std::memcpy(doc.get(), blocks.back()->in.data(), sizeof(DocumentSettings));
        std::memcpy(dev.get(), devices[0]->in.data(), sizeof(DeviceSettings));
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot{};
        // Here 0 means success, unlike the setters in this file, which answer 1. The name the user
        // typed has to come back from the resent blocks.
        ASSERT_EQ(itm_GetValue(ITEM_ACCOUNT_OWNER_NAME, doc.get(), dev.get(), &type, &size, &slot), 0);
        ASSERT_NE(slot.pointer, nullptr);
        EXPECT_EQ(std::u16string(static_cast<const char16_t *>(slot.pointer)), c.owner);
    }
}

} // namespace
