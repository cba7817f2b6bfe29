// The device-font tables and the glyph-set cache: the lock and the default
// glyph set that the font queries hand out.
#include "drw.h"

#include <mutex>

namespace {

// Made by dfn_InitGlyphSetCache, deleted by dfn_FreeGlyphSetCache.
std::mutex *g_glyphSetLock = nullptr;

} // namespace

void dfn_BuildDeviceFontTables(Pdev *pdev)
{
    // Called while the record is made, before its magic words are set.
    if (!pdev)
        return;
    pdev->deviceFonts = nullptr;
    pdev->deviceFontCount = 0;
}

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
        std::lock_guard<std::mutex> hold(*g_glyphSetLock);
        gdv_FreeGlyphSets();
    }
    delete g_glyphSetLock;
    g_glyphSetLock = nullptr;
}
