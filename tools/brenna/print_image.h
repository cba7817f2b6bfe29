// The pictures of "brenna print"'s image calls: a PNG or JPEG file decoded
// into a DIB as an application decodes it before StretchDIBits, with the
// file's own bytes kept for the application image escape; and the built-in
// pictures of the sample document, made by code (the same bytes every run).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace brenna {

// A decoded picture: a packed DIB (header, colour table, rows top row first,
// each padded to four bytes) and the compressed file it came from.
struct ScriptImage {
    std::vector<BYTE> info;            // BITMAPINFOHEADER and its colour table
    std::vector<BYTE> bits;            // the rows, top row first (a negative biHeight)
    std::vector<BYTE> file;            // the PNG or JPEG bytes
    DWORD compression = BI_PNG;        // of file: BI_PNG or BI_JPEG
    WORD fileBitCount = 24;            // what the file holds for the escape: 8 (a PNG palette) or 24
    std::vector<RGBQUAD> filePalette;  // a PNG file's own palette, in its order

    const BITMAPINFO *Info() const
    {
        return reinterpret_cast<const BITMAPINFO *>(info.data());
    }
    const BITMAPINFOHEADER &Header() const
    {
        return *reinterpret_cast<const BITMAPINFOHEADER *>(info.data());
    }
};

// The names of the built-in pictures: ":photo" (24 bits, 800 x 600),
// ":indexed" (8 bits with 16 colours, 256 x 256) and ":mask" (one bit, 512 x 256).
bool IsBuiltInImage(const std::string &name);
// The picture of a file or built-in name; false with the reason (the file
// cannot be read, is neither PNG nor JPEG, is damaged or too large).
bool LoadScriptImage(const std::string &name, ScriptImage &image, std::string &error);

}  // namespace brenna
