// Length fields: the label that shows a length's range in the sheet's unit,
// the label that names the unit, and the millimetre and inch radio pair that
// switches the unit of the whole page.
#include "controls/ctl.h"

#include "engine/pge.h"
#include "engine/pge_values.h"

#include "utl.h"
#include "uut.h"
#include "uut_label.h"

#include <prsht.h>

namespace {

// Room of the unit's name, terminator included.
const INT kUnitNameChars = 33;

// The unit name string of a unit.
UINT UnitNameId(INT unit)
{
    // Any unit other than inches is named as millimetres.
    return unit == PGE_UNIT_INCH ? UUT_STR_UNIT_INCH : UUT_STR_UNIT_MM;
}

// A limit as the range text shows it: a new text (GlobalFree).
LPWSTR FormatLimit(WORD item, INT unit, INT value)
{
    INT decimals = 0;
    uut_GetItemDecimals(item, unit, &decimals);
    WCHAR *text = nullptr;
    if (!uut_FormatItemValue(&text, decimals, 1, ITEM_TYPE_LONG, &value))
        return nullptr;
    return text;
}

// Calls the row's kind default with the same message.
INT_PTR CallDefault(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                    const void *kindData)
{
    // A row without a kind default is answered with 0.
    RowHandler fallback = pge_GetDefaultHandler(context);
    return fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
}

}  // namespace

// Takes the limits in 0.1 mm and converts them only for inches. The text is null unless the whole
// string was formatted; the caller frees it.
INT ctl_FormatRangeText(HWND page, WORD item, INT minimum, INT maximum, INT unit, LPWSTR *text)
{
    if (!text)
        return 0;
    *text = nullptr;
    if (unit == PGE_UNIT_INCH) {
        minimum = uut_TenthMmToHundredthInch(minimum, item);
        maximum = uut_TenthMmToHundredthInch(maximum, item);
        INT options[2] = {0, 0};
        // For a custom paper size with the second unit option set, hundredths of an inch are
        // rounded to the nearest tenth: 827 gives 832 / 10 = 83, so 830, while 824 gives 820. The
        // division must come before the multiplication, as its lost remainder does the rounding.
        if (itm_IsCustomPaperSizeItem(item) && uut_GetUnitOptions(pge_GetSheetState(page), options) && options[1]) {
            minimum = (minimum + 5) / 10 * 10;
            maximum = (maximum + 5) / 10 * 10;
        }
    }
    WCHAR name[kUnitNameChars] = {0};
    LPWSTR low = FormatLimit(item, unit, minimum);
    LPWSTR high = FormatLimit(item, unit, maximum);
    INT done = 0;
    if (low && high && utl_LoadResourceString(UnitNameId(unit), name, kUnitNameChars) > 0) {
        // The order low, high, unit name is the order in which the range string takes its inserts.
        // Going through UINT_PTR widens the pointers to 64 bits without sign extension.
        const ULONGLONG arguments[] = {(ULONGLONG)(UINT_PTR)low, (ULONGLONG)(UINT_PTR)high, (ULONGLONG)(UINT_PTR)name};
        done = uut_LoadFormattedString(nullptr, text, 0, CTL_STR_RANGE, arguments);
    }
    if (low)
        GlobalFree(low);
    if (high)
        GlobalFree(high);
    return done;
}

INT ctl_SetUnitLabels(HWND page, INT unit, const INT *controlIds)
{
    WCHAR name[kUnitNameChars] = {0};
    if (!page || utl_LoadResourceString(UnitNameId(unit), name, kUnitNameChars) <= 0)
        return 0;
    // The list ends at an id of 0. A null list labels nothing and still answers 1.
    for (const INT *id = controlIds; id && *id; ++id)
        SetDlgItemTextW(page, *id, name);
    return 1;
}

INT_PTR ctl_RangeLabelHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    HWND page = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(page);
    DWORD controlId = 0;
    INT minimum = 0, maximum = 0;
    // The label is written only on a show pass with a known sheet, control and range. In all other
    // cases the text stays as it was, and the kind default still runs at the end.
    if (ctl_IsShowPass(message, lParam) && sheet && pge_GetControlId(row, &controlId) &&
        pge_GetNumericRange(context, row, &minimum, &maximum)) {
        WORD item = pge_GetCurrentItemId(page, row);
        INT shownMinimum = minimum, shownMaximum = maximum;
        // When the item cannot be converted, the limit itself is shown, whatever the call left in
        // the output.
        if (!uut_ConvertItemUnits(UUT_TO_SHOWN, item, 0, &minimum, &shownMinimum))
            shownMinimum = minimum;
        if (!uut_ConvertItemUnits(UUT_TO_SHOWN, item, 0, &maximum, &shownMaximum))
            shownMaximum = maximum;
        LPWSTR range = nullptr;
        WCHAR label[UUT_LABEL_CHARS] = {0};
        // The row and the label builder mark a missing mnemonic with different constants, so one
        // is translated to the other.
        INT mnemonic = row->labelMnemonicId == PGE_NONE ? UUT_NO_STRING : row->labelMnemonicId;
        // The label is built only once the range text exists, and set only when both steps
        // succeeded. The range is freed below even if the label fails.
        if (ctl_FormatRangeText(page, item, shownMinimum, shownMaximum, pge_GetMeasureSystem(sheet), &range) &&
            uut_BuildItemLabel(page, label, item, mnemonic, CTL_STR_RANGE_SUFFIX, range))
            SetDlgItemTextW(page, (INT)controlId, label);
        if (range)
            GlobalFree(range);
    }
    return CallDefault(context, message, wParam, lParam, row, kindData);
}

INT_PTR ctl_UnitLabelHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    HWND page = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(page);
    DWORD controlId = 0;
    if (ctl_IsShowPass(message, lParam) && sheet && pge_GetControlId(row, &controlId)) {
        // ctl_SetUnitLabels expects a list ended by 0, even for a single label.
        const INT ids[] = {(INT)controlId, 0};
        ctl_SetUnitLabels(page, pge_GetMeasureSystem(sheet), ids);
    }
    return CallDefault(context, message, wParam, lParam, row, kindData);
}

INT_PTR ctl_UnitRadioHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    // The default runs first here, unlike in the label handlers, so that it cannot overwrite the
    // radio marks set below.
    INT_PTR answer = CallDefault(context, message, wParam, lParam, row, kindData);
    const RadioSpec *radios = (const RadioSpec *)kindData;
    HWND page = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(page);
    // Without a sheet or a pair of buttons the answer is 1, not the default's; the default has
    // already seen the message.
    if (!sheet || !radios || radios->count < 2 || !radios->controlIds)
        return 1;
    INT millimetres = (INT)radios->controlIds[0];
    INT inches = (INT)radios->controlIds[1];
    if (ctl_IsShowPass(message, lParam)) {
        // CheckRadioButton takes the lowest and the highest id and clears the buttons between
        // them, but the spec may list the pair in either order. With millimetres 1010 and inches
        // 1005 the range is 1005 to 1010.
        INT first = millimetres < inches ? millimetres : inches;
        INT last = millimetres < inches ? inches : millimetres;
        CheckRadioButton(page, first, last, pge_GetMeasureSystem(sheet) == PGE_UNIT_INCH ? inches : millimetres);
    } else if (message == WM_COMMAND) {
        // The low word holds the id of the clicked control; any id but that of the inch button
        // selects millimetres. The unit must change before the refresh is asked for, so that the
        // lengths are shown again in the new unit.
        pge_SetUnit(sheet, LOWORD(wParam) == inches ? PGE_UNIT_INCH : PGE_UNIT_MM);
        pge_RequestRefresh(context, 1, nullptr, row);
    }
    return answer;
}
