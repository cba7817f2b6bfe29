// PCL XL output: a session of pages, each one raster image of the rendered
// sheet (1-bit grey, or 24-bit RGB on a colour page), rows run-length coded
// with the format's RLE (PackBits) compression.
#include "krl.h"

#include <cstring>

namespace {

// Data type tags, attribute and embedded-data prefixes, operators and
// enumerations of the format.
enum : BYTE {
    // Values come before their names in the stream: a data type tag, the value, XL_ATTR and the
    // attribute's code. An operator byte follows the attributes it takes, so the order of the
    // writes below is the syntax itself.
    XL_UBYTE = 0xC0,
    XL_UINT16 = 0xC1,
    XL_UINT32 = 0xC2,
    XL_SINT16_XY = 0xD3,
    XL_UINT16_XY = 0xD1,
    XL_REAL32_XY = 0xD5,
    XL_ATTR = 0xF8,
    XL_DATA = 0xFA,
    OP_BEGIN_SESSION = 0x41,
    OP_END_SESSION = 0x42,
    OP_BEGIN_PAGE = 0x43,
    OP_END_PAGE = 0x44,
    OP_OPEN_DATA_SOURCE = 0x48,
    OP_CLOSE_DATA_SOURCE = 0x49,
    OP_SET_COLOR_SPACE = 0x6A,
    OP_SET_CURSOR = 0x6B,
    OP_BEGIN_IMAGE = 0xB0,
    OP_READ_IMAGE = 0xB1,
    OP_END_IMAGE = 0xB2,
    A_COLOR_SPACE = 0x03,
    A_CUSTOM_MEDIA_SIZE = 0x2F,
    A_CUSTOM_MEDIA_UNITS = 0x30,
    A_ORIENTATION = 0x28,
    A_PAGE_COPIES = 0x31,
    A_POINT = 0x4C,
    A_COLOR_DEPTH = 0x62,
    A_BLOCK_HEIGHT = 0x63,
    A_COLOR_MAPPING = 0x64,
    A_COMPRESS_MODE = 0x65,
    A_DESTINATION_SIZE = 0x67,
    A_SOURCE_HEIGHT = 0x6B,
    A_SOURCE_WIDTH = 0x6C,
    A_START_LINE = 0x6D,
    A_DATA_ORG = 0x82,
    A_MEASURE = 0x86,
    A_SOURCE_TYPE = 0x88,
    A_UNITS_PER_MEASURE = 0x89,
    A_ERROR_REPORT = 0x8F,
};

// Appends to a byte vector it does not own, which must outlive it. The byte order is fixed when
// the object is made and has to be the one the stream header binds.
struct Out {
    std::vector<BYTE> &b;
    bool high;
    void Byte(BYTE v)
    {
        b.push_back(v);
    }
    // 0x1234 goes out as 12 34 when high is set and as 34 12 otherwise.
    void U16(WORD v)
    {
        if (high) {
            b.push_back(static_cast<BYTE>(v >> 8));
            b.push_back(static_cast<BYTE>(v));
        } else {
            b.push_back(static_cast<BYTE>(v));
            b.push_back(static_cast<BYTE>(v >> 8));
        }
    }
    void U32(DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<BYTE>(v >> (high ? 24 - 8 * i : 8 * i)));
    }
    void F32(float f)
    {
        DWORD v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void AttrUByte(BYTE attr, BYTE v)
    {
        Byte(XL_UBYTE);
        Byte(v);
        Attr(attr);
    }
    void AttrU16(BYTE attr, WORD v)
    {
        Byte(XL_UINT16);
        U16(v);
        Attr(attr);
    }
    void AttrU16XY(BYTE attr, WORD x, WORD y)
    {
        Byte(XL_UINT16_XY);
        U16(x);
        U16(y);
        Attr(attr);
    }
    void Attr(BYTE attr)
    {
        Byte(XL_ATTR);
        Byte(attr);
    }
};

// PackBits: runs of 2 to 128 equal bytes as (257 - n, byte), literals as (n - 1, bytes).
void PackBits(const BYTE *row, size_t n, std::vector<BYTE> &out)
{
    // Coded bytes are appended to out, so successive rows can share one vector. The row 00 00 00
    // FF 01 becomes FE 00 (257 - 3, the byte) and then 01 FF 01 (two literals).
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            // A run of 2 gives 255 and one of 128 gives 129; literal counts end at 127, so the two
            // kinds of count byte cannot be confused.
            out.push_back(static_cast<BYTE>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t start = i, len = 0;
        // Literals stop in front of a byte that equals its successor, leaving the pair to the run
        // search. The row's last byte has no successor and is taken.
        while (i < n && len < 128 && !(i + 1 < n && row[i + 1] == row[i])) {
            ++i;
            ++len;
        }
        if (len == 0) {
            // A pair begins here; the loop above takes it as a run.
            continue;
        }
        out.push_back(static_cast<BYTE>(len - 1));
        out.insert(out.end(), row + start, row + start + len);
    }
}

bool Flush(KrlSession *s, std::vector<BYTE> &bytes)
{
    bool ok = krl_Write(s, bytes.data(), bytes.size());
    bytes.clear();
    return ok;
}

}  // namespace

bool krl_PclBeginSession(KrlSession *s, const BYTE *header, size_t length)
{
    // The header's last line is the stream header; its first character binds the byte order.
    size_t end = length;
    // Line ends after the last line are skipped first; otherwise the search for its start would
    // stop at once and find an empty line.
    while (end > 0 && (header[end - 1] == '\n' || header[end - 1] == '\r'))
        --end;
    size_t start = end;
    while (start > 0 && header[start - 1] != '\n')
        --start;
    // Set before Out is built, which copies the flag. An empty header, or a line starting with
    // anything but an opening bracket, selects low byte first.
    s->pclHighFirst = start < end && header[start] == '(';
    std::vector<BYTE> bytes;
    Out o{bytes, s->pclHighFirst};
    o.AttrU16XY(A_UNITS_PER_MEASURE, s->renderX, s->renderY);
    o.AttrUByte(A_MEASURE, 0);  // inch
    o.AttrUByte(A_ERROR_REPORT, 0);
    o.Byte(OP_BEGIN_SESSION);
    o.AttrUByte(A_SOURCE_TYPE, 0);
    o.AttrUByte(A_DATA_ORG, s->pclHighFirst ? 0 : 1);
    o.Byte(OP_OPEN_DATA_SOURCE);
    // The session counts as open even if the write below fails, so krl_PclEndSession will still
    // write its closing operators.
    s->pclOpen = true;
    return Flush(s, bytes);
}

bool krl_PclWritePage(KrlSession *s)
{
    if (!s->pclOpen)
        return false;
    const KrlPage &p = s->page;
    bool colour = p.colour && s->showed && !p.pixels.empty();
    // The sheet's size comes from krl_MakeSheet, which must have run for this page, also when the
    // colour pixels are sent.
    DWORD width = s->sheetWidth, height = s->sheetHeight;
    std::vector<BYTE> bytes;
    Out o{bytes, s->pclHighFirst};
    o.AttrUByte(A_ORIENTATION, 0);
    // The media size in millimetres from the page's own size.
    double w = s->pageMode.width > 0 ? s->pageMode.width : s->pageMode.widthDots;
    double h = s->pageMode.height > 0 ? s->pageMode.height : s->pageMode.heightDots;
    o.Byte(XL_REAL32_XY);
    // Page sizes count 600ths of an inch: 4960 * 25.4 / 600 gives about 209.97 mm.
    o.F32(static_cast<float>(w * 25.4 / 600.0));
    o.F32(static_cast<float>(h * 25.4 / 600.0));
    o.Attr(A_CUSTOM_MEDIA_SIZE);
    o.AttrUByte(A_CUSTOM_MEDIA_UNITS, 1);  // millimetre
    o.Byte(OP_BEGIN_PAGE);
    o.AttrUByte(A_COLOR_SPACE, colour ? 2 : 1);  // RGB or grey
    o.Byte(OP_SET_COLOR_SPACE);
    o.Byte(XL_SINT16_XY);
    o.U16(0);
    o.U16(0);
    o.Attr(A_POINT);
    o.Byte(OP_SET_CURSOR);
    o.AttrUByte(A_COLOR_MAPPING, 0);             // direct pixels
    o.AttrUByte(A_COLOR_DEPTH, colour ? 2 : 0);  // 8 bits a component, or 1 bit
    o.AttrU16(A_SOURCE_WIDTH, static_cast<WORD>(width));
    o.AttrU16(A_SOURCE_HEIGHT, static_cast<WORD>(height));
    o.AttrU16XY(A_DESTINATION_SIZE, static_cast<WORD>(width), static_cast<WORD>(height));
    o.Byte(OP_BEGIN_IMAGE);
    o.AttrU16(A_START_LINE, 0);
    o.AttrU16(A_BLOCK_HEIGHT, static_cast<WORD>(height));
    o.AttrUByte(A_COMPRESS_MODE, 1);  // RLE
    o.Byte(OP_READ_IMAGE);
    // Rows padded to four bytes, then coded; grey bits are 1 for white.
    DWORD rowBytes = colour ? width * 3 : (width + 7) / 8;
    // Rounds up to a multiple of four: 10 grey dots take 2 bytes and are padded to 4, 5 colour
    // dots take 15 and are padded to 16.
    DWORD padded = (rowBytes + 3) & ~3u;
    std::vector<BYTE> row(padded), coded;
    // krl_MakeSheet leaves the sheet's bytes unwritten when it marks the page blank, so they must
    // not be read in that case.
    bool blankRows = !colour && s->sheetBlank;
    if (blankRows) {
        // Every row of a blank sheet codes alike: coded once, repeated.
        std::fill(row.begin(), row.end(), 0);
        std::fill(row.begin(), row.begin() + rowBytes, 0xFF);
        // Bits past the right edge are cleared: for width 10 the shift is 6 and the mask C0 keeps
        // two dots.
        if (width % 8)
            row[rowBytes - 1] &= static_cast<BYTE>(0xFF << (8 - width % 8));
        std::vector<BYTE> one;
        PackBits(row.data(), padded, one);
        coded.reserve(one.size() * height);
        for (DWORD y = 0; y < height; ++y)
            coded.insert(coded.end(), one.begin(), one.end());
    }
    for (DWORD y = 0; !blankRows && y < height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        if (colour) {
            std::memcpy(row.data(), &p.pixels[static_cast<size_t>(y) * width * 3], rowBytes);
        } else {
            // The sheet has 1 for black, the reverse of the output, so each byte is inverted. That
            // also sets the unused bits of the last byte, hence the mask after it.
            const BYTE *bits = &s->sheet[static_cast<size_t>(y) * s->sheetStride];
            for (DWORD i = 0; i < rowBytes; ++i)
                row[i] = static_cast<BYTE>(~bits[i]);
            if (width % 8)
                row[rowBytes - 1] &= static_cast<BYTE>(0xFF << (8 - width % 8));
        }
        PackBits(row.data(), padded, coded);
    }
    o.Byte(XL_DATA);
    // The length in front of the data is that of the coded bytes, known only once the rows are
    // coded.
    o.U32(static_cast<DWORD>(coded.size()));
    bytes.insert(bytes.end(), coded.begin(), coded.end());
    o.Byte(OP_END_IMAGE);
    o.AttrU16(A_PAGE_COPIES, 1);
    o.Byte(OP_END_PAGE);
    return Flush(s, bytes);
}

bool krl_PclEndSession(KrlSession *s)
{
    if (!s->pclOpen)
        return true;
    std::vector<BYTE> bytes;
    Out o{bytes, s->pclHighFirst};
    o.Byte(OP_CLOSE_DATA_SOURCE);
    o.Byte(OP_END_SESSION);
    // Cleared before the write, so a second call writes nothing and returns true even if this one
    // fails.
    s->pclOpen = false;
    return Flush(s, bytes);
}
