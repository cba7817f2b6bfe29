// The PCL XL reader: walks a job stream from its "HP-PCL XL" stream header
// line to EndSession and gives back each page's raster image, decoded from its
// run-length blocks. It reads what the page-description library writes: one
// image a page, one-bit (0 = black) or 24-bit RGB, in either byte order.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One page of the stream: its image as decoded.
struct PxrPage {
    int width = 0, height = 0;
    int depth = -1;          // 0 one bit a dot, 2 eight bits a component
    int space = 0;           // colour space of the page: 1 grey, 2 RGB
    std::vector<BYTE> rows;  // rows padded to four bytes, as decoded
};

// Reads the pages of job; FALSE with why for a stream that is not whole or
// that holds what the reader does not know.
BOOL pxr_ReadPages(const std::string &job, std::vector<PxrPage> &pages, std::string &why);
// The same, each page handed to each as its EndPage is read (and dropped
// after, so a long job needs the memory of one page); each answers FALSE to
// stop, which answers FALSE.
BOOL pxr_ReadPagesEach(const std::string &job, BOOL (*each)(PxrPage &page, void *context), void *context,
                       std::string &why);
// The bytes of one padded row of a page.
size_t pxr_RowBytes(const PxrPage &page);
// The page as 8-bit RGB dots, rows of width * 3 bytes; FALSE for a page whose
// image is missing or short.
BOOL pxr_PageRgb(const PxrPage &page, std::vector<BYTE> &rgb);
