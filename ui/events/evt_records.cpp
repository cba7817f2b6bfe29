// The job records of the document events: made at CREATEDCPRE, found by
// printer handle, freed at DELETEDC; every walk of the list happens inside its
// lock, which is never held across anything else.
#include "evt_docevent.h"

#include "trc.h"
#include "ui_sheet.h"

namespace {

// The module's own file as the Windows path buffer holds it.
const DWORD kModulePathUnits = 261;

} // namespace

JobRecord *evt_NewJobRecord(HANDLE printer)
{
    JobRecordList *list = ui_GetJobRecordList();
    if (!list->ready)
        return nullptr;
    auto *record = static_cast<JobRecord *>(GlobalAlloc(GPTR, sizeof(JobRecord)));
    if (!record)
        return nullptr;
    record->printer = printer;
    // The module stays loaded while device contexts exist.
    HMODULE self = itm_GetModuleHandle();
    WCHAR path[kModulePathUnits] = {};
    if (self && GetModuleFileNameW(self, path, kModulePathUnits))
        record->moduleRef = LoadLibraryW(path);
    EnterCriticalSection(&list->lock);
    record->next = list->head;
    list->head = record;
    LeaveCriticalSection(&list->lock);
    return record;
}

JobRecord *evt_FindJobRecord(HANDLE printer)
{
    JobRecordList *list = ui_GetJobRecordList();
    if (!list->ready)
        return nullptr;
    EnterCriticalSection(&list->lock);
    JobRecord *found = list->head;
    while (found && found->printer != printer)
        found = found->next;
    LeaveCriticalSection(&list->lock);
    return found;
}

INT evt_DeleteJobRecord(HANDLE printer)
{
    JobRecordList *list = ui_GetJobRecordList();
    if (!list->ready)
        return 1;
    EnterCriticalSection(&list->lock);
    JobRecord **link = &list->head;
    while (*link && (*link)->printer != printer)
        link = &(*link)->next;
    JobRecord *record = *link;
    if (record)
        *link = record->next;
    LeaveCriticalSection(&list->lock);
    if (!record)
        return 1;
    evt_FreeJobData(record);
    HMODULE ref = record->moduleRef;
    GlobalFree(record);
    if (ref)
        FreeLibrary(ref);
    return 1;
}

INT evt_FreeJobData(JobRecord *record)
{
    if (record && record->headerTable) {
        GlobalFree(record->headerTable);
        record->headerTable = nullptr;
    }
    return 1;
}

ULONGLONG evt_HeaderTableBytes(const HeaderStringTable *table)
{
    return PESC_HEADER_HEAD_BYTES + ULONGLONG{table->count} * (ULONGLONG{table->bound} + 8);
}
