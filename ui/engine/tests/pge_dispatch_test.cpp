// Dispatch of page messages: the message map and its slots, and a three-tab
// sheet run through the common property-sheet library and driven as a user:
// answers of messages without a handler, help on F1, labels and read-only
// states after activation, and a user's choice that refreshes the page.
#include "engine/pge_dispatch.h"

#include "pge_testing.h"

#include "compstui.h"
#include "plt/desktop.h"

#include <prsht.h>

#include <map>

namespace {

using namespace pgetest;

// ---- the map and the tables ----

struct LookupCase {
    const char *what;
    UINT message;
    UINT code;      // for WM_NOTIFY
    WORD kind;
    // 1 as soon as the map holds the message, even when its slot has no handler: TCN_SELCHANGE is
    // found at slot 7 with a null handler.
    INT found;
    WORD slot;
    bool handler;
};

// Every case passes a notification header, but only the WM_NOTIFY rows give it a code. In the
// low-16-bits case PSN_APPLY is 0xFFFFFF36, so the code sent is 0x7FFFFF36; the upper halves
// differ, the lower half 0xFF36 matches, and slot 5 is still found.
TEST(PgeDispatchMap, MessagesFindTheirSlotAndTheKindsTableItsHandler)
{
    const LookupCase cases[] = {
        {"command", WM_COMMAND, 0, PGE_HANDLER_PAGE, 1, 0, true},
        {"init of a page", WM_INITDIALOG, 0, PGE_HANDLER_PAGE, 1, 1, true},
        {"set active", WM_NOTIFY, PSN_SETACTIVE, PGE_HANDLER_DIALOG, 1, 2, true},
        {"kill active", WM_NOTIFY, PSN_KILLACTIVE, PGE_HANDLER_ACTIVATE, 1, 3, true},
        {"reset", WM_NOTIFY, PSN_RESET, PGE_HANDLER_PAGE, 1, 4, true},
        {"apply", WM_NOTIFY, PSN_APPLY, PGE_HANDLER_PAGE, 1, 5, true},
        {"help button", WM_NOTIFY, PSN_HELP, PGE_HANDLER_PAGE, 1, 6, true},
        {"tab change has no handler", WM_NOTIFY, TCN_SELCHANGE, PGE_HANDLER_PAGE, 1, 7, false},
        {"code compared on its low 16 bits", WM_NOTIFY, 0x7FFF0000u | (PSN_APPLY & 0xFFFFu),
         PGE_HANDLER_PAGE, 1, 5, true},
        {"unmapped notification", WM_NOTIFY, PSN_QUERYCANCEL, PGE_HANDLER_PAGE, 0, 0, false},
        {"vscroll", WM_VSCROLL, 0, PGE_HANDLER_PAGE, 1, 8, true},
        {"hscroll", WM_HSCROLL, 0, PGE_HANDLER_PAGE, 1, 9, true},
        {"F1", WM_HELP, 0, PGE_HANDLER_PAGE, 1, 10, true},
        {"context menu", WM_CONTEXTMENU, 0, PGE_HANDLER_PAGE, 1, 11, true},
        {"measure", WM_MEASUREITEM, 0, PGE_HANDLER_PAGE, 1, 12, true},
        {"draw", WM_DRAWITEM, 0, PGE_HANDLER_PAGE, 1, 13, true},
        {"erase", WM_ERASEBKGND, 0, PGE_HANDLER_PAGE, 1, 14, true},
        {"key to item", WM_VKEYTOITEM, 0, PGE_HANDLER_PAGE, 1, 15, true},
        {"palette query", WM_QUERYNEWPALETTE, 0, PGE_HANDLER_PAGE, 1, 16, true},
        {"palette changed", WM_PALETTECHANGED, 0, PGE_HANDLER_PAGE, 1, 17, true},
        {"paint", WM_PAINT, 0, PGE_HANDLER_PAGE, 1, 18, true},
        {"mouse move has no handler", WM_MOUSEMOVE, 0, PGE_HANDLER_PAGE, 1, 19, false},
        {"destroy has no handler", WM_DESTROY, 0, PGE_HANDLER_PAGE, 1, 20, false},
        {"page index query", PGE_MSG_PAGE_INDEX, 0, PGE_HANDLER_PAGE, 1, 21, true},
        {"private control message", PGE_MSG_CONTROL_A, 0, PGE_HANDLER_PAGE, 1, 22, true},
        {"other private control message", PGE_MSG_CONTROL_B, 0, PGE_HANDLER_PAGE, 1, 23, true},
        {"show warnings", PGE_MSG_SHOW_WARNINGS, 0, PGE_HANDLER_PAGE, 1, 24, true},
        {"unmapped message", WM_TIMER, 0, PGE_HANDLER_PAGE, 0, 0, false},
        {"kind 2 has no table", WM_COMMAND, 0, 2, 0, 0, false},
        {"kind 0 has no table", WM_COMMAND, 0, 0, 0, 0, false},
    };
    for (const LookupCase &c : cases) {
        // Handler and slot start fresh in each round, so a result left by an earlier case cannot
        // satisfy a later one. Failed lookups expect slot 0, which is also the starting value.
        NMHDR header = {nullptr, 0, c.code};
        SlotHandler handler = nullptr;
        WORD slot = 0;
        EXPECT_EQ(pge_LookupHandler(c.message, 0, (LPARAM)&header, c.kind, &handler, &slot), c.found) << c.what;
        EXPECT_EQ(slot, c.slot) << c.what;
        EXPECT_EQ(handler != nullptr, c.handler) << c.what;
    }
    // A WM_NOTIFY without a header has no code to compare, so the lookup must answer 0 before
    // reading through the pointer. The two output pointers are null here as well.
    NMHDR *none = nullptr;
    EXPECT_EQ(pge_LookupHandler(WM_NOTIFY, 0, (LPARAM)none, PGE_HANDLER_PAGE, nullptr, nullptr), 0);
}

TEST(PgeDispatchMap, TheTablesDifferOnlyInTheInitSlot)
{
    EXPECT_EQ(PageHandlers.slots[1], pge_OnInitPage);
    EXPECT_EQ(DialogHandlers.slots[1], pge_OnInitDialog);
    EXPECT_EQ(ActiveDialogHandlers.slots[1], pge_OnInitDialogActive);
    for (INT slot = 0; slot < PGE_SLOTS; ++slot) {
        // Slot 1 is the init slot, checked by name above; every other slot must hold the same
        // pointer in all three tables.
        if (slot == 1)
            continue;
        EXPECT_EQ(PageHandlers.slots[slot], DialogHandlers.slots[slot]) << slot;
        EXPECT_EQ(PageHandlers.slots[slot], ActiveDialogHandlers.slots[slot]) << slot;
    }
    // Slot 25 lies past slot 24, the highest one a message of the lookup cases maps to, and it
    // stays empty.
    EXPECT_EQ(PageHandlers.slots[25], nullptr);
    // The row right after the PGE_MAP_ROWS counted ones has message 0 and ends the map, so the
    // array holds one row more than the count.
    EXPECT_EQ(MessageMap[PGE_MAP_ROWS].message, 0);
}

// A replacement handler with an address of its own: the override test compares pointers and does
// not look at the 77.
INT_PTR OwnSlot(HWND, UINT, WPARAM, LPARAM, INT, PageCall *)
{
    return 77;
}

// The answer depends on the slot found: 1 for slots 2 and 24, 0 for slot 25, whatever slot the
// override names. The handler is replaced only when both numbers agree and the answer is 1, so {1,
// 2} answers 1 and leaves the handler alone.
TEST(PgeDispatchMap, AnOverrideReplacesOnlyTheSlotFound)
{
    struct Case {
        WORD slot, found;
        INT answer;
        bool replaced;
    } cases[] = {{2, 2, 1, true}, {1, 2, 1, false}, {25, 25, 0, false}, {2, 25, 0, false}, {24, 24, 1, true}};
    for (const Case &c : cases) {
        // Each round starts from a real handler, so an override that does nothing is seen as the
        // old pointer staying in place.
        SlotHandler handler = pge_OnSetActive;
        EXPECT_EQ(pge_OverrideHandler(OwnSlot, c.slot, &handler, c.found), c.answer) << c.slot << "/" << c.found;
        EXPECT_EQ(handler == OwnSlot, c.replaced) << c.slot << "/" << c.found;
    }
    // WM_COMMAND has a handler in the page table, but without a window the dispatch answers 0.
    EXPECT_EQ(pge_DispatchMessage(nullptr, WM_COMMAND, 0, 0, kPage, PGE_HANDLER_PAGE, nullptr), 0);
}

// ---- the three-tab sheet ----

constexpr WORD kSubTemplate = 3901;
// The index of a page that is in the table but has no rows, help pairs or extra controls, so its
// messages meet a page with nothing to bind.
constexpr INT kEmptyPage = 8;
constexpr INT kSubPage = 11;
constexpr INT kSubOk = 1092;
// Pairs of control id and help context, ended by 0, 0. F1 on control 1092 therefore asks for
// context 1520.
const INT kSubPairs[] = {kSubOk, 1520, 1091, 1530, 1090, 1540, 1341, 7777, 0, 0};
PageDescriptor g_emptyPage = {nullptr, 0, 9999, nullptr, nullptr, 0};
PageDescriptor g_subPage = {nullptr, 0, 9999, kSubPairs, nullptr, 0};

// What each page procedure answered, by page and message (WM_NOTIFY by code).
struct Answer {
    INT page;
    UINT message;
    // 0 for anything but a WM_NOTIFY with a header, so other messages are matched by page and
    // message alone.
    UINT code;
    INT_PTR answer;
};
// Global because the dialog procedures are plain callbacks that have no pointer to the test. SetUp
// empties it, and tests empty it again before a step whose answers they count.
std::vector<Answer> g_answers;
// The module holding the tab template and the sub-dialog template. SetUp loads it, and the
// callbacks below create their pages and dialogs from it.
HINSTANCE g_dialogs = nullptr;
std::vector<std::function<void(HWND)>> g_onFirstActive;

// Hands the message to the engine and notes the answer once the call returns. Messages sent to a
// page procedure during that call are therefore noted before the message that caused them.
INT_PTR Run(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, WORD kind)
{
    INT_PTR answer = pge_RunPageProcedure(window, message, wParam, lParam, page, kind);
    UINT code = message == WM_NOTIFY && lParam ? ((const NMHDR *)lParam)->code : 0;
    g_answers.push_back({page, message, code, answer});
    return answer;
}

// Cancel is handled here, since it has to end the modal loop that DialogBoxParamW started; it
// leaves no entry in the answers. Other messages go to the engine with the dialog kind, whose init
// slot differs from that of the tabs.
INT_PTR CALLBACK SubDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(window, IDCANCEL);
        return TRUE;
    }
    return Run(window, message, wParam, lParam, kSubPage, PGE_HANDLER_DIALOG);
}

// The More button of the first tab opens the sub-dialog.
INT_PTR MoreRow(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *, const void *)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        HWND page = pge_GetContextWindow(context);
        // The call is modal and returns only when the sub-dialog closes, so the sub-dialog runs
        // inside the click on the first tab. The session is passed directly as the init parameter,
        // where a tab gets it inside a PROPSHEETPAGE.
        DialogBoxParamW(g_dialogs, MAKEINTRESOURCEW(kSubTemplate), page, SubDialogProc,
                        (LPARAM)pge_GetWindowSession(page));
    }
    return 0;
}

// The radio row asks for a refresh of the paper size when clicked and
// remembers the changed ids the refresh hands it.
std::vector<std::vector<WORD>> g_refreshed;
// Plays both ends of a refresh: a click makes the request, and the PGE_MSG_REFRESH that follows
// brings the changed ids to the second branch, which stores them as one list per message.
INT_PTR RefreshRow(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                   const void *)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        // GPTR clears the block, so the second word is already the 0 that ends the list. The count
        // of 1 in the request leaves this end mark out.
        WORD *changed = (WORD *)GlobalAlloc(GPTR, 2 * sizeof(WORD));
        changed[0] = ITEM_DM_PAPER_SIZE;
        pge_RequestRefresh(context, 1, changed, row);
    } else if (message == PGE_MSG_REFRESH) {
        std::vector<WORD> ids;
        // A null list is accepted and stored as an empty one, so a refresh without ids would still
        // show up in the comparison.
        for (const WORD *id = (const WORD *)lParam; id && *id; ++id)
            ids.push_back(*id);
        g_refreshed.push_back(ids);
    }
    return 0;
}

const RowItem kCombo[] = {{ITEM_DM_PAPER_SIZE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
const RowItem kCollateItem[] = {{ITEM_DM_COLLATE, PGE_PASS_ACTIVATE}};
const RowItem kMoreItem[] = {{0x9005, 0}};
const RowItem kOrientationItem[] = {{ITEM_DM_ORIENTATION, PGE_PASS_ACTIVATE}};
// Put on the collate row only: that check box stays enabled when the sheet is not editable, while
// the combo, which has no flags, is disabled.
const RowFlags kKeep = PGE_ROW_KEEP_READONLY;
const ControlRow kTabRows[] = {
    {ID_COMBO, 1, kCombo, PGE_KIND_COMBO, nullptr, nullptr, ID_LABEL, PGE_NONE, nullptr},
    {ID_CHECK, 1, kCollateItem, PGE_KIND_CHECK, nullptr, nullptr, PGE_NONE, PGE_NONE, &kKeep},
    {ID_MORE, 1, kMoreItem, PGE_KIND_CUSTOM, MoreRow, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {ID_RADIO_A, 1, kOrientationItem, PGE_KIND_CUSTOM, RefreshRow, nullptr, PGE_NONE, PGE_NONE, nullptr},
};
// Only the combo has a pair, so F1 on another control of this tab, such as ID_NAME, finds no help
// context.
const INT kTabPairs[] = {ID_COMBO, 1001, 0, 0};
// A list of controls that have no row of their own, ended by PGE_NONE. ID_SECRET is enabled or
// disabled with the sheet through this list.
const INT kTabExtras[] = {ID_SECRET, PGE_NONE};
// The 4 is the length of kTabRows and has to change with it; the unbind call in the read-only test
// repeats the same number.
PageDescriptor g_tabPage = {kTabRows, 4, 9999, kTabPairs, kTabExtras, 0};

// Windows does not tell a dialog procedure which page it serves, so the index is a template
// argument and each tab gets a function of its own.
template <INT Page>
INT_PTR CALLBACK TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Run(window, message, wParam, lParam, Page, PGE_HANDLER_PAGE);
}

// What the sheet callback shares with the test: the session it gives to each page, and the results
// reported while the sheet runs. SetUp replaces the whole object and then fills in the session.
struct SheetRun {
    SettingsSession *session = nullptr;
    std::vector<std::string> results;
} g_run;

// Called by the common property-sheet library at each stage of the sheet's life. It answers 1 for
// a stage it handles and -1 for a page that cannot be added or a reason it does not know.
LONG CALLBACK SheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        // The order sets the tab positions that the scripts count from 0: kPage is tab 0,
        // kOtherPage tab 1 and kEmptyPage tab 2.
        DLGPROC procs[] = {TabProc<kPage>, TabProc<kOtherPage>, TabProc<kEmptyPage>};
        for (DLGPROC proc : procs) {
            PROPSHEETPAGEW psp{};
            psp.dwSize = sizeof psp;
            psp.dwFlags = PSP_HASHELP;
            psp.hInstance = g_dialogs;
            // The three tabs share one template, so they show the same controls and differ only in
            // the procedure and the page index it passes on.
            psp.pszTemplate = MAKEINTRESOURCEW(kTemplate);
            psp.pfnDlgProc = proc;
            // The sheet hands this structure to the page's WM_INITDIALOG, which is how the session
            // reaches the page.
            psp.lParam = (LPARAM)g_run.session;
            HPROPSHEETPAGE page = CreatePropertySheetPageW(&psp);
            if (!page || !info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, (LPARAM)page, 0))
                return -1;
        }
        // The result starts as cancel. It is separate from the answer of the run, which the tests
        // expect to be CPSUI_OK even after a cancel.
        info->Result = CPSUI_CANCEL;
        return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto *header = (PROPSHEETUI_INFO_HEADER *)lParam;
        header->hInst = g_dialogs;
        header->pTitle = (LPWSTR)u"Fixture sheet";
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        g_run.results.push_back(std::to_string(((const SETRESULT_INFO *)lParam)->Result));
        return 1;
    case PROPSHEETUI_REASON_DESTROY: return 1;
    }
    return -1;
}

class PgeDispatchSheet : public brtest::DesktopFixture {
protected:
    // The desktop comes first, then the templates, then the world that needs them. The world opens
    // with a page table of its own, which is freed and replaced here before a test creates a page.
    void SetUp() override
    {
        DesktopFixture::SetUp();
        PltDialogLayout sub;
        sub.style = WS_POPUP | WS_CAPTION;
        sub.cx = 120;
        sub.cy = 60;
        sub.controls.push_back({u"Button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 5, 5, 50, 14, (WORD)kSubOk,
                                u"OK", 0});
        sub.controls.push_back({u"Button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 60, 5, 50, 14, IDCANCEL,
                                u"Cancel", 0});
        g_dialogs = LoadDialogs({{kTemplate, plt_WriteDialogTemplate(FixtureDialog())},
                                 {kSubTemplate, plt_WriteDialogTemplate(sub)}});
        ASSERT_NE(g_dialogs, nullptr);
        std::string why;
        ASSERT_TRUE(world_.Open(g_dialogs, &why)) << why;
        // The sheet's own table: the three tabs and the sub-dialog.
        pge_FreePageCache(world_.Sheet()->pageCache);
        // Static, so the links outlive SetUp; the array of pointers to them is local and serves
        // only the call that builds the table.
        static const PageLink tab = {kPage, &g_tabPage, nullptr};
        static const PageLink other = {kOtherPage, &OtherPage(), nullptr};
        static const PageLink empty = {kEmptyPage, &g_emptyPage, nullptr};
        static const PageLink subLink = {kSubPage, &g_subPage, nullptr};
        const PageLink *links[] = {&tab, &other, &empty, &subLink};
        world_.Sheet()->pageCache = pge_CreatePageCache(links, 4);
        ASSERT_NE(world_.Sheet()->pageCache, nullptr);
        g_answers.clear();
        // Resetting first and setting the session second matters, since the reset also clears the
        // session.
        g_run = SheetRun{};
        g_run.session = world_.Session();
    }
    void TearDown() override
    {
        // The session and sheet are closed while the desktop they were opened on still exists.
        world_.Close();
        DesktopFixture::TearDown();
    }
    // Runs the sheet with the script's actions on it.
    LONG RunSheet(const std::string &actions)
    {
        // The first line names the dialog by its template number, so the actions after it apply to
        // the tabbed sheet.
        Script("dialog " + std::to_string(kTemplate) + "\n" + actions);
        HMODULE library = LoadLibraryW(u"compstui.dll");
        EXPECT_NE(library, nullptr);
        // This function returns a value, and GoogleTest's ASSERT macros work only in void
        // functions; hence the EXPECT and the early return. The -100 stands for a library or an
        // export that could not be had.
        if (!library)
            return -100;
        typedef LONG(WINAPI * RunUi)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);
        auto run = reinterpret_cast<RunUi>(reinterpret_cast<void *>(GetProcAddress(library, "CommonPropertySheetUIW")));
        DWORD result = 0;
        LONG answer = run ? run(Owner(), SheetFunction, 0, &result) : -100;
        // Released only after the run has returned, since the function pointer is valid only while
        // the library stays loaded.
        FreeLibrary(library);
        return answer;
    }
    // The answers a page gave to a message (and notification code).
    std::vector<INT_PTR> AnswersOf(INT page, UINT message, UINT code = 0)
    {
        std::vector<INT_PTR> answers;
        for (const Answer &a : g_answers)
            if (a.page == page && a.message == message && a.code == code)
                answers.push_back(a.answer);
        return answers;
    }
    // Turns each help call into text such as "htmlhelp 15 1001": the kind, the command and the
    // context. Both help systems are collected, so a call to the wrong one shows up too.
    std::vector<std::string> HelpCalls()
    {
        std::vector<std::string> calls;
        for (const PltDesktopCall &c : plt_DesktopCalls())
            if (c.kind == "winhelp" || c.kind == "htmlhelp")
                calls.push_back(c.kind + " " + c["command"] + " " + c["data"]);
        return calls;
    }

    PageWorld world_;
};

TEST_F(PgeDispatchSheet, MessagesWithoutAHandlerAreAnsweredZeroOnEveryTab)
{
    // A property sheet creates a page when it is first shown, so the script visits every tab;
    // otherwise tabs 1 and 2 would get no messages at all. It goes back to tab 0 before the
    // cancel, which makes kPage the page that is asked.
    EXPECT_EQ(RunSheet("page 1\npage 2\npage 0\ncancel\n"), CPSUI_OK);
    for (INT page : {kPage, kOtherPage, kEmptyPage}) {
        // Comparing with a list of one also checks the number: each page sees its WM_DESTROY
        // exactly once.
        EXPECT_EQ(AnswersOf(page, WM_DESTROY), std::vector<INT_PTR>{0}) << page;
        // Needed because the loop below would pass without checking anything if the list were
        // empty.
        EXPECT_FALSE(AnswersOf(page, WM_NOTIFY, PSN_SETACTIVE).empty()) << page;
        for (INT_PTR a : AnswersOf(page, WM_NOTIFY, PSN_SETACTIVE))
            EXPECT_EQ(a, 0) << page;
    }
    // Cancel asks the page in view first: a code the map does not hold.
    EXPECT_EQ(AnswersOf(kPage, WM_NOTIFY, PSN_QUERYCANCEL), std::vector<INT_PTR>{0});
}

TEST_F(PgeDispatchSheet, PrivateAndUnmappedMessagesToALivePage)
{
    // A page of the sheet as the sheet makes it, outside the frame.
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.lParam = (LPARAM)world_.Session();
    HWND page = CreateDialogParamW(g_dialogs, MAKEINTRESOURCEW(kTemplate), Owner(), TabProc<kPage>, (LPARAM)&psp);
    ASSERT_NE(page, nullptr);
    struct Case {
        const char *what;
        UINT message;
        UINT code;
        INT_PTR answer;
    } cases[] = {
        {"tab change", WM_NOTIFY, TCN_SELCHANGE, 0},
        {"query cancel", WM_NOTIFY, PSN_QUERYCANCEL, 0},
        {"mouse move", WM_MOUSEMOVE, 0, 0},
        {"command of a control without row", WM_COMMAND, 0, 1},
    };
    for (const Case &c : cases) {
        // The answer is read from the recorded list, because SendMessageW on a dialog does not
        // simply return what the dialog procedure returned. Emptying the list first lets the size
        // check below prove that one message gave one call.
        g_answers.clear();
        NMHDR header = {page, 0, c.code};
        SendMessageW(page, c.message, c.message == WM_COMMAND ? (WPARAM)ID_NAME : 0,
                     c.message == WM_NOTIFY ? (LPARAM)&header : 0);
        ASSERT_EQ(g_answers.size(), 1u) << c.what;
        EXPECT_EQ(g_answers[0].answer, c.answer) << c.what;
    }
    // The answer comes through the pointer in lParam, and the -1 would remain if nothing were
    // written.
    INT index = -1;
    SendMessageW(page, PGE_MSG_PAGE_INDEX, 0, (LPARAM)&index);
    EXPECT_EQ(index, kPage);
    // The structure starts zeroed, so the height of 15 must come from the measure handler.
    MEASUREITEMSTRUCT item{};
    SendMessageW(page, WM_MEASUREITEM, ID_LIST, (LPARAM)&item);
    EXPECT_EQ(item.itemHeight, 15u);
    // Drops the entries of the earlier messages, so what follows is noted during the destruction
    // of the page.
    g_answers.clear();
    DestroyWindow(page);
    EXPECT_EQ(AnswersOf(kPage, WM_DESTROY), std::vector<INT_PTR>{0});
}

// Three F1 requests give two help calls: ID_NAME has no pair and stays silent, the combo gives
// 1001, and the sub-dialog's OK gives 1520. The first cancel closes the sub-dialog, the second the
// sheet.
TEST_F(PgeDispatchSheet, HelpOnF1NeedsAPairAndTheSubDialogsOkHas1520)
{
    pge_LoadHelpPath(world_.Sheet(), u"C:\\Drivers\\brenna.chm");
    // The sub-dialog's lines follow the click that opens it; the sheet goes on after it.
    RunSheet("help " + std::to_string(ID_NAME) + "\nhelp " + std::to_string(ID_COMBO) + "\nclick " +
             std::to_string(ID_MORE) + "\ndialog " + std::to_string(kSubTemplate) + "\nhelp " +
             std::to_string(kSubOk) + "\ncancel\ncancel\n");
    EXPECT_EQ(HelpCalls(), (std::vector<std::string>{"htmlhelp 15 1001", "htmlhelp 15 1520"}));
}

TEST_F(PgeDispatchSheet, LabelsAndReadOnlyStatesFollowTheSheet)
{
    struct State {
        bool combo, label, keep, extra;
    };
    struct Case {
        INT editable;
        State expected;
    } cases[] = {
        {1, {true, true, true, true}},
        {0, {false, false, true, false}},  // only the row kept for read-only sheets stays enabled
    };
    for (const Case &c : cases) {
        // Set before the page is created and activated, since the enabled states are read only
        // after both have happened.
        world_.Sheet()->editable = c.editable;
        State seen = {};
        g_answers.clear();
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.lParam = (LPARAM)world_.Session();
        HWND page = CreateDialogParamW(g_dialogs, MAKEINTRESOURCEW(kTemplate), Owner(), TabProc<kPage>, (LPARAM)&psp);
        ASSERT_NE(page, nullptr);
        // No sheet frame is there to activate the page, so the test sends the PSN_SETACTIVE
        // notification itself.
        PSHNOTIFY notify{};
        notify.hdr.code = (UINT)PSN_SETACTIVE;
        SendMessageW(page, WM_NOTIFY, 0, (LPARAM)&notify);
        seen.combo = IsWindowEnabled(GetDlgItem(page, ID_COMBO));
        HWND label = GetDlgItem(page, ID_LABEL);
        // Reads the label's own style bit, because IsWindowVisible would also depend on whether
        // the parent windows are shown.
        seen.label = IsWindowEnabled(label) && (GetWindowLongPtrW(label, GWL_STYLE) & WS_VISIBLE);
        seen.keep = IsWindowEnabled(GetDlgItem(page, ID_CHECK));
        seen.extra = IsWindowEnabled(GetDlgItem(page, ID_SECRET));
        EXPECT_EQ(seen.combo, c.expected.combo) << c.editable;
        EXPECT_EQ(seen.label, c.expected.label) << c.editable;
        EXPECT_EQ(seen.keep, c.expected.keep) << c.editable;
        EXPECT_EQ(seen.extra, c.expected.extra) << c.editable;
        // Names the same four rows the page table holds for kPage, and runs while the window still
        // exists.
        pge_UnbindPageControls(page, world_.Session(), kTabRows, 4);
        DestroyWindow(page);
    }
}

TEST_F(PgeDispatchSheet, ARefreshARowAsksForGetsTheChangedIdsOfEachClick)
{
    // SetUp does not empty this list, so the test has to. Two clicks must then leave two lists of
    // one id each, the second without anything carried over from the first.
    g_refreshed.clear();
    EXPECT_EQ(RunSheet("click " + std::to_string(ID_RADIO_A) + "\nclick " + std::to_string(ID_RADIO_A) +
                       "\ncancel\n"),
              CPSUI_OK);
    EXPECT_EQ(g_refreshed, (std::vector<std::vector<WORD>>{{ITEM_DM_PAPER_SIZE}, {ITEM_DM_PAPER_SIZE}}));
}

TEST_F(PgeDispatchSheet, ALabelFollowsTheStateOfItsItem)
{
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.lParam = (LPARAM)world_.Session();
    // The page only lends its label window. Row, editable state and item state are passed straight
    // to pge_ShowLabel, so the rows of kOtherPage play no part.
    HWND page = CreateDialogParamW(g_dialogs, MAKEINTRESOURCEW(kTemplate), Owner(), TabProc<kOtherPage>, (LPARAM)&psp);
    ASSERT_NE(page, nullptr);
    const RowFlags follows = PGE_ROW_LABEL_FOLLOWS;
    const RowFlags keeps = PGE_ROW_KEEP_READONLY | PGE_ROW_LABEL_FOLLOWS;
    struct Case {
        INT editable;
        const RowFlags *flags;
        SHORT state;
        // Shown and enabled are separate. Without flags, a hidden item clears both and a disabled
        // one only greys the label. With the follow flag on a read-only sheet, a hidden item hides
        // the label but leaves it enabled.
        bool shown, enabled;
    } cases[] = {
        {1, nullptr, PGE_STATE_SELECTABLE, true, true},
        {1, nullptr, PGE_STATE_DISABLED, true, false},
        {1, nullptr, PGE_STATE_LABEL_DISABLED, true, false},
        {1, nullptr, PGE_STATE_HIDDEN, false, false},
        {0, nullptr, PGE_STATE_SELECTABLE, true, false},
        {0, nullptr, PGE_STATE_HIDDEN, false, false},
        {0, &follows, PGE_STATE_SELECTABLE, true, true},   // as its control, which is enabled
        {0, &follows, PGE_STATE_HIDDEN, false, true},
    };
    for (const Case &c : cases) {
        HWND label = GetDlgItem(page, ID_LABEL);
        // Each case starts from a label shown and enabled.
        pge_ShowLabel(label, &kTabRows[0], 1, PGE_STATE_SELECTABLE);
        // Works on a copy, as kTabRows is constant and its combo row has no flags.
        ControlRow row = kTabRows[0];
        row.flags = c.flags;
        pge_ShowLabel(label, &row, c.editable, c.state);
        EXPECT_EQ((GetWindowLongPtrW(label, GWL_STYLE) & WS_VISIBLE) != 0, c.shown) << c.editable << " " << c.state;
        EXPECT_EQ(IsWindowEnabled(label) != 0, c.enabled) << c.editable << " " << c.state;
    }
    // A read-only row kept enabled leaves its label as it was.
    HWND label = GetDlgItem(page, ID_LABEL);
    // Greys the label first. The next call passes a selectable state, which would enable the label
    // if it were applied, so a label still grey proves that it was left alone.
    pge_ShowLabel(label, &kTabRows[0], 1, PGE_STATE_DISABLED);
    ControlRow kept = kTabRows[0];
    kept.flags = &keeps;
    pge_ShowLabel(label, &kept, 0, PGE_STATE_SELECTABLE);
    EXPECT_FALSE(IsWindowEnabled(label));
    DestroyWindow(page);
}

}  // namespace
