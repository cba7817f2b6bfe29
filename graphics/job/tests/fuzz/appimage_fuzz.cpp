// Fuzz target of the application image escape on a live device record: a
// document is started on the sample printer with a page begun and the
// application escapes turned on; the input is a sequence of escape inputs,
// each a u16 length and that many bytes, handed to DrvEscape as APPESC_IMAGE
// in a buffer of exactly that length, so the sanitizers see any read beyond
// it. Every answer must be one the escape gives (-1, -4, 0, 251 or a
// transfer id), and when the document is ended and the record disabled every block is
// given back.
#include "fuzz_printer_testing.h"
#include "gdv.h"
#include "gdv_escape.h"
#include "job/job.h"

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
HSURF APIENTRY DrvEnableSurface(DHPDEV pdev);
VOID APIENTRY DrvDisableSurface(DHPDEV pdev);
ULONG APIENTRY DrvEscape(SURFOBJ *, ULONG, ULONG, PVOID, ULONG, PVOID);
}

namespace {

ULONG Escape(SURFOBJ *so, ULONG code, const std::vector<BYTE> &in)
{
    return DrvEscape(so, code, static_cast<ULONG>(in.size()),
                     in.empty() ? nullptr : const_cast<BYTE *>(in.data()), 0, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HANDLE printer = brtest::FuzzPrinter();
    if (!printer || size > 1 << 18)
        return 0;
    static bool quiet = plt_SetSetting("krpdl_render", "off") && plt_SetSetting("krpdl_log", "");
    (void)quiet;
    size_t heap = plt_LiveBlocks(PLT_MEM_HEAP), global = plt_LiveBlocks(PLT_MEM_GLOBAL);
    GDIINFO gdi{};
    DEVINFO dev{};
    std::u16string name = brtest::kFuzzPrinter, doc = u"appimage", raw = u"RAW";
    DHPDEV pdev = DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG *>(&gdi), sizeof dev,
                                &dev, reinterpret_cast<HDEV>(static_cast<uintptr_t>(0x5e0000)), name.data(), printer);
    if (!pdev)
        return 0;
    if (!DrvEnableSurface(pdev))
        __builtin_trap();
    SURFOBJ so{};
    so.dhpdev = pdev;
    so.dhsurf = reinterpret_cast<DHSURF>(pdev);
    so.iType = STYPE_DEVICE;
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (!job || !DrvStartDoc(&so, doc.data(), job) || !DrvStartPage(&so))
        __builtin_trap();
    AppEscapeControl control{8, 1, 0};
    std::vector<BYTE> on(sizeof control);
    std::memcpy(on.data(), &control, sizeof control);
    Escape(&so, APPESC_CONTROL, on);
    size_t at = 0;
    while (size - at >= 2) {
        size_t length = static_cast<size_t>(data[at] | (data[at + 1] << 8));
        at += 2;
        if (length > size - at)
            length = size - at;
        std::vector<BYTE> in(data + at, data + at + length);
        at += length;
        INT answer = static_cast<INT>(Escape(&so, APPESC_IMAGE, in));
        // Refused input (-1), a refused piece (-4), not taken (0 or 251), or the transfer's id.
        bool known = answer == -1 || answer == -4 || (answer >= 0 && answer <= static_cast<INT>(APPESC_LAST_TRANSFER_ID));
        if (!known)
            __builtin_trap();
    }
    DrvSendPage(&so);
    DrvEndDoc(&so, 0);
    DrvDisableSurface(pdev);
    EndDocPrinter(printer);
    DrvDisablePDEV(pdev);
    if (plt_LiveBlocks(PLT_MEM_HEAP) != heap || plt_LiveBlocks(PLT_MEM_GLOBAL) != global)
        __builtin_trap();
    return 0;
}
