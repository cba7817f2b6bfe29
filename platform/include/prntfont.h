// The printer-font header: the extended metrics of a printer font, which
// Windows declares apart from the engine header.
#pragma once

#include "win_base.h"

#include <cstddef>

// The extended metrics of a printer font: 26 16-bit fields.
typedef struct _EXTTEXTMETRIC {
    SHORT emSize;
    SHORT emPointSize;
    SHORT emOrientation;
    SHORT emMasterHeight;
    SHORT emMinScale;
    SHORT emMaxScale;
    SHORT emMasterUnits;
    SHORT emCapHeight;
    SHORT emXHeight;
    SHORT emLowerCaseAscent;
    SHORT emLowerCaseDescent;
    SHORT emSlant;
    SHORT emSuperScript;
    SHORT emSubScript;
    SHORT emSuperScriptSize;
    SHORT emSubScriptSize;
    SHORT emUnderlineOffset;
    SHORT emUnderlineWidth;
    SHORT emDoubleUpperUnderlineOffset;
    SHORT emDoubleLowerUnderlineOffset;
    SHORT emDoubleUpperUnderlineWidth;
    SHORT emDoubleLowerUnderlineWidth;
    SHORT emStrikeOutOffset;
    SHORT emStrikeOutWidth;
    WORD emKernPairs;
    WORD emKernTracks;
} EXTTEXTMETRIC, *PEXTTEXTMETRIC;
static_assert(sizeof(EXTTEXTMETRIC) == 52);
static_assert(offsetof(EXTTEXTMETRIC, emMinScale) == 8);
static_assert(offsetof(EXTTEXTMETRIC, emSlant) == 22);
static_assert(offsetof(EXTTEXTMETRIC, emUnderlineWidth) == 34);
static_assert(offsetof(EXTTEXTMETRIC, emStrikeOutWidth) == 46);
