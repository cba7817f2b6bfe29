// The ten exports of the host module.
#include "dev.h"
#include "hml.h"
#include "pjl.h"
#include "pls.h"

#include <cstring>

// TRUE while a firmware download is allowed (the other exports are refused then).
static BOOL pyx_InFlashMode(HostContext *context)
{
    return __atomic_load_n(&context->flashMode, __ATOMIC_ACQUIRE) != 0;
}

// TRUE when the running system is of the Windows 9x family.
static INT pyx_IsWin9x()
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    return GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1 : 0;
}

// Makes a handle with its worker thread; the handle belongs to the caller until PYX_Close.
extern "C" __declspec(dllexport) BOOL WINAPI PYX_Open(LPVOID user, PYX_WRITE_PROC writeProc, PYX_READ_PROC readProc,
                                                      HANDLE *handle)
{
    if (!handle)
        return FALSE;
    HostContext *context = hst_NewContext(user, writeProc, readProc);
    if (!context) {
        hml_WriteLog(HML_LOG_PATH, "  PYX_Open: Memory allocation error.\n");
        return FALSE;
    }
    // Set before the worker starts, which reads it for its write chunks.
    context->win9x = pyx_IsWin9x();
    context->worker = CreateThread(NULL, 0, dev_WorkerThread, context, 0, NULL);
    if (!context->worker) {
        hst_FreeContext(context);
        hml_WriteLog(HML_LOG_PATH, "  PYX_Open: Create Thread error.\n");
        return FALSE;
    }
    *handle = (HANDLE)context;
    return TRUE;
}

// Stops the worker and frees the handle; TRUE only when every release succeeded.
extern "C" __declspec(dllexport) BOOL WINAPI PYX_Close(HANDLE handle)
{
    HostContext *context = (HostContext *)handle;
    if (!context) {
        hml_WriteLog(HML_LOG_PATH, "  PYX_Close: Illegal handle.\n");
        return FALSE;
    }
    __atomic_store_n(&context->run, 0, __ATOMIC_RELEASE);
    SetEvent(context->wakeEvent);
    WaitForSingleObject(context->worker, INFINITE);
    CloseHandle(context->worker);
    context->worker = NULL;
    return hst_FreeContext(context);
}

// Hands job-stream bytes to the parser; consumed tells how many it took.
extern "C" __declspec(dllexport) BOOL WINAPI PYX_Write(HANDLE handle, const BYTE *data, DWORD length,
                                                       LPDWORD consumed)
{
    HostContext *context = (HostContext *)handle;
    if (pyx_InFlashMode(context)) {
        hml_WriteLog(HML_LOG_PATH, "  PYX_Write: Flash Write Mode.\n");
        return FALSE;
    }
    if (consumed)
        *consumed = 0;
    if (!context->writeProc || !context->readProc || !data || !consumed) {
        hml_WriteLog(HML_LOG_PATH, "  PYX_Write: Parameter error.\n");
        return FALSE;
    }
    *consumed = pls_ParseStream(context, data, length);
    return TRUE;
}

// Copies queued PJL replies into the buffer; got 0 when none are queued.
extern "C" __declspec(dllexport) BOOL WINAPI PYX_Read(HANDLE handle, LPBYTE buffer, DWORD length, LPDWORD got)
{
    HostContext *context = (HostContext *)handle;
    if (pyx_InFlashMode(context)) {
        hml_WriteLog(HML_LOG_PATH, "  PYX_Read: Flash Write Mode.\n");
        return FALSE;
    }
    if (got)
        *got = 0;
    if (!context->readProc || !buffer || !got) {
        hml_WriteLog(HML_LOG_PATH, "  PYX_Read: Parameter error.\n");
        return FALSE;
    }
    *got = pjl_TakeReply(context, buffer, length);
    return TRUE;
}

// A status block by type, and its size.
struct PyxStatusBlock {
    DWORD type;
    size_t offset;
    DWORD size;
};
static const PyxStatusBlock kPyxStatusBlocks[] = {
    {0, offsetof(HostContext, sBlock), HST_SBLOCK_SIZE},
    {2, offsetof(HostContext, type2Block), HST_TYPE2_SIZE},
    {3, offsetof(HostContext, type3Block), HST_TYPE3_SIZE},
    {4, offsetof(HostContext, type4Block), HST_TYPE4_SIZE},
    {5, offsetof(HostContext, type5Block), HST_TYPE5_SIZE},
    {74, offsetof(HostContext, jBlock), HST_JBLOCK_SIZE},
    {129, offsetof(HostContext, x81Block), HST_X81_SIZE},
};

// Copies a device status block, asking the device for it first where needed.
extern "C" __declspec(dllexport) BOOL WINAPI PYX_GetPrinterStatus(HANDLE handle, DWORD type, LPBYTE buffer,
                                                                  DWORD length, LPDWORD got)
{
    HostContext *context = (HostContext *)handle;
    if (pyx_InFlashMode(context))
        return FALSE;
    if (!got || !buffer)
        return FALSE;
    *got = 0;
    const PyxStatusBlock *block = NULL;
    for (const PyxStatusBlock &row : kPyxStatusBlocks)
        if (row.type == type)
            block = &row;
    if (!block)
        return FALSE;
    DWORD n = block->size < length ? block->size : length;
    BOOL session = __atomic_load_n(&context->sessionOpen, __ATOMIC_ACQUIRE) != 0;
    if (type == 74) {
        if (!session)
            return FALSE;
    } else if (!(type == 0 && session)) {
        // Outside a session, or any block but 'S', comes from the device now.
        if (hst_PostCommand(context, HCMD_STATUS, NULL, type, 0) != HCMD_DONE)
            return FALSE;
    }
    EnterCriticalSection(&context->statusLock);
    // The device reported itself in use when the session was last opened.
    if (type != 74 && context->jBlock[2] != 0) {
        LeaveCriticalSection(&context->statusLock);
        return FALSE;
    }
    std::memcpy(buffer, (const BYTE *)context + block->offset, n);
    LeaveCriticalSection(&context->statusLock);
    *got = n;
    return TRUE;
}

// Asks the worker for an EEPROM command (0), write (1) or read (2).
extern "C" __declspec(dllexport) BOOL WINAPI PYX_EEPROMCommand(HANDLE handle, DWORD type, LPBYTE buffer,
                                                               DWORD address, DWORD count)
{
    HostContext *context = (HostContext *)handle;
    if (pyx_InFlashMode(context)) {
        hml_WriteLog(HML_LOG_PATH, "  PYX_EEPROMCommand: Flash Write Mode.\n");
        return FALSE;
    }
    static const DWORD kEepromCommands[] = {HCMD_EEPROM_COMMAND, HCMD_EEPROM_WRITE, HCMD_EEPROM_READ};
    if (type >= ARRAYSIZE(kEepromCommands))
        return FALSE;
    LPVOID param = type == 0 ? NULL : buffer;
    return hst_PostCommand(context, kEepromCommands[type], param, address, count) == HCMD_DONE;
}

// Asks the worker to cancel the job.
extern "C" __declspec(dllexport) BOOL WINAPI PYX_JobCancel(HANDLE handle)
{
    HostContext *context = (HostContext *)handle;
    if (pyx_InFlashMode(context)) {
        hml_WriteLog(HML_LOG_PATH, "  PYX_JobCancel: Flash Write Mode.\n");
        return FALSE;
    }
    __atomic_store_n(&context->cancel, 1, __ATOMIC_RELEASE);
    return TRUE;
}

// Enters flash mode 1 or 2 (mode 0 or 1), refused while a job is under way.
extern "C" __declspec(dllexport) BOOL WINAPI PYX_StartFlash(HANDLE handle, DWORD mode)
{
    HostContext *context = (HostContext *)handle;
    if (mode > 1)
        return FALSE;
    // Refused while the worker has a session open or a job is under way.
    return dev_EnterFlashMode(context, (LONG)(mode + 1));
}

// Downloads a firmware image on the caller's thread while flash mode is on.
extern "C" __declspec(dllexport) BOOL WINAPI PYX_WriteFlash(HANDLE handle, const BYTE *image, DWORD length,
                                                            DWORD unused)
{
    HostContext *context = (HostContext *)handle;
    if (!pyx_InFlashMode(context) || !image || length < 256)
        return FALSE;
    return dev_DownloadFlash(context, image, length) == 1;
}

// Leaves flash mode.
extern "C" __declspec(dllexport) BOOL WINAPI PYX_EndFlash(HANDLE handle)
{
    HostContext *context = (HostContext *)handle;
    if (!pyx_InFlashMode(context))
        return FALSE;
    __atomic_store_n(&context->flashMode, 0, __ATOMIC_RELEASE);
    return TRUE;
}
