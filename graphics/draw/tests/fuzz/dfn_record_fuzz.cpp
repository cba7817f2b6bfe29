// Fuzz target of device-font records: the input is the metrics block of a
// model's device font, as a damaged or hostile model description would hold
// it. It is read through the width reader, checked and converted into its
// metrics block, and the block is asked what the font queries ask of it; no
// read may leave the record, the block must hold what its header says, and
// nothing may be left allocated.
#include "draw/dfn.h"
#include "draw/dfn_query.h"
#include "job/fax.h"
#include "plt/fontobj.h"
#include "plt/memory.h"
#include "root_fixture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// A NUL-terminated UTF-16 string lies at offset inside the bytes.
bool Terminated(const BYTE *base, size_t size, size_t offset)
{
    for (size_t at = offset; at + 1 < size; at += 2)
        if (!base[at] && !base[at + 1])
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = [] {
        brtest::MakeFreshRoot();
        dfn_InitGlyphSetCache();
        return true;
    }();
    (void)ready;
    // An exact copy, so that a read past the record is caught.
    std::vector<BYTE> record(data, data + size);
    const BYTE *bytes = record.empty() ? nullptr : record.data();
    DWORD length = static_cast<DWORD>(record.size());
    size_t globalBefore = plt_LiveBlocks(PLT_MEM_GLOBAL);

    WidthTable table;
    if (fax_OpenWidthTable(bytes, &table, length) == 0) {
        for (DWORD code = 0; code < 256; code++)
            fax_GetCharWidth(&table, code);
        fax_GetCharWidth(&table, 0x8140);
        fax_AverageWidth(&table);
    }

    HANDLE heap = HeapCreate(0, 0, 0);
    Pdev *pdev = static_cast<Pdev *>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(Pdev)));
    pdev->heap = heap;
    pdev->headMagic = pdev->tailMagic = PDEV_MAGIC;
    DeviceFontBlock *block = dfn_ConvertFontRecord(pdev, bytes, length);
    if (block) {
        Check(dfn_CheckFontRecord(bytes, length, nullptr));
        IFIMETRICS *ifi = dfn_BlockMetrics(block);
        Check(block->ifiOffset == DFN_IFI_OFFSET && block->ifiOffset + ifi->cjThis <= block->size);
        Check(block->rawOffset + block->rawSize == block->size && block->rawSize == length);
        Check(std::memcmp(reinterpret_cast<BYTE *>(block) + block->rawOffset, bytes, length) == 0);
        const BYTE *base = reinterpret_cast<const BYTE *>(ifi);
        for (PTRDIFF at : {ifi->dpwszFaceName, ifi->dpwszFamilyName, ifi->dpwszStyleName, ifi->dpwszUniqueName})
            Check(at > 0 && static_cast<ULONG>(at) < ifi->cjThis && Terminated(base, ifi->cjThis, at));
        Check(static_cast<ULONG>(ifi->dpFontSim) + DFN_FONTSIM_BYTES == ifi->cjThis);
        if (block->kernCount)
            Check(block->kernOffset + (block->kernCount + 1) * sizeof(FD_KERNINGPAIR) <= block->rawOffset);

        // The queries over a record holding the one block.
        DeviceFontBlock *blocks[1] = {block};
        pdev->deviceFonts = blocks;
        pdev->deviceFontCount = 1;
        DHPDEV handle = reinterpret_cast<DHPDEV>(pdev);
        ULONG_PTR id = 1;
        Check(dfn_QueryFont(handle, 0, 1, &id) == ifi && id == 0);
        Check(dfn_QueryFont(handle, 0, 2, &id) == nullptr);
        dfn_QueryFontTree(handle, 0, 1, QFT_KERNPAIRS, &id);
        dfn_QueryFontTree(handle, 0, 1, QFT_GLYPHSET, &id);
        auto font = plt_MakeFontObject(1, nullptr);
        HGLYPH glyphs[3] = {0, static_cast<HGLYPH>(size), 0x8140};
        USHORT widths[3];
        dfn_QueryAdvanceWidths(handle, font.get(), QAW_GETWIDTHS, glyphs, widths, 3);
        FD_DEVICEMETRICS metrics;
        dfn_QueryFontData(handle, font.get(), QFD_MAXEXTENTS, 0, nullptr, &metrics, sizeof metrics);
        pdev->deviceFonts = nullptr;
        pdev->deviceFontCount = 0;
        dfn_FreeFontBlock(pdev, block);
    } else {
        WORD widths[256];
        Check(!dfn_BuildWidthTable(widths, bytes, length) || dfn_GetFaceNameLength(bytes, length) == 0 ||
              dfn_IfiMetricsSize(bytes, length) != 0);
    }
    std::vector<BYTE> place(4096);
    dfn_ConvertKerningPairs(place.data(), static_cast<DWORD>(place.size()), bytes, length);
    HeapDestroy(heap);
    Check(plt_LiveBlocks(PLT_MEM_GLOBAL) == globalBefore);
    return 0;
}
