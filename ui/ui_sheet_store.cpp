// Where a sheet's settings go when it closes: a document sheet's
// ExtendedSettings to a per-job file, printer data or the per-user key by who
// hosts it, a device sheet's DeviceSettings to printer data; the model's
// papers as spooler forms; the check of a per-job file named in a DEVMODE.
#include "ui_sheet.h"

#include "ddd.h"
#include "ddd_session.h"
#include "dmv.h"
#include "engine/pge.h"
#include "sto.h"
#include "sto_tmp.h"
#include "trc.h"
#include "utl.h"
#include "utl_stamp.h"
#include "utl_text.h"
#include "uut.h"

namespace {

// Caption and text of the box that says a closing sheet's settings were not saved.
const INT kCaptionString = 265;
const INT kSaveFailedString = 9910;

// Writes a text setting; 1 or 0.
INT SetText(DocumentSettings *document, DeviceSettings *device, WORD item, const WCHAR *text)
{
    ValueSlot slot = {};
    slot.pointer = (void *)text;
    return itm_SetItemValue(item, document, device, -1, ITEM_TYPE_STRING, &slot);
}

INT SetByte(DocumentSettings *document, DeviceSettings *device, WORD item, BYTE value)
{
    ValueSlot slot = {};
    slot.raw = value;
    return itm_SetItemValue(item, document, device, -1, ITEM_TYPE_BYTE, &slot);
}

// 1 when path starts with prefix, ASCII letters without case.
INT HasPrefix(LPCWSTR path, LPCWSTR prefix)
{
    for (; *prefix; ++path, ++prefix) {
        WCHAR a = *path >= 'a' && *path <= 'z' ? (WCHAR)(*path - 32) : *path;
        WCHAR b = *prefix >= 'a' && *prefix <= 'z' ? (WCHAR)(*prefix - 32) : *prefix;
        if (a != b)
            return 0;
    }
    return 1;
}

// The four folders a per-job file may be made in, in the order they are tried:
// 1 with folder n (0 to 3) in buffer, 0 when it cannot be read.
INT JobFileFolder(INT n, WCHAR buffer[MAX_PATH + 1])
{
    DWORD got = 0;
    switch (n) {
    case 0: got = GetTempPathW(MAX_PATH + 1, buffer); break;
    case 1: got = GetWindowsDirectoryW(buffer, MAX_PATH + 1); break;
    case 2: got = GetSystemDirectoryW(buffer, MAX_PATH + 1); break;
    case 3: got = GetCurrentDirectoryW(MAX_PATH + 1, buffer); break;
    default: return 0;
    }
    return got > 0 && got <= MAX_PATH;
}

// A new per-job file's name in the first folder where the system makes one,
// fitting setting 374; 1, or 0 when none can be made.
INT MakeJobFilePath(WCHAR path[MAX_PATH + 1])
{
    for (INT n = 0; n < 4; ++n) {
        WCHAR folder[MAX_PATH + 1];
        if (!JobFileFolder(n, folder))
            continue;
        if (GetTempFileNameW(folder, TEMP_FILE_NAME_PREFIX, 0, path) == 0)
            continue;
        if (lstrlenW(path) < (INT)UI_JOB_FILE_CHARS)
            return 1;
        // A name too long for the setting is of no use: the file goes again.
        DeleteFileW(path);
    }
    path[0] = 0;
    return 0;
}

// Tells the user that the settings of a closing sheet were not saved.
void ReportSaveFailure(HWND owner, WORD store)
{
    trc_Printf(TEXT("DrvDocumentPropertySheets: settings not saved (store %u)"), (UINT)store);
    uut_ResourceMessageBox(owner, kCaptionString, nullptr, MB_OK | MB_ICONWARNING, kSaveFailedString, nullptr);
}

} // namespace

INT ui_SaveExtendedSettings(HANDLE printer, ModelSession *model, LPCWSTR path, WORD store,
                            const ExtendedSettings *settings, const void *tmbData, DWORD tmbLength)
{
    if (!settings || (store == UI_STORE_JOB_FILE ? !path || !path[0] : !printer))
        return 0;
    return sto_SaveSettingsSections(printer, model, store == UI_STORE_JOB_FILE ? path : nullptr, store, nullptr, 0,
                                    settings, tmbLength ? tmbData : nullptr, tmbData ? tmbLength : 0);
}

INT ui_LoadExtendedSettings(HANDLE printer, ModelSession *model, LPCWSTR path, WORD store, ExtendedSettings *out,
                            void **tmbData, DWORD *tmbLength)
{
    if (tmbData)
        *tmbData = nullptr;
    if (tmbLength)
        *tmbLength = 0;
    if (!out || (store == UI_STORE_JOB_FILE ? !path || !path[0] : !printer))
        return 0;
    void *fax = nullptr;
    INT ok = sto_LoadSettingsSections(printer, model, store == UI_STORE_JOB_FILE ? path : nullptr, store, &fax, out,
                                      tmbData, tmbLength);
    if (fax)
        GlobalFree(fax);
    return ok;
}

INT ui_IsOwnJobSettingsFile(ModelSession *model, LPCWSTR path)
{
    if (!path || !path[0] || lstrlenW(path) >= (INT)UI_JOB_FILE_CHARS)
        return 0;
    // UNC paths, devices ("\\.\"), the pipe prefix and NT paths are never files of ours.
    if (HasPrefix(path, TEXT("\\\\")) || HasPrefix(path, TEXT("\\??\\")) || HasPrefix(path, TEXT("//")))
        return 0;
    for (LPCWSTR p = path; *p; ++p)
        if (*p == '/')
            return 0;
    // A full drive path only: "X:\".
    WCHAR drive = path[0] >= 'a' && path[0] <= 'z' ? (WCHAR)(path[0] - 32) : path[0];
    if (!(drive >= 'A' && drive <= 'Z') || path[1] != ':' || path[2] != '\\')
        return 0;
    INT inFolder = 0;
    for (INT n = 0; n < 4 && !inFolder; ++n) {
        WCHAR folder[MAX_PATH + 1];
        inFolder = JobFileFolder(n, folder) && sto_IsDriverTempFileIn(folder, path);
    }
    if (!inFolder)
        return 0;
    if (model)
        sto_SetTempFileKey(model);
    return sto_IsTempFileListed(path);
}

LONG ui_StoreDocumentSheet(SettingsSession *session, const DOCUMENTPROPERTYHEADER *header)
{
    if (!session || !session->sheet || !header || !header->pdmOut || !session->current.document)
        return -1;
    SheetState *sheet = session->sheet;
    DocumentSettings *document = session->current.document;
    DeviceSettings *device = session->current.device;
    CopyMemory(header->pdmOut, &document->devmode, DRIVER_DEVMODE_SIZE);
    PRINTER_INFO_2W *info = (PRINTER_INFO_2W *)utl_GetPrinterAlloc(sheet->printer, 2);
    if (!info || !info->pPrinterName) {
        pge_FreeMemory(info);
        return -1;
    }
    INT host = ui_DetectPreferencesHost(session->owner, info->pPrinterName, sheet->sheetMode);
    WORD store = UI_STORE_USER;
    WORD userMode = USER_MODE_KEEP_ACCOUNT;
    WCHAR path[MAX_PATH + 1] = {};
    HANDLE printer = nullptr;
    BOOL opened = FALSE;
    if (host == UI_HOST_APPLICATION) {
        opened = OpenPrinterW(info->pPrinterName, &printer, nullptr);
        const WCHAR *held =
            (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(document, device, ITEM_JOB_SETTINGS_PATH, ITEM_TYPE_STRING);
        if (held && held[0] && ui_IsOwnJobSettingsFile(sheet->model, held))
            lstrcpynW(path, held, MAX_PATH + 1);
        // No shared fallback file: without a name of its own the job's
        // settings go to the user's key instead.
        else if (!MakeJobFilePath(path))
            path[0] = 0;
        store = path[0] ? UI_STORE_JOB_FILE : UI_STORE_USER;
    } else if (host == UI_HOST_UNKNOWN) {
        PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        opened = OpenPrinterW(info->pPrinterName, &printer, &defaults);
        store = UI_STORE_PRINTER_DATA;
        userMode = USER_MODE_PRINTER;
    } else {
        opened = OpenPrinterW(info->pPrinterName, &printer, nullptr);
    }
    pge_FreeMemory(info);
    if (!opened)
        return -1;
    SetText(document, device, ITEM_JOB_SETTINGS_PATH, path);
    SetByte(document, device, ITEM_EXTENDED_IN_USER_STORE, store == UI_STORE_PRINTER_DATA ? 0 : 1);
    INT saved = ui_SaveExtendedSettings(printer, sheet->model, path, store, &document->extended,
                                        session->current.tmbData, session->current.tmbLength);
    if (saved && store == UI_STORE_JOB_FILE)
        sto_RegisterTempFile(session->owner, path, 2);
    UserSettingInfo *user = (UserSettingInfo *)GlobalAlloc(GPTR, sizeof(UserSettingInfo));
    INT userSaved = user && dmv_MakeUserSettings(printer, sheet->model, device, user) &&
                    sto_SaveUserSettings(printer, sheet->model, user, userMode);
    pge_FreeMemory(user);
    ClosePrinter(printer);
    CopyMemory(header->pdmOut, &document->devmode, DRIVER_DEVMODE_SIZE);
    // A failed save is the user's to know: the sheet's result is not OK.
    if (!saved || !userSaved) {
        ReportSaveFailure(session->owner, store);
        return -1;
    }
    return 1;
}

BOOL ui_ApplyDeviceSheet(SettingsSession *session)
{
    if (!session || !session->sheet || !session->current.device || !session->current.document)
        return FALSE;
    SheetState *sheet = session->sheet;
    DeviceSettings *device = session->current.device;
    PRINTER_INFO_2W *info = (PRINTER_INFO_2W *)utl_GetPrinterAlloc(sheet->printer, 2);
    if (!info) {
        ui_PublishDsCapabilities(sheet->printer, device);
        return TRUE;
    }
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    BOOL own = info->pPrinterName && OpenPrinterW(info->pPrinterName, &printer, &defaults);
    pge_FreeMemory(info);
    if (!own)
        printer = sheet->printer;
    DWORD size = 0;
    void *stored = nullptr;
    BOOL result = TRUE;
    if (sto_ReadChunkedData(printer, &size, CHUNK_PRINTER_DATA, 0, &stored, FALSE) && stored &&
        size >= sizeof(DeviceSettings) &&
        itm_GetTypedValue(session->current.document, (DeviceSettings *)stored, ITEM_DEVICE_CONFIG_STAMP,
                          ITEM_TYPE_WORD) >
            itm_GetTypedValue(session->current.document, device, ITEM_DEVICE_CONFIG_STAMP, ITEM_TYPE_WORD)) {
        trc_Printf(TEXT("DrvDevicePropertySheets: stored device settings of a newer driver kept"));
    } else {
        UserSettingInfo *user = (UserSettingInfo *)GlobalAlloc(GPTR, sizeof(UserSettingInfo));
        INT userSaved = user && dmv_MakeUserSettings(printer, sheet->model, device, user) &&
                        sto_SaveUserSettings(printer, sheet->model, user, USER_MODE_KEEP_USER);
        pge_FreeMemory(user);
        INT deviceSaved = dmv_SaveDeviceSettings(printer, device, sheet->model, sheet->editable);
        ui_PublishDsCapabilities(printer, device);
        // A failed store is reported, not passed off as applied; a read-only sheet stores nothing, which is no failure.
        result = userSaved && (deviceSaved || !sheet->editable) ? TRUE : FALSE;
    }
    pge_FreeMemory(stored);
    if (own)
        ClosePrinter(printer);
    return result;
}

INT ui_RegisterModelForms(HANDLE printer, ModelSession *model)
{
    if (!printer || !model || !model->mainFile)
        return 0;
    INT all = 1;
    WORD papers = ddd_GetRecordCount(model->mainFile, DDD_T_PAPER);
    for (WORD index = 1; index <= papers; ++index) {
        void *record = nullptr;
        if (ddd_LoadRecordByIndex(DDD_FULL, model->mainFile, model->linkedFile, DDD_T_PAPER, index, &record) !=
                DDD_OK ||
            !record)
            break;
        WORD paperId = ((const ModelRecord *)record)->id;
        INT user = itm_IsCustomPaperCode(paperId);
        WCHAR name[64] = {};
        if (user) {
            utl_MakeUserDefinedName((WORD)itm_CustomPaperIndex(paperId), name, 64);
        } else if (const WCHAR *own = ddd_GetRecordName(record)) {
            lstrcpynW(name, own, 64);
        }
        DWORD needed = 0;
        GetFormW(printer, name, 1, nullptr, 0, &needed);
        BOOL known = needed > 0 || !name[0];
        if (!known && !utl_IsBuiltinForm(printer, paperId)) {
            SizePair size = {};
            SizePair leftTop = {};
            SizePair rightBottom = {};
            ddd_GetPaperSize(record, &size);
            ddd_GetPaperMargins(record, &leftTop, &rightBottom);
            FORM_INFO_1W form = {};
            form.Flags = 0;
            form.pName = name;
            form.Size.cx = user ? 210000 : (LONG)size.cx * 100;
            form.Size.cy = user ? 297000 : (LONG)size.cy * 100;
            form.ImageableArea.left = (LONG)leftTop.cx * 100;
            form.ImageableArea.top = (LONG)rightBottom.cy * 100;
            form.ImageableArea.right = form.Size.cx - (LONG)rightBottom.cx * 100;
            form.ImageableArea.bottom = form.Size.cy - (LONG)leftTop.cy * 100;
            if (!AddFormW(printer, 1, (LPBYTE)&form))
                all = 0;
        }
        ddd_ReleaseRecord(record);
    }
    return all;
}
