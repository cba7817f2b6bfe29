// Property sheets through the common property-sheet library: the order of
// every notification a page and the sheet function get, as a user drives the
// sheet by its script.
#include "comctl_sheet_testing.h"

#include "plt/root.h"

#include <cstdio>

namespace brtest {
namespace {

// Runs whole property sheets from scripts and compares the recorded notifications with the exact
// order expected. RunCommonSheet loads the library and calls it with RecordingSheetFunction, which
// adds the pages; that function, the page callback and RecordingPage all append to the one log in
// Sheet(). The answers in the same record decide which notifications are refused, and each is used
// up once given. A test must therefore fill the record before it runs a sheet and read the log
// after. The later tests make the library, a template, a call or an argument fail instead.
class SheetTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        // The record is static, so without this the log, answers or page list of an earlier test
        // would carry over, such as the unreadable template 999.
        Sheet() = SheetRecord{};
        // 100 and 101 are the pages a sheet gets by default; 102 is used by the nested sheet
        // alone.
        Sheet().instance = LoadDialogs({{100, PageTemplate(u"Basic")},
                                        {101, PageTemplate(u"Paper")},
                                        {102, PageTemplate(u"Margins")}});
    }
};

struct SheetCase {
    const char *name;
    // In the order of SheetAnswers: pages refusing to be left, pages refusing to apply, one
    // refused cancel, nested template. {{0}, {}, false, 0} makes page 0 refuse once.
    SheetAnswers answers;
    WORD headerFlags;
    const char *script;
    // Kept apart from the result because a cancelled sheet still answers CPSUI_OK here, with
    // CPSUI_CANCEL in its slot.
    LONG answer;   // what CommonPropertySheetUIW answers
    DWORD result;  // its result slot: the last SET_RESULT
    std::vector<std::string> log;
    const char *trouble;  // the one failed action expected, or null
};

// Both pages are added before the header is asked for, but just page 0 is created: page 1 waits
// until it is first visited.
const std::vector<std::string> kOpen = {"INIT", "ADDREF 0", "ADDREF 1", "HEADER", "CREATE 0", "0 INITDIALOG",
                                        "0 SETACTIVE"};
// Page 1 is released even if it was never created, and DESTROY follows the last release.
const std::vector<std::string> kClose = {"RELEASE 0", "RELEASE 1", "DESTROY"};

std::vector<std::string> Around(std::vector<std::string> middle)
{
    std::vector<std::string> all = kOpen;
    all.insert(all.end(), middle.begin(), middle.end());
    all.insert(all.end(), kClose.begin(), kClose.end());
    return all;
}

// The number after APPLY is 1 for OK and 0 for the Apply button. The result starts as CPSUI_CANCEL
// and changes when page 0 applies, so a sheet that is applied and then cancelled still ends with
// CPSUI_OK.
TEST_F(SheetTest, NotificationOrders)
{
    // The first case, traced: "page 1" meets page 0's refusal, "page Paper" asks page 0 again and
    // creates page 1, and "ok" asks the current page 1 to be left before both pages apply in
    // order. In the second case page 0 has already reported OK when page 1 refuses, so the later
    // cancel resets both pages but the result stays CPSUI_OK.
    const SheetCase cases[] = {
        {"vetoed tab switch keeps the page, the next switch makes the second page",
         {{0}, {}, false, 0},
         PSUIHDRF_PROPTITLE,
         "dialog 100\npage 1\npage Paper\nok\n",
         CPSUI_OK,
         CPSUI_OK,
         Around({"0 KILLACTIVE", "0 KILLACTIVE", "CREATE 1", "1 INITDIALOG", "1 SETACTIVE", "1 KILLACTIVE",
                 "0 APPLY 1", "SET_RESULT 1", "1 APPLY 1"}),
         nullptr},
        {"OK stopped by an invalid page shows that page and leaves the sheet open",
         {{}, {1}, false, 0},
         PSUIHDRF_PROPTITLE,
         "dialog 100\npage 1\npage 0\nok\ncancel\n",
         CPSUI_OK,
         CPSUI_OK,
         Around({"0 KILLACTIVE", "CREATE 1", "1 INITDIALOG", "1 SETACTIVE", "1 KILLACTIVE", "0 SETACTIVE",
                 "0 KILLACTIVE", "0 APPLY 1", "SET_RESULT 1", "1 APPLY 1", "1 SETACTIVE", "1 QUERYCANCEL",
                 "0 RESET", "1 RESET"}),
         nullptr},
        {"a change enables Apply, Apply applies without a new activation and disables itself",
         {},
         PSUIHDRF_PROPTITLE,
         "dialog 100\ntype 1001 7\napply\napply\ncancel\n",
         CPSUI_OK,
         CPSUI_OK,
         Around({"0 CHANGED", "0 KILLACTIVE", "0 APPLY 0", "SET_RESULT 1", "0 QUERYCANCEL", "0 RESET"}),
         "the Apply button is disabled"},
        {"Apply is disabled before any change",
         {},
         PSUIHDRF_PROPTITLE,
         "dialog 100\napply\ncancel\n",
         CPSUI_OK,
         CPSUI_CANCEL,
         Around({"0 QUERYCANCEL", "0 RESET"}),
         "the Apply button is disabled"},
        {"a sheet without Apply has no Apply button",
         {},
         PSUIHDRF_NOAPPLYNOW,
         "dialog 100\napply\nok\n",
         CPSUI_OK,
         CPSUI_OK,
         Around({"0 KILLACTIVE", "0 APPLY 1", "SET_RESULT 1"}),
         "the dialog has no Apply button"},
        {"Cancel refused once, then every made page is reset",
         {{}, {}, true, 0},
         PSUIHDRF_PROPTITLE,
         "dialog 100\ncancel\ncancel\n",
         CPSUI_OK,
         CPSUI_CANCEL,
         Around({"0 QUERYCANCEL", "0 QUERYCANCEL", "0 RESET"}),
         nullptr},
        {"Help goes to the current page",
         {},
         PSUIHDRF_PROPTITLE,
         "dialog 100\nclick 9\ncancel\n",
         CPSUI_OK,
         CPSUI_CANCEL,
         Around({"0 HELP", "0 QUERYCANCEL", "0 RESET"}),
         nullptr},
        {"an unscripted sheet is cancelled",
         {},
         PSUIHDRF_PROPTITLE,
         "",
         CPSUI_OK,
         CPSUI_CANCEL,
         Around({"0 QUERYCANCEL", "0 RESET"}),
         "no script line answers it"},
        {"a sheet over a page runs on its own frame and returns before the page's sheet goes on",
         {{}, {}, false, 102},
         PSUIHDRF_PROPTITLE,
         "dialog 100\nclick 1002\ndialog 102\nok\ncancel\n",
         CPSUI_OK,
         CPSUI_CANCEL,
         Around({"2 INITDIALOG", "2 SETACTIVE", "2 KILLACTIVE", "2 APPLY 1", "nested 1", "0 QUERYCANCEL",
                 "0 RESET"}),
         nullptr},
    };
    // Counted before the first case, so each sheet has to bring the number of windows back to
    // this.
    size_t windows = plt_WindowCount();
    for (const SheetCase &c : cases) {
        SCOPED_TRACE(c.name);
        HINSTANCE instance = Sheet().instance;
        Sheet() = SheetRecord{};
        // The instance holds the templates loaded in SetUp, so it has to survive the reset of the
        // record.
        Sheet().instance = instance;
        Sheet().answers = c.answers;
        Sheet().headerFlags = c.headerFlags;
        plt_ClearDesktopLog();
        Script(c.script);
        // Neither CPSUI_OK nor CPSUI_CANCEL, so a slot left unwritten fails the check.
        DWORD result = 0xdead;
        EXPECT_EQ(RunCommonSheet(Owner(), &result), c.answer);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Sheet().log, c.log);
        std::vector<PltDesktopEvent> trouble = plt_DesktopTrouble();
        if (c.trouble) {
            // Has to stop the test on a mismatch, as the next line reads the first entry.
            ASSERT_EQ(trouble.size(), 1u);
            EXPECT_NE(trouble[0].text.find(c.trouble), std::string::npos) << trouble[0].text;
        } else {
            // The message is built just when the check fails, so an empty list is never indexed.
            EXPECT_TRUE(trouble.empty()) << trouble[0].text;
        }
        // A line left over would mean the sheet closed before the script was through.
        EXPECT_TRUE(plt_PendingScriptLines().empty());
        EXPECT_EQ(plt_WindowCount(), windows);  // the frame and its pages are gone
    }
    plt_ClearDesktopLog();
    // Nothing of the sheets is left, and the library went with its last free.
    EXPECT_EQ(GetModuleHandleW(u"compstui.dll"), nullptr);
}

TEST_F(SheetTest, SheetIsAnsweredByItsFirstPageAndOwnedByTheCaller)
{
    Script("dialog 100\ncancel\n");
    DWORD result = 0;
    ASSERT_EQ(RunCommonSheet(Owner(), &result), CPSUI_OK);
    std::vector<PltDesktopEvent> log = plt_DesktopLog();
    ASSERT_FALSE(log.empty());
    // The sheet goes by the template id of its first page, which is why the scripts begin with
    // "dialog 100".
    EXPECT_EQ(log.front().kind, "dialog");
    EXPECT_EQ(log.front().id, 100);
    // The owner is enabled again once the sheet closed.
    EXPECT_TRUE(IsWindowEnabled(Owner()));
}

TEST_F(SheetTest, MissingLibraryIsNotFound)
{
    std::string host = RootPath("drives/c/Windows/System32/compstui.dll");
    // Without the file LoadLibraryW fails; were it still there, the sheet would run and the checks
    // below would mean nothing.
    ASSERT_EQ(std::remove(host.c_str()), 0);
    SetLastError(0xdeadbeef);
    DWORD result = 7;
    // -100 comes from RunCommonSheet itself when the load fails, not from the library.
    EXPECT_EQ(RunCommonSheet(Owner(), &result), -100);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    // The library was never called, so the slot keeps the caller's value.
    EXPECT_EQ(result, 7u);
}

TEST_F(SheetTest, UnreadablePageTemplateFailsTheSheet)
{
    Sheet().templates = {100, 999};  // no template 999: the page is made but cannot be read
    DWORD result = 0;
    // The sheet cannot read the second page's template: PropertySheetW fails.
    Script("");
    ExpectTrouble();
    EXPECT_EQ(RunCommonSheet(Owner(), &result), ERR_CPSUI_GETLASTERROR);
    // A page handle is made without reading its template, so both pages are added and the header
    // is asked for. The failure comes before any CREATE, and both pages are still released.
    std::vector<std::string> expected = {"INIT", "ADDREF 0", "ADDREF 1", "HEADER", "RELEASE 0", "RELEASE 1",
                                         "DESTROY"};
    EXPECT_EQ(Sheet().log, expected);
    std::vector<PltDesktopEvent> trouble = plt_DesktopTrouble();
    ASSERT_EQ(trouble.size(), 1u);
    EXPECT_EQ(trouble[0].kind, "bad-template");
    EXPECT_EQ(trouble[0].id, 999);
}

TEST_F(SheetTest, InjectedFailuresEndTheSheet)
{
    // A sheet function that fails its INIT gets no DESTROY, while one whose sheet cannot be shown
    // does.
    struct Case {
        PltUserCall call;
        LONG answer;
        std::vector<std::string> log;
    } cases[] = {
        // The second page cannot be made: the sheet function gives up its initialisation.
        {PLT_USER_CREATE_PAGE, CPSUI_CANCEL, {"INIT", "ADDREF 0", "RELEASE 0"}},
        // The sheet cannot show: its pages go with it, DESTROY still comes last.
        {PLT_USER_PROPERTY_SHEET, ERR_CPSUI_GETLASTERROR,
         {"INIT", "ADDREF 0", "ADDREF 1", "HEADER", "RELEASE 0", "RELEASE 1", "DESTROY"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        HINSTANCE instance = Sheet().instance;
        Sheet() = SheetRecord{};
        Sheet().instance = instance;
        // For page creation the second call fails, so page 0 is added and must be released again;
        // for the sheet the first call fails.
        plt_FailUserCall(c.call, c.call == PLT_USER_CREATE_PAGE ? 2 : 1, ERROR_NOT_ENOUGH_MEMORY);
        DWORD result = 0xdead;
        EXPECT_EQ(RunCommonSheet(Owner(), &result), c.answer);
        EXPECT_EQ(Sheet().log, c.log);
        plt_FailUserCall(c.call, 0, 0);
    }
}

TEST_F(SheetTest, BadArgumentsAreRefused)
{
    // A marker value, so the error read below must have been set by the refused call.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(CreatePropertySheetPageW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    PROPSHEETPAGEW small{};
    // One byte below the smallest record size accepted.
    small.dwSize = PROPSHEETPAGEW_V1_SIZE - 1;
    EXPECT_EQ(CreatePropertySheetPageW(&small), nullptr);
    EXPECT_FALSE(DestroyPropertySheetPage(nullptr));
    EXPECT_EQ(PropertySheetW(nullptr), -1);
    // The size is right but there are no pages, which is refused as well.
    PROPSHEETHEADERW none{};
    none.dwSize = sizeof none;
    EXPECT_EQ(PropertySheetW(&none), -1);
    // An array of page records is walked by each record's size: a record too
    // small (or past any record's size) ends it, and the sheet is not shown.
    for (DWORD size : {(DWORD)PROPSHEETPAGEW_V1_SIZE - 1, (DWORD)0x10001}) {
        // Raw bytes with room for two full records, because the walk steps by each record's own
        // size rather than by array index.
        std::vector<BYTE> records(2 * sizeof(PROPSHEETPAGEW), 0);
        PROPSHEETPAGEW *first = (PROPSHEETPAGEW *)records.data();
        first->dwSize = size;
        first->hInstance = Sheet().instance;
        first->pszTemplate = MAKEINTRESOURCEW(100);
        first->pfnDlgProc = RecordingPage;
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.hwndParent = Owner();
        h.nPages = 2;
        h.ppsp = first;
        plt_ClearDesktopLog();
        EXPECT_EQ(PropertySheetW(&h), -1) << size;
        std::vector<PltDesktopEvent> trouble = plt_DesktopTrouble();
        ASSERT_EQ(trouble.size(), 1u);
        // The walk ends at record 0, so the second record, all zeros, adds no trouble of its own.
        EXPECT_EQ(trouble[0].text, "page record 0 has a bad size");
    }
    plt_ClearDesktopLog();
    // No page procedure was reached by any of the refused calls.
    EXPECT_TRUE(Sheet().log.empty());
}

}  // namespace
}  // namespace brtest
