// The device-font record helpers over the model's device-font records and
// the bodies of the four font queries, which answer from the device record's
// font tables (draw/dfn.h). The device information announces no device
// fonts, so GDI does not ask; the queries answer all the same.
#include "dfn_query.h"

#include "draw/dfn.h"
#include "ddd_graphics.h"
#include "trc.h"

#include <cmath>
#include <cstring>

namespace {

// The device record's font block of face, or null with ERROR_INVALID_PARAMETER
// for a bad record or a face outside 1..the number of offered fonts.
DeviceFontBlock *BlockOf(Pdev *pdev, ULONG face)
{
    if (!gdv_IsValidPdev(pdev) || face < 1 || face > pdev->deviceFontCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return dfn_FontBlock(pdev, face);
}

// The length of a notional vector taken through the transform, in device
// units (XF_LTOL) or in 28.4 (XF_LTOFX); -1 when it cannot be.
double Through(XFORMOBJ *xform, LONG x, LONG y, POINTL *out = nullptr, ULONG mode = XF_LTOL)
{
    POINTL in{x, y}, result{};  // a POINTFIX has the same two 32-bit fields
    if (!XFORMOBJ_bApplyXform(xform, mode, 1, &in, &result))
        return -1;
    if (out)
        *out = result;
    // The casts come before the products, which could overflow 32 bits.
    return std::sqrt(static_cast<double>(result.x) * result.x + static_cast<double>(result.y) * result.y);
}

// A device length rounded to whole device units (0 for one out of range).
LONG Whole(double length)
{
    // Written as a negated range test so that a NaN also gives 0 and lround only sees values that
    // fit a LONG.
    if (!(length > -1e6 && length < 1e6))
        return 0;
    return static_cast<LONG>(std::lround(length));
}

// A device length as a 28.4 value rounded to whole device units.
FIX Rounded(double length)
{
    // One device unit is 16 in 28.4, so 12.6 becomes 13 and then 208.
    return Whole(length) * 16;
}

// The advance of width w at scale s (the length of (4096, 0) through the
// transform, in 28.4): 28.4, rounded to whole device units.
LONG Advance(LONG s, LONG w)
{
    // The shift takes out the 4096 of the scale vector; adding 8 and clearing four bits rounds to
    // a multiple of 16. At half scale s is 32768, and a width of 1001 gives 8008, then 8016, which
    // is 501 whole units. The product is 64-bit to avoid overflow.
    return static_cast<LONG>(((static_cast<LONGLONG>(s) * w >> 12) + 8) & ~0xFLL);
}

// The width table serves glyphs 0 to 255 only; other glyphs, and fonts without extents, get the
// average character width. The block must not be null.
LONG WidthOf(DeviceFontBlock *block, HGLYPH glyph)
{
    IFIMETRICS *ifi = dfn_BlockMetrics(block);
    if (!block->hasExtents || glyph > 255)
        return ifi->fwdAveCharWidth;
    return block->widths[glyph];
}

} // namespace

// Counts records from index 1 up to the first one that does not load, whatever the reason. Returns
// 1 only if at least one was found.
INT dfn_CountDeviceFonts(Pdev *pdev, DWORD *count)
{
    if (count)
        *count = 0;
    if (!pdev || !count)
        return 0;
    // The 16-bit index wraps to 0 after 65535, which ends the loop even if no load ever fails.
    for (WORD index = 1; index != 0; index++) {
        void *record = nullptr;
        WORD status = ddd_LoadRecordByIndex(DDD_BRIEF, pdev->mainFile, pdev->linkedFile, DDD_T_FONT, index, &record);
        // Released before the status is looked at, so leaving the loop cannot leak a record.
        if (record)
            ddd_FreeRecord(&record, -1);
        if (status != DDD_OK)
            break;
        ++*count;
    }
    return *count ? 1 : 0;
}

// Hands out a private copy of the record's metrics, to be released with dfn_FreeDeviceFontRecord.
// The outputs are cleared first, so after a failure they hold null and 0. The index starts at 1
// and has to fit the 16 bits that the loader takes.
INT dfn_LoadDeviceFontRecord(Pdev *pdev, BYTE **copy, DWORD *length, DWORD index)
{
    if (copy)
        *copy = nullptr;
    if (length)
        *length = 0;
    if (!pdev || !copy || !length || index == 0 || index > 0xFFFF)
        return 0;
    void *record = nullptr;
    if (ddd_LoadRecordByIndex(DDD_FULL, pdev->mainFile, pdev->linkedFile, DDD_T_FONT, static_cast<WORD>(index),
                              &record) != DDD_OK) {
        if (record)
            ddd_FreeRecord(&record, -1);
        return 0;
    }
    DWORD size = 0;
    const BYTE *metrics = ddd_GetFontMetrics(record, &size);
    DWORD declared = ddd_GetFontRecordLength(record);
    BYTE *bytes = nullptr;
    // A record whose declared length differs from the size of its metrics is refused; bytes then
    // stays null and the call fails below.
    if (metrics && size && declared == size)
        bytes = static_cast<BYTE *>(GlobalAlloc(GPTR, size));
    if (bytes)
        std::memcpy(bytes, metrics, size);
    // The copy has to be complete by now, because metrics was obtained from this record.
    ddd_FreeRecord(&record, -1);
    if (!bytes)
        return 0;
    *copy = bytes;
    *length = size;
    return 1;
}

INT dfn_FreeDeviceFontRecord(BYTE *copy)
{
    if (copy)
        GlobalFree(copy);
    return 1;
}

// Entry and name are two allocations on the device record's heap, which dfn_FreeDeviceFontTables
// releases. Null means that the record failed its check or memory ran out; nothing is left
// allocated then.
void *dfn_MakeFontFaceEntry(Pdev *pdev, const BYTE *record, DWORD length)
{
    DeviceFontRecordInfo info;
    if (!pdev || !pdev->heap || !dfn_CheckFontRecord(record, length, &info))
        return nullptr;
    auto *entry = static_cast<FontFaceEntry *>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(FontFaceEntry)));
    WCHAR *name = static_cast<WCHAR *>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, (DFN_NAME_CHARS + 1) * sizeof(WCHAR)));
    if (!entry || !name) {
        if (entry)
            HeapFree(pdev->heap, 0, entry);
        if (name)
            HeapFree(pdev->heap, 0, name);
        return nullptr;
    }
    const CHAR *ansi = reinterpret_cast<const CHAR *>(record + info.faceAt);
    int bytes = lstrlenA(ansi);
    // A double-byte character takes two bytes for one wide character, so twice the name length in
    // bytes can still fit. A name of single bytes may convert to more characters than that and is
    // cut after the conversion.
    if (bytes > static_cast<int>(DFN_NAME_CHARS * 2))
        bytes = static_cast<int>(DFN_NAME_CHARS * 2);
    WCHAR wide[DFN_NAME_CHARS * 2] = {};
    int chars = MultiByteToWideChar(CP_ACP, 0, ansi, bytes, wide, static_cast<int>(DFN_NAME_CHARS * 2));
    if (chars > static_cast<int>(DFN_NAME_CHARS))
        chars = static_cast<int>(DFN_NAME_CHARS);
    // The buffer is zero-filled and one character longer than the longest copy, so the name is
    // always terminated. A failed conversion leaves it empty.
    if (chars > 0)
        std::memcpy(name, wide, static_cast<size_t>(chars) * sizeof(WCHAR));
    entry->faceName = name;
    entry->pitchAndFamily = record[DFN_AT_PITCH_FAMILY];
    entry->charset = record[DFN_AT_CHARSET];
    // Stored low byte first and read bytewise, so alignment does not matter: 0x90, 0x01 gives 400.
    entry->weight = static_cast<WORD>(record[DFN_AT_WEIGHT] | (record[DFN_AT_WEIGHT + 1] << 8));
    entry->italic = record[DFN_AT_ITALIC];
    return entry;
}

// Puts every record index in all, and in offered only those with a name that differs from the
// preceding record's and is not in families. Both arrays need one element more than there are
// records. For records A, A, B with B installed, all is 1, 2, 3, 0 and offered is 1, 0.
INT dfn_ListDeviceFontsWith(Pdev *pdev, const WCHAR *families, DWORD *offered, DWORD *offeredCount, DWORD *all,
                            DWORD *allCount)
{
    if (!pdev || !offered || !offeredCount || !all || !allCount)
        return 0;
    *offeredCount = *allCount = 0;
    WCHAR previous[LF_FULLFACESIZE] = {};
    INT result = 1;
    for (WORD index = 1; index != 0; index++) {
        void *record = nullptr;
        WORD status = ddd_LoadRecordByIndex(DDD_BRIEF, pdev->mainFile, pdev->linkedFile, DDD_T_FONT, index, &record);
        if (status != DDD_OK) {
            if (record)
                ddd_FreeRecord(&record, -1);
            // Running out of records is the normal end; any other status makes the list a failure.
            result = status == DDD_END ? 1 : 0;
            break;
        }
        const WCHAR *name = ddd_GetRecordName(record);
        all[(*allCount)++] = index;
        if (name && *name && lstrcmpiW(name, previous) != 0 && !dfn_FamilyListed(families, name))
            offered[(*offeredCount)++] = index;
        // Kept for skipped records too, so a run of equal names is offered once. It is a copy
        // because the record that supplied the name is released next.
        lstrcpynW(previous, name ? name : TEXT(""), LF_FULLFACESIZE);
        if (ddd_FreeRecord(&record, -1) != DDD_OK) {
            result = 0;
            break;
        }
    }
    offered[*offeredCount] = 0;
    all[*allCount] = 0;
    return result;
}

// The installed families are listed afresh on each call and freed here. If that listing fails,
// families is null and no font is left out on its account.
INT dfn_ListDeviceFonts(Pdev *pdev, DWORD *offered, DWORD *offeredCount, DWORD *all, DWORD *allCount)
{
    WCHAR *families = dfn_ListInstalledFamilies();
    INT result = dfn_ListDeviceFontsWith(pdev, families, offered, offeredCount, all, allCount);
    if (families)
        GlobalFree(families);
    return result;
}

PIFIMETRICS dfn_QueryFont(DHPDEV handle, ULONG_PTR, ULONG face, ULONG_PTR *id)
{
    if (id)
        *id = 0;
    DeviceFontBlock *block = BlockOf(reinterpret_cast<Pdev *>(handle), face);
    return block ? dfn_BlockMetrics(block) : nullptr;
}

PVOID dfn_QueryFontTree(DHPDEV handle, ULONG_PTR, ULONG face, ULONG mode, ULONG_PTR *id)
{
    if (id)
        *id = 0;
    Pdev *pdev = reinterpret_cast<Pdev *>(handle);
    DeviceFontBlock *block = BlockOf(pdev, face);
    if (!block)
        return nullptr;
    switch (mode) {
    case QFT_KERNPAIRS:
        // The pairs lie inside the block at a byte offset, so the pointer is good only while the
        // font tables exist. A font without pairs gives null without setting an error.
        return block->kernCount ? reinterpret_cast<BYTE *>(block) + block->kernOffset : nullptr;
    case QFT_GLYPHSET: {
        // The lock covers the lookup because it may load and store the shared set; the set itself
        // is used after the unlock.
        dfn_LockGlyphSets();
        const FD_GLYPHSET *set = dfn_GetGlyphSet(pdev, face);
        dfn_UnlockGlyphSets();
        return const_cast<FD_GLYPHSET *>(set);
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

// Both accepted modes get the same answer: one 16-bit width in 28.4 for each glyph. A count of 0
// succeeds before the face is checked.
BOOL dfn_QueryAdvanceWidths(DHPDEV handle, FONTOBJ *font, ULONG mode, HGLYPH *glyphs, PVOID widths, ULONG count)
{
    Pdev *pdev = reinterpret_cast<Pdev *>(handle);
    if (!font || !glyphs || !widths || !gdv_IsValidPdev(pdev) || (mode != QAW_GETWIDTHS && mode != QAW_GETEASYWIDTHS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (count == 0)
        return TRUE;
    DeviceFontBlock *block = BlockOf(pdev, font->iFace);
    if (!block)
        return FALSE;
    XFORMOBJ *xform = FONTOBJ_pxoGetXform(font);
    // Asking for 28.4 makes the length 4096 * 16 = 65536 at a scale of one, the form that Advance
    // expects. The upper limit keeps the rounded value within a LONG.
    double length = xform ? Through(xform, 4096, 0, nullptr, XF_LTOFX) : -1;
    if (length < 0 || length > 1e9)
        return FALSE;
    LONG s = static_cast<LONG>(std::lround(length));
    auto *out = static_cast<USHORT *>(widths);
    for (ULONG i = 0; i < count; i++)
        out[i] = static_cast<USHORT>(Advance(s, WidthOf(block, glyphs[i])));
    return TRUE;
}

// Returns -1 on failure, 0 for glyph data, and the structure's size for the extents. No bitmap is
// delivered, so buffer and size matter only for the extents.
LONG dfn_QueryFontData(DHPDEV handle, FONTOBJ *font, ULONG mode, HGLYPH glyph, GLYPHDATA *data, PVOID buffer,
                       ULONG size)
{
    Pdev *pdev = reinterpret_cast<Pdev *>(handle);
    if (!font || !gdv_IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    DeviceFontBlock *block = BlockOf(pdev, font->iFace);
    if (!block)
        return -1;
    XFORMOBJ *xform = FONTOBJ_pxoGetXform(font);
    if (!xform)
        return -1;
    IFIMETRICS *ifi = dfn_BlockMetrics(block);
    // The scales from a long notional vector, so that the integer points keep their precision.
    const LONG unit = 65536;
    POINTL base{}, side{};
    double baseLength = Through(xform, unit, 0, &base);
    double sideLength = Through(xform, 0, unit, &side);
    // Besides failed transforms this stops a zero length, by which the vectors are divided later.
    if (baseLength <= 0 || sideLength <= 0 || baseLength > 1e12 || sideLength > 1e12)
        return -1;
    const double sx = baseLength / unit, sy = sideLength / unit;  // device units a notional unit
    const double ascender = ifi->fwdWinAscender * sy, descender = ifi->fwdWinDescender * sy;
    switch (mode) {
    case QFD_GLYPHANDBITMAP: {
        if (!data)
            return 0;
        // The same scale as in dfn_QueryAdvanceWidths, reached from the device units a notional
        // unit: 0.5 gives 32768.
        LONG s = Whole(sx * 4096 * 16);
        FIX advance = Advance(s, WidthOf(block, glyph));
        *data = GLYPHDATA{};
        data->hg = glyph;
        data->fxD = advance;
        data->fxAB = advance;
        data->fxInkTop = Rounded(ascender);
        data->fxInkBottom = -Rounded(descender);
        // The rectangle's y axis points down, so the ascender is the negative top. The advance is
        // a multiple of 16, so the shift loses nothing.
        data->rclInk = RECTL{0, -Whole(ascender), advance >> 4, Whole(descender)};
        // The advance along the transformed base vector, 32.32.
        double along = advance / 16.0;
        // The factor is 2 to the 32nd. An advance of 8016 is 501 units, so text along the x axis
        // gets 501 in the high half of x and 0 in y.
        data->ptqD.x.QuadPart = static_cast<LONGLONG>(std::llround(along * base.x / baseLength * 4294967296.0));
        data->ptqD.y.QuadPart = static_cast<LONGLONG>(std::llround(along * base.y / baseLength * 4294967296.0));
        return 0;
    }
    case QFD_MAXEXTENTS: {
        // A null buffer asks for the size needed.
        if (!buffer)
            return sizeof(FD_DEVICEMETRICS);
        if (size < sizeof(FD_DEVICEMETRICS))
            return -1;
        FD_DEVICEMETRICS m{};
        m.flRealizedType = FDM_TYPE_BM_SIDE_CONST | FDM_TYPE_ZERO_BEARINGS;
        m.pteBase = POINTE{static_cast<FLOATL>(base.x / baseLength), static_cast<FLOATL>(base.y / baseLength)};
        m.pteSide = POINTE{static_cast<FLOATL>(-side.x / sideLength), static_cast<FLOATL>(-side.y / sideLength)};
        // Left at 0 for a proportional font, which tells GDI that there is no common advance.
        if (ifi->flInfo & FM_INFO_CONSTANT_WIDTH)
            m.lD = Whole(ifi->fwdMaxCharInc * sx);
        m.fxMaxAscender = Rounded(ascender);
        m.fxMaxDescender = Rounded(descender);
        // Lines are at least one device pixel thick.
        auto thick = [](double v) { LONG t = Whole(v); return t < 1 ? 1 : t; };
        // Font positions grow upwards and device ones downwards, hence the sign: -100 at a scale
        // of 0.1 becomes 10, below the baseline.
        m.ptlUnderline1 = POINTL{0, Whole(-ifi->fwdUnderscorePosition * sy)};
        m.ptlULThickness = POINTL{0, thick(ifi->fwdUnderscoreSize * sy)};
        m.ptlStrikeout = POINTL{0, Whole(-ifi->fwdStrikeoutPosition * sy)};
        m.ptlSOThickness = POINTL{0, thick(ifi->fwdStrikeoutSize * sy)};
        m.cxMax = static_cast<ULONG>(Whole(ifi->fwdMaxCharInc * sx));
        m.cyMax = static_cast<ULONG>(Whole(ascender + descender));
        // One bit a pixel with each row filled up to whole bytes: 13 by 20 pixels take 2 * 20 = 40
        // bytes.
        m.cjGlyphMax = (m.cxMax + 7) / 8 * m.cyMax;
        XFORML matrix{};
        if (XFORMOBJ_iGetXform(xform, &matrix) != DDI_ERROR)
            m.fdxQuantized = FD_XFORM{matrix.eM11, matrix.eM12, matrix.eM21, matrix.eM22};
        std::memcpy(buffer, &m, sizeof m);
        return sizeof(FD_DEVICEMETRICS);
    }
    default:
        return -1;
    }
}
