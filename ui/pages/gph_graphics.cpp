// The Graphics tab in its two variants (template 505 for colour devices, 537
// for monochrome ones): the colour mode, print mode and quality settings, the
// colour-matching list and its text, the buttons of the nested colour sheet,
// restore defaults with the settings that follow it, and the adjustment values
// that follow the object class and the adjustment mode (also on page 11).
#include "pages/gph.h"

#include "pages/bas_rows.h"
#include "pages/pic.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "controls/ctl_edit.h"
#include "controls/ctl_helpers.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"
#include "engine/pge_values.h"

#include "cst_message.h"
#include "itm.h"
#include "itm_ids.h"
#include "utl.h"
#include "uut.h"

#include <prsht.h>

namespace {

// Colour setting 271's value that asks for message 707 after the defaults,
// and the one that shows the hint.
const INT kSettingWithNotice = 1032;
const INT kSettingWithHint = 513;
// The hint needs this colour mode together with kSettingWithHint; gph_ShowHintText tests both.
const INT kModeWithHint = 3;

// Both variants of the tab use this action for their button 1090.
const ButtonAction kDefaultsAction = {CTL_ACTION_DEFAULTS, nullptr};

// The nested sheet of the three colour tabs, opened at the tab of each button.
const SubDialogDescriptor kColourTabs[] = {
    {GPH_TEMPLATE_IMAGE_ADJUST, gph_ImageAdjustDlgProc, GPH_PAGE_IMAGE_ADJUST, PGE_NONE, 0},
    {GPH_TEMPLATE_COLOR_BALANCE, gph_ColorBalanceDlgProc, GPH_PAGE_COLOR_BALANCE, PGE_NONE, 0},
    {GPH_TEMPLATE_COLOR_PROFILES, gph_ColorProfileDlgProc, GPH_PAGE_COLOR_PROFILES, PGE_NONE, 0},
};
// The three sheets hold the same three tabs and differ only in the template of the tab they open
// at. That template must be one listed in kColourTabs, and the 3 is the number of its entries.
const NestedSheetSpec kAdjustSheet = {kColourTabs, 3, GPH_TEMPLATE_IMAGE_ADJUST, 0, 0, GPH_STR_SHEET_TITLE, 0};
const NestedSheetSpec kBalanceSheet = {kColourTabs, 3, GPH_TEMPLATE_COLOR_BALANCE, 0, 0, GPH_STR_SHEET_TITLE, 0};
const NestedSheetSpec kProfileSheet = {kColourTabs, 3, GPH_TEMPLATE_COLOR_PROFILES, 0, 0, GPH_STR_SHEET_TITLE, 0};
const ButtonAction kAdjustAction = {CTL_ACTION_NESTED_SHEET, &kAdjustSheet};
const ButtonAction kBalanceAction = {CTL_ACTION_NESTED_SHEET, &kBalanceSheet};
const ButtonAction kProfileAction = {CTL_ACTION_NESTED_SHEET, &kProfileSheet};

const StaticTextSpec kEntryText = {PGE_NONE};

#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kColourMode, {ITEM_COLOR_MODE, 3});
ITEMS(kColourSetting, {ITEM_COLOR_SETTING, 3});
ITEMS(kMatching, {ITEM_COLOR_MATCHING, 3});
// The positions matter, since gph_SelectListItem picks by index: 0 is the placeholder without a
// setting, 1 the intent and 2 the setting for colour matching 2. kMatchingText keeps the same
// places for 1 and 2.
ITEMS(kMatchingList, {(WORD)GPH_ITEM_NONE, 3}, {ITEM_DM_ICM_INTENT, 3}, {GPH_ITEM_MATCHING_SECOND, 3});
ITEMS(kNearGrey, {ITEM_NEAR_GREY, 3});
ITEMS(kStateOnly, {0x900Fu, 3});
// Unlike the list, the text has something to show at index 0: the entry of the colour-matching
// setting itself.
ITEMS(kMatchingText, {ITEM_COLOR_MATCHING, 3}, {ITEM_DM_ICM_INTENT, 3}, {GPH_ITEM_MATCHING_SECOND, 3});
ITEMS(kEngineMode, {ITEM_COLOR_ENGINE_MODE, 3});
ITEMS(kMonoSetting, {1346, 3});
#undef ITEMS

#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))

// Rows with several items need a handler of their own to choose among them, as 1224 and 1086 have;
// rows with one item get by with the default of their kind. The three buttons 1087, 1091 and 1088
// open the same nested sheet, each at its own tab.
const ControlRow kGraphicsRows[] = {
    {1079, N(kColourMode), kColourMode, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1075, 9048, nullptr},
    {1080, N(kColourSetting), kColourSetting, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1077, 9049, nullptr},
    {1093, N(kMatching), kMatching, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1082, 9050, nullptr},
    {1224, N(kMatchingList), kMatchingList, PGE_KIND_LIST, gph_SelectListItem, &bas_PlainCombo, 1084, 9051,
     nullptr},
    {1353, N(kNearGrey), kNearGrey, PGE_KIND_CHECK, nullptr, nullptr, 1353, 9052, nullptr},
    {1094, N(kStateOnly), kStateOnly, PGE_KIND_STATE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1086, N(kMatchingText), kMatchingText, PGE_KIND_ENTRY_TEXT, gph_SelectEntryText, &kEntryText, PGE_NONE,
     PGE_NONE, nullptr},
    {1225, N(kEngineMode), kEngineMode, PGE_KIND_LIST, nullptr, &bas_PlainCombo, 1170, 9053, nullptr},
    {1087, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kAdjustAction, PGE_NONE, PGE_NONE, &bas_KeepOnReadOnly},
    {1091, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kBalanceAction, PGE_NONE, PGE_NONE, &bas_KeepOnReadOnly},
    {1088, 0, nullptr, PGE_KIND_BUTTON, nullptr, &kProfileAction, PGE_NONE, PGE_NONE, &bas_KeepOnReadOnly},
    {1285, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, nullptr, PGE_NONE, PGE_NONE, &bas_KeepOnReadOnly},
    {GPH_ID_HINT, 0, nullptr, PGE_KIND_TEXT, gph_ShowHintText, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
    {1090, 0, nullptr, PGE_KIND_BUTTON, gph_RestoreDefaults, &kDefaultsAction, PGE_NONE, PGE_NONE, nullptr},
};
static_assert(N(kGraphicsRows) == 14, "the colour tab's rows as its page table entry counts them");

// ---- the adjustment rows of the monochrome tab and the image-adjustment tab ----

#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kAdjustModeItem, {ITEM_IMAGE_ADJUST_DETAILED, 3});
ITEMS(kObjectClassItem, {ITEM_OBJECT_CLASS, 3});
// The values of the separate object classes come first and the common value last.
// gph_SelectAdjustItem relies on this: class 0 picks ITEM_BRIGHTNESS + 1, and without the detailed
// mode the last item, ITEM_BRIGHTNESS, is taken. Saturation and contrast are laid out alike.
ITEMS(kBrightnessItems, {ITEM_BRIGHTNESS + 1, 3}, {ITEM_BRIGHTNESS + 2, 3}, {ITEM_BRIGHTNESS + 3, 3},
      {ITEM_BRIGHTNESS, 3});
ITEMS(kSaturationItems, {ITEM_SATURATION + 1, 3}, {ITEM_SATURATION + 2, 3}, {ITEM_SATURATION + 3, 3},
      {ITEM_SATURATION, 3});
ITEMS(kContrastItems, {ITEM_CONTRAST + 1, 3}, {ITEM_CONTRAST + 2, 3}, {ITEM_CONTRAST + 3, 3}, {ITEM_CONTRAST, 3});
#undef ITEMS

// Adjustment values: signed numbers of up to four characters.
const UINT kSignedRanges[] = {UUT_STR_DIGITS, UUT_STR_MINUS, 0};
const CharFilter kSignedFilter = {kSignedRanges, bas_WideDigitRanges, nullptr, nullptr, PGE_NONE};
const EditSpec kAdjustEdit = {UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_ALLOWED, 4, &kSignedFilter, &bas_NoDecimals,
                                 0xFF};
// As on the colour-balance tab, edit rows pass the address of this pointer, while the up-down,
// scroll and text rows pass their spec directly.
const EditSpec *const kAdjustEditPointer = &kAdjustEdit;
// Horizontal bars: the value grows to the right.
const ScrollSpec kAdjustScroll = {1, 10};
// The two radio buttons of the adjustment mode. Each has a row of its own, but both rows name the
// same setting and the same spec, so they act as one choice.
const DWORD kAdjustModeIds[] = {1311, 1317};
const RadioSpec kAdjustModeRadios = {2, kAdjustModeIds};

// Every control of one adjustment value is built with the same items and gph_SelectAdjustItem.
// That keeps the edit, the up-down and the bar on the same setting when the mode or the object
// class changes; a control added with other items would drift from them.
#define ADJUST(id, items, kind, data, label, help)                                                              \
    {id, N(items), items, kind, gph_SelectAdjustItem, data, label, help, nullptr}

// Monochrome devices get brightness and contrast on the tab itself, with no saturation rows and no
// buttons to the colour sheet.
const ControlRow kGraphicsMonoRows[] = {
    {1080, N(kColourSetting), kColourSetting, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1077, 9054, nullptr},
    {3566, N(kMonoSetting), kMonoSetting, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 3565, 9501, nullptr},
    {1311, N(kAdjustModeItem), kAdjustModeItem, PGE_KIND_RADIO, nullptr, &kAdjustModeRadios, PGE_NONE,
     PGE_NONE, nullptr},
    {1317, N(kAdjustModeItem), kAdjustModeItem, PGE_KIND_RADIO, nullptr, &kAdjustModeRadios, PGE_NONE,
     PGE_NONE, nullptr},
    {1098, N(kObjectClassItem), kObjectClassItem, PGE_KIND_LIST, nullptr, &bas_PlainCombo, 3560, 9055,
     nullptr},
    ADJUST(1094, kBrightnessItems, PGE_KIND_EDIT, &kAdjustEditPointer, 1173, 9056),
    ADJUST(1103, kContrastItems, PGE_KIND_EDIT, &kAdjustEditPointer, 1107, 9057),
    ADJUST(3563, kBrightnessItems, PGE_KIND_UPDOWN, &bas_PlainSpin, PGE_NONE, PGE_NONE),
    ADJUST(3562, kContrastItems, PGE_KIND_UPDOWN, &bas_PlainSpin, PGE_NONE, PGE_NONE),
    ADJUST(1097, kBrightnessItems, PGE_KIND_SCROLL, &kAdjustScroll, PGE_NONE, PGE_NONE),
    ADJUST(1104, kContrastItems, PGE_KIND_SCROLL, &kAdjustScroll, PGE_NONE, PGE_NONE),
    ADJUST(1147, kBrightnessItems, PGE_KIND_TEXT, &bas_StateText, PGE_NONE, PGE_NONE),
    ADJUST(1146, kBrightnessItems, PGE_KIND_TEXT, &bas_StateText, PGE_NONE, PGE_NONE),
    ADJUST(1151, kContrastItems, PGE_KIND_TEXT, &bas_StateText, PGE_NONE, PGE_NONE),
    ADJUST(1150, kContrastItems, PGE_KIND_TEXT, &bas_StateText, PGE_NONE, PGE_NONE),
    {1282, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, nullptr, PGE_NONE, PGE_NONE, &bas_KeepOnReadOnly},
    {1090, 0, nullptr, PGE_KIND_BUTTON, gph_RestoreDefaults, &kDefaultsAction, PGE_NONE, PGE_NONE, nullptr},
};
static_assert(N(kGraphicsMonoRows) == 17, "the monochrome tab's rows as its page table entry counts them");

// The same adjustment controls as on the monochrome tab, with saturation added and without a
// button for the defaults. Control numbers such as 1094 and 1103 occur on both pages, each within
// its own dialog.
const ControlRow kImageAdjustRows[] = {
    {1311, N(kAdjustModeItem), kAdjustModeItem, PGE_KIND_RADIO, nullptr, &kAdjustModeRadios, PGE_NONE,
     PGE_NONE, nullptr},
    {1317, N(kAdjustModeItem), kAdjustModeItem, PGE_KIND_RADIO, nullptr, &kAdjustModeRadios, PGE_NONE,
     PGE_NONE, nullptr},
    {1098, N(kObjectClassItem), kObjectClassItem, PGE_KIND_LIST, nullptr, &bas_PlainCombo, 3530, 9002,
     nullptr},
    ADJUST(1094, kBrightnessItems, PGE_KIND_EDIT, &kAdjustEditPointer, 1173, 9003),
    ADJUST(1099, kSaturationItems, PGE_KIND_EDIT, &kAdjustEditPointer, 1106, 9004),
    ADJUST(1103, kContrastItems, PGE_KIND_EDIT, &kAdjustEditPointer, 1107, 9005),
    ADJUST(3531, kBrightnessItems, PGE_KIND_UPDOWN, &bas_PlainSpin, 1173, PGE_NONE),
    ADJUST(3533, kSaturationItems, PGE_KIND_UPDOWN, &bas_PlainSpin, 1106, PGE_NONE),
    ADJUST(3532, kContrastItems, PGE_KIND_UPDOWN, &bas_PlainSpin, 1107, PGE_NONE),
    ADJUST(1097, kBrightnessItems, PGE_KIND_SCROLL, &kAdjustScroll, 1173, PGE_NONE),
    ADJUST(1101, kSaturationItems, PGE_KIND_SCROLL, &kAdjustScroll, 1106, PGE_NONE),
    ADJUST(1104, kContrastItems, PGE_KIND_SCROLL, &kAdjustScroll, 1107, PGE_NONE),
    {1282, 0, nullptr, PGE_KIND_NONE, pic_PictureItemHandler, nullptr, PGE_NONE, PGE_NONE, &bas_KeepOnReadOnly},
};
static_assert(N(kImageAdjustRows) == 13, "the image-adjustment tab's rows as its page table entry counts them");

#undef ADJUST

// Pairs of a control and its help topic, closed by zeros. Label and control lead to the same
// topic, as 1075 and 1079 do with 9048. The buttons of the nested sheet have their topics only
// here, because their rows carry none.
const INT kGraphicsHelp[] = {1075, 9048, 1079, 9048, 1077, 9049, 1080, 9049, 1082, 9050, 1093, 9050,
                             1084, 9051, 1224, 9051, 1353, 9052, 1170, 9053, 1225, 9053, 1087, 9058,
                             1091, 9059, 1088, 9060, 1090, 1540, 0,    0};
const INT kGraphicsMonoHelp[] = {1077, 9054, 1080, 9054, 3565, 9501, 3566, 9501, 3560, 9055, 1098, 9055,
                                 1173, 9056, 1094, 9056, 1107, 9057, 1103, 9057, 1090, 1540, 0,    0};
const INT kImageAdjustHelp[] = {3530, 9002, 1098, 9002, 1173, 9003, 1094, 9003, 1106, 9004, 1099, 9004,
                                1107, 9005, 1103, 9005, 1090, 1540, 0,    0};

// Shows the row's item at index when the row has that many items; 1 or 0.
INT ShowRowItem(MessageContext *context, const ControlRow *row, INT index)
{
    // The bounds are tested first, so an index the row lacks does not reach pge_SetCurrentIndex
    // and the row keeps its current item.
    return index >= 0 && index < row->itemCount && pge_SetCurrentIndex(pge_GetContextWindow(context), row, index);
}

// Message 707 for setting 14 in an information box with caption 265.
void ShowResolutionNotice(MessageContext *context)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    HMODULE resources = utl_GetResourceModule();
    // The notice is extra information: without the resources or the settings it is left out, and
    // the caller is not told.
    if (!resources || !pge_GetSettingsPair(context, &document, &device))
        return;
    ConstraintContext constraints = {pge_GetModelData(context), document, device};
    const INT units[2] = {pge_GetMeasureSystem(pge_GetSheetState(pge_GetContextWindow(context))), 0};
    WCHAR *text = nullptr;
    if (cst_BuildValueMessage(&text, resources, &constraints, ITEM_DM_RESOLUTION_PAIR, units) && text)
        uut_ResourceMessageBox(pge_GetContextWindow(context), GPH_STR_CAPTION, nullptr, MB_OK | MB_ICONINFORMATION,
                               UUT_NO_STRING, text);
    // The text is released here whether or not the box was shown, since the builder may have set
    // it and still reported failure.
    if (text)
        GlobalFree(text);
}

}  // namespace

PageDescriptor gph_GraphicsPage = {kGraphicsRows, (WORD)N(kGraphicsRows), 9999, kGraphicsHelp, nullptr, 0};
PageDescriptor gph_GraphicsMonoPage = {kGraphicsMonoRows, (WORD)N(kGraphicsMonoRows), 9999, kGraphicsMonoHelp,
                                       nullptr, 0};
PageDescriptor gph_ImageAdjustPage = {kImageAdjustRows, (WORD)N(kImageAdjustRows), 8888, kImageAdjustHelp, nullptr,
                                      0};

// The settings pair is fetched first, and the number is read only if that worked. Callers start
// their variables at 0 and must not use them after a 0 answer.
INT gph_ReadSetting(MessageContext *context, WORD item, INT *value)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    return pge_GetSettingsPair(context, &document, &device) && ctl_ReadItemNumber(document, device, item, value)
               ? 1
               : 0;
}

// The ids are added to the context's list of changed settings before that list is handed to the
// refresh, so ids collected earlier go along with them. When they cannot be added, no refresh is
// asked for.
void gph_RequestRefresh(MessageContext *context, const ControlRow *row, const WORD *ids, INT count)
{
    if (ctl_AddChangedIds(context, ids, count))
        pge_RequestRefresh(context, 1, pge_GetChangedIds(context), row);
}

// ---- procedures ----

INT_PTR CALLBACK gph_GraphicsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tab runs as a page of the main sheet and passes lParam on as it came, whereas the colour
    // tabs run as dialogs and must unwrap it first.
    return bas_RunProcedure(window, message, wParam, lParam, GPH_PAGE_GRAPHICS, PGE_HANDLER_PAGE, nullptr, 0);
}

INT_PTR CALLBACK gph_ImageAdjustDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return gph_RunColourTab(window, message, wParam, lParam, GPH_PAGE_IMAGE_ADJUST);
}

// Shared by the three colour tabs, which differ only in the page index they pass.
INT_PTR gph_RunColourTab(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page)
{
    if (message == WM_INITDIALOG) {
        // The layout is turned before the engine sees the message, so the controls are already
        // mirrored when it sets them up.
        if (uut_IsRtlUiLanguage())
            uut_ApplyRtlLayout(window);
        // A tab of the nested sheet is handed its page record, which carries the sheet's session.
        const PROPSHEETPAGEW *sheetPage = reinterpret_cast<const PROPSHEETPAGEW *>(lParam);
        // Only WM_INITDIALOG carries the page record; lParam of other messages has its own meaning
        // and stays untouched. Without a record the engine gets 0.
        lParam = sheetPage ? sheetPage->lParam : 0;
    }
    return bas_RunProcedure(window, message, wParam, lParam, page, PGE_HANDLER_DIALOG, nullptr, 0);
}

// ---- row handlers ----

INT_PTR gph_SelectListItem(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRow *row, const void *kindData)
{
    // The item is chosen in the show pass, before the default handler runs, so the list is filled
    // from the right setting. Later messages, such as a new selection, then apply to the item
    // chosen here.
    if (row && ctl_IsShowPass(message, lParam)) {
        INT matching = 0;
        if (!gph_ReadSetting(context, ITEM_COLOR_MATCHING, &matching))
            return 1;
        // Colour matching 2 takes index 2, setting 390, and 3 takes index 1, the intent. With any
        // other value the list gets the placeholder at index 0 and edits no setting.
        ShowRowItem(context, row, matching == 2 ? 2 : matching == 3 ? 1 : 0);
    }
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

INT_PTR gph_SelectEntryText(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData)
{
    if (row && ctl_IsShowPass(message, lParam)) {
        INT matching = 0;
        if (!gph_ReadSetting(context, ITEM_COLOR_MATCHING, &matching))
            return 1;
        // Values 1 and 4 show the text of the matching setting itself, 2 and 3 that of the setting
        // list box 1224 edits then. The -1 marks the rest, for which the default handler must not
        // run.
        INT index = matching == 1 || matching == 4 ? 0 : matching == 2 ? 2 : matching == 3 ? 1 : -1;
        // Another value keeps the text the row showed last.
        if (index < 0)
            return 0;
        ShowRowItem(context, row, index);
    }
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

INT_PTR gph_ShowHintText(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                         const void *kindData)
{
    // The default handler goes first here, so that the decision to show or hide the text comes
    // last and is not overridden by it.
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (!row || !ctl_IsShowPass(message, lParam))
        return answer;
    INT off = 0, mode = 0, setting = 0;
    if (!gph_ReadSetting(context, GPH_ITEM_HINT_OFF, &off) || !gph_ReadSetting(context, ITEM_COLOR_MODE, &mode) ||
        !gph_ReadSetting(context, ITEM_COLOR_SETTING, &setting))
        return 1;
    // The text appears only with setting 4104 at 0, colour mode 3 and colour setting 513 all at
    // once; one differing value hides it.
    if (HWND hint = ctl_GetRowControl(context, row))
        ShowWindow(hint, off == 0 && mode == kModeWithHint && setting == kSettingWithHint ? SW_SHOW : SW_HIDE);
    return answer;
}

// Resets the page through the default handler of the button, then brings the settings that depend
// on the colour setting into line. The steps build on each other and have to stay in this order.
INT_PTR gph_RestoreDefaults(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData)
{
    if (message != WM_COMMAND)
        return bas_RunDefault(context, message, wParam, lParam, row, kindData);
    // The colour setting is read before the defaults are applied, because afterwards its old value
    // is gone and the test for the notice needs it.
    INT before = 0;
    if (!gph_ReadSetting(context, ITEM_COLOR_SETTING, &before))
        return 1;
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    // If the action did not complete, none of the settings that follow may be touched.
    if (pge_GetActionResult(context) != CTL_RESULT_DONE)
        return answer;
    if (!ctl_CoupleResolution(context, ITEM_COLOR_SETTING))
        return 1;
    // What counts is the setting before the reset: only coming from 1032 is the resolution put
    // back to its default and the user told. The notice comes after the reset because it reads the
    // settings afresh and so names the new value.
    if (before == kSettingWithNotice) {
        if (!bas_RestoreDefault(context, ITEM_DM_RESOLUTION_PAIR))
            return 1;
        ShowResolutionNotice(context);
    }
    if (!bas_AlignColourDefaults(context))
        return 1;
    // What the resets changed is shown again.
    const WORD ids[] = {ITEM_DM_RESOLUTION_PAIR, ITEM_COLOR_SETTING_LINKED, ITEM_MONOCHROME_REQUEST, ITEM_DM_COLOR};
    // The list is fixed, so the resolution is shown again even when the branch for 1032 did not
    // run; showing an unchanged setting once more changes nothing in it.
    gph_RequestRefresh(context, row, ids, N(ids));
    return answer;
}

// Points the row at the value for the current adjustment mode and object class, then leaves the
// work to the default handler. Only the show pass moves the index, so edits go to the value on
// display.
INT_PTR gph_SelectAdjustItem(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    if (row && ctl_IsShowPass(message, lParam)) {
        INT detailed = 0, objectClass = 0;
        if (!gph_ReadSetting(context, ITEM_IMAGE_ADJUST_DETAILED, &detailed) ||
            !gph_ReadSetting(context, ITEM_OBJECT_CLASS, &objectClass))
            return 1;
        // The last item, the common value, is the starting choice. With brightness, detailed 1 and
        // class 2 give index 2, ITEM_BRIGHTNESS + 3; detailed 0, or a class outside the row's
        // items, stays at index 3, ITEM_BRIGHTNESS.
        INT index = row->itemCount - 1;
        if (detailed == 1 && objectClass >= 0 && objectClass < row->itemCount)
            index = objectClass;
        ShowRowItem(context, row, index);
    }
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}
