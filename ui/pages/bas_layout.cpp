// The layout dialog (page 16): poster and booklet settings, with the controls
// that only one layout mode shows and the texts of the mode.
#include "pages/bas.h"
#include "pages/bas_rows.h"

#include "pages/pic.h"
#include "pages/sum.h"

#include "controls/ctl_helpers.h"
#include "engine/pge.h"

#include "itm_ids.h"
#include "utl.h"
#include "uut.h"

#include <prsht.h>

// Controls of the layout dialog that the mode handler writes.
#define BAS_ID_MODE_TEXT 1519
#define BAS_ID_SHEET_COUNT 1777
// Pseudo item of the unit pair.
#define BAS_ITEM_UNIT 0x901au
// Room of the mode texts, terminator included.
#define BAS_MODE_TEXT_CHARS 128

namespace {

const DWORD kModeIds[] = {1513, 1514, 1515};
const RadioSpec kModeRadios = {3, kModeIds};
const DWORD kBindingIds[] = {1496, 1497};
const RadioSpec kBindingRadios = {2, kBindingIds};
const DWORD kBookletKindIds[] = {1507, 1517, 1518};
const RadioSpec kBookletKindRadios = {3, kBookletKindIds};
const DWORD kUnitIds[] = {1752, 1753};
const RadioSpec kUnitRadios = {2, kUnitIds};
const StaticTextSpec kSheetCountText = {PGE_NONE};

// Sheets of a booklet section (two digits) and the gutter (a length in the sheet's unit).
const EditSpec kSheetsEdit = {UUT_EDIT_NUMERIC, 2, &bas_DigitFilter, &bas_NoDecimals, 0xFF};
const EditSpec *const kSheetsEditPointer = &kSheetsEdit;
const EditSpec kGutterEdit = {UUT_EDIT_NUMERIC | UUT_EDIT_LENGTH, 4, nullptr, &bas_NoDecimals, 0xFF};
const EditSpec *const kGutterEditPointer = &kGutterEdit;

#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kTiles, {ITEM_POSTER_TILES, 3});
ITEMS(kMarks, {ITEM_POSTER_MARKS, 3});
ITEMS(kMode, {ITEM_LAYOUT_KIND, 3});
ITEMS(kBinding, {ITEM_BOOKLET_BINDING, 3});
ITEMS(kBookletKind, {ITEM_BOOKLET_KIND, 3});
ITEMS(kSideCount, {ITEM_BKTP_LINE_ON, 3});
ITEMS(kSheets, {ITEM_BOOKLET_SHEETS, 3});
ITEMS(kGutterOn, {ITEM_BOOKLET_GUTTER_ON, 3});
ITEMS(kGutter, {ITEM_MARGIN_C, 3});
ITEMS(kGutterShrinks, {ITEM_BOOKLET_GUTTER_SHRINKS, 3});
ITEMS(kUnit, {(WORD)BAS_ITEM_UNIT, 3});
ITEMS(kTurn, {ITEM_TURN_PAGES, 3});
ITEMS(kLayoutOrientation, {ITEM_LAYOUT_ORIENTATION, 3});
ITEMS(kLayoutSwitch, {ITEM_LAYOUT_SWITCH, 3});
#undef ITEMS

#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))
const ControlRow kLayoutRows[] = {
    {PGE_PAGE_CONTROL, 0, nullptr, PGE_KIND_NONE, bas_LayoutModeHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1476, N(kTiles), kTiles, PGE_KIND_COMBO, nullptr, &pic_PosterCombo, 1475, 9126, nullptr},
    {1477, N(kMarks), kMarks, PGE_KIND_CHECK, nullptr, nullptr, 1477, 9127, nullptr},
    {1513, N(kMode), kMode, PGE_KIND_RADIO, nullptr, &kModeRadios, PGE_NONE, PGE_NONE, nullptr},
    {1514, N(kMode), kMode, PGE_KIND_RADIO, nullptr, &kModeRadios, PGE_NONE, PGE_NONE, nullptr},
    {1515, N(kMode), kMode, PGE_KIND_RADIO, nullptr, &kModeRadios, PGE_NONE, PGE_NONE, nullptr},
    {1496, N(kBinding), kBinding, PGE_KIND_RADIO, nullptr, &kBindingRadios, PGE_NONE, PGE_NONE, nullptr},
    {1497, N(kBinding), kBinding, PGE_KIND_RADIO, nullptr, &kBindingRadios, PGE_NONE, PGE_NONE, nullptr},
    {1520, N(kBookletKind), kBookletKind, PGE_KIND_STATE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1507, N(kBookletKind), kBookletKind, PGE_KIND_RADIO, nullptr, &kBookletKindRadios, PGE_NONE, PGE_NONE, nullptr},
    {1517, N(kBookletKind), kBookletKind, PGE_KIND_RADIO, nullptr, &kBookletKindRadios, PGE_NONE, PGE_NONE, nullptr},
    {1518, N(kBookletKind), kBookletKind, PGE_KIND_RADIO, nullptr, &kBookletKindRadios, PGE_NONE, PGE_NONE, nullptr},
    {2980, N(kSideCount), kSideCount, PGE_KIND_STATE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1521, N(kSideCount), kSideCount, PGE_KIND_CHECK, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {BAS_ID_SHEET_COUNT, N(kSideCount), kSideCount, PGE_KIND_ENTRY_TEXT, nullptr, &kSheetCountText, PGE_NONE,
     PGE_NONE, nullptr},
    {1765, N(kSideCount), kSideCount, PGE_KIND_STATE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1501, N(kSheets), kSheets, PGE_KIND_EDIT, nullptr, &kSheetsEditPointer, 1500, 9129, nullptr},
    {1502, N(kSheets), kSheets, PGE_KIND_UPDOWN, nullptr, &bas_PlainSpin, PGE_NONE, PGE_NONE, nullptr},
    {1503, N(kSheets), kSheets, PGE_KIND_TEXT, nullptr, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
    {1505, N(kGutterOn), kGutterOn, PGE_KIND_CHECK, nullptr, nullptr, 1505, 9130, nullptr},
    {1533, N(kGutter), kGutter, PGE_KIND_TEXT, ctl_UnitLabelHandler, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
    {1506, N(kGutterShrinks), kGutterShrinks, PGE_KIND_CHECK, nullptr, nullptr, 1506, 9131, nullptr},
    {1511, N(kGutter), kGutter, PGE_KIND_TEXT, ctl_RangeLabelHandler, &bas_StateText, 1511, 9132, nullptr},
    {1509, N(kGutter), kGutter, PGE_KIND_EDIT, nullptr, &kGutterEditPointer, PGE_NONE, PGE_NONE, nullptr},
    {1510, N(kGutter), kGutter, PGE_KIND_UPDOWN, nullptr, &bas_PlainSpin, PGE_NONE, PGE_NONE, nullptr},
    {1534, 0, nullptr, PGE_KIND_NONE, sum_IconsItemHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {PGE_PAGE_CONTROL, BAS_SUMMARY_ITEMS, bas_SummaryItems, PGE_KIND_NONE, nullptr, nullptr, PGE_NONE, PGE_NONE,
     nullptr},
    {1531, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1508, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1751, N(kUnit), kUnit, PGE_KIND_STATE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1752, N(kUnit), kUnit, PGE_KIND_STATE, ctl_UnitRadioHandler, &kUnitRadios, 1752, 9207, nullptr},
    {1753, N(kUnit), kUnit, PGE_KIND_STATE, ctl_UnitRadioHandler, &kUnitRadios, 1753, 9208, nullptr},
    {2982, N(kTurn), kTurn, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 2981, 9133, nullptr},
    {2984, N(kLayoutOrientation), kLayoutOrientation, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 2983, 9134, nullptr},
    {2986, N(kLayoutSwitch), kLayoutSwitch, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 2985, PGE_NONE, nullptr},
    {3838, 0, nullptr, PGE_KIND_TEXT, ctl_SummaryTextHandler, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
};
static_assert(N(kLayoutRows) == 36, "the layout dialog's rows as its page table entry counts them");

const INT kLayoutHelp[] = {1092, 1520, 1091, 1530, 1090, 1540, 1341, 7777, 0, 0};
const INT kLayoutExtras[] = {BAS_ID_MODE_TEXT, PGE_NONE};

// The controls of one layout mode: shown where the mode shares a bit with the mask.
struct ModeControl {
    INT controlId;
    INT modeMask;
};
const ModeControl kModeControls[] = {
    {BAS_ID_MODE_TEXT, 3}, {1498, 2}, {1504, 2}, {1531, 2}, {1508, 2}, {1503, 2}, {BAS_ID_SHEET_COUNT, 2},
};

// A resource string, filled with numbers when arguments are given, as the
// control's text (at most 127 characters); a missing string leaves it.
void SetModeText(HWND page, INT controlId, UINT stringId, const ULONGLONG *arguments)
{
    WCHAR *text = nullptr;
    if (arguments) {
        if (!uut_LoadFormattedString(nullptr, &text, BAS_MODE_TEXT_CHARS, stringId, arguments))
            return;
        SetDlgItemTextW(page, controlId, text);
        GlobalFree(text);
        return;
    }
    WCHAR plain[BAS_MODE_TEXT_CHARS] = {0};
    if (utl_LoadResourceString(stringId, plain, BAS_MODE_TEXT_CHARS) > 0)
        SetDlgItemTextW(page, controlId, plain);
}

}  // namespace

PageDescriptor bas_LayoutPage = {kLayoutRows, (WORD)N(kLayoutRows), 1730, kLayoutHelp, kLayoutExtras, 0};

namespace {

// The mode of item 321 (1 poster, 2 booklet, else 0); -1 when it cannot be read.
INT LayoutMode(MessageContext *context)
{
    ValueSlot value = {};
    if (!uut_ReadPageSetting(context, ITEM_LAYOUT_KIND, &value))
        return -1;
    INT kind = itm_ReadIntValue(ITEM_TYPE_BYTE, &value);
    return kind == 1 ? 1 : kind == 2 ? 2 : 0;
}

// The booklet's sheet count in 1777: the section's sheets (item 5158) and
// four times as many pages; an unreadable item leaves the text.
void ShowSheetCount(MessageContext *context, HWND page)
{
    ValueSlot sheets = {};
    if (!uut_ReadPageSetting(context, ITEM_BOOKLET_SECTION_SHEETS, &sheets))
        return;
    INT count = itm_ReadIntValue(ITEM_TYPE_WORD, &sheets);
    const ULONGLONG arguments[] = {(ULONGLONG)count, (ULONGLONG)(4 * count)};
    SetModeText(page, BAS_ID_SHEET_COUNT, BAS_STR_SHEET_COUNT, arguments);
}

// Shows and enables the mode's controls, hides and disables the others.
void ShowModeControls(HWND page, INT mode)
{
    for (const ModeControl &c : kModeControls) {
        HWND control = GetDlgItem(page, c.controlId);
        bool shown = (mode & c.modeMask) != 0;
        EnableWindow(control, shown ? TRUE : FALSE);
        ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    }
}

}  // namespace

INT_PTR CALLBACK bas_LayoutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR answer =
        bas_RunProcedure(window, message, wParam, lParam, BAS_PAGE_LAYOUT, PGE_HANDLER_ACTIVATE, nullptr, 0);
    // Rows of the mode's controls show their items' states after the page row
    // has applied the mode: the mode is applied again once they have.
    bool shows = message == WM_INITDIALOG || message == WM_COMMAND || message == WM_VSCROLL ||
                 ctl_NotifyCode(message, lParam) == (UINT)PSN_SETACTIVE;
    MessageContext context = {};
    if (shows && pge_InitContext(&context, window, nullptr, BAS_PAGE_LAYOUT, (INT)message, PGE_HANDLER_ACTIVATE)) {
        INT mode = LayoutMode(&context);
        if (mode >= 0)
            ShowModeControls(window, mode);
        // 1777's own row empties it (its entry has no second line): the count is shown again after it.
        if (mode == 2)
            ShowSheetCount(&context, window);
        pge_FreeMemory(pge_GetChangedIds(&context));
    }
    return answer;
}

INT_PTR bas_LayoutModeHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    (void)wParam;
    (void)row;
    (void)kindData;
    bool activation = ctl_NotifyCode(message, lParam) == (UINT)PSN_SETACTIVE;
    bool refresh = message == PGE_MSG_REFRESH && pge_IsIdChanged(context, ITEM_LAYOUT_KIND);
    if (!activation && !refresh)
        return 0;
    INT mode = LayoutMode(context);
    if (mode < 0)
        return 0;
    HWND page = pge_GetContextWindow(context);
    ShowModeControls(page, mode);
    if (mode != 0)
        SetModeText(page, BAS_ID_MODE_TEXT, mode == 1 ? BAS_STR_POSTER_MODE : BAS_STR_BOOKLET_MODE, nullptr);
    if (mode == 2)
        ShowSheetCount(context, page);
    return 0;
}
