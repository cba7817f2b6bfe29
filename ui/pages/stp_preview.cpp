// The stamp preview's colours and geometry: the palette the preview paints
// with, the page's place, the scale from printer dots to control pixels, and
// the stamp's box and frame.
#include "itm_option.h"
#include "pages/stp.h"

#include <cmath>

// Page pictures of the preview.
#define STP_PAGE_PORTRAIT 529
#define STP_PAGE_LANDSCAPE 530
// The preview page's width stands for 202 mm of paper.
#define STP_PREVIEW_PAGE_PIXELS 106.0f
#define STP_PREVIEW_PAGE_MM 202.0f
// Smallest preview character height, so that a small stamp stays visible.
#define STP_MIN_FONT_PIXELS 4.0f
// Width of the slant an italic text adds for each unit of height (tan 15 degrees).
#define STP_ITALIC_SLANT 0.2679492f

static BYTE stp_Lighten(BYTE c)
{
    return (BYTE)(0x80 | (c >> 1));
}

void stp_FillStampColours(COLORREF stamp, INT monochrome, PALETTEENTRY entries[STP_PALETTE_SIZE])
{
    for (INT i = 0; i < STP_PALETTE_SIZE / 2; ++i) {
        COLORREF colour = stamp;
        if (i != STP_STAMP_ENTRY && !itm_GetPresetColor(0, &colour, i))
            colour = 0;
        PALETTEENTRY *e = &entries[i];
        e->peRed = GetRValue(colour);
        e->peGreen = GetGValue(colour);
        e->peBlue = GetBValue(colour);
        PALETTEENTRY *light = &entries[i + STP_LIGHT_OFFSET];
        light->peRed = stp_Lighten(e->peRed);
        light->peGreen = stp_Lighten(e->peGreen);
        light->peBlue = stp_Lighten(e->peBlue);
    }
    for (INT i = 0; i < STP_PALETTE_SIZE; ++i) {
        PALETTEENTRY *e = &entries[i];
        if (monochrome) {
            BYTE grey = (BYTE)(((e->peRed + e->peBlue) * 85 + e->peGreen * 86) >> 8);
            e->peRed = e->peGreen = e->peBlue = grey;
        }
        e->peFlags = PC_NOCOLLAPSE;
    }
}

HPALETTE stp_MakeStampPalette(COLORREF stamp, INT monochrome, INT light, COLORREF *text)
{
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[STP_PALETTE_SIZE];
    } block;
    block.version = 0x300;
    block.count = STP_PALETTE_SIZE;
    stp_FillStampColours(stamp, monochrome, block.entries);
    const PALETTEENTRY *e = &block.entries[light ? STP_STAMP_ENTRY + STP_LIGHT_OFFSET : STP_STAMP_ENTRY];
    if (text)
        *text = RGB(e->peRed, e->peGreen, e->peBlue);
    return CreatePalette((const LOGPALETTE *)&block);
}

void stp_PreviewPageBox(BOOL landscape, StampPreviewPage *out)
{
    if (landscape)
        *out = {STP_PAGE_LANDSCAPE, {42, 7, 151, 106}};
    else
        *out = {STP_PAGE_PORTRAIT, {7, 42, 106, 151}};
}

INT stp_PreviewScale(INT resolution, float *scale)
{
    // A resolution of 0 or below has no scale: the caller shows the page alone.
    if (resolution <= 0)
        return 0;
    *scale = STP_PREVIEW_PAGE_PIXELS / ((float)resolution * STP_PREVIEW_PAGE_MM / 25.4f);
    return 1;
}

INT stp_PreviewMetrics(INT size, INT fontWidth, INT resolution, StampPreviewMetrics *out)
{
    float scale;
    if (!out || !stp_PreviewScale(resolution, &scale))
        return 0;
    float dots = (float)MulDiv(size, resolution, 72);
    out->height = -(LONG)std::fmax(STP_MIN_FONT_PIXELS, dots * scale);
    out->width = (LONG)((float)MulDiv(fontWidth, resolution, 72) * scale);
    INT pen = (INT)(dots * 0.06f * scale);
    out->penWidth = pen < 1 ? 1 : pen;
    return 1;
}

StampSize stp_StampBox(StampSize text, WORD frame, INT italic)
{
    if (italic)
        text.width += text.height * STP_ITALIC_SLANT;
    if (frame == STP_FRAME_RECTANGLE)
        return {text.width * 1.2f, text.height * 1.2f};
    if (frame == STP_FRAME_CIRCLE) {
        float d = std::sqrt(text.width * text.width + text.height * text.height);
        return {d, d};
    }
    return text;
}

INT stp_FramePoints(const StampLayout *layout, StampSize box, WORD frame, WORD placement, POINT origin,
                    POINT points[4])
{
    if (frame == STP_FRAME_RECTANGLE) {
        const StampPoint corners[4] = {{0, 0}, {box.width, 0}, {box.width, box.height}, {0, box.height}};
        for (INT i = 0; i < 4; ++i) {
            StampPoint p;
            if (utl_MapStampPoint(layout, &corners[i], placement, &p) != 0)
                return 0;
            points[i] = {origin.x + (LONG)std::lround(p.x), origin.y + (LONG)std::lround(p.y)};
        }
        return 4;
    }
    if (frame == STP_FRAME_CIRCLE) {
        // A circle looks the same at any angle: its bounding box about the turned centre.
        const StampPoint centre = {box.width / 2, box.height / 2};
        StampPoint p;
        if (utl_MapStampPoint(layout, &centre, placement, &p) != 0)
            return 0;
        float r = box.width / 2;
        points[0] = {origin.x + (LONG)std::lround(p.x - r), origin.y + (LONG)std::lround(p.y - r)};
        points[1] = {origin.x + (LONG)std::lround(p.x + r), origin.y + (LONG)std::lround(p.y + r)};
        return 2;
    }
    return 0;
}
