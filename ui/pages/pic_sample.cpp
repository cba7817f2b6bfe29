// The colour-adjustment sample of the image-adjustment page: bitmap 373 drawn
// with its colour table recoloured by the page's brightness, saturation and
// contrast, and in grey for monochrome. The sample's header and table are
// copied once when the page becomes active; its pixels are used as stored.
#include "pages/pic.h"

#include "engine/pge.h"

#include "itm.h"
#include "utl.h"

#include <cstring>

namespace {

// Colour-table entries the sample recolours: 2 to 127 (0 and 1 are the
// picture's black and white).
#define PIC_SAMPLE_FIRST 2
#define PIC_SAMPLE_LAST 127

// The first setting of an adjustment set (sets 0 to 2 one channel each, set 3
// all channels); the second and third follow 4 and 8 items later.
WORD FirstSetting(WORD set)
{
    return set == 3 ? ITEM_BRIGHTNESS : static_cast<WORD>(ITEM_BRIGHTNESS + 1 + set);
}

// Recolours one range of the copy's table from the resource's own table.
PictureStatus Recolour(const ColorSampleRecord *sample, DocumentSettings *document, const ColourRange &range)
{
    INT adjust[3] = {};
    INT mode = 0;
    INT colourSetting = 0;
    WORD first = FirstSetting(range.set);
    for (INT i = 0; i < 3; i++)
        if (!pic_ReadSetting(static_cast<WORD>(first + 4 * i), document, nullptr, &adjust[i]))
            return PIC_SETTING_FAILED;
    if (!pic_ReadSetting(ITEM_COLOR_MODE, document, nullptr, &mode) ||
        !pic_ReadSetting(ITEM_COLOR_SETTING, document, nullptr, &colourSetting))
        return PIC_SETTING_FAILED;
    bool mono = mode == 1;
    if (mono)
        adjust[1] = 0;
    DWORD count = static_cast<DWORD>(range.last - range.first + 1);
    BYTE triples[3 * (PIC_SAMPLE_LAST + 1)];
    // Each paint starts from the stored colours, so that adjustments do not
    // pile up on one another from one paint to the next.
    const auto *stored = reinterpret_cast<const RGBQUAD *>(sample->dib + sizeof(BITMAPINFOHEADER));
    for (DWORD i = 0; i < count; i++) {
        const RGBQUAD &q = stored[range.first + i];
        triples[3 * i] = q.rgbBlue;
        triples[3 * i + 1] = q.rgbGreen;
        triples[3 * i + 2] = q.rgbRed;
    }
    if (adjust[0] != 0 || adjust[1] != 0 || adjust[2] != 0) {
        ColorAdjust matrix;
        utl_BuildColorAdjust(&matrix, static_cast<SHORT>(adjust[0]), static_cast<SHORT>(adjust[1]),
                             static_cast<SHORT>(adjust[2]));
        utl_ApplyColorAdjust(&matrix, triples, triples, count);
    }
    if (mono) {
        BYTE gray[PIC_SAMPLE_LAST + 1];
        utl_RgbRowsToGray(triples, gray, static_cast<WORD>(count), 1);
        for (DWORD i = 0; i < count; i++)
            triples[3 * i] = triples[3 * i + 1] = triples[3 * i + 2] = gray[i];
    }
    RGBQUAD *table = sample->header->bmiColors;
    for (DWORD i = 0; i < count; i++) {
        RGBQUAD &q = table[range.first + i];
        q.rgbBlue = triples[3 * i];
        q.rgbGreen = triples[3 * i + 1];
        q.rgbRed = triples[3 * i + 2];
    }
    return PIC_OK;
}

}  // namespace

void pic_FreeColorSample(HWND page)
{
    SheetState *sheet = pge_GetSheetState(page);
    if (!sheet || !sheet->colorSample)
        return;
    ColorSampleRecord *sample = sheet->colorSample;
    if (sample->header)
        GlobalFree(sample->header);
    pic_FreeResource(sample->resource);
    GlobalFree(sample);
    sheet->colorSample = nullptr;
}

PictureStatus pic_LoadColorSample(HMODULE module, HWND page)
{
    SheetState *sheet = pge_GetSheetState(page);
    if (!sheet)
        return PIC_BAD_ARGUMENT;
    pic_FreeColorSample(page);
    auto *sample = static_cast<ColorSampleRecord *>(GlobalAlloc(GPTR, sizeof(ColorSampleRecord)));
    if (!sample)
        return PIC_NO_MEMORY;
    HGLOBAL resource = nullptr;
    DWORD size = 0;
    const BYTE *dib =
        pic_FindBitmapResource(module ? module : utl_ResourceModule(), PIC_BITMAP_COLOUR_SAMPLE, &resource, &size);
    PackedDibInfo info = {};
    // Only a sound DIB with a 40-byte header and a colour table of its own is
    // recoloured; anything else is never read.
    if (!dib || !utl_CheckPackedDib(dib, size, 0, &info) || info.headerSize != sizeof(BITMAPINFOHEADER) ||
        info.compression != BI_RGB || info.colours == 0) {
        pic_FreeResource(resource);
        GlobalFree(sample);
        return PIC_NO_RESOURCE;
    }
    DWORD headerSize = sizeof(BITMAPINFOHEADER) + info.colours * sizeof(RGBQUAD);
    sample->header = static_cast<BITMAPINFO *>(GlobalAlloc(GPTR, headerSize));
    if (!sample->header) {
        pic_FreeResource(resource);
        GlobalFree(sample);
        return PIC_NO_MEMORY;
    }
    std::memcpy(sample->header, dib, headerSize);
    sample->header->bmiHeader.biClrUsed = info.colours;
    sample->resource = resource;
    sample->headerSize = headerSize;
    sample->dib = dib;
    sample->dibSize = size;
    sheet->colorSample = sample;
    return PIC_OK;
}

PictureStatus pic_DrawColorSample(HMODULE module, HWND control, HWND page, INT controlId, DocumentSettings *document,
                                  PictureLayer **layers, HPALETTE *palette)
{
    (void)module;
    (void)controlId;
    if (!layers)
        return PIC_BAD_ARGUMENT;
    *layers = nullptr;
    SheetState *sheet = pge_GetSheetState(page);
    if (!sheet)
        return PIC_OK;
    const ColorSampleRecord *sample = sheet->colorSample;
    // Entries 2 to 127 are rewritten only when the table holds them.
    if (!sample || !sample->header ||
        sample->headerSize < sizeof(BITMAPINFOHEADER) + (PIC_SAMPLE_LAST + 1) * sizeof(RGBQUAD))
        return PIC_NO_RESOURCE;
    INT detailed = 0;
    if (!pic_ReadSetting(ITEM_IMAGE_ADJUST_DETAILED, document, nullptr, &detailed))
        return PIC_SETTING_FAILED;
    static const ColourRange kDetailed[] = {{2, 2, 97}, {0, 98, 113}, {1, 114, 127}};
    static const ColourRange kWhole[] = {{3, PIC_SAMPLE_FIRST, PIC_SAMPLE_LAST}};
    const ColourRange *ranges = detailed == 1 ? kDetailed : kWhole;
    INT rangeCount = detailed == 1 ? 3 : 1;
    for (INT i = 0; i < rangeCount; i++) {
        PictureStatus status = Recolour(sample, document, ranges[i]);
        if (status != PIC_OK)
            return status;
    }
    HPALETTE made = pic_CreateDibPalette(sample->header);
    HBITMAP bitmap = pic_DibToBitmap(control, sample->header, sample->dib, sample->dibSize, &made);
    if (!bitmap) {
        if (made)
            DeleteObject(made);
        return PIC_CALL_FAILED;
    }
    PictureLayer *array = pic_NewLayers(2);
    if (!array) {
        DeleteObject(bitmap);
        if (made)
            DeleteObject(made);
        return PIC_NO_MEMORY;
    }
    array[0].bitmap = bitmap;
    *layers = array;
    if (palette)
        *palette = made;
    else if (made)
        DeleteObject(made);
    return PIC_OK;
}
