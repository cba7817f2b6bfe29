// The printer's configuration as the sheets show it: the printer picture's
// tooltips of the tray list.
#pragma once

#include "engine/pge_records.h"

// Frees the sheet's printer tooltips record and clears the slot; 1.
INT pcq_FreePrinterTips(SheetState *sheet);
