// Fuzz target of DrvEscape while a document is started: the escapes of the
// user-interface module arrive between the pages of a job on the sample
// printer, where the job-header table, the fax list, the settings batch and
// the page margins are taken. The input's first byte picks how the document
// ends (ended, aborted, or left to the surface's end); then come steps, each
// a code byte, u16 input and output sizes and the input bytes, or one of the
// page steps below. GDI hands the driver buffers of exactly the sizes given.
// Whatever arrives, the document ends and every block is given back.
#include "fuzz_printer_testing.h"
#include "gdv.h"
#include "gdv_escape.h"
#include "job/job_seq.h"

#include "draw/gst.h"

#include "plt/memory.h"
#include "plt/root.h"

#include <cstring>
#include <vector>

extern "C" {
BOOL APIENTRY DrvStartDoc(SURFOBJ *so, LPWSTR docName, DWORD jobId);
BOOL APIENTRY DrvEndDoc(SURFOBJ *so, FLONG flags);
BOOL APIENTRY DrvStartPage(SURFOBJ *so);
BOOL APIENTRY DrvSendPage(SURFOBJ *so);
HSURF APIENTRY DrvEnableSurface(DHPDEV pdev);
VOID APIENTRY DrvDisableSurface(DHPDEV pdev);
ULONG APIENTRY DrvEscape(SURFOBJ *, ULONG, ULONG, PVOID, ULONG, PVOID);
}

namespace {

// The escapes the user-interface module sends around a document, picked by
// the code byte; any other value below the page steps is sent as 0x5000 + it.
const ULONG kCodes[] = {PESC_SET_UI_ATTACHED,   PESC_GET_SETTINGS_BLOCK, PESC_GET_APPESC_STATE,
                        PESC_SETTINGS_BATCH,    PESC_SET_SETTINGS_BLOCK, PESC_SET_PAPER_REGION,
                        PESC_SET_DOCUMENT_NAME, PESC_SET_DEVICE_CONFIG,  PESC_SET_JOB_INFO,
                        PESC_SET_APPESC_STATE,  PESC_SET_PROMPTED,       PESC_SET_HEADER_TABLE,
                        PESC_SET_FAX_LIST,      PESC_SET_PAGE_MARGINS,   PESC_GET_OVERLAY_INFO,
                        PESC_STAMP_DRAWING,     PESC_ANNOTATION_DRAWING, PESC_PLACE_OVERLAY,
                        PESC_GET_FAX_MODE,      PESC_GET_PROMPT_DUE,     PESC_GET_JOB_INFO,
                        PESC_GET_PAGE_INDEX,    PESC_SET_EXTRA_BLOCK,    PESC_SET_APP_DATA,
                        PESC_SET_EXTRA_BLOB,    PESC_SET_EXTRA_VALUE,    APPESC_CONTROL,
                        APPESC_COLOUR_OVERRIDE, APPESC_DUPLEX_NUP,       APPESC_DATA,
                        ESC_SETCOPYCOUNT,       ESC_QUERYESCSUPPORT};

// Page steps: one byte each.
const BYTE kStartPage = 0xF0, kSendPage = 0xF1, kDrawnPage = 0xF2;

WORD Word(const uint8_t *p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// The record of a device context on the smallest envelope, so that pages stay
// small (the escapes are the target, not the library's drawing).
DHPDEV Enable(HANDLE printer)
{
    GDIINFO gdi{};
    DEVINFO dev{};
    std::u16string name = brtest::kFuzzPrinter;
    static std::vector<BYTE> small = [&] {
        std::vector<BYTE> bytes;
        DHPDEV warm =
            DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG *>(&gdi), sizeof dev, &dev,
                          reinterpret_cast<HDEV>(static_cast<uintptr_t>(0x5e0000)), name.data(), printer);
        if (!warm)
            return bytes;
        const BYTE *from = reinterpret_cast<const BYTE *>(&reinterpret_cast<Pdev *>(warm)->settings.devmode);
        bytes.assign(from, from + DRIVER_DEVMODE_SIZE);
        DrvDisablePDEV(warm);
        auto *dm = reinterpret_cast<DEVMODEW *>(bytes.data());
        dm->dmFields = (dm->dmFields & ~static_cast<DWORD>(DM_FORMNAME)) | DM_PAPERSIZE;
        std::memset(dm->dmFormName, 0, sizeof dm->dmFormName);
        dm->dmPaperSize = 37;
        return bytes;
    }();
    return DrvEnablePDEV(small.empty() ? nullptr : reinterpret_cast<DEVMODEW *>(small.data()), nullptr, 0, nullptr,
                         sizeof gdi, reinterpret_cast<ULONG *>(&gdi), sizeof dev, &dev,
                         reinterpret_cast<HDEV>(static_cast<uintptr_t>(0x5e0000)), name.data(), printer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static HANDLE printer = [] {
        HANDLE h = brtest::FuzzPrinter();
        plt_SetSetting("krpdl_render", "off");
        return h;
    }();
    if (!printer || size < 1 || size > 1 << 15)
        return 0;
    size_t heap = plt_LiveBlocks(PLT_MEM_HEAP), global = plt_LiveBlocks(PLT_MEM_GLOBAL);
    DHPDEV pdev = Enable(printer);
    if (!pdev)
        return 0;
    bool surface = DrvEnableSurface(pdev) != nullptr;
    SURFOBJ so{};
    so.dhpdev = pdev;
    so.dhsurf = reinterpret_cast<DHSURF>(pdev);
    so.iType = STYPE_DEVICE;
    std::u16string doc = u"fuzz", raw = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    BYTE ending = data[0];
    DrvStartDoc(&so, doc.data(), job);
    size_t at = 1;
    int pages = 0;
    while (at < size && pages < 8) {
        BYTE pick = data[at++];
        if (pick == kStartPage) {
            DrvStartPage(&so);
            continue;
        }
        if (pick == kSendPage || pick == kDrawnPage) {
            Pdev *record = reinterpret_cast<Pdev *>(pdev);
            if (pick == kDrawnPage && job_EnsurePageOpen(record) == 0 && record->commandLayer)
                gst_DrawRectangle(record->commandLayer, 10, 10, 400, 300);
            DrvSendPage(&so);
            ++pages;
            continue;
        }
        if (size - at < 4)
            break;
        ULONG code = pick < sizeof kCodes / sizeof kCodes[0] ? kCodes[pick] : 0x5000u + pick;
        ULONG inSize = Word(data + at) & 0x3FFF, outSize = Word(data + at + 2) & 0x3FFF;
        at += 4;
        ULONG present = inSize < size - at ? inSize : static_cast<ULONG>(size - at);
        std::vector<BYTE> in(data + at, data + at + present);
        at += present;
        std::vector<BYTE> out(outSize);
        DrvEscape(&so, code, present, present ? in.data() : nullptr, outSize, outSize ? out.data() : nullptr);
    }
    switch (ending % 3) {
    case 0: DrvEndDoc(&so, 0); break;
    case 1: DrvEndDoc(&so, ED_ABORTDOC); break;
    default: break;  // the surface and the record go without an end of document
    }
    if (surface)
        DrvDisableSurface(pdev);
    DrvDisablePDEV(pdev);
    if (job)
        EndDocPrinter(printer);
    if (plt_LiveBlocks(PLT_MEM_HEAP) != heap || plt_LiveBlocks(PLT_MEM_GLOBAL) != global)
        __builtin_trap();
    return 0;
}
