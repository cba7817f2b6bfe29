// The summary line of the paper, output paper and zoom, shown by the summary
// text and its tooltip as a page's activation and refresh ask for it.
#include "controls/ctl_helpers.h"

#include "engine/pge_sheets.h"
#include "engine/tests/pge_sheet_testing.h"

#include <prsht.h>

namespace {

using namespace sheettest;

// Checks the summary line first as ctl_BuildSummaryLine returns it, then as ctl_SummaryTextHandler
// shows it in a dialog. The fixture builds a model whose papers and options share their codes,
// opens it and makes the page cache; Settings then chooses the values a line is built from. In the
// dialog test SummaryProc passes activation and refresh to Serve, which calls the handler and
// records the control's text through g_page. A script presses the buttons and hovers over the
// text, and the recorded texts and tips are compared once the dialog has closed.
const WORD kA4 = 9, kA5 = 11, kLetter = 1, kDamaged = 70;

MbdOption Choice(const std::string &name, SHORT value)
{
    MbdOption o;
    o.name = mbd_Text(name);
    o.value = mbd_Short(value);
    return o;
}

// The option ids must be those under which the Choice records are added, since they are what ties
// a feature to its options.
MbdFeature Feature(const std::string &name, std::vector<WORD> options)
{
    MbdFeature f;
    f.name = mbd_Text(name);
    f.controlKind = 2;
    f.optionIds = options;
    return f;
}

// Each paper takes three consecutive size records starting at three times its id, so papers with
// different ids cannot collide: A4, id 9, uses 27, 28 and 29. Both pairs of the size and printable
// records get the same numbers, and the margins stay as constructed.
void AddPaper(MbdModel &m, WORD id, WORD w, WORD h, WORD pw, WORD ph)
{
    WORD base = (WORD)(id * 3);
    MbdSize size, printable, margins;
    size.first[0] = size.second[0] = w;
    size.first[1] = size.second[1] = h;
    printable.first[0] = printable.second[0] = pw;
    printable.first[1] = printable.second[1] = ph;
    mbd_Add(m, DDD_T_SIZE, base, size);
    mbd_Add(m, DDD_T_SIZE, (WORD)(base + 1), printable);
    mbd_Add(m, DDD_T_SIZE, (WORD)(base + 2), margins);
    MbdPaper p;
    p.name = mbd_Text("paper");
    p.sizeIds[0] = base;
    p.sizeIds[1] = (WORD)(base + 1);
    p.sizeIds[2] = (WORD)(base + 2);
    mbd_Add(m, DDD_T_PAPER, id, p);
}

// The blanks around the arrow and before the brackets belong to these strings. "A4 (210 x 297 mm)"
// is cut to "A4", then come " -> ", "A5" and " (69%)".
const std::map<UINT, std::string> kSummaryStrings = {
    {CTL_IDS_SUMMARY_SEPARATOR, " -> "},
    {CTL_IDS_ZOOM_FORMAT, " (%1d%%)"},
    {CTL_IDS_NO_ZOOM, " (no zoom)"},
};

class CtlSummary : public SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        WriteResources(kSummaryStrings);
        MbdModel m = BaseModel();
        AddPaper(m, kA4, 2100, 2970, 2016, 2886);
        AddPaper(m, kA5, 1480, 2100, 1396, 2016);
        AddPaper(m, kLetter, 2159, 2794, 2075, 2710);
        AddPaper(m, kDamaged, 2100, 2970, 0, 0);
        // The option values are the paper codes given to AddPaper. The line takes a paper's name
        // from its option and the zoom from its record, so a paper needs both; the record's own
        // name, "paper", appears in no expected line.
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_PAPER_SIZE, Feature("Paper size", {101, 102, 103, 104}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 101, Choice("A4 (210 x 297 mm)", kA4));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 102, Choice("A5 (148 x 210 mm)", kA5));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 103, Choice("Letter", kLetter));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 104, Choice("Damaged (x)", kDamaged));
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_OUTPUT_PAPER, Feature("Output paper", {111, 112, 113}));
        // With this value chosen as the output, the line names one paper and leaves out the
        // separator.
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 111, Choice("Same as paper", PAPER_CODE_SAME_AS_PAPER));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 112, Choice("A5 (148 x 210 mm)", kA5));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 113, Choice("A4 (210 x 297 mm)", kA4));
        OpenModel(m);
        MakePageCache();
    }

public:
    // Public because SummaryProc, a free function, also calls it through g_page.
    void Settings(INT paper, INT output, INT pages, INT layout)
    {
        Set(ITEM_DM_PAPER_SIZE, paper);
        Set(ITEM_OUTPUT_PAPER, output);
        Set(ITEM_PAGES_PER_SHEET, pages);
        Set(ITEM_LAYOUT_KIND, layout);
        // With scaling off the zoom is computed from the two papers instead of being read from the
        // scaling setting.
        Set(ITEM_SCALING_ON, 0);
    }
};

TEST_F(CtlSummary, TheLineNamesThePapersAndTheZoom)
{
    struct Case {
        INT paper, output, pages, layout;
        DWORD result;
        const char *line;  // "unset": the text is left as it was
    };
    // The zoom compares printable sizes. A4 to A5 gives 1396/2016 = 69.2% across and 2016/2886 =
    // 69.9% down, shown as 69. A5 to A4 gives 144.4% and 143.2%, shown as 143. The damaged paper
    // fails only where a zoom is needed: with 4 pages per sheet its line is still built.
    const Case cases[] = {
        {kA4, PAPER_CODE_SAME_AS_PAPER, 1, 0, 1, "A4 (100%)"},  // cut at "(" and the blank before it
        {kA4, kA5, 1, 0, 1, "A4 -> A5 (69%)"},
        {kA5, kA4, 1, 0, 1, "A5 -> A4 (143%)"},  // the smaller of the two directions
        {kLetter, PAPER_CODE_SAME_AS_PAPER, 1, 0, 1, "Letter (100%)"},  // nothing to cut
        {kA4, kA5, 2, 0, 1, "A4 -> A5 (no zoom)"},                      // pages per sheet
        {kA4, kA5, 1, 2, 1, "A4 -> A5 (no zoom)"},                      // booklet
        {kDamaged, kA5, 1, 0, 0, "unset"},                              // no zoom can be computed
        {kDamaged, kA5, 4, 0, 1, "Damaged -> A5 (no zoom)"},
        {77, PAPER_CODE_SAME_AS_PAPER, 1, 0, 0, "unset"},  // a paper that is not among the options
    };
    RunInDialog([&](HWND page) {
        for (const Case &c : cases) {
            Settings(c.paper, c.output, c.pages, c.layout);
            MessageContext context = Context(page);
            WCHAR line[CTL_SUMMARY_CHARS] = u"unset";
            EXPECT_EQ(ctl_BuildSummaryLine(&context, line), c.result) << c.paper << "/" << c.output;
            EXPECT_EQ(U8(line), c.line) << c.paper << "/" << c.output;
        }
    });
}

// A page with the summary text, whose procedure hands the row its messages as
// the page engine does: WM_INITDIALOG, then the activation, then a refresh.
const WORD kSummaryPage = 702;
const ControlRow kSummaryRow = {CTL_SUMMARY_CONTROL, 0, nullptr, PGE_KIND_TEXT, ctl_SummaryTextHandler, nullptr,
                                PGE_NONE, PGE_NONE, nullptr};
struct SummaryPage {
    CtlSummary *test;
    std::vector<std::string> texts;  // of the control after each message
};
// Serve and SummaryProc reach the running test through this pointer. It must be set before the
// dialog is created, because WM_INITDIALOG already records a text.
SummaryPage *g_page = nullptr;

// Adds one entry per call even if the handler changed nothing, so the list shows which message set
// the text.
void Serve(HWND page, UINT message, LPARAM lParam)
{
    MessageContext context = {};
    pge_InitContext(&context, page, GetParent(page), 1, (INT)message, PGE_HANDLER_PAGE);
    ctl_SummaryTextHandler(&context, message, 0, lParam, &kSummaryRow, nullptr);
    WCHAR text[CTL_SUMMARY_CHARS] = {};
    GetDlgItemTextW(page, CTL_SUMMARY_CONTROL, text, CTL_SUMMARY_CHARS);
    g_page->texts.push_back(U8(text));
}

INT_PTR CALLBACK SummaryProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The session passed to DialogBoxParamW is stored before pge_GetSheetState, which is given
        // only the page window to find the sheet by.
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        SheetState *sheet = pge_GetSheetState(page);
        pge_SetTooltipWindow(sheet, PGE_HANDLER_PAGE, pge_CreateTooltipWindow(page, PGE_TIP_WIDTH));
        Serve(page, WM_INITDIALOG, lParam);
        // The page is opened as a plain dialog and not inside a property sheet, so nobody sends
        // PSN_SETACTIVE and the notification is built by hand.
        NMHDR active = {GetParent(page), 0, PSN_SETACTIVE};
        Serve(page, WM_NOTIFY, (LPARAM)&active);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 1001) {
        // A change elsewhere on the page: the refresh shows the new line.
        g_page->test->Settings(kA4, kA5, 1, 0);
        Serve(page, PGE_MSG_REFRESH, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(page, IDOK);
        return TRUE;
    }
    return FALSE;
}

TEST_F(CtlSummary, TheSummaryTextAndItsTipFollowActivationAndRefresh)
{
    PltDialogLayout d;
    d.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    d.cx = 240;
    d.cy = 80;
    d.controls.push_back({u"Static", WS_CHILD | WS_VISIBLE, 0, 5, 5, 200, 10, CTL_SUMMARY_CONTROL, u"", 0});
    d.controls.push_back({u"Button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 5, 30, 60, 14, 1001, u"Change", 0});
    d.controls.push_back({u"Button", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 120, 60, 50, 14, IDOK, u"OK", 0});
    HINSTANCE dialogs = LoadDialogs({{kSummaryPage, plt_WriteDialogTemplate(d)}});
    Settings(kA4, PAPER_CODE_SAME_AS_PAPER, 1, 0);
    SummaryPage page = {this, {}};
    g_page = &page;
    // The script has to be in place before the modal call, which returns only after EndDialog. It
    // hovers before and after the change, so both lines must turn up as tips.
    Script("dialog 702\nhover 3838\nclick 1001\nhover 3838\nok\n");
    EXPECT_EQ(DialogBoxParamW(dialogs, MAKEINTRESOURCEW(kSummaryPage), Owner(), SummaryProc, (LPARAM)&session_),
              IDOK);
    g_page = nullptr;
    // One text for each Serve call: WM_INITDIALOG leaves the static empty, activation fills it and
    // the refresh after the click replaces it.
    EXPECT_EQ(page.texts, (std::vector<std::string>{"", "A4 (100%)", "A4 -> A5 (69%)"}));
    std::vector<std::string> tips;
    for (const PltDesktopEvent &e : plt_DesktopLog())
        if (e.kind == "tip" && e.id == CTL_SUMMARY_CONTROL)
            tips.push_back(e.text);
    EXPECT_EQ(tips, (std::vector<std::string>{"A4 (100%)", "A4 -> A5 (69%)"}));
    EXPECT_EQ(U8(pge_GetTipText(&sheet_)), "A4 -> A5 (69%)");
}

}  // namespace
