// Page files: the PNG writers and reader, and the printed pages written out.
#include "pgf.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The most dots a side of a PNG read back may have.
const DWORD kLargestSide = 32768;

// Writes rows of one-bit dots (1 = black) with the full interface of the
// library: the simplified one writes no one-bit grey. Only plain locals live
// here, as the library leaves through longjmp on an error.
BOOL WriteBits(FILE *file, DWORD width, DWORD height, const BYTE *bits, size_t stride)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return FALSE;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return FALSE;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The page's 1 is black; grey 0 is black.
    png_set_invert_mono(png);
    png_set_compression_level(png, 3);
    // No row filter: on one-bit rows the adaptive choice costs more than the
    // deflate it feeds and seldom makes the file smaller.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (DWORD y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(bits + y * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return TRUE;
}

} // namespace

BOOL pgf_WritePngBits(const std::string &path, DWORD width, DWORD height, const BYTE *bits, size_t stride)
{
    if (!width || !height || stride < (width + 7) / 8)
        return FALSE;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return FALSE;
    BOOL ok = WriteBits(file, width, height, bits, stride);
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

BOOL pgf_WritePngRgb(const std::string &path, const PgfImage &image)
{
    if (!image.width || !image.height || image.rgb.size() != (size_t)image.width * image.height * 3)
        return FALSE;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    BOOL ok = png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

BOOL pgf_ReadPng(const std::string &path, PgfImage &image, std::string &why)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        why = path + ": " + png.message;
        png_image_free(&png);
        return FALSE;
    }
    if (!png.width || !png.height || png.width > kLargestSide || png.height > kLargestSide) {
        why = path + ": " + std::to_string(png.width) + " x " + std::to_string(png.height) + " dots is no page";
        png_image_free(&png);
        return FALSE;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = png.width;
    image.height = png.height;
    image.rgb.assign((size_t)png.width * png.height * 3, 0);
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        why = path + ": " + png.message;
        png_image_free(&png);
        return FALSE;
    }
    return TRUE;
}

std::vector<PgfPrinted> pgf_WritePrintedPages(const std::vector<SimPage> &printed, const std::string &stream,
                                              const std::string &folder)
{
    std::vector<PgfPrinted> pages;
    std::vector<std::string> sides = pgf_Sides(printed);
    std::vector<PgfTurn> turns = pgf_Turns(printed, sides, stream);
    for (size_t i = 0; i < printed.size(); ++i) {
        const SimPage &page = printed[i];
        PgfPrinted p;
        p.side = sides[i];
        p.turn = turns[i];
        p.name = pgf_PageName(i + 1, page, p.side);
        std::string base = folder + "/" + p.name;
        std::string pbm;
        p.written = sim_PagePbm(page, &pbm) && pgf_WriteText(base + ".pbm", pbm);
        if (p.written) {
            // The PBM is the page as the device took it; the PNG stands upright.
            bool turned = p.turn != PGF_TURN_NONE;
            std::vector<BYTE> upright = pgf_TurnBits(page.width, page.height, page.bitmap, p.turn);
            DWORD width = turned ? page.height : page.width, height = turned ? page.width : page.height;
            p.written = pgf_WritePngBits(base + ".png", width, height, upright.data(), (width + 7) / 8);
        }
        p.line = pgf_PrintedLine(i + 1, page, p.side, p.turn, p.written ? p.name : "");
        pages.push_back(p);
    }
    return pages;
}
