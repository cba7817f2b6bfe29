// The engine header for the Windows build: the cross compiler's <winddi.h>, and
// for a user-mode printer driver (USERMODE_DRIVER) the engine memory calls as
// Windows gives them to such a driver. There EngAllocMem and EngFreeMem are no
// calls into GDI but macros over the process's global memory, which is also what
// a user-mode driver hands back a glyph set of EngComputeGlyphSet with; the
// compiler's header declares only the kernel-mode functions, which no user-mode
// DLL can import.
#pragma once

#include_next <winddi.h>

#if defined(USERMODE_DRIVER)
#undef EngAllocMem
#undef EngFreeMem
#define EngAllocMem(flags, cj, tag) \
    (reinterpret_cast<PVOID>(GlobalAlloc(((flags) & FL_ZERO_MEMORY) ? GPTR : GMEM_FIXED, (cj))))
#define EngFreeMem(p) GlobalFree(reinterpret_cast<HGLOBAL>(p))
#endif
