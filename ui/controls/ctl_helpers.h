// Helpers that several pages use to fill and label their controls: the font
// families of font combo boxes and the lookup of a stamp font with its
// fallbacks, the icon row, the coupling of the resolution to the print mode,
// the zoom percentage and the one-line settings summary.
#pragma once

#include <windows.h>

#include "ddd_session.h"
#include "dma_library.h"

struct MessageContext;
struct ControlRow;

// Resource strings of the helpers (texts of the resource module).
#define CTL_IDS_FONT_NAME_A 731       // a model font name ...
#define CTL_IDS_FONT_NAME_B 732
#define CTL_IDS_FONT_ALIAS_A 733      // ... and the installed face that stands for it
#define CTL_IDS_FONT_ALIAS_B 734
#define CTL_IDS_DEFAULT_FACE 735      // the face used when nothing else is found
#define CTL_IDS_SUMMARY_SEPARATOR 9242  // between the source and the output paper
#define CTL_IDS_ZOOM_FORMAT 9243        // the zoom text (%1d: the percentage)
#define CTL_IDS_NO_ZOOM 9244            // shown instead of a zoom

// The summary text control of the basic, paper-source and layout pages.
#define CTL_SUMMARY_CONTROL 3838
// Capacity of a summary line in UTF-16 units, terminator included.
#define CTL_SUMMARY_CHARS 256
// Capacity of a font name in UTF-16 units, terminator included.
#define CTL_FONT_NAME_CHARS 32

// One TrueType family of the system, in enumeration order.
struct FontFamilyNode {
    FontFamilyNode *next;
    WCHAR *faceName;   // own copy
    LOGFONTW *font;    // own copy, lfWidth 0
};

// The font families of the system followed by the names of the model's font
// table (made by ctl_BuildFontFamilyList, freed by uut_FreeFontList).
struct FontFamilyList {
    INT count;              // family nodes plus model names stored
    FontFamilyNode *first;
    WCHAR *modelNames;      // one CTL_FONT_NAME_CHARS slot per model font record, zero-filled
    INT modelSlots;         // the slots of modelNames
};

// The fonts a stamp may use, built by the stamp pages and handed in.
struct FontTable {
    INT count;
    LOGFONTW *fonts;        // count records
    ModelSession *model;    // the sheet's model
};

// Kinds of a resolved stamp font (ctl_ResolveFontEntry).
#define CTL_FONT_NONE 0       // nothing found
#define CTL_FONT_BY_NAME 1    // the table holds the named face
#define CTL_FONT_DEFAULT 2    // the model does not know the name: the default face
#define CTL_FONT_BY_MODEL 3   // the face that stands for the model's font
#define CTL_FONT_FALLBACK 4   // the face was not installed: the default face

// Status of ctl_FindFontEntry.
#define CTL_FIND_FOUND 0
#define CTL_FIND_BAD_ARGUMENT 2
#define CTL_FIND_NO_ENTRIES 10
#define CTL_FIND_NOT_FOUND 11

// The TrueType families of the desktop in enumeration order, then the model's
// font names (a name equal to the one stored just before is stored once); a
// new list, null when it cannot be completed.
FontFamilyList *ctl_BuildFontFamilyList(ModelSession *model);
// Frees a family list with its nodes, names, fonts and buffer; null is ignored.
void uut_FreeFontList(FontFamilyList *list);

// The table's font whose face name equals the name; status as above.
LOGFONTW *ctl_FindFontEntry(FontTable *table, LPCWSTR faceName, INT *status);
// The table's font to use for the face named by the setting (through the
// model's font table and the default face when not installed), its kind, and
// for a font of the model its character set and pitch and family (left
// unchanged otherwise); null with kind CTL_FONT_NONE when none is found.
LOGFONTW *ctl_ResolveFontEntry(HWND page, FontTable *table, WORD item, INT *kind, BYTE *charSet,
                               BYTE *pitchAndFamily);
// The installed face to look for a model font (CTL_FONT_NAME_CHARS units): the
// alias when given, else the resource mapping of the model name; 1.
DWORD ctl_LocalizeFontName(HMODULE resources, LPWSTR name, LPCWSTR modelName, LPCWSTR alias);

// Asks for the icon of the row's current value: 0 with the icon's resource id.
typedef INT (*CtlIconCallback)(MessageContext *context, WORD item, INT controlId, INT *iconId);
// Row-handler body of an icon static: at activation and refresh the icon the
// callback names is shown. 0.
INT_PTR ctl_IconItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, CtlIconCallback callback);

// Couples the resolution (20, 21) to the print mode after a change of the
// setting; 1 done or nothing to do, 0 when a setting cannot be read or written.
DWORD ctl_CoupleResolution(MessageContext *context, WORD changedItem);

// The number an item of the settings holds, widened to 32 bits, and its type
// (may be null); FALSE for a text, a font or an item that cannot be read.
BOOL ctl_ReadItemNumber(DocumentSettings *document, DeviceSettings *device, WORD item, INT *value,
                        WORD *type = nullptr);

// The printable size of a paper in 0.1 mm: a user paper's own size less the
// record's margins, held between the record's printable sizes; any other paper
// the record's smallest printable size. 1 done, 0 without a record or size.
DWORD ctl_GetPrintableSize(DocumentSettings *document, DeviceSettings *device, const void *paperRecord,
                           WORD paperCode, WORD paperType, WORD *width, WORD *height);
// The zoom from the source paper to the output paper in percent, with the
// binding margin and the poster tiles; 1 done, 0 when it cannot be computed
// (a paper without record or of no printable size).
DWORD ctl_ComputeZoomPercent(ModelSession *model, DocumentSettings *document, DeviceSettings *device,
                             WORD sourcePaper, WORD outputPaper, WORD paperType, INT *percent);
// The zoom of the context's settings: the scaling when it applies, 100 on the
// paper itself, else computed; 1 done, 0 when it cannot be had.
DWORD ctl_GetZoomPercent(MessageContext *context, INT *percent);
// The summary line of the context's settings into text (CTL_SUMMARY_CHARS
// units): the paper, the output paper and the zoom; 1 done, 0 when it cannot
// be built (the text is then left as it was).
DWORD ctl_BuildSummaryLine(MessageContext *context, LPWSTR text);
// Row handler of the summary text: the kind's default first, a tooltip tool at
// initialisation, the line and its tip at activation and refresh.
INT_PTR ctl_SummaryTextHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData);
