// The message map, the handler tables of the three handler kinds, the lookup
// and dispatch every page procedure runs, and the slot handlers of control
// messages, measuring, painting, the page index query and context help.
#include "engine/pge_dispatch.h"

#include "engine/pge_sheets.h"
#include "engine/pge_values.h"

#include "controls/ctl.h"
#include "controls/ctl_list.h"
#include "uut.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstdlib>

namespace {

// Notification codes are negative numbers, and the map keeps them in a WORD. PSN_SETACTIVE is
// -200, which becomes 0xFF38 here.
constexpr WORD Code(INT code)
{
    return static_cast<WORD>(code & 0xFFFF);
}

}  // namespace

// The code column is compared for WM_NOTIFY only. The search stops at message 0, so WM_NULL cannot
// be mapped. A new row needs a matching table entry and larger row and slot limits.
const MessageMapRow MessageMap[PGE_MAP_ROWS + 1] = {
    {WM_COMMAND, 0, 0},
    {WM_INITDIALOG, 0, 1},
    {WM_NOTIFY, Code(PSN_SETACTIVE), 2},
    {WM_NOTIFY, Code(PSN_KILLACTIVE), 3},
    {WM_NOTIFY, Code(PSN_RESET), 4},
    {WM_NOTIFY, Code(PSN_APPLY), 5},
    {WM_NOTIFY, Code(PSN_HELP), 6},
    {WM_NOTIFY, Code(TCN_SELCHANGE), 7},
    {WM_VSCROLL, 0, 8},
    {WM_HSCROLL, 0, 9},
    {WM_HELP, 0, 10},
    {WM_CONTEXTMENU, 0, 11},
    {WM_MEASUREITEM, 0, 12},
    {WM_DRAWITEM, 0, 13},
    {WM_ERASEBKGND, 0, 14},
    {WM_VKEYTOITEM, 0, 15},
    {WM_QUERYNEWPALETTE, 0, 16},
    {WM_PALETTECHANGED, 0, 17},
    {WM_PAINT, 0, 18},
    {WM_MOUSEMOVE, 0, 19},
    {WM_DESTROY, 0, 20},
    {PGE_MSG_PAGE_INDEX, 0, 21},
    {PGE_MSG_CONTROL_A, 0, 22},
    {PGE_MSG_CONTROL_B, 0, 23},
    {PGE_MSG_SHOW_WARNINGS, 0, 24},
    {0, 0, 0},
};

// Slot 1 is the one that differs between the kinds; 7, 19, 20 and 25 have no handler.
#define PGE_TABLE(init)                                                                                          \
    {{pge_OnControlMessage, init, pge_OnSetActive, pge_OnKillActive, pge_OnReset, pge_OnApply,                   \
      pge_OnHelpMessage, nullptr, pge_OnControlMessage, pge_OnControlMessage, pge_OnHelpMessage,                 \
      pge_OnHelpMessage, pge_OnMeasureItem, pge_OnControlMessage, pge_OnEraseBackground, pge_OnControlMessage,   \
      pge_OnPaintBroadcast, pge_OnPaintBroadcast, pge_OnPaintBroadcast, nullptr, nullptr, pge_OnPageIndexQuery, \
      pge_OnControlMessage, pge_OnControlMessage, pge_OnShowWarnings, nullptr}}

// The position in the macro's list is the slot number from the map, so inserting an entry shifts
// the handlers after it. WM_MEASUREITEM maps to slot 12, which is pge_OnMeasureItem.
const HandlerTable PageHandlers = PGE_TABLE(pge_OnInitPage);
const HandlerTable DialogHandlers = PGE_TABLE(pge_OnInitDialog);
const HandlerTable ActiveDialogHandlers = PGE_TABLE(pge_OnInitDialogActive);
#undef PGE_TABLE

INT pge_LookupHandler(UINT message, WPARAM wParam, LPARAM lParam, WORD handlerKind, SlotHandler *handler,
                      WORD *slot)
{
    const HandlerTable *table = nullptr;
    switch (handlerKind) {
    case PGE_HANDLER_PAGE: table = &PageHandlers; break;
    case PGE_HANDLER_DIALOG: table = &DialogHandlers; break;
    case PGE_HANDLER_ACTIVATE: table = &ActiveDialogHandlers; break;
    default: return 0;
    }
    // The cast is harmless for other messages, because the header is read only when the message is
    // WM_NOTIFY.
    const NMHDR *header = reinterpret_cast<const NMHDR *>(lParam);
    for (const MessageMapRow *row = MessageMap; row->message; ++row) {
        if (row->message != message)
            continue;
        // A notification matches on the low 16 bits of its code; one without
        // a header matches no row.
        if (message == WM_NOTIFY && (!header || Code(static_cast<INT>(header->code)) != row->code))
            continue;
        // Both outputs are optional and written only on a match. PSN_SETACTIVE leads to slot 2 and
        // pge_OnSetActive. TCN_SELCHANGE leads to slot 7, so it counts as found although the
        // handler is null.
        if (handler)
            *handler = table->slots[row->slot];
        if (slot)
            *slot = row->slot;
        return 1;
    }
    return 0;
}

// Belongs between lookup and dispatch. The answer 1 means only that both slots are in range: with
// slot 5 and found 2 the handler stays as it was, yet the answer is 1.
INT pge_OverrideHandler(SlotHandler own, WORD slot, SlotHandler *handler, WORD found)
{
    if (slot > PGE_LAST_SLOT || found > PGE_LAST_SLOT)
        return 0;
    if (slot == found && handler)
        *handler = own;
    return 1;
}

INT_PTR pge_DispatchMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, WORD handlerKind,
                            SlotHandler handler)
{
    // Mapped slots without a handler end here, before a context is allocated.
    if (!handler)
        return 0;
    PageCall call = {nullptr, nullptr, 0, handlerKind};
    // A failed lookup may have left partial values, so both are reset. The handler still runs and
    // must cope with null rows and a count of 0.
    if (!pge_GetPageRows(window, page, &call.rows, &call.count)) {
        call.rows = nullptr;
        call.count = 0;
    }
    HWND owner = nullptr;
    // A property page is a child of its sheet, so its parent is the owner. The dialog kinds take
    // the owner recorded in the session, and it stays null when there is no session.
    if (handlerKind == PGE_HANDLER_PAGE) {
        owner = GetParent(window);
    } else if (SettingsSession *session = pge_GetWindowSession(window)) {
        owner = session->owner;
    }
    // Each message gets its own context, so a message sent from inside a handler cannot overwrite
    // the state of the outer one.
    auto *context = static_cast<MessageContext *>(calloc(1, sizeof(MessageContext)));
    if (!context)
        return 0;
    // The answer is not checked: a window without a session still reaches its handler, with null
    // model and settings in the context.
    pge_InitContext(context, window, owner, page, static_cast<INT>(message), handlerKind);
    call.context = context;
    INT_PTR answer = handler(window, message, wParam, lParam, page, &call);
    // Frees a list the handler left behind. It must come before the context is freed, since the
    // pointer is stored there.
    pge_FreeMemory(context->changedIds);
    free(context);
    return answer;
}

INT_PTR pge_RunPageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, WORD handlerKind)
{
    SlotHandler handler = nullptr;
    WORD slot = 0;
    // An unmapped message answers 0, which tells the dialog manager to do its default processing.
    if (!pge_LookupHandler(message, wParam, lParam, handlerKind, &handler, &slot))
        return 0;
    return pge_DispatchMessage(window, message, wParam, lParam, page, handlerKind, handler);
}

// ---- control messages ----

namespace {

// The row a control message is for: by control id, or for the scroll
// messages and WM_VKEYTOITEM by the control window in lParam.
const ControlRow *FindMessageRow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page,
                                 const PageCall *call)
{
    switch (message) {
    case WM_COMMAND:
        // The high word of wParam carries the notification code, so only the low word is the id:
        // 0x000103E9 is control 1001 with code 1.
        return pge_FindRowByControlId(window, page, LOWORD(wParam));
    case WM_DRAWITEM:
    case PGE_MSG_CONTROL_A:
    case PGE_MSG_CONTROL_B:
        return pge_FindRowByControlId(window, page, static_cast<DWORD>(wParam));
    default: break;
    }
    // The scroll bars of the window itself send a null lParam, and such a message belongs to no
    // row.
    HWND control = reinterpret_cast<HWND>(lParam);
    if (!control)
        return nullptr;
    // A row for the page itself has no control window to compare, so it is left out before
    // GetDlgItem is asked.
    auto matches = [&](const ControlRow &row) {
        return row.controlId != PGE_PAGE_CONTROL && GetDlgItem(window, static_cast<INT>(row.controlId)) == control;
    };
    // The page's own rows are tried before the built-in buttons, so a page row wins when both
    // match.
    for (INT i = 0; call->rows && i < call->count; ++i)
        if (matches(call->rows[i]))
            return &call->rows[i];
    for (const ControlRow &row : BuiltinButtonRows)
        if (matches(row))
            return &row;
    return nullptr;
}

}  // namespace

INT_PTR pge_OnControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    switch (message) {
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_VKEYTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case PGE_MSG_CONTROL_A:
    case PGE_MSG_CONTROL_B: break;
    default: return 1;
    }
    if (!call)
        return 1;
    const ControlRow *row = FindMessageRow(window, message, wParam, lParam, page, call);
    if (!row)
        return 1;
    MessageContext *context = call->context;
    // The default is put into the context before the call, so that a row's own handler can pass on
    // to it with pge_GetDefaultHandler what it does not treat itself.
    RowHandler fallback = ctl_GetKindHandler(static_cast<WORD>(row->kind));
    pge_SetDefaultHandler(context, fallback);
    RowHandler handler = row->handler ? row->handler : fallback;
    INT_PTR answer = handler ? handler(context, message, wParam, lParam, row, row->kindData) : 0;
    // The refresh waits until the handler has returned and so works with the changes it made. The
    // changed ids must stay allocated until pge_RefreshPage is done with them.
    if (pge_GetRefreshFlag(context) == 1) {
        pge_RefreshPage(context, pge_GetChangedIds(context));
        // Freed here and cleared, so the dispatcher's own free finds nothing left.
        pge_FreeMemory(pge_GetChangedIds(context));
        pge_SetChangedIds(context, nullptr);
        // Clearing the flag marks the request as served.
        pge_SetRefreshFlag(context, 0);
    }
    // The default belongs to this row's kind and must not outlast the call.
    pge_SetDefaultHandler(context, nullptr);
    return answer;
}

// ---- other slots ----

INT_PTR pge_OnMeasureItem(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    if (message != WM_MEASUREITEM)
        return 1;
    auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
    if (!item)
        return 0;
    // Windows can send WM_MEASUREITEM before WM_INITDIALOG, so the height is found from the window
    // and control id alone, without the rows or the context.
    item->itemHeight = static_cast<UINT>(ctl_GetItemHeight(window, static_cast<INT>(item->CtlID)));
    return 0;
}

INT_PTR pge_OnPaintBroadcast(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    if (message != WM_PAINT && message != WM_QUERYNEWPALETTE && message != WM_PALETTECHANGED)
        return 1;
    if (!call)
        return 0;
    return pge_BroadcastToControls(call->context, message, wParam, lParam, call->rows, call->count, 0);
}

INT_PTR pge_OnPageIndexQuery(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    if (message != PGE_MSG_PAGE_INDEX)
        return 1;
    // The index travels through the pointer and not through the answer, which is 0 even when
    // lParam is null.
    if (INT *out = reinterpret_cast<INT *>(lParam))
        *out = page;
    return 0;
}

INT_PTR pge_OnHelpMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    // WM_NOTIFY carries many codes, so the code is tested again here; WM_HELP and WM_CONTEXTMENU
    // need no such test.
    if (message == WM_NOTIFY) {
        const NMHDR *header = reinterpret_cast<const NMHDR *>(lParam);
        if (!header || Code(static_cast<INT>(header->code)) != Code(PSN_HELP))
            return 1;
    } else if (message != WM_HELP && message != WM_CONTEXTMENU) {
        return 1;
    }
    return static_cast<INT_PTR>(pge_ShowContextHelp(window, message, wParam, lParam, page));
}
