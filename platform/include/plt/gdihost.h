// Test interface of the GDI host: the log of every driver call it made with
// its answer, what it holds for a printer device context, and the driver's
// entry points as the engine may call them (drawing ones only when hooked).
#pragma once

#include "winddi.h"

#include <string>
#include <vector>

// The host's log, one line a call: "CreateDCW brenna Demo", "DrvEnablePDEV -> ok",
// "StartDocPrinterW -> job 1", ... Answers that are handles are logged as ok or
// null, so that the log reads the same in every run.
std::vector<std::string> plt_GdiHostLog();
void plt_GdiHostClearLog();

// What the host holds for a device context.
struct PltDcInfo {
    HANDLE printer;    // the printer handle given to DrvEnablePDEV
    HMODULE module;    // the graphics driver
    DHPDEV pdev;       // the driver's device record
    HDEV hdev;         // the engine device
    HSURF surface;     // the surface of DrvEnableSurface
    GDIINFO gdiInfo;   // as DrvEnablePDEV filled it
    DEVINFO devInfo;
    DWORD job;         // spool job of the open document, 0 when none
    bool inDocument;
    bool inPage;
};
// False for an unknown device context.
bool plt_GetDcInfo(HDC dc, PltDcInfo *info);
// The surface object the host hands the driver for the device context, or null.
SURFOBJ *plt_GdiHostSurface(HDC dc);
// The driver's entry point of a function index for the device context: null
// when its table has none, or for a drawing function its surface does not hook.
PFN plt_GdiHostFunction(HDC dc, ULONG index);
// Device contexts the host holds, and graphics drivers it holds loaded.
size_t plt_GdiHostDcCount();
size_t plt_GdiHostDriverCount();
// The engine version the host gives DrvEnableDriver (DDI_DRIVER_VERSION_NT5_01).
ULONG plt_GdiHostEngineVersion();
// True for a device context of the host.
bool plt_IsHostDc(HDC dc);
// Serves the driver of a driver path from an enable function of the calling
// program instead of loading the file (a test's logging driver); its
// DrvDisableDriver is the one its table lists. A null function ends that.
void plt_GdiHostServeDriver(LPCWSTR path, PFN_DrvEnableDriver enable);

// A document-event function as a printer's configuration module exports it
// (DrvDocumentEvent).
typedef int(WINAPI *PltDocumentEventFn)(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                        PVOID out);
// The host calls the printer's configuration module (DRIVER_INFO_2W
// pConfigFile, loaded for each event and freed after it) at the points GDI
// documents, and logs each call as "DrvDocumentEvent STARTDOC -> 1". This serves
// the events of a configuration file path from a function of the calling
// program instead of loading the file; a null function ends that.
void plt_GdiHostServeEvents(LPCWSTR configPath, PltDocumentEventFn fn);
// Turns the document events off for every printer (no module is called) or on
// again; they are on in a new process.
void plt_GdiHostEnableEvents(bool on);
// Logs the input and output bytes of each ExtEscape after its answer line, as
// "  in 01 00 00 00" and "  out ..." (the output only when the answer is above 0).
void plt_GdiHostLogEscapeBytes(bool on);
// Logs the drawing calls made on a printer context, decoded, before the
// driver calls each makes, in logical units: "ExtTextOutW 120, 340 \"Draft\"
// font \"Arial\" -100 weight 700 escapement 450 colour #FF0000",
// "Polygon (1, 2) (3, 4) ... pen 6 #FF0000", "Ellipse 10, 10, 200, 200 pen ...",
// "Rectangle ...", "Polyline ..." ("no pen" for a null pen).
void plt_GdiHostLogDrawCalls(bool on);
// The name the log gives a document event ("CREATEDCPRE", ...; "EVENT 99" for
// an unknown one).
std::string plt_DocumentEventName(int event);
