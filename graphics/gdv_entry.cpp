// The exports of the graphics module: its entry, the three driver calls and
// the 25 functions of the driver function table, each wrapped in its trace
// entry and exit lines.
#include "draw/dfn_query.h"
#include "gdv_body.h"
#include "trc.h"

#include "draw/drw.h"

// DllMain keeps nothing of its own: the module paths at attach, the resource
// module released at detach. It is the module's entry, not one of its exports:
// the build gives it to each platform's loader (ENTRY in CMakeLists.txt).
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// C linkage keeps the C++ compiler from mangling the names, since the loader and GDI look the
// three driver calls up by name.
#define GDV_EXPORT extern "C" __declspec(dllexport)

// These prototypes stand ahead of the function table, which takes the functions' addresses. They
// also carry the linkage and export attributes for the definitions further down, which repeat only
// the return type and APIENTRY; a definition whose parameters differ would no longer match its
// exported declaration.
GDV_EXPORT BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG cj, DRVENABLEDATA *data);
GDV_EXPORT VOID APIENTRY DrvDisableDriver();
GDV_EXPORT BOOL APIENTRY DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD cb, PDWORD needed);
// The DHPDEV returned here is the driver's own value: GDI passes it back to the other device calls
// and stores it in SURFOBJ::dhpdev, from which the document calls recover their Pdev.
GDV_EXPORT DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *devmode, LPWSTR logAddress, ULONG patternCount, HSURF *patterns,
                                         ULONG capsBytes, ULONG *caps, ULONG devInfoBytes, DEVINFO *devInfo,
                                         HDEV hdev, LPWSTR deviceName, HANDLE printer);
GDV_EXPORT BOOL APIENTRY DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
GDV_EXPORT VOID APIENTRY DrvCompletePDEV(DHPDEV pdev, HDEV hdev);
GDV_EXPORT VOID APIENTRY DrvDisablePDEV(DHPDEV pdev);
GDV_EXPORT HSURF APIENTRY DrvEnableSurface(DHPDEV pdev);
GDV_EXPORT VOID APIENTRY DrvDisableSurface(DHPDEV pdev);
GDV_EXPORT BOOL APIENTRY DrvBitBlt(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate,
                                   RECTL *targetRect, POINTL *sourcePoint, POINTL *maskPoint, BRUSHOBJ *brush,
                                   POINTL *brushOrigin, ROP4 rop4);
GDV_EXPORT BOOL APIENTRY DrvStretchBlt(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip,
                                       XLATEOBJ *xlate, COLORADJUSTMENT *adjust, POINTL *halftoneOrigin,
                                       RECTL *targetRect, RECTL *sourceRect, POINTL *maskPoint, ULONG mode);
GDV_EXPORT BOOL APIENTRY DrvCopyBits(SURFOBJ *target, SURFOBJ *source, CLIPOBJ *clip, XLATEOBJ *xlate,
                                     RECTL *targetRect, POINTL *sourcePoint);
GDV_EXPORT BOOL APIENTRY DrvTextOut(SURFOBJ *so, STROBJ *str, FONTOBJ *font, CLIPOBJ *clip, RECTL *extra,
                                    RECTL *opaque, BRUSHOBJ *fore, BRUSHOBJ *opaqueBrush, POINTL *origin, MIX mix);
GDV_EXPORT PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR *id);
GDV_EXPORT PVOID APIENTRY DrvQueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR *id);
GDV_EXPORT LONG APIENTRY DrvQueryFontData(DHPDEV pdev, FONTOBJ *font, ULONG mode, HGLYPH glyph, GLYPHDATA *data,
                                          PVOID buffer, ULONG cb);
GDV_EXPORT BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV pdev, FONTOBJ *font, ULONG mode, HGLYPH *glyphs,
                                               PVOID widths, ULONG count);
GDV_EXPORT BOOL APIENTRY DrvSendPage(SURFOBJ *so);
GDV_EXPORT BOOL APIENTRY DrvStrokePath(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *brush,
                                       POINTL *brushOrigin, LINEATTRS *line, MIX mix);
GDV_EXPORT BOOL APIENTRY DrvFillPath(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, BRUSHOBJ *brush,
                                     POINTL *brushOrigin, MIX mix, FLONG options);
GDV_EXPORT BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform,
                                              BRUSHOBJ *stroke, LINEATTRS *line, BRUSHOBJ *fill,
                                              POINTL *brushOrigin, MIX mixFill, FLONG options);
GDV_EXPORT BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ *brush, SURFOBJ *target, SURFOBJ *pattern, SURFOBJ *mask,
                                         XLATEOBJ *xlate, ULONG hatch);
GDV_EXPORT BOOL APIENTRY DrvStartPage(SURFOBJ *so);
GDV_EXPORT BOOL APIENTRY DrvStartDoc(SURFOBJ *so, LPWSTR docName, DWORD jobId);
GDV_EXPORT ULONG APIENTRY DrvEscape(SURFOBJ *so, ULONG escape, ULONG cjIn, PVOID in, ULONG cjOut, PVOID out);
GDV_EXPORT BOOL APIENTRY DrvEndDoc(SURFOBJ *so, FLONG flags);
GDV_EXPORT ULONG APIENTRY DrvGetGlyphMode(DHPDEV pdev, FONTOBJ *font);
// rop4 is declared as a DWORD here, whereas DrvBitBlt uses ROP4; both are 32 bits wide.
GDV_EXPORT BOOL APIENTRY DrvStretchBltROP(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip,
                                          XLATEOBJ *xlate, COLORADJUSTMENT *adjust, POINTL *halftoneOrigin,
                                          RECTL *targetRect, RECTL *sourceRect, POINTL *maskPoint, ULONG mode,
                                          BRUSHOBJ *brush, DWORD rop4);

namespace {

// A pointer or handle as the exit line shows it: its low 32 bits.
DWORD Low32(const void *p)
{
    // The cast goes through ULONG_PTR, so the cut to 32 bits is explicit on 64-bit builds:
    // 0x00000001A2B3C4D0 is shown as 0xA2B3C4D0. Two different pointers can therefore look alike
    // in the log. The result is for trace lines only; the wrappers return the full value.
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(p));
}

// The table functions have different signatures, but DRVFN holds one generic PFN type. GDI casts
// the pointer back according to the row's index, so the compiler cannot notice a function placed
// beside the wrong INDEX_ constant.
PFN Entry(void *fn)
{
    return reinterpret_cast<PFN>(fn);
}

} // namespace

// The driver function table handed to GDI, in this order.
extern const DRVFN gdv_DriverFunctions[] = {
    {INDEX_DrvEnablePDEV, Entry(reinterpret_cast<void *>(DrvEnablePDEV))},
    {INDEX_DrvResetPDEV, Entry(reinterpret_cast<void *>(DrvResetPDEV))},
    {INDEX_DrvCompletePDEV, Entry(reinterpret_cast<void *>(DrvCompletePDEV))},
    {INDEX_DrvDisablePDEV, Entry(reinterpret_cast<void *>(DrvDisablePDEV))},
    {INDEX_DrvEnableSurface, Entry(reinterpret_cast<void *>(DrvEnableSurface))},
    {INDEX_DrvDisableSurface, Entry(reinterpret_cast<void *>(DrvDisableSurface))},
    {INDEX_DrvBitBlt, Entry(reinterpret_cast<void *>(DrvBitBlt))},
    {INDEX_DrvStretchBlt, Entry(reinterpret_cast<void *>(DrvStretchBlt))},
    {INDEX_DrvCopyBits, Entry(reinterpret_cast<void *>(DrvCopyBits))},
    {INDEX_DrvTextOut, Entry(reinterpret_cast<void *>(DrvTextOut))},
    {INDEX_DrvQueryFont, Entry(reinterpret_cast<void *>(DrvQueryFont))},
    {INDEX_DrvQueryFontTree, Entry(reinterpret_cast<void *>(DrvQueryFontTree))},
    {INDEX_DrvQueryFontData, Entry(reinterpret_cast<void *>(DrvQueryFontData))},
    {INDEX_DrvQueryAdvanceWidths, Entry(reinterpret_cast<void *>(DrvQueryAdvanceWidths))},
    {INDEX_DrvSendPage, Entry(reinterpret_cast<void *>(DrvSendPage))},
    {INDEX_DrvStrokePath, Entry(reinterpret_cast<void *>(DrvStrokePath))},
    {INDEX_DrvFillPath, Entry(reinterpret_cast<void *>(DrvFillPath))},
    {INDEX_DrvStrokeAndFillPath, Entry(reinterpret_cast<void *>(DrvStrokeAndFillPath))},
    {INDEX_DrvRealizeBrush, Entry(reinterpret_cast<void *>(DrvRealizeBrush))},
    {INDEX_DrvStartPage, Entry(reinterpret_cast<void *>(DrvStartPage))},
    {INDEX_DrvStartDoc, Entry(reinterpret_cast<void *>(DrvStartDoc))},
    {INDEX_DrvEscape, Entry(reinterpret_cast<void *>(DrvEscape))},
    {INDEX_DrvEndDoc, Entry(reinterpret_cast<void *>(DrvEndDoc))},
    {INDEX_DrvGetGlyphMode, Entry(reinterpret_cast<void *>(DrvGetGlyphMode))},
    {INDEX_DrvStretchBltROP, Entry(reinterpret_cast<void *>(DrvStretchBltROP))},
};
// A const at namespace scope is local to its source file by default, so extern is needed for
// gdv_driver.cpp to link to it. gdv_EnableDriver hands this count to GDI beside the table pointer,
// and deriving it from the array keeps the two in step.
extern const ULONG gdv_DriverFunctionCount = sizeof gdv_DriverFunctions / sizeof gdv_DriverFunctions[0];
// Adding or removing a table row stops the build until this number is changed as well. It checks
// the number of rows, not that an index and its function belong together.
static_assert(sizeof gdv_DriverFunctions / sizeof gdv_DriverFunctions[0] == 25);

// Only process attach and detach do work; thread notifications fall through to the TRUE at the
// end. It runs under the loader lock, so work added here must not load libraries or wait for other
// threads.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        // The log name is set at attach, ahead of the driver calls that write trace lines.
        trc_SetLogFileName(TRC_GRAPHICS_LOG_FILE);
        // The array is zero-filled so that the path is an empty string, not stack contents, if
        // GetModuleFileNameW fails; its result is not tested.
        WCHAR path[MAX_PATH] = {};
        GetModuleFileNameW(instance, path, MAX_PATH);
        // Both the instance handle and the path come from the loader's view of this DLL, not from
        // the host process: passing a null handle to GetModuleFileNameW would have given the path
        // of the executable.
        itm_InitModulePaths(instance, path);
    } else if (reason == DLL_PROCESS_DETACH) {
        // gdv_DisableDriver calls this too, so in a normal unload it runs a second time and has to
        // stay harmless when the module is already released. As reserved is ignored, it also runs
        // when the whole process is ending.
        itm_ReleaseModule();
    }
    // A FALSE at process attach would make the load of the DLL fail.
    return TRUE;
}

// The first driver call GDI makes. Its body fills DRVENABLEDATA with the version, the function
// count and the table, and through that table GDI reaches the other functions; only this call,
// DrvDisableDriver and DrvQueryDriverInfo have no row there.
BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG cj, DRVENABLEDATA *data)
{
    // The wrappers share one shape: an entry line, the body, an exit line, then the return. The
    // texts are literals, so a renamed function needs its trace texts changed by hand.
    trc_Enter(TEXT("DrvEnableDriver"));
    // The result is kept in a local so that the exit line can show it before it is returned; a
    // direct return would leave the entry line without its partner.
    BOOL r = gdv_EnableDriver(engineVersion, cj, data);
    trc_Leave(TEXT("DrvEnableDriver RetValue = %d"), r);
    return r;
}

// Undoes DrvEnableDriver: the body deletes the locks, frees the glyph-set cache and releases the
// resource module. With no result to show, the exit line carries just the name.
VOID APIENTRY DrvDisableDriver()
{
    trc_Enter(TEXT("DrvDisableDriver"));
    gdv_DisableDriver();
    trc_Leave(TEXT("DrvDisableDriver"));
}

// GDI asks this with DRVQUERY_USERMODE to learn where the driver runs; the body answers with a
// DWORD of 1, meaning user mode.
BOOL APIENTRY DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD cb, PDWORD needed)
{
    trc_Enter(TEXT("DrvQueryDriverInfo"));
    BOOL r = gdv_QueryDriverInfo(mode, buffer, cb, needed);
    trc_Leave(TEXT("DrvQueryDriverInfo RetValue = %d"), r);
    return r;
}

DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *devmode, LPWSTR logAddress, ULONG patternCount, HSURF *patterns,
                              ULONG capsBytes, ULONG *caps, ULONG devInfoBytes, DEVINFO *devInfo, HDEV hdev,
                              LPWSTR deviceName, HANDLE printer)
{
    // Of the exports only this one calls trc_Init, and it does so before its own entry line, so
    // the tracing set up here already applies to that line.
    trc_Init();
    trc_Enter(TEXT("DrvEnablePDEV"));
    // The arguments pass straight through in GDI's order. Several neighbours are plain ULONG or
    // pointer types, so two swapped ones could compile unnoticed.
    DHPDEV r = gdv_EnablePdev(devmode, logAddress, patternCount, patterns, capsBytes, caps, devInfoBytes, devInfo,
                              hdev, deviceName, printer);
    // A failed call shows as 0x00000000, the null DHPDEV that tells GDI no device was made.
    trc_Leave(TEXT("DrvEnablePDEV RetValue = 0x%08X"), Low32(r));
    return r;
}

// GDI calls this when an application changes its DEVMODE within a document: the new record already
// exists and the old one is not yet disabled, so both are at hand for moving state across.
BOOL APIENTRY DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev)
{
    trc_Enter(TEXT("DrvResetPDEV"));
    BOOL r = gdv_ResetPdev(oldPdev, newPdev);
    trc_Leave(TEXT("DrvResetPDEV RetValue = %d"), r);
    return r;
}

// GDI's own handle for the finished device arrives here; engine calls that take an HDEV need this
// value rather than the driver's DHPDEV.
VOID APIENTRY DrvCompletePDEV(DHPDEV pdev, HDEV hdev)
{
    trc_Enter(TEXT("DrvCompletePDEV"));
    gdv_CompletePdev(pdev, hdev);
    trc_Leave(TEXT("DrvCompletePDEV"));
}

// The last call for a device; after it GDI no longer uses the DHPDEV, and the surface has been
// disabled before.
VOID APIENTRY DrvDisablePDEV(DHPDEV pdev)
{
    trc_Enter(TEXT("DrvDisablePDEV"));
    gdv_DisablePdev(pdev);
    trc_Leave(TEXT("DrvDisablePDEV"));
}

// A zero HSURF tells GDI that the surface could not be made.
HSURF APIENTRY DrvEnableSurface(DHPDEV pdev)
{
    trc_Enter(TEXT("DrvEnableSurface"));
    HSURF r = gdv_EnableSurface(pdev);
    trc_Leave(TEXT("DrvEnableSurface RetValue = 0x%08X"), Low32(r));
    return r;
}

VOID APIENTRY DrvDisableSurface(DHPDEV pdev)
{
    trc_Enter(TEXT("DrvDisableSurface"));
    gdv_DisableSurface(pdev);
    trc_Leave(TEXT("DrvDisableSurface"));
}

// The low two bytes of rop4 hold the operations for mask bits of 1 and 0. When they are equal, as
// in 0xCCCC, the result does not depend on the mask.
BOOL APIENTRY DrvBitBlt(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate,
                        RECTL *targetRect, POINTL *sourcePoint, POINTL *maskPoint, BRUSHOBJ *brush,
                        POINTL *brushOrigin, ROP4 rop4)
{
    trc_Enter(TEXT("DrvBitBlt"));
    BOOL r = gdv_BitBlt(target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin,
                        rop4);
    trc_Leave(TEXT("DrvBitBlt RetValue = %d"), r);
    return r;
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate,
                            COLORADJUSTMENT *adjust, POINTL *halftoneOrigin, RECTL *targetRect, RECTL *sourceRect,
                            POINTL *maskPoint, ULONG mode)
{
    trc_Enter(TEXT("DrvStretchBlt"));
    // halftoneOrigin is still passed on to keep the body's parameters in GDI's order, though that
    // body does not use it.
    BOOL r = gdv_StretchBlt(target, source, mask, clip, xlate, adjust, halftoneOrigin, targetRect, sourceRect,
                            maskPoint, mode);
    trc_Leave(TEXT("DrvStretchBlt RetValue = %d"), r);
    return r;
}

BOOL APIENTRY DrvCopyBits(SURFOBJ *target, SURFOBJ *source, CLIPOBJ *clip, XLATEOBJ *xlate, RECTL *targetRect,
                          POINTL *sourcePoint)
{
    trc_Enter(TEXT("DrvCopyBits"));
    // TRUE can also mean that the rectangle was only erased to white, which is the body's answer
    // to a source that is not a bitmap.
    BOOL r = gdv_CopyBits(target, source, clip, xlate, targetRect, sourcePoint);
    trc_Leave(TEXT("DrvCopyBits RetValue = %d"), r);
    return r;
}

BOOL APIENTRY DrvTextOut(SURFOBJ *so, STROBJ *str, FONTOBJ *font, CLIPOBJ *clip, RECTL *extra, RECTL *opaque,
                         BRUSHOBJ *fore, BRUSHOBJ *opaqueBrush, POINTL *origin, MIX mix)
{
    trc_Enter(TEXT("DrvTextOut"));
    // Text goes directly to the drawing code: there is no gdv_ body between, so no argument is
    // checked on the way as it is for the blits and paths.
    BOOL r = drw_TextOut(so, str, font, clip, extra, opaque, fore, opaqueBrush, origin, mix);
    trc_Leave(TEXT("DrvTextOut RetValue = %d"), r);
    return r;
}

// The brush realization and the escapes refuse until the brush and escape
// code answers them.
PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR *id)
{
    trc_Enter(TEXT("DrvQueryFont"));
    // The four font queries go directly to the dfn_ functions, with the DHPDEV handed over as GDI
    // gave it.
    PIFIMETRICS r = dfn_QueryFont(pdev, file, face, id);
    trc_Leave(TEXT("DrvQueryFont RetValue = 0x%08X"), Low32(r));
    return r;
}

PVOID APIENTRY DrvQueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR *id)
{
    trc_Enter(TEXT("DrvQueryFontTree"));
    PVOID r = dfn_QueryFontTree(pdev, file, face, mode, id);
    // Only the low half of the pointer is logged on a 64-bit build, while the caller receives it
    // whole.
    trc_Leave(TEXT("DrvQueryFontTree RetValue = 0x%08X"), Low32(r));
    return r;
}

LONG APIENTRY DrvQueryFontData(DHPDEV pdev, FONTOBJ *font, ULONG mode, HGLYPH glyph, GLYPHDATA *data, PVOID buffer,
                               ULONG cb)
{
    trc_Enter(TEXT("DrvQueryFontData"));
    LONG r = dfn_QueryFontData(pdev, font, mode, glyph, data, buffer, cb);
    // The result is a signed LONG, so an FD_ERROR answer appears as -1 in the log.
    trc_Leave(TEXT("DrvQueryFontData RetValue = %ld"), r);
    return r;
}

BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV pdev, FONTOBJ *font, ULONG mode, HGLYPH *glyphs, PVOID widths,
                                    ULONG count)
{
    trc_Enter(TEXT("DrvQueryAdvanceWidths"));
    BOOL r = dfn_QueryAdvanceWidths(pdev, font, mode, glyphs, widths, count);
    trc_Leave(TEXT("DrvQueryAdvanceWidths RetValue = %d"), r);
    return r;
}

BOOL APIENTRY DrvSendPage(SURFOBJ *so)
{
    trc_Enter(TEXT("DrvSendPage"));
    // FALSE covers two separate failures, flushing the queued images and sending the page, and the
    // trace line does not tell them apart.
    BOOL r = gdv_SendPage(so);
    trc_Leave(TEXT("DrvSendPage RetValue = %d"), r);
    return r;
}

BOOL APIENTRY DrvStrokePath(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *brush,
                            POINTL *brushOrigin, LINEATTRS *line, MIX mix)
{
    trc_Enter(TEXT("DrvStrokePath"));
    // A FALSE with ERROR_INVALID_PARAMETER comes from the body's own check, for instance a
    // geometric line without a transform.
    BOOL r = gdv_StrokePath(so, path, clip, xform, brush, brushOrigin, line, mix);
    trc_Leave(TEXT("DrvStrokePath RetValue = %d"), r);
    return r;
}

BOOL APIENTRY DrvFillPath(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, BRUSHOBJ *brush, POINTL *brushOrigin, MIX mix,
                          FLONG options)
{
    trc_Enter(TEXT("DrvFillPath"));
    BOOL r = gdv_FillPath(so, path, clip, brush, brushOrigin, mix, options);
    trc_Leave(TEXT("DrvFillPath RetValue = %d"), r);
    return r;
}

BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *stroke,
                                   LINEATTRS *line, BRUSHOBJ *fill, POINTL *brushOrigin, MIX mixFill, FLONG options)
{
    trc_Enter(TEXT("DrvStrokeAndFillPath"));
    // The stroke brush comes before the line and the fill brush after it; both brushes have the
    // same type, so swapping them would compile and exchange the colours of outline and interior.
    BOOL r = gdv_StrokeAndFillPath(so, path, clip, xform, stroke, line, fill, brushOrigin, mixFill, options);
    trc_Leave(TEXT("DrvStrokeAndFillPath RetValue = %d"), r);
    return r;
}

BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ *brush, SURFOBJ *target, SURFOBJ *pattern, SURFOBJ *mask, XLATEOBJ *xlate,
                              ULONG hatch)
{
    trc_Enter(TEXT("DrvRealizeBrush"));
    // On success the realization hangs on brush->pvRbrush, where GDI finds it for later drawing; a
    // hatch below 6 stores colours without pattern rows.
    BOOL r = gdv_RealizeBrush(brush, target, pattern, mask, xlate, hatch);
    trc_Leave(TEXT("DrvRealizeBrush RetValue = %d"), r);
    return r;
}

BOOL APIENTRY DrvStartPage(SURFOBJ *so)
{
    trc_Enter(TEXT("DrvStartPage"));
    BOOL r = gdv_StartPage(so);
    trc_Leave(TEXT("DrvStartPage RetValue = %d"), r);
    return r;
}

BOOL APIENTRY DrvStartDoc(SURFOBJ *so, LPWSTR docName, DWORD jobId)
{
    trc_Enter(TEXT("DrvStartDoc"));
    // On a record made by a reset this answers TRUE without preparing a job, so a second
    // DrvStartDoc line in the trace need not mean a second job.
    BOOL r = gdv_StartDoc(so, docName, jobId);
    trc_Leave(TEXT("DrvStartDoc RetValue = %d"), r);
    return r;
}

ULONG APIENTRY DrvEscape(SURFOBJ *so, ULONG escape, ULONG cjIn, PVOID in, ULONG cjOut, PVOID out)
{
    trc_Enter(TEXT("DrvEscape"));
    ULONG r = gdv_Escape(so, escape, cjIn, in, cjOut, out);
    // The result is unsigned but printed as signed: 0xFFFFFFFF would be logged as -1.
    trc_Leave(TEXT("DrvEscape RetValue = %ld"), r);
    return r;
}

BOOL APIENTRY DrvEndDoc(SURFOBJ *so, FLONG flags)
{
    trc_Enter(TEXT("DrvEndDoc"));
    // A FALSE here means that job_End failed, or that the surface or its record was refused. An
    // aborted document on a valid record answers TRUE.
    BOOL r = gdv_EndDoc(so, flags);
    trc_Leave(TEXT("DrvEndDoc RetValue = %d"), r);
    return r;
}

ULONG APIENTRY DrvGetGlyphMode(DHPDEV pdev, FONTOBJ *font)
{
    trc_Enter(TEXT("DrvGetGlyphMode"));
    // The answer is fixed, so neither the device nor the font is looked at: GDI is asked to cache
    // glyphs as bitmaps for each font, rather than as handles or outlines.
    ULONG r = FO_GLYPHBITS;
    trc_Leave(TEXT("DrvGetGlyphMode RetValue = %ld"), r);
    return r;
}

BOOL APIENTRY DrvStretchBltROP(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate,
                               COLORADJUSTMENT *adjust, POINTL *halftoneOrigin, RECTL *targetRect, RECTL *sourceRect,
                               POINTL *maskPoint, ULONG mode, BRUSHOBJ *brush, DWORD rop4)
{
    trc_Enter(TEXT("DrvStretchBltROP"));
    // Unlike in DrvStretchBlt, the halftone origin is used: the body passes it on as the origin
    // for the brush.
    BOOL r = gdv_StretchBltRop(target, source, mask, clip, xlate, adjust, halftoneOrigin, targetRect, sourceRect,
                               maskPoint, mode, brush, rop4);
    trc_Leave(TEXT("DrvStretchBltROP RetValue = %d"), r);
    return r;
}
