// What the stand-in writes to the job's printer handle, and the rendered
// sheets it keeps as files when asked.
#include "krl.h"

#include <winspool.h>

#include <cairo.h>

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

// The sheet turned a quarter turn (its top going to the right-hand edge).
void TurnSheet(KrlSession *s)
{
    DWORD w = s->sheetWidth, h = s->sheetHeight;
    DWORD nw = h, nh = w, stride = (nw + 7) / 8;
    if (s->sheetBlank) {
        s->sheetWidth = nw;
        s->sheetHeight = nh;
        s->sheetStride = stride;
        return;
    }
    std::vector<BYTE> out(static_cast<size_t>(stride) * nh, 0);
    for (DWORD y = 0; y < h; ++y) {
        const BYTE *row = &s->sheet[static_cast<size_t>(y) * s->sheetStride];
        for (DWORD x = 0; x < w; ++x)
            if (row[x >> 3] & (0x80 >> (x & 7))) {
                DWORD nx = h - 1 - y, ny = x;
                out[static_cast<size_t>(ny) * stride + (nx >> 3)] |= static_cast<BYTE>(0x80 >> (nx & 7));
            }
    }
    s->sheet.swap(out);
    s->sheetWidth = nw;
    s->sheetHeight = nh;
    s->sheetStride = stride;
}

// The sheet cut or padded with white to a size.
void FitSheet(KrlSession *s, DWORD width, DWORD height)
{
    DWORD stride = (width + 7) / 8;
    if (s->sheetBlank) {
        s->sheetWidth = width;
        s->sheetHeight = height;
        s->sheetStride = stride;
        return;
    }
    std::vector<BYTE> out(static_cast<size_t>(stride) * height, 0);
    DWORD rows = s->sheetHeight < height ? s->sheetHeight : height;
    DWORD cols = s->sheetWidth < width ? s->sheetWidth : width;
    for (DWORD y = 0; y < rows; ++y)
        for (DWORD x = 0; x < cols; ++x)
            if (s->sheet[static_cast<size_t>(y) * s->sheetStride + (x >> 3)] & (0x80 >> (x & 7)))
                out[static_cast<size_t>(y) * stride + (x >> 3)] |= static_cast<BYTE>(0x80 >> (x & 7));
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
    if ((page.orientation == 1) == portraitSheet)
        TurnSheet(s);
    WORD width = 0, height = 0;
    if (!psw_PageSize(&page, nullptr, &width, &height))
        return false;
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
        for (DWORD y = 0; !colour && y < s->sheetHeight; ++y) {
            uint32_t *row = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride);
            for (DWORD x = 0; x < s->sheetWidth; ++x)
                row[x] =
                    (s->sheet[static_cast<size_t>(y) * s->sheetStride + (x >> 3)] & (0x80 >> (x & 7))) ? 0 : 0xFFFFFF;
        }
        cairo_surface_mark_dirty(img);
        cairo_surface_write_to_png(img, (base + ".png").c_str());
    }
    cairo_surface_destroy(img);
}
