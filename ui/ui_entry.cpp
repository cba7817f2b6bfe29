// The module's entry: the paths of the module and its resource module, the
// job-record list of the document events and the settings-access library,
// made at process attach and released at detach.
#include "ui_sheet.h"

#include "itm.h"
#include "trc.h"

namespace {

JobRecordList g_jobRecords;

} // namespace

JobRecordList *ui_GetJobRecordList()
{
    return &g_jobRecords;
}

BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        trc_SetLogFileName(TRC_UI_LOG_FILE);
        WCHAR path[MAX_PATH] = {};
        GetModuleFileNameW(module, path, MAX_PATH);
        itm_InitModulePaths(module, path);
        trc_Enter(TEXT("DllInitialize_ATTACH"));
        if (!g_jobRecords.ready) {
            InitializeCriticalSection(&g_jobRecords.lock);
            g_jobRecords.head = nullptr;
            g_jobRecords.ready = 1;
        }
        itm_LoadSettingsLibrary(module);
        trc_Leave(TEXT("DllInitialize_ATTACH"));
    } else if (reason == DLL_PROCESS_DETACH) {
        trc_Enter(TEXT("DllInitialize_DETACH"));
        itm_ReleaseModule();
        itm_UnloadSettingsLibrary();
        if (g_jobRecords.ready) {
            DeleteCriticalSection(&g_jobRecords.lock);
            g_jobRecords.head = nullptr;
            g_jobRecords.ready = 0;
        }
        trc_Leave(TEXT("DllInitialize_DETACH"));
    }
    return TRUE;
}
