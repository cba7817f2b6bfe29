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

// How a page's PNG is turned from the bitmap the device received, so that it
// stands as a person holds the printed sheet.
enum PgfTurn {
    PGF_TURN_NONE,   // the page came upright
    PGF_TURN_LEFT,   // a quarter turn counter-clockwise
    PGF_TURN_RIGHT,  // a quarter turn clockwise
};

// One printed page as its files name it.
struct PgfPrinted {
    std::string side;   // "front", "back" or "simplex"
    PgfTurn turn;       // how its PNG is turned from its PBM
    std::string name;   // file name without extension, "page0001-job1-copy1-simplex-tray1"
    std::string line;   // its line of pages.txt
    BOOL written;       // its PBM and PNG were written
};

// The sides of the sheet the printed pages land on, in order. The device
// prints a duplex group's back sides first: a page with the first-side mark
// is a back, each page without it that follows unanswered backs is a front
// (a four-page group gives two backs, then two fronts), every other page simplex.
std::vector<std::string> pgf_Sides(const std::vector<SimPage> &printed);
// The turn of each printed page's PNG. The device takes a sheet wider than
// high long edge first, so such a page comes a quarter turned: its top lies at
// the bitmap's right and it is turned left. A back side of a job bound on
// its long edge ("@PJL SET BINDING=LONGEDGE", the default, in the stream)
// comes turned the other way, as the driver prints it upside down for the
// sheet to be turned over that edge. A page higher than wide came upright.
std::vector<PgfTurn> pgf_Turns(const std::vector<SimPage> &printed, const std::vector<std::string> &sides,
                               const std::string &stream);
// The file name (no extension) of the page printed number-th (from 1).
std::string pgf_PageName(size_t number, const SimPage &page, const std::string &side);
// The line of pages.txt of the page printed number-th: "page 1: job 1, page 1,
// copy 1 of 1, side simplex, tray 1, 4960 x 7016 dots", with ", PNG turned
// left" or "right" for a turned page and " -> NAME.pbm" when name is not empty.
std::string pgf_PrintedLine(size_t number, const SimPage &page, const std::string &side, PgfTurn turn,
                            const std::string &name);
// A one-bit page (rows of (width + 7) / 8 bytes) turned a quarter; its width
// and height change places.
std::vector<BYTE> pgf_TurnBits(DWORD width, DWORD height, const std::vector<BYTE> &bits, PgfTurn turn);
// The messages a host module sent (USTATUS and PJL replies, each ended by a
// form feed) as text, one message a line: its CR LF line breaks as spaces,
// other control bytes as \xNN.
std::string pgf_MessageLines(const std::string &replies);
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
// Writes each printed page into folder as NAME.pbm, as the device received
// it, and NAME.png, upright (pgf_Turns, with the job stream that was
// printed); answers the pages with their names and lines ("page 1: job 1,
// page 1, copy 1 of 1, side simplex, tray 1, 4960 x 7016 dots -> NAME.pbm"). A
// page not decoded, or whose files cannot be written, has written FALSE.
std::vector<PgfPrinted> pgf_WritePrintedPages(const std::vector<SimPage> &printed, const std::string &stream,
                                              const std::string &folder);
// TRUE for the name of a file pgf_WritePrintedPages writes ("pageNNNN...png").
BOOL pgf_IsPageFile(const std::string &name);
