// The Stamp tab: its page and rows, the check of the current settings' stamp
// against the stored stamps that other pages share, the stamp of the settings
// loaded from and built into a stored record, the font list of the stamp
// faces, the sheet of its own the tab opens in; and the stamp preview's
// control, colours and geometry.
#pragma once

#include "engine/pge_records.h"
#include "sto_stamp.h"
#include "utl_stamp.h"

// Page indexes and templates of the Stamp tab and the pages it opens.
#define STP_PAGE_STAMP 17
#define STP_PAGE_NEW_STAMP 18
#define STP_PAGE_EDIT_STAMP 19
#define STP_PAGE_ANNOTATION 25
#define STP_TEMPLATE_STAMP 524
#define STP_TEMPLATE_EDITOR 525
#define STP_TEMPLATE_ANNOTATION 536

// Controls of the Stamp tab and the editor that the handlers name.
#define STP_ID_STAMP_LIST 1361
#define STP_ID_NEW 1358
#define STP_ID_EDIT 1359
#define STP_ID_DELETE 1360
#define STP_ID_FIRST_PAGE 1362
#define STP_ID_TAB_PREVIEW 1451
#define STP_ID_EDITOR_PREVIEW 1453
#define STP_ID_ANNOTATION 1091
#define STP_ID_HIDDEN 1547

// Messages of the stamp store's answers.
#define STP_STR_CAPTION 265
#define STP_STR_DIFFERS 429
#define STP_STR_STORED 430
#define STP_STR_NOT_STORED 431
#define STP_STR_DELETE 484

// ---- the Stamp tab (stp_page.cpp) ----

extern PageDescriptor stp_StampPage;
INT_PTR CALLBACK stp_StampPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Checks the stamp of the context's settings against the stored stamps and
// settles a difference with the user (messages 429 to 431); 1 done, 0 when
// the settings or the store cannot be read.
INT stp_CheckCurrentStamp(MessageContext *context);

// Sets the nine stamp items (297, 299, 301, 1287, 302, 303, 1288, 300, 304) of
// the settings from the record, or from the new-stamp template with empty name
// and text when stamp is null; 1, or 0 when an item cannot be written.
INT stp_LoadStampToSettings(DocumentSettings *document, DeviceSettings *device, const StampRecord *stamp);
// Reads the nine stamp items into a record (name and text cut to their
// fields without splitting a surrogate pair); 1, or 0 when one cannot be read.
INT stp_BuildStampFromSettings(DocumentSettings *document, DeviceSettings *device, StampRecord *out);

// The font list of items 305 and 358 for the page's sheet: the desktop's
// families without the vertical "@" faces, then the model's device fonts not
// already listed; the option lists of both items are made from it. 1, or 0.
INT stp_BuildFontList(MessageContext *context);
// Releases both option lists and the font list of the page's sheet; 1.
INT stp_ReleaseFontLists(HWND window);
// The font list entry of a face for the window's sheet: 1 with its LOGFONT
// (and whether it is a device font), 0 when the face is not listed.
INT stp_FindFontEntry(HWND window, const WCHAR *face, LOGFONTW *font, BOOL *device);

// Row handlers of the Stamp tab.
INT_PTR stp_StampListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
INT_PTR stp_NewEditButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                 const ControlRow *row, const void *kindData);
INT_PTR stp_DeleteStamp(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRow *row, const void *kindData);
INT_PTR stp_OpenAnnotationButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                        const ControlRow *row, const void *kindData);
// Rebuilds the stamp list's options from the store and marks 297 and 298 changed; 1.
INT stp_ReloadStampList(MessageContext *context);

// Opens the Stamp tab in a sheet of its own over the printer's document
// settings made from input (null: the printer's own), as a document sheet's
// context makes them. 1 after OK with the settings in output (when given), 0
// cancelled, -1 when the sheet cannot be made.
INT stp_RunStampSheet(HWND owner, HANDLE printer, const DEVMODEW *input, DocumentSettings *output);

// ---- the preview control (stp_page.cpp) ----

// Row handler of controls 1451 and 1453: gives the control the preview's
// window procedure at WM_INITDIALOG (its own kept in the sheet state) and
// redraws it on activation and refresh.
INT_PTR stp_PreviewControlHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData);
// The preview's window procedure: paints, erases 1451 without its snapshot,
// and hands every other message to the control's own procedure.
LRESULT CALLBACK stp_PreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Paints the preview of the page's settings into dc over the control's client
// area: the number of placements drawn, 0 for the page alone, -1 when nothing
// could be composed.
INT stp_DrawPreviewPage(HWND page, HWND control, HDC dc);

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
