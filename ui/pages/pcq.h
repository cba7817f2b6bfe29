// The printer's configuration as the sheets show it: the printer picture's
// tooltips of the tray list.
#pragma once

#include "engine/pge_records.h"

// One tray of the printer picture: its tool id, the model's installed-source
// bit, the items of its region and of whether it is shown, and the byte offset
// of its tip text in the PrinterTipRecord.
struct PrinterTipRow {
    WORD trayKey;
    DWORD sourceBit;
    WORD regionItem;
    WORD shownItem;
    DWORD textOffset;
};
// The trays, ended by a zero row.
extern const PrinterTipRow PrinterTipTable[];

// The most characters of a tip text with its terminator.
#define PCQ_TIP_TEXT_CHARS 128

// A sheet's printer tooltips: the page tooltip window, the installed sources
// and a tip text for each tray of the table.
struct PrinterTipRecord {
    HWND tooltip;
    DWORD installedSources;
    WCHAR texts[13][PCQ_TIP_TEXT_CHARS];
};

// The installed-source bit of a paper-source record id; 0 for others.
DWORD pcq_InstalledSourceBit(WORD sourceId);
// The bits of the model's paper-source records; 1, 0 when it has none or one cannot be read.
INT pcq_GetInstalledSources(ModelSession *model, DWORD *mask);
// The tip text slot of a table row in the record; null when out of it.
WCHAR *pcq_TipTextSlot(PrinterTipRecord *tips, const PrinterTipRow *row);

// Frees the sheet's printer tooltips record and clears the slot; 1.
INT pcq_FreePrinterTips(SheetState *sheet);

// 1 when the sheet of the page holds its printer tooltips record (made on
// first use from the model's paper sources and the page tooltip window); 0
// when it cannot be made.
INT pcq_EnsurePrinterTips(HWND page);
// Adds a tool of empty text for each installed tray; 1 when every tool was added.
INT pcq_AddPrinterTips(HWND page);
// Updates the tools' regions and texts; 1 when every tool was updated.
INT pcq_UpdatePrinterTips(MessageContext *context, HWND page);
// The tip text of a tray (paper size item P, orientation item S) into text
// (at most chars - 1 characters); 1, or 0 when no text can be had.
INT pcq_MakeTrayTipText(MessageContext *context, HWND page, WORD trayKey, WORD paperItem, WORD orientItem,
                        WCHAR *text, INT chars);

// ---- tray list (pcq_tray.cpp) ----

// The ellipsis of shortened texts (resource string 477) and its most characters.
#define PCQ_ELLIPSIS_STRING 477
#define PCQ_ELLIPSIS_CHARS 8
// The most characters of a text drawn in a column.
#define PCQ_FITTED_TEXT_CHARS 255

// Fits count columns into width. candidates holds levels widths per column
// (wide first, then narrower), column after column. The first level whose sum
// fits is widened towards the level before it; the wide level grows to fill
// the width; when none fits the narrowest shrink in proportion. 1, 0 on bad
// arguments.
INT pcq_FitColumns(INT width, const INT *candidates, INT count, INT levels, INT *widths);
// Draws text (its first 255 characters) on one line from left to right,
// shortened with the ellipsis while it is wider; 1, 0 on bad arguments.
INT pcq_DrawFittedText(HDC dc, HINSTANCE module, INT left, INT top, INT right, LPCWSTR text);
// The text up to its last "(" (all of it without one); 1, 0 on bad arguments.
INT pcq_CutAtLastParen(LPCWSTR text, WCHAR *out, INT capacity);
// A custom size's text: what stands between its first "(" and the last ")"
// after it; a text without them is cut at its last "("; 1, 0 on bad arguments.
INT pcq_CustomSizeText(LPCWSTR text, WCHAR *out, INT capacity);
// A media text without its parenthesised part (its last "(" through the last
// ")" after it); a "(" without a ")" after it ends the text; 1, 0 on bad arguments.
INT pcq_StripMediaParens(LPCWSTR text, WCHAR *out, INT capacity);

// Opens the printer's status monitor or web page; 1 handled, 0 failed. The
// printer query is still to come: 0, with a trace line.
INT pcq_OpenStatusOrWebPage(MessageContext *context);

