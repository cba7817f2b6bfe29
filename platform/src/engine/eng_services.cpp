// Engine memory and glyph sets: EngAllocMem, EngFreeMem, EngComputeGlyphSet.
// Engine blocks come from the process heap, so they are counted and their
// failures injected as heap allocations are (plt/memory.h).
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

PVOID APIENTRY EngAllocMem(ULONG flags, ULONG cj, ULONG tag)
{
    (void)tag;
    return HeapAlloc(GetProcessHeap(), (flags & FL_ZERO_MEMORY) ? HEAP_ZERO_MEMORY : 0, cj ? cj : 1);
}

VOID APIENTRY EngFreeMem(PVOID block)
{
    if (block)
        HeapFree(GetProcessHeap(), 0, block);
}

// One block: the header, the runs, then the glyph handles of all runs. Each
// glyph handle is the character code of the code page; runs are the ascending
// Unicode code points the codes map to (a code point reached twice keeps the
// first code).
FD_GLYPHSET *APIENTRY EngComputeGlyphSet(INT codePage, INT first, INT count)
{
    if (count <= 0 || first < 0 || first + count > 256) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::pair<WCHAR, HGLYPH>> map;
    for (INT code = first; code < first + count; code++) {
        CHAR byte = static_cast<CHAR>(code);
        WCHAR wide = 0;
        if (MultiByteToWideChar(codePage ? static_cast<UINT>(codePage) : CP_ACP, 0, &byte, 1, &wide, 1) != 1)
            continue;
        map.emplace_back(wide, static_cast<HGLYPH>(code));
    }
    std::stable_sort(map.begin(), map.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    map.erase(std::unique(map.begin(), map.end(), [](const auto &a, const auto &b) { return a.first == b.first; }),
              map.end());
    std::vector<std::pair<size_t, size_t>> runs;  // first index, length
    for (size_t i = 0; i < map.size(); i++) {
        if (!runs.empty() && map[i].first == map[i - 1].first + 1 && runs.back().second < 0xFFFF)
            runs.back().second++;
        else
            runs.emplace_back(i, 1);
    }
    size_t runCount = runs.empty() ? 1 : runs.size();
    size_t head = offsetof(FD_GLYPHSET, awcrun) + runCount * sizeof(WCRUN);
    size_t total = head + map.size() * sizeof(HGLYPH);
    auto *set = reinterpret_cast<FD_GLYPHSET *>(EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(total), 0));
    if (!set)
        return nullptr;
    auto *glyphs = reinterpret_cast<HGLYPH *>(reinterpret_cast<BYTE *>(set) + head);
    set->cjThis = static_cast<ULONG>(total);
    set->flAccel = GS_8BIT_HANDLES;
    set->cGlyphsSupported = static_cast<ULONG>(map.size());
    set->cRuns = static_cast<ULONG>(runs.size());
    auto *run = reinterpret_cast<WCRUN *>(reinterpret_cast<BYTE *>(set) + offsetof(FD_GLYPHSET, awcrun));
    for (size_t r = 0; r < runs.size(); r++) {
        run[r].wcLow = map[runs[r].first].first;
        run[r].cGlyphs = static_cast<USHORT>(runs[r].second);
        run[r].phg = glyphs + runs[r].first;
    }
    for (size_t i = 0; i < map.size(); i++)
        glyphs[i] = map[i].second;
    return set;
}
