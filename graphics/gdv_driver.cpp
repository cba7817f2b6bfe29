// The driver-wide calls: DrvEnableDriver, DrvDisableDriver, DrvQueryDriverInfo,
// the default glyph set, and the trace hook.
#include "gdv_body.h"

#include "draw/drw.h"

#include <cstring>

extern const DRVFN gdv_DriverFunctions[];
extern const ULONG gdv_DriverFunctionCount;

namespace {

// The driver interface version this driver is written to.
const ULONG kDriverVersion = 0x20000;

FD_GLYPHSET *g_defaultGlyphSet = nullptr;  // under the glyph-set lock

} // namespace

BOOL gdv_EnableDriver(ULONG engineVersion, ULONG cj, DRVENABLEDATA *data)
{
    if (engineVersion < kDriverVersion || cj < sizeof(DRVENABLEDATA) || !data) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    data->iDriverVersion = kDriverVersion;
    data->c = gdv_DriverFunctionCount;
    data->pdrvfn = const_cast<DRVFN *>(gdv_DriverFunctions);
    gdv_CreateLocks();
    if (!dfn_InitGlyphSetCache()) {
        // Nothing stays made when GDI is told the driver cannot start.
        dfn_FreeGlyphSetCache();
        gdv_DeleteLocks();
        return FALSE;
    }
    return TRUE;
}

void gdv_DisableDriver()
{
    gdv_DeleteLocks();
    dfn_FreeGlyphSetCache();
    itm_ReleaseModule();
}

BOOL gdv_QueryDriverInfo(DWORD mode, PVOID buffer, DWORD cb, PDWORD needed)
{
    if (mode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (needed)
        *needed = sizeof(DWORD);
    if (cb < sizeof(DWORD) || !buffer) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    DWORD userMode = 1;
    std::memcpy(buffer, &userMode, sizeof userMode);
    return TRUE;
}

BOOL gdv_CreateDefaultGlyphSet()
{
    if (g_defaultGlyphSet)
        return TRUE;
    g_defaultGlyphSet = EngComputeGlyphSet(0, 0, 256);
    return g_defaultGlyphSet != nullptr;
}

const FD_GLYPHSET *gdv_DefaultGlyphSet()
{
    return g_defaultGlyphSet;
}

void gdv_FreeGlyphSets()
{
    EngFreeMem(g_defaultGlyphSet);
    g_defaultGlyphSet = nullptr;
}

void gdv_TraceHook(Pdev *, ...)
{
}
