// The settings summary tree of the sheets and its icons.
#pragma once

#include "engine/pge_records.h"

// Frees the sheet's summary-icon record and clears the slot; 1.
INT sum_FreeIconRecord(SheetState *sheet);
// Row handler of the summary icons (1186 on the Basic tab, 1534 on the layout
// dialog): the picture handler paints their previews.
INT_PTR sum_IconsItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
