// Picture controls of the property pages: the layer lists drawn with magenta
// as the transparent colour, bitmap and palette loading, the subclassed
// window procedure with its dispatch by control id, the picture builders
// (fixed bitmaps, printer picture, colour-mode picture, device illustration,
// layout, feed and colour previews, position icons) and the option pictures
// that some lists and combo boxes draw in front of each option.
#pragma once

#include <windows.h>

#include <cstddef>

#include "engine/pge_records.h"

// ---- records ----

// Status of every picture builder and loader.
typedef WORD PictureStatus;
#define PIC_OK 0
#define PIC_BAD_ARGUMENT 1
#define PIC_NO_MEMORY 2
#define PIC_SETTING_FAILED 3   // reading a setting failed
#define PIC_MODEL_FAILED 4     // reading the model description failed
#define PIC_NO_RESOURCE 5      // a resource is missing
#define PIC_CALL_FAILED 6      // a window or drawing call failed
// Name of a status for traces and test messages.
const char *pic_StatusName(PictureStatus status);

// One layer of a picture: a bitmap at x, y pixels from the control's top left
// corner. A picture is a zero-filled GlobalAlloc array of layers ended by a
// layer whose bitmap is null.
struct PictureLayer {
    HBITMAP bitmap;
    INT x;
    INT y;
};

// Growing layer arrays start with room for this many layers and grow by
// PIC_LAYER_GROWTH when the next append would leave no room for the terminator.
#define PIC_LAYER_ROOM 10
#define PIC_LAYER_GROWTH 5

// A layer array being built: the array, its layers and its room (terminator included).
struct LayerList {
    PictureLayer *layers;
    INT count;
    INT capacity;
};

// Background kinds of pic_ComposeLayers.
#define PIC_BACK_SNAPSHOT 0            // the control's snapshot, else button face
#define PIC_BACK_TILED 0x808000u       // bitmap 374 tiled over the rectangle
#define PIC_BACK_BUTTON_FACE 1         // COLOR_BTNFACE
#define PIC_BACK_NONE 2                // opaque rows draw no background

// Bitmap resources of the pictures.
#define PIC_BITMAP_COLOUR_SAMPLE 373
#define PIC_BITMAP_TILE 374

// One row of a layer table, 8 bytes.
struct LayerEntry {
    INT bitmapId;    // 0 = no layer for this case
    BYTE x;          // pixels in the preview control
    BYTE y;
    BYTE source;     // 1 or 2, both the resource module
    BYTE zero;
};
static_assert(sizeof(LayerEntry) == 8);
static_assert(offsetof(LayerEntry, x) == 4 && offsetof(LayerEntry, source) == 6);

// The settings that drive the layout preview, read for each paint.
struct LayoutState {
    INT setting294;
    INT orientation;
    INT sheetOrientation;  // derived from orientation and pagesPerSheet
    INT collate;           // setting 18 equal to 1
    INT duplex;
    INT colourMode;        // 1 = monochrome
    INT setting1313;
    INT pagesPerSheet;
    INT pageOrder;
    INT layoutKind;        // 0 pages per sheet, 1 poster, 2 booklet
    INT posterTiles;       // rows and columns in the two bytes
    INT setting1285;
    INT hasStampName;      // a stamp name is set and not empty
    INT staplePosition;
    INT punchPosition;
    INT setting322;
    INT setting446;
    INT setting437;
    INT setting441;
    INT setting5154;       // a device setting
    INT setting445;
    INT setting1328;
    INT bannerSheet;
    INT setting458;
    INT setting339;
    INT setting1330;
    INT setting448;
    INT setting449;
    INT annotationItem;    // the first non-zero of settings 1296 to 1301, else 0
};

// The settings of the paper-feed preview.
struct FeedState {
    INT orientation;
    INT setting328;
    INT paperSize;
    INT setting342;
    INT setting343;
    INT setting437;
    INT setting1329;
    INT setting5154;
    INT setting445;
};

// The colour-adjustment sample of the image-adjustment page, held by the
// SheetState while that page is active.
struct ColorSampleRecord {
    HGLOBAL resource;          // bitmap resource 373, released with pic_FreeResource
    BITMAPINFO *header;        // writable copy of its header and colour table (GlobalFree)
    DWORD headerSize;          // 40 bytes + 4 a colour
    const BYTE *dib;           // the resource's own packed DIB, pixels used unchanged
    DWORD dibSize;
};

// {adjustment set, first, last colour-table index} of the colour sample.
struct ColourRange {
    WORD set;
    WORD first;
    WORD last;
};

// ---- layer arrays (pic_layers.cpp) ----

// Reads a setting widened to 32 bits: 1, or 0 when it cannot be read.
INT pic_ReadSetting(WORD item, DocumentSettings *document, DeviceSettings *device, INT *value);

// A new zero-filled layer array with room for the given layers (terminator
// included), owned by the caller until pic_FreeLayers; null without memory.
PictureLayer *pic_NewLayers(INT room);
// Starts a growing list with room for PIC_LAYER_ROOM; PIC_OK or PIC_NO_MEMORY.
PictureStatus pic_StartLayers(LayerList *list);
// Appends a layer, growing the array by PIC_LAYER_GROWTH when the count reaches
// the room minus one; the list owns the bitmap from then on. PIC_NO_MEMORY
// leaves the list as it was and the bitmap the caller's.
PictureStatus pic_AppendLayer(LayerList *list, HBITMAP bitmap, INT x, INT y);
// Deletes every bitmap of the array and frees it: 1 for a null array, else 0.
INT pic_FreeLayers(PictureLayer *layers);

// ---- bitmaps and palettes (pic_bitmap.cpp) ----

// The locked RT_BITMAP data of the id and its size, with the resource handle
// for pic_FreeResource; null when missing.
const BYTE *pic_FindBitmapResource(HMODULE module, INT id, HGLOBAL *resource, DWORD *size);
// Releases a resource handle found by pic_FindBitmapResource (null: nothing).
void pic_FreeResource(HGLOBAL resource);
// A logical palette of the DIB's colour table; null for 24-bit DIBs or failure.
HPALETTE pic_CreateDibPalette(const BITMAPINFO *info);
// A device bitmap of the packed DIB (its pixels follow its own header and
// colour table), drawn with the colours of info (the DIB's header or a changed
// copy), through the palette slot, made on first use; null when the DIB is
// refused by utl_CheckPackedDib or a call fails.
HBITMAP pic_DibToBitmap(HWND window, const BITMAPINFO *info, const BYTE *dib, DWORD dibSize,
                        HPALETTE *palette);
// A device bitmap of a packed DIB from the model description: 8-bit and
// 256-colour images through the palette slot, others with CreateDIBitmap.
PictureStatus pic_ModelDibToBitmap(HWND window, const BYTE *dib, DWORD dibSize, HPALETTE *palette,
                                   HBITMAP *bitmap);
// Loads bitmap resource id into a device bitmap (the caller's), 8-bit ones
// through the palette slot.
PictureStatus pic_LoadBitmapResource(HMODULE module, HWND window, INT resourceId, HPALETTE *palette,
                                     HBITMAP *bitmap);

// ---- drawing (pic_paint.cpp) ----

// Draws the layers into rect of dc over the background kind, off screen and
// transparent, or straight and opaque.
PictureStatus pic_ComposeLayers(HMODULE module, HWND window, HDC dc, const RECT *rect, const PictureLayer *layers,
                                HPALETTE palette, BOOL offScreen, BOOL fill, DWORD backgroundKind);
// pic_ComposeLayers on the control's own device context and client rectangle.
PictureStatus pic_PaintLayers(HMODULE module, HWND window, const PictureLayer *layers, HPALETTE palette,
                              BOOL offScreen, BOOL fill, DWORD backgroundKind);
// Draws the layer bitmap at x, y of dc with its magenta pixels left out.
PictureStatus pic_DrawTransparent(HDC dc, HBITMAP layer, INT x, INT y);
// Takes a new background snapshot of the control (Windows XP or later).
INT pic_TakeSnapshot(HWND control, INT controlId);
// Repaints the control: with its background first when its snapshot asks for
// a refresh, else its client area alone. 0, or 6 without the window or control.
INT pic_RefreshPicture(HWND page, INT controlId);

// ---- the controls (pic_controls.cpp) ----

struct MessageContext;
struct ControlRow;
// Row handler of every picture control, also called by the summary-icon
// handler for its rows; 0.
INT_PTR pic_PictureItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData);
// Window procedure of each subclassed picture control.
LRESULT CALLBACK pic_PictureWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// 1 when the control id is a subclassed picture control, else 0.
INT pic_IsPictureControl(INT controlId);
// Builds the picture of a control by its id (new layers and palette for the caller).
PictureStatus pic_BuildPicture(HMODULE module, HWND control, HWND page, INT controlId, const SettingsCopy *settings,
                               PictureLayer **layers, HPALETTE *palette);

// ---- builders (pic_builders.cpp, pic_illustration.cpp) ----

// The fixed bitmap named by the first 32-bit value of the control row's kind data.
PictureStatus pic_BuildRowBitmap(HMODULE module, HWND page, INT controlId, PictureLayer **layers,
                                 HPALETTE *palette);
// The model's printer picture as one layer at 0, 0.
PictureStatus pic_BuildPrinterPicture(HMODULE module, HWND page, HWND control, const SettingsCopy *settings,
                                      PictureLayer **layers, HPALETTE *palette);
// The bitmap id of the colour-mode picture for settings 270, 271, 390 and 293,
// 0 when the tables have none.
INT pic_ColourModeBitmap(INT setting270, INT setting271, INT setting390, INT setting293);
// The colour-mode picture of the document settings as one layer at 0, 0.
PictureStatus pic_BuildColourModePicture(HMODULE module, HWND control, INT controlId, DocumentSettings *document,
                                         PictureLayer **layers, HPALETTE *palette);
// 1 when the condition counts for the control: 1310 only device settings 4097
// to 4362 and 5123, 1187 all but 4114 under capability bit 0x100000.
INT pic_ConditionCounts(INT controlId, WORD itemId, DWORD capabilities);
// Tests one illustration condition against the settings: 1 holds, 0 does
// not, PIC_SETTING_FAILED in *status when the setting cannot be read.
INT pic_TestIllustrationCondition(const ChainedCondition *condition, DocumentSettings *document,
                                  DeviceSettings *device, PictureStatus *status);
// A test of one condition for the walk: 1 holds, 0 not, a status in *status
// when the whole picture fails.
typedef INT (*IllustrationTest)(const ChainedCondition *condition, void *context, PictureStatus *status);
// Walks the conditions with the given test (never past their count): 1 the
// record is drawn, 0 not; *status is set when the test fails the picture.
INT pic_WalkConditionsWith(const ChainedList *conditions, INT controlId, DWORD capabilities, IllustrationTest test,
                           void *context, PictureStatus *status);
// Walks the record's conditions over the settings: 1 the record is
// drawn, 0 not; *status is set when a setting cannot be read.
INT pic_WalkIllustrationConditions(const ChainedList *conditions, INT controlId, DWORD capabilities,
                                   DocumentSettings *document, DeviceSettings *device, PictureStatus *status);
// The device illustration: one layer per drawn illustration record.
PictureStatus pic_DrawDeviceIllustration(HWND control, HWND page, INT controlId, DocumentSettings *document,
                                         DeviceSettings *device, PictureLayer **layers, HPALETTE *palette);

// ---- previews (pic_previews.cpp) ----

// The layout preview of controls 1186, 1212, 1340, 1534 and 1556.
PictureStatus pic_ComposeLayoutPreview(HMODULE module, HMODULE module2, HWND page, INT controlId,
                                       DocumentSettings *document, PictureLayer **layers, HPALETTE *palette);
// Reads the layout state: 0 done, 2 bad argument or no page window, 4 a read failed.
INT pic_CollectLayoutState(DocumentSettings *document, HWND page, LayoutState *state);
// The paper-feed preview of control 1527.
PictureStatus pic_ComposeFeedPreview(HMODULE module, HWND control, DocumentSettings *document,
                                     DeviceSettings *device, PictureLayer **layers, HPALETTE *palette);
// The colour-adjustment sample of control 1282.
PictureStatus pic_DrawColorSample(HMODULE module, HWND control, HWND page, INT controlId,
                                  DocumentSettings *document, PictureLayer **layers, HPALETTE *palette);
// Keeps the colour-sample record in the page's SheetState; frees it again.
PictureStatus pic_LoadColorSample(HMODULE module, HWND page);
void pic_FreeColorSample(HWND page);
// Sets the icon of control 1199, 1205, 1508 or 1531 from the settings.
PictureStatus pic_SetPositionIcons(HMODULE module, HWND page, DocumentSettings *document, INT controlId);

// ---- option pictures (pic_options.cpp) ----

// 1 when the control's entries show option pictures (and are drawn taller), else 0.
INT pic_HasOptionPicture(INT controlId);
// Option-picture providers: the icon id of an option entry, 0 for none.
INT pic_DuplexIcon(DWORD controlId, const OptionEntry *entry, DocumentSettings *document, DeviceSettings *device);
INT pic_PagesPerSheetIcon(DWORD controlId, const OptionEntry *entry, DocumentSettings *document,
                          DeviceSettings *device);
INT pic_PageOrderIcon(DWORD controlId, const OptionEntry *entry, DocumentSettings *document, DeviceSettings *device);
INT pic_ColourModeIcon(DWORD controlId, const OptionEntry *entry, DocumentSettings *document,
                       DeviceSettings *device);
INT pic_PosterIcon(DWORD controlId, const OptionEntry *entry, DocumentSettings *document, DeviceSettings *device);
INT pic_Setting291Icon(DWORD controlId, const OptionEntry *entry, DocumentSettings *document,
                       DeviceSettings *device);
INT pic_StapleIcon(DWORD controlId, const OptionEntry *entry, DocumentSettings *document, DeviceSettings *device);
INT pic_PunchIcon(DWORD controlId, const OptionEntry *entry, DocumentSettings *document, DeviceSettings *device);
INT pic_Setting448Icon(DWORD controlId, const OptionEntry *entry, DocumentSettings *document,
                       DeviceSettings *device);

// ---- layer tables of the previews (pic_previews.cpp) ----

// One slice of the layer rows: its name, first row, row count and the index
// formula that picks its row (the rows themselves: pages/pic_layer_rows.h,
// made at build time from pic_layer_rows.txt).
struct LayerGroup {
    const char *name;
    DWORD first;
    DWORD count;
    const char *index;
};
// The slice of a group by name, null when there is none.
const LayerGroup *pic_FindLayerGroup(const char *name);
// The row at index of a group, null when either is out of range.
const LayerEntry *pic_LayerRow(const char *group, DWORD index);

// Most rows one layout preview can collect: nine pages-per-sheet groups and
// six overlays.
#define PIC_MOST_LAYOUT_ROWS 15
// Most rows of the paper-feed preview (tables F0 to F7).
#define PIC_MOST_FEED_ROWS 8

// Picks the layout preview's rows (only those with a bitmap) for a layout
// state into rows (room for PIC_MOST_LAYOUT_ROWS) and their count; fax models
// skip the collation, banner and 36, 32 icons. PIC_OK, or PIC_BAD_ARGUMENT
// when a group met a value outside its table (the rows of the other groups
// are still given), PIC_SETTING_FAILED for an unknown layout kind.
PictureStatus pic_SelectLayoutLayers(const LayoutState *state, INT faxModel, LayerEntry *rows, INT *count);
// Reads the paper-feed state: PIC_OK, or PIC_SETTING_FAILED when a read fails.
PictureStatus pic_CollectFeedState(DocumentSettings *document, DeviceSettings *device, FeedState *state);
// Picks the paper-feed preview's rows (room for PIC_MOST_FEED_ROWS); PIC_OK.
PictureStatus pic_SelectFeedLayers(const FeedState *state, LayerEntry *rows, INT *count);
// Loads the rows' bitmaps into a new layer array (null when none loaded);
// PIC_OK, PIC_NO_RESOURCE when a bitmap failed (that layer is skipped), or
// PIC_NO_MEMORY.
PictureStatus pic_LoadLayerRows(HMODULE module, HWND window, const LayerEntry *rows, INT count,
                                PictureLayer **layers, HPALETTE *palette);
// The icon id of a position-icon control for the page's settings, 0 for a
// value outside its table; PIC_OK or PIC_SETTING_FAILED.
PictureStatus pic_PositionIconId(INT controlId, DocumentSettings *document, INT *iconId);

// ---- combo boxes with option pictures (pic_options.cpp) ----

// Kind data of the combo rows whose entries draw their option picture:
// duplex 1012, pages per sheet 1351, page order 1007, colour mode 1615 and
// poster tiles 1476.
struct ListSpec;
extern const ListSpec pic_DuplexCombo;
extern const ListSpec pic_PagesPerSheetCombo;
extern const ListSpec pic_PageOrderCombo;
extern const ListSpec pic_ColourModeCombo;
extern const ListSpec pic_PosterCombo;
