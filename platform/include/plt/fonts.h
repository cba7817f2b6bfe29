// Control interface of the font list that EnumFontFamiliesW reads: the file
// "fonts.conf" in the system root, one face a line, fields separated by '|':
//
//   family|full name|style|kind[|charset[|file]]
//
// kind is "truetype", "device" or "raster"; charset a decimal number (default
// 1, DEFAULT_CHARSET); file the font file the font engine realizes the face
// from (a host path, or a bare name: a file of the build's font folder,
// plt_BuildFontDir). Only faces with a file can draw text. Lines starting with
// '#' and empty lines are skipped.
// Faces of one family are enumerated in file order; families in the order of
// their first face. Without the file a small built-in TrueType list stands in
// (Arial, Courier New and Times New Roman, each in regular and bold).
#pragma once

#include <string>

// Host path of the root's font list.
std::string plt_FontListPath();
// Replaces the root's font list with the given lines; false when not written.
bool plt_SetFontList(const std::string &lines);

// The font list a new root gets (brenna root init, the tests' roots): DejaVu
// Sans and Sans Mono in regular and bold, DejaVu Serif regular only, the
// dialog faces "MS Shell Dlg" and "MS Shell Dlg 2" (DejaVu Sans Condensed,
// regular and bold), and the two Chinese faces whose simulated bold prints as
// bitmaps, backed by DejaVu Sans.
std::string plt_DefaultFontList();
// Writes plt_DefaultFontList as the root's font list; false when not written.
bool plt_WriteDefaultFontList();

// The face GDI's mapper chooses for a requested family name, weight, italic
// and lfPitchAndFamily: the family itself (case-insensitive), else the family
// whose name without spaces is the request's without spaces ("DejaVuSans"),
// else the first face of the same pitch and family kind, else the first face
// with a file. In the family the face of the style; without one the regular
// face, the style simulated.
struct PltMappedFace {
    std::u16string family, fullName;
    std::string file;  // host path
    bool simBold = false, simItalic = false;
    unsigned char charset = 0;
};
// false when the list has no face with a file.
bool plt_MapFace(const std::u16string &family, int weight, bool italic, unsigned char pitchAndFamily,
                 PltMappedFace *out);
