// Fuzz target of the enhanced-metafile player: the input is a metafile's
// bytes, played onto a page of a printer device context of the GDI host
// with the graphics module loaded and the page-description library's
// rendering off. No input may crash it, and every object and memory block
// the playback made must be freed when the document is abandoned.
#include "fuzz_printer_testing.h"
#include "plt/gdi.h"
#include "plt/root.h"

#include <windows.h>

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = [] {
        if (!brtest::FuzzPrinter() || !plt_SetSetting("krpdl_render", "off"))
            __builtin_trap();
        return true;
    }();
    if (!ready || size > 1 << 18)
        return 0;
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), data);
    if (!metafile)
        return 0;
    HDC dc = CreateDCW(nullptr, brtest::kFuzzPrinter, nullptr, nullptr);
    if (!dc)
        __builtin_trap();
    DOCINFOW doc{sizeof(DOCINFOW), u"fuzz", nullptr, nullptr, 0};
    if (StartDocW(dc, &doc) > 0 && StartPage(dc) > 0) {
        size_t inPage = plt_GdiObjectCount(0);
        int saved = SaveDC(dc);
        RECT rect{0, 0, 4000, 5000};
        PlayEnhMetaFile(dc, metafile, &rect);
        // The state is back as it was and the objects the records made are gone.
        if (SaveDC(dc) != saved + 1 || plt_GdiObjectCount(0) != inPage)
            __builtin_trap();
        RestoreDC(dc, saved);
    }
    AbortDoc(dc);
    DeleteDC(dc);
    DeleteEnhMetaFile(metafile);
    // The pens, brushes and regions a playback makes, and the metafile, are all gone.
    for (int kind : {PLT_GDI_PEN, PLT_GDI_BRUSH, PLT_GDI_REGION, PLT_GDI_ENHMETAFILE})
        if (plt_GdiObjectCount(kind) != 0)
            __builtin_trap();
    return 0;
}
