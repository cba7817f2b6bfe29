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

// Row handlers of the Basic tab's favourites box (1013) and its add (1355) and
// edit (1356) buttons. Until the favourites' pages come they run only the
// kind's default (the buttons open their dialogs by their actions).
INT_PTR fav_FavoritesBoxHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData);
INT_PTR fav_AddButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
INT_PTR fav_EditButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
