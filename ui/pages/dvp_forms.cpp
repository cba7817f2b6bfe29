// The user-defined forms dialog: the twenty user papers of the printer, each
// with its width, height and display name. The chain of slots is made at
// WM_INITDIALOG from the spooler's forms and the device settings, edited by
// the dialog's rows, and written at OK as spooler forms and device settings.
#include "pages/dvp_pages.h"

#include "controls/ctl.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "ui_checks.h"
#include "ui_sheet.h"
#include "uut.h"
#include "uut_label.h"

#include "ddd.h"
#include "dmv.h"
#include "itm.h"
#include "trc.h"

#include <commctrl.h>
#include <winspool.h>

namespace {

// Resource strings of the dialog.
const INT kStrCaption = 265;
const INT kStrWidth = 372;
const INT kStrHeight = 373;
const INT kStrWidthMnemonic = 9214;
const INT kStrHeightMnemonic = 9213;
const INT kStrHeightTooSmall = 377;
const INT kStrWidthTooLarge = 379;
const INT kStrRange = 700;
const INT kStrMargins = 728;
const INT kStrSizeMm = 9254;
const INT kStrSizeInch = 9255;
const INT kStrNotStored = 9256;  // a change that cannot be stored
const INT kStrNoForms = 9262;    // the slots cannot be read

// Answers of a commit or a step.
const INT kStored = 1;
const INT kOutOfRange = -1;
const INT kHeightBelowWidth = -2;
const INT kWidthAboveHeight = -3;
const INT kMarginsRefused = -4;

// Axes: 0 the width, 1 the height.
const INT kAxisWidth = 0;
const INT kAxisHeight = 1;

const INT kEditIds[2] = {DVP_ID_FORM_WIDTH, DVP_ID_FORM_HEIGHT};

UserFormEntry *First(HWND window)
{
    SheetState *sheet = pge_GetSheetState(window);
    return sheet ? sheet->userForms : nullptr;
}

UserFormEntry *Slot(UserFormEntry *first, INT slot)
{
    UserFormEntry *entry = first;
    for (INT i = 0; entry && i < slot; ++i)
        entry = entry->next;
    return entry;
}

INT SelectedSlot(HWND window)
{
    INT slot = (INT)SendDlgItemMessageW(window, DVP_ID_FORM_LIST, LB_GETCURSEL, 0, 0);
    return slot < 0 || slot >= DVP_FORM_SLOTS ? 0 : slot;
}

WORD &Length(UserFormEntry *entry, INT axis)
{
    return axis == kAxisWidth ? entry->width : entry->height;
}

// A length in 0.1 mm in display units of the unit (0.01 inch for inches).
INT ToDisplay(INT tenths, INT unit)
{
    return unit == PGE_UNIT_INCH ? utl_MmTenthsToInchHundredths(tenths) : tenths;
}

INT ToTenths(INT display, INT unit)
{
    return unit == PGE_UNIT_INCH ? utl_InchHundredthsToMmTenths(display) : display;
}

// The text of a length in display units: "210.0" or "8.50".
void FormatLength(INT value, INT unit, LPWSTR text)
{
    if (unit == PGE_UNIT_INCH)
        wsprintfW(text, TEXT("%d.%02d"), value / 100, value % 100);
    else
        wsprintfW(text, TEXT("%d.%d"), value / 10, value % 10);
}

// Smallest and largest lengths of an axis in display units.
void GetFormLimits(HWND window, const UserFormEntry *first, INT unit, INT axis, INT *low, INT *high)
{
    INT minimum = (INT)(axis == kAxisWidth ? first->minWidth : first->minHeight);
    INT maximum = (INT)(axis == kAxisWidth ? first->maxWidth : first->maxHeight);
    if (unit == PGE_UNIT_INCH) {
        minimum = utl_MmTenthsToInchHundredths(minimum);
        maximum = utl_MmTenthsToInchHundredths(maximum);
        INT options[2] = {0, 0};
        if (uut_GetUnitOptions(pge_GetSheetState(window), options) && options[1]) {
            minimum = (minimum + 5) / 10 * 10;
            maximum = (maximum + 5) / 10 * 10;
        }
    }
    *low = minimum;
    *high = maximum;
}

// The allowed range of an axis in 0.1 mm.
INT ClampTenths(const UserFormEntry *first, INT axis, INT tenths)
{
    INT minimum = (INT)(axis == kAxisWidth ? first->minWidth : first->minHeight);
    INT maximum = (INT)(axis == kAxisWidth ? first->maxWidth : first->maxHeight);
    return tenths < minimum ? minimum : tenths > maximum ? maximum : tenths;
}

// A message box of the dialog; the kill-focus check is skipped while it shows.
void ShowMessage(HWND window, UserFormEntry *first, INT textId, LPCWSTR text)
{
    if (first)
        first->suppress = 1;
    uut_ResourceMessageBox(window, kStrCaption, nullptr, MB_ICONWARNING, text ? UUT_NO_STRING : textId, text);
    // The flag covers the box's own focus loss only, so the next entry is checked.
    if (first)
        first->suppress = 0;
}

} // namespace

// ---- the chain ----

void dvp_FreeUserForms(UserFormEntry **chain)
{
    if (!chain)
        return;
    for (UserFormEntry *entry = *chain; entry;) {
        UserFormEntry *next = entry->next;
        GlobalFree(entry);
        entry = next;
    }
    *chain = nullptr;
}

UserFormEntry *dvp_LoadUserForms(SheetState *sheet, const DeviceSettings *device)
{
    if (!sheet || !sheet->model || !device)
        return nullptr;
    // The codes of the size-range papers and the limits of the last one.
    WORD codes[DVP_FORM_SLOTS] = {};
    INT ranges = 0;
    DWORD limits[4] = {1, 0xFFFF, 1, 0xFFFF};
    ModelSession *model = sheet->model;
    for (WORD index = 1; index != 0; ++index) {
        void *record = nullptr;
        WORD status = ddd_LoadRecordByIndex(DDD_FULL, model->mainFile, model->linkedFile, DDD_T_PAPER, index, &record);
        if (status != DDD_OK || !record) {
            if (record)
                ddd_FreeRecord(&record, -1);
            break;
        }
        const PaperRecord *paper = (const PaperRecord *)record;
        if (paper->maxSize.cx && paper->maxSize.cy && paper->size.cx != paper->maxSize.cx &&
            paper->size.cy != paper->maxSize.cy) {
            if (ranges < DVP_FORM_SLOTS)
                codes[ranges] = paper->head.id;
            ++ranges;
            limits[0] = paper->size.cx;
            limits[1] = paper->maxSize.cx;
            limits[2] = paper->size.cy;
            limits[3] = paper->maxSize.cy;
        }
        ddd_FreeRecord(&record, -1);
    }
    UserFormEntry *first = nullptr;
    UserFormEntry **tail = &first;
    for (INT i = 0; i < DVP_FORM_SLOTS; ++i) {
        UserFormEntry *entry = (UserFormEntry *)GlobalAlloc(GPTR, sizeof(UserFormEntry));
        WORD type = 0;
        DWORD size = 0;
        ValueSlot name = {};
        if (!entry || !utl_MakeUserDefinedName((WORD)i, entry->formName, 32) ||
            itm_GetValue((WORD)(ITEM_USER_PAPER_NAME + i), nullptr, (DeviceSettings *)device, &type, &size, &name) !=
                ITM_STATUS_OK ||
            type != ITEM_TYPE_STRING) {
            GlobalFree(entry);
            dvp_FreeUserForms(&first);
            return nullptr;
        }
        entry->paperCode = codes[i];
        WORD width = DVP_FORM_DEFAULT_WIDTH, height = DVP_FORM_DEFAULT_HEIGHT;
        ui_ReadUserFormSize(sheet->printer, (WORD)i, &width, &height);
        entry->width = entry->readWidth = width;
        entry->height = entry->readHeight = height;
        if (name.pointer)
            lstrcpynW(entry->displayName, (LPCWSTR)name.pointer, 33);
        *tail = entry;
        tail = &entry->next;
    }
    first->minWidth = limits[0];
    first->maxWidth = limits[1];
    first->minHeight = limits[2];
    first->maxHeight = limits[3];
    first->unit = pge_GetMeasureSystem(sheet);
    first->writePermission = uut_TestAdminWrite();
    return first;
}

// ---- lengths ----

INT dvp_ParseFormLength(LPCWSTR text, INT unit)
{
    if (!text)
        return -1;
    LONGLONG whole = 0;
    const WCHAR *p = text;
    for (; *p && *p != '.'; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        whole = whole * 10 + (*p - '0');
        if (whole > 0xFFFFFF)
            return -1;
    }
    INT digits[2] = {0, 0};
    INT count = 0;
    if (*p == '.') {
        for (++p; *p; ++p) {
            if (*p < '0' || *p > '9' || count >= (unit == PGE_UNIT_INCH ? 2 : 1))
                return -1;
            digits[count++] = *p - '0';
        }
    }
    if (unit == PGE_UNIT_INCH)
        return (INT)(whole * 100 + digits[0] * 10 + digits[1]);
    return (INT)(whole * 10 + digits[0]);
}

namespace {

// Shows a slot's length of an axis in its edit, in the dialog's unit.
void ShowFormLength(HWND window, UserFormEntry *first, INT slot, INT axis)
{
    UserFormEntry *entry = Slot(first, slot);
    if (!entry)
        return;
    INT value = ToDisplay(Length(entry, axis), first->unit);
    if (first->unit == PGE_UNIT_INCH) {
        INT low = 0, high = 0;
        GetFormLimits(window, first, first->unit, axis, &low, &high);
        value = value < low ? low : value > high ? high : value;
    }
    WCHAR text[32];
    FormatLength(value, first->unit, text);
    lstrcpynW(first->shown[axis], text, 32);
    SetDlgItemTextW(window, kEditIds[axis], text);
}

// The paper-margin check of a new length in 0.1 mm; a slot without a size-range
// paper has no margins to check.
INT MarginsFit(MessageContext *context, const UserFormEntry *entry, INT axis, INT tenths)
{
    if (!entry->paperCode)
        return 1;
    return ui_CheckPaperMarginValue(context, nullptr, entry->paperCode, axis, tenths, UI_FIT_SIZE_EDIT) == 1;
}

// 1 when the other axis of the slot lies within its own range (display units),
// with its value.
INT OtherWithinRange(HWND window, const UserFormEntry *first, const UserFormEntry *entry, INT axis, INT *value)
{
    INT other = 1 - axis;
    INT low = 0, high = 0;
    GetFormLimits(window, first, first->unit, other, &low, &high);
    *value = ToDisplay(axis == kAxisWidth ? entry->height : entry->width, first->unit);
    return *value >= low && *value <= high;
}

// Checks a new length (display units) of an axis against the other axis and
// the margins and stores it; the commit's answer.
INT StoreLength(MessageContext *context, HWND window, UserFormEntry *first, UserFormEntry *entry, INT axis,
                INT value)
{
    INT other = 0;
    if (OtherWithinRange(window, first, entry, axis, &other) &&
        (axis == kAxisWidth ? other < value : value < other))
        return axis == kAxisWidth ? kWidthAboveHeight : kHeightBelowWidth;
    INT tenths = ToTenths(value, first->unit);
    if (!MarginsFit(context, entry, axis, tenths))
        return kMarginsRefused;
    Length(entry, axis) = (WORD)ClampTenths(first, axis, tenths);
    return kStored;
}

} // namespace

// Reads the edit of an axis and stores the slot's new length; the codes of a commit.
static INT CommitFormLength(MessageContext *context, UserFormEntry *first, INT slot, INT axis)
{
    HWND window = pge_GetContextWindow(context);
    UserFormEntry *entry = Slot(first, slot);
    if (!window || !entry)
        return kOutOfRange;
    WCHAR text[32] = {};
    GetDlgItemTextW(window, kEditIds[axis], text, 32);
    // A size is written only when its text differs from what the edit showed, so that it never drifts.
    if (lstrcmpW(text, first->shown[axis]) == 0)
        return kStored;
    INT value = dvp_ParseFormLength(text, first->unit);
    INT low = 0, high = 0;
    GetFormLimits(window, first, first->unit, axis, &low, &high);
    if (value < 0 || value < low || value > high)
        return kOutOfRange;
    return StoreLength(context, window, first, entry, axis, value);
}

static INT dvp_CommitFormWidth(MessageContext *context, UserFormEntry *first, INT slot)
{
    return CommitFormLength(context, first, slot, kAxisWidth);
}

static INT dvp_CommitFormHeight(MessageContext *context, UserFormEntry *first, INT slot)
{
    return CommitFormLength(context, first, slot, kAxisHeight);
}

// Steps the slot's length of an axis by one display unit (direction 1 up,
// -1 down); 1 stepped, else the codes of a commit.
static INT StepFormLength(MessageContext *context, HWND window, UserFormEntry *first, INT slot, INT axis,
                          INT direction)
{
    UserFormEntry *entry = Slot(first, slot);
    if (!entry)
        return kOutOfRange;
    WCHAR text[32] = {};
    GetDlgItemTextW(window, kEditIds[axis], text, 32);
    INT value = dvp_ParseFormLength(text, first->unit);
    if (value < 0)
        value = ToDisplay(Length(entry, axis), first->unit);
    INT next = value + direction;
    if (!MarginsFit(context, entry, axis, ToTenths(next, first->unit))) {
        ShowMessage(window, first, kStrMargins, nullptr);
        next = value;
    }
    INT low = 0, high = 0;
    GetFormLimits(window, first, first->unit, axis, &low, &high);
    INT other = 0;
    INT otherFits = OtherWithinRange(window, first, entry, axis, &other);
    if (axis == kAxisWidth) {
        if (next < low)
            next = low;
        else if (next > high)
            next = otherFits && other < high ? other : high;
        if (otherFits && next > other)
            return kWidthAboveHeight;
    } else {
        if (next > high)
            next = high;
        else if (next < low)
            next = otherFits && other > low ? other : low;
        if (otherFits && next < other)
            return kHeightBelowWidth;
    }
    WCHAR shown[32];
    FormatLength(next, first->unit, shown);
    lstrcpynW(first->shown[axis], shown, 32);
    SetDlgItemTextW(window, kEditIds[axis], shown);
    Length(entry, axis) = (WORD)ClampTenths(first, axis, ToTenths(next, first->unit));
    return kStored;
}

static INT dvp_StepFormWidth(MessageContext *context, HWND window, UserFormEntry *first, INT slot, INT direction)
{
    return StepFormLength(context, window, first, slot, kAxisWidth, direction);
}

static INT dvp_StepFormHeight(MessageContext *context, HWND window, UserFormEntry *first, INT slot, INT direction)
{
    return StepFormLength(context, window, first, slot, kAxisHeight, direction);
}

// ---- what the dialog shows ----

// The range message of an axis: string 700 with the field's name and limits.
static void ShowRangeMessage(HWND window, UserFormEntry *first, INT axis)
{
    WCHAR name[128] = {};
    utl_LoadResourceString(axis == kAxisWidth ? kStrWidth : kStrHeight, name, 128);
    INT low = 0, high = 0;
    GetFormLimits(window, first, first->unit, axis, &low, &high);
    WCHAR lowText[32], highText[32];
    FormatLength(low, first->unit, lowText);
    FormatLength(high, first->unit, highText);
    const ULONGLONG arguments[] = {(ULONGLONG)(UINT_PTR)name, (ULONGLONG)(UINT_PTR)lowText,
                                   (ULONGLONG)(UINT_PTR)highText};
    WCHAR *text = nullptr;
    if (uut_LoadFormattedString(nullptr, &text, 0, kStrRange, arguments) && text) {
        ShowMessage(window, first, 0, text);
        GlobalFree(text);
    }
}

// The message of a refused commit, then the stored value again and the focus
// back on the edit.
static void RefuseLength(HWND window, UserFormEntry *first, INT slot, INT axis, INT code)
{
    if (code == kWidthAboveHeight)
        ShowMessage(window, first, kStrWidthTooLarge, nullptr);
    else if (code == kHeightBelowWidth)
        ShowMessage(window, first, kStrHeightTooSmall, nullptr);
    else if (code == kMarginsRefused)
        ShowMessage(window, first, kStrMargins, nullptr);
    else
        ShowRangeMessage(window, first, axis);
    ShowFormLength(window, first, slot, axis);
    SetFocus(GetDlgItem(window, kEditIds[axis]));
}

static void dvp_ShowFormWidth(HWND window, UserFormEntry *first, INT slot)
{
    ShowFormLength(window, first, slot, kAxisWidth);
}

static void dvp_ShowFormHeight(HWND window, UserFormEntry *first, INT slot)
{
    ShowFormLength(window, first, slot, kAxisHeight);
}

// The unit names and both range labels in the dialog's unit.
static void dvp_ShowFormRanges(HWND window, UserFormEntry *first)
{
    static const INT kUnitLabels[] = {DVP_ID_FORM_WIDTH_UNIT, DVP_ID_FORM_HEIGHT_UNIT, 0};
    ctl_SetUnitLabels(window, first->unit, kUnitLabels);
    const struct {
        INT control, label, mnemonic;
        DWORD low, high;
    } ranges[2] = {
        {DVP_ID_FORM_WIDTH_RANGE, kStrWidth, kStrWidthMnemonic, first->minWidth, first->maxWidth},
        {DVP_ID_FORM_HEIGHT_RANGE, kStrHeight, kStrHeightMnemonic, first->minHeight, first->maxHeight},
    };
    for (const auto &range : ranges) {
        LPWSTR text = nullptr;
        WCHAR label[UUT_LABEL_CHARS] = {};
        if (ctl_FormatRangeText(window, ITEM_USER_PAPER_WIDTH, (INT)range.low, (INT)range.high, first->unit, &text) &&
            uut_LoadSubstitutedString(utl_ResourceModule(), label, range.label, range.mnemonic, CTL_STR_RANGE_SUFFIX,
                                      text))
            SetDlgItemTextW(window, range.control, label);
        if (text)
            GlobalFree(text);
    }
}

// The list's text of a length (0.1 mm): whole millimetres, or inches with
// hundredths (tenths when the sheet rounds ranges to tens).
static void FormatListLength(INT tenths, const INT options[2], LPWSTR text)
{
    if (!options[0]) {
        wsprintfW(text, TEXT("%3d"), tenths / 10);
        return;
    }
    INT hundredths = utl_MmTenthsToInchHundredths(tenths);
    if (options[1]) {
        INT inchTenths = (hundredths + 5) / 10;
        wsprintfW(text, TEXT("%2d.%d"), inchTenths / 10, inchTenths % 10);
    } else {
        wsprintfW(text, TEXT("%2d.%02d"), hundredths / 100, hundredths % 100);
    }
}

// Fills the list with the twenty slots and selects one, the top line kept.
static void dvp_FillFormList(HWND window, UserFormEntry *first, INT select)
{
    HWND list = GetDlgItem(window, DVP_ID_FORM_LIST);
    if (!list)
        return;
    INT top = (INT)SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    INT options[2] = {0, 0};
    uut_GetUnitOptions(pge_GetSheetState(window), options);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (UserFormEntry *entry = first; entry; entry = entry->next) {
        WCHAR width[16], height[16];
        FormatListLength(entry->width, options, width);
        FormatListLength(entry->height, options, height);
        const ULONGLONG arguments[] = {(ULONGLONG)(UINT_PTR)width, (ULONGLONG)(UINT_PTR)height};
        WCHAR *size = nullptr;
        uut_LoadFormattedString(nullptr, &size, 0, options[0] ? kStrSizeInch : kStrSizeMm, arguments);
        WCHAR line[128];
        wsprintfW(line, TEXT("%s\t%s\t%s"), entry->formName, size ? size : TEXT(""), entry->displayName);
        if (size)
            GlobalFree(size);
        SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)line);
    }
    SendMessageW(list, LB_SETCURSEL, (WPARAM)select, 0);
    if (top > 0)
        SendMessageW(list, LB_SETTOPINDEX, (WPARAM)top, 0);
}

// The name state of a slot: box 1014, edit 1204 and its label 1274.
static void dvp_ShowFormName(HWND window, const UserFormEntry *entry)
{
    BOOL named = entry && entry->displayName[0];
    CheckDlgButton(window, DVP_ID_FORM_NAME_CHECK, named ? BST_CHECKED : BST_UNCHECKED);
    // The text goes in before the edit is disabled, so that its change notice stores the same name.
    SetDlgItemTextW(window, DVP_ID_FORM_NAME, named ? entry->displayName : TEXT(""));
    BOOL enable = named && utl_IsUserAdministrator();
    EnableWindow(GetDlgItem(window, DVP_ID_FORM_NAME_LABEL), enable);
    EnableWindow(GetDlgItem(window, DVP_ID_FORM_NAME), enable);
}

// Shows a slot's width, height and name state.
static void dvp_ShowFormSlot(HWND window, UserFormEntry *first, INT slot)
{
    dvp_ShowFormWidth(window, first, slot);
    dvp_ShowFormHeight(window, first, slot);
    dvp_ShowFormName(window, Slot(first, slot));
}

// ---- edits, steps and names ----

// EN_KILLFOCUS of a length edit: commit, then the stored value again.
static INT_PTR dvp_FormLengthKillFocus(MessageContext *context, INT axis)
{
    HWND window = pge_GetContextWindow(context);
    UserFormEntry *first = First(window);
    if (!first)
        return 1;
    if (first->suppress) {
        first->suppress = 0;
        return 0;
    }
    INT slot = SelectedSlot(window);
    INT code = axis == kAxisWidth ? dvp_CommitFormWidth(context, first, slot) : dvp_CommitFormHeight(context, first, slot);
    if (code == kStored) {
        ShowFormLength(window, first, slot, axis);
        dvp_FillFormList(window, first, slot);
        return 0;
    }
    RefuseLength(window, first, slot, axis, code);
    return 0;
}

// SB_THUMBPOSITION of an up-down: one step of its axis, refusals told every second time.
static INT_PTR dvp_FormSpinStep(MessageContext *context, INT axis, WPARAM wParam)
{
    HWND window = pge_GetContextWindow(context);
    UserFormEntry *first = First(window);
    if (!first)
        return 1;
    INT slot = SelectedSlot(window);
    if (LOWORD(wParam) == SB_ENDSCROLL) {
        dvp_FillFormList(window, first, slot);
        return 0;
    }
    if (LOWORD(wParam) != SB_THUMBPOSITION)
        return 1;
    WORD position = HIWORD(wParam);
    INT direction = position > first->thumb[axis] ? 1 : -1;
    first->thumb[axis] = position;
    INT code = axis == kAxisWidth ? dvp_StepFormWidth(context, window, first, slot, direction)
                                  : dvp_StepFormHeight(context, window, first, slot, direction);
    if (code == kStored)
        return 1;
    first->suppress = first->suppress ? 0 : 1;
    if (!first->suppress)
        ShowMessage(window, first, axis == kAxisWidth ? kStrWidthTooLarge : kStrHeightTooSmall, nullptr);
    ShowFormLength(window, first, slot, axis);
    SetFocus(GetDlgItem(window, kEditIds[axis]));
    return 0;
}

// The selected slot's entry, with the first entry and the slot; null without a chain.
static UserFormEntry *SelectedEntry(HWND window, UserFormEntry **first, INT *slot)
{
    *first = First(window);
    *slot = SelectedSlot(window);
    return Slot(*first, *slot);
}

// EN_CHANGE of the name edit: a name of at most 14 ANSI bytes is kept,
// a longer one refused and the stored name shown again.
static INT_PTR dvp_FormNameChanged(HWND window)
{
    UserFormEntry *first = nullptr;
    INT slot = 0;
    UserFormEntry *entry = SelectedEntry(window, &first, &slot);
    if (!entry)
        return 1;
    HWND edit = GetDlgItem(window, DVP_ID_FORM_NAME);
    if (!IsWindowEnabled(edit)) {
        entry->displayName[0] = 0;
    } else {
        WCHAR text[33] = {};
        GetWindowTextW(edit, text, 33);
        if (uut_AnsiByteLength(text) > DVP_FORM_NAME_BYTES) {
            SetWindowTextW(edit, entry->displayName);
            return 0;
        }
        if (lstrcmpW(text, entry->displayName) == 0)
            return 0;
        lstrcpynW(entry->displayName, text, 33);
    }
    dvp_FillFormList(window, first, slot);
    return 0;
}

// Box 1014: set enables the name and shows it, cleared empties it.
static INT_PTR dvp_FormNameChecked(HWND window)
{
    UserFormEntry *first = nullptr;
    INT slot = 0;
    UserFormEntry *entry = SelectedEntry(window, &first, &slot);
    if (!entry)
        return 1;
    BOOL set = IsDlgButtonChecked(window, DVP_ID_FORM_NAME_CHECK) == BST_CHECKED;
    if (!set)
        entry->displayName[0] = 0;
    EnableWindow(GetDlgItem(window, DVP_ID_FORM_NAME_LABEL), set);
    EnableWindow(GetDlgItem(window, DVP_ID_FORM_NAME), set);
    SetDlgItemTextW(window, DVP_ID_FORM_NAME, entry->displayName);
    dvp_FillFormList(window, first, slot);
    return 0;
}

// Defaults: A4 for every slot with write permission and the form names as display names.
static INT_PTR dvp_ResetUserForms(HWND window)
{
    UserFormEntry *first = First(window);
    if (!first)
        return 1;
    SetFocus(GetDlgItem(window, DVP_ID_FORM_DEFAULTS));
    first->thumb[0] = first->thumb[1] = 0;
    first->suppress = 0;
    first->unit = pge_GetMeasureSystem(pge_GetSheetState(window));
    for (UserFormEntry *entry = first; entry; entry = entry->next) {
        if (first->writePermission == 1) {
            entry->width = DVP_FORM_DEFAULT_WIDTH;
            entry->height = DVP_FORM_DEFAULT_HEIGHT;
        }
        lstrcpynW(entry->displayName, entry->formName, 33);
    }
    dvp_FillFormList(window, first, 0);
    dvp_ShowFormSlot(window, first, 0);
    CheckRadioButton(window, DVP_ID_FORM_MM, DVP_ID_FORM_INCH,
                     first->unit == PGE_UNIT_INCH ? DVP_ID_FORM_INCH : DVP_ID_FORM_MM);
    dvp_ShowFormRanges(window, first);
    SendDlgItemMessageW(window, DVP_ID_FORM_WIDTH_SPIN, UDM_SETPOS, 0, 0);
    SendDlgItemMessageW(window, DVP_ID_FORM_HEIGHT_SPIN, UDM_SETPOS, 0, 0);
    return 0;
}

// ---- OK ----

namespace {

// Registers the sizes of the slots below limit as their spooler forms; a slot
// whose form the spooler lacks gets it added. -1 all set, else the slot refused.
INT SetForms(HANDLE printer, UserFormEntry *first, INT limit)
{
    INT slot = 0;
    for (UserFormEntry *entry = first; entry && slot < limit; entry = entry->next, ++slot) {
        WCHAR name[32];
        lstrcpynW(name, entry->formName, 32);
        FORM_INFO_1W form = {};
        form.Flags = 0;
        form.pName = name;
        form.Size.cx = (LONG)entry->width * 100;
        form.Size.cy = (LONG)entry->height * 100;
        form.ImageableArea.right = form.Size.cx;
        form.ImageableArea.bottom = form.Size.cy;
        entry->added = 0;
        if (SetFormW(printer, name, 1, (LPBYTE)&form))
            continue;
        if (GetLastError() != ERROR_INVALID_FORM_NAME || !AddFormW(printer, 1, (LPBYTE)&form))
            return slot;
        entry->added = 1;
    }
    return -1;
}

// Puts the forms of the slots below limit back as they were at opening: the
// sizes read then, or no form where one was added.
void RestoreForms(HANDLE printer, UserFormEntry *first, INT limit)
{
    INT slot = 0;
    for (UserFormEntry *entry = first; entry && slot < limit; entry = entry->next, ++slot) {
        WCHAR name[32];
        lstrcpynW(name, entry->formName, 32);
        if (entry->added) {
            DeleteFormW(printer, name);
            entry->added = 0;
            continue;
        }
        FORM_INFO_1W form = {};
        form.pName = name;
        form.Size.cx = (LONG)entry->readWidth * 100;
        form.Size.cy = (LONG)entry->readHeight * 100;
        form.ImageableArea.right = form.Size.cx;
        form.ImageableArea.bottom = form.Size.cy;
        SetFormW(printer, name, 1, (LPBYTE)&form);
    }
}

// Writes a slot's sizes or name into a device block; 1 or 0.
INT PutSlot(DeviceSettings *device, const UserFormEntry *entry, INT slot, INT sizes, INT names)
{
    ValueSlot value = {};
    if (sizes) {
        value.raw = entry->width;
        if (itm_SetValue((WORD)(ITEM_USER_PAPER_WIDTH + slot), nullptr, device, ITEM_TYPE_WORD, 2, &value) !=
            ITM_STATUS_OK)
            return 0;
        value.raw = entry->height;
        if (itm_SetValue((WORD)(ITEM_USER_PAPER_HEIGHT + slot), nullptr, device, ITEM_TYPE_WORD, 2, &value) !=
            ITM_STATUS_OK)
            return 0;
    }
    if (names) {
        WCHAR name[15] = {};
        lstrcpynW(name, entry->displayName, 15);
        value.pointer = name;
        if (itm_SetValue((WORD)(ITEM_USER_PAPER_NAME + slot), nullptr, device, ITEM_TYPE_STRING,
                         (DWORD)((lstrlenW(name) + 1) * sizeof(WCHAR)), &value) != ITM_STATUS_OK)
            return 0;
    }
    return 1;
}

// 1 when a slot's size or name differs from what the dialog opened with.
INT HasChanges(const UserFormEntry *first, DeviceSettings *opened)
{
    INT slot = 0;
    for (const UserFormEntry *entry = first; entry; entry = entry->next, ++slot) {
        if (entry->width != entry->readWidth || entry->height != entry->readHeight)
            return 1;
        WORD type = 0;
        DWORD size = 0;
        ValueSlot value = {};
        const WCHAR *name = itm_GetValue((WORD)(ITEM_USER_PAPER_NAME + slot), nullptr, opened, &type, &size, &value) ==
                                    ITM_STATUS_OK
                                ? (const WCHAR *)value.pointer
                                : nullptr;
        if (lstrcmpW(name ? name : TEXT(""), entry->displayName) != 0)
            return 1;
    }
    return 0;
}

} // namespace

// Stores the slots: the forms (with write permission), then sizes and names in
// one fresh load of the device settings and in the dialog's settings. 1 stored
// (or nothing to store), 0 not stored: forms and settings are as before.
static INT StoreSlots(HWND window, UserFormEntry *first)
{
    SheetState *sheet = pge_GetSheetState(window);
    DocumentSettings *document = nullptr;
    DeviceSettings *dialogDevice = nullptr;
    if (!sheet || !first || !pge_GetCurrentSettings(window, &document, &dialogDevice) || !dialogDevice)
        return 0;
    DocumentSettings *openedDocument = nullptr;
    DeviceSettings *opened = nullptr;
    pge_GetOriginalSettings(window, &openedDocument, &opened);
    if (!HasChanges(first, opened ? opened : dialogDevice))
        return 1;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!sheet->printerName || !OpenPrinterW(sheet->printerName, &printer, &access))
        return 0;
    INT sizes = first->writePermission == 1;
    INT refused = sizes ? SetForms(printer, first, DVP_FORM_SLOTS) : -1;
    // A form the spooler refuses stores nothing: the forms already set go back as they were at opening.
    if (refused > 0)
        RestoreForms(printer, first, refused);
    INT done = refused < 0;
    DeviceSettings *fresh = done ? (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings)) : nullptr;
    done = fresh && dmv_LoadDeviceSettings(printer, fresh, sheet->model);
    INT slot = 0;
    for (UserFormEntry *entry = first; done && entry; entry = entry->next, ++slot)
        done = PutSlot(fresh, entry, slot, sizes, 1);
    done = done && dmv_SaveDeviceSettings(printer, fresh, sheet->model, sheet->editable);
    if (!done && refused < 0 && sizes)
        RestoreForms(printer, first, DVP_FORM_SLOTS);
    slot = 0;
    for (UserFormEntry *entry = first; done && entry; entry = entry->next, ++slot)
        PutSlot(dialogDevice, entry, slot, sizes, 1);
    if (fresh)
        GlobalFree(fresh);
    ClosePrinter(printer);
    return done;
}

// OK: a focused length edit is committed first; then the slots are stored and
// the dialog ends, or a change that cannot be stored is said and the dialog stays.
static INT_PTR dvp_UserFormsOk(MessageContext *context)
{
    HWND window = pge_GetContextWindow(context);
    UserFormEntry *first = First(window);
    if (!first)
        return 1;
    HWND focus = GetFocus();
    for (INT axis = kAxisWidth; axis <= kAxisHeight; ++axis) {
        if (focus && focus == GetDlgItem(window, kEditIds[axis])) {
            INT slot = SelectedSlot(window);
            INT code = CommitFormLength(context, first, slot, axis);
            if (code != kStored) {
                RefuseLength(window, first, slot, axis, code);
                return 0;
            }
        }
    }
    if (!StoreSlots(window, first)) {
        ShowMessage(window, first, kStrNotStored, nullptr);
        return 0;
    }
    SheetState *sheet = pge_GetSheetState(window);
    dvp_FreeUserForms(&sheet->userForms);
    EndDialog(window, DVP_ID_FORM_OK);
    return 0;
}

// WM_INITDIALOG: the chain, the ranges, then the engine's kind-4 start. A
// chain that cannot be made ends the dialog as Cancel with a message.
static INT_PTR dvp_UserFormsInitDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    SheetState *sheet = pge_GetSheetState(window);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!sheet || !pge_GetCurrentSettings(window, &document, &device))
        return 0;
    dvp_FreeUserForms(&sheet->userForms);
    sheet->userForms = dvp_LoadUserForms(sheet, device);
    if (!sheet->userForms) {
        trc_Printf(TEXT("user forms: the twenty slots cannot be read"));
        uut_ResourceMessageBox(window, kStrCaption, nullptr, MB_ICONWARNING, kStrNoForms, nullptr);
        EndDialog(window, IDCANCEL);
        return 0;
    }
    dvp_ShowFormRanges(window, sheet->userForms);
    INT_PTR answer = pge_OnInitDialogActive(window, message, wParam, lParam, page, call);
    if (answer == 0 && sheet->userForms->writePermission == 0) {
        static const INT kSizeControls[] = {DVP_ID_FORM_WIDTH, DVP_ID_FORM_WIDTH_SPIN, DVP_ID_FORM_HEIGHT,
                                            DVP_ID_FORM_HEIGHT_SPIN};
        for (INT id : kSizeControls)
            EnableWindow(GetDlgItem(window, id), FALSE);
    }
    return answer;
}

INT_PTR CALLBACK dvp_UserFormsDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return dvp_RunSubDialog(window, message, wParam, lParam, DVP_PAGE_USER_FORMS, dvp_UserFormsInitDialog);
}

// ---- the rows ----

namespace {

UINT Notification(WPARAM wParam)
{
    return HIWORD(wParam);
}

} // namespace

INT_PTR dvp_FormListRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                               const void *)
{
    HWND window = pge_GetContextWindow(context);
    UserFormEntry *first = First(window);
    if (!first)
        return 1;
    if (message == WM_INITDIALOG) {
        static const INT kTabStops[] = {70, 120};
        SendDlgItemMessageW(window, DVP_ID_FORM_LIST, LB_SETTABSTOPS, 2, (LPARAM)kTabStops);
        dvp_FillFormList(window, first, 0);
        return 0;
    }
    if (message != WM_COMMAND || Notification(wParam) != LBN_SELCHANGE)
        return 1;
    HWND list = GetDlgItem(window, DVP_ID_FORM_LIST);
    LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    dvp_ShowFormSlot(window, first, SelectedSlot(window));
    SendMessageW(list, LB_SETTOPINDEX, (WPARAM)top, 0);
    return 0;
}

// The width and height edits: their limit and slot 0 at start, the commit on leaving.
static INT_PTR FormLengthRow(MessageContext *context, UINT message, WPARAM wParam, INT axis)
{
    HWND window = pge_GetContextWindow(context);
    UserFormEntry *first = First(window);
    if (!first)
        return 1;
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(window, kEditIds[axis], EM_LIMITTEXT, 20, 0);
        ShowFormLength(window, first, 0, axis);
        return 0;
    }
    if (message == WM_COMMAND && Notification(wParam) == EN_KILLFOCUS)
        return dvp_FormLengthKillFocus(context, axis);
    return 1;
}

INT_PTR dvp_FormWidthRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                                const void *)
{
    return FormLengthRow(context, message, wParam, kAxisWidth);
}

INT_PTR dvp_FormHeightRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                                 const void *)
{
    return FormLengthRow(context, message, wParam, kAxisHeight);
}

INT_PTR dvp_FormSpinRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *row,
                               const void *)
{
    HWND window = pge_GetContextWindow(context);
    if (message == WM_INITDIALOG) {
        // Positions count up from 0, so that a step up always raises the position.
        SendDlgItemMessageW(window, (INT)row->controlId, UDM_SETRANGE32, 0, 0x7FFF);
        SendDlgItemMessageW(window, (INT)row->controlId, UDM_SETPOS, 0, 0);
        return 0;
    }
    if (message != WM_VSCROLL)
        return 1;
    return dvp_FormSpinStep(context, row->controlId == DVP_ID_FORM_WIDTH_SPIN ? kAxisWidth : kAxisHeight, wParam);
}

INT_PTR dvp_FormUnitRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *row,
                               const void *)
{
    HWND window = pge_GetContextWindow(context);
    UserFormEntry *first = First(window);
    if (!first)
        return 1;
    if (message == WM_INITDIALOG) {
        CheckRadioButton(window, DVP_ID_FORM_MM, DVP_ID_FORM_INCH,
                         first->unit == PGE_UNIT_INCH ? DVP_ID_FORM_INCH : DVP_ID_FORM_MM);
        return 0;
    }
    if (message != WM_COMMAND || Notification(wParam) != BN_CLICKED)
        return 1;
    first->unit = row->controlId == DVP_ID_FORM_INCH ? PGE_UNIT_INCH : PGE_UNIT_MM;
    CheckRadioButton(window, DVP_ID_FORM_MM, DVP_ID_FORM_INCH, (INT)row->controlId);
    dvp_ShowFormRanges(window, first);
    INT slot = SelectedSlot(window);
    dvp_ShowFormWidth(window, first, slot);
    dvp_ShowFormHeight(window, first, slot);
    return 0;
}

INT_PTR dvp_FormNameCheckRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM,
                                    const ControlRow *, const void *)
{
    if (message != WM_COMMAND || Notification(wParam) != BN_CLICKED)
        return 1;
    return dvp_FormNameChecked(pge_GetContextWindow(context));
}

INT_PTR dvp_FormNameRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *row,
                               const void *)
{
    HWND window = pge_GetContextWindow(context);
    if (row->controlId != DVP_ID_FORM_NAME)
        return 0;
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(window, DVP_ID_FORM_NAME, EM_LIMITTEXT, DVP_FORM_NAME_BYTES, 0);
        UserFormEntry *first = First(window);
        if (first)
            dvp_ShowFormName(window, first);
        return 0;
    }
    if (message == WM_COMMAND && Notification(wParam) == EN_CHANGE)
        return dvp_FormNameChanged(window);
    return 1;
}

INT_PTR dvp_ResetUserFormsHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                                  const void *)
{
    if (message != WM_COMMAND || Notification(wParam) != BN_CLICKED)
        return 1;
    return dvp_ResetUserForms(pge_GetContextWindow(context));
}

INT_PTR dvp_SaveUserForms(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                          const void *)
{
    if (message != WM_COMMAND || Notification(wParam) != BN_CLICKED)
        return 1;
    return dvp_UserFormsOk(context);
}

INT_PTR dvp_CancelUserFormsHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *row,
                                   const void *)
{
    return dvp_CloseSubDialog(context, message, wParam, row);
}

namespace {

const TextSpec kNoText = {PGE_TEXT_MODE_STATE, PGE_NONE, {0, 0}};
// The list, OK and Cancel stay usable on a read-only sheet: the user may look.
const RowFlags kKeep = PGE_ROW_KEEP_READONLY;

const ControlRow kFormRows[] = {
    {DVP_ID_FORM_LIST, 0, nullptr, PGE_KIND_LIST, dvp_FormListRowHandler, nullptr, PGE_NONE, PGE_NONE, &kKeep},
    {DVP_ID_FORM_WIDTH, 0, nullptr, PGE_KIND_EDIT, dvp_FormWidthRowHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {DVP_ID_FORM_WIDTH_SPIN, 0, nullptr, PGE_KIND_UPDOWN, dvp_FormSpinRowHandler, nullptr, PGE_NONE, PGE_NONE,
     nullptr},
    {DVP_ID_FORM_HEIGHT, 0, nullptr, PGE_KIND_EDIT, dvp_FormHeightRowHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {DVP_ID_FORM_HEIGHT_SPIN, 0, nullptr, PGE_KIND_UPDOWN, dvp_FormSpinRowHandler, nullptr, PGE_NONE, PGE_NONE,
     nullptr},
    {DVP_ID_FORM_MM, 0, nullptr, PGE_KIND_RADIO, dvp_FormUnitRowHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {DVP_ID_FORM_INCH, 0, nullptr, PGE_KIND_RADIO, dvp_FormUnitRowHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {DVP_ID_FORM_NAME_CHECK, 0, nullptr, PGE_KIND_CHECK, dvp_FormNameCheckRowHandler, nullptr, PGE_NONE, PGE_NONE,
     nullptr},
    {DVP_ID_FORM_NAME_LABEL, 0, nullptr, PGE_KIND_TEXT, dvp_FormNameRowHandler, &kNoText, PGE_NONE, PGE_NONE,
     nullptr},
    {DVP_ID_FORM_NAME, 0, nullptr, PGE_KIND_EDIT, dvp_FormNameRowHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {DVP_ID_FORM_DEFAULTS, 0, nullptr, PGE_KIND_BUTTON, dvp_ResetUserFormsHandler, nullptr, PGE_NONE, PGE_NONE,
     nullptr},
    {DVP_ID_FORM_OK, 0, nullptr, PGE_KIND_BUTTON, dvp_SaveUserForms, nullptr, PGE_NONE, PGE_NONE, &kKeep},
    {DVP_ID_FORM_CANCEL, 0, nullptr, PGE_KIND_BUTTON, dvp_CancelUserFormsHandler, nullptr, PGE_NONE, PGE_NONE,
     &kKeep},
};

const INT kFormHelp[] = {DVP_ID_FORM_LIST, 9149, DVP_ID_FORM_WIDTH, 9150, DVP_ID_FORM_HEIGHT, 9151,
                         DVP_ID_FORM_MM, 9207, DVP_ID_FORM_INCH, 9208, DVP_ID_FORM_NAME_CHECK, 9152,
                         DVP_ID_FORM_NAME, 9153, 0, 0};

} // namespace

PageDescriptor dvp_UserFormsPage = {kFormRows, (WORD)(sizeof(kFormRows) / sizeof(kFormRows[0])), 4270, kFormHelp,
                                    nullptr, 0};

const SubDialogDescriptor dvp_UserFormsDialog = {DVP_TEMPLATE_USER_FORMS, dvp_UserFormsDlgProc, DVP_PAGE_USER_FORMS,
                                                 PGE_NONE, 0};
