// A sheet's context: the page engine's settings session over the printer's
// settings, with the SheetState that the sheet's pages share.
#include "ui_sheet.h"

#include "ddd_session.h"
#include "dmv.h"
#include "engine/pge.h"
#include "itm_behav.h"
#include "pages/dvp_pages.h"
#include "pages/fav.h"
#include "pages/pcq.h"
#include "pages/sum.h"
#include "sto.h"
#include "sto_tmp.h"
#include "utl.h"
#include "utl_text.h"

// A form's size in micrometres as tenths of a millimetre, rounded; -1 when
// the size does not fit 16 bits.
static LONG TenthsOfMillimetre(LONG micrometres)
{
    LONG tenths = (micrometres + 50) / 100;
    return tenths <= 0 || tenths > 0xFFFF ? -1 : tenths;
}

INT ui_ReadUserFormSize(HANDLE printer, WORD slot, WORD *width, WORD *height)
{
    if (!width || !height)
        return 0;
    *width = 2100;
    *height = 2970;
    WCHAR name[64];
    if (!printer || !utl_MakeUserDefinedName(slot, name, 64))
        return 0;
    BYTE buffer[sizeof(FORM_INFO_1W) + 2 * 64 * sizeof(WCHAR)];
    DWORD needed = 0;
    BYTE *form = buffer;
    BYTE *allocated = nullptr;
    BOOL read = GetFormW(printer, name, 1, form, sizeof buffer, &needed);
    if (!read && needed > sizeof buffer && (allocated = (BYTE *)GlobalAlloc(GPTR, needed)) != nullptr) {
        form = allocated;
        read = GetFormW(printer, name, 1, form, needed, &needed);
    }
    LONG cx = -1, cy = -1;
    if (read) {
        const FORM_INFO_1W *info = (const FORM_INFO_1W *)form;
        cx = TenthsOfMillimetre(info->Size.cx);
        cy = TenthsOfMillimetre(info->Size.cy);
    }
    if (allocated)
        GlobalFree(allocated);
    // A size that does not fit reads as an unreadable form, so that storing it back changes nothing.
    if (cx < 0 || cy < 0)
        return 0;
    *width = (WORD)cx;
    *height = (WORD)cy;
    return 1;
}

namespace {

// Writes a WORD setting of the device block; 1 or 0.
INT SetDeviceWord(DocumentSettings *document, DeviceSettings *device, WORD item, WORD value)
{
    ValueSlot slot = {};
    slot.raw = value;
    return itm_SetItemValue(item, document, device, -1, ITEM_TYPE_WORD, &slot);
}

// The twenty user-defined papers' sizes from their spooler forms into
// settings 5889 + i and 5909 + i; an unreadable form gives A4. 1 or 0.
INT LoadUserPaperSizes(HANDLE printer, DocumentSettings *document, DeviceSettings *device)
{
    for (WORD i = 0; i < ITEM_USER_PAPER_SLOTS; ++i) {
        WORD width = 2100;
        WORD height = 2970;
        ui_ReadUserFormSize(printer, i, &width, &height);
        if (!SetDeviceWord(document, device, (WORD)(ITEM_USER_PAPER_WIDTH + i), width) ||
            !SetDeviceWord(document, device, (WORD)(ITEM_USER_PAPER_HEIGHT + i), height))
            return 0;
    }
    return 1;
}

// A new copy of a text (GlobalFree), null for null or out of memory.
WCHAR *CopyText(LPCWSTR text)
{
    if (!text)
        return nullptr;
    size_t bytes = ((size_t)lstrlenW(text) + 1) * sizeof(WCHAR);
    WCHAR *copy = (WCHAR *)GlobalAlloc(GPTR, bytes);
    if (copy)
        CopyMemory(copy, text, bytes);
    return copy;
}

// Empties setting 374 of the settings.
void ClearJobFilePath(DocumentSettings *document, DeviceSettings *device)
{
    static WCHAR empty[1] = {0};
    ValueSlot slot = {};
    slot.pointer = empty;
    itm_SetItemValue(ITEM_JOB_SETTINGS_PATH, document, device, -1, ITEM_TYPE_STRING, &slot);
}

// The ExtendedSettings of a new sheet: from the per-job file that setting 374
// names, else from the store setting 439 names, else the model's defaults.
// A file that cannot be read, or is not one this module made, is forgotten.
INT LoadSheetExtended(HANDLE printer, ModelSession *model, DocumentSettings *document, DeviceSettings *device,
                      void **tmbData, DWORD *tmbLength)
{
    sto_PurgeTempFileLists();
    const WCHAR *path =
        (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(document, device, ITEM_JOB_SETTINGS_PATH, ITEM_TYPE_STRING);
    INT loaded = 0;
    if (path && path[0]) {
        // Only a file of this user's list that this module named is read; any
        // other path an application's DEVMODE carries is dropped.
        loaded = ui_IsOwnJobSettingsFile(model, path) &&
                 ui_LoadExtendedSettings(printer, model, path, UI_STORE_JOB_FILE, &document->extended, tmbData,
                                         tmbLength);
        if (!loaded)
            ClearJobFilePath(document, device);
    }
    if (!loaded) {
        BYTE choice = (BYTE)itm_GetTypedValue(document, device, ITEM_EXTENDED_IN_USER_STORE, ITEM_TYPE_BYTE);
        WORD store = choice == 1 ? UI_STORE_USER : UI_STORE_PRINTER_DATA;
        loaded = ui_LoadExtendedSettings(printer, model, nullptr, store, &document->extended, tmbData, tmbLength);
    }
    if (!loaded)
        loaded = sto_BuildDefaultExtendedBlock(printer, &document->extended);
    return loaded;
}

// Frees what a SheetState holds and the state itself.
void FreeSheetState(SheetState *sheet)
{
    if (!sheet)
        return;
    if (sheet->model)
        ddd_CloseSession(sheet->model);
    sheet->model = nullptr;
    pge_FreeMemory(sheet->printerName);
    pge_FreeMemory(sheet->pageHandles);
    pge_FreeMemory(sheet->machineSource);
    pge_FreePortName(sheet);
    ui_FreeWarningPair(&sheet->warnings);
    pge_FreeSnapshotChain(sheet);
    pcq_FreePrinterTips(sheet);
    sum_FreeIconRecord(sheet);
    dvp_FreeFontSubstState(&sheet->fontSubst);
    dvp_FreeUserForms(&sheet->userForms);
    pge_FreeTitleStrings(sheet);
    pge_FreeMemory(sheet->extraBlock);
    fav_FreeState(sheet);
    pge_FreePageCache(sheet->pageCache);
    GlobalFree(sheet);
}

} // namespace

SettingsSession *ui_CreateSheetContext(HANDLE printer, const DEVMODEW *input)
{
    ModelSession *model = ddd_OpenSession(printer);
    DocumentSettings *document = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    DeviceSettings *device = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    SheetState *sheet = nullptr;
    SettingsSession *session = nullptr;
    void *tmbData = nullptr;
    DWORD tmbLength = 0;
    PRINTER_INFO_2W *info = nullptr;
    WCHAR *source = nullptr;
    INT ok = model && document && device;
    if (ok) {
        DWORD size = DRIVER_DEVMODE_SIZE;
        INT converted = 0;
        ok = dmv_LoadDeviceSettings(printer, device, model);
        info = ok ? dmv_GetPrinterInfoWithSettings(printer, model, document, &size, &converted) : nullptr;
        // A printer that holds no DEVMODE of its own yet opens with the model's defaults.
        if (ok && !info && (info = (PRINTER_INFO_2W *)utl_GetPrinterAlloc(printer, 2)) != nullptr &&
            (info->pDevMode || !info->pPrinterName ||
             !itm_BuildDefaultSettings(model, document, nullptr, info->pPrinterName))) {
            GlobalFree(info);
            info = nullptr;
        }
        ok = ok && info && info->pPrinterName;
    }
    if (ok && input &&
        itm_CheckItemValue(model, ITEM_DM_SIZE, (DocumentSettings *)input, device, ITEM_OP_CHECK))
        ok = itm_MergeDevmode(model, document, input, (DWORD)input->dmSize + input->dmDriverExtra, device, printer,
                              ITEM_OP_CHECK) != 0;
    if (ok) {
        ui_RegisterModelForms(printer, model);
        ok = LoadUserPaperSizes(printer, document, device);
    }
    if (ok)
        ok = ddd_GetRegistryBasePath(model->mainFile, 0, &source) == DDD_OK && source;
    if (ok) {
        sto_SetTempFileKey(model);
        sheet = (SheetState *)GlobalAlloc(GPTR, sizeof(SheetState));
        ok = sheet != nullptr;
    }
    if (ok) {
        sheet->printerName = CopyText(info->pPrinterName);
        sheet->printer = printer;
        sheet->machineSource = source;
        source = nullptr;
        sheet->model = model;
        model = nullptr;
        sheet->currentPage = -1;
        pge_LoadPortName(sheet);
        ok = sheet->printerName && fav_CreateState(sheet);
    }
    if (ok)
        ok = LoadSheetExtended(printer, sheet->model, document, device, &tmbData, &tmbLength);
    if (ok && (BYTE)itm_GetTypedValue(document, device, ITEM_EXTENDED_IN_USER_STORE, ITEM_TYPE_BYTE) == 0) {
        UserSettingInfo *user = (UserSettingInfo *)GlobalAlloc(GPTR, sizeof(UserSettingInfo));
        if (user && sto_LoadUserSettings(printer, sheet->model, user, USER_MODE_PRINTER))
            dmv_ApplyUserSettings(printer, sheet->model, device, user, USER_MODE_PRINTER);
        pge_FreeMemory(user);
    }
    if (ok) {
        SettingsCopy start = {document, device, tmbLength, (BYTE *)tmbData};
        session = pge_CreateSession(nullptr, sheet, &start, nullptr);
        ok = session != nullptr;
    }
    if (!ok) {
        FreeSheetState(sheet);
        sheet = nullptr;
    }
    if (model)
        ddd_CloseSession(model);
    pge_FreeMemory(source);
    pge_FreeMemory(info);
    pge_FreeMemory(tmbData);
    pge_FreeMemory(document);
    pge_FreeMemory(device);
    return session;
}

void ui_DestroySheetContext(SettingsSession *session)
{
    if (!session)
        return;
    FreeSheetState(session->sheet);
    session->sheet = nullptr;
    pge_DestroySession(&session);
}
