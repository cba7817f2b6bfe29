// Per-control working records of the kind handlers: three lists of the
// session keyed by (control id, window) whose nodes hold ControlDataRecords.
#include "engine/pge.h"

#include "uut.h"

namespace {

// Going through UINT_PTR widens the handle without sign extension, so a 32-bit handle with its top
// bit set keeps the same key value.
ULONGLONG WindowKey(HWND window)
{
    return static_cast<ULONGLONG>(reinterpret_cast<UINT_PTR>(window));
}

// Null means either that there is no such slot or that the slot holds no list yet.
KeyedList *ListOf(INT list, HWND window)
{
    KeyedList **slot = pge_GetControlDataList(list, window);
    return slot ? *slot : nullptr;
}

} // namespace

// The session's list number 0, 1 or 2; null for other numbers or no session.
KeyedList **pge_GetControlDataList(INT list, HWND window)
{
    SettingsSession *session = pge_GetWindowSession(window);
    if (!session || list < 0 || list >= PGE_CONTROL_DATA_LISTS)
        return nullptr;
    // The address of the slot is handed out, so a caller can also create or replace the list.
    return &session->controlData[list];
}

// Answers 0 when added, 2 when the pair of id and window is already present, and -1 when the list
// or data is missing or an allocation fails.
INT pge_AddControlData(INT list, HWND window, INT controlId, HWND keyWindow, void *data)
{
    KeyedList *records = ListOf(list, window);
    if (!records || !data)
        return -1;
    // A duplicate keeps its old data pointer; the new one is not stored and remains the caller's.
    if (uut_KeyedListFind(records, static_cast<DWORD>(controlId), WindowKey(keyWindow)))
        return 2;
    ControlDataRecord *record = static_cast<ControlDataRecord *>(GlobalAlloc(GPTR, sizeof(ControlDataRecord)));
    if (!record)
        return -1;
    record->controlId = controlId;
    record->data = data;
    // A record that could not be linked is reachable from nowhere else, so it is freed here.
    if (!uut_KeyedListPush(records, static_cast<DWORD>(controlId), WindowKey(keyWindow), record)) {
        GlobalFree(record);
        return -1;
    }
    return 0;
}

void *pge_FindControlData(INT list, HWND window, INT controlId, HWND keyWindow)
{
    ControlDataRecord *record = static_cast<ControlDataRecord *>(
        uut_KeyedListFind(ListOf(list, window), static_cast<DWORD>(controlId), WindowKey(keyWindow)));
    // Adding refuses null data, so null here means no record was found.
    return record ? record->data : nullptr;
}

INT pge_RemoveControlData(INT list, HWND window, INT controlId, HWND keyWindow)
{
    KeyedList *records = ListOf(list, window);
    // The record is fetched before its node is removed, because the pointer is needed for the free
    // afterwards. Its data is not freed, so a caller that owns the data must look it up first.
    void *record = uut_KeyedListFind(records, static_cast<DWORD>(controlId), WindowKey(keyWindow));
    if (!record)
        return 0;
    uut_KeyedListRemove(records, static_cast<DWORD>(controlId), WindowKey(keyWindow));
    GlobalFree(record);
    return 1;
}
