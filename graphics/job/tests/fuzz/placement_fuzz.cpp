// Fuzz target of the page placement: the input is a page geometry as hostile
// settings or escapes could leave it (its bytes, zero-filled where the input
// is shorter), then the rest of the input as census rows. Every page index and
// side is placed, with its cell, and the overlay, sheet and neutral transforms
// are built; nothing may read outside the records or compute undefined values.
#include "job/job.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::unique_ptr<Pdev> pdev = [] {
        auto p = std::make_unique<Pdev>();
        std::memset(p.get(), 0, sizeof(Pdev));
        return p;
    }();
    PageGeometry &g = pdev->pageGeometry;
    std::memset(&g, 0, sizeof g);
    size_t taken = size < sizeof g ? size : sizeof g;
    if (taken)
        std::memcpy(&g, data, taken);
    for (INT side = 0; side < 3; side++) {
        for (INT index = 0; index < 33; index++) {
            PageTransform t;
            INT cell[4];
            job_PageTransformOnSheet(&t, &g, index, side);
            job_CellRect(cell, &g, index, side);
        }
    }
    pdev->jobState.sideOfSheet = static_cast<WORD>(size % 2);
    pdev->jobState.pagesOnSide = static_cast<WORD>(size % 40);
    pdev->jobOptions.booklet = static_cast<INT>(size % 3 == 0);
    PageTransform t;
    job_CurrentPageTransform(pdev.get(), &t);
    job_SheetTransform(pdev.get(), &t);
    job_NeutralPageTransform(pdev.get(), &t, 0, 0, g.landscape);
    INT x = size > 4 ? static_cast<INT>(data[0] | data[1] << 8 | data[2] << 16) - 0x800000 : 0;
    job_OverlayTransform(pdev.get(), &t, x, -x, job_OverlayLandscape(pdev.get()));
    // The remaining bytes as rows of each depth, with a palette of four grey entries.
    const uint8_t *rows = data + taken;
    size_t left = size - taken;
    const BYTE palette[4] = {0, 0x40, 0x80, 0xC0};
    for (INT bits : {1, 4, 8, 24}) {
        ColourCensus census;
        job_InitCensus(&census, 1, JOB_CENSUS_MAX, left % 2);
        INT width = left > 0 ? static_cast<INT>(rows[0] % 64) : 0;
        size_t rowBytes = bits == 1 ? (width + 7) / 8 : bits == 4 ? (width + 1) / 2 : bits == 8 ? width : width * 3;
        INT height = rowBytes ? static_cast<INT>(left / rowBytes) : 0;
        job_CountRowColours(&census, rows, width, height, bits, 0, palette, 4);
    }
    return 0;
}
