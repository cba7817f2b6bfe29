// The context of one dispatched message: page and owner windows, the sheet's
// editable flag and model, the session's current settings, the refresh the
// handlers ask for and the push-button action in progress.
#include "engine/pge.h"

// Zeroed and filled from the window's sheet and session.
INT pge_InitContext(MessageContext *context, HWND window, HWND owner, INT page, INT message, WORD handlerKind)
{
    if (!context)
        return 0;
    *context = {};
    // The structure is zeroed before this, so an early return below leaves the remaining fields at
    // 0 or null.
    context->window = window;
    context->owner = owner;
    context->pageIndex = page;
    context->message = message;
    context->handlerKind = handlerKind;
    // The window, page and message are stored before the session is looked up. Without a session
    // the answer is 0, yet the context can still be used for them.
    SettingsSession *session = pge_GetWindowSession(window);
    if (!session)
        return 0;
    // A session without a sheet still succeeds, with editable at 0 and model at null.
    if (session->sheet) {
        context->editable = session->sheet->editable;
        context->model = session->sheet->model;
    }
    // These are the session's own pointers, so a handler that writes through them changes the
    // session's current settings.
    context->document = session->current.document;
    context->device = session->current.device;
    return 1;
}

HWND pge_GetContextWindow(const MessageContext *context)
{
    return context ? context->window : nullptr;
}

HWND pge_GetOwnerWindow(const MessageContext *context)
{
    return context ? context->owner : nullptr;
}

INT pge_GetMessage(const MessageContext *context)
{
    return context ? context->message : 0;
}

INT pge_SetMessage(MessageContext *context, INT message)
{
    if (!context)
        return 0;
    context->message = message;
    return 1;
}

INT pge_GetActionResult(const MessageContext *context)
{
    return context ? context->actionResult : 0;
}

INT pge_SetActionResult(MessageContext *context, INT result)
{
    if (!context)
        return 0;
    context->actionResult = result;
    return 1;
}

INT pge_GetActionKind(const MessageContext *context)
{
    // A null context gives -1, which differs from the 0 a freshly initialised context holds.
    return context ? context->actionKind : -1;
}

INT pge_SetActionKind(MessageContext *context, INT kind)
{
    if (!context)
        return 0;
    context->actionKind = kind;
    return 1;
}

INT pge_GetPageIndex(const MessageContext *context)
{
    return context ? context->pageIndex : -1;
}

WORD pge_GetHandlerKind(const MessageContext *context)
{
    return context ? context->handlerKind : 0;
}

INT pge_IsEditable(const MessageContext *context)
{
    return context ? context->editable : 0;
}

ModelSession *pge_GetModelData(const MessageContext *context)
{
    return context ? context->model : nullptr;
}

INT pge_GetSettingsPair(const MessageContext *context, DocumentSettings **document, DeviceSettings **device)
{
    // All three pointers are required, and neither output is written on failure. An answer of 1
    // does not promise non-null settings, because a context set up without a session holds two
    // nulls.
    if (!context || !document || !device)
        return 0;
    *document = context->document;
    *device = context->device;
    return 1;
}

DeviceSettings *pge_GetDeviceSettings(const MessageContext *context)
{
    return context ? context->device : nullptr;
}

INT pge_GetRefreshFlag(const MessageContext *context)
{
    return context ? context->refresh : 0;
}

INT pge_SetRefreshFlag(MessageContext *context, INT flag)
{
    if (!context)
        return 0;
    context->refresh = flag;
    return 1;
}

WORD *pge_GetChangedIds(const MessageContext *context)
{
    // This is the context's own list, not a copy. Whoever frees it must also clear the field, or
    // the dispatcher frees it again.
    return context ? context->changedIds : nullptr;
}

INT pge_SetChangedIds(MessageContext *context, WORD *ids)
{
    if (!context)
        return 0;
    // The earlier list is replaced without being freed, unlike in pge_RequestRefresh, so the
    // caller must already have dealt with it.
    context->changedIds = ids;
    return 1;
}

// 1 when the zero-ended changed-id list holds the id.
INT pge_IsIdChanged(const MessageContext *context, WORD item)
{
    // Id 0 ends the list, so it can never count as a member.
    if (!context || !context->changedIds || !item)
        return 0;
    // With the list 12, 40, 0, item 40 matches at the second step, while item 41 runs to the zero
    // and gives 0.
    for (const WORD *id = context->changedIds; *id; id++)
        if (*id == item)
            return 1;
    return 0;
}

RowHandler pge_GetDefaultHandler(const MessageContext *context)
{
    return context ? context->defaultHandler : nullptr;
}

INT pge_SetDefaultHandler(MessageContext *context, RowHandler handler)
{
    if (!context)
        return 0;
    context->defaultHandler = handler;
    return 1;
}

const ControlRow *pge_GetRefreshSource(const MessageContext *context)
{
    return context ? context->refreshSource : nullptr;
}

// The context owns the list it is given; a previous list that is another block is freed.
INT pge_RequestRefresh(MessageContext *context, INT flag, WORD *changedIds, const ControlRow *source)
{
    // With a null context the list is not taken over and stays with the caller.
    if (!context)
        return 0;
    // pge_OnControlMessage acts on the value 1 only, once the row's handler has returned.
    context->refresh = flag;
    // Handing in the list already held must not free it, since it is stored again below. Passing
    // null drops the old list.
    if (context->changedIds && context->changedIds != changedIds)
        pge_FreeMemory(context->changedIds);
    context->changedIds = changedIds;
    context->refreshSource = source;
    return 1;
}
