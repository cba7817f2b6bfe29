// The monitor button of the Basic and Paper-source tabs: the model's status
// monitor program, started on the printer, or the printer's own web page.
#include "pages/pcq.h"

#include "ddd_session.h"
#include "engine/pge.h"
#include "itm.h"
#include "itm_ids.h"
#include "trc.h"
#include "utl.h"
#include "uut.h"

#include <shellapi.h>
#include <winspool.h>

#include <cstring>

namespace {

const UINT kStrMonitorKey = 9400;      // the monitors' registry key under HKEY_LOCAL_MACHINE
const UINT kStrMonitorModels = 9401;   // between that key and a model's name: the model's sub-key
const UINT kStrMonitorProgram = 9402;  // the value of the key naming the program
const INT kStrNotStarted = 9502;
const INT kStrNoTwoWay = 9504;
const INT kStrCaption = 265;
const INT kMonitorTextChars = 255;  // each text at most 254 characters

// The printer's PRINTER_INFO_2 (GlobalFree), or null.
PRINTER_INFO_2W *PrinterInfo(HANDLE printer)
{
    return printer ? reinterpret_cast<PRINTER_INFO_2W *>(utl_GetPrinterAlloc(printer, 2)) : nullptr;
}

bool Append(WCHAR *text, size_t capacity, LPCWSTR more)
{
    size_t n = 0, m = 0;
    while (text[n])
        ++n;
    while (more && more[m])
        ++m;
    if (n + m >= capacity)
        return false;
    std::memcpy(text + n, more, m * sizeof(WCHAR));
    text[n + m] = 0;
    return true;
}

// The program path of value 9402 of key 9400 when the model has a monitor
// (key 9400 + 9401 + model opens); 1, or 0 with a trace line.
INT FindMonitorProgram(LPCWSTR modelName, WCHAR *path, DWORD chars)
{
    WCHAR key[kMonitorTextChars] = {}, models[kMonitorTextChars] = {}, value[kMonitorTextChars] = {};
    if (utl_LoadResourceString(kStrMonitorKey, key, kMonitorTextChars) <= 0 ||
        utl_LoadResourceString(kStrMonitorModels, models, kMonitorTextChars) <= 0 ||
        utl_LoadResourceString(kStrMonitorProgram, value, kMonitorTextChars) <= 0) {
        trc_Printf(TEXT("The status monitor's registry names cannot be loaded."));
        return 0;
    }
    WCHAR modelKey[3 * kMonitorTextChars] = {};
    HKEY opened = nullptr;
    if (!Append(modelKey, 3 * kMonitorTextChars, key) || !Append(modelKey, 3 * kMonitorTextChars, models) ||
        !Append(modelKey, 3 * kMonitorTextChars, modelName) ||
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, modelKey, 0, KEY_READ, &opened) != ERROR_SUCCESS) {
        trc_Printf(TEXT("The model %s has no status monitor."), modelName);
        return 0;
    }
    RegCloseKey(opened);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return 0;
    DWORD type = 0, size = (chars - 1) * sizeof(WCHAR);
    std::memset(path, 0, chars * sizeof(WCHAR));
    LSTATUS status = RegQueryValueExW(opened, value, nullptr, &type, reinterpret_cast<BYTE *>(path), &size);
    RegCloseKey(opened);
    // The buffer keeps a terminator past what the value may fill, so that a
    // value stored without its NUL still ends inside it.
    if (status != ERROR_SUCCESS || type != REG_SZ || !path[0]) {
        trc_Printf(TEXT("The status monitor's program is not named in the registry."));
        return 0;
    }
    return 1;
}

}  // namespace

INT pcq_LaunchStatusMonitor(MessageContext *context)
{
    if (!context || !context->model)
        return 0;
    SheetState *sheet = pge_GetSheetState(context->window);
    PRINTER_INFO_2W *info = PrinterInfo(sheet ? sheet->printer : nullptr);
    WORD error = 0;
    WCHAR *model = ddd_GetModelName(context->model, &error);
    WCHAR program[MAX_PATH] = {};
    INT started = 0;
    if (info && info->pPrinterName && model && FindMonitorProgram(model, program, MAX_PATH)) {
        // "PATH" /L:PRINTER, as the monitor program reads its command line.
        WCHAR line[MAX_PATH + 300] = TEXT("\"");
        if (Append(line, sizeof line / sizeof line[0], program) &&
            Append(line, sizeof line / sizeof line[0], TEXT("\" /L:")) &&
            Append(line, sizeof line / sizeof line[0], info->pPrinterName)) {
            STARTUPINFOW startup = {};
            startup.cb = sizeof startup;
            startup.dwFlags = STARTF_USESHOWWINDOW;
            startup.wShowWindow = SW_SHOW;
            PROCESS_INFORMATION process = {};
            started =
                CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) ? 1 : 0;
            if (started) {
                CloseHandle(process.hThread);
                CloseHandle(process.hProcess);
            } else {
                trc_Printf(TEXT("The status monitor %s cannot be started (error %u)."), program, GetLastError());
            }
        } else {
            trc_Printf(TEXT("The status monitor's command line is too long."));
        }
    }
    GlobalFree(model);
    GlobalFree(info);
    return started;
}

INT pcq_OpenPrinterWebPage(MessageContext *context, HANDLE printer)
{
    if (!context || !context->model)
        return 0;
    PRINTER_INFO_2W *info = PrinterInfo(printer);
    if (!info || !info->pPortName) {
        trc_Printf(TEXT("The printer's web page needs the printer's port."));
        GlobalFree(info);
        return 0;
    }
    const WCHAR *tryAddress = reinterpret_cast<const WCHAR *>(static_cast<ULONG_PTR>(
        itm_GetTypedValue(context->document, context->device, PCQ_ITEM_NETWORK_ADDRESS, ITEM_TYPE_STRING)));
    const WCHAR *device = reinterpret_cast<const WCHAR *>(static_cast<ULONG_PTR>(
        itm_GetTypedValue(context->document, context->device, ITEM_MODEL_NAME, ITEM_TYPE_STRING)));
    DeviceOpenInfo open;
    WCHAR address[PCQ_STRING_CHARS] = {};
    INT ok =
        pcq_MakeOpenInfo(printer, context->model, info->pPortName, device ? device : TEXT(""), &open) &&
        pcq_QueryNetworkAddress(context->window, &open, tryAddress && tryAddress[0] ? tryAddress : nullptr, address);
    GlobalFree(info);
    if (!ok)
        return 0;
    // Only a host name or an IP address goes into the URL: anything else
    // could make the shell open another address or a file.
    if (!pcq_IsPlainAddress(address)) {
        trc_Printf(TEXT("The printer's network address \"%s\" is not a host name or IP address."), address);
        return 0;
    }
    WCHAR url[PCQ_STRING_CHARS + 16] = TEXT("http://");
    Append(url, sizeof url / sizeof url[0], address);
    Append(url, sizeof url / sizeof url[0], TEXT("/"));
    HINSTANCE answer = ShellExecuteW(pge_GetContextWindow(context), TEXT("open"), url, nullptr, nullptr, SW_SHOW);
    if (reinterpret_cast<ULONG_PTR>(answer) <= 32) {
        trc_Printf(TEXT("The printer's web page %s cannot be opened."), url);
        return 0;
    }
    return 1;
}

INT pcq_OpenStatusOrWebPage(MessageContext *context)
{
    if (!context)
        return 0;
    SheetState *sheet = pge_GetSheetState(context->window);
    if (!sheet)
        return pcq_OpenPrinterWebPage(context, nullptr);
    INT started = pcq_LaunchStatusMonitor(context);
    PRINTER_INFO_2W *info = PrinterInfo(sheet->printer);
    bool twoWay = info && (info->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) != 0;
    GlobalFree(info);
    if (started && twoWay)
        return 1;
    uut_ResourceMessageBox(pge_GetContextWindow(context), kStrCaption, nullptr, MB_ICONWARNING,
                           started ? kStrNoTwoWay : kStrNotStarted, nullptr);
    return 1;
}
