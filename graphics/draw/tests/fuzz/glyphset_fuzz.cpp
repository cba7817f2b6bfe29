// Fuzz target of the glyph set the graphics module copies out of the resource
// module: a damaged or hostile resource file may hold any bytes there. A copy
// it takes must hold every run's handles within its own size; nothing is left
// allocated.
#include "draw/dfn.h"

#include "plt/memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    size_t global = plt_LiveBlocks(PLT_MEM_GLOBAL);
    FD_GLYPHSET *copy = dfn_CopyGlyphSet(data, static_cast<DWORD>(size));
    if (copy) {
        const BYTE *start = reinterpret_cast<const BYTE *>(copy), *end = start + copy->cjThis;
        ULONG glyphs = 0;
        for (ULONG r = 0; r < copy->cRuns; r++) {
            const WCRUN &run = copy->awcrun[r];
            const BYTE *first = reinterpret_cast<const BYTE *>(run.phg);
            if (run.cGlyphs && (first < start || first + run.cGlyphs * sizeof(HGLYPH) > end))
                std::abort();
            for (USHORT g = 0; g < run.cGlyphs; g++)
                glyphs += run.phg[g] & 1;
        }
        (void)glyphs;
        GlobalFree(copy);
    }
    if (plt_LiveBlocks(PLT_MEM_GLOBAL) != global)
        std::abort();
    return 0;
}
