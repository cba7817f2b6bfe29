// The device-font tables of a device record (a block and a face entry for
// each offered font), the glyph-set cache behind its lock (the default glyph
// set and the copy of the resource module's Shift-JIS glyph set), and the
// installed font families that shadow a device font.
#include "dfn.h"

#include "dfn_query.h"
#include "trc.h"
#include "utl.h"

#include <cstring>
#include <mutex>

namespace {

// Made by dfn_InitGlyphSetCache, deleted by dfn_FreeGlyphSetCache.
std::mutex *g_glyphSetLock = nullptr;
// The rebased copy of the resource's glyph set, under the lock.
FD_GLYPHSET *g_resourceGlyphSet = nullptr;

// The glyph-set resource of the resource module.
const int kGlyphSetType = 260;
const int kGlyphSetName = 6;

// The list holds zero-terminated names back to back, closed by one more zero. The count in used
// covers each name's own zero but not the closing one, so the next name overwrites it. Once ok is
// false the list is incomplete and must not be handed out.
struct FamilyList {
    WCHAR *list;
    SIZE_T used, capacity;  // characters
    bool ok;
};

// Appends one enumerated family name to the FamilyList behind data. Returning 1 goes on with the
// enumeration, 0 stops it, which happens only when memory runs out.
int CALLBACK AddFamily(const LOGFONTW *font, const TEXTMETRICW *, DWORD, LPARAM data)
{
    FamilyList *families = reinterpret_cast<FamilyList *>(data);
    if (!font)
        return 1;
    SIZE_T chars = static_cast<SIZE_T>(lstrlenW(font->lfFaceName)) + 1;
    // The extra character is room for the closing zero. Growing to twice the need keeps
    // reallocations rare: a first name "Arial" has 6 characters with its zero, 7 exceeds the
    // capacity 0, and 14 characters are allocated.
    if (families->used + chars + 1 > families->capacity) {
        SIZE_T capacity = (families->capacity + chars + 1) * 2;
        WCHAR *grown = static_cast<WCHAR *>(GlobalAlloc(GPTR, capacity * sizeof(WCHAR)));
        if (!grown) {
            families->ok = false;
            return 0;
        }
        if (families->list) {
            std::memcpy(grown, families->list, families->used * sizeof(WCHAR));
            GlobalFree(families->list);
        }
        families->list = grown;
        families->capacity = capacity;
    }
    std::memcpy(families->list + families->used, font->lfFaceName, chars * sizeof(WCHAR));
    families->used += chars;
    families->list[families->used] = 0;
    return 1;
}

} // namespace

// Fills two parallel arrays in the order of the offered list, so one face number selects both the
// block and the face entry. No device fonts at all is a success with null tables; a font that
// cannot be built fails the whole call and leaves the tables empty.
BOOL dfn_BuildDeviceFontTables(Pdev *pdev)
{
    // Called while the record is made, before its magic words are set.
    if (!pdev)
        return FALSE;
    pdev->deviceFonts = nullptr;
    pdev->deviceFaceLists = nullptr;
    pdev->deviceFontCount = 0;
    DWORD count = 0;
    if (!dfn_CountDeviceFonts(pdev, &count))
        return TRUE;  // no device fonts
    // One element more than the count, because dfn_ListDeviceFonts writes a closing zero after the
    // last index of both lists.
    SIZE_T listBytes = (static_cast<SIZE_T>(count) + 1) * sizeof(DWORD);
    DWORD *offered = static_cast<DWORD *>(GlobalAlloc(GPTR, listBytes));
    DWORD *all = static_cast<DWORD *>(GlobalAlloc(GPTR, listBytes));
    DWORD offeredCount = 0, allCount = 0;
    bool ok = offered && all && dfn_ListDeviceFonts(pdev, offered, &offeredCount, all, &allCount);
    DeviceFontBlock **blocks = nullptr;
    FontFaceEntry **faces = nullptr;
    DWORD made = 0;
    if (ok && offeredCount) {
        blocks = static_cast<DeviceFontBlock **>(
            HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, offeredCount * sizeof(DeviceFontBlock *)));
        faces = static_cast<FontFaceEntry **>(
            HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, offeredCount * sizeof(FontFaceEntry *)));
        ok = blocks && faces;
        while (ok && made < offeredCount) {
            BYTE *record = nullptr;
            DWORD length = 0;
            ok = dfn_LoadDeviceFontRecord(pdev, &record, &length, offered[made]) != 0;
            if (ok) {
                blocks[made] = dfn_ConvertFontRecord(pdev, record, length);
                faces[made] = static_cast<FontFaceEntry *>(dfn_MakeFontFaceEntry(pdev, record, length));
                ok = blocks[made] && faces[made];
                // Released only after both conversions have read it. A failed load hands out no
                // copy, so that path has nothing to release.
                dfn_FreeDeviceFontRecord(record);
            }
            if (!ok)
                trc_Printf(TEXT("dfn_BuildDeviceFontTables: device font %u cannot be built"), offered[made]);
            made++;  // a slot that failed is freed with the others
        }
    }
    GlobalFree(offered);
    GlobalFree(all);
    pdev->deviceFonts = blocks;
    pdev->deviceFaceLists = faces;
    // The tables and the count must be in the record before the failure path below, since
    // dfn_FreeDeviceFontTables finds the entries through them. If only faces was allocated, the
    // count is 0 and just the array is freed.
    pdev->deviceFontCount = blocks ? made : 0;
    if (!ok) {
        dfn_FreeDeviceFontTables(pdev);
        return FALSE;
    }
    return TRUE;
}

// Copes with half-built tables: each array and each slot is tested by itself. The fields are
// cleared at the end, so a second call finds nothing to free.
void dfn_FreeDeviceFontTables(Pdev *pdev)
{
    if (!pdev || !pdev->heap)
        return;
    auto **blocks = static_cast<DeviceFontBlock **>(pdev->deviceFonts);
    auto **faces = static_cast<FontFaceEntry **>(pdev->deviceFaceLists);
    for (DWORD i = 0; i < pdev->deviceFontCount; i++) {
        if (blocks && blocks[i])
            HeapFree(pdev->heap, 0, blocks[i]);
        if (faces && faces[i]) {
            // The name is an allocation of its own on the same heap and is reachable only through
            // the entry, so it goes first.
            if (faces[i]->faceName)
                HeapFree(pdev->heap, 0, faces[i]->faceName);
            HeapFree(pdev->heap, 0, faces[i]);
        }
    }
    if (blocks)
        HeapFree(pdev->heap, 0, blocks);
    if (faces)
        HeapFree(pdev->heap, 0, faces);
    pdev->deviceFonts = nullptr;
    pdev->deviceFaceLists = nullptr;
    pdev->deviceFontCount = 0;
}

// Face numbers start at 1 and count offered fonts, not records. If records 2 and 5 are offered,
// face 2 is the block made from record 5. A face outside the range gives null; the block stays
// owned by the device record.
DeviceFontBlock *dfn_FontBlock(Pdev *pdev, ULONG face)
{
    if (!pdev || !pdev->deviceFonts || face < 1 || face > pdev->deviceFontCount)
        return nullptr;
    return static_cast<DeviceFontBlock **>(pdev->deviceFonts)[face - 1];
}

const FontFaceEntry *dfn_FaceEntry(Pdev *pdev, ULONG face)
{
    if (!pdev || !pdev->deviceFaceLists || face < 1 || face > pdev->deviceFontCount)
        return nullptr;
    return static_cast<FontFaceEntry **>(pdev->deviceFaceLists)[face - 1];
}

// Must run before the glyph sets are shared, as locking does nothing while the mutex does not
// exist. A repeated call keeps the existing mutex.
BOOL dfn_InitGlyphSetCache()
{
    if (!g_glyphSetLock)
        g_glyphSetLock = new std::mutex();
    std::lock_guard<std::mutex> hold(*g_glyphSetLock);
    return gdv_CreateDefaultGlyphSet();
}

void dfn_FreeGlyphSetCache()
{
    if (!g_glyphSetLock)
        return;
    {
        // The inner scope ends the guard before the mutex is deleted; a guard that lived on would
        // unlock a destroyed mutex.
        std::lock_guard<std::mutex> hold(*g_glyphSetLock);
        gdv_FreeGlyphSets();
        if (g_resourceGlyphSet)
            GlobalFree(g_resourceGlyphSet);
        g_resourceGlyphSet = nullptr;
    }
    delete g_glyphSetLock;
    g_glyphSetLock = nullptr;
}

void dfn_LockGlyphSets()
{
    if (g_glyphSetLock)
        g_glyphSetLock->lock();
}

void dfn_UnlockGlyphSets()
{
    if (g_glyphSetLock)
        g_glyphSetLock->unlock();
}

// Checks a serialized glyph set and returns a copy with valid handle pointers, or null if the
// sizes do not agree. The caller owns the copy and frees it with GlobalFree.
FD_GLYPHSET *dfn_CopyGlyphSet(const BYTE *bytes, DWORD size)
{
    const DWORD head = offsetof(FD_GLYPHSET, awcrun);
    if (!bytes || size < head + sizeof(WCRUN))
        return nullptr;
    FD_GLYPHSET top;
    std::memcpy(&top, bytes, head);
    // The lower bound on cjThis comes before the subtraction, which would otherwise wrap. Dividing
    // the space by the run size, instead of multiplying cRuns, keeps a huge count from
    // overflowing.
    if (top.cjThis > size || top.cjThis < head || top.cRuns == 0 ||
        top.cRuns > (top.cjThis - head) / sizeof(WCRUN))
        return nullptr;
    // The handle arrays follow the runs, one a run in run order.
    ULONGLONG handles = 0;
    for (DWORD r = 0; r < top.cRuns; r++) {
        WCRUN run;
        std::memcpy(&run, bytes + head + r * sizeof(WCRUN), sizeof run);
        handles += run.cGlyphs;
    }
    // With 8-byte runs and 4-byte handles, two runs of 95 and 63 glyphs need 16 + 16 + 632 = 664
    // bytes. The 64-bit arithmetic keeps large counts from wrapping.
    ULONGLONG needed = head + static_cast<ULONGLONG>(top.cRuns) * sizeof(WCRUN) + handles * sizeof(HGLYPH);
    if (needed > top.cjThis || handles != top.cGlyphsSupported)
        return nullptr;
    auto *copy = static_cast<FD_GLYPHSET *>(GlobalAlloc(GMEM_FIXED, top.cjThis));
    if (!copy)
        return nullptr;
    std::memcpy(copy, bytes, top.cjThis);
    auto *glyphs = reinterpret_cast<HGLYPH *>(reinterpret_cast<BYTE *>(copy) + head + top.cRuns * sizeof(WCRUN));
    WCRUN *runs = copy->awcrun;
    for (DWORD r = 0; r < top.cRuns; r++) {
        // Pointers stored in the resource mean nothing in this process, so each run is aimed at
        // its part of the copied handles. After a first run of 95 glyphs, the second starts 95
        // handles further on.
        runs[r].phg = glyphs;
        glyphs += runs[r].cGlyphs;
    }
    return copy;
}

// The caller holds the glyph-set lock, as dfn_QueryFontTree does, because the first Shift-JIS
// request fills the shared cache. The result belongs to the cache and must not be freed by the
// caller.
const FD_GLYPHSET *dfn_GetGlyphSet(Pdev *pdev, ULONG face)
{
    DeviceFontBlock *block = dfn_FontBlock(pdev, face);
    IFIMETRICS *ifi = dfn_BlockMetrics(block);
    if (!ifi)
        return nullptr;
    if (ifi->jWinCharSet != SHIFTJIS_CHARSET)
        return gdv_DefaultGlyphSet();
    // A failed load leaves the pointer null, so the next request tries again.
    if (!g_resourceGlyphSet) {
        ULONG size = 0;
        HMODULE resources = utl_GetResourceModule();
        const BYTE *bytes = resources ? static_cast<const BYTE *>(
                                            EngFindResource(resources, kGlyphSetName, kGlyphSetType, &size))
                                      : nullptr;
        if (!bytes) {
            trc_Printf(TEXT("dfn_GetGlyphSet: the resource module has no glyph set %d"), kGlyphSetName);
            return nullptr;
        }
        g_resourceGlyphSet = dfn_CopyGlyphSet(bytes, size);
        if (!g_resourceGlyphSet) {
            trc_Printf(TEXT("dfn_GetGlyphSet: glyph set %d of the resource module is damaged"), kGlyphSetName);
            return nullptr;
        }
    }
    return g_resourceGlyphSet;
}

// Returns a double-zero-terminated list that the caller frees with GlobalFree, or null on failure.
WCHAR *dfn_ListInstalledFamilies()
{
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    if (!dc)
        return nullptr;
    FamilyList families{nullptr, 0, 0, true};
    EnumFontFamiliesW(dc, nullptr, AddFamily, reinterpret_cast<LPARAM>(&families));
    ReleaseDC(desktop, dc);
    // No families gives a list of one zero character, which keeps null as the sign of failure.
    if (families.ok && !families.list)
        families.list = static_cast<WCHAR *>(GlobalAlloc(GPTR, sizeof(WCHAR)));
    if (!families.ok) {
        GlobalFree(families.list);
        return nullptr;
    }
    return families.list;
}

// Compares without regard to case. A null list counts as empty, so when the families cannot be
// listed no device font is held back. An empty name never matches, since the walk ends at the
// first empty string.
BOOL dfn_FamilyListed(const WCHAR *list, const WCHAR *name)
{
    if (!list || !name)
        return FALSE;
    for (const WCHAR *p = list; *p; p += lstrlenW(p) + 1)
        if (lstrcmpiW(p, name) == 0)
            return TRUE;
    return FALSE;
}
