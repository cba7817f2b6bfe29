// The header-and-footer dialog's lock.
#include "pages/stp_annotation.h"

#include "engine/pge.h"

#include "itm.h"
#include "itm_ids.h"
#include "ui_sheet.h"
#include "uut.h"

INT stp_CanWriteMachineSettings(MessageContext *context)
{
    HWND page = context ? pge_GetContextWindow(context) : nullptr;
    SheetState *sheet = page ? pge_GetSheetState(page) : nullptr;
    if (!sheet)
        return -1;  // no sheet to ask: the lock fails open
    if ((sheet->restrictions & STP_RESTRICT_ANNOTATION) == 0)
        return 0;
    // The shell's printing-preferences window (host codes 2 to 4) skips the
    // administrator probe; every other host tries the machine-key write.
    SettingsSession *session = pge_GetWindowSession(page);
    HWND frame = session && session->owner ? session->owner : page;
    INT host = ui_DetectPreferencesHost(frame, sheet->printerName, sheet->sheetMode);
    bool shell = host >= UI_HOST_MODULE_TITLE && host <= UI_HOST_SYSTEM_TITLE;
    if (!shell && uut_TestAdminWrite())
        return -1;
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!pge_GetSettingsPair(context, &document, &device))
        return -1;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    if (itm_GetValue((WORD)ITEM_LOCK, document, device, &type, &size, &value) != ITM_STATUS_OK)
        return -1;
    return itm_ReadIntValue(type, &value) == 1 ? 1 : 0;
}

INT stp_ApplyLock(MessageContext *context, HWND control)
{
    if (!control || stp_CanWriteMachineSettings(context) != 1)
        return 0;
    EnableWindow(control, FALSE);
    return 1;
}
