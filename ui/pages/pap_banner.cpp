// The banner-sheet dialog (page 21) of the paper-source tab, with its note on
// one-sided banner sheets, and the TrueType-font dialog (page 4) of the
// Advanced tab with its two-part note.
#include "pages/pap_advanced.h"
#include "pages/bas_rows.h"
#include "pages/pcq.h"

#include "pages/sum.h"

#include "controls/ctl.h"
#include "controls/ctl_helpers.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"

#include "ddd_session.h"
#include "itm_ids.h"
#include "utl.h"
#include "uut.h"

#include <prsht.h>

namespace {

// ---- banner sheet ----

const StaticTextSpec kBannerNoteText = {1558};

// The values arrive through __VA_ARGS__ because the commas inside the braces would otherwise split
// them into separate macro arguments. The macro defines a real array, so N can count its elements.
#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kBannerSheet, {ITEM_BANNER_SHEET, 3});
ITEMS(kBannerTray, {ITEM_BANNER_TRAY, 3});
ITEMS(kBannerPaper, {ITEM_MANUAL_SOURCE_KIND, 3});
// Both radio rows of the TrueType dialog, 1036 and 1037, point at this one item, so the two
// buttons are two faces of a single setting.
ITEMS(kFontSubstitution, {ITEM_FONT_SUBSTITUTION, 3});
ITEMS(kFontType, {ITEM_FONT_TYPE, 3});
ITEMS(kDownloadFormat, {(WORD)PAP_ITEM_DOWNLOAD_FORMAT, 3});
ITEMS(kOutlineSize, {ITEM_NUMERIC_CHOICE, 3});
#undef ITEMS

// Works on true arrays only; given a pointer it would divide the pointer's size and silently yield
// a wrong count.
#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))
// The note row near the end carries the banner-sheet item, although its handler decides from four
// settings whether the note is visible.
const ControlRow kBannerRows[] = {
    {1558, N(kBannerSheet), kBannerSheet, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1557, 9006, nullptr},
    {1560, N(kBannerTray), kBannerTray, PGE_KIND_COMBO, nullptr, &pcq_TrayListSpec, 1559, 9007, nullptr},
    {1562, N(kBannerPaper), kBannerPaper, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 1561, 9008, nullptr},
    {1556, 0, nullptr, PGE_KIND_NONE, sum_IconsItemHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {PGE_PAGE_CONTROL, BAS_SUMMARY_ITEMS, bas_SummaryItems, PGE_KIND_NONE, nullptr, nullptr, PGE_NONE, PGE_NONE,
     nullptr},
    {PAP_ID_BANNER_NOTE, N(kBannerSheet), kBannerSheet, PGE_KIND_ENTRY_TEXT, pap_BannerNoteHandler,
     &kBannerNoteText, PGE_NONE, PGE_NONE, nullptr},
    {3838, 0, nullptr, PGE_KIND_TEXT, ctl_SummaryTextHandler, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
};
// Stops the build when a row is added or removed here without the count in the page table entry
// being brought into line.
static_assert(N(kBannerRows) == 7, "the banner dialog's rows as its page table entry counts them");

// Both page descriptors below point at this one list, so a change made for one dialog reaches the
// other as well.
const INT kDialogHelp[] = {1092, 1520, 1091, 1530, 1090, 1540, 1341, 7777, 0, 0};
const INT kNoExtras[] = {PGE_NONE};

// ---- TrueType fonts ----

const DWORD kSubstitutionIds[] = {1036, 1037};
// The leading 2 is the length of kSubstitutionIds and has to change together with it.
const RadioSpec kSubstitutionRadios = {2, kSubstitutionIds};

// The outline sizes: every size of the setting's range, one line each,
// whatever options the model names; the current size is selected.
INT FillOutlineSizes(MessageContext *context, const ControlRow *row, const ListSpec *, INT, const DRAWITEMSTRUCT *)
{
    HWND page = pge_GetContextWindow(context);
    HWND combo = ctl_GetRowControl(context, row);
    INT minimum = 0, maximum = 0;
    // Leaves before the list is cleared, so a missing combo or an unreadable or reversed range
    // keeps the lines already on show.
    if (!combo || !pge_GetNumericRange(context, row, &minimum, &maximum) || minimum > maximum)
        return 0;
    // The list is refilled after every selection, so the old lines must go first or each refill
    // would append the sizes again.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (INT size = minimum; size <= maximum; ++size) {
        WCHAR text[16] = {0};
        wsprintfW(text, TEXT("%ld"), size);
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)text);
    }
    const ValueRecord *current = pge_GetCurrentValue(page, row);
    // With no current value, the number is put just below the range, so the test in the next step
    // selects nothing.
    INT value = current ? itm_ReadIntValue(current->type, &current->value) : minimum - 1;
    SendMessageW(combo, CB_SETCURSEL, value >= minimum && value <= maximum ? (WPARAM)(value - minimum) : (WPARAM)-1, 0);
    ctl_UpdateControlState(page, row, nullptr);
    return 1;
}

const ListSpec kOutlineSizeList = {CTL_LIST_SINGLE, 0, 0, 0, CTL_LIST_OWN_FILL, nullptr, FillOutlineSizes, nullptr};

const ControlRow kTrueTypeRows[] = {
    {1036, N(kFontSubstitution), kFontSubstitution, PGE_KIND_RADIO, nullptr, &kSubstitutionRadios, PGE_NONE,
     PGE_NONE, nullptr},
    {1037, N(kFontSubstitution), kFontSubstitution, PGE_KIND_RADIO, nullptr, &kSubstitutionRadios, PGE_NONE,
     PGE_NONE, nullptr},
    {3140, N(kFontType), kFontType, PGE_KIND_CHECK, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {871, N(kDownloadFormat), kDownloadFormat, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, 870, 9044, nullptr},
    {1390, N(kOutlineSize), kOutlineSize, PGE_KIND_COMBO, pap_OutlineSizeHandler, &kOutlineSizeList, 872, 9034,
     nullptr},
};
static_assert(N(kTrueTypeRows) == 5, "the TrueType-font dialog's rows as its page table entry counts them");

// The flag byte of the model's value-name record for a value; 1 with it, 0
// when the model has no such record.
INT ValueNameFlag(ModelSession *model, WORD value, BYTE *flag)
{
    WORD type = 0;
    void *record = nullptr;
    if (!model || ddd_FindOption(DDD_FULL, model->mainFile, model->linkedFile, (WORD)PAP_ITEM_VALUE_NAME, &value,
                                 &type, &record) != DDD_OK ||
        !record)
        return 0;
    // The flag has to be read here, before the record is given back below. A record of another
    // type counts as not found.
    INT found = type == DDD_T_VALUE_NAME && ddd_GetValueRecordFlag(record, flag) == DDD_OK;
    // The type reported by the lookup also decides how the record is given back: type 1 is a plain
    // global block, the others go through ddd_ReleaseRecord.
    if (type == 1)
        GlobalFree(record);
    else
        ddd_ReleaseRecord(record);
    return found;
}

}  // namespace

PageDescriptor pap_BannerPage = {kBannerRows, (WORD)N(kBannerRows), 91030, kDialogHelp, kNoExtras, 0};
PageDescriptor pap_TrueTypeFontPage = {kTrueTypeRows, (WORD)N(kTrueTypeRows), 3080, kDialogHelp, kNoExtras, 0};

INT_PTR CALLBACK pap_BannerSheetDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return bas_RunProcedure(window, message, wParam, lParam, PAP_PAGE_BANNER, PGE_HANDLER_ACTIVATE, nullptr, 0);
}

// Runs the row's default handling for every message and hands back its answer unchanged; the
// visibility of the note is worked out only on a show pass.
INT_PTR pap_BannerNoteHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    HWND page = pge_GetContextWindow(context);
    if (!ctl_IsShowPass(message, lParam))
        return answer;
    // The note is the model's own: a model without the option never shows it.
    bool noted = uut_HasModelOption(pge_GetSheetState(page), PAP_OPTION_BANNER_NOTE) != 0;
    ValueSlot sheet = {}, tray = {}, paper = {}, duplex = {};
    // The settings are read only for a model with the note. A failed read leaves both controls as
    // they are, while a model without the note goes on and hides them.
    if (noted && (!uut_ReadPageSetting(context, ITEM_BANNER_SHEET, &sheet) ||
        !uut_ReadPageSetting(context, ITEM_BANNER_TRAY, &tray) ||
        !uut_ReadPageSetting(context, ITEM_MANUAL_SOURCE_KIND, &paper) ||
        !uut_ReadPageSetting(context, ITEM_DM_DUPLEX, &duplex)))
        return answer;
    BYTE flag = 0;
    bool flagged = noted &&
                   ValueNameFlag(pge_GetModelData(context), (WORD)itm_ReadIntValue(ITEM_TYPE_WORD, &paper), &flag) &&
                   flag == 1;
    // All conditions must hold together: banner sheet 1, tray 4, duplex other than 1 and no flag
    // of 1 on the chosen paper. With sheet 1, tray 4 and duplex 2 an unflagged paper shows the
    // note; changing duplex to 1 hides it.
    bool shown = noted && itm_ReadIntValue(ITEM_TYPE_BYTE, &sheet) == 1 && itm_ReadIntValue(ITEM_TYPE_WORD, &tray) == 4 &&
                 itm_ReadIntValue(ITEM_TYPE_SHORT, &duplex) != 1 && !flagged;
    // The note is made of two controls, while one row drives the handler, so both are switched
    // here; a control the dialog lacks is skipped.
    const INT notes[] = {PAP_ID_BANNER_NOTE, PAP_ID_BANNER_NOTE_2};
    for (INT id : notes)
        if (HWND control = GetDlgItem(page, id))
            ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    return answer;
}

INT_PTR pap_OutlineSizeHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData)
{
    if (message != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE)
        return bas_RunDefault(context, message, wParam, lParam, row, kindData);
    HWND page = pge_GetContextWindow(context);
    HWND combo = ctl_GetRowControl(context, row);
    const ValueRecord *current = pge_GetCurrentValue(page, row);
    INT minimum = 0, maximum = 0;
    // A missing combo is turned into CB_ERR, which is negative, so one test below covers both that
    // case and an empty selection.
    LRESULT line = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    // The range is read again because the list shows the range of its last fill; a line now beyond
    // the maximum is dropped without touching the setting.
    if (!current || line < 0 || !pge_GetNumericRange(context, row, &minimum, &maximum) ||
        minimum + (INT)line > maximum)
        return 0;
    ValueSlot value = {};
    value.raw = (ULONGLONG)(minimum + (INT)line);
    WORD *changed = nullptr;
    // On acceptance the list of changed ids goes on to the refresh request; on refusal it has to
    // be freed here.
    if (pge_ApplyUserChoice(context, row, current, &value, &changed) == PGE_CHOICE_ACCEPTED)
        pge_RequestRefresh(context, 1, changed, row);
    else
        pge_FreeMemory(changed);
    // A refused size puts the stored one back on show.
    FillOutlineSizes(context, row, nullptr, 0, nullptr);
    return 0;
}

INT_PTR CALLBACK pap_TrueTypeFontDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The init hook is handed over for WM_INITDIALOG alone; for other messages bas_RunProcedure
    // gets a null hook.
    return bas_RunProcedure(window, message, wParam, lParam, PAP_PAGE_TRUETYPE, PGE_HANDLER_ACTIVATE,
                            message == WM_INITDIALOG ? pap_TrueTypeFontInit : nullptr, 1);
}

INT_PTR pap_TrueTypeFontInit(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    if (message != WM_INITDIALOG)
        return 1;
    // The engine's own initialisation runs before the note is written, and its answer is what the
    // dialog gets back whatever becomes of the note.
    INT_PTR answer = pge_OnInitDialogActive(window, message, wParam, lParam, page, call);
    WCHAR text[PAP_TRUETYPE_NOTE_CHARS] = {0};
    WCHAR part[PAP_TRUETYPE_PART_CHARS] = {0};
    if (utl_LoadResourceString(PAP_STR_TRUETYPE_NOTE_1, part, PAP_TRUETYPE_PART_CHARS) > 0)
        lstrcpynW(text, part, PAP_TRUETYPE_NOTE_CHARS);
    // Each part goes in whole or not at all.
    INT used = lstrlenW(text);
    // The newline needs one place and the terminator another. With room for 100 characters, 98
    // used still takes it, 99 used does not.
    if (used + 1 < PAP_TRUETYPE_NOTE_CHARS) {
        text[used++] = TEXT('\n');
        text[used] = 0;
    }
    part[0] = 0;
    // The strict comparison keeps a place for the terminator: in a room of 100, 60 used plus 39
    // fits and 60 plus 40 is left out.
    if (utl_LoadResourceString(PAP_STR_TRUETYPE_NOTE_2, part, PAP_TRUETYPE_PART_CHARS) > 0 &&
        used + lstrlenW(part) < PAP_TRUETYPE_NOTE_CHARS)
        lstrcpynW(text + used, part, PAP_TRUETYPE_NOTE_CHARS - used);
    SetDlgItemTextW(window, PAP_ID_TRUETYPE_NOTE, text);
    return answer;
}
