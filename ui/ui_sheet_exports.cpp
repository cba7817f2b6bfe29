// The exports that run a property sheet: the two sheet functions the common
// property-sheet library calls back, and the entry points that start a sheet
// through it (printer properties, document properties with or without a
// dialog, the advanced document properties).
#include "ui_exports.h"
#include "ui_sheet.h"

#include "trc.h"

// The closing work of a sheet at SET_RESULT once the callback left it to the
// export: the result is passed on and 1 answered, or -1.
static LONG FinishSheet(PPROPSHEETUI_INFO info, LPARAM lParam, INT sheetKind, void *header)
{
    SettingsSession *session = (SettingsSession *)info->UserData;
    if (!session)
        return -1;
    const SETRESULT_INFO *result = (const SETRESULT_INFO *)lParam;
    LRESULT value = result ? result->Result : CPSUI_CANCEL;
    if (sheetKind == UI_SHEET_DOCUMENT) {
        const DOCUMENTPROPERTYHEADER *document = (const DOCUMENTPROPERTYHEADER *)header;
        if (value == CPSUI_OK && (document->fMode & (DM_UPDATE | DM_COPY)) &&
            ui_StoreDocumentSheet(session, document) != 1)
            return -1;
    } else if (!ui_ApplyDeviceSheet(session)) {
        return -1;
    }
    info->Result = (ULONG_PTR)value;
    return 1;
}

LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    trc_Enter(TEXT("DrvDocumentPropertySheets"));
    LONG answer = -1;
    DOCUMENTPROPERTYHEADER *header = NULL;
    if (!info) {
        header = (DOCUMENTPROPERTYHEADER *)lParam;
        if (header)
            answer = ui_DocumentPropertiesNoUi(header);
    } else {
        header = (DOCUMENTPROPERTYHEADER *)info->lParamInit;
        if (header) {
            answer = ui_PropSheetCallback(UI_SHEET_DOCUMENT, info, lParam, header, ui_PageCallback);
            if (answer == 0 && info->Reason == PROPSHEETUI_REASON_SET_RESULT)
                answer = FinishSheet(info, lParam, UI_SHEET_DOCUMENT, header);
        }
    }
    trc_Leave(TEXT("DrvDocumentPropertySheets RetValue = %ld, fMode = %d"), answer,
              header ? (INT)header->fMode : -1);
    return answer;
}

LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    trc_Enter(TEXT("DrvDevicePropertySheets"));
    LONG answer = -1;
    DEVICEPROPERTYHEADER *header = info ? (DEVICEPROPERTYHEADER *)info->lParamInit : NULL;
    if (header) {
        answer = ui_PropSheetCallback(UI_SHEET_DEVICE, info, lParam, header, ui_PageCallback);
        if (answer == 0 && info->Reason == PROPSHEETUI_REASON_SET_RESULT)
            answer = FinishSheet(info, lParam, UI_SHEET_DEVICE, header);
    }
    trc_Leave(TEXT("DrvDevicePropertySheets RetValue = %ld"), answer);
    return answer;
}

BOOL WINAPI PrinterProperties(HWND owner, HANDLE printer)
{
    trc_Enter(TEXT("PrinterProperties"));
    // The write probe: the value stays behind, as the spooler's other drivers leave theirs.
    DWORD probe = 1;
    BOOL mayWrite =
        SetPrinterDataW(printer, (LPWSTR)TEXT("Permission"), REG_DWORD, (LPBYTE)&probe, sizeof(probe)) ==
        ERROR_SUCCESS;
    DEVICEPROPERTYHEADER header = {};
    header.cbSize = sizeof(header);
    header.Flags = mayWrite ? 0 : DPS_NOPERMISSION;
    header.hPrinter = printer;
    DWORD result = 0;
    ui_CallCommonPropertySheet(owner, DrvDevicePropertySheets, (LPARAM)&header, &result);
    trc_Leave(TEXT("PrinterProperties RetValue = %d"), (INT)result);
    return result != 0;
}

// The document-properties path of a built header: the sheet through the
// common property-sheet library with DM_PROMPT, else without a dialog; the
// sheet's result or the path's answer. A missing library answers -1 with
// the loader's last error.
static LONG RunDocumentProperties(HWND owner, DOCUMENTPROPERTYHEADER *header)
{
    if (!(header->fMode & DM_PROMPT))
        return ui_DocumentPropertiesNoUi(header);
    DWORD result = header->fMode;
    if (ui_CallCommonPropertySheet(owner, DrvDocumentPropertySheets, (LPARAM)header, &result) < 0 &&
        result == header->fMode)
        return -1;
    return (LONG)result;
}

// The answer of DrvDocumentProperties for fMode and no output DEVMODE, or the
// result of the path: IDOK for a positive result, IDCANCEL for 0.
static LONG AnswerDocumentProperties(HWND owner, HANDLE printer, LPWSTR deviceName, PDEVMODEW out, PDEVMODEW in,
                               DWORD mode)
{
    if (mode == 0 || !out)
        return UI_DEVMODE_BYTES;
    DOCUMENTPROPERTYHEADER header = {};
    header.cbSize = sizeof(header);
    header.hPrinter = printer;
    header.pszPrinterName = deviceName;
    header.pdmIn = in;
    header.pdmOut = out;
    header.fMode = mode;
    LONG result = RunDocumentProperties(owner, &header);
    return result > 0 ? IDOK : result == 0 ? IDCANCEL : result;
}

LONG WINAPI DrvDocumentProperties(HWND owner, HANDLE printer, LPWSTR deviceName, PDEVMODEW out, PDEVMODEW in,
                                  DWORD mode)
{
    trc_Enter(TEXT("DrvDocumentProperties"));
    LONG answer = AnswerDocumentProperties(owner, printer, deviceName, out, in, mode);
    DWORD error = GetLastError();  // the trace keeps the caller's last error
    trc_Leave(TEXT("DrvDocumentProperties RetValue = %ld"), answer);
    SetLastError(error);
    return answer;
}

LONG WINAPI DrvAdvancedDocumentProperties(HWND owner, HANDLE printer, LPWSTR deviceName, PDEVMODEW out,
                                          PDEVMODEW in)
{
    trc_Enter(TEXT("DrvAdvancedDocumentProperties"));
    LONG result = AnswerDocumentProperties(owner, printer, deviceName, out, in, UI_ADVANCED_MODE);
    LONG answer = result > 0 ? TRUE : FALSE;
    trc_Leave(TEXT("DrvAdvancedDocumentProperties RetValue = %ld"), answer);
    return answer;
}
