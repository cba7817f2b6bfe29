// The pictures of "brenna print"'s image calls: PNG files decoded with
// libpng's simplified reader, JPEG files with libjpeg, and the built-in
// pictures drawn by code and kept as PNG bytes for the escape.
#include "print_image.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

extern "C" {
#include <jpeglib.h>
}

namespace brenna {

namespace {

// The largest picture taken: sides a DIB can have, and 64 million pixels.
const LONG kMaxSide = 32767;
// That is 67,108,864 pixels, exactly 8192 x 8192. At 24 bits such a picture takes about 200
// million bytes, which the 32-bit size fields of a DIB still hold.
const ULONGLONG kMaxPixels = 64ull << 20;

// DIB rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is 4, times
// 4 gives 16 bytes for 15 bytes of colour.
DWORD Stride(LONG width, WORD bitCount)
{
    return static_cast<DWORD>((static_cast<ULONGLONG>(width) * bitCount + 31) / 32 * 4);
}

// A top-down DIB of the sides and depth with room for its rows and colour table.
void MakeDib(ScriptImage &image, LONG width, LONG height, WORD bitCount, const std::vector<RGBQUAD> &table)
{
    // Header and colour table share one block, the table straight after the header, as BITMAPINFO
    // lays them out. EncodePng finds the table again by that rule.
    image.info.assign(sizeof(BITMAPINFOHEADER) + table.size() * sizeof(RGBQUAD), 0);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = -height;  // rows top row first
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = BI_RGB;
    // The size is computed from the positive height; only the header's own field is negative.
    h.biSizeImage = Stride(width, bitCount) * static_cast<DWORD>(height);
    h.biClrUsed = static_cast<DWORD>(table.size());
    std::memcpy(image.info.data(), &h, sizeof h);
    if (!table.empty())
        std::memcpy(image.info.data() + sizeof h, table.data(), table.size() * sizeof(RGBQUAD));
    // The zero fill matters: the one-bit pictures set only their white bits and rely on the rest
    // being 0, and the padding bytes are not written later.
    image.bits.assign(h.biSizeImage, 0);
}

bool SidesTaken(ULONGLONG width, ULONGLONG height, std::string &error)
{
    // The sides are tested before their product, so the product cannot overflow. 32767 x 2048 is
    // 67,106,816 pixels and passes; 32767 x 2049 is refused.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
        error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels is beyond 32,767 pixels a side or 64 million pixels";
        return false;
    }
    return true;
}

// The PLTE chunk of a PNG file as a colour table (empty without one).
std::vector<RGBQUAD> PngPalette(const std::vector<BYTE> &file)
{
    std::vector<RGBQUAD> table;
    // The walk starts after the 8-byte signature. Each chunk has 12 bytes besides its data:
    // length, type and checksum. An IHDR of 13 bytes thus puts the next chunk at 8 + 12 + 13 = 33.
    for (size_t at = 8; at + 12 <= file.size();) {
        DWORD length = static_cast<DWORD>(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        // The length is compared with what is left instead of being added to the position, so a
        // huge value cannot wrap round and pass.
        if (length > file.size() - at - 12)
            break;
        if (std::memcmp(&file[at + 4], "PLTE", 4) == 0) {
            // A trailing part of an entry is ignored, and at most 256 entries are taken.
            for (DWORD i = 0; i + 3 <= length && table.size() < 256; i += 3) {
                const BYTE *p = &file[at + 8 + i];
                // PNG stores red, green, blue, while RGBQUAD starts with blue.
                table.push_back(RGBQUAD{p[2], p[1], p[0], 0});
            }
            break;
        }
        at += 12 + length;
    }
    return table;
}

bool DecodePng(ScriptImage &image, std::string &error)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, image.file.data(), image.file.size())) {
        error = std::string("a damaged PNG file (") + png.message + ")";
        return false;
    }
    // The header alone has been read so far, so an oversized picture is refused before memory for
    // its pixels is allocated.
    if (!SidesTaken(png.width, png.height, error)) {
        png_image_free(&png);
        return false;
    }
    // The header's bit depth and colour type: a one-bit grey file stays one bit.
    BYTE depth = image.file.size() > 25 ? image.file[24] : 0, type = image.file.size() > 25 ? image.file[25] : 0;
    // IHDR data starts at byte 16, after the signature, the chunk's length and its type. Width and
    // height take 8 bytes, which puts the bit depth at 24 and the colour type at 25.
    bool oneBit = depth == 1 && type == 0;
    // At this point png.format still describes the file; the next assignment replaces it with the
    // format asked for.
    bool palette = (png.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    // The BGR formats give the byte order of a DIB, so rows can be copied as they are. The buffer
    // sizes below depend on the format, so it must be set first.
    png.format = oneBit ? PNG_FORMAT_GRAY : palette ? PNG_FORMAT_BGR_COLORMAP : PNG_FORMAT_BGR;
    png_color white{255, 255, 255};  // transparent parts lie on white paper
    LONG w = static_cast<LONG>(png.width), h = static_cast<LONG>(png.height);
    std::vector<BYTE> pixels(PNG_IMAGE_SIZE(png));
    std::vector<BYTE> colormap(palette ? PNG_IMAGE_COLORMAP_SIZE(png) : 0);
    if (!png_image_finish_read(&png, &white, pixels.data(), 0, palette ? colormap.data() : nullptr)) {
        error = std::string("a damaged PNG file (") + png.message + ")";
        png_image_free(&png);
        return false;
    }
    size_t rowBytes = PNG_IMAGE_ROW_STRIDE(png) * PNG_IMAGE_PIXEL_COMPONENT_SIZE(png.format);
    if (oneBit) {
        // libpng delivers one byte a pixel here, which the loop packs with the leftmost pixel in
        // the highest bit: pixel 10 goes to byte 1, bit 0x20. Index 1 is white, so only light
        // pixels set a bit.
        MakeDib(image, w, h, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
        DWORD stride = Stride(w, 1);
        for (LONG y = 0; y < h; y++)
            for (LONG x = 0; x < w; x++)
                if (pixels[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x)] >= 128)
                    image.bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] |=
                        static_cast<BYTE>(0x80 >> (x % 8));
    } else if (palette) {
        std::vector<RGBQUAD> table;
        // The colour map has three bytes an entry, blue first, because of the format chosen above.
        for (png_uint_32 i = 0; i < png.colormap_entries; i++)
            table.push_back(RGBQUAD{colormap[i * 3], colormap[i * 3 + 1], colormap[i * 3 + 2], 0});
        MakeDib(image, w, h, 8, table);
        DWORD stride = Stride(w, 8);
        for (LONG y = 0; y < h; y++)
            std::memcpy(&image.bits[static_cast<size_t>(y) * stride], &pixels[static_cast<size_t>(y) * rowBytes],
                        static_cast<size_t>(w));
    } else {
        MakeDib(image, w, h, 24, {});
        // Rows are copied one by one because libpng's are packed and the DIB's are padded: 5
        // pixels are 15 bytes in one and 16 in the other.
        DWORD stride = Stride(w, 24);
        for (LONG y = 0; y < h; y++)
            std::memcpy(&image.bits[static_cast<size_t>(y) * stride], &pixels[static_cast<size_t>(y) * rowBytes],
                        static_cast<size_t>(w) * 3);
    }
    // The escape hands the file to the device: a palette file travels as 8 bits with its palette.
    image.compression = BI_PNG;
    // This follows the file's colour type, not the depth of the DIB: a one-bit grey file has a
    // one-bit DIB but counts as 24 here.
    image.fileBitCount = type == 3 ? 8 : 24;
    image.filePalette = PngPalette(image.file);
    png_image_free(&png);
    return true;
}

// libjpeg's errors end the decode at its setjmp point with the message.
struct JpegError {
    // The manager must stay the first member: libjpeg knows only its address, and JpegExit casts
    // that back to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf at;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg expects this handler not to return. The message is formatted before the jump, while the
// error's details are at hand.
void JpegExit(j_common_ptr info)
{
    JpegError *e = reinterpret_cast<JpegError *>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->at, 1);
}

// Takes the place of the standard handler, which would print to stderr. Warnings are dropped and
// the decode goes on; only errors that reach JpegExit end it.
void JpegQuiet(j_common_ptr, int) {}

bool DecodeJpeg(ScriptImage &image, std::string &error)
{
    jpeg_decompress_struct info{};
    JpegError e{};
    // The error handlers are installed before the decoder is created, as creating it can already
    // report an error.
    info.err = jpeg_std_error(&e.manager);
    e.manager.error_exit = JpegExit;
    e.manager.emit_message = JpegQuiet;
    // Declared before setjmp, so that a longjmp does not skip the destructor of a vector created
    // after it.
    std::vector<BYTE> row;
    // setjmp returns 0 at first and 1 when JpegExit jumps back, so this block is the clean-up for
    // every libjpeg call below it.
    if (setjmp(e.at)) {
        jpeg_destroy_decompress(&info);
        error = std::string("a damaged JPEG file (") + e.message + ")";
        return false;
    }
    jpeg_create_decompress(&info);
    // libjpeg reads straight from image.file, which must not be resized until the decode is
    // finished.
    jpeg_mem_src(&info, image.file.data(), static_cast<unsigned long>(image.file.size()));
    jpeg_read_header(&info, TRUE);
    if (!SidesTaken(info.image_width, info.image_height, error)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // This has to stand between jpeg_read_header, which sets a default, and jpeg_start_decompress,
    // which acts on it. It makes a grey file give three bytes a pixel too, as the row buffer
    // expects.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    LONG w = static_cast<LONG>(info.output_width), h = static_cast<LONG>(info.output_height);
    MakeDib(image, w, h, 24, {});
    row.resize(static_cast<size_t>(w) * 3);
    DWORD stride = Stride(w, 24);
    while (info.output_scanline < info.output_height) {
        // The row number is taken before the read, which advances output_scanline.
        size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        BYTE *to = &image.bits[y * stride];
        for (LONG x = 0; x < w; x++) {
            // Red and blue change places, from libjpeg's RGB to the DIB's BGR.
            to[x * 3] = row[static_cast<size_t>(x) * 3 + 2];
            to[x * 3 + 1] = row[static_cast<size_t>(x) * 3 + 1];
            to[x * 3 + 2] = row[static_cast<size_t>(x) * 3];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    image.compression = BI_JPEG;
    image.fileBitCount = 24;
    return true;
}

// ---- the built-in pictures ----

// A fixed sequence of small numbers for the picture's grain.
struct Grain {
    DWORD state = 0x2545F491u;
    int Next(int range)
    {
        // The arithmetic wraps at 32 bits, and the seed is fixed, so each drawing of the picture
        // gets the same grain.
        state = state * 1664525u + 1013904223u;
        // Takes the upper 16 bits and centres them: for a range of 9 the remainder 0 to 8 becomes
        // -4 to 4.
        return static_cast<int>((state >> 16) % static_cast<DWORD>(range)) - range / 2;
    }
};

BYTE Clamp(double v)
{
    // Adding 0.5 rounds instead of cutting off: 99.6 gives 100. Exactly 255 becomes 255.5 and is
    // cut back to 255, so the cast stays in range.
    return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5);
}

// A landscape in continuous tones: a sky that lightens towards the horizon, a
// sun with a soft edge, two rows of hills in shaded greens, a lake that
// mirrors the sky, and a fine grain over all of it.
void DrawPhoto(ScriptImage &image)
{
    const LONG w = 800, h = 600;
    MakeDib(image, w, h, 24, {});
    DWORD stride = Stride(w, 24);
    Grain grain;
    for (LONG y = 0; y < h; y++) {
        for (LONG x = 0; x < w; x++) {
            double fx = x / static_cast<double>(w);
            // The sky's blend runs from 0 at the top to 1 at row 360, where red, for one, has gone
            // from 40 to 210.
            double t = y / (0.6 * h);
            double r = 40 + 170 * t, g = 90 + 140 * t, b = 200 + 50 * t;
            double sun = std::hypot(x - 580.0, y - 150.0);
            if (sun < 90) {
                // Full strength up to 60 pixels from the centre, then fading to nothing at 90: at
                // 75 pixels it is half.
                double k = sun < 60 ? 1 : (90 - sun) / 30;
                r += (255 - r) * k, g += (235 - g) * k, b += (150 - b) * k;
            }
            // These are the rows where the hills begin in this column. Rows count downwards, so a
            // pixel belongs to a hill when y is greater.
            double far = 330 + 40 * std::sin(fx * 7.0) + 15 * std::sin(fx * 23.0);
            double near = 400 + 50 * std::sin(fx * 4.0 + 1.0) + 10 * std::sin(fx * 31.0);
            if (y > far) {
                double shade = (y - far) / 200.0;
                r = 70 + 40 * shade, g = 120 + 30 * std::cos(fx * 9), b = 80 + 30 * shade;
            }
            // Later layers replace earlier ones, so the order of these tests is the order of
            // depth: sky, far hills, near hills, lake.
            if (y > near) {
                double shade = (y - near) / 150.0;
                r = 40 + 50 * shade, g = 140 - 40 * shade + 20 * std::sin(fx * 40), b = 40;
            }
            if (y > 500 && x > 150 && x < 650) {
                double m = 1 - (y - 500) / 200.0;
                double ripple = 12 * std::sin(y * 0.9 + x * 0.05);
                r = 60 * m + ripple, g = 110 * m + 40 + ripple, b = 190 * m + 40 + ripple;
            }
            // One number is added to all three colours, so the grain changes brightness rather
            // than hue. It is drawn once a pixel, and another call to Next would shift the grain
            // of all pixels after it.
            int n = grain.Next(9);
            BYTE *p = &image.bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
            p[0] = Clamp(b + n), p[1] = Clamp(g + n), p[2] = Clamp(r + n);
        }
    }
}

// Sixteen colours in tiles: a 4 x 4 chart of the colour table with a
// diagonal band of each tile's neighbour across it.
void DrawIndexed(ScriptImage &image)
{
    const LONG w = 256, h = 256;
    std::vector<RGBQUAD> table;
    const BYTE kColours[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                  {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                  {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                  {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (const auto &c : kColours)
        table.push_back(RGBQUAD{c[2], c[1], c[0], 0});
    MakeDib(image, w, h, 8, table);
    DWORD stride = Stride(w, 8);
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++) {
            // Tiles are 64 pixels wide, numbered by rows: the pixel at 130, 70 is in tile 1 * 4 +
            // 2 = 6.
            int tile = (y / 64) * 4 + x / 64;
            int u = x % 64, v = y % 64;
            // For that pixel u is 2 and v is 6, so it lies in the band and takes colour 7. The
            // remainder below gives tile 15 colour 0 as its neighbour.
            bool band = u - v > -8 && u - v < 8;
            image.bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x)] =
                static_cast<BYTE>(band ? (tile + 1) % 16 : tile);
        }
}

// One bit a pixel, white (1) around black (0) shapes: a ring, a filled disc
// and a band of squares.
void DrawMask(ScriptImage &image)
{
    const LONG w = 512, h = 256;
    MakeDib(image, w, h, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
    DWORD stride = Stride(w, 1);
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++) {
            double ring = std::hypot(x - 128.0, y - 128.0);
            double disc = std::hypot(x - 320.0, y - 80.0);
            // The squares alternate every 35 columns: from 221 to 254 the quotient is 0 and the
            // pixel black, from 255 to 289 it is 1 and white.
            bool black = (ring > 80 && ring < 120) || disc < 60 ||
                         (y > 170 && y < 240 && x > 220 && x < 500 && ((x - 220) / 35) % 2 == 0);
            if (!black)
                image.bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] |=
                    static_cast<BYTE>(0x80 >> (x % 8));
        }
}

// The picture's PNG bytes, written from its DIB (a palette file for 1 and 8 bits).
bool EncodePng(ScriptImage &image, std::string &error)
{
    const BITMAPINFOHEADER &h = image.Header();
    // MakeDib stores the height as negative, so the sign is removed before it serves as a row
    // count.
    LONG w = h.biWidth, rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    bool indexed = h.biBitCount <= 8;
    std::vector<BYTE> pixels(static_cast<size_t>(w) * static_cast<size_t>(rows) * (indexed ? 1 : 3));
    std::vector<BYTE> colormap;
    DWORD stride = Stride(w, h.biBitCount);
    for (LONG y = 0; y < rows; y++) {
        const BYTE *from = &image.bits[static_cast<size_t>(y) * stride];
        BYTE *to = &pixels[static_cast<size_t>(y) * static_cast<size_t>(w) * (indexed ? 1 : 3)];
        // The writer takes one byte for each palette index, so one-bit rows are unpacked here:
        // pixel 10 is bit 5 of byte 1.
        if (h.biBitCount == 1)
            for (LONG x = 0; x < w; x++)
                to[x] = (from[x / 8] >> (7 - x % 8)) & 1;
        else
            std::memcpy(to, from, static_cast<size_t>(w) * (indexed ? 1 : 3));
    }
    const RGBQUAD *table = reinterpret_cast<const RGBQUAD *>(image.info.data() + sizeof(BITMAPINFOHEADER));
    for (DWORD i = 0; indexed && i < h.biClrUsed; i++)
        colormap.insert(colormap.end(), {table[i].rgbBlue, table[i].rgbGreen, table[i].rgbRed});
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(w);
    png.height = static_cast<png_uint_32>(rows);
    png.format = indexed ? PNG_FORMAT_BGR_COLORMAP : PNG_FORMAT_BGR;
    png.colormap_entries = indexed ? h.biClrUsed : 0;
    png_alloc_size_t bytes = 0;
    const void *map = indexed ? colormap.data() : nullptr;
    // With no buffer this call only works out the size needed; the second call writes the file.
    if (!png_image_write_to_memory(&png, nullptr, &bytes, 0, pixels.data(), 0, map)) {
        error = std::string("the built-in picture cannot be written as PNG (") + png.message + ")";
        return false;
    }
    image.file.resize(bytes);
    if (!png_image_write_to_memory(&png, image.file.data(), &bytes, 0, pixels.data(), 0, map)) {
        error = std::string("the built-in picture cannot be written as PNG (") + png.message + ")";
        return false;
    }
    // Cuts the buffer to the bytes really written, as the second call updates the count.
    image.file.resize(bytes);
    image.compression = BI_PNG;
    image.fileBitCount = indexed ? 8 : 24;
    image.filePalette = PngPalette(image.file);
    return true;
}

}  // namespace

bool IsBuiltInImage(const std::string &name)
{
    return name == ":photo" || name == ":indexed" || name == ":mask";
}

bool LoadScriptImage(const std::string &name, ScriptImage &image, std::string &error)
{
    // Clears what an earlier load left. After a false return the image may be partly filled, so it
    // should be used only on true.
    image = ScriptImage{};
    if (IsBuiltInImage(name)) {
        if (name == ":photo")
            DrawPhoto(image);
        else if (name == ":indexed")
            DrawIndexed(image);
        else
            DrawMask(image);
        // The built-in pictures go the other way from files: the DIB is drawn first, and the
        // file's bytes are made from it.
        return EncodePng(image, error);
    }
    // A leading colon is kept for built-in names, so a misspelt one gets this message instead of
    // being looked up as a file.
    if (!name.empty() && name[0] == ':') {
        error = "'" + name + "' is none of the built-in pictures :photo, :indexed and :mask";
        return false;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        error = "'" + name + "' cannot be read";
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 when it fails, which the first test catches. Exactly 256 MB is still
    // accepted.
    if (size < 0 || size > (256 << 20)) {
        error = "'" + name + "' cannot be read or is larger than 256 MB";
        return false;
    }
    in.seekg(0);
    image.file.resize(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char *>(image.file.data()), size)) {
        error = "'" + name + "' cannot be read";
        return false;
    }
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bool ok = false;
    // The decoder is chosen by the file's first bytes, so its extension plays no part. The size
    // tests keep short and empty files from being read past their end.
    if (image.file.size() >= 8 && std::memcmp(image.file.data(), kPng, 8) == 0)
        ok = DecodePng(image, error);
    else if (image.file.size() >= 3 && image.file[0] == 0xFF && image.file[1] == 0xD8 && image.file[2] == 0xFF)
        ok = DecodeJpeg(image, error);
    else
        error = "is neither a PNG nor a JPEG file";
    // The decoders' messages do not name the picture, so the name is put in front here, once for
    // all of them.
    if (!ok)
        error = "'" + name + "': " + error;
    return ok;
}

}  // namespace brenna
