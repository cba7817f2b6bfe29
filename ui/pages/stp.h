// The stamp tab's checks that other pages share: the stamp of the current
// settings compared with the stored stamps; and the stamp preview's colours
// and geometry.
#pragma once

#include "engine/pge_records.h"
#include "utl_stamp.h"

// Checks the stamp of the context's settings against the stored stamps and
// settles a difference with the user; 1 done, 0 failed. Until the stamp tab
// comes it leaves the settings as they are and answers 1.
INT stp_CheckCurrentStamp(MessageContext *context);

// ---- stamp preview ----

#define STP_PALETTE_SIZE 16   // the seven presets, the stamp colour, then the same lightened
#define STP_STAMP_ENTRY 7     // the stamp colour's entry
#define STP_LIGHT_OFFSET 8    // entry n + 8 is entry n lightened

// Frame kinds of the stamp (item 302).
#define STP_FRAME_NONE 0
#define STP_FRAME_RECTANGLE 1
#define STP_FRAME_CIRCLE 2

// Where the page sits in the preview and how large it is, in control pixels.
typedef struct StampPreviewPage {
    WORD bitmap;  // resource id of the page picture
    RECT box;     // the page box: origin and size
} StampPreviewPage;

// The preview font's and frame pen's sizes in control pixels.
typedef struct StampPreviewMetrics {
    LONG height;  // LOGFONT height (negative: the character height)
    LONG width;   // LOGFONT width
    INT penWidth; // the frame pen, at least 1
} StampPreviewMetrics;

// The 16 preview colours for the stamp colour: the presets, the stamp colour
// and the lightened copies, all grey when monochrome is set.
void stp_FillStampColours(COLORREF stamp, INT monochrome, PALETTEENTRY entries[STP_PALETTE_SIZE]);
// A new palette of those colours (the caller deletes it) and the text colour,
// entry 7 or, with light set, entry 15; null when the palette cannot be made.
HPALETTE stp_MakeStampPalette(COLORREF stamp, INT monochrome, INT light, COLORREF *text);
// The page's place for a portrait or landscape page (item 7 DMORIENT_LANDSCAPE).
void stp_PreviewPageBox(BOOL landscape, StampPreviewPage *out);
// Preview pixels per printer dot: 1 with the scale, 0 for a resolution of 0
// or below (the preview then shows the page alone).
INT stp_PreviewScale(INT resolution, float *scale);
// The font and pen sizes for a stamp of size points and font width at the
// resolution: 1, or 0 as stp_PreviewScale.
INT stp_PreviewMetrics(INT size, INT fontWidth, INT resolution, StampPreviewMetrics *out);
// The box the stamp takes for its text box (w, h) and frame kind; an italic
// text is wider by its slant.
StampSize stp_StampBox(StampSize text, WORD frame, INT italic);
// The frame of a placement on the preview: the four turned corners of a
// rectangle, or the circle's bounding box in points 0 and 1; the number of
// points (4 or 2), or 0 without a frame or for a failed mapping.
INT stp_FramePoints(const StampLayout *layout, StampSize box, WORD frame, WORD placement, POINT origin,
                    POINT points[4]);

// The stamp as the preview draws it, read from the sheet's settings.
typedef struct StampDrawing {
    const WCHAR *name;     // item 297
    const WCHAR *text;     // item 299
    LOGFONTW font;         // the face's font-list entry (item 305)
    INT size;              // item 306, points
    INT fontWidth;         // item 319
    INT weight;            // item 307
    INT italic;            // item 308
    SHORT angle;           // item 311, tenths of a degree
    WORD frame;            // item 302
    WORD alignment;        // item 303
    INT repeat;            // item 1288: a grid of repeats over the page
    INT light;             // item 1287: the lightened stamp colour
    COLORREF colour;       // item 301
    INT monochrome;        // the job prints in monochrome
    INT resolution;        // item 20, dots per inch
} StampDrawing;

// Draws the stamp on dc over the page box (the page picture already there),
// clipped to it: the number of placements drawn, 0 when there is nothing to
// draw (no name or text, no resolution), -1 when a GDI object cannot be made.
INT stp_DrawStamp(HDC dc, const RECT *pageBox, const StampDrawing *stamp);
