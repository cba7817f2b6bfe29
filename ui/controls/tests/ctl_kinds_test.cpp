// The kind table, and the small kinds on a fixture page driven as a user
// would drive them: check boxes the constraints refuse, a radio group with a
// hidden option, a scroll bar over a negative range, a trackbar, up-down
// steps over a typed value and a read-only buddy, the range label of a user
// paper in inches, the unit switch and the states of controls.
#include "ctl_kinds_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace ctltest;

TEST(CtlKinds, EachKindFindsItsDefaultHandlerAndOthersNone)
{
    struct Case {
        WORD kind;
        RowHandler handler;
    };
    const Case cases[] = {
        {PGE_KIND_NONE, nullptr},
        {PGE_KIND_COMBO, ctl_ComboHandler},
        {PGE_KIND_LIST, ctl_ListHandler},
        {PGE_KIND_CUSTOM, nullptr},
        {PGE_KIND_EDIT, ctl_EditHandler},
        {PGE_KIND_RADIO, ctl_RadioGroupHandler},
        {PGE_KIND_BUTTON, ctl_PushButtonHandler},
        {PGE_KIND_CHECK, ctl_CheckBoxHandler},
        {PGE_KIND_SCROLL, ctl_ScrollBarHandler},
        {PGE_KIND_UPDOWN, ctl_UpDownHandler},
        {PGE_KIND_TEXT, ctl_TextHandler},
        {PGE_KIND_ENTRY_TEXT, ctl_StaticTextHandler},
        {PGE_KIND_TRACKBAR, ctl_TrackbarHandler},
        {PGE_KIND_ICON, ctl_IconDisplayHandler},
        {PGE_KIND_STATE, ctl_StateOnlyHandler},
        {15, nullptr},
        {0xFFFF, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ctl_GetKindHandler(c.kind), c.handler) << c.kind;
    // Thirteen rows with a handler and the end row without one.
    EXPECT_EQ(ControlKindTable[CTL_KIND_ROWS].handler, nullptr);
    for (INT i = 0; i < CTL_KIND_ROWS; ++i)
        EXPECT_NE(ControlKindTable[i].handler, nullptr) << i;
}

const RowItem kCollateItem[] = {{ITEM_DM_COLLATE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
const RowItem kOrderItem[] = {{ITEM_PAGE_ORDER, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
const RowItem kShiftItem[] = {{ITEM_IMAGE_SHIFT_Y, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
const RowItem kScaleItem[] = {{ITEM_DM_SCALE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
const RowItem kShiftXItem[] = {{ITEM_IMAGE_SHIFT_X, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
const RowItem kSourceItem[] = {{ITEM_DM_DEFAULT_SOURCE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};

const DWORD kRadioIds[] = {brtest::ID_RADIO_A, brtest::ID_RADIO_B, brtest::ID_RADIO_C};
const RadioSpec kRadio = {3, kRadioIds};
const ScrollSpec kScroll = {0, 10};
const TrackbarSpec kTrackbar = {50, 25, 0};
const SpinSpec kSpin = {0};
const DecimalSpec kNoDecimals = {0, 0};
// The number edits beside the bar, the trackbar and the up-down.
const EditSpec kNumberEdit = {UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_ALLOWED, 4, nullptr, &kNoDecimals, 0xFF};
const EditSpec *const kNumberEditPointer = &kNumberEdit;
const TextSpec kStateText = {PGE_TEXT_MODE_STATE, 0, {0, 0}};
const DWORD kUnitIds[] = {ID_MM, ID_INCH};
const RadioSpec kUnitPair = {2, kUnitIds};

class CtlKindPage : public KindFixture {
protected:
    void SetUp() override
    {
        KindFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The sheet opens on A4 from automatic selection, collation off,
        // the first page order, no shifts, full scale.
        Start(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 9);
        Start(ITEM_DM_DEFAULT_SOURCE, ITEM_TYPE_SHORT, 7);
        Start(ITEM_DM_DUPLEX, ITEM_TYPE_SHORT, 1);
        Start(ITEM_DM_COLLATE, ITEM_TYPE_SHORT, 0);
        Start(ITEM_PAGE_ORDER, ITEM_TYPE_BYTE, 1);
        Start(ITEM_IMAGE_SHIFT_Y, ITEM_TYPE_LONG, 0);
        Start(ITEM_DM_SCALE, ITEM_TYPE_SHORT, 100);
        Start(ITEM_IMAGE_SHIFT_X, ITEM_TYPE_LONG, 0);
        Row(brtest::ID_CHECK, kCollateItem, 1, PGE_KIND_CHECK);
        for (DWORD id : kRadioIds)
            Row(id, kOrderItem, 1, PGE_KIND_RADIO, &kRadio);
        Row(ID_SCROLL, kShiftItem, 1, PGE_KIND_SCROLL, &kScroll);
        Row(brtest::ID_SLIDER, kScaleItem, 1, PGE_KIND_TRACKBAR, &kTrackbar);
        Row(brtest::ID_NAME, kShiftItem, 1, PGE_KIND_EDIT, &kNumberEditPointer);
        Row(brtest::ID_SECRET, kScaleItem, 1, PGE_KIND_EDIT, &kNumberEditPointer);
        Row(brtest::ID_NUMBER, kShiftXItem, 1, PGE_KIND_EDIT, &kNumberEditPointer);
        Row(brtest::ID_SPIN, kShiftXItem, 1, PGE_KIND_UPDOWN, &kSpin);
        Row(ID_RANGE, kShiftItem, 1, PGE_KIND_TEXT, &kStateText, ctl_RangeLabelHandler);
        Row(ID_UNIT, nullptr, 0, PGE_KIND_TEXT, &kStateText, ctl_UnitLabelHandler);
        Row(ID_MM, nullptr, 0, PGE_KIND_STATE, &kUnitPair, ctl_UnitRadioHandler);
        Row(ID_INCH, nullptr, 0, PGE_KIND_STATE, &kUnitPair, ctl_UnitRadioHandler);
        Row(ID_ENTRY, kSourceItem, 1, PGE_KIND_ENTRY_TEXT);
        plt_ClearDesktopLog();
    }
};

TEST_F(CtlKindPage, ACheckBoxShowsItsOptionAndStaysWhenTheConstraintsRefuseAClick)
{
    OpenKindPage();
    EXPECT_FALSE(Checked(brtest::ID_CHECK)) << "option 1 (off) shows cleared";
    Act("check " + std::to_string(brtest::ID_CHECK));
    EXPECT_TRUE(Checked(brtest::ID_CHECK));
    EXPECT_EQ(Current(ITEM_DM_COLLATE), 1) << "checked is option 0 (on)";
    Act("click " + std::to_string(brtest::ID_CHECK));
    EXPECT_EQ(Current(ITEM_DM_COLLATE), 0);
    ClosePage();

    // With the manual feed, collation on is refused after its warning.
    Start(ITEM_DM_DEFAULT_SOURCE, ITEM_TYPE_SHORT, 4);
    OpenKindPage();
    Script("box ok\n");
    plt_ClearMessageBoxLog();
    std::vector<BYTE> before = Blocks();
    Act("check " + std::to_string(brtest::ID_CHECK));
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(Checked(brtest::ID_CHECK)) << "the refused click is undone on the box";
    EXPECT_EQ(Blocks(), before);
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlKindPage, ARadioGroupHidesTheButtonOfAHiddenOptionAndKeepsTheOthers)
{
    OpenKindPage();
    EXPECT_TRUE(Checked(brtest::ID_RADIO_A));
    EXPECT_FALSE(Checked(brtest::ID_RADIO_B));
    EXPECT_TRUE(Shown(brtest::ID_RADIO_A) && Enabled(brtest::ID_RADIO_A));
    EXPECT_TRUE(Shown(brtest::ID_RADIO_B) && Enabled(brtest::ID_RADIO_B));
    EXPECT_FALSE(Shown(brtest::ID_RADIO_C)) << "option 2 is hidden on A4";
    Act("check " + std::to_string(brtest::ID_RADIO_B));
    EXPECT_EQ(Current(ITEM_PAGE_ORDER), 2);
    EXPECT_TRUE(Checked(brtest::ID_RADIO_B));
    EXPECT_FALSE(Checked(brtest::ID_RADIO_A));
    EXPECT_FALSE(Shown(brtest::ID_RADIO_C)) << "still hidden after the refresh";
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlKindPage, AScrollBarOverANegativeRangeRunsFromZero)
{
    OpenKindPage();
    INT low = -1, high = -1;
    SendMessageW(Control(ID_SCROLL), SBM_GETRANGE, (WPARAM)&low, (LPARAM)&high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100);
    EXPECT_EQ(SendMessageW(Control(ID_SCROLL), SBM_GETPOS, 0, 0), 50) << "value 0 sits at position 50";
    struct Step {
        const char *action;
        LONG value;
        LRESULT position;
    } steps[] = {
        {"spin %d up", 1, 51},     // line-up increases the value on a top-directed bar
        {"spin %d down", 0, 50},
        {"drag %d 100", 50, 100},  // the thumb's position less 50
        {"drag %d 0", -50, 0},
        {"drag %d 45", -5, 45},
    };
    for (const Step &s : steps) {
        char action[40];
        std::snprintf(action, sizeof action, s.action, ID_SCROLL);
        Act(action);
        EXPECT_EQ(Current(ITEM_IMAGE_SHIFT_Y), s.value) << action;
        EXPECT_EQ(SendMessageW(Control(ID_SCROLL), SBM_GETPOS, 0, 0), s.position) << action;
    }
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlKindPage, ABottomDirectedScrollBarStepsTheOtherWay)
{
    static const ScrollSpec bottom = {1, 10};
    for (ControlRow &row : rows_)
        if (row.controlId == ID_SCROLL)
            row.kindData = &bottom;
    OpenKindPage();
    Act("spin " + std::to_string(ID_SCROLL) + " up");
    EXPECT_EQ(Current(ITEM_IMAGE_SHIFT_Y), -1) << "line-up lowers the value";
    EXPECT_EQ(SendMessageW(Control(ID_SCROLL), SBM_GETPOS, 0, 0), 49);
    Act("spin " + std::to_string(ID_SCROLL) + " down");
    Act("spin " + std::to_string(ID_SCROLL) + " down");
    EXPECT_EQ(Current(ITEM_IMAGE_SHIFT_Y), 1);
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlKindPage, ATrackbarShowsAndTakesItsValue)
{
    OpenKindPage();
    HWND slider = Control(brtest::ID_SLIDER);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 25);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 400);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPAGESIZE, 0, 0), 50);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 100);
    Act("drag " + std::to_string(brtest::ID_SLIDER) + " 250");
    EXPECT_EQ(Current(ITEM_DM_SCALE), 250);
    Act("spin " + std::to_string(brtest::ID_SLIDER) + " down");
    EXPECT_EQ(Current(ITEM_DM_SCALE), (LONG)SendMessageW(slider, TBM_GETPOS, 0, 0));
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlKindPage, AnUpDownStepsFromTheTypedNumberAndOnlyOnce)
{
    // With UDS_SETBUDDYINT the control steps from the buddy's number itself;
    // without it the handler reads the typed number.
    for (bool buddyInt : {true, false}) {
        SCOPED_TRACE(buddyInt ? "buddy int" : "plain");
        PltDialogLayout layout = Layout();
        for (PltDialogControl &c : layout.controls)
            if (c.id == brtest::ID_SPIN && !buddyInt)
                c.style &= ~(DWORD)UDS_SETBUDDYINT;
        OpenKindPage(PGE_UNIT_MM, &layout);
        HWND spin = Control(brtest::ID_SPIN);
        EXPECT_EQ((SHORT)LOWORD(SendMessageW(spin, UDM_GETRANGE, 0, 0)), 500);
        EXPECT_EQ((SHORT)HIWORD(SendMessageW(spin, UDM_GETRANGE, 0, 0)), -500);
        Act("spin " + std::to_string(brtest::ID_SPIN) + " up");
        EXPECT_EQ(Current(ITEM_IMAGE_SHIFT_X), 1);
        Act("type " + std::to_string(brtest::ID_NUMBER) + " 7");
        Act("spin " + std::to_string(brtest::ID_SPIN) + " up");
        EXPECT_EQ(Current(ITEM_IMAGE_SHIFT_X), 8) << "one step over the typed 7";
        EXPECT_EQ(Text(brtest::ID_NUMBER), u"8");
        Act("spin " + std::to_string(brtest::ID_SPIN) + " down");
        EXPECT_EQ(Current(ITEM_IMAGE_SHIFT_X), 7);
        EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 7);
        EXPECT_TRUE(Trouble().empty());
        ClosePage();
        Start(ITEM_IMAGE_SHIFT_X, ITEM_TYPE_LONG, 0);
    }
}

class CtlReadOnlyBuddy : public CtlKindPage {
protected:
    CtlReadOnlyBuddy() { readOnlyShift_ = true; }
};

TEST_F(CtlReadOnlyBuddy, AnUpDownOverAReadOnlyBuddyChangesNothing)
{
    OpenKindPage();
    EXPECT_TRUE(GetWindowLongPtrW(Control(brtest::ID_NUMBER), GWL_STYLE) & ES_READONLY) << "the state shows it read-only";
    std::vector<BYTE> before = Blocks();
    Act("spin " + std::to_string(brtest::ID_SPIN) + " up");
    EXPECT_EQ(Blocks(), before);
    EXPECT_EQ(LOWORD(SendMessageW(Control(brtest::ID_SPIN), UDM_GETPOS, 0, 0)), 0) << "set back to the stored value";
    EXPECT_EQ(Text(brtest::ID_NUMBER), u"0") << "the buddy shows the stored value again";
}

TEST_F(CtlKindPage, TheUnitPairShowsTheRangeAndUnitLabelsAgainWithoutChangingAValue)
{
    OpenKindPage(PGE_UNIT_INCH);
    // -5.0 mm is -0.20 inch.
    EXPECT_EQ(Text(ID_RANGE), u"ShiftY (-0.20 - 0.20 in):");
    EXPECT_EQ(Text(ID_UNIT), u"in");
    EXPECT_TRUE(Checked(ID_INCH));
    std::vector<BYTE> before = Blocks();
    Act("check " + std::to_string(ID_MM));
    EXPECT_EQ(Text(ID_RANGE), u"ShiftY (-5.0 - 5.0 mm):");
    EXPECT_EQ(Text(ID_UNIT), u"mm");
    EXPECT_EQ(pge_GetMeasureSystem(sheet_), PGE_UNIT_MM);
    Act("check " + std::to_string(ID_INCH));
    EXPECT_EQ(Text(ID_UNIT), u"in");
    EXPECT_EQ(Blocks(), before);
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlKindPage, AUserPaperRangeInInchesIsRoundedToTenthsOfAnInch)
{
    struct Case {
        const char *what;
        WORD item;
        INT unit;
        bool byTens;
        const char16_t *text;
    } cases[] = {
        // 90.0 mm is 3.54 inches, 297.0 mm 11.69 inches.
        {"user paper by tens", ITEM_USER_PAPER_WIDTH, PGE_UNIT_INCH, true, u" (3.50 - 11.70 in)"},
        {"user paper height by tens", ITEM_USER_PAPER_HEIGHT + 19, PGE_UNIT_INCH, true, u" (3.50 - 11.70 in)"},
        {"without the option", ITEM_USER_PAPER_WIDTH, PGE_UNIT_INCH, false, u" (3.54 - 11.69 in)"},
        {"another length", ITEM_IMAGE_SHIFT_X, PGE_UNIT_INCH, true, u" (3.54 - 11.69 in)"},
        {"millimetres", ITEM_USER_PAPER_WIDTH, PGE_UNIT_MM, true, u" (90.0 - 297.0 mm)"},
    };
    for (const Case &c : cases) {
        sheetOptionsTens_ = c.byTens;
        OpenKindPage(static_cast<WORD>(c.unit));
        LPWSTR text = nullptr;
        ASSERT_EQ(ctl_FormatRangeText(window_, c.item, 900, 2970, c.unit, &text), 1) << c.what;
        EXPECT_EQ(std::u16string(text), c.text) << c.what;
        GlobalFree(text);
        ClosePage();
    }
}

TEST_F(CtlKindPage, ChangedIdsAreAppendedToTheContextsList)
{
    OpenKindPage();
    MessageContext context;
    Context(&context);
    WORD *first = (WORD *)GlobalAlloc(GPTR, 3 * sizeof(WORD));
    ASSERT_NE(first, nullptr);
    first[0] = ITEM_DM_DUPLEX;
    first[1] = ITEM_DM_COLLATE;
    pge_SetChangedIds(&context, first);
    const WORD more[] = {ITEM_PAGE_ORDER, 0, ITEM_DM_SCALE};
    ASSERT_EQ(ctl_AddChangedIds(&context, more, 3), 1);
    ASSERT_EQ(ctl_AddChangedIds(&context, nullptr, 0), 1);
    std::vector<WORD> ids;
    for (const WORD *id = pge_GetChangedIds(&context); id && *id; ++id)
        ids.push_back(*id);
    // A 0 among the new ids is left out, so the list is not ended early.
    EXPECT_EQ(ids, (std::vector<WORD>{ITEM_DM_DUPLEX, ITEM_DM_COLLATE, ITEM_PAGE_ORDER, ITEM_DM_SCALE}));
    pge_FreeMemory(pge_GetChangedIds(&context));
    pge_SetChangedIds(&context, nullptr);
    EXPECT_EQ(ctl_AddChangedIds(nullptr, more, 3), 0);
}

TEST_F(CtlKindPage, AProbeAsksWhatAControlShows)
{
    Start(ITEM_DM_COLLATE, ITEM_TYPE_SHORT, 1);
    OpenKindPage();
    MessageContext context;
    Context(&context);
    struct Case {
        const char *what;
        ControlProbe probe;
        INT answer, result;
    } cases[] = {
        {"its setting", {brtest::ID_CHECK, ITEM_DM_COLLATE, 0, 0}, 1, 1},
        {"its setting and value", {brtest::ID_CHECK, ITEM_DM_COLLATE, 1, 1}, 1, 1},
        {"another value", {brtest::ID_CHECK, ITEM_DM_COLLATE, 1, 0}, 1, 0},
        {"another setting", {brtest::ID_CHECK, ITEM_DM_DUPLEX, 0, 0}, 1, 0},
        {"a control without a row", {brtest::ID_LIST, ITEM_DM_COLLATE, 0, 0}, 0, -7},
    };
    for (const Case &c : cases) {
        INT result = -7;
        EXPECT_EQ(ctl_TestControlValue(&context, window_, &c.probe, &result), c.answer) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
}

TEST_F(CtlKindPage, OptionsBuiltAgainKeepThePageWorking)
{
    OpenKindPage();
    ASSERT_EQ(ctl_ReloadItemOptions(window_, kPage, ITEM_PAGE_ORDER), 1);
    OptionList *list = pge_GetCurrentOptionList(window_, &rows_[1]);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 3);
    ItemStates *states = pge_FindItemStates(window_, ITEM_PAGE_ORDER);
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->optionCount, 3);
    EXPECT_EQ(states->refs, 3) << "held by the three buttons as before";
    // The next activation fills the new states; a user's choice and the refresh use them.
    Notify(PSN_SETACTIVE);
    EXPECT_FALSE(Shown(brtest::ID_RADIO_C));
    Act("check " + std::to_string(brtest::ID_RADIO_B));
    EXPECT_EQ(Current(ITEM_PAGE_ORDER), 2);
    EXPECT_FALSE(Shown(brtest::ID_RADIO_C));
    EXPECT_EQ(ctl_ReloadItemOptions(window_, kPage, 0x9005), 0) << "a pseudo item has no options";
}

// The colour of a pixel of a control in a picture of its page.
COLORREF PixelOf(const PltPicture &picture, HWND page, HWND control, LONG x, LONG y)
{
    RECT pageRect = {}, rect = {};
    GetWindowRect(page, &pageRect);
    GetWindowRect(control, &rect);
    LONG px = rect.left - pageRect.left + x, py = rect.top - pageRect.top + y;
    if (px < 0 || py < 0 || (DWORD)px >= picture.width || (DWORD)py >= picture.height)
        return CLR_INVALID;
    size_t at = ((size_t)py * picture.width + (size_t)px) * 3;
    return RGB(picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]);
}

TEST_F(CtlKindPage, APictureOfTheCheckedBoxShowsItsMark)
{
    Start(ITEM_DM_COLLATE, ITEM_TYPE_SHORT, 1);
    PltDialogLayout layout = Layout();
    layout.style = WS_POPUP | WS_VISIBLE;  // a window of its own, so that its picture holds it whole
    OpenKindPage(PGE_UNIT_MM, &layout);
    HWND box = Control(brtest::ID_CHECK);
    struct Dot {
        LONG x, y;
        COLORREF checked, cleared;
    } dots[] = {
        {1, 2, RGB(0, 0, 0), RGB(0, 0, 0)},              // the box's dark inner frame
        {6, 7, RGB(0, 0, 0), RGB(255, 255, 255)},        // the middle of the mark, on the white box
        {9, 4, RGB(0, 0, 0), RGB(255, 255, 255)},        // the mark's upper right stroke
        {2, 10, RGB(255, 255, 255), RGB(255, 255, 255)}, // inside the box, beside the mark
    };
    PltPicture picture;
    std::string why;
    ASSERT_TRUE(plt_PaintWindow(window_, &picture, &why)) << why;
    for (const Dot &d : dots)
        EXPECT_EQ(PixelOf(picture, window_, box, d.x, d.y), d.checked) << d.x << "," << d.y;
    Act("click " + std::to_string(brtest::ID_CHECK));
    ASSERT_EQ(Current(ITEM_DM_COLLATE), 0);
    ASSERT_TRUE(plt_PaintWindow(window_, &picture, &why)) << why;
    for (const Dot &d : dots)
        EXPECT_EQ(PixelOf(picture, window_, box, d.x, d.y), d.cleared) << d.x << "," << d.y;
}

} // namespace
