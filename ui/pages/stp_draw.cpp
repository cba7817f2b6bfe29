// Draws a stamp on the preview page as print time places it: the preview
// font and pen at the preview's scale, the text and its frame at each
// placement, clipped to the page box.
#include "pages/stp.h"

#include <cmath>

// The preview draws at most this many placements (the layout's placement index is 16-bit).
#define STP_MAX_PREVIEW_PLACEMENTS 0xFFFF

// Makes the preview font: null without a scale or when the font cannot be made.
static HFONT stp_MakePreviewFont(const StampDrawing *stamp, StampPreviewMetrics *metrics)
{
    if (!stp_PreviewMetrics(stamp->size, stamp->fontWidth, stamp->resolution, metrics))
        return nullptr;
    LOGFONTW font = stamp->font;
    font.lfHeight = metrics->height;
    font.lfWidth = metrics->width;
    font.lfEscapement = stamp->angle;
    font.lfOrientation = stamp->angle;
    font.lfWeight = stamp->weight;
    font.lfItalic = stamp->italic ? 1 : 0;
    return CreateFontIndirectW(&font);
}

// Draws one frame: a polygon of four points or an ellipse, with the pen and a hollow brush.
static void stp_DrawFrame(HDC dc, const POINT *points, INT count)
{
    if (count == 4)
        Polygon(dc, points, 4);
    else if (count == 2)
        Ellipse(dc, points[0].x, points[0].y, points[1].x, points[1].y);
}

INT stp_DrawStamp(HDC dc, const RECT *pageBox, const StampDrawing *stamp)
{
    if (!dc || !pageBox || !stamp)
        return -1;
    // No name or text: the page alone.
    if (!stamp->name || !stamp->name[0] || !stamp->text || !stamp->text[0])
        return 0;
    StampPreviewMetrics metrics;
    float scale;
    // No resolution: the page alone, never a division by zero.
    if (!stp_PreviewScale(stamp->resolution, &scale))
        return 0;
    COLORREF textColour = 0;
    HPALETTE palette = stp_MakeStampPalette(stamp->colour, stamp->monochrome, stamp->light, &textColour);
    HFONT font = stp_MakePreviewFont(stamp, &metrics);
    HPEN pen = CreatePen(PS_SOLID, metrics.penWidth, textColour);
    HRGN clip = CreateRectRgn(pageBox->left, pageBox->top, pageBox->left + pageBox->right,
                              pageBox->top + pageBox->bottom);
    INT drawn = -1;
    if (palette && font && pen && clip) {
        HPALETTE oldPalette = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        HGDIOBJ oldFont = SelectObject(dc, font);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
        SelectClipRgn(dc, clip);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, textColour);

        // The text box is measured upright; the font's escapement turns the text.
        RECT measure = {0, 0, 0, 0};
        DrawTextW(dc, stamp->text, -1, &measure, DT_CALCRECT | DT_NOCLIP);
        StampSize text = {(float)(measure.right - measure.left), (float)(measure.bottom - measure.top)};
        StampSize box = stp_StampBox(text, stamp->frame, stamp->italic);
        StampSize page = {(float)pageBox->right, (float)pageBox->bottom};
        StampLayout layout;
        INT count = utl_LayoutStamp(&page, &box, (SHORT)(stamp->angle / 10), stamp->frame,
                                    stamp->repeat ? 0 : stamp->alignment, &layout);
        if (count > STP_MAX_PREVIEW_PLACEMENTS)
            count = STP_MAX_PREVIEW_PLACEMENTS;
        const POINT origin = {pageBox->left, pageBox->top};
        // The text is centred in its box (an italic text's slant is within the box's width).
        const StampPoint textAt = {(box.width - text.width) / 2, (box.height - text.height) / 2};
        drawn = 0;
        for (INT i = 0; i < count; ++i) {
            StampPoint at;
            if (utl_MapStampPoint(&layout, &textAt, (WORD)i, &at) != 0)
                break;
            TextOutW(dc, origin.x + (INT)std::lround(at.x), origin.y + (INT)std::lround(at.y), stamp->text,
                     (INT)lstrlenW(stamp->text));
            POINT points[4];
            stp_DrawFrame(dc, points, stp_FramePoints(&layout, box, stamp->frame, (WORD)i, origin, points));
            ++drawn;
        }

        SelectClipRgn(dc, nullptr);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldFont);
        SelectPalette(dc, oldPalette, FALSE);
    }
    if (clip)
        DeleteObject(clip);
    if (pen)
        DeleteObject(pen);
    if (font)
        DeleteObject(font);
    if (palette)
        DeleteObject(palette);
    return drawn;
}
