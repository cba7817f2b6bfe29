// The printer's configuration as the sheets show it: the printer picture's
// tooltips of the tray list.
#pragma once

#include "engine/pge_records.h"

// Frees the sheet's printer tooltips record and clears the slot; 1.
INT pcq_FreePrinterTips(SheetState *sheet);

// 1 when the sheet of the page holds its printer tooltips record (made on
// first use). No record is made until the tray list comes: 0.
INT pcq_EnsurePrinterTips(HWND page);
// Adds the printer picture's tools; 1 when every tool was added.
INT pcq_AddPrinterTips(HWND page);
// Updates the tools' regions and texts; 1 when every tool was updated (none yet).
INT pcq_UpdatePrinterTips(MessageContext *context, HWND page);
// Opens the printer's status monitor or web page; 1 handled, 0 failed. The
// printer query is still to come: 0, with a trace line.
INT pcq_OpenStatusOrWebPage(MessageContext *context);
