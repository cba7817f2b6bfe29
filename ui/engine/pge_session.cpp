// Settings sessions: the three copies of a sheet's or sub-dialog's settings,
// the control data lists and bindings, and the window's way to its session.
#include "engine/pge.h"

#include "cst_message.h"
#include "uut.h"

#include <cstring>

namespace {

void *AllocZeroed(SIZE_T bytes)
{
    return GlobalAlloc(GPTR, bytes);
}

// The core asks for the unit options of a box's owner through this source:
// the owner's sheet answers them.
INT SheetUnitOptions(HWND owner, INT options[2])
{
    return uut_GetUnitOptions(pge_GetSheetState(owner), options);
}

// Registers the source once, when the first session is made.
void RegisterUnitOptionsSource()
{
    static bool registered = false;
    if (registered)
        return;
    cst_SetUnitOptionsSource(SheetUnitOptions);
    registered = true;
}

void FreeTmb(SettingsCopy *copy)
{
    if (copy->tmbData)
        GlobalFree(copy->tmbData);
    copy->tmbData = nullptr;
    copy->tmbLength = 0;
}

} // namespace

// Frees a block the core or the engine allocated when it is not null.
void pge_FreeMemory(void *block)
{
    if (block)
        GlobalFree(block);
}

// Zeroed document and device blocks, no TMBINFO; 1, or 0 with nothing kept.
INT pge_AllocSettingsCopy(SettingsCopy *copy)
{
    if (!copy)
        return 0;
    copy->document = static_cast<DocumentSettings *>(AllocZeroed(sizeof(DocumentSettings)));
    copy->device = static_cast<DeviceSettings *>(AllocZeroed(sizeof(DeviceSettings)));
    copy->tmbLength = 0;
    copy->tmbData = nullptr;
    if (copy->document && copy->device)
        return 1;
    pge_FreeSettingsCopy(copy);
    return 0;
}

// Both blocks copied; the target's TMBINFO replaced by a copy of the source's.
INT pge_CopySettings(SettingsCopy *target, const SettingsCopy *source)
{
    if (!pge_IsSettingsCopyValid(target) || !pge_IsSettingsCopyValid(source))
        return 0;
    if (target == source)
        return 1;
    memcpy(target->document, source->document, sizeof(DocumentSettings));
    memcpy(target->device, source->device, sizeof(DeviceSettings));
    FreeTmb(target);
    if (source->tmbData && source->tmbLength) {
        BYTE *data = static_cast<BYTE *>(AllocZeroed(source->tmbLength));
        if (!data)
            return 0;
        memcpy(data, source->tmbData, source->tmbLength);
        target->tmbData = data;
    }
    target->tmbLength = source->tmbData ? source->tmbLength : 0;
    return 1;
}

// Frees whatever the copy holds and clears it; 1.
INT pge_FreeSettingsCopy(SettingsCopy *copy)
{
    if (!copy)
        return 1;
    if (copy->document)
        GlobalFree(copy->document);
    if (copy->device)
        GlobalFree(copy->device);
    copy->document = nullptr;
    copy->device = nullptr;
    FreeTmb(copy);
    return 1;
}

// 1 when both blocks exist.
INT pge_IsSettingsCopyValid(const SettingsCopy *copy)
{
    return copy && copy->document && copy->device ? 1 : 0;
}

// The three copies; 1.
INT pge_FreeSettingsCopies(SettingsSession *session)
{
    if (!session)
        return 1;
    pge_FreeSettingsCopy(&session->current);
    pge_FreeSettingsCopy(&session->initial);
    pge_FreeSettingsCopy(&session->applied);
    return 1;
}

// A copy of start (and of applied) with its lists; null when anything fails,
// with every block made so far freed again.
SettingsSession *pge_CreateSession(HWND owner, SheetState *sheet, const SettingsCopy *start,
                                   const SettingsCopy *applied)
{
    if (!sheet || !pge_IsSettingsCopyValid(start))
        return nullptr;
    RegisterUnitOptionsSource();
    SettingsSession *session = static_cast<SettingsSession *>(AllocZeroed(sizeof(SettingsSession)));
    if (!session)
        return nullptr;
    session->sheet = sheet;
    session->owner = owner;
    bool ok = pge_AllocSettingsCopy(&session->current) && pge_CopySettings(&session->current, start) &&
              pge_AllocSettingsCopy(&session->initial) && pge_CopySettings(&session->initial, start);
    if (ok && pge_IsSettingsCopyValid(applied))
        ok = pge_AllocSettingsCopy(&session->applied) && pge_CopySettings(&session->applied, applied);
    for (INT i = 0; ok && i < PGE_CONTROL_DATA_LISTS; i++)
        ok = (session->controlData[i] = uut_NewKeyedList()) != nullptr;
    if (ok)
        ok = (session->bindingPair = static_cast<BindingPair *>(AllocZeroed(sizeof(BindingPair)))) != nullptr;
    if (ok)
        ok = (session->bindingPair->bindings = uut_NewKeyedList()) != nullptr &&
             (session->bindingPair->states = uut_NewKeyedList()) != nullptr;
    if (!ok)
        pge_DestroySession(&session);
    return session;
}

// Frees the copies, the empty lists, the binding pair and the session.
INT pge_DestroySession(SettingsSession **session)
{
    if (!session)
        return 0;
    SettingsSession *s = *session;
    if (!s)
        return 1;
    pge_FreeSettingsCopies(s);
    // Entries belong to the handlers and passes that added them; a list that
    // still holds some is left rather than freed under them.
    for (INT i = 0; i < PGE_CONTROL_DATA_LISTS; i++)
        if (uut_KeyedListCount(s->controlData[i]) == 0)
            uut_KeyedListFree(&s->controlData[i]);
    if (s->bindingPair) {
        if (uut_KeyedListCount(s->bindingPair->bindings) == 0)
            uut_KeyedListFree(&s->bindingPair->bindings);
        if (uut_KeyedListCount(s->bindingPair->states) == 0)
            uut_KeyedListFree(&s->bindingPair->states);
        GlobalFree(s->bindingPair);
    }
    GlobalFree(s);
    *session = nullptr;
    return 1;
}

// current := initial, or := applied when one was committed and initial is not asked for.
void pge_RestoreSettings(SettingsSession *session, INT initial)
{
    if (!session || !pge_IsSettingsCopyValid(&session->current))
        return;
    if (initial || !pge_IsSettingsCopyValid(&session->applied))
        pge_CopySettings(&session->current, &session->initial);
    else
        pge_CopySettings(&session->current, &session->applied);
}

// applied := current, the applied copy made first when there is none.
INT pge_CommitSettings(SettingsSession *session)
{
    return session ? pge_SetAppliedSettings(session, &session->current) : 0;
}

// applied := source, the applied copy made first when there is none.
INT pge_SetAppliedSettings(SettingsSession *session, const SettingsCopy *source)
{
    if (!session || !pge_IsSettingsCopyValid(source))
        return 0;
    if (!pge_IsSettingsCopyValid(&session->applied)) {
        pge_FreeSettingsCopy(&session->applied);
        if (!pge_AllocSettingsCopy(&session->applied))
            return 0;
    }
    return pge_CopySettings(&session->applied, source);
}

// The DWLP_USER slot of a page or dialog window.
SettingsSession *pge_GetWindowSession(HWND window)
{
    if (!window)
        return nullptr;
    return reinterpret_cast<SettingsSession *>(GetWindowLongPtrW(window, DWLP_USER));
}

// The session's SheetState; null without a session.
SheetState *pge_GetSheetState(HWND window)
{
    SettingsSession *session = pge_GetWindowSession(window);
    return session ? session->sheet : nullptr;
}

namespace {

INT CopyBlocks(const SettingsCopy *copy, DocumentSettings **document, DeviceSettings **device)
{
    if (!document || !device)
        return 0;
    *document = copy->document;
    *device = copy->device;
    return 1;
}

} // namespace

// The current copy's blocks.
INT pge_GetCurrentSettings(HWND window, DocumentSettings **document, DeviceSettings **device)
{
    SettingsSession *session = pge_GetWindowSession(window);
    return session ? CopyBlocks(&session->current, document, device) : 0;
}

// The initial copy's blocks.
INT pge_GetOriginalSettings(HWND window, DocumentSettings **document, DeviceSettings **device)
{
    SettingsSession *session = pge_GetWindowSession(window);
    return session ? CopyBlocks(&session->initial, document, device) : 0;
}

// The context's pair with the session's TMBINFO, which stays the session's.
INT pge_GetCurrentSettingsCopy(MessageContext *context, SettingsCopy *copy)
{
    if (!context || !copy)
        return 0;
    SettingsSession *session = pge_GetWindowSession(context->window);
    if (!session)
        return 0;
    copy->document = context->document;
    copy->device = context->device;
    copy->tmbLength = session->current.tmbLength;
    copy->tmbData = session->current.tmbData;
    return 1;
}
