// What a driver's fonts ask of the engine and of GDI: the font object's
// transform (FONTOBJ_pxoGetXform), glyphs (FONTOBJ_cGetGlyphs) and metrics
// (FONTOBJ_pifi), a resource of the driver's resource module
// (EngFindResource) and the code page of a character set (TranslateCharsetInfo).
#include <windows.h>
#include <winddi.h>

#include "eng_font_internal.h"
#include "plt/fontobj.h"

#include <atomic>

namespace {

// Atomic, so fonts made on several threads at once get different numbers.
std::atomic<ULONG> g_nextUniq{1};

struct CharsetRow {
    UINT charset, codePage;
    DWORD bit;  // the code-page bit of fsCsb[0]
};
// Each row ties a character set to its code page and signature bit, as 204 to 1251 and 0x4. No
// value repeats within either key column, so a search by charset or by code page meets at most one
// row.
const CharsetRow kCharsets[] = {
    {ANSI_CHARSET, 1252, 0x1},       {238, 1250, 0x2},  {204, 1251, 0x4},   {161, 1253, 0x8},
    {162, 1254, 0x10},               {177, 1255, 0x20}, {178, 1256, 0x40},  {186, 1257, 0x80},
    {163, 1258, 0x100},              {222, 874, 0x10000}, {SHIFTJIS_CHARSET, 932, 0x20000},
    {134, 936, 0x40000},             {129, 949, 0x80000}, {136, 950, 0x100000}, {130, 1361, 0x200000},
    {2, 42, 0x80000000u},
};

} // namespace

// The cast works because the FONTOBJ is the record's first field; the mark then decides whether
// the record is accepted. Null gives null.
FntObject *fnt_Object(FONTOBJ *font)
{
    auto *object = reinterpret_cast<FntObject *>(font);
    return object && object->mark == kFntFontMark ? object : nullptr;
}

// The transform and realization are kept as pointers, so they must outlive the object or be freed
// by ops->release. The caller frees the result with fnt_FreeObject.
FntObject *fnt_NewObject(ULONG face, FLONG type, XFORMOBJ *xform, const FntOps *ops, void *realization)
{
    auto *object = new FntObject{};
    object->mark = kFntFontMark;
    object->xform = xform;
    object->ops = ops;
    object->realization = realization;
    object->fo.iFace = face;
    object->fo.flFontType = type;
    // iUniq is new for every realization.
    object->fo.iUniq = g_nextUniq++;
    return object;
}

void fnt_FreeObject(FntObject *font)
{
    if (!font)
        return;
    // The realization is released while the record still exists; a plain font object has no ops
    // and skips this.
    if (font->ops && font->ops->release)
        font->ops->release(font->realization);
    font->mark = 0;
    delete font;
}

void PltFontObjectFree::operator()(FONTOBJ *font) const
{
    fnt_FreeObject(fnt_Object(font));
}

// Without ops the object answers for its transform only: FONTOBJ_cGetGlyphs returns 0 for it and
// FONTOBJ_pifi null.
PltFontObject plt_MakeFontObject(ULONG face, XFORMOBJ *xform, FLONG type)
{
    return PltFontObject(&fnt_NewObject(face, type, xform, nullptr, nullptr)->fo);
}

XFORMOBJ *APIENTRY FONTOBJ_pxoGetXform(FONTOBJ *pfo)
{
    FntObject *font = fnt_Object(pfo);
    return font ? font->xform : nullptr;
}

ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ *pfo, ULONG iMode, ULONG cGlyph, HGLYPH *phg, PVOID *ppvGlyph)
{
    FntObject *font = fnt_Object(pfo);
    if (!font || !font->ops || cGlyph == 0 || !phg || !ppvGlyph)
        return 0;
    // One glyph is served per call, the first handle, whatever cGlyph says. The result is 1 at
    // most, so a caller with several handles asks for each in turn, as EngTextOut does.
    GLYPHDATA *data = font->ops->glyph(font->realization, iMode, phg[0]);
    if (!data)
        return 0;
    *ppvGlyph = data;
    return 1;
}

IFIMETRICS *APIENTRY FONTOBJ_pifi(FONTOBJ *pfo)
{
    FntObject *font = fnt_Object(pfo);
    return font && font->ops ? font->ops->ifi(font->realization) : nullptr;
}

PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize)
{
    // Cleared first, so that each failure below leaves a size of zero.
    if (pulSize)
        *pulSize = 0;
    HMODULE module = reinterpret_cast<HMODULE>(h);
    if (!module)
        return nullptr;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType));
    if (!found)
        return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    // The bytes belong to the module and stay valid while it is loaded; the caller does not free
    // them.
    PVOID bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes && pulSize)
        *pulSize = SizeofResource(module, found);
    return bytes;
}

BOOL WINAPI TranslateCharsetInfo(DWORD *source, LPCHARSETINFO info, DWORD flags)
{
    if (!info || (flags != TCI_SRCCHARSET && flags != TCI_SRCCODEPAGE))
        return FALSE;
    // For both accepted flags the source is the number itself passed in a pointer's place, so it
    // is converted and never dereferenced.
    UINT wanted = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(source));
    for (const CharsetRow &row : kCharsets) {
        if ((flags == TCI_SRCCHARSET ? row.charset : row.codePage) != wanted)
            continue;
        *info = CHARSETINFO{};
        info->ciCharset = row.charset;
        info->ciACP = row.codePage;
        // The other signature words stay zero from the reset above.
        info->fs.fsCsb[0] = row.bit;
        return TRUE;
    }
    return FALSE;
}
