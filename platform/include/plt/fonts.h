// Control interface of the font list that EnumFontFamiliesW reads: the file
// "fonts.conf" in the system root, one face a line, fields separated by '|':
//
//   family|full name|style|kind[|charset]
//
// kind is "truetype", "device" or "raster"; charset a decimal number (default
// 1, DEFAULT_CHARSET). Lines starting with '#' and empty lines are skipped.
// Faces of one family are enumerated in file order; families in the order of
// their first face. Without the file a small built-in TrueType list stands in
// (Arial, Courier New and Times New Roman, each in regular and bold).
#pragma once

#include <string>

// Host path of the root's font list.
std::string plt_FontListPath();
// Replaces the root's font list with the given lines; false when not written.
bool plt_SetFontList(const std::string &lines);
