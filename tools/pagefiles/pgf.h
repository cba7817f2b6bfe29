// Page files: a page as a PBM and a PNG file, named by its place in the
// print (number, job, copy, side, tray), and PNG pages read back. The printed
// pages of the simulated printer go out with pgf_WritePrintedPages, the pages
// of a PCL XL stream or of the library's sheets with pgf_WritePng*.
#pragma once

#include <windows.h>

#include "sim.h"

#include <string>
#include <vector>

// An image of 8-bit RGB dots, rows of width * 3 bytes.
struct PgfImage {
    DWORD width = 0, height = 0;
    std::vector<BYTE> rgb;
};

// One printed page as its files name it.
struct PgfPrinted {
    std::string side;   // "front", "back" or "simplex"
    std::string name;   // file name without extension, "page0001-job1-copy1-simplex-tray1"
    std::string line;   // its line of pages.txt
    BOOL written;       // its PBM and PNG were written
};

// The sides of printed pages in order: a page with the first-side mark of a
// duplex group is a front, each page without it that follows unanswered
// fronts is a back (a four-page group gives two fronts, then two backs),
// every other page simplex.
std::vector<std::string> pgf_Sides(const std::vector<SimPage> &printed);
// The file name (no extension) of the page printed number-th (from 1).
std::string pgf_PageName(size_t number, const SimPage &page, const std::string &side);
// The line of pages.txt of the page printed number-th: "page 1: job 1, page 1,
// copy 1 of 1, side simplex, tray 1, 4960 x 7016 dots", with " -> NAME.pbm"
// when name is not empty.
std::string pgf_PrintedLine(size_t number, const SimPage &page, const std::string &side, const std::string &name);
// A binary PBM of one-bit rows (1 = black, stride bytes a row).
std::string pgf_Pbm(DWORD width, DWORD height, const BYTE *bits, size_t stride);
// Writes a one-bit page (1 = black) as a one-bit grey PNG; FALSE when it cannot.
BOOL pgf_WritePngBits(const std::string &path, DWORD width, DWORD height, const BYTE *bits, size_t stride);
// Writes an RGB image as a 24-bit PNG; FALSE when it cannot.
BOOL pgf_WritePngRgb(const std::string &path, const PgfImage &image);
// Reads a PNG of any kind into 8-bit RGB; FALSE with why for a file that is
// not a whole PNG (or larger than 32768 dots a side).
BOOL pgf_ReadPng(const std::string &path, PgfImage &image, std::string &why);
// Writes text to a file; FALSE when it cannot be written whole.
BOOL pgf_WriteText(const std::string &path, const std::string &text);
// Writes each printed page into folder as NAME.pbm and NAME.png; answers the
// pages with their names and lines ("page 1: job 1, page 1, copy 1 of 1, side
// simplex, tray 1, 4960 x 7016 dots -> NAME.pbm"). A page not decoded, or
// whose files cannot be written, has written FALSE.
std::vector<PgfPrinted> pgf_WritePrintedPages(const std::vector<SimPage> &printed, const std::string &folder);
// TRUE for the name of a file pgf_WritePrintedPages writes ("pageNNNN...png").
BOOL pgf_IsPageFile(const std::string &name);
