// The open document that the path fuzz target and benchmark draw into: a job
// on the fuzz printer started through the driver's document calls (its
// command layer, colour context and library session with rendering off), a
// page begun and a page store on its channel for recorded drawing (mode 2).
// Made once a process; ended at exit so that nothing of it is left allocated.
#pragma once

#include "fuzz_printer_testing.h"
#include "gdv.h"
#include "job/job.h"
#include "och.h"
#include "pdl.h"
#include "plt/root.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" {
HSURF APIENTRY DrvEnableSurface(DHPDEV pdev);
VOID APIENTRY DrvDisableSurface(DHPDEV pdev);
BOOL APIENTRY DrvStartDoc(SURFOBJ *so, LPWSTR docName, DWORD jobId);
BOOL APIENTRY DrvStartPage(SURFOBJ *so);
BOOL APIENTRY DrvSendPage(SURFOBJ *so);
BOOL APIENTRY DrvEndDoc(SURFOBJ *so, FLONG flags);
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ *brush, SURFOBJ *target, SURFOBJ *pattern, SURFOBJ *mask, XLATEOBJ *xlate,
                              ULONG hatch);
}

namespace drwtest {

struct OpenDoc {
    HANDLE printer = nullptr;
    Pdev *pdev = nullptr;
    SURFOBJ so{};
};

OpenDoc &OpenDocument();

inline void CloseDocument()
{
    OpenDoc &d = OpenDocument();
    d.pdev->channel->cursor.state = STORE_IDLE;
    och_CloseStore(d.pdev->channel);
    DrvSendPage(&d.so);
    DrvEndDoc(&d.so, 0);
    DrvDisableSurface(d.so.dhpdev);
    EndDocPrinter(d.printer);
    DrvDisablePDEV(d.so.dhpdev);
}

inline OpenDoc &OpenDocument()
{
    static OpenDoc doc = [] {
        OpenDoc d;
        d.printer = brtest::FuzzPrinter();
        if (!d.printer || !brtest::InstallDriverFile("pdl/krpdl.dll", "krpdl.dll") ||
            !plt_SetSetting("krpdl_render", "off"))
            __builtin_trap();
        GDIINFO gdi{};
        DEVINFO dev{};
        std::u16string name = brtest::kFuzzPrinter, title = u"paths", raw = u"RAW";
        DHPDEV dhpdev = DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG *>(&gdi),
                                      sizeof dev, &dev, reinterpret_cast<HDEV>(static_cast<uintptr_t>(0x5e0000)),
                                      name.data(), d.printer);
        if (!dhpdev || !DrvEnableSurface(dhpdev))
            __builtin_trap();
        d.pdev = reinterpret_cast<Pdev *>(dhpdev);
        d.so.dhpdev = dhpdev;
        d.so.dhsurf = reinterpret_cast<DHSURF>(dhpdev);
        d.so.iType = STYPE_DEVICE;
        DOC_INFO_1W info{title.data(), nullptr, raw.data()};
        DWORD job = StartDocPrinterW(d.printer, 1, reinterpret_cast<LPBYTE>(&info));
        if (!job || !DrvStartDoc(&d.so, title.data(), job) || !DrvStartPage(&d.so) || job_EnsurePageOpen(d.pdev) < 0 ||
            och_OpenStore(d.pdev->channel, 1, 4, 16) != 0)
            __builtin_trap();
        std::atexit(CloseDocument);
        return d;
    }();
    return doc;
}

// Begins a new stored page on the document's channel (mode 2), with a fresh
// store now and then so that the work file stays small; answers its number.
inline WORD BeginStoredPage(OpenDoc &d)
{
    OutputChannel *c = d.pdev->channel;
    if (c->pageCount >= 200) {
        och_CloseStore(c);
        if (och_OpenStore(c, 1, 4, 16) != 0)
            __builtin_trap();
    }
    c->cursor.state = STORE_IDLE;
    WORD page = static_cast<WORD>(c->firstPage + c->pageCount);
    if (och_BeginStoredPage(c, page) != 0)
        __builtin_trap();
    return page;
}

}  // namespace drwtest
