// Test interface of the engine's font and string objects as a driver sees them:
// a FONTOBJ of a face with its notional-to-device transform (FONTOBJ_pxoGetXform);
// a FONTOBJ realized by the font engine (FreeType) from a font file, whose
// FONTOBJ_cGetGlyphs gives outlines and one-bit bitmaps and FONTOBJ_pifi the
// face's metrics; a STROBJ of a string with its glyph positions; and the count
// of desktop contexts still out.
#pragma once

#include "winddi.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct PltFontObjectFree {
    void operator()(FONTOBJ *font) const;
};
using PltFontObject = std::unique_ptr<FONTOBJ, PltFontObjectFree>;

struct PltStringObjectFree {
    void operator()(STROBJ *str) const;
};
using PltStringObject = std::unique_ptr<STROBJ, PltStringObjectFree>;

// A font object of face iFace (flFontType type, iUniq a new number each time)
// whose transform is xform (not owned; null: FONTOBJ_pxoGetXform answers NULL).
// It has no glyphs and no metrics.
PltFontObject plt_MakeFontObject(ULONG face, XFORMOBJ *xform, FLONG type = FO_TYPE_DEVICE);

// Folder of the font files the build provides (the DejaVu faces), no trailing slash.
std::string plt_BuildFontDir();
// Host path of a font file of that folder ("DejaVuSans.ttf").
std::string plt_BuildFontFile(const std::string &name);

// A realized font: a face of a font file at an em height in device pixels,
// its baseline turned counter-clockwise by escapement (tenths of a degree).
// type is FO_TYPE_TRUETYPE with FO_SIM_BOLD / FO_SIM_ITALIC when GDI simulates
// the style; outlines and bitmaps are the face's own (never emboldened or
// slanted). The IFIMETRICS names are family and face (empty: the file's names).
struct PltFontDesc {
    std::string file;
    double emPixels = 50.0;
    LONG escapement = 0;
    ULONG iFace = 1;
    FLONG type = FO_TYPE_TRUETYPE;
    std::u16string family, face;
    SIZE resolution{600, 600};  // sizLogResPpi
};
// Null when the file cannot be read as a font or the size is not above 0.
PltFontObject plt_MakeRealizedFont(const PltFontDesc &desc);

// The glyph handle of a character in a realized font (0: the face's missing
// glyph), and its advance in whole device pixels along the baseline.
HGLYPH plt_FontGlyph(FONTOBJ *font, WCHAR ch);
LONG plt_FontAdvance(FONTOBJ *font, HGLYPH glyph);
// Glyph data of FONTOBJ_cGetGlyphs still held, over all realized fonts.
size_t plt_LiveGlyphCount();
// While timing is on, the CPU time the font engine spends answering
// FONTOBJ_cGetGlyphs of the realized fonts (FreeType loading outlines and
// bitmaps, on the thread that asks) adds up, in nanoseconds, so that a
// benchmark can count the font engine's work apart from the driver that asks for it.
void plt_TimeFontGlyphs(bool on);
unsigned long long plt_FontGlyphNanoseconds();

// A string as GDI hands it to DrvTextOut. Glyph handles come from font (a
// realized font; without one each character's code is its handle). Positions:
// positions when given (one per character), else from origin: for ulCharInc
// (charInc not 0) i x charInc along x (or y with SO_VERTICAL in accel; back
// with SO_REVERSED), else the font's advances along the turned baseline.
// positionsGiven puts them in pgp; otherwise pgp is null and only STROBJ_bEnum
// gives them, runGlyphs at a time (0: all in one run).
struct PltTextDesc {
    std::u16string text;
    POINTL origin{0, 0};
    std::vector<POINTL> positions;
    ULONG charInc = 0;
    FLONG accel = SO_HORIZONTAL;
    bool positionsGiven = true;
    ULONG runGlyphs = 0;
    RECTL background{0, 0, 0, 0};
    DWORD codePage = 0;
};
// Null when positions are given for a different number of characters.
PltStringObject plt_MakeStringObject(const PltTextDesc &desc, FONTOBJ *font = nullptr);

// Both objects of a text call, the string's glyphs from the font.
struct PltTextObjects {
    PltFontObject font;
    PltStringObject str;
};
// Null members when either is refused.
PltTextObjects plt_MakeTextObjects(const PltFontDesc &font, const PltTextDesc &text);

// Device contexts of GetDC not given back.
size_t plt_OpenWindowDcCount();
