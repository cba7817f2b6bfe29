// Favourites: named sets of document settings per user and printer, shown in
// the Basic tab's box, and the settings of the last applied document sheet
// kept as favourite number 2.
#pragma once

#include "engine/pge_records.h"

// The favourites of one sheet, made with its context.
struct FavoritesState {
    KeyedList *entries;  // the favourites in display order
    WORD presetCount;    // presets of the model
    WORD maximumCount;   // presets and 23 of the user's own
};

// Makes the sheet's FavoritesState (sheet->favorites); 1, or 0 with none made.
INT fav_CreateState(SheetState *sheet);
// Frees the sheet's FavoritesState and clears the slot; 1.
INT fav_FreeState(SheetState *sheet);
// At the sheet's close: the settings of an applied sheet become favourite
// number 2; the FavoritesState is freed in every case. 1, or 0 when a store
// failed.
INT fav_SaveOnClose(DocumentSettings *document, DeviceSettings *device, SheetState *sheet, INT applied);
