// The table of control kinds and their default handlers, and the showing of
// a control by the constraint state of its value.
#include "controls/ctl.h"

#include "engine/pge.h"

// Maps each kind of control to its default row handler, and shows, hides, enables or locks a
// control by the state of its value. ctl_GetKindHandler walks the table up to its null row.
// ctl_UpdateControlState fetches the state code and hands it to ctl_ApplyEditShowState for edits
// and to ctl_ApplyShowState for other kinds.
const ControlKindRow ControlKindTable[CTL_KIND_ROWS + 1] = {
    {PGE_KIND_COMBO, ctl_ComboHandler},
    {PGE_KIND_LIST, ctl_ListHandler},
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
    {0, nullptr},
};

RowHandler ctl_GetKindHandler(WORD kind)
{
    const ControlKindRow *row = ControlKindTable;
    // The closing row has a null handler, so an unknown kind returns null and the caller must test
    // for it.
    for (; row->handler; ++row)
        if ((WORD)(row->kind & 0xFFFF) == kind)
            break;
    return row->handler;
}

INT ctl_ApplyShowState(HWND control, SHORT state)
{
    if (!control)
        return 1;
    BOOL hidden = state == PGE_STATE_HIDDEN;
    BOOL disabled = hidden || state == PGE_STATE_DISABLED || state == PGE_STATE_LABEL_DISABLED;
    EnableWindow(control, !disabled);
    ShowWindow(control, hidden ? SW_HIDE : SW_SHOW);
    return 1;
}

INT ctl_ApplyEditShowState(HWND control, SHORT state)
{
    if (!control)
        return 1;
    BOOL hidden = state == PGE_STATE_HIDDEN;
    // PGE_STATE_LABEL_DISABLED is not tested here: an edit in that state stays enabled, where
    // ctl_ApplyShowState would disable the control.
    EnableWindow(control, !(hidden || state == PGE_STATE_DISABLED));
    ShowWindow(control, hidden ? SW_HIDE : SW_SHOW);
    // Sent for every state, so a field that leaves the read-only state accepts typing again. A
    // read-only field stays enabled, which lets its text be selected and copied.
    SendMessageW(control, EM_SETREADONLY, state == CTL_STATE_READ_ONLY, 0);
    return 1;
}

// On an answer of 0 the caller's state is left unchanged.
INT ctl_UpdateControlState(HWND page, const ControlRow *row, SHORT *state)
{
    DWORD controlId = 0;
    if (!page || !pge_GetControlId(row, &controlId))
        return 0;
    SHORT code = 0;
    INT extra = 0;
    if (!pge_GetControlState(page, row, &code, &extra))
        return 0;
    // The row may stand for the page window itself. A control that is absent gives null, which
    // both show functions accept, so the state is still reported.
    HWND control = controlId == PGE_PAGE_CONTROL ? page : GetDlgItem(page, (INT)controlId);
    if (row->kind == PGE_KIND_EDIT)
        ctl_ApplyEditShowState(control, code);
    else
        ctl_ApplyShowState(control, code);
    if (state)
        *state = code;
    return 1;
}

// ---- handlers being written ----
#define CTL_PENDING(name)                                                                                       \
    INT_PTR name(MessageContext *, UINT, WPARAM, LPARAM, const ControlRow *, const void *) { return 0; }
CTL_PENDING(ctl_RadioGroupHandler)
CTL_PENDING(ctl_PushButtonHandler)
CTL_PENDING(ctl_CheckBoxHandler)
CTL_PENDING(ctl_ScrollBarHandler)
CTL_PENDING(ctl_UpDownHandler)
CTL_PENDING(ctl_TextHandler)
CTL_PENDING(ctl_StaticTextHandler)
CTL_PENDING(ctl_TrackbarHandler)
CTL_PENDING(ctl_IconDisplayHandler)
CTL_PENDING(ctl_StateOnlyHandler)
