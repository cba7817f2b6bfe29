// The GDI host: printer device contexts served by the printer's graphics
// driver. The host loads the driver named by the printer's driver information,
// enables it once per process (DrvEnableDriver) and from then on calls only
// the entry points of its function table, in the order GDI documents:
// CreateDCW enables a device record, completes it and enables its surface;
// StartDocW opens a RAW spool job on the printer handle; ResetDCW makes a new
// record and hands the document over; DeleteDC disables everything and, with
// the driver's last device context, disables and frees the driver. Around
// these calls the printer's configuration module gets its document events
// (DrvDocumentEvent), where GDI documents them.
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <winddiui.h>

#include "gdi_dc.h"
#include "gdi_internal.h"
#include "plt/gdi.h"
#include "plt/gdihost.h"
#include "plt/text.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

const ULONG kEngineVersion = DDI_DRIVER_VERSION_NT5_01;
const ULONG kPatternCount = 6;  // HS_DDI_MAX: the standard hatch patterns GDI asks for

// A loaded graphics driver and its function table.
struct HostDriver {
    std::u16string path;
    HMODULE module = nullptr;  // null for a driver served in-process (plt_GdiHostServeDriver)
    PFN_DrvDisableDriver disable = nullptr;
    std::map<ULONG, PFN> functions;
    int dcs = 0;
};

struct HostDc {
    HANDLE printer = nullptr;
    std::u16string printerName;
    std::u16string configFile;  // the printer's configuration module, empty when none
    HostDriver *driver = nullptr;
    DHPDEV pdev = nullptr;
    HDEV hdev = nullptr;
    HSURF surface = nullptr;
    GDIINFO gdiInfo{};
    DEVINFO devInfo{};
    SURFOBJ so{};
    DWORD job = 0;
    std::u16string document;
    bool inDocument = false;
    bool inPage = false;
};

// The host's part of the process-wide record: a module's copy of this layer
// (the user-interface module's ExtEscape) reaches the printer contexts and
// drivers the application's copy made.
struct HostTables {
    std::mutex lock;  // guards the tables and the log
    std::recursive_mutex driverLock;  // held while a driver is loaded, enabled or freed
    std::map<std::u16string, std::unique_ptr<HostDriver>> drivers;  // by upper-case path
    std::map<ULONG_PTR, std::unique_ptr<HostDc>> dcs;
    ULONG_PTR nextDc = 0x70000;
    ULONG_PTR nextDev = 0x7d0000;
    std::vector<std::string> log;
    std::map<std::u16string, PFN_DrvEnableDriver> served;  // by upper-case path
    std::map<std::u16string, PltDocumentEventFn> servedEvents;  // by upper-case configuration path
    bool eventsOff = false;
    bool logEscapeBytes = false;
    bool logDrawCalls = false;
};

HostTables &Host()
{
    return gob_PartOf<HostTables>(GOB_PART_HOST);
}

void Log(const std::string &line)
{
    std::lock_guard<std::mutex> hold(Host().lock);
    Host().log.push_back(line);
}

// The host's log as the engine's blits write into it.
void LogText(const char *line)
{
    Log(line);
}

std::string Ok(bool ok)
{
    return ok ? "ok" : "null";
}

std::string Answer(LONG_PTR v)
{
    return std::to_string(static_cast<long long>(v));
}

HostDc *FindDc(HDC dc)
{
    std::lock_guard<std::mutex> hold(Host().lock);
    auto found = Host().dcs.find(reinterpret_cast<ULONG_PTR>(dc));
    return found == Host().dcs.end() ? nullptr : found->second.get();
}

template <typename T>
T Fn(HostDriver *driver, ULONG index)
{
    auto found = driver->functions.find(index);
    return found == driver->functions.end() ? nullptr : reinterpret_cast<T>(reinterpret_cast<void *>(found->second));
}

std::u16string Upper(const std::u16string &s)
{
    std::u16string out = s;
    for (auto &c : out)
        if (c >= u'a' && c <= u'z')
            c = (char16_t)(c - 32);
    return out;
}

// The driver path of the printer's driver information (level 2), and its
// configuration module's path (empty when none).
bool DriverPath(HANDLE printer, std::u16string &path, std::u16string &config)
{
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (!needed)
        return false;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed))
        return false;
    const auto *info = reinterpret_cast<const DRIVER_INFO_2W *>(buffer.data());
    if (!info->pDriverPath)
        return false;
    path = info->pDriverPath;
    config = info->pConfigFile ? info->pConfigFile : TEXT("");
    return true;
}

const char *const kEventNames[] = {nullptr,      "CREATEDCPRE", "CREATEDCPOST", "RESETDCPRE", "RESETDCPOST",
                                   "STARTDOC",   "STARTPAGE",   "ENDPAGE",      "ENDDOC",     "ABORTDOC",
                                   "DELETEDC",   "ESCAPE",      "ENDDOCPOST",   "STARTDOCPOST", "QUERYFILTER"};

// One document event of the printer's configuration module, loaded for the
// call and freed after it (the module keeps itself loaded when it needs to).
// DOCUMENTEVENT_UNSUPPORTED without a module, without the export or with the
// events turned off; nothing is logged then.
int Event(HANDLE printer, const std::u16string &config, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
          PVOID out)
{
    PltDocumentEventFn fn = nullptr;
    {
        std::lock_guard<std::mutex> hold(Host().lock);
        if (Host().eventsOff || config.empty())
            return DOCUMENTEVENT_UNSUPPORTED;
        auto served = Host().servedEvents.find(Upper(config));
        if (served != Host().servedEvents.end())
            fn = served->second;
    }
    HMODULE module = nullptr;
    if (!fn) {
        DWORD error = GetLastError();
        module = LoadLibraryW(config.c_str());
        if (module)
            fn = reinterpret_cast<PltDocumentEventFn>(reinterpret_cast<void *>(GetProcAddress(module, "DrvDocumentEvent")));
        SetLastError(error);
        if (!fn) {
            if (module)
                FreeLibrary(module);
            return DOCUMENTEVENT_UNSUPPORTED;
        }
    }
    int answer = fn(printer, dc, event, inSize, in, outSize, out);
    Log("DrvDocumentEvent " + plt_DocumentEventName(event) + " -> " + std::to_string(answer));
    if (module) {
        DWORD error = GetLastError();
        FreeLibrary(module);
        SetLastError(error);
    }
    return answer;
}

int Event(HostDc *dc, HDC handle, int event, ULONG inSize = 0, PVOID in = nullptr, ULONG outSize = 0,
          PVOID out = nullptr)
{
    return Event(dc->printer, dc->configFile, handle, event, inSize, in, outSize, out);
}

std::string Hex(const void *bytes, int size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    const BYTE *b = static_cast<const BYTE *>(bytes);
    for (int i = 0; b && i < size; i++) {
        out += ' ';
        out += kDigits[b[i] >> 4];
        out += kDigits[b[i] & 15];
    }
    return out;
}

// The driver of the path, loaded and enabled once for the process; one more
// device context counted on it. Null with the last error set.
HostDriver *TakeDriver(const std::u16string &path)
{
    std::lock_guard<std::recursive_mutex> hold(Host().driverLock);
    std::u16string key = Upper(path);
    auto found = Host().drivers.find(key);
    if (found != Host().drivers.end()) {
        found->second->dcs++;
        return found->second.get();
    }
    HMODULE module = nullptr;
    PFN_DrvEnableDriver enable = nullptr;
    PFN_DrvDisableDriver disableDriver = nullptr;
    auto served = Host().served.find(key);
    if (served != Host().served.end()) {
        enable = served->second;
        Log("DrvEnableDriver served " + plt_ToUtf8(path));
    } else {
        module = LoadLibraryW(path.c_str());
        Log("LoadLibraryW " + plt_ToUtf8(path) + " -> " + Ok(module != nullptr));
        if (!module)
            return nullptr;
        enable = reinterpret_cast<PFN_DrvEnableDriver>(reinterpret_cast<void *>(GetProcAddress(module, "DrvEnableDriver")));
        disableDriver = reinterpret_cast<PFN_DrvDisableDriver>(
            reinterpret_cast<void *>(GetProcAddress(module, "DrvDisableDriver")));
    }
    DRVENABLEDATA data{};
    BOOL ok = enable && enable(kEngineVersion, sizeof data, &data);
    Log("DrvEnableDriver -> " + Answer(ok));
    if (!ok) {
        DWORD error = GetLastError();
        if (module)
            FreeLibrary(module);
        SetLastError(enable ? error : ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    auto driver = std::make_unique<HostDriver>();
    driver->path = path;
    driver->module = module;
    driver->disable = disableDriver;
    for (ULONG i = 0; i < data.c && data.pdrvfn; i++)
        driver->functions[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
    driver->dcs = 1;
    HostDriver *taken = driver.get();
    Host().drivers[key] = std::move(driver);
    return taken;
}

// Drops a device context's count on its driver; the last one disables and frees it.
void DropDriver(HostDriver *driver)
{
    std::lock_guard<std::recursive_mutex> hold(Host().driverLock);
    if (--driver->dcs > 0)
        return;
    auto disable = driver->disable;
    if (!driver->module) {
        auto listed = driver->functions.find(INDEX_DrvDisableDriver);
        if (listed != driver->functions.end())
            disable = reinterpret_cast<PFN_DrvDisableDriver>(reinterpret_cast<void *>(listed->second));
    }
    if (disable) {
        disable();
        Log("DrvDisableDriver");
    }
    if (driver->module)
        FreeLibrary(driver->module);
    Host().drivers.erase(Upper(driver->path));
}

// A copy of exactly dmSize + dmDriverExtra bytes of a DEVMODE.
std::vector<BYTE> CopyDevmode(const DEVMODEW *devmode)
{
    if (!devmode)
        return {};
    size_t size = static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
    const BYTE *bytes = reinterpret_cast<const BYTE *>(devmode);
    return std::vector<BYTE>(bytes, bytes + size);
}

// The printer's own DEVMODE (level 2), or none.
std::vector<BYTE> PrinterDevmode(HANDLE printer)
{
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (!needed)
        return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed))
        return {};
    return CopyDevmode(reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data())->pDevMode);
}

// Enables and completes a device record for dc with the DEVMODE bytes; false
// with the last error set (nothing enabled).
bool EnableRecord(HostDc *dc, std::vector<BYTE> devmode)
{
    // Called as drivers define it (the capabilities as ULONGs, as Windows
    // documents DrvEnablePDEV), not through the table type's GDIINFO pointer.
    using EnablePdev = DHPDEV(APIENTRY *)(DEVMODEW *, LPWSTR, ULONG, HSURF *, ULONG, ULONG *, ULONG, DEVINFO *, HDEV,
                                          LPWSTR, HANDLE);
    auto enable = Fn<EnablePdev>(dc->driver, INDEX_DrvEnablePDEV);
    auto complete = Fn<PFN_DrvCompletePDEV>(dc->driver, INDEX_DrvCompletePDEV);
    if (!enable) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return false;
    }
    HSURF patterns[kPatternCount] = {};
    GDIINFO gdi{};
    DEVINFO dev{};
    {
        std::lock_guard<std::mutex> hold(Host().lock);
        Host().nextDev += 0x10;
        dc->hdev = reinterpret_cast<HDEV>(Host().nextDev);
    }
    std::u16string name = dc->printerName;
    DHPDEV pdev = enable(devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW *>(devmode.data()), nullptr,
                         kPatternCount, patterns, sizeof gdi, reinterpret_cast<ULONG *>(&gdi), sizeof dev, &dev,
                         dc->hdev, name.data(), dc->printer);
    DWORD error = GetLastError();
    Log("DrvEnablePDEV -> " + Ok(pdev != nullptr) + (pdev ? "" : " (error " + std::to_string(error) + ")"));
    if (!pdev) {
        SetLastError(error);
        return false;
    }
    if (complete) {
        complete(pdev, dc->hdev);
        Log("DrvCompletePDEV");
    }
    dc->pdev = pdev;
    dc->gdiInfo = gdi;
    dc->devInfo = dev;
    return true;
}

// Enables the surface of dc's record and fills the surface object the host hands on.
bool EnableSurface(HostDc *dc)
{
    auto enable = Fn<PFN_DrvEnableSurface>(dc->driver, INDEX_DrvEnableSurface);
    HSURF surface = enable ? enable(dc->pdev) : nullptr;
    DWORD error = GetLastError();
    Log("DrvEnableSurface -> " + Ok(surface != nullptr));
    if (!surface) {
        SetLastError(enable ? error : ERROR_PROC_NOT_FOUND);
        return false;
    }
    dc->surface = surface;
    // The engine reads and writes the surface through the driver's DrvCopyBits.
    gob_ServeSurface(surface, Fn<PFN>(dc->driver, INDEX_DrvCopyBits), LogText);
    PltSurfaceInfo info{};
    plt_GetSurfaceInfo(surface, &info);
    dc->so = SURFOBJ{};
    dc->so.dhsurf = reinterpret_cast<DHSURF>(info.dhsurf);
    dc->so.hsurf = surface;
    dc->so.dhpdev = dc->pdev;
    dc->so.hdev = dc->hdev;
    dc->so.sizlBitmap = SIZEL{info.width, info.height};
    dc->so.iBitmapFormat = info.format;
    dc->so.iType = STYPE_DEVICE;
    return true;
}

void DisableSurface(HostDc *dc, DHPDEV pdev)
{
    if (auto disable = Fn<PFN_DrvDisableSurface>(dc->driver, INDEX_DrvDisableSurface)) {
        disable(pdev);
        Log("DrvDisableSurface");
    }
}

void DisableRecord(HostDc *dc, DHPDEV pdev)
{
    if (auto disable = Fn<PFN_DrvDisablePDEV>(dc->driver, INDEX_DrvDisablePDEV)) {
        disable(pdev);
        Log("DrvDisablePDEV");
    }
}

void ForgetDc(HDC handle)
{
    std::lock_guard<std::mutex> hold(Host().lock);
    Host().dcs.erase(reinterpret_cast<ULONG_PTR>(handle));
}

// Ends the open document of dc with DrvEndDoc (flags) and the spooler's end or abort.
bool FinishDocument(HostDc *dc, FLONG flags)
{
    auto end = Fn<PFN_DrvEndDoc>(dc->driver, INDEX_DrvEndDoc);
    BOOL ok = end ? end(&dc->so, flags) : TRUE;
    Log(std::string("DrvEndDoc ") + (flags & ED_ABORTDOC ? "ED_ABORTDOC" : "0") + " -> " + Answer(ok));
    BOOL spooled = flags & ED_ABORTDOC ? AbortPrinter(dc->printer) : EndDocPrinter(dc->printer);
    Log(std::string(flags & ED_ABORTDOC ? "AbortPrinter" : "EndDocPrinter") + " -> " + Answer(spooled));
    dc->inDocument = false;
    dc->inPage = false;
    dc->job = 0;
    return ok && spooled;
}

} // namespace

HDC WINAPI CreateDCW(LPCWSTR driverName, LPCWSTR device, LPCWSTR port, const DEVMODEW *devmode)
{
    (void)driverName;
    (void)port;
    if (!device) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto dc = std::make_unique<HostDc>();
    dc->printerName = device;
    Log("CreateDCW " + plt_ToUtf8(dc->printerName));
    std::u16string name = dc->printerName;
    if (!OpenPrinterW(name.data(), &dc->printer, nullptr)) {
        Log("OpenPrinterW -> 0");
        return nullptr;
    }
    std::u16string path;
    if (!DriverPath(dc->printer, path, dc->configFile)) {
        DWORD error = GetLastError();
        ClosePrinter(dc->printer);
        SetLastError(error ? error : ERROR_UNKNOWN_PRINTER_DRIVER);
        return nullptr;
    }
    // The configuration module may hand out the DEVMODE the device record takes;
    // it frees that block at CREATEDCPOST.
    DOCEVENT_CREATEDCPRE pre{nullptr, name.data(), const_cast<DEVMODEW *>(devmode), FALSE};
    PDEVMODEW handed = nullptr;
    if (Event(dc.get(), nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof handed, &handed) ==
        DOCUMENTEVENT_FAILURE) {
        ClosePrinter(dc->printer);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (handed)
        devmode = handed;
    // Ends CREATEDCPOST's pairing: the module frees what it handed out; when
    // the context did not come to be, its device context is deleted at once
    // for the module too (DELETEDC), which Windows leaves unsaid.
    auto post = [&](HDC made) {
        Event(dc.get(), made, DOCUMENTEVENT_CREATEDCPOST, sizeof handed, handed ? &handed : nullptr);
        if (!made)
            Event(dc.get(), nullptr, DOCUMENTEVENT_DELETEDC);
    };
    dc->driver = TakeDriver(path);
    if (!dc->driver) {
        DWORD error = GetLastError();
        post(nullptr);
        ClosePrinter(dc->printer);
        SetLastError(error);
        return nullptr;
    }
    std::vector<BYTE> copy = devmode ? CopyDevmode(devmode) : PrinterDevmode(dc->printer);
    if (!EnableRecord(dc.get(), copy) || !EnableSurface(dc.get())) {
        DWORD error = GetLastError();
        if (dc->pdev)
            DisableRecord(dc.get(), dc->pdev);
        DropDriver(dc->driver);
        post(nullptr);
        ClosePrinter(dc->printer);
        SetLastError(error);
        return nullptr;
    }
    HostDc *kept = dc.get();
    HDC handle;
    {
        std::lock_guard<std::mutex> hold(Host().lock);
        Host().nextDc += 4;
        handle = reinterpret_cast<HDC>(Host().nextDc);
        Host().dcs[Host().nextDc] = std::move(dc);
    }
    Event(kept, handle, DOCUMENTEVENT_CREATEDCPOST, sizeof handed, handed ? &handed : nullptr);
    return handle;
}

HDC WINAPI ResetDCW(HDC handle, const DEVMODEW *devmode)
{
    HostDc *dc = FindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Log("ResetDCW");
    // As at CREATEDCPRE, the module may hand out the DEVMODE the new record takes.
    PDEVMODEW given = const_cast<DEVMODEW *>(devmode);
    PDEVMODEW handed = nullptr;
    if (Event(dc, handle, DOCUMENTEVENT_RESETDCPRE, sizeof given, &given, sizeof handed, &handed) ==
        DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (handed)
        devmode = handed;
    HDC done = nullptr;
    HostDc next;
    next.printer = dc->printer;
    next.printerName = dc->printerName;
    next.driver = dc->driver;
    std::vector<BYTE> copy = devmode ? CopyDevmode(devmode) : PrinterDevmode(dc->printer);
    if (EnableRecord(&next, copy)) {
        auto reset = Fn<PFN_DrvResetPDEV>(dc->driver, INDEX_DrvResetPDEV);
        BOOL ok = reset ? reset(dc->pdev, next.pdev) : TRUE;
        DWORD error = GetLastError();
        Log("DrvResetPDEV -> " + Answer(ok));
        if (!ok) {
            DisableRecord(&next, next.pdev);
            SetLastError(error);
        } else {
            DisableSurface(dc, dc->pdev);
            DisableRecord(dc, dc->pdev);
            dc->pdev = next.pdev;
            dc->hdev = next.hdev;
            dc->gdiInfo = next.gdiInfo;
            dc->devInfo = next.devInfo;
            dc->surface = nullptr;
            // Without a surface the device context keeps its record; it can only be deleted.
            if (EnableSurface(dc)) {
                if (dc->inDocument) {
                    auto start = Fn<PFN_DrvStartDoc>(dc->driver, INDEX_DrvStartDoc);
                    BOOL started = start ? start(&dc->so, dc->document.data(), dc->job) : TRUE;
                    Log("DrvStartDoc " + std::to_string(dc->job) + " -> " + Answer(started));
                }
                done = handle;
            }
        }
    }
    // The module frees what it handed out; its answer does not change ResetDC's,
    // on which Windows is silent.
    DWORD error = GetLastError();
    Event(dc, handle, DOCUMENTEVENT_RESETDCPOST, sizeof handed, handed ? &handed : nullptr);
    SetLastError(error);
    return done;
}

BOOL WINAPI DeleteDC(HDC handle)
{
    if (gsc_DeleteMemoryDc(handle))
        return TRUE;
    HostDc *dc = FindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Log("DeleteDC");
    Event(dc, handle, DOCUMENTEVENT_DELETEDC);
    gdc_ForgetDc(handle);
    if (dc->inDocument)
        FinishDocument(dc, ED_ABORTDOC);
    if (dc->surface)
        DisableSurface(dc, dc->pdev);
    DisableRecord(dc, dc->pdev);
    ClosePrinter(dc->printer);
    HostDriver *driver = dc->driver;
    ForgetDc(handle);
    DropDriver(driver);
    return TRUE;
}

int WINAPI StartDocW(HDC handle, const DOCINFOW *info)
{
    HostDc *dc = FindDc(handle);
    if (!dc || !info || dc->inDocument || !dc->surface) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    const DOCINFOW *given = info;
    if (Event(dc, handle, DOCUMENTEVENT_STARTDOC, sizeof given, &given) == DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        return SP_ERROR;
    }
    dc->document = info->lpszDocName ? info->lpszDocName : TEXT("");
    std::u16string raw = TEXT("RAW");
    std::u16string output = info->lpszOutput ? info->lpszOutput : TEXT("");
    DOC_INFO_1W doc{dc->document.data(), info->lpszOutput ? output.data() : nullptr, raw.data()};
    DWORD job = StartDocPrinterW(dc->printer, 1, reinterpret_cast<LPBYTE>(&doc));
    Log("StartDocPrinterW -> job " + std::to_string(job));
    if (!job)
        return SP_ERROR;
    auto start = Fn<PFN_DrvStartDoc>(dc->driver, INDEX_DrvStartDoc);
    BOOL ok = start ? start(&dc->so, dc->document.data(), job) : TRUE;
    DWORD error = GetLastError();
    Log("DrvStartDoc " + std::to_string(job) + " -> " + Answer(ok));
    dc->inDocument = true;
    dc->job = job;
    if (!ok) {
        FinishDocument(dc, ED_ABORTDOC);
        SetLastError(error);
        return SP_ERROR;
    }
    // A failed STARTDOCPOST aborts the document as AbortDoc would.
    if (Event(dc, handle, DOCUMENTEVENT_STARTDOCPOST, sizeof job, &job) == DOCUMENTEVENT_FAILURE) {
        AbortDoc(handle);
        SetLastError(ERROR_CANCELLED);
        return SP_ERROR;
    }
    return static_cast<int>(job);
}

int WINAPI StartPage(HDC handle)
{
    HostDc *dc = FindDc(handle);
    if (!dc || !dc->inDocument || dc->inPage) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    if (Event(dc, handle, DOCUMENTEVENT_STARTPAGE) == DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        return SP_ERROR;
    }
    BOOL spooled = StartPagePrinter(dc->printer);
    Log("StartPagePrinter -> " + Answer(spooled));
    if (!spooled)
        return SP_ERROR;
    auto start = Fn<PFN_DrvStartPage>(dc->driver, INDEX_DrvStartPage);
    BOOL ok = start ? start(&dc->so) : TRUE;
    Log("DrvStartPage -> " + Answer(ok));
    dc->inPage = true;
    return ok ? 1 : SP_ERROR;
}

int WINAPI EndPage(HDC handle)
{
    HostDc *dc = FindDc(handle);
    if (!dc || !dc->inPage) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    // A failed ENDPAGE still ends the page (Windows does not say otherwise);
    // EndPage then answers SP_ERROR.
    bool drawn = Event(dc, handle, DOCUMENTEVENT_ENDPAGE) != DOCUMENTEVENT_FAILURE;
    auto send = Fn<PFN_DrvSendPage>(dc->driver, INDEX_DrvSendPage);
    BOOL ok = send ? send(&dc->so) : TRUE;
    Log("DrvSendPage -> " + Answer(ok));
    BOOL spooled = EndPagePrinter(dc->printer);
    Log("EndPagePrinter -> " + Answer(spooled));
    dc->inPage = false;
    return ok && spooled && drawn ? 1 : SP_ERROR;
}

int WINAPI EndDoc(HDC handle)
{
    HostDc *dc = FindDc(handle);
    if (!dc || !dc->inDocument) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    if (dc->inPage)
        EndPage(handle);
    // The module's own pages of ENDDOC pass through StartPage and EndPage like
    // an application's; a failed ENDDOC still ends the document (Windows does
    // not say otherwise), and EndDoc answers SP_ERROR.
    bool drawn = Event(dc, handle, DOCUMENTEVENT_ENDDOC) != DOCUMENTEVENT_FAILURE;
    if (dc->inPage)
        EndPage(handle);
    bool ended = FinishDocument(dc, 0);
    Event(dc, handle, DOCUMENTEVENT_ENDDOCPOST);
    return ended && drawn ? 1 : SP_ERROR;
}

int WINAPI AbortDoc(HDC handle)
{
    HostDc *dc = FindDc(handle);
    if (!dc || !dc->inDocument) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    Event(dc, handle, DOCUMENTEVENT_ABORTDOC);
    return FinishDocument(dc, ED_ABORTDOC) ? 1 : SP_ERROR;
}

int WINAPI ExtEscape(HDC handle, int escape, int inputBytes, LPCSTR input, int outputBytes, LPSTR output)
{
    HostDc *dc = FindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto fn = Fn<PFN_DrvEscape>(dc->driver, INDEX_DrvEscape);
    ULONG answer = fn ? fn(&dc->so, static_cast<ULONG>(escape), static_cast<ULONG>(inputBytes), const_cast<LPSTR>(input), static_cast<ULONG>(outputBytes), output) : 0;
    Log("DrvEscape " + std::to_string(escape) + " -> " + std::to_string(static_cast<int>(answer)));
    bool bytes;
    {
        std::lock_guard<std::mutex> hold(Host().lock);
        bytes = Host().logEscapeBytes;
    }
    if (bytes) {
        Log("  in" + Hex(input, inputBytes > 0 ? inputBytes : 0));
        if (static_cast<int>(answer) > 0 && output && outputBytes > 0)
            Log("  out" + Hex(output, outputBytes));
    }
    return static_cast<int>(answer);
}

int WINAPI GetDeviceCaps(HDC handle, int index)
{
    HostDc *dc = FindDc(handle);
    int screen = 0;
    if (!dc)
        return gsc_DeviceCaps(handle, index, &screen) ? screen : 0;
    const GDIINFO &g = dc->gdiInfo;
    switch (index) {
    case DRIVERVERSION: return static_cast<int>(g.ulVersion);
    case TECHNOLOGY: return static_cast<int>(g.ulTechnology);
    case HORZSIZE: return static_cast<int>(g.ulHorzSize);
    case VERTSIZE: return static_cast<int>(g.ulVertSize);
    case HORZRES: return static_cast<int>(g.ulHorzRes);
    case VERTRES: return static_cast<int>(g.ulVertRes);
    case BITSPIXEL: return static_cast<int>(g.cBitsPixel);
    case PLANES: return static_cast<int>(g.cPlanes);
    case NUMCOLORS: return static_cast<int>(g.ulNumColors);
    case ASPECTX: return static_cast<int>(g.ulAspectX);
    case ASPECTY: return static_cast<int>(g.ulAspectY);
    case ASPECTXY: return static_cast<int>(g.ulAspectXY);
    case LOGPIXELSX: return static_cast<int>(g.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(g.ulLogPixelsY);
    case PHYSICALWIDTH: return static_cast<int>(g.szlPhysSize.cx);
    case PHYSICALHEIGHT: return static_cast<int>(g.szlPhysSize.cy);
    case PHYSICALOFFSETX: return static_cast<int>(g.ptlPhysOffset.x);
    case PHYSICALOFFSETY: return static_cast<int>(g.ptlPhysOffset.y);
    default: return 0;
    }
}

void gdh_Log(const std::string &line)
{
    Log(line);
}

bool gdh_LogsDrawCall(HDC handle)
{
    {
        std::lock_guard<std::mutex> hold(Host().lock);
        if (!Host().logDrawCalls)
            return false;
    }
    return FindDc(handle) != nullptr;
}

bool gdh_DrawTarget(HDC handle, DcTarget *target)
{
    HostDc *dc = FindDc(handle);
    if (!dc && target)
        return gsc_DrawTarget(handle, target);
    if (!dc || !dc->surface || !target) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    *target = DcTarget{};
    PltSurfaceInfo info{};
    plt_GetSurfaceInfo(dc->surface, &info);
    target->so = &dc->so;
    target->hooks = info.hooks;
    target->strokePath = Fn<PFN>(dc->driver, INDEX_DrvStrokePath);
    target->fillPath = Fn<PFN>(dc->driver, INDEX_DrvFillPath);
    target->strokeAndFillPath = Fn<PFN>(dc->driver, INDEX_DrvStrokeAndFillPath);
    target->realizeBrush = Fn<PFN>(dc->driver, INDEX_DrvRealizeBrush);
    target->bitBlt = Fn<PFN>(dc->driver, INDEX_DrvBitBlt);
    target->copyBits = Fn<PFN>(dc->driver, INDEX_DrvCopyBits);
    target->stretchBlt = Fn<PFN>(dc->driver, INDEX_DrvStretchBlt);
    target->stretchBltROP = Fn<PFN>(dc->driver, INDEX_DrvStretchBltROP);
    target->textOut = Fn<PFN>(dc->driver, INDEX_DrvTextOut);
    target->gdiInfo = dc->gdiInfo;
    target->devInfo = dc->devInfo;
    return true;
}

bool plt_IsHostDc(HDC handle)
{
    return FindDc(handle) != nullptr;
}

void plt_GdiHostServeDriver(LPCWSTR path, PFN_DrvEnableDriver enable)
{
    std::lock_guard<std::recursive_mutex> hold(Host().driverLock);
    if (!path)
        return;
    if (enable)
        Host().served[Upper(path)] = enable;
    else
        Host().served.erase(Upper(path));
}

void plt_GdiHostServeEvents(LPCWSTR configPath, PltDocumentEventFn fn)
{
    std::lock_guard<std::mutex> hold(Host().lock);
    if (!configPath)
        return;
    if (fn)
        Host().servedEvents[Upper(configPath)] = fn;
    else
        Host().servedEvents.erase(Upper(configPath));
}

void plt_GdiHostEnableEvents(bool on)
{
    std::lock_guard<std::mutex> hold(Host().lock);
    Host().eventsOff = !on;
}

void plt_GdiHostLogEscapeBytes(bool on)
{
    std::lock_guard<std::mutex> hold(Host().lock);
    Host().logEscapeBytes = on;
}

void plt_GdiHostLogDrawCalls(bool on)
{
    std::lock_guard<std::mutex> hold(Host().lock);
    Host().logDrawCalls = on;
}

std::string plt_DocumentEventName(int event)
{
    if (event > 0 && event < static_cast<int>(sizeof kEventNames / sizeof kEventNames[0]))
        return kEventNames[event];
    return "EVENT " + std::to_string(event);
}

std::vector<std::string> plt_GdiHostLog()
{
    std::lock_guard<std::mutex> hold(Host().lock);
    return Host().log;
}

void plt_GdiHostClearLog()
{
    std::lock_guard<std::mutex> hold(Host().lock);
    Host().log.clear();
}

bool plt_GetDcInfo(HDC handle, PltDcInfo *info)
{
    HostDc *dc = FindDc(handle);
    if (!dc || !info)
        return false;
    *info = PltDcInfo{dc->printer, dc->driver->module, dc->pdev,    dc->hdev,      dc->surface,
                      dc->gdiInfo, dc->devInfo,        dc->job,     dc->inDocument, dc->inPage};
    return true;
}

SURFOBJ *plt_GdiHostSurface(HDC handle)
{
    HostDc *dc = FindDc(handle);
    return dc && dc->surface ? &dc->so : nullptr;
}

PFN plt_GdiHostFunction(HDC handle, ULONG index)
{
    HostDc *dc = FindDc(handle);
    if (!dc)
        return nullptr;
    static const struct {
        ULONG index;
        DWORD hook;
    } kDrawing[] = {
        {INDEX_DrvBitBlt, HOOK_BITBLT},           {INDEX_DrvStretchBlt, HOOK_STRETCHBLT},
        {INDEX_DrvTextOut, HOOK_TEXTOUT},         {INDEX_DrvStrokePath, HOOK_STROKEPATH},
        {INDEX_DrvFillPath, HOOK_FILLPATH},       {INDEX_DrvStrokeAndFillPath, HOOK_STROKEANDFILLPATH},
        {INDEX_DrvCopyBits, HOOK_COPYBITS},       {INDEX_DrvStretchBltROP, HOOK_STRETCHBLTROP},
    };
    for (const auto &d : kDrawing) {
        if (d.index != index)
            continue;
        PltSurfaceInfo info{};
        if (!dc->surface || !plt_GetSurfaceInfo(dc->surface, &info) || !(info.hooks & d.hook))
            return nullptr;
    }
    return Fn<PFN>(dc->driver, index);
}

size_t plt_GdiHostDcCount()
{
    std::lock_guard<std::mutex> hold(Host().lock);
    return Host().dcs.size();
}

size_t plt_GdiHostDriverCount()
{
    std::lock_guard<std::recursive_mutex> hold(Host().driverLock);
    return Host().drivers.size();
}

ULONG plt_GdiHostEngineVersion()
{
    return kEngineVersion;
}
