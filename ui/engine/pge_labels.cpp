// The labels of a page's rows, which follow the constraint states of the
// items the rows show, and the disabled look of a read-only sheet.
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"

#include "uut.h"
#include "uut_label.h"
#include "utl.h"

namespace {

// Label suffix strings: after a label, after a push button's label.
constexpr INT kLabelSuffix = 466;
constexpr INT kButtonSuffix = 477;
// Pseudo item whose label is cleared.
constexpr WORD kClearedLabelItem = 0x9032;

// Rows mark a missing mnemonic with PGE_NONE, while the label builders take UUT_NO_STRING for it,
// so the value is translated here.
INT MnemonicOf(const ControlRow *row)
{
    return row->labelMnemonicId == PGE_NONE ? UUT_NO_STRING : row->labelMnemonicId;
}

// The state the constraint engine gives a pseudo item as it stands.
SHORT CheckPseudoItem(MessageContext *context, HWND window, WORD item)
{
    SheetState *sheet = pge_GetSheetState(window);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    // The answer starts as selectable and changes only when the check returns CST_OK, so a missing
    // sheet, settings pair or result leaves the label usable. The result is freed on every path.
    ConstraintResult *result = cst_NewResult();
    SHORT code = PGE_STATE_SELECTABLE;
    if (result && sheet && pge_GetSettingsPair(context, &document, &device) &&
        cst_CheckChange(0, sheet->printer, pge_GetModelData(context), document, device, nullptr, item, 0, nullptr,
                        result, nullptr, 0) == CST_OK)
        code = result->code;
    cst_FreeResult(result);
    return code;
}

// Updates one row's label and its shown and enabled state.
void UpdateRowLabel(MessageContext *context, HWND window, const ControlRow *row, HWND label, INT refresh,
                    WCHAR *text)
{
    ValueRecord *value = pge_GetCurrentValue(window, row);
    WORD item = 0;
    // Without a current value there is no item to name, and the label keeps its text and state.
    if (!value || !pge_GetValueId(value, &item))
        return;
    SHORT state = PGE_STATE_SELECTABLE;
    INT extra = 0;
    OptionList *list = pge_GetCurrentOptionList(window, row);
    if (refresh) {
        if (row->itemCount == -1)
            return;
        // Only a row with a single item can skip the text. With several items the current one may
        // have changed, and the label must then take the new item's name.
        if (row->itemCount == 1 && !pge_IsIdChanged(context, item)) {
            // The text stays, but the label takes the state a change of another setting gave its item.
            if (list && pge_GetControlState(window, row, &state, &extra))
                pge_ShowLabel(label, row, pge_IsEditable(context), state);
            return;
        }
    }
    if (list && pge_GetControlState(window, row, &state, &extra)) {
        // On a refresh, a hidden item without a mnemonic keeps its old text; its state still
        // reaches pge_ShowLabel below.
        if (!(refresh && state == PGE_STATE_HIDDEN && row->labelMnemonicId == PGE_NONE)) {
            INT suffix = row->kind == PGE_KIND_CHECK ? UUT_NO_STRING : kLabelSuffix;
            const WCHAR *name = itm_GetOptionListName(list);
            if (name && uut_BuildLabelFromText(utl_ResourceModule(), text, name, MnemonicOf(row), suffix, nullptr))
                SetWindowTextW(label, text);
        }
    } else if (item == kClearedLabelItem) {
        SetWindowTextW(label, TEXT(""));
    } else if (item >= PGE_PSEUDO_ITEM && item < kClearedLabelItem) {
        // Pseudo items in this range are asked of the constraint engine directly. 0x9032 is taken
        // by the branch above, and a higher item keeps its text and goes on as selectable.
        state = CheckPseudoItem(context, window, item);
        if (state == PGE_STATE_HIDDEN)
            return;
        INT suffix = row->kind == PGE_KIND_BUTTON  ? kButtonSuffix
                     : row->kind == PGE_KIND_CHECK ? UUT_NO_STRING
                                                   : kLabelSuffix;
        if (uut_BuildItemLabel(window, text, item, MnemonicOf(row), suffix, nullptr))
            SetWindowTextW(label, text);
    }
    pge_ShowLabel(label, row, pge_IsEditable(context), state);
}

void Show(HWND window, BOOL shown, BOOL enabled)
{
    ShowWindow(window, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(window, enabled);
}

}  // namespace

INT pge_UpdateLabels(MessageContext *context, const ControlRow *rows, INT count, INT refresh)
{
    HWND window = pge_GetContextWindow(context);
    if (!window || !pge_GetSheetState(window))
        return 0;
    WCHAR text[UUT_LABEL_CHARS] = {};
    for (INT i = 0; rows && i < count; ++i) {
        const ControlRow *row = &rows[i];
        if (row->labelId == PGE_NONE)
            continue;
        HWND label = GetDlgItem(window, row->labelId);
        if (!label)
            continue;
        // One buffer serves all rows, so it is emptied to keep the previous row's text out of this
        // one.
        text[0] = 0;
        UpdateRowLabel(context, window, row, label, refresh, text);
    }
    return 1;
}

// On an editable sheet both disabled states show the label greyed, hidden hides and disables it,
// and any other state shows it enabled. On a read-only sheet the row's flags decide first.
void pge_ShowLabel(HWND label, const ControlRow *row, INT editable, SHORT state)
{
    if (!label || !row)
        return;
    BOOL hidden = state == PGE_STATE_HIDDEN;
    if (editable) {
        if (state == PGE_STATE_DISABLED || state == PGE_STATE_LABEL_DISABLED)
            Show(label, TRUE, FALSE);
        else
            Show(label, !hidden, !hidden);
        return;
    }
    if (row->flags) {
        RowFlags flags = *row->flags;
        if ((flags & PGE_ROW_KEEP_READONLY) || !(flags & PGE_ROW_LABEL_FOLLOWS))
            return;
        // The label copies the control's enabled state as it is now, so the control must be
        // updated before its label. A missing control gives a disabled label.
        HWND control = GetDlgItem(GetParent(label), static_cast<INT>(row->controlId));
        Show(label, !hidden, control && IsWindowEnabled(control));
        return;
    }
    Show(label, !hidden, FALSE);
}

// Goes through the built-in buttons, then the rows of the call, then the page's extra controls. A
// null call or a missing descriptor just skips its part.
void pge_ApplyReadOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    if (!window)
        return;
    auto apply = [window](const ControlRow &row) {
        if (row.controlId == PGE_PAGE_CONTROL)
            return;
        HWND control = GetDlgItem(window, static_cast<INT>(row.controlId));
        if (!control)
            return;
        // A row with flags is never disabled here. Of the built-in buttons only the defaults
        // button has none, so it is greyed while OK, cancel and help stay usable.
        if (row.flags) {
            if (*row.flags & PGE_ROW_KEEP_READONLY)
                EnableWindow(control, TRUE);
            return;
        }
        // A control that is already disabled is left alone, its visibility included.
        if (!IsWindowEnabled(control))
            return;
        EnableWindow(control, FALSE);
        SHORT state = PGE_STATE_SELECTABLE;
        INT extra = 0;
        if (pge_GetControlState(window, &row, &state, &extra) && state == PGE_STATE_HIDDEN)
            ShowWindow(control, SW_HIDE);
    };
    for (const ControlRow &row : BuiltinButtonRows)
        apply(row);
    for (INT i = 0; call && call->rows && i < call->count; ++i)
        apply(call->rows[i]);
    PageDescriptor *descriptor = pge_GetPageDescriptor(window, page);
    // The extra controls form a list of ids that must end with PGE_NONE.
    for (const INT *id = descriptor ? descriptor->extraControls : nullptr; id && *id != PGE_NONE; ++id) {
        HWND control = GetDlgItem(window, *id);
        if (control && IsWindowEnabled(control))
            Show(control, TRUE, FALSE);
    }
}
