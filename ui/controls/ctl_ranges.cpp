// The kinds that move a number along a range: scroll bars, trackbars and
// up-down controls with their buddy edit.
#include "controls/ctl.h"

#include "engine/pge.h"
#include "engine/pge_values.h"

#include "uut.h"

#include <commctrl.h>
#include <prsht.h>

namespace {

// The row's current value as a 32-bit number; 0 without a value record.
BOOL CurrentNumber(HWND page, const ControlRow *row, INT *number, const ValueRecord **record = nullptr)
{
    const ValueRecord *current = pge_GetCurrentValue(page, row);
    if (!current)
        return FALSE;
    *number = itm_ReadIntValue(current->type, &current->value);
    if (record)
        *record = current;
    return TRUE;
}

// A number converted between stored and shown units when the kind data asks
// for it; an item without a conversion keeps its number.
INT Converted(BOOL convert, INT direction, WORD item, INT value)
{
    INT out = value;
    if (convert && !uut_ConvertItemUnits(direction, item, 0, &value, &out))
        out = value;
    return out;
}

// Applies a new number of the row's current item in its own type.
INT ApplyNumber(MessageContext *context, const ControlRow *row, const ValueRecord *current, INT number)
{
    ValueSlot slot;
    ctl_PutNumber(current->type, number, &slot);
    return ctl_ApplyRowValue(context, row, &slot);
}

// The state of the row's value without showing it; 0 when it has none.
SHORT RowState(HWND page, const ControlRow *row)
{
    SHORT state = PGE_STATE_SELECTABLE;
    INT extra = 0;
    if (!pge_GetControlState(page, row, &state, &extra))
        return PGE_STATE_SELECTABLE;
    return state;
}

// The scroll bar's position of the current value.
void ShowScrollValue(MessageContext *context, const ControlRow *row, HWND control, INT minimum)
{
    HWND page = pge_GetContextWindow(context);
    INT value = 0;
    SHORT state = RowState(page, row);
    if (state == PGE_STATE_DISABLED || state == PGE_STATE_HIDDEN || !CurrentNumber(page, row, &value))
        return;
    // SBM_SETPOS is SetScrollPos(SB_CTL) sent to the bar itself.
    SendMessageW(control, SBM_SETPOS, (WPARAM)(minimum < 0 ? value - minimum : value), TRUE);
}

}  // namespace

INT_PTR ctl_ScrollBarHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    const ScrollSpec *scrollRange = (const ScrollSpec *)kindData;
    HWND page = pge_GetContextWindow(context);
    HWND control = ctl_GetRowControl(context, row);
    INT minimum = 0, maximum = 0;
    if (!control || !pge_GetNumericRange(context, row, &minimum, &maximum))
        return 0;
    if (ctl_IsShowPass(message, lParam)) {
        // A negative minimum: the bar runs from 0 and shows value - minimum.
        if (message == WM_NOTIFY)
            SendMessageW(control, SBM_SETRANGE, (WPARAM)(minimum < 0 ? 0 : minimum),
                         (LPARAM)(minimum < 0 ? maximum - minimum : maximum));
        ShowScrollValue(context, row, control, minimum);
        return 0;
    }
    if (message != WM_HSCROLL && message != WM_VSCROLL)
        return 0;
    const ValueRecord *current = nullptr;
    INT value = 0;
    if (!CurrentNumber(page, row, &value, &current) || current->item == 0xFFFF)
        return 0;
    BOOL top = !scrollRange || scrollRange->direction == 0;
    INT step = scrollRange ? scrollRange->pageStep : 0;
    switch (LOWORD(wParam)) {
    case SB_TOP: value = top ? maximum : minimum; break;
    case SB_BOTTOM: value = top ? minimum : maximum; break;
    case SB_LINEUP: value += top ? 1 : -1; break;
    case SB_LINEDOWN: value += top ? -1 : 1; break;
    case SB_PAGEUP: value += top ? step : -step; break;
    case SB_PAGEDOWN: value += top ? -step : step; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: value = (INT)HIWORD(wParam) + (minimum < 0 ? minimum : 0); break;
    default: return 0;
    }
    if (value < minimum)
        value = minimum;
    if (value > maximum)
        value = maximum;
    ApplyNumber(context, row, current, value);
    return 0;
}

namespace {

// The trackbar's position of the current value, unless its state disables or hides it.
void ShowTrackbarValue(MessageContext *context, const ControlRow *row, const TrackbarSpec *track, HWND control)
{
    HWND page = pge_GetContextWindow(context);
    const ValueRecord *current = nullptr;
    INT value = 0;
    if (!CurrentNumber(page, row, &value, &current))
        return;
    value = Converted(track && track->convert, UUT_TO_SHOWN, current->item, value);
    SHORT state = PGE_STATE_SELECTABLE;
    if (ctl_UpdateControlState(page, row, &state) && (state == PGE_STATE_DISABLED || state == PGE_STATE_HIDDEN))
        return;
    SendMessageW(control, TBM_SETPOS, TRUE, value);
}

}  // namespace

INT_PTR ctl_TrackbarHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData)
{
    const TrackbarSpec *track = (const TrackbarSpec *)kindData;
    HWND page = pge_GetContextWindow(context);
    HWND control = ctl_GetRowControl(context, row);
    if (!control)
        return 0;
    BOOL convert = track && track->convert;
    if (ctl_IsShowPass(message, lParam)) {
        INT minimum = 0, maximum = 0;
        WORD item = pge_GetCurrentItemId(page, row);
        if (message == WM_NOTIFY && pge_GetNumericRange(context, row, &minimum, &maximum)) {
            minimum = Converted(convert, UUT_TO_SHOWN, item, minimum);
            maximum = Converted(convert, UUT_TO_SHOWN, item, maximum);
            SendMessageW(control, TBM_SETRANGE, TRUE, MAKELONG((WORD)minimum, (WORD)maximum));
            if (track) {
                SendMessageW(control, TBM_SETPAGESIZE, 0, track->pageSize);
                if (track->tickFrequency)
                    SendMessageW(control, TBM_SETTICFREQ, track->tickFrequency, 0);
            }
        }
        ShowTrackbarValue(context, row, track, control);
        return 0;
    }
    if (message != WM_HSCROLL && message != WM_VSCROLL)
        return 0;
    switch (LOWORD(wParam)) {
    case TB_LINEUP:
    case TB_LINEDOWN:
    case TB_THUMBTRACK:
    case TB_ENDTRACK: break;
    default: return 1;
    }
    const ValueRecord *current = pge_GetCurrentValue(page, row);
    if (!current)
        return 0;
    INT position = (INT)SendMessageW(control, TBM_GETPOS, 0, 0);
    INT answer = ApplyNumber(context, row, current, Converted(convert, UUT_TO_STORED, current->item, position));
    if (answer == PGE_CHOICE_REFUSED)
        ShowTrackbarValue(context, row, track, control);
    return 0;
}

namespace {

// The buddy edit of an up-down row with its EditSpec (may be null).
const ControlRow *BuddyRow(MessageContext *context, const ControlRow *row, const EditSpec **editing)
{
    const ControlRow *buddy = pge_FindPartnerRow(context, pge_GetContextWindow(context), row, PGE_KIND_EDIT);
    const EditSpec *const *data = buddy ? (const EditSpec *const *)buddy->kindData : nullptr;
    *editing = data ? *data : nullptr;
    return buddy;
}

// 1 when the buddy is a length edit and the sheet shows inches.
BOOL InInches(HWND page, const EditSpec *editing)
{
    SheetState *sheet = pge_GetSheetState(page);
    return editing && (editing->flags & UUT_EDIT_LENGTH) && sheet && pge_GetMeasureSystem(sheet) == PGE_UNIT_INCH;
}

// The up-down's range and position of the current value (in shown units).
void ShowSpinValue(MessageContext *context, const ControlRow *row, const SpinSpec *spin, HWND control,
                   BOOL withRange)
{
    HWND page = pge_GetContextWindow(context);
    BOOL convert = spin && spin->convert == 1;
    const ValueRecord *current = nullptr;
    INT value = 0;
    INT minimum = 0, maximum = 0;
    if (withRange && pge_GetNumericRange(context, row, &minimum, &maximum)) {
        WORD item = pge_GetCurrentItemId(page, row);
        minimum = Converted(convert, UUT_TO_SHOWN, item, minimum);
        maximum = Converted(convert, UUT_TO_SHOWN, item, maximum);
        SendMessageW(control, UDM_SETRANGE, 0, MAKELONG((WORD)maximum, (WORD)minimum));
    }
    if (CurrentNumber(page, row, &value, &current))
        SendMessageW(control, UDM_SETPOS, 0, MAKELONG((WORD)Converted(convert, UUT_TO_SHOWN, current->item, value), 0));
    ctl_UpdateControlState(page, row, nullptr);
}

}  // namespace

INT ctl_StepSpinValue(MessageContext *context, const ControlRow *row, const SpinSpec *spin, WPARAM wParam)
{
    HWND page = pge_GetContextWindow(context);
    HWND control = ctl_GetRowControl(context, row);
    const EditSpec *editSpec = nullptr;
    const ControlRow *buddy = BuddyRow(context, row, &editSpec);
    HWND edit = buddy ? GetDlgItem(page, (INT)buddy->controlId) : nullptr;
    const ValueRecord *current = nullptr;
    INT stored = 0, minimum = 0, maximum = 0;
    if (!control || !edit || !CurrentNumber(page, row, &stored, &current) ||
        !pge_GetNumericRange(context, row, &minimum, &maximum))
        return 0;
    if (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) {
        // The control has stepped its read-only buddy's text already: the stored value is shown again.
        ShowSpinValue(context, row, spin, control, FALSE);
        ctl_ShowEditValue(context, buddy, editSpec);
        return 0;
    }
    BOOL convert = spin && spin->convert == 1;
    BOOL inches = InInches(page, editSpec);
    INT cur = Converted(convert, UUT_TO_SHOWN, current->item, stored);
    INT position = (SHORT)HIWORD(wParam);
    if (position == cur) {
        ctl_ShowEditValue(context, buddy, editSpec);
        return 0;
    }
    ctl_SetEditStepping(page, buddy->controlId, 1);
    SetFocus(edit);
    INT base = inches ? uut_TenthMmToHundredthInch(cur, current->item) : cur;
    INT step = position - cur;
    if (GetWindowLongPtrW(control, GWL_STYLE) & UDS_SETBUDDYINT) {
        // Such a control stepped from the buddy's own number and wrote the result
        // into it: the position is the new value, not one more step over the text.
        base = position;
        step = 0;
    } else {
        INT typed = 0;
        if (editSpec && ctl_ReadEditValue(context, buddy, &typed, nullptr, editSpec, 1) == 0) {
            INT typedStored = Converted(convert, UUT_TO_STORED, current->item,
                                        inches ? uut_HundredthInchToTenthMm(typed) : typed);
            if (typedStored >= minimum && typedStored <= maximum)
                base = typed;
        }
    }
    INT next = base + step;
    if (inches)
        next = uut_HundredthInchToTenthMm(next);
    next = Converted(convert, UUT_TO_STORED, current->item, next);
    if (next < minimum)
        next = minimum;
    if (next > maximum)
        next = maximum;
    INT answer = ApplyNumber(context, row, current, next);
    if (answer != PGE_CHOICE_ACCEPTED) {
        ShowSpinValue(context, row, spin, control, FALSE);
        ctl_ShowEditValue(context, buddy, editSpec);
    }
    ctl_SetEditStepping(page, buddy->controlId, 0);
    return answer;
}

INT_PTR ctl_UpDownHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRow *row, const void *kindData)
{
    const SpinSpec *spin = (const SpinSpec *)kindData;
    HWND control = ctl_GetRowControl(context, row);
    if (!control)
        return 0;
    if (ctl_IsShowPass(message, lParam)) {
        ShowSpinValue(context, row, spin, control, message == WM_NOTIFY);
        return 0;
    }
    // A step reports its position with SB_THUMBPOSITION; the SB_ENDSCROLL after it steps nothing.
    if (message == WM_VSCROLL && LOWORD(wParam) == SB_THUMBPOSITION)
        ctl_StepSpinValue(context, row, spin, wParam);
    return 0;
}
