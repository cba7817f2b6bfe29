// brenna print --draw with pictures: PNG and JPEG files (written here with
// libpng and libjpeg) drawn as DIBs, from memory device contexts, and handed
// whole through the application image escape, as the library's calls show
// them; and script lines with pictures or arguments that cannot be used,
// each answered with one line naming it. Run as the built binary on a fresh
// system root with printer "Office" (the monochrome sample).
#include <windows.h>

#include "brenna_run_testing.h"
#include "office_testing.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

using Result = brtest::BrennaResult;

bool Has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The library's calls of one name in a trace, each cut after its first fields.
std::vector<std::string> Calls(const std::string &trace, const std::string &name, size_t fields)
{
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = trace.find("\n" + name + " ", at)) != std::string::npos) {
        size_t end = at + 1;
        for (size_t i = 0; i <= fields && end != std::string::npos; ++i)
            end = trace.find_first_of(" \n", end + 1);
        out.push_back(trace.substr(at + 1, end - at - 1));
        at = end;
    }
    return out;
}

class PrintPictures : public brtest::OfficeFixture {
protected:
    void SetUp() override
    {
        OfficeFixture::SetUp();
        if (HasFatalFailure())
            return;
        WritePng("rgb.png", 40, 30, PNG_FORMAT_RGB, 0);
        WritePng("chart.png", 16, 16, PNG_FORMAT_RGB_COLORMAP, 16);
        WritePng("bits.png", 16, 8, PNG_FORMAT_GRAY, 0);
        WriteJpeg("photo.jpg", 64, 48);
        std::ofstream(RootPath("text.png")) << "not a picture\n";
        std::ofstream(RootPath("cut.png"), std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    }
    std::string At(const std::string &name) const
    {
        return RootPath(name);
    }
    // A PNG of the sides: an RGB ramp, 16 colours in a palette, or black and white stripes (8-bit grey).
    void WritePng(const std::string &name, unsigned w, unsigned h, png_uint_32 format, unsigned colours)
    {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = w;
        png.height = h;
        png.format = format;
        png.colormap_entries = colours;
        size_t per = format == PNG_FORMAT_RGB ? 3 : 1;
        std::vector<BYTE> pixels(w * h * per), map;
        for (unsigned i = 0; i < pixels.size(); ++i)
            pixels[i] = format == PNG_FORMAT_GRAY ? ((i / 2) % 2 ? 255 : 0)
                        : colours                 ? static_cast<BYTE>(i % colours)
                                                  : static_cast<BYTE>(i * 7);
        for (unsigned c = 0; c < colours; ++c)
            map.insert(map.end(), {static_cast<BYTE>(c * 16), static_cast<BYTE>(255 - c * 16), 0x40});
        std::string path = At(name);
        ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, colours ? map.data() : nullptr))
            << png.message;
    }
    void WriteJpeg(const std::string &name, unsigned w, unsigned h)
    {
        jpeg_compress_struct info{};
        jpeg_error_mgr error{};
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        std::string path = At(name);
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        jpeg_stdio_dest(&info, f);
        info.image_width = w;
        info.image_height = h;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_start_compress(&info, TRUE);
        std::vector<BYTE> row(w * 3);
        while (info.next_scanline < h) {
            for (unsigned x = 0; x < w * 3; ++x)
                row[x] = static_cast<BYTE>(x + info.next_scanline * 3);
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(f);
    }
    // Prints the script's lines on one page, with --trace unless asked.
    Result Print(const std::string &lines, bool trace = true)
    {
        std::ofstream(At("script.txt")) << "page\n" << lines;
        std::vector<std::string> words = {"print", "--printer", "Office", "--draw", At("script.txt")};
        if (trace)
            words.push_back("--trace");
        return brtest::RunBrenna(words);
    }
};

TEST_F(PrintPictures, FilesDrawnAsDibsAndFromMemoryDeviceContexts)
{
    Result r = Print("StretchDIBits 100 200 80 60 0 0 40 30 " + At("rgb.png") +
                     " SRCCOPY\n"
                     "StretchDIBits 300 200 32 32 0 0 16 16 " +
                     At("chart.png") +
                     " SRCCOPY\n"
                     "SetDIBitsToDevice 500 200 32 24 16 12 " +
                     At("photo.jpg") +
                     "\n"
                     "CreateSolidBrush 0x0000FF\nSelectObject $1\n"
                     "StretchDIBits 600 200 16 8 0 0 16 8 " +
                     At("bits.png") +
                     " 0xB8074A\n"
                     "CreateCompatibleDC\nLoadImage " +
                     At("photo.jpg") +
                     "\nSelectObject $2 $3\n"
                     "BitBlt 700 200 64 48 $2 0 0 SRCCOPY\n"
                     "StretchBlt 900 200 -128 96 $2 0 0 64 48 SRCCOPY\n"
                     "PatBlt 10 10 20 20 BLACKNESS\n"
                     "CreateBitmap 16 8 1 ff00ff00ff00ff0000ff00ff00ff00ff\n"
                     "MaskBlt 1000 200 16 8 $2 0 0 $4 0 0 0xAACC0020\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // x, y, the six matrix values, width and height of each image; the colour
    // kind of each (grey 3 and grey palettes 10 on this printer).
    EXPECT_EQ(Calls(r.out, "KR_DrawImage", 10),
              std::vector<std::string>(
                  {"KR_DrawImage 100 200 0.5 0 0 0.5 0 0 40 30", "KR_DrawImage 300 200 0.5 0 0 0.5 0 0 16 16",
                   "KR_DrawImage 500 200 1 0 0 1 0 0 32 24", "KR_DrawImage 700 200 1 0 0 1 0 0 64 48",
                   "KR_DrawImage 900 200 -0.5 0 0 0.5 0 0 64 48",
                   // MaskBlt: the engine's result copied back over the rectangle.
                   "KR_DrawImage 1000 200 1 0 0 1 0 0 16 8"}))
        << r.out;
    EXPECT_TRUE(Has(r.out, "KR_DrawImage 300 200 0.5 0 0 0.5 0 0 16 16 0 0 0 1 10 8 256 256 256 ")) << r.out;
    // A black and white picture with ROP 0xB8 and a solid brush: an image mask in the brush's colour.
    EXPECT_EQ(Calls(r.out, "KR_DrawImageMask", 10),
              std::vector<std::string>({"KR_DrawImageMask 600 200 1 0 0 1 0 0 16 8"}))
        << r.out;
    EXPECT_TRUE(Has(r.out, "KR_DrawRectangle 10 10 30 30 1")) << r.out;
}

TEST_F(PrintPictures, FilesHandedWholeThroughTheApplicationImageEscape)
{
    Result r = Print("ImageEscape 100 200 80 60 " + At("rgb.png") + "\nImageEscape 300 200 64 48 " + At("photo.jpg") +
                     " 180\nImageEscape 500 200 32 32 " + At("chart.png") + " 90\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // Compression 8 (PNG) or 4 (JPEG) and pixel format 4, 5 or 11 with the 16-colour palette's 48 bytes.
    std::vector<std::string> images = Calls(r.out, "KR_DrawImage", 18);
    ASSERT_EQ(images.size(), 3u) << r.out;
    EXPECT_EQ(images[0], "KR_DrawImage 100 200 0.5 0 0 0.5 0 0 40 30 0 0 0 1 4 0 0 0") << r.out;
    EXPECT_EQ(images[1], "KR_DrawImage 300 200 -1 0 0 -1 64 48 64 48 0 0 0 1 5 0 0 0") << r.out;
    EXPECT_EQ(images[2], "KR_DrawImage 500 200 0 -0.5 0.5 0 0 16 16 16 0 0 0 1 11 8 16 48") << r.out;
    EXPECT_TRUE(Has(r.out, " null 8 8 1 ") && Has(r.out, " null 4 8 1 ")) << r.out;
}

TEST_F(PrintPictures, LinesThatCannotBeUsedAreNamed)
{
    struct Case {
        std::string line;
        std::string error;
    } cases[] = {
        {"StretchDIBits 0 0 1 1 0 0 1 1 " + At("nothing.png") + " SRCCOPY",
         "line 2: '" + At("nothing.png") + "' cannot be read"},
        {"LoadImage " + At("text.png"), "line 2: '" + At("text.png") + "': is neither a PNG nor a JPEG file"},
        {"ImageEscape 0 0 10 10 " + At("cut.png"), "line 2: '" + At("cut.png") + "': a damaged PNG file ("},
        {"StretchDIBits 0 0 1 1 0 0 1 1 :sunset SRCCOPY",
         "line 2: ':sunset' is none of the built-in pictures :photo, :indexed and :mask"},
        {"StretchDIBits 0 0 1 1 :photo SRCCOPY", "line 2: 'StretchDIBits' takes 10 argument(s), not 6"},
        {"ImageEscape 0 0 10 :photo", "line 2: 'ImageEscape' takes 5 or 6 argument(s), not 4"},
        {"ImageEscape 0 0 0 10 :photo", "line 2: 'ImageEscape': the position must lie within"},
        {"CreateBitmap 8 2 1 ff00", "line 2: 'CreateBitmap': the rows need 4 bytes, not 2"},
        {"CreateBitmap 8 2 1 ff00f", "line 2: 'ff00f' is not an even count of hex digits for 'CreateBitmap'"},
        {"ImageEscape 0 0 10 10 :mask 45", "line 2: ImageEscape (the driver answered 251: an image it does not take)"},
        {"BitBlt 0 0 10 10 $4 0 0 SRCCOPY", "line 2: '$4' names no object the script made"},
    };
    for (const Case &c : cases) {
        Result r = Print(c.line + "\n", false);
        EXPECT_EQ(r.status, 1) << c.line << "\n" << r.out;
        EXPECT_EQ(r.out.rfind("brenna: print: ", 0), 0u) << c.line << "\n" << r.out;
        EXPECT_TRUE(Has(r.out, c.error)) << c.line << "\n" << r.out;
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
    }
}

TEST_F(PrintPictures, HelpListsTheDrawingAndPictureCalls)
{
    Result r = brtest::RunBrenna({"print", "--help"});
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char *part : {"CreatePen STYLE WIDTH COLOUR", "StretchDIBits XD YD WD HD XS YS WS HS PICTURE ROP",
                             "ImageEscape X Y W H PICTURE [DEGREES]", "exit status: 0"})
        EXPECT_TRUE(Has(r.out, part)) << part << "\n" << r.out;
    EXPECT_FALSE(Has(r.out, "%s")) << r.out;
}

}  // namespace
