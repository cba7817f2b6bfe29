// The calls the spooler makes into a printer's configuration module (the
// driver's user-interface DLL): document properties and capabilities for
// applications, and the printer's initialisation and upgrade events. The
// module is loaded by its driver path for each call and freed after it.
#include "spool_internal.h"

#include "plt/spooler.h"

#include <compstui.h>
#include <winddiui.h>

namespace spl {

namespace {

// The configuration module's entry points that the spooler calls.
typedef LONG(WINAPI *PFN_DrvDocumentPropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
typedef DWORD(WINAPI *PFN_DrvDeviceCapabilities)(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, VOID *pvOutput,
                                                  PDEVMODEW pDevMode);
typedef BOOL(WINAPI *PFN_DrvPrinterEvent)(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
// Level tells which DRIVER_UPGRADE_INFO structure the bytes hold; TellDriverUpgrade passes level
// 1.
typedef BOOL(WINAPI *PFN_DrvUpgradePrinter)(DWORD Level, LPBYTE pDriverUpgradeInfo);

// The printer's configuration module, loaded; null when it cannot be.
HMODULE LoadConfigModule(const std::u16string &printer)
{
    PrinterRec pr;
    DriverRec dr;
    // An unknown printer, an unknown driver and a driver without a configuration file all give the
    // same error. When the file is known but does not load, the error of LoadLibraryW stands
    // instead.
    if (!LoadPrinter(printer, pr) || !LoadDriver(pr.driver, dr) || dr.configFile.empty()) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return nullptr;
    }
    return LoadLibraryW(DriverPath(dr.configFile).c_str());
}

// An entry point of a loaded module as its type.
template <typename T> T Entry(HMODULE module, const char *name)
{
    // A missing entry point stays null through the casts, so callers test the result before
    // calling. Nothing checks that T matches the real function; the name and the type must be kept
    // in step by hand.
    return reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

// The name of an open printer handle; false for a bad handle.
bool HandlePrinter(HANDLE printer, std::u16string &name)
{
    HandleRec h;
    PrinterRec pr;
    // A handle marked as server is refused even though it loads, and name is then left as it was.
    if (!LoadPrinterHandle(printer, h, pr) || h.server)
        return false;
    name = pr.name;
    return true;
}

} // namespace

// Answers 1 or 0 for what the module returned, and -1 when it could not be asked because the
// module or its entry point is missing. The module's error goes out through error only; the
// caller's last error is the same after the call as before.
int TellPrinterEvent(const std::u16string &printer, INT event, DWORD *error)
{
    DWORD kept = GetLastError();
    int answer = -1;
    HMODULE module = LoadConfigModule(printer);
    auto tell = module ? Entry<PFN_DrvPrinterEvent>(module, "DrvPrinterEvent") : nullptr;
    if (tell) {
        std::u16string name = printer;
        // Cleared after loading, so that what is read afterwards comes from the module's own call
        // and not from an earlier step.
        SetLastError(ERROR_SUCCESS);
        answer = tell(name.data(), event, 0, 0) ? 1 : 0;
    }
    // Read before FreeLibrary, which may change it. If the entry point was never reached, this is
    // the error of the step that failed.
    if (error)
        *error = GetLastError();
    if (module)
        FreeLibrary(module);
    SetLastError(kept);
    return answer;
}

// Keeps the same contract as TellPrinterEvent: 1, 0 or -1 as the answer, and the caller's last
// error restored.
int TellDriverUpgrade(const std::u16string &printer, DWORD *error)
{
    DWORD kept = GetLastError();
    int answer = -1;
    HMODULE module = LoadConfigModule(printer);
    auto upgrade = module ? Entry<PFN_DrvUpgradePrinter>(module, "DrvUpgradePrinter") : nullptr;
    if (upgrade) {
        // Writable copies, since the structure takes non-const pointers. It points into them, so
        // they must live until the module returns.
        std::u16string name = printer, directory = PLT_DRIVER_DIRECTORY;
        DRIVER_UPGRADE_INFO_1 info = {name.data(), directory.data()};
        SetLastError(ERROR_SUCCESS);
        answer = upgrade(1, reinterpret_cast<LPBYTE>(&info)) ? 1 : 0;
    }
    if (error)
        *error = GetLastError();
    if (module)
        FreeLibrary(module);
    SetLastError(kept);
    return answer;
}

} // namespace spl

using namespace spl;

int plt_TellPrinterEvent(const std::u16string &printer, int event, DWORD *error)
{
    return TellPrinterEvent(printer, event, error);
}

int plt_UpgradePrinter(const std::u16string &printer, DWORD *error)
{
    return TellDriverUpgrade(printer, error);
}

// The module's DrvDocumentPropertySheets, without a sheet or through the
// common property-sheet library for DM_IN_PROMPT.
LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                PDEVMODEW pDevModeInput, DWORD fMode)
{
    // Set only when the printer is opened here by name, so that the end closes this handle and
    // never one that the caller passed in.
    HANDLE opened = nullptr;
    if (!hPrinter) {
        if (!pDeviceName || !OpenPrinterW(pDeviceName, &opened, nullptr))
            return -1;
        hPrinter = opened;
    }
    std::u16string printer;
    LONG answer = -1;
    // A handle that is not a printer's loads no module, and the answer stays -1.
    HMODULE module = HandlePrinter(hPrinter, printer) ? LoadConfigModule(printer) : nullptr;
    auto sheets = module ? Entry<PFN_DrvDocumentPropertySheets>(module, "DrvDocumentPropertySheets") : nullptr;
    // Set only when the module did load; otherwise the error from loading it would be overwritten.
    if (module && !sheets)
        SetLastError(ERROR_PROC_NOT_FOUND);
    if (sheets) {
        DOCUMENTPROPERTYHEADER header{};
        header.cbSize = sizeof(header);
        header.hPrinter = hPrinter;
        header.pszPrinterName = pDeviceName ? pDeviceName : printer.data();
        // A buffer reaches the module only if its flag is set, so a pointer passed without
        // DM_IN_BUFFER or DM_OUT_BUFFER is ignored.
        header.pdmIn = (fMode & DM_IN_BUFFER) ? pDevModeInput : nullptr;
        header.pdmOut = (fMode & DM_OUT_BUFFER) ? pDevModeOutput : nullptr;
        header.fMode = fMode;
        // The size query: mode 0 or no output buffer. The mode is forced to 0 even if the caller
        // gave DM_OUT_BUFFER with a null pointer, and the module's answer, the bytes a full
        // DEVMODE needs, is returned unchanged.
        if (fMode == 0 || !pDevModeOutput) {
            header.fMode = 0;
            answer = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
        } else if (fMode & DM_IN_PROMPT) {
            HMODULE library = LoadLibraryW(TEXT("compstui.dll"));
            using SheetUi = LONG(WINAPI *)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);
            auto run = library ? Entry<SheetUi>(library, "CommonPropertySheetUIW") : nullptr;
            // Starts as cancelled, so a library that returns without setting it does not count as
            // OK.
            DWORD result = CPSUI_CANCEL;
            // A negative return means the sheet could not be shown and leaves -1, which callers
            // can tell from IDCANCEL.
            if (run && run(hWnd, sheets, reinterpret_cast<LPARAM>(&header), &result) >= 0)
                answer = result == CPSUI_OK ? IDOK : IDCANCEL;
            if (library)
                FreeLibrary(library);
        } else {
            // Without a sheet, a positive answer becomes IDOK, and zero or a negative one becomes
            // -1.
            answer = sheets(nullptr, reinterpret_cast<LPARAM>(&header)) > 0 ? IDOK : -1;
        }
    }
    // The header and the sheet function are no longer used from here on, so the module can go.
    if (module)
        FreeLibrary(module);
    if (opened)
        ClosePrinter(opened);
    return answer;
}

// The module's DrvDeviceCapabilities on a printer opened by name.
int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                               const DEVMODEW *pDevMode)
{
    (void)pPort;
    HANDLE printer = nullptr;
    // A null or unknown device fails before any module is loaded.
    if (!pDevice || !OpenPrinterW(const_cast<LPWSTR>(pDevice), &printer, nullptr))
        return -1;
    int answer = -1;
    // The module takes a writable name, so it gets a copy instead of the caller's constant string.
    std::u16string name = pDevice;
    HMODULE module = LoadConfigModule(name);
    auto caps = module ? Entry<PFN_DrvDeviceCapabilities>(module, "DrvDeviceCapabilities") : nullptr;
    if (module && !caps)
        SetLastError(ERROR_PROC_NOT_FOUND);
    // The module's answer is passed on as it is, since its meaning depends on the capability: a
    // count for some, a value for others. Without the entry point it stays -1.
    if (caps)
        answer = static_cast<int>(caps(printer, name.data(), fwCapability, pOutput, const_cast<PDEVMODEW>(pDevMode)));
    if (module)
        FreeLibrary(module);
    // The module was given this handle, so it is closed only after the call.
    ClosePrinter(printer);
    return answer;
}
