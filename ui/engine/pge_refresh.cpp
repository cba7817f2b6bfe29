// The refresh of a page after a change, and the broadcast of a message to
// the handlers of every row.
#include "engine/pge_values.h"

#include "engine/pge_dispatch.h"

#include "controls/ctl.h"

#include <prsht.h>

// Hands the message to each row's handler (its own, else its kind's default).
INT pge_BroadcastToControls(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *rows, INT count, INT expected)
{
    if (!context || !rows)
        return expected;
    INT answer = expected;
    for (INT i = 0; i < count; ++i) {
        const ControlRow *row = &rows[i];
        RowHandler fallback = ctl_GetKindHandler(static_cast<WORD>(row->kind));
        pge_SetDefaultHandler(context, fallback);
        RowHandler handler = row->handler ? row->handler : fallback;
        if (!handler)
            continue;
        pge_SetMessage(context, static_cast<INT>(message));
        INT r = static_cast<INT>(handler(context, message, wParam, lParam, row, row->kindData));
        if (r == expected)
            continue;
        answer = r;
        if (message == PGE_MSG_VALIDATE)
            return r;
    }
    return answer;
}

// Tells the sheet that something changed, re-reads the page with the changed
// ids and lets every row show the new values.
INT pge_RefreshPage(MessageContext *context, const WORD *changed)
{
    HWND window = pge_GetContextWindow(context);
    if (!context || !window)
        return 0;
    pge_SetMessage(context, PGE_MSG_REFRESH);
    if (pge_GetHandlerKind(context) == PGE_HANDLER_PAGE)
        SendMessageW(pge_GetOwnerWindow(context), PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
    const ControlRow *rows = nullptr;
    INT count = 0;
    if (!pge_GetPageRows(window, pge_GetPageIndex(context), &rows, &count) || !rows)
        return 0;
    if (!pge_LoadPageValues(context, rows, count) || !pge_UpdateSelections(context, rows, count) ||
        !pge_ApplyConstraintsToPage(context, rows, count, PGE_PASS_REFRESH, changed) ||
        !pge_UpdateSelections(context, rows, count))
        return 0;
    pge_BroadcastToControls(context, PGE_MSG_REFRESH, 0, reinterpret_cast<LPARAM>(changed), rows, count, 0);
    pge_UpdateLabels(context, rows, count, 1);
    return 1;
}
