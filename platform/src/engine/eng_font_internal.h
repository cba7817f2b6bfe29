// The engine's font and string objects behind the FONTOBJ and STROBJ records:
// each record is the first field of a record of the stand-in's own with a mark,
// so that the engine calls of every module (each has its own copy of this
// layer) read the same objects. A realized font carries the functions of the
// module that made it, which give its glyphs and metrics.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <string>
#include <vector>

const ULONG kFntFontMark = 0x544E4F46u;  // "FONT"
const ULONG kFntStrMark = 0x4F525453u;   // "STRO"

// What a realized font answers, served by the module that realized it.
struct FntOps {
    // The glyph data of one glyph (FO_GLYPHBITS or FO_PATHOBJ); null on failure.
    GLYPHDATA *(*glyph)(void *realization, ULONG mode, HGLYPH glyph);
    IFIMETRICS *(*ifi)(void *realization);
    void (*release)(void *realization);
};

struct FntObject {
    FONTOBJ fo;
    ULONG mark;
    XFORMOBJ *xform;        // not owned by a plain font object; the realization's otherwise
    const FntOps *ops;      // null for a plain font object
    void *realization;
};
// The stand-in's record of a font object, or null for one it did not make.
FntObject *fnt_Object(FONTOBJ *font);
// A new font object (a new iUniq); freed with fnt_FreeObject, which releases the realization.
FntObject *fnt_NewObject(ULONG face, FLONG type, XFORMOBJ *xform, const FntOps *ops, void *realization);
void fnt_FreeObject(FntObject *font);

struct FntStrData {
    std::vector<GLYPHPOS> glyphs;  // positions always filled
    std::u16string text;
    ULONG runGlyphs = 0;
    size_t next = 0;
    DWORD codePage = 0;
};
struct FntString {
    STROBJ so;
    ULONG mark;
    FntStrData *data;
};
FntString *fnt_String(STROBJ *str);

// ---- the FreeType realization (gdi_ftfont.cpp) ----
struct FtRealization;

// Metrics of a realized face in device pixels (y down), as GDI gives them.
struct FntMetrics {
    LONG ascent, descent, internalLeading, externalLeading;
    LONG aveCharWidth, maxCharWidth;
    LONG underlinePosition, underlineThickness;  // below the baseline (positive down)
    LONG strikeoutPosition, strikeoutThickness;  // above the baseline (positive up)
    bool fixedPitch;
    BYTE pitchAndFamily;
    USHORT weight;
    WCHAR firstChar, lastChar, defaultChar, breakChar;
};

// A face of a font file at em height emPixels (device pixels), its baseline
// turned by escapement (tenths of a degree); null when the file is no font.
FtRealization *ft_Open(const std::string &file, double emPixels, LONG escapement, const std::u16string &family,
                       const std::u16string &face);
void ft_Close(FtRealization *font);
// The em height in pixels that gives a cell (ascent + descent) of cellPixels.
double ft_EmForCell(const std::string &file, double cellPixels);
HGLYPH ft_Glyph(FtRealization *font, char32_t ch);
// Advance of a glyph in whole device pixels along the baseline.
LONG ft_Advance(FtRealization *font, HGLYPH glyph);
const FntMetrics &ft_Metrics(FtRealization *font);
// A font object realized from font (which it then owns).
FntObject *ft_NewFontObject(FtRealization *font, ULONG face, FLONG type, SIZE resolution);
// The realization behind a font object made by this module's ft_NewFontObject.
FtRealization *ft_Realization(FONTOBJ *font);
