// The engine header for the Windows build: the cross compiler's <winddi.h>, and
// for a user-mode printer driver (USERMODE_DRIVER) the engine memory calls as
// Windows gives them to such a driver. There EngAllocMem and EngFreeMem are no
// calls into GDI but macros over the process's global memory, which is also what
// a user-mode driver hands back a glyph set of EngComputeGlyphSet with; the
// compiler's header declares only the kernel-mode functions, which no user-mode
// DLL can import.
#pragma once

#include_next <winddi.h>

// The extended metrics of a printer font, which Windows declares in the
// printer-font header the cross compiler lacks (26 16-bit fields, 52 bytes).
#ifndef BRENNA_EXTTEXTMETRIC
#define BRENNA_EXTTEXTMETRIC
typedef struct _EXTTEXTMETRIC {
    short emSize;
    short emPointSize;
    short emOrientation;
    short emMasterHeight;
    short emMinScale;
    short emMaxScale;
    short emMasterUnits;
    short emCapHeight;
    short emXHeight;
    short emLowerCaseAscent;
    short emLowerCaseDescent;
    short emSlant;
    short emSuperScript;
    short emSubScript;
    short emSuperScriptSize;
    short emSubScriptSize;
    short emUnderlineOffset;
    short emUnderlineWidth;
    short emDoubleUpperUnderlineOffset;
    short emDoubleLowerUnderlineOffset;
    short emDoubleUpperUnderlineWidth;
    short emDoubleLowerUnderlineWidth;
    short emStrikeOutOffset;
    short emStrikeOutWidth;
    WORD emKernPairs;
    WORD emKernTracks;
} EXTTEXTMETRIC, *PEXTTEXTMETRIC;
#endif

#if defined(USERMODE_DRIVER)
#undef EngAllocMem
#undef EngFreeMem
#define EngAllocMem(flags, cj, tag) \
    (reinterpret_cast<PVOID>(GlobalAlloc(((flags) & FL_ZERO_MEMORY) ? GPTR : GMEM_FIXED, (cj))))
#define EngFreeMem(p) GlobalFree(reinterpret_cast<HGLOBAL>(p))
#endif
