// The defaults button of a tab: the page's settings set back to the model's
// defaults, then every other setting the constraints now reject set to its
// own default, the user asked to accept the further changes, and the
// settings as before the click whenever that fails or is cancelled.
#include "controls/ctl_button.h"

#include "engine/pge.h"
#include "engine/pge_values.h"

#include "cst_message.h"
#include "itm_behav.h"
#include "utl.h"

#include <cstring>
#include <vector>

namespace {

// Settings the defaults builder reports that are never reset here: the
// device's installed options.
const WORD kKeptFirst = 4098;
const WORD kKeptLast = 4639;

// cst_ShowChangedSettings' answers.
const WORD kListAccepted = 0;
const WORD kListCancelled = 8;

// A value read for a later comparison: numbers as they are, texts copied.
struct HeldValue {
    WORD type = 0;
    ValueSlot slot = {};
    std::vector<WCHAR> text;
};

bool ReadHeld(WORD item, DocumentSettings *document, DeviceSettings *device, HeldValue *held)
{
    DWORD size = 0;
    held->slot.raw = 0;
    if (itm_GetValue(item, document, device, &held->type, &size, &held->slot) != ITM_STATUS_OK)
        return false;
    if (held->type == ITEM_TYPE_STRING) {
        const WCHAR *text = (const WCHAR *)held->slot.pointer;
        held->text.assign(text ? text : TEXT(""), (text ? text + lstrlenW(text) : TEXT("")) + 1);
        held->slot.pointer = held->text.data();
    }
    return true;
}

bool SameHeld(const HeldValue &a, const HeldValue &b)
{
    return a.type == b.type && itm_CompareValues(a.type, &a.slot, &b.slot) == 0;
}

bool Holds(const WORD *ids, WORD item)
{
    for (const WORD *p = ids; p && *p; ++p)
        if (*p == item)
            return true;
    return false;
}

// A new zero-ended list (pge_FreeMemory) of the page's ids then the others; null when out of memory.
WORD *JoinIds(const WORD *pageIds, const std::vector<WORD> &others)
{
    size_t held = 0;
    while (pageIds && pageIds[held])
        ++held;
    auto *list = (WORD *)GlobalAlloc(GPTR, (held + others.size() + 1) * sizeof(WORD));
    if (!list)
        return nullptr;
    if (held)
        std::memcpy(list, pageIds, held * sizeof(WORD));
    for (size_t i = 0; i < others.size(); ++i)
        list[held + i] = others[i];
    return list;
}

// Runs the defaults builder until it finds nothing more to reject, each
// reported setting (the device's options left alone) set to its default;
// the settings whose value that changed go to changed. 1, 0 on a failure.
INT ResolveRejectedDefaults(HWND page, SheetState *sheet, ModelSession *model, DocumentSettings *document,
                            DeviceSettings *device, std::vector<WORD> *changed, INT *rounds)
{
    RejectedDefaultList *rejected = itm_AllocRejectedDefaults();
    if (!rejected)
        return 0;
    HMODULE resources = utl_GetResourceModule();
    WORD last = 0;
    INT ok = 1;
    for (;;) {
        WORD *items = nullptr;
        INT answer = itm_BuildDefaultsWithReport(resources, sheet->printer, model, document, device, &items, page,
                                                 rejected, &last);
        ++*rounds;
        if (answer == 1)
            break;
        if (answer != 2) {
            pge_FreeMemory(items);
            ok = 0;
            break;
        }
        for (const WORD *p = items; ok && p && *p; ++p) {
            WORD item = *p;
            if (item >= kKeptFirst && item <= kKeptLast)
                continue;
            HeldValue before, after;
            if (!ReadHeld(item, document, device, &before) || !itm_ApplyItemDefault(model, document, item, device) ||
                !ReadHeld(item, document, device, &after)) {
                ok = 0;
                break;
            }
            bool listed = false;
            for (WORD id : *changed)
                listed = listed || id == item;
            if (!SameHeld(before, after) && !listed)
                changed->push_back(item);
        }
        pge_FreeMemory(items);
        if (!ok)
            break;
    }
    GlobalFree(rejected);
    return ok;
}

}  // namespace

INT ctl_RestorePageDefaults(MessageContext *context, const ControlRow *row, INT *rounds)
{
    INT counted = 0;
    if (!rounds)
        rounds = &counted;
    *rounds = 0;
    pge_SetActionResult(context, 0);
    HWND page = pge_GetContextWindow(context);
    SettingsSession *session = pge_GetWindowSession(page);
    SheetState *sheet = session ? session->sheet : nullptr;
    ModelSession *model = pge_GetModelData(context);
    if (!page || !sheet || !model || !pge_IsSettingsCopyValid(&session->current))
        return 0;
    pge_ResetUnit(sheet);
    DocumentSettings *document = session->current.document;
    DeviceSettings *device = session->current.device;
    SettingsCopy backup = {};
    SettingsCopy defaulted = {};
    WORD *pageIds = nullptr;
    INT pageCount = 0;
    std::vector<WORD> changed;
    INT done = 0;
    // Every way out but the accepted ones copies the backup back.
    if (pge_AllocSettingsCopy(&backup) && pge_CopySettings(&backup, &session->current) &&
        pge_ResetPageToDefaults(context, document, device, &pageCount, &pageIds) &&
        pge_AllocSettingsCopy(&defaulted) && pge_CopySettings(&defaulted, &session->current) &&
        ResolveRejectedDefaults(page, sheet, model, document, device, &changed, rounds)) {
        // A page setting the builder moved is listed only when it now differs from the page's default.
        std::vector<WORD> kept;
        for (WORD item : changed) {
            HeldValue now, before;
            bool differs = !Holds(pageIds, item) ||
                           !ReadHeld(item, defaulted.document, defaulted.device, &before) ||
                           !ReadHeld(item, document, device, &now) || !SameHeld(before, now);
            if (differs)
                kept.push_back(item);
        }
        WORD answer = kListAccepted;
        if (!kept.empty())
            answer = cst_ShowChangedSettings(page, model, document, device, kept.data(), (WORD)kept.size());
        if (answer == kListAccepted) {
            pge_SetActionResult(context, CTL_RESULT_DONE);
            done = 1;
        } else if (answer == kListCancelled) {
            pge_CopySettings(&session->current, &backup);
            pge_SetActionResult(context, CTL_RESULT_CANCELLED);
            changed.clear();
            done = 1;
        }
    }
    if (!done && pge_IsSettingsCopyValid(&backup))
        pge_CopySettings(&session->current, &backup);
    // The page shows its settings again: the defaults and what they changed, or what it held before.
    if (done && pageCount > 0) {
        WORD *refresh = JoinIds(pageIds, changed);
        if (refresh)
            pge_RequestRefresh(context, 1, refresh, row);
    }
    pge_FreeMemory(pageIds);
    pge_FreeSettingsCopy(&defaulted);
    pge_FreeSettingsCopy(&backup);
    return done;
}

INT ctl_RecheckAllSettings(MessageContext *context, const ControlRow *row)
{
    return ctl_RestorePageDefaults(context, row, nullptr);
}
