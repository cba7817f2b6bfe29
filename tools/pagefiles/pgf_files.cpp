// Page files: PBM and PNG writers, the PNG reader and the names of printed pages.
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
    png_write_info(png, info);
    for (DWORD y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(bits + y * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return TRUE;
}

} // namespace

std::vector<std::string> pgf_Sides(const std::vector<SimPage> &printed)
{
    // A group gives its first sides (one sheet's, or two of a four-page group)
    // before their backs.
    std::vector<std::string> sides;
    size_t fronts = 0;
    for (const SimPage &page : printed) {
        bool first = (page.duplexFirst & 0x80) != 0;
        sides.push_back(first ? "front" : fronts ? "back" : "simplex");
        if (first)
            fronts++;
        else if (fronts)
            fronts--;
    }
    return sides;
}

std::string pgf_PageName(size_t number, const SimPage &page, const std::string &side)
{
    char name[96];
    std::snprintf(name, sizeof(name), "page%04u-job%u-copy%u-%s-tray%u", (unsigned)number, (unsigned)page.job,
                  (unsigned)page.copy, side.c_str(), (unsigned)page.source);
    return name;
}

std::string pgf_Pbm(DWORD width, DWORD height, const BYTE *bits, size_t stride)
{
    std::string pbm = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    size_t row = (width + 7) / 8;
    for (DWORD y = 0; y < height; ++y)
        pbm.append(reinterpret_cast<const char *>(bits + y * stride), row);
    return pbm;
}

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

BOOL pgf_WriteText(const std::string &path, const std::string &text)
{
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), (std::streamsize)text.size());
    file.close();
    return file ? TRUE : FALSE;
}

std::vector<PgfPrinted> pgf_WritePrintedPages(const std::vector<SimPage> &printed, const std::string &folder)
{
    std::vector<PgfPrinted> pages;
    std::vector<std::string> sides = pgf_Sides(printed);
    for (size_t i = 0; i < printed.size(); ++i) {
        const SimPage &page = printed[i];
        PgfPrinted p;
        p.side = sides[i];
        p.name = pgf_PageName(i + 1, page, p.side);
        std::string base = folder + "/" + p.name;
        size_t stride = (page.width + 7) / 8;
        std::string pbm;
        p.written = sim_PagePbm(page, &pbm) && pgf_WriteText(base + ".pbm", pbm) &&
                    pgf_WritePngBits(base + ".png", page.width, page.height, page.bitmap.data(), stride);
        char line[240];
        std::snprintf(line, sizeof(line),
                      "page %u: job %u, page %u, copy %u of %u, side %s, tray %u, %u x %u dots%s%s%s\n",
                      (unsigned)(i + 1), (unsigned)page.job, (unsigned)page.index + 1, (unsigned)page.copy,
                      (unsigned)page.copies, p.side.c_str(), (unsigned)page.source, (unsigned)page.width,
                      (unsigned)page.height, p.written ? " -> " : "", p.written ? p.name.c_str() : "",
                      p.written ? ".pbm" : "");
        p.line = line;
        pages.push_back(p);
    }
    return pages;
}

BOOL pgf_IsPageFile(const std::string &name)
{
    bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    bool pbm = name.size() > 4 && name.compare(name.size() - 4, 4, ".pbm") == 0;
    return name.size() >= 12 && name.compare(0, 4, "page") == 0 && (png || pbm) &&
           name.find_first_not_of("0123456789", 4) >= 8;
}
