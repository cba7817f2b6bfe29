// What the stand-in writes to the job's printer handle, and the rendered
// sheets it keeps as files when asked.
#include "krl.h"

#include <winspool.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

bool krl_Write(KrlSession *s, const void *bytes, size_t length)
{
    const BYTE *p = static_cast<const BYTE *>(bytes);
    while (length > 0) {
        DWORD chunk = length > 0x100000 ? 0x100000u : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WritePrinter(s->printer, const_cast<BYTE *>(p), chunk, &written) || written != chunk)
            return false;
        p += chunk;
        length -= chunk;
    }
    return true;
}

bool krl_FlushStream(KrlSession *s)
{
    if (s->stream.failed)
        return false;
    bool ok = krl_Write(s, s->stream.data, s->stream.length);
    s->stream.length = 0;
    return ok;
}

namespace {

// An 8 x 8 block of bits transposed: byte r of the word (the high byte first)
// is row r, its high bit column 0; bit c of row r goes to bit r of row c.
uint64_t Transpose8(uint64_t x)
{
    x = (x & 0xAA55AA55AA55AA55ull) | ((x & 0x00AA00AA00AA00AAull) << 7) | ((x >> 7) & 0x00AA00AA00AA00AAull);
    x = (x & 0xCCCC3333CCCC3333ull) | ((x & 0x0000CCCC0000CCCCull) << 14) | ((x >> 14) & 0x0000CCCC0000CCCCull);
    x = (x & 0xF0F0F0F00F0F0F0Full) | ((x & 0x00000000F0F0F0F0ull) << 28) | ((x >> 28) & 0x00000000F0F0F0F0ull);
    return x;
}

// Eight bytes from p as one word (no alignment needed).
inline uint64_t Load8(const BYTE *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Whether a row of the sheet holds no black dot, a word at a time.
bool RowBlank(const BYTE *row, DWORD length)
{
    DWORD i = 0;
    for (; i + 8 <= length; i += 8)
        if (Load8(row + i))
            return false;
    for (; i < length; ++i)
        if (row[i])
            return false;
    return true;
}

// The sheet turned a quarter turn (its top going to the right-hand edge)
// into a sheet of width x height dots, cut or padded with white: dot (x, y)
// goes to (h - 1 - y, x). Eight rows of the sheet make one byte column of the
// turned one, an 8 x 8 block of bits at a time. Bits past the width in the
// last byte of a row may be left set (FitSheet clears them).
void TurnSheet(KrlSession *s, DWORD width, DWORD height)
{
    DWORD h = s->sheetHeight, oldStride = s->sheetStride;
    DWORD stride = (width + 7) / 8;
    if (s->sheetBlank) {
        s->sheetWidth = width;
        s->sheetHeight = height;
        s->sheetStride = stride;
        return;
    }
    // Turned rows past the height and byte columns past the stride are cut.
    DWORD nh = std::min(s->sheetWidth, height), columns = std::min((h + 7) / 8, stride);
    std::vector<BYTE> &out = s->sheetSpare;
    out.assign(static_cast<size_t>(stride) * height, 0);
    const BYTE *in = s->sheet.data();
    for (DWORD k = 0; k < columns; ++k) {
        // Turned dots 8k to 8k + 7 come from rows h - 1 - 8k down to h - 8 - 8k;
        // a blank row is read as none.
        const BYTE *rows[8];
        bool any = false;
        for (DWORD j = 0; j < 8; ++j) {
            DWORD back = 8 * k + j;
            rows[j] = back < h ? in + static_cast<size_t>(h - 1 - back) * oldStride : nullptr;
            if (rows[j] && RowBlank(rows[j], oldStride))
                rows[j] = nullptr;
            any = any || rows[j];
        }
        if (!any)
            continue;
        for (DWORD bx = 0; bx < oldStride && 8 * bx < nh; ++bx) {
            // Eight byte columns at once where none of the rows has ink in them.
            if (bx % 8 == 0 && bx + 8 <= oldStride) {
                uint64_t ink = 0;
                for (DWORD j = 0; j < 8; ++j)
                    ink |= rows[j] ? Load8(rows[j] + bx) : 0;
                if (!ink) {
                    bx += 7;
                    continue;
                }
            }
            uint64_t block = 0;
            for (DWORD j = 0; j < 8; ++j)
                block = block << 8 | (rows[j] ? rows[j][bx] : 0);
            if (!block)
                continue;
            block = Transpose8(block);
            for (DWORD c = 0; c < 8 && 8 * bx + c < nh; ++c)
                out[static_cast<size_t>(8 * bx + c) * stride + k] = static_cast<BYTE>(block >> (56 - 8 * c));
        }
    }
    s->sheet.swap(out);
    s->sheetWidth = width;
    s->sheetHeight = height;
    s->sheetStride = stride;
}

// The sheet cut or padded with white to a size, a row at a time; the bits
// past the width are 0.
void FitSheet(KrlSession *s, DWORD width, DWORD height)
{
    DWORD stride = (width + 7) / 8;
    if (s->sheetBlank) {
        s->sheetWidth = width;
        s->sheetHeight = height;
        s->sheetStride = stride;
        return;
    }
    DWORD rows = s->sheetHeight < height ? s->sheetHeight : height;
    DWORD cols = s->sheetWidth < width ? s->sheetWidth : width;
    DWORD whole = cols / 8;
    BYTE part = static_cast<BYTE>(cols % 8 ? 0xFF << (8 - cols % 8) : 0);
    if (width == s->sheetWidth && height == s->sheetHeight) {
        // The same size: only the bits past the width are cleared.
        for (DWORD y = 0; part && y < rows; ++y)
            s->sheet[static_cast<size_t>(y) * stride + whole] &= part;
        return;
    }
    std::vector<BYTE> &out = s->sheetSpare;
    out.assign(static_cast<size_t>(stride) * height, 0);
    for (DWORD y = 0; y < rows; ++y) {
        const BYTE *from = &s->sheet[static_cast<size_t>(y) * s->sheetStride];
        BYTE *to = &out[static_cast<size_t>(y) * stride];
        std::memcpy(to, from, whole);
        if (part)
            to[whole] = static_cast<BYTE>(from[whole] & part);
    }
    s->sheet.swap(out);
    s->sheetWidth = width;
    s->sheetHeight = height;
    s->sheetStride = stride;
}

// Page attributes of the sheet: paper, orientation, source, custom size.
PswPage KrdlPage(const KrlSession *s)
{
    PswPage page{};
    WORD code = s->pageSetup.paperCode;
    INT orientation = code <= 255 ? psw_PaperOrientation(static_cast<BYTE>(code)) : -1;
    if (orientation < 0 || code == PDL_PAPER_CUSTOM) {
        // A paper the host module does not know goes as a custom size in
        // tenths of a millimetre, from the page's own size.
        page.paper = PDL_PAPER_CUSTOM;
        page.customUnit = 2;
        double w = s->pageMode.width > 0 ? s->pageMode.width : s->pageMode.widthDots;
        double h = s->pageMode.height > 0 ? s->pageMode.height : s->pageMode.heightDots;
        page.customWidth = static_cast<WORD>(w * 254.0 / 600.0 + 0.5);
        page.customHeight = static_cast<WORD>(h * 254.0 / 600.0 + 0.5);
        orientation = 0;
    } else {
        page.paper = static_cast<BYTE>(code);
    }
    page.orientation = static_cast<BYTE>(orientation);
    WORD tray = s->pageSetup.trayCode;
    page.source = tray <= 4 ? static_cast<BYTE>(tray) : 0;
    page.compression = PSW_COMPRESSION_ENCODED;
    return page;
}

bool WriteKrdlSheet(KrlSession *s)
{
    PswPage page = KrdlPage(s);
    bool portraitSheet = s->sheetHeight >= s->sheetWidth;
    WORD width = 0, height = 0;
    if (!psw_PageSize(&page, nullptr, &width, &height))
        return false;
    if ((page.orientation == 1) == portraitSheet)
        TurnSheet(s, width, height);
    FitSheet(s, width, height);
    PswStream &st = s->stream;
    if (!s->headerSent) {
        // A page with no job header before it still goes inside a byte-code job.
        psw_BeginJob(&st);
        s->headerSent = true;
    }
    psw_BeginPage(&st);
    psw_PageAttribute(&st, PSW_ATTR_ORIENTATION, page.orientation);
    psw_PageAttribute(&st, PSW_ATTR_PAPER, page.paper);
    if (page.source != 0)
        psw_PageAttribute(&st, PSW_ATTR_SOURCE, page.source);
    if (page.paper == PDL_PAPER_CUSTOM) {
        psw_PageAttribute2(&st, PSW_ATTR_CUSTOM_SIZE, page.customWidth, page.customHeight);
        psw_PageAttribute(&st, PSW_ATTR_CUSTOM_UNIT, page.customUnit);
    }
    psw_PageAttribute(&st, PSW_ATTR_COMPRESSION, page.compression);
    if (s->sheetBlank && s->sheetStride > 0) {
        // All rows blank: what the raster writer makes of them, without the bits.
        if (psw_BeginData(&st) && psw_BlankLines(&st, s->sheetHeight))
            psw_EndData(&st);
    } else {
        krl_FillBlankSheet(s);
        psw_WriteRaster(&st, s->sheet.data(), s->sheetStride, s->sheetStride, s->sheetHeight,
                        PSW_COMPRESSION_ENCODED);
    }
    psw_EndPage(&st);
    return krl_FlushStream(s);
}

}  // namespace

bool krl_WriteSheet(KrlSession *s)
{
    bool ok = true;
    if (s->language == KRL_KRDL) {
        ok = WriteKrdlSheet(s);
    } else if (s->language == KRL_PCLXL) {
        ok = (s->pclOpen || krl_PclBeginSession(s, nullptr, 0)) && krl_PclWritePage(s);
    }
    if (!s->sheetFolder.empty())
        krl_SaveSheet(s);
    return ok;
}

void krl_SaveSheet(KrlSession *s)
{
    krl_FillBlankSheet(s);
    char name[48];
    std::snprintf(name, sizeof(name), "/sheet%04u", s->sheets);
    std::string base = s->sheetFolder + name;
    std::ofstream pbm(base + ".pbm", std::ios::binary);
    pbm << "P4\n" << s->sheetWidth << " " << s->sheetHeight << "\n";
    pbm.write(reinterpret_cast<const char *>(s->sheet.data()), static_cast<std::streamsize>(s->sheet.size()));
    pbm.close();
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(s->sheetWidth),
                                                      static_cast<int>(s->sheetHeight));
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(img);
        BYTE *data = cairo_image_surface_get_data(img);
        int stride = cairo_image_surface_get_stride(img);
        // A colour page keeps its colours in the PNG; the PBM is its halftoned sheet.
        const KrlPage &p = s->page;
        bool colour = p.colour && s->showed && !p.pixels.empty() && static_cast<DWORD>(p.width) == s->sheetWidth &&
                      static_cast<DWORD>(p.height) == s->sheetHeight;
        for (DWORD y = 0; colour && y < s->sheetHeight; ++y) {
            uint32_t *row = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride);
            for (DWORD x = 0; x < s->sheetWidth; ++x) {
                const BYTE *rgb = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 3];
                row[x] = static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
            }
        }
        // Black dots black, the others white, a byte of the sheet at a time.
        for (DWORD y = 0; !colour && y < s->sheetHeight; ++y) {
            uint32_t *row = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride);
            const BYTE *bits = &s->sheet[static_cast<size_t>(y) * s->sheetStride];
            for (DWORD x = 0; x < s->sheetWidth; x += 8) {
                BYTE b = bits[x >> 3];
                for (DWORD k = 0; k < 8 && x + k < s->sheetWidth; ++k)
                    row[x + k] = (b << k) & 0x80 ? 0 : 0xFFFFFFu;
            }
        }
        cairo_surface_mark_dirty(img);
        cairo_surface_write_to_png(img, (base + ".png").c_str());
    }
    cairo_surface_destroy(img);
}
