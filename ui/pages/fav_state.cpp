// The FavoritesState of a sheet and the save at its close. The favourites box
// and its dialogs come with their pages; until then the state holds no entry
// and nothing is saved at close.
#include "pages/fav.h"

#include "uut.h"

INT fav_CreateState(SheetState *sheet)
{
    if (!sheet)
        return 0;
    FavoritesState *state = (FavoritesState *)GlobalAlloc(GPTR, sizeof(FavoritesState));
    if (!state)
        return 0;
    sheet->favorites = state;
    return 1;
}

INT fav_FreeState(SheetState *sheet)
{
    if (!sheet || !sheet->favorites)
        return 1;
    uut_KeyedListFree(&sheet->favorites->entries);
    GlobalFree(sheet->favorites);
    sheet->favorites = nullptr;
    return 1;
}

INT fav_SaveOnClose(DocumentSettings *document, DeviceSettings *device, SheetState *sheet, INT applied)
{
    (void)document;
    (void)device;
    (void)applied;
    return fav_FreeState(sheet);
}
