// Fuzz target of the document calls on one device context of the sample
// printer: the input is a sequence of steps, each an operation byte and two
// argument bytes: start a document, start a page, draw on it through the
// command layer, send it (empty or drawn), change a setting to a value in or
// out of its range, send an overlay-pass escape, reset the device context onto
// a new record, abort, end or abandon the document, or delete the device
// context and make a new one. Whatever the order, nothing may crash, and when
// the device context is deleted every block is given back.
#include "fuzz_printer_testing.h"
#include "gdv.h"
#include "gdv_escape.h"
#include "itm.h"
#include "job/job_seq.h"

#include "draw/gst.h"
#include "plt/memory.h"
#include "plt/root.h"

#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
BOOL APIENTRY DrvStartDoc(SURFOBJ *so, LPWSTR docName, DWORD jobId);
BOOL APIENTRY DrvEndDoc(SURFOBJ *so, FLONG flags);
BOOL APIENTRY DrvStartPage(SURFOBJ *so);
BOOL APIENTRY DrvSendPage(SURFOBJ *so);
BOOL APIENTRY DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
HSURF APIENTRY DrvEnableSurface(DHPDEV pdev);
VOID APIENTRY DrvDisableSurface(DHPDEV pdev);
ULONG APIENTRY DrvEscape(SURFOBJ *, ULONG, ULONG, PVOID, ULONG, PVOID);
}

namespace {

// The settings a step may change: the ones the job options and the sequencer read.
const WORD kItems[] = {
    ITEM_DM_DUPLEX,        ITEM_PAGES_PER_SHEET,   ITEM_COLOR_MODE,        ITEM_DM_DEFAULT_SOURCE,
    ITEM_DM_ORIENTATION,   ITEM_DM_COPIES,         ITEM_DM_COLLATE,        ITEM_REVERSE_ORDER,
    ITEM_HEADER_MODE,      ITEM_LAYOUT_KIND,       ITEM_POSTER_TILES,      ITEM_BOOKLET_KIND,
    ITEM_PRINTER_OPTION_B, ITEM_RESET_EVERY_SIDE,  ITEM_COVER_SHEET_ON,    ITEM_COVER_FROM_TRAY,
    ITEM_COVER_TRAY,       ITEM_TRAILING_SHEET_ON, ITEM_TRAILING_TRAY,     ITEM_INSERT_SHEETS_ON,
    ITEM_INSERT_TRAY,      ITEM_INSERT_PAGE_FIRST, ITEM_BANNER_SHEET,      ITEM_BANNER_TRAY,
    ITEM_STREAM_VERSION,   ITEM_PAPER_TRAY,        ITEM_OUTPUT_PAPER,      ITEM_DM_PRINT_QUALITY,
    1316,                  1337,                   386,                    348,
};

// Values a changed setting takes: in range, at its edges and well outside.
const ULONGLONG kValues[] = {0, 1, 2, 3, 4, 7, 8, 9, 15, 32, 33, 255, 514, 0x1010000, 0x1020000, 0xFFFF,
                             0xFFFFFFFFull};

enum Op { StartDoc, StartPage, Draw, SendPage, Setting, Pass, Reset, Abort, End, Abandon, Delete, OpCount };

// One device context as GDI drives it: a record with its surface, and the spooler document of its job.
struct Context {
    HANDLE printer = nullptr;
    DHPDEV pdev = nullptr;
    bool surface = false;
    bool spooling = false;

    Pdev *Record() { return reinterpret_cast<Pdev *>(pdev); }
    SURFOBJ Surface()
    {
        SURFOBJ so{};
        so.dhpdev = pdev;
        so.dhsurf = reinterpret_cast<DHSURF>(pdev);
        so.iType = STYPE_DEVICE;
        return so;
    }
    // The record of a device context on the smallest envelope, so that the
    // library's sheet of each page is small (the steps are the target, not the
    // library's halftoning).
    static DHPDEV Enable(HANDLE printer, DEVMODEW *devmode = SmallPaper())
    {
        GDIINFO gdi{};
        DEVINFO dev{};
        std::u16string name = brtest::kFuzzPrinter;
        return DrvEnablePDEV(devmode, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG *>(&gdi), sizeof dev,
                             &dev, reinterpret_cast<HDEV>(static_cast<uintptr_t>(0x5e0000)), name.data(), printer);
    }
    static DEVMODEW *SmallPaper();
    bool Make()
    {
        pdev = Enable(printer);
        surface = pdev && DrvEnableSurface(pdev) != nullptr;
        return pdev != nullptr;
    }
    // DeleteDC: the surface and the record go, and the spooler document GDI started.
    void Delete()
    {
        if (pdev) {
            if (surface)
                DrvDisableSurface(pdev);
            DrvDisablePDEV(pdev);
        }
        pdev = nullptr;
        surface = false;
        if (spooling)
            EndDocPrinter(printer);
        spooling = false;
    }
};

// The printer's own DEVMODE with the paper changed to Envelope Monarch by its
// number alone (no form name); made once from a record on the defaults.
std::vector<BYTE> g_smallPaper;

DEVMODEW *Context::SmallPaper()
{
    return g_smallPaper.empty() ? nullptr : reinterpret_cast<DEVMODEW *>(g_smallPaper.data());
}

void MakeSmallPaper(HANDLE printer)
{
    DHPDEV warm = Context::Enable(printer, nullptr);
    if (!warm)
        return;
    const DocumentSettings &settings = reinterpret_cast<Pdev *>(warm)->settings;
    g_smallPaper.assign(reinterpret_cast<const BYTE *>(&settings.devmode),
                        reinterpret_cast<const BYTE *>(&settings.devmode) + DRIVER_DEVMODE_SIZE);
    DrvDisablePDEV(warm);
    auto *dm = reinterpret_cast<DEVMODEW *>(g_smallPaper.data());
    dm->dmFields = (dm->dmFields & ~static_cast<DWORD>(DM_FORMNAME)) | DM_PAPERSIZE;
    std::memset(dm->dmFormName, 0, sizeof dm->dmFormName);
    dm->dmPaperSize = 37;
}

void Step(Context &c, BYTE op, BYTE a, BYTE b)
{
    SURFOBJ so = c.Surface();
    switch (op % OpCount) {
    case StartDoc: {
        if (!c.spooling) {
            std::u16string doc = u"fuzz", raw = u"RAW";
            DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
            c.spooling = StartDocPrinterW(c.printer, 1, reinterpret_cast<LPBYTE>(&info)) != 0;
        }
        std::u16string name = u"fuzz document";
        DrvStartDoc(&so, name.data(), a);
        break;
    }
    case StartPage: DrvStartPage(&so); break;
    case Draw: {
        // A drawing call opens the page first, as every drawing entry point does.
        Pdev *record = c.Record();
        if (job_EnsurePageOpen(record) == 0 && record->commandLayer) {
            CommandLayer *layer = record->commandLayer;
            INT to[2] = {a * 40, b * 40};
            gst_SetLineWidth(layer, static_cast<FLOAT>(b % 9));
            gst_InitPath(layer);
            gst_MovePoint(layer, b * 20, a * 20);
            gst_AddLinePath(layer, 1, to);
            gst_DrawPath(layer);
            gst_DrawRectangle(layer, a * 8, b * 8, a * 16 + 1, b * 16 + 1);
        }
        break;
    }
    case SendPage: DrvSendPage(&so); break;
    case Setting: {
        WORD item = kItems[a % (sizeof kItems / sizeof kItems[0])];
        const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
        if (!entry)
            break;
        ValueSlot slot{};
        slot.raw = kValues[b % (sizeof kValues / sizeof kValues[0])];
        itm_SetItemValue(item, &c.Record()->settings, c.Record()->deviceSettings, -1, entry->type, &slot);
        break;
    }
    case Pass: {
        DWORD value = b % 3;
        DrvEscape(&so, (a & 1) ? PESC_STAMP_DRAWING : PESC_ANNOTATION_DRAWING, sizeof value, &value, 0, nullptr);
        break;
    }
    case Reset: {
        // ResetDC: a new record takes the document over, then the old one goes.
        DHPDEV next = Context::Enable(c.printer);
        if (!next)
            break;
        if (!DrvResetPDEV(c.pdev, next)) {
            DrvDisablePDEV(next);
            break;
        }
        if (c.surface)
            DrvDisableSurface(c.pdev);
        DrvDisablePDEV(c.pdev);
        c.pdev = next;
        c.surface = DrvEnableSurface(next) != nullptr;
        break;
    }
    case Abort: DrvEndDoc(&so, ED_ABORTDOC); break;
    case End:
        DrvEndDoc(&so, 0);
        if (c.spooling && (a & 1)) {
            EndDocPrinter(c.printer);
            c.spooling = false;
        }
        break;
    case Abandon:
        // The surface goes without an end of document, as when an application quits.
        if (c.surface)
            DrvDisableSurface(c.pdev);
        c.surface = DrvEnableSurface(c.pdev) != nullptr;
        break;
    case Delete:
        c.Delete();
        c.Make();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static HANDLE printer = [] {
        HANDLE h = brtest::FuzzPrinter();
        // Pages are not rendered: the document calls are the target, not the library's drawing.
        plt_SetSetting("krpdl_render", "off");
        // The first record loads what stays for the process (settings library, code pages).
        if (h)
            MakeSmallPaper(h);
        return h;
    }();
    // At most 64 steps, so that an input's pages stay within the run's time limit.
    if (!printer || size > 3 * 64)
        return 0;
    size_t heap = plt_LiveBlocks(PLT_MEM_HEAP), global = plt_LiveBlocks(PLT_MEM_GLOBAL);
    Context c;
    c.printer = printer;
    if (!c.Make())
        return 0;
    for (size_t at = 0; at + 3 <= size && c.pdev; at += 3)
        Step(c, data[at], data[at + 1], data[at + 2]);
    c.Delete();
    if (plt_LiveBlocks(PLT_MEM_HEAP) != heap || plt_LiveBlocks(PLT_MEM_GLOBAL) != global)
        __builtin_trap();
    return 0;
}
