// Favourites: named snapshots of the document settings with per-paper margins
// of their own, kept per user under the printer's per-user key ("Favorite",
// its "UserIndex" order and one "UserSel%02d" key a favourite), seeded from the
// model's presets.
#pragma once

#include <windows.h>

#include "itm.h"
#include "sto_margin.h"

struct ModelSession;

#define FAVORITE_NAME_CHARS 40     // 39 characters and a NUL
#define FAVORITE_COMMENT_CHARS 260 // 259 characters and a NUL
// Favourites a user may keep beyond the model's presets.
#define FAVORITE_EXTRA_COUNT 23
// The model's preset list.
#define FAVORITE_PRESET_ITEM 0x9018u

// Writes the given parts of favourite n (null parts are left as they are).
INT sto_WriteFavorite(HANDLE printer, ModelSession *model, WORD n, DocumentSettings *settings, LPCWSTR name,
                      LPCWSTR comment, const DWORD *flag);
INT sto_WriteFavoriteOrder(HANDLE printer, ModelSession *model, const WORD *list, INT count);
// Reads "UserIndex" into list of capacity entries; 0 when unreadable or larger.
INT sto_ReadFavoriteOrder(HANDLE printer, ModelSession *model, WORD *list, DWORD capacity);
// Reads favourite n. A favourite made for another model than the caller's
// document settings name is refused (0) and nothing stored is changed: the
// user's favourites are never replaced behind their back.
INT sto_ReadFavorite(HANDLE printer, ModelSession *model, DocumentSettings *document, DeviceSettings *device, WORD n,
                     DocumentSettings *settings, LPWSTR name, LPWSTR comment, DWORD *flag, INT maximumCount);
INT sto_ImportPresetFavorites(HANDLE printer, ModelSession *model, LPCWSTR deviceName, WORD *list, BYTE *changed,
                              INT count);

INT sto_OpenFavoriteMarginKey(HANDLE printer, ModelSession *model, HKEY *out, WORD n);
DWORD sto_ReadFavoriteMarginCount(HANDLE printer, ModelSession *model, WORD n);
INT sto_WriteFavoriteMarginCount(HANDLE printer, ModelSession *model, WORD n, DWORD count);
INT sto_DeleteFavoriteMargins(HANDLE printer, ModelSession *model, WORD n);
// Removes favourite n's key with its margins; 1 when it is gone.
INT sto_DeleteFavorite(HANDLE printer, ModelSession *model, WORD n);
INT sto_WriteFavoriteMargin(HANDLE printer, ModelSession *model, WORD n, SHORT kind, LPCWSTR valueName,
                            const MarginSet *caller);
// Value number index of the open key (name out of 256 characters) in the caller's order.
INT sto_ReadFavoriteMarginAt(HANDLE printer, HKEY key, DWORD index, SHORT kind, LPWSTR valueName, MarginSet *out);
INT sto_ReadFavoriteMargin(HANDLE printer, HKEY key, LPCWSTR valueName, SHORT kind, MarginSet *out);
// Rebuilds favourite n's margins from the papers whose margins differ from the defaults.
INT sto_WriteFavoriteMargins(HANDLE printer, ModelSession *model, BOOL useUser, WORD n, SHORT kind);
