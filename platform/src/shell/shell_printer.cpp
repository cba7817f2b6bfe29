// The shell's printing-preferences window and printer properties, and an
// application's document properties: each finds the printer's configuration
// module through its driver, loads it by path and calls its entry points, as
// the shell and the spooler do.
#include "compstui.h"
#include "winddiui.h"
#include "windows.h"
#include "winspool.h"

#include "plt/shell.h"

namespace {

// The string resource that plt_PrintingPreferencesTitle reads from the printui module.
const UINT kTitleString = 15380;

typedef LONG(WINAPI *CommonSheet)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);
typedef LONG(WINAPI *DocumentPropertiesEntry)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
typedef BOOL(WINAPI *PropertiesEntry)(HWND, HANDLE);

// The printer's configuration module loaded by its path, or null.
HMODULE LoadConfigModule(HANDLE printer)
{
    DWORD needed = 0;
    // Called without a buffer only to learn the size. This call is expected to fail, so success is
    // judged by needed, which stays 0 when the driver cannot be found.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (!needed)
        return nullptr;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed))
        return nullptr;
    // The strings of the record lie in the same buffer, so the path must be used before the buffer
    // is released on return.
    const DRIVER_INFO_2W *info = (const DRIVER_INFO_2W *)buffer.data();
    return info->pConfigFile ? LoadLibraryW(info->pConfigFile) : nullptr;
}

// A window of the shell or the application: owned by owner, titled.
HWND HostWindow(HWND owner, const std::u16string &title)
{
    // The system's Static class needs no registration of its own. The window is visible at once,
    // and the caller must destroy it.
    return CreateWindowExW(0, u"Static", title.c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 480, 360, owner,
                           nullptr, (HINSTANCE)GetWindowLongPtrW(owner, GWLP_HINSTANCE), nullptr);
}

// The DEVMODE's bytes with its private part.
std::vector<BYTE> DevmodeBytes(const DEVMODEW *devmode)
{
    // The driver's private bytes follow the public part directly, so both sizes count: 220 public
    // and 100 private bytes give 320. Both size fields must already be filled in.
    const BYTE *p = (const BYTE *)devmode;
    return std::vector<BYTE>(p, p + devmode->dmSize + devmode->dmDriverExtra);
}

} // namespace

// Chooses between the user's fallback language file and the system's printui.dll, then reads the
// title from it. A module or string that cannot be loaded gives an empty title.
std::u16string plt_PrintingPreferencesTitle()
{
    // The extra 64 characters leave room for the file part appended to a directory; the longer of
    // the two suffixes takes 34.
    WCHAR path[MAX_PATH + 64] = {};
    WCHAR language[261] = {};
    HKEY key = nullptr;
    bool fallback = false;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        // One character less than the array holds: registry strings may come without a terminator,
        // and the zeroed last element then ends the text.
        DWORD bytes = 260 * sizeof(WCHAR);
        DWORD type = 0;
        // Only a non-empty value of type REG_SZ selects the fallback file; a missing value or
        // another type leads to the system directory.
        fallback = RegQueryValueExW(key, u"MultiUILanguageID", nullptr, &type, (LPBYTE)language, &bytes) ==
                       ERROR_SUCCESS &&
                   type == REG_SZ && language[0];
        RegCloseKey(key);
    }
    if (fallback) {
        UINT n = GetWindowsDirectoryW(path, MAX_PATH);
        DWORD id = 0;
        // Reads hexadecimal digits up to the first other character. "0409" goes through 0, 4, 0x40
        // to 0x409, which the path below writes as 0409 again; only the low 16 bits are used.
        for (const WCHAR *c = language; *c; ++c) {
            int d = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10
                                                       : *c >= 'A' && *c <= 'F' ? *c - 'A' + 10 : -1;
            if (d < 0)
                break;
            id = id * 16 + (DWORD)d;
        }
        wsprintfW(path + n, u"\\MUI\\Fallback\\%04x\\printui.dll.mui", (UINT)(id & 0xFFFF));
    } else {
        GetSystemDirectoryW(path, MAX_PATH);
        lstrcatW(path, u"\\printui.dll");
    }
    HMODULE library = LoadLibraryW(path);
    if (!library)
        return u"";
    WCHAR title[261] = {};
    int n = LoadStringW((HINSTANCE)library, kTitleString, title, 261);
    FreeLibrary(library);
    return n > 0 ? std::u16string(title) : std::u16string();
}

// An application's sheet comes straight from the driver's DrvDocumentProperties; the other hosts
// run the driver's sheets through compstui and store the outcome as the user's defaults. When the
// printer, module or entry point is missing, the run comes back as it was constructed.
PltSheetRun plt_OpenDocumentSheet(PltSheetHost host, HWND parent, const std::u16string &printer,
                                  const std::u16string &appTitle, const DEVMODEW *input)
{
    PltSheetRun run;
    std::u16string name = printer;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr))
        return run;
    HMODULE module = LoadConfigModule(handle);
    std::u16string title = host == PLT_HOST_APPLICATION ? appTitle
                           : host == PLT_HOST_SHELL     ? printer + u" " + plt_PrintingPreferencesTitle()
                                                        : std::u16string();
    // Without a module there is no window, and both branches below are skipped.
    HWND window = module ? HostWindow(parent, title) : nullptr;
    std::vector<BYTE> out(64 * 1024);
    if (window && host == PLT_HOST_APPLICATION) {
        DocumentPropertiesEntry properties =
            (DocumentPropertiesEntry)(void *)GetProcAddress(module, "DrvDocumentProperties");
        // DM_MODIFY tells the driver to start from the given settings, so it is set only when
        // there is an input DEVMODE.
        DWORD mode = DM_PROMPT | DM_COPY | (input ? DM_MODIFY : 0);
        if (properties) {
            run.answer = properties(window, handle, name.data(), (PDEVMODEW)out.data(), (PDEVMODEW)input, mode);
            // The driver answers with a dialog button here, so it is translated to the CPSUI codes
            // that the other branch gets from compstui.
            run.result = run.answer == IDOK ? CPSUI_OK : CPSUI_CANCEL;
            if (run.answer == IDOK)
                run.devmode = DevmodeBytes((const DEVMODEW *)out.data());
        }
    } else if (window) {
        PFNPROPSHEETUI sheet = (PFNPROPSHEETUI)(void *)GetProcAddress(module, "DrvDocumentPropertySheets");
        HMODULE library = LoadLibraryW(u"compstui.dll");
        CommonSheet common = library ? (CommonSheet)(void *)GetProcAddress(library, "CommonPropertySheetUIW") : nullptr;
        if (sheet && common) {
            DOCUMENTPROPERTYHEADER header = {};
            header.cbSize = sizeof header;
            header.hPrinter = handle;
            header.pszPrinterName = name.data();
            header.pdmIn = (PDEVMODEW)input;
            header.pdmOut = (PDEVMODEW)out.data();
            header.fMode = DM_USER_DEFAULT | DM_PROMPT | DM_COPY;
            // compstui calls the driver's sheet function with the header as its parameter and
            // writes how the user left the sheet to run.result.
            run.answer = common(window, sheet, (LPARAM)&header, &run.result);
            if (run.result == CPSUI_OK) {
                // The output buffer is read only after OK, since a cancelled sheet need not have
                // filled it.
                run.devmode = DevmodeBytes((const DEVMODEW *)out.data());
                // The user's new defaults become the printer's.
                PRINTER_INFO_9W info = {(PDEVMODEW)run.devmode.data()};
                // Level 9 holds the per-user default DEVMODE. The record points into run.devmode,
                // so that copy has to be made first.
                SetPrinterW(handle, 9, (LPBYTE)&info, 0);
            }
        }
        if (library)
            FreeLibrary(library);
    }
    if (window)
        DestroyWindow(window);
    // The sheet's code lives in this module, so it is freed only after the sheet has ended and the
    // window is gone.
    if (module)
        FreeLibrary(module);
    ClosePrinter(handle);
    return run;
}

BOOL plt_OpenPrinterProperties(HWND parent, const std::u16string &printer)
{
    std::u16string name = printer;
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    // Full access is tried first so that the driver can change the printer. A user without that
    // right still gets the window through a handle with default access; only when both attempts
    // fail is the answer FALSE.
    if (!OpenPrinterW(name.data(), &handle, &all) && !OpenPrinterW(name.data(), &handle, nullptr))
        return FALSE;
    HMODULE module = LoadConfigModule(handle);
    PropertiesEntry properties =
        module ? (PropertiesEntry)(void *)GetProcAddress(module, "PrinterProperties") : nullptr;
    // The window is made only once the entry point is known, so a driver without PrinterProperties
    // shows nothing and the answer is FALSE.
    HWND window = properties ? HostWindow(parent, printer + u" Properties") : nullptr;
    BOOL answer = window ? properties(window, handle) : FALSE;
    if (window)
        DestroyWindow(window);
    if (module)
        FreeLibrary(module);
    ClosePrinter(handle);
    return answer;
}
