// The Advanced tab (page 13): a list of features with a combo of the selected
// feature's values, the scale, two check boxes and two combos; its buttons
// open the TrueType-font and About dialogs and reset the page. The TrueType
// button and the static 3313 are hidden at initialisation; a double click
// with both buttons, Shift and Ctrl down shows 3313 again.
#include "pages/pap_advanced.h"
#include "pages/bas_rows.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "controls/ctl_edit.h"
#include "controls/ctl_helpers.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"

#include "itm_ids.h"
#include "utl.h"
#include "uut.h"

#include <prsht.h>

namespace {

// ---- kind data ----

// Feature lines: the feature's name and, after a tab, its current value; a
// double click moves the line's feature to its next value.
const ListSpec kFeatureList = {CTL_LIST_MULTI, CTL_COLUMN_NAME | CTL_COLUMN_VALUE, 0, 120,
                               CTL_LIST_CYCLE | CTL_LIST_IN_PLACE, nullptr, nullptr, nullptr};
// The selected feature's values.
const ListSpec kFeatureValues = {CTL_LIST_SINGLE, 0, 0, 0, 0, nullptr, nullptr, nullptr};
// 3303 is the control ID of the value combo, which ties the text row 3310 to that combo; if the
// combo's ID changes, this one must change with it.
const StaticTextSpec kFeatureEntryText = {3303};
// The scale: three digits, the range checked by the row's own handler.
const EditSpec kScaleEdit = {UUT_EDIT_NUMERIC, 3, &bas_DigitFilter, &bas_NoDecimals, 0};
// The scale row hands over the address of this pointer, not of kScaleEdit itself, so the edit
// row's kind data is a pointer to a pointer. Passing &kScaleEdit there would still compile, since
// kind data is untyped, but would be read wrongly.
const EditSpec *const kScaleEditPointer = &kScaleEdit;

// A button reaches its dialog through a chain of constants: the action points to the spec, the
// spec to the descriptor, and the descriptor holds the template number, the dialog procedure and
// the page index. The links are plain addresses, so each part must live as long as the rows do.
const SubDialogDescriptor kTrueTypeDialog = {869, pap_TrueTypeFontDlgProc, PAP_PAGE_TRUETYPE, PGE_NONE, 0};
const SubDialogSpec kTrueTypeSpec = {&kTrueTypeDialog, 0, 0};
const ButtonAction kTrueTypeAction = {CTL_ACTION_SUB_DIALOG, &kTrueTypeSpec};
const SubDialogDescriptor kAboutDialog = {510, pap_AboutDlgProc, PAP_PAGE_ABOUT, PGE_NONE, 0};
const SubDialogSpec kAboutSpec = {&kAboutDialog, 0, 0};
const ButtonAction kAboutAction = {CTL_ACTION_SUB_DIALOG, &kAboutSpec};
const ButtonAction kResetAction = {CTL_ACTION_DEFAULTS, nullptr};

// ---- the rows ----

#define F(item) {(WORD)(item), 3}
// The feature set in list order; the last is the value combo's stand-in for 1854.
const RowItem kFeatures[] = {
    F(ITEM_SOURCE_FOLLOWS_TRAY), F(ITEM_OFFER_STREAM_VERSION), F(ITEM_SCALE_FIELD_VALID), F(ITEM_FAX_MODE),
    F(PAP_ITEM_FEATURE_440),     F(ITEM_ACCOUNT_LINE_OFF),     F(ITEM_PAPER_FIELDS_VALID), F(PAP_ITEM_FEATURE_1336),
    F(ITEM_DRIVER_COLLATE),      F(ITEM_UPGRADED_FLAG),        F(PAP_ITEM_SERVICE_VALUE),  F(PAP_ITEM_FEATURE_1345),
    F(ITEM_MONO_ONLY_FLAG),      F(PAP_ITEM_FEATURE_1316),     F(ITEM_BLACK_PRINT_B),      F(ITEM_BLACK_PRINT),
    F(ITEM_GRAPHICS_MODE_A),     F(ITEM_GRAPHICS_MODE_B),      F(ITEM_CHECKED_APART),      F(PAP_ITEM_FEATURE_1302),
    F(PAP_ITEM_FEATURE_330),     F(PAP_ITEM_FEATURE_1319),     F(ITEM_PRINT_MODE),         F(ITEM_MONOCHROME_REQUEST),
    F(PAP_ITEM_FEATURE_1325),    F(PAP_ITEM_FEATURE_386),      {(WORD)PAP_ITEM_SERVICE_PLACE, 0},
};
#undef F

// The macro is variadic because the commas inside a braced item would otherwise split it into
// several macro arguments. Each use makes a real array, which N() can count.
#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kOptionB, {ITEM_PRINTER_OPTION_B, 3});
ITEMS(kAdvancedCheck, {(WORD)PAP_ITEM_ADVANCED_CHECK, 3});
ITEMS(kBannerPlace, {ITEM_BANNER_PLACE, 3});
ITEMS(kOptionA, {ITEM_PRINTER_OPTION_A, 3});
// Both the edit 1010 and the up-down 1760 take this list, so the two controls work on one setting.
ITEMS(kScale, {ITEM_DM_SCALE, 3});
ITEMS(kAboutButton, {(WORD)PAP_ITEM_ABOUT_BUTTON, 3});
#undef ITEMS

// Works on true arrays only; for a pointer it would divide the pointer's size and give a wrong
// count without an error.
#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))
// The list, the value combo and the entry text share kFeatures, so a feature has the same position
// in all three rows. The order of the rows matters too: kListRow takes the feature list by its
// index 4, so a row added or moved above it needs that index changed.
const ControlRow kAdvancedRows[] = {
    {3290, N(kOptionB), kOptionB, PGE_KIND_CHECK, nullptr, nullptr, 3290, 9024, nullptr},
    {1044, N(kAdvancedCheck), kAdvancedCheck, PGE_KIND_CHECK, nullptr, nullptr, 1044, 9025, nullptr},
    {3295, N(kBannerPlace), kBannerPlace, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 3291, 9026, nullptr},
    {3297, N(kOptionA), kOptionA, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 3296, 9029, nullptr},
    {PAP_ID_FEATURE_LIST, N(kFeatures), kFeatures, PGE_KIND_LIST, pap_FeatureListHandler, &kFeatureList, PGE_NONE,
     PGE_NONE, nullptr},
    {3303, N(kFeatures), kFeatures, PGE_KIND_COMBO, pap_FeatureValueHandler, &kFeatureValues, PAP_ID_VALUE_LABEL,
     9030, nullptr},
    {3310, N(kFeatures), kFeatures, PGE_KIND_ENTRY_TEXT, nullptr, &kFeatureEntryText, PGE_NONE, PGE_NONE, nullptr},
    {1010, N(kScale), kScale, PGE_KIND_EDIT, pap_ScaleEditHandler, &kScaleEditPointer, PGE_NONE, PGE_NONE, nullptr},
    {1760, N(kScale), kScale, PGE_KIND_UPDOWN, nullptr, &bas_PlainSpin, PGE_NONE, PGE_NONE, nullptr},
    {PAP_ID_HIDDEN_BUTTON, 0, nullptr, PGE_KIND_BUTTON, pap_HiddenButtonHandler, &kTrueTypeAction, PGE_NONE,
     PGE_NONE, nullptr},
    {3312, N(kAboutButton), kAboutButton, PGE_KIND_BUTTON, pap_AboutButtonHandler, &kAboutAction, 3312, 9031,
     &bas_KeepOnReadOnly},
    {1090, 0, nullptr, PGE_KIND_BUTTON, pap_FeatureResetHandler, &kResetAction, PGE_NONE, PGE_NONE, nullptr},
};
// Catches a row added or removed, but not two rows that change places; the index in kListRow has
// to be checked by hand.
static_assert(N(kAdvancedRows) == 12, "the Advanced tab's rows as its page table entry counts them");

const INT kAdvancedHelp[] = {1092, 1520, 1091, 1530, 1090, 1540, 1341, 7777, 0, 0};
const INT kAdvancedExtras[] = {PGE_NONE};

// Row indexes the handlers look up.
const ControlRow &kListRow = kAdvancedRows[4];

// Setting 1854 stands as 0x9032 among the value combo's items.
WORD ComboFeature(WORD feature)
{
    // Example: with 1854 selected, position 10 of kFeatures, the combo looks for 0x9032 instead,
    // the last entry at position 26. Any other feature is looked up under its own number.
    return feature == PAP_ITEM_SERVICE_VALUE ? (WORD)PAP_ITEM_SERVICE_PLACE : feature;
}

// The feature the list row shows as its current line; 0 when none.
WORD SelectedFeature(HWND page)
{
    // Asks through the list's row whichever handler calls, so the combo's handler learns the
    // list's selection without having the list's row passed to it.
    return pge_GetCurrentItemId(page, &kListRow);
}

// Shows a template control for a state code; a missing control is passed over.
void ShowControl(HWND page, INT controlId, SHORT state)
{
    if (HWND control = GetDlgItem(page, controlId))
        ctl_ApplyShowState(control, state);
}

}  // namespace

PageDescriptor pap_AdvancedPage = {kAdvancedRows, (WORD)N(kAdvancedRows), 9999, kAdvancedHelp, kAdvancedExtras, 0};

// Only the style bit changes and nothing is repainted, which is enough while the dialog is not yet
// on screen. All other style bits are written back as they were.
void pap_HideAtStart(HWND window, INT controlId)
{
    if (HWND control = GetDlgItem(window, controlId))
        SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) & ~(LONG_PTR)WS_VISIBLE);
}

// A hidden window gets no mouse input, so the double click arrives at the dialog, and the
// control's rectangle has to be tested here by hand.
INT pap_RevealOnDoubleClick(HWND window, WPARAM wParam, LPARAM lParam, INT controlId)
{
    // The key state must match exactly: 1 + 2 + 4 + 8 = 15. A further key flag, such as the middle
    // button's, makes the value differ and nothing is revealed.
    if (wParam != PAP_REVEAL_KEYS)
        return 0;
    HWND control = GetDlgItem(window, controlId);
    // The casts to SHORT keep negative coordinates: a word of 0xFFFF is -1, not 65535.
    POINT point = {(SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam)};
    RECT place = {};
    // The point is turned into screen coordinates first because GetWindowRect answers in those.
    // The right and bottom edges are outside: a control from 100 to 200 is hit at 199 but not at
    // 200.
    if (!control || !ClientToScreen(window, &point) || !GetWindowRect(control, &place) ||
        point.x < place.left || point.x >= place.right || point.y < place.top || point.y >= place.bottom)
        return 0;
    // Setting the style bit paints nothing by itself, so the redraw below must follow to bring the
    // control onto the screen at once.
    SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) | WS_VISIBLE);
    RedrawWindow(control, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    return 1;
}

// Both extra steps run before the shared procedure and neither ends the message: the shared
// procedure gets every message, and its answer is the one returned.
INT_PTR CALLBACK pap_AdvancedPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        pap_HideAtStart(window, PAP_ID_HIDDEN_BUTTON);
        pap_HideAtStart(window, PAP_ID_HIDDEN_TAB_TEXT);
    } else if (message == WM_LBUTTONDBLCLK) {
        pap_RevealOnDoubleClick(window, wParam, lParam, PAP_ID_HIDDEN_TAB_TEXT);
    }
    return bas_RunProcedure(window, message, wParam, lParam, PAP_PAGE_ADVANCED, PGE_HANDLER_PAGE, nullptr, 0);
}

INT pap_ShowForFeature(MessageContext *context, HWND page, const ControlRow *row, const FeatureShowing *showing)
{
    if (!row || !showing)
        return 0;
    // The list is asked about the feature, and its answer decides one state for both the control
    // and its label, so the two cannot differ. When the list cannot be asked, both keep the state
    // they had.
    ControlProbe probe = {showing->listControl, showing->feature, 0, 0};
    INT shown = 0;
    if (!ctl_TestControlValue(context, page, &probe, &shown))
        return 0;
    SHORT state = shown ? (SHORT)PGE_STATE_SELECTABLE : (SHORT)PGE_STATE_HIDDEN;
    ShowControl(page, (INT)row->controlId, state);
    if (showing->labelControl != PGE_NONE)
        ShowControl(page, showing->labelControl, state);
    return 1;
}

INT_PTR pap_FeatureListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData)
{
    HWND page = pge_GetContextWindow(context);
    // Kept in a variable because the work for a show pass is split: the item state is set before
    // the default handler runs, the dependent controls are updated after it.
    bool show = ctl_IsShowPass(message, lParam) != 0;
    if (show)
        pge_SetItemState(page, ITEM_ACCOUNT_LINE_OFF, PGE_STATE_HIDDEN);
    // A double click changes the line's value: only where the user may change settings.
    if (message == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK && !pge_IsEditable(context))
        return 0;
    // The selection is read only after this call, so that the controls below follow the line that
    // is current once the default handling is done.
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (!show)
        return answer;
    WORD feature = SelectedFeature(page);
    bool editable = pge_IsEditable(context) != 0;
    // The scale controls have three states. They are hidden while another feature is selected,
    // selectable when the scale feature is selected, set and editable, and disabled when it is
    // selected but off, unreadable or read-only.
    SHORT scale = PGE_STATE_HIDDEN;
    if (feature == ITEM_SCALE_FIELD_VALID) {
        // The slot is interpreted only if the read succeeded; a failed read counts as not set and
        // leaves the scale disabled.
        ValueSlot valid = {};
        bool set = uut_ReadPageSetting(context, ITEM_SCALE_FIELD_VALID, &valid) &&
                   itm_ReadIntValue(ITEM_TYPE_FLAG, &valid) != 0;
        scale = set && editable ? (SHORT)PGE_STATE_SELECTABLE : (SHORT)PGE_STATE_DISABLED;
    }
    // The state of the setting and the visibility of the windows are set separately, so edit,
    // up-down, label and unit each need their own call with the same code.
    pge_SetItemState(page, ITEM_DM_SCALE, scale);
    ShowControl(page, 1010, scale);
    ShowControl(page, 1760, scale);
    ShowControl(page, PAP_ID_SCALE_LABEL, scale);
    ShowControl(page, PAP_ID_SCALE_UNIT, scale);
    // This note is shown for every selection but one, including no selection at all (0).
    ShowControl(page, PAP_ID_SCOPE_NOTE,
                feature != ITEM_ACCOUNT_LINE_OFF ? (SHORT)PGE_STATE_SELECTABLE : (SHORT)PGE_STATE_HIDDEN);
    ShowControl(page, PAP_ID_SERVICE_NOTE,
                feature == PAP_ITEM_SERVICE_VALUE ? (SHORT)PGE_STATE_SELECTABLE : (SHORT)PGE_STATE_HIDDEN);
    return answer;
}

INT_PTR pap_FeatureValueHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData)
{
    if (!ctl_IsShowPass(message, lParam))
        return bas_RunDefault(context, message, wParam, lParam, row, kindData);
    HWND page = pge_GetContextWindow(context);
    // Two numbers are kept: the feature as the list reports it and the number under which the
    // combo knows it. They differ only for 1854.
    WORD selected = SelectedFeature(page);
    WORD feature = ComboFeature(selected);
    INT index = -1;
    // A selection of 0 is never looked up, so `among` is false without a selection, and the note
    // for unavailable values below is not shown.
    bool among = selected && pge_FindItemIndex(row, feature, &index) && index >= 0;
    // The combo's current item is set before the default handler runs, so that handler already
    // works with the selected feature.
    bool made = among && pge_SetCurrentIndex(page, row, index);
    FeatureShowing showing = {PAP_ID_FEATURE_LIST, selected, PAP_ID_VALUE_LABEL};
    pap_ShowForFeature(context, page, row, &showing);
    // Runs before the states below are applied, so that disabling the combo has the last word over
    // whatever the default handling did.
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    HWND combo = ctl_GetRowControl(context, row);
    HWND label = GetDlgItem(page, PAP_ID_VALUE_LABEL);
    // The feature is known to the row but could not be made current. Otherwise a read-only page
    // disables combo and label, except for 1854, whose combo keeps its state.
    if (among && !made) {
        // The feature's values cannot be shown: an empty combo under the note.
        if (combo)
            SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        WCHAR text[256] = {0};
        if (label && utl_LoadResourceString(PAP_STR_NOT_AVAILABLE, text, 256) > 0)
            SetWindowTextW(label, text);
        ShowControl(page, (INT)row->controlId, PGE_STATE_DISABLED);
        ShowControl(page, PAP_ID_VALUE_LABEL, PGE_STATE_DISABLED);
    } else if (!pge_IsEditable(context) && selected != PAP_ITEM_SERVICE_VALUE) {
        ShowControl(page, (INT)row->controlId, PGE_STATE_DISABLED);
        ShowControl(page, PAP_ID_VALUE_LABEL, PGE_STATE_DISABLED);
    }
    return answer;
}

namespace {

// The stored scale when the edit shows it and it lies outside the row's
// range: 1 with the name of the setting and the range; else 0.
INT ScaleOutOfRange(MessageContext *context, const ControlRow *row, HWND edit, INT *minimum, INT *maximum)
{
    WCHAR typedText[16] = {0};
    CHAR text[16] = {0};
    // At most 15 characters are copied. A text longer than the edit's three digits, or an empty
    // one, is not judged and counts as no fault.
    INT length = GetWindowTextW(edit, typedText, 16);
    if (length <= 0 || (DWORD)length > kScaleEdit.maxLength)
        return 0;
    // Characters beyond ASCII become '?' because a plain cast would keep only the low byte: U+0131
    // would turn into 0x31, the digit 1.
    for (INT i = 0; i < length; ++i)
        text[i] = typedText[i] < 0x80 ? (CHAR)typedText[i] : '?';
    INT typed = 0;
    ValueSlot stored = {};
    if (!uut_ParseDecimalInt(text, &typed) || !uut_ReadPageSetting(context, ITEM_DM_SCALE, &stored) ||
        !pge_GetNumericRange(context, row, minimum, maximum))
        return 0;
    INT value = itm_ReadIntValue(ITEM_TYPE_SHORT, &stored);
    // The typed number must equal the stored one, so only a value that was really taken over is
    // reported. With a range of 25 to 400, 500 typed and 500 stored gives 1; 500 typed with 100
    // still stored gives 0.
    return typed == value && (value < *minimum || value > *maximum) ? 1 : 0;
}

// The range message of the scale: string 700 with the setting's name and
// both limits, caption 265.
void ShowScaleRange(MessageContext *context, const ControlRow *row, INT minimum, INT maximum)
{
    HWND page = pge_GetContextWindow(context);
    WCHAR low[16] = {0}, high[16] = {0};
    // The message takes its limits as strings. Sixteen characters are enough for any INT: the
    // longest, -2147483648, has 11.
    wsprintfW(low, TEXT("%ld"), minimum);
    wsprintfW(high, TEXT("%ld"), maximum);
    const WCHAR *name = pge_GetItemListName(page, row, 0);
    // The order must match the string's inserts: name, minimum, maximum. Pointers go through
    // ULONG_PTR to fill the 64-bit entries on 32-bit builds too, and a missing name becomes an
    // empty text.
    const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)(name ? name : TEXT("")), (ULONGLONG)(ULONG_PTR)low,
                                   (ULONGLONG)(ULONG_PTR)high};
    WCHAR *text = nullptr;
    WCHAR caption[64] = {0};
    utl_LoadResourceString(PAP_STR_CAPTION, caption, 64);
    // On success the text belongs to this function, which frees it after the message box closes.
    if (!uut_LoadFormattedString(nullptr, &text, 0, PAP_STR_SCALE_RANGE, arguments))
        return;
    UINT style = MB_ICONEXCLAMATION;
    if (uut_IsRtlUiLanguage())
        style |= MB_RTLREADING | MB_RIGHT;
    MessageBoxW(page, text, caption, style);
    GlobalFree(text);
}

}  // namespace

INT_PTR pap_ScaleEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    HWND page = pge_GetContextWindow(context);
    HWND edit = ctl_GetRowControl(context, row);
    INT minimum = 0, maximum = 0;
    // When the page is being left with the focus still in the edit, the focus is moved away on
    // purpose. That makes the edit send EN_KILLFOCUS, and the branch for it below shows the
    // message and puts the focus back, so the message is written in one place only.
    if (ctl_NotifyCode(message, lParam) == (UINT)PSN_KILLACTIVE && edit && GetFocus() == edit &&
        ScaleOutOfRange(context, row, edit, &minimum, &maximum)) {
        SetFocus(GetDlgItem(page, PAP_ID_SCALE_UNIT));
        return 1;
    }
    // The range check on EN_KILLFOCUS comes after this call, so it compares against the setting as
    // the default handler left it.
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && edit) {
        const EditCache *cache =
            static_cast<const EditCache *>(pge_FindControlData(CTL_EDIT_CACHE_LIST, page, (INT)row->controlId, page));
        // No message appears while the cache is marked as stepping, nor when the edit has no
        // cache.
        if (cache && !cache->stepping && ScaleOutOfRange(context, row, edit, &minimum, &maximum)) {
            ShowScaleRange(context, row, minimum, maximum);
            // The focus returns only after the message box has closed, so the user can correct the
            // number straight away.
            SetFocus(edit);
            return 1;
        }
    }
    if (ctl_IsShowPass(message, lParam) && !pge_IsEditable(context))
        ctl_UpdateControlState(page, row, nullptr);
    return answer;
}

INT_PTR pap_FeatureResetHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData)
{
    // The default handler carries out the reset, so its result can be asked only afterwards. The
    // coupling for the print mode then runs on the reset settings, and is left out when the action
    // did not finish as done.
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (message == WM_COMMAND && pge_GetActionResult(context) == CTL_RESULT_DONE)
        ctl_CoupleResolution(context, ITEM_PRINT_MODE);
    return answer;
}

INT_PTR pap_AboutButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData)
{
    HWND button = ctl_GetRowControl(context, row);
    // The sheet is marked as edited before the default handler runs the dialog action. A command
    // that arrives while the button lacks the focus leaves the mark alone.
    if (message == WM_COMMAND && button && GetFocus() == button)
        pge_SetEditedFlag(pge_GetSheetState(pge_GetContextWindow(context)), 1);
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

namespace {

// The display text of a setting's current option, or "".
const WCHAR *OptionText(MessageContext *context, WORD item)
{
    const WCHAR *text = nullptr;
    // A successful lookup may still leave the text null, so both are tested; callers can pass the
    // result on as a string without a check.
    return pge_GetCurrentOption(context, item, &text) && text ? text : TEXT("");
}

}  // namespace

INT_PTR pap_HiddenButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData)
{
    HWND page = pge_GetContextWindow(context);
    HWND check = GetDlgItem(page, PAP_ID_HIDDEN_CHECK);
    HWND edit = GetDlgItem(page, PAP_ID_HIDDEN_EDIT);
    // The dialog is held back only if the check box is ticked and its edit is enabled but empty.
    // If either control is missing, the button acts as usual.
    if (message == WM_COMMAND && check && edit && SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED &&
        IsWindowEnabled(edit) && GetWindowTextLengthW(edit) == 0) {
        WCHAR what[128] = {0}, hint[256] = {0}, caption[64] = {0};
        utl_LoadResourceString(PAP_STR_MISSING_WHAT, what, 128);
        utl_LoadResourceString(PAP_STR_MISSING_HINT, hint, 256);
        utl_LoadResourceString(PAP_STR_CAPTION, caption, 64);
        // The four entries follow the inserts of string 739: a setting's text, string 742, another
        // setting's text, string 740.
        const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)OptionText(context, ITEM_UI_LANGUAGE),
                                       (ULONGLONG)(ULONG_PTR)what,
                                       (ULONGLONG)(ULONG_PTR)OptionText(context, ITEM_USER_TEXT),
                                       (ULONGLONG)(ULONG_PTR)hint};
        WCHAR *text = nullptr;
        if (uut_LoadFormattedString(nullptr, &text, 0, PAP_STR_MISSING_ENTRY, arguments)) {
            MessageBoxW(page, text, caption, MB_ICONWARNING);
            GlobalFree(text);
        }
        // The focus moves and the default handler is skipped even when the message could not be
        // loaded, so the dialog never opens with the entry missing.
        SetFocus(edit);
        return 0;
    }
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}
