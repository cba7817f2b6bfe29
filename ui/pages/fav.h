// Favourites: named sets of document settings per user and printer, shown in
// the Basic tab's box, added and edited in their two dialogs (page 35,
// template 929; page 36, template 930), and the settings of the last applied
// document sheet kept as favourite number 2.
#pragma once

#include "engine/pge_records.h"

#include "sto_margin.h"

struct KeyedList;

// Favourite numbers with a meaning of their own: 1 is the model's first
// preset (the box's default), 2 holds the last applied settings.
#define FAV_DEFAULT_NUMBER 1
#define FAV_LAST_USED_NUMBER 2
// Order lists are read into this room and cut to the maximum: a list written
// when the model had more presets is never taken as missing.
#define FAV_ORDER_ROOM 99

#define FAV_NAME_CHARS 33      // the name a user types: 32 characters and a NUL
#define FAV_ENTRY_NAME_CHARS 36
#define FAV_COMMENT_CHARS 256
#define FAV_NAME_BYTES 32      // ANSI bytes of a name
#define FAV_COMMENT_BYTES 255  // ANSI bytes of a comment

// Flags of an entry.
#define FAV_FLAG_PRESET 0
#define FAV_FLAG_USER 1

// Page indexes and templates of the dialogs.
#define FAV_PAGE_ADD 35
#define FAV_PAGE_EDIT 36
#define FAV_TEMPLATE_ADD 929
#define FAV_TEMPLATE_EDIT 930

// Controls.
#define FAV_ID_BOX 1013
#define FAV_ID_ADD_BUTTON 1355
#define FAV_ID_EDIT_BUTTON 1356
#define FAV_ID_ADD_NAME 1698
#define FAV_ID_ADD_COMMENT 1702
#define FAV_ID_ADD_FOCUS 1700
#define FAV_ID_EDIT_LIST 1707
#define FAV_ID_EDIT_NAME 1705
#define FAV_ID_EDIT_COMMENT 1702
#define FAV_ID_EDIT_NAME_LABEL 1704
#define FAV_ID_EDIT_COMMENT_LABEL 1703
#define FAV_ID_MOVE_UP 1710
#define FAV_ID_MOVE_DOWN 1709
#define FAV_ID_DELETE 1708
#define FAV_ID_IMPORT 1715
#define FAV_ID_EXPORT 1716
#define FAV_ID_SUMMARY_TREE 1759
#define FAV_ID_RESTORE_DEFAULTS 1090
#define FAV_ID_OK 1092

// Settings: the export's file name and the model's default folder of the files.
#define FAV_ITEM_DEFAULT_FOLDER 0x9016u
#define FAV_ITEM_FILE_NAME 375u
#define FAV_ID_CANCEL 1091

// Resource strings.
#define FAV_STR_CAPTION 265
#define FAV_STR_LENGTH_RULE 425
#define FAV_STR_LIST_FULL 482
#define FAV_STR_DELETE 484
#define FAV_STR_NAME_LABEL 4712
#define FAV_STR_COMMENT_LABEL 4713
#define FAV_STR_TITLE_PREFIX 4714
#define FAV_STR_MODIFIED_PREFIX 4715
#define FAV_STR_IMPORT_FAILED 4716
#define FAV_STR_NAME_TAKEN 4717
#define FAV_STR_APPLY_OWN 4718
#define FAV_STR_APPLY_PRESET 4719
#define FAV_STR_IMPORT_WARNING 4720
#define FAV_STR_COMMENT_CHARS 9231

// One favourite of the list.
struct FavoriteListEntry {
    WCHAR name[FAV_ENTRY_NAME_CHARS];
    WCHAR *comment;  // new text (GlobalFree)
    DWORD flag;      // FAV_FLAG_*
    WORD number;     // its stored entry, 1 and up
};

// Item data of the edit dialog's list: a copy of an entry, written back at OK.
struct FavoriteEditItem {
    WCHAR name[FAV_ENTRY_NAME_CHARS];
    WCHAR *comment;
    DWORD flag;
    WORD number;
};

// The favourites of one sheet, made with its context.
struct FavoritesState {
    DocumentSettings *workSettings;  // while the edit dialog is open
    KeyedList *entries;              // FavoriteListEntry in display order (insertion index)
    WCHAR nameBuffer[FAV_NAME_CHARS];
    WCHAR commentBuffer[FAV_COMMENT_CHARS];
    INT editSelection;
    INT modified;
    HWND tooltip;
    WORD presetCount;   // presets of the model
    WORD maximumCount;  // presets and FAVORITE_EXTRA_COUNT of the user's own
    BYTE comboOpen, comboCancelled, comboSuppress;
    // The edit dialog's items while it is open, in list order.
    FavoriteEditItem **editItems;
    INT editCount;
};

// Makes the sheet's FavoritesState (sheet->favorites); 1, or 0 with none made.
INT fav_CreateState(SheetState *sheet);
// Frees the sheet's FavoritesState with its entries and clears the slot; 1.
INT fav_FreeState(SheetState *sheet);
// At the sheet's close: the settings of an applied sheet become favourite
// number 2 (its name, comment and flag kept); the FavoritesState is freed in
// every case. 1, or 0 when a store failed.
INT fav_SaveOnClose(DocumentSettings *document, DeviceSettings *device, SheetState *sheet, INT applied);

// The box: its initialisation at the Basic tab's WM_INITDIALOG, the list from
// the stored order, the fill, favourite number 1 chosen, the apply.
INT fav_InitFavoritesBox(MessageContext *context);
INT fav_LoadList(SheetState *sheet, const WORD *order, INT count);
INT fav_FillFavoritesBox(MessageContext *context, const ControlRow *source);
INT fav_SelectDefault(MessageContext *context);
INT fav_SetCommentTip(MessageContext *context);
// Owner drawing of a line of the box and of the edit dialog's list: the
// favourite's icon (its preset's, or the user-favourite icon after the
// presets) and its text cut to the box's 32 bytes; 1 drawn, 0 nothing to draw.
INT fav_DrawFavoriteItem(MessageContext *context, const DRAWITEMSTRUCT *draw);
INT fav_DrawEditItem(MessageContext *context, const DRAWITEMSTRUCT *draw);
INT fav_ApplySelected(MessageContext *context, const ControlRow *row, INT index);
// Entry index of the list (display order), null past the end.
FavoriteListEntry *fav_GetEntry(const FavoritesState *state, INT index);
INT fav_EntryCount(const FavoritesState *state);
// Index of favourite number n in the list, -1 when not listed.
INT fav_FindNumber(const FavoritesState *state, WORD n);
// Rebuilds the list from the stored order; 1 or 0.
INT fav_ReloadList(SheetState *sheet);
// The lowest number from 1 to the maximum that neither list uses, never 2
// (it holds the last applied settings); 0 when none is free.
WORD fav_LowestFreeNumber(const FavoritesState *state, const WORD *order, INT orderCount,
                          const FavoriteEditItem *const *items, INT itemCount);
// The stored order read into room for FAV_ORDER_ROOM numbers and cut at the
// maximum or the first 0; the count, -1 when there is none.
INT fav_ReadOrder(SheetState *sheet, WORD order[FAV_ORDER_ROOM]);
// Removes a stored favourite with its margins; 1 or 0.
INT fav_DeleteStored(SheetState *sheet, WORD n);

// A new copy of text (GlobalFree), an empty one for null; null without memory.
WCHAR *fav_CopyText(LPCWSTR text);
// The margin order of the settings' orientation (MARGIN_ORDER_*).
SHORT fav_MarginOrder(DocumentSettings *document);

// Checks of a typed name and comment against the character rules; 1 valid.
INT fav_IsValidName(LPCWSTR name);
INT fav_IsValidComment(LPCWSTR comment, INT allowEmpty);
// Message boxes of the favourites: the caption 265, the text of string id
// formatted with the arguments, optionally after the title prefix 4714.
INT fav_ShowMessage(HWND owner, UINT style, INT prefix, UINT id, const ULONGLONG *arguments);
// The length rule 425 of a field label (4712 or 4713).
INT fav_ShowLengthRule(HWND owner, UINT labelId, INT minimum, INT maximum);

INT_PTR fav_FavoritesBoxHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData);
INT_PTR fav_AddButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData);
INT_PTR fav_EditButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);

// ---- the add dialog ----

extern PageDescriptor fav_AddFavoritePage;
INT_PTR CALLBACK fav_AddFavoriteDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR fav_AddNameHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRow *row, const void *kindData);
INT_PTR fav_AddCommentHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);
INT_PTR fav_AddOkHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRow *row, const void *kindData);
// Drops the user's favourite named name from the order (its number freed);
// 0 when a preset has that name or a store failed.
INT fav_RemoveSameName(SheetState *sheet, LPCWSTR name, WORD *order, INT *count);
// Stores the current settings as a new favourite at the list's front; 1 or 0.
INT fav_SaveNewFavorite(MessageContext *context, WORD *order, INT count);

// ---- the edit dialog ----

extern PageDescriptor fav_EditFavoritesPage;
INT_PTR CALLBACK fav_EditFavoritesDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT fav_FillEditList(MessageContext *context);
INT fav_UpdateEditButtons(MessageContext *context);
INT fav_MoveEditItem(MessageContext *context, INT step);
INT fav_DeleteFavorite(MessageContext *context);
INT_PTR fav_EditListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData);
INT_PTR fav_EditNameHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData);
INT_PTR fav_EditCommentHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData);
INT_PTR fav_MoveUpHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRow *row, const void *kindData);
INT_PTR fav_MoveDownHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData);
INT_PTR fav_DeleteButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData);
INT_PTR fav_ExportButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRow *row, const void *kindData);
INT_PTR fav_AfterImportHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData);
INT_PTR fav_EditOkHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRow *row, const void *kindData);
INT_PTR fav_EditCancelHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData);

// ---- the export and import file ----

#define FAV_STR_EXPORT_FAILED 4721
// Room of a read number text and of the section lists read at first.
#define FAV_NUMBER_CHARS 65
#define FAV_LIST_CHARS 2048

// One [Paper Margin] line: the paper, its value name and the four edges in
// the order of the favourite's orientation.
struct FavoriteMarginLine {
    WORD paper;
    WCHAR name[16];
    MarginSet margins;
};

// What a favourites file holds beside its settings.
struct FavoriteFileContent {
    WCHAR name[FAV_NAME_CHARS];
    WCHAR *comment;  // new text (fav_FreeFileContent)
    INT driverVersion, layout;
    FavoriteMarginLine *margins;  // new memory or null
    INT marginCount;
};

// Reads and checks a favourites file of the model named modelName; its
// settings go into settings (which holds the base). 1 accepted, 0 refused.
// Nothing is stored.
INT fav_ReadFavoriteFile(LPCWSTR path, LPCWSTR modelName, DocumentSettings *settings, FavoriteFileContent *out);
void fav_FreeFileContent(FavoriteFileContent *content);

// Writes favourite n (the settings differing from favourite 1, the dialog's
// name and comment, its margins) to path through a temporary file beside it,
// renamed over it; 1 written, 0 failed (path left as it was).
INT fav_ExportFile(HWND window, ModelSession *model, WORD n, LPCWSTR path);
// Reads path into a new favourite stored under the lowest number that neither
// the stored order nor the dialog's list uses; 1 read and stored (*number),
// 0 refused with nothing stored.
INT fav_ImportFile(HWND window, LPCWSTR path, DocumentSettings *settings, WCHAR name[FAV_NAME_CHARS],
                   WCHAR **comment, WORD *number);
// A text as the keys "Size", "String1".. and "Num" of a section; type must be
// ITEM_TYPE_STRING. 1 or 0.
INT fav_WriteMultiLineValue(LPCWSTR section, WORD type, LPCWSTR text, LPCWSTR file);
// The text of a section's multi-line keys, within capacity characters with
// its NUL, as a new text (GlobalFree); null when a key is missing, a line is
// too long, "Num" exceeds the room or "Size" disagrees with the text.
WCHAR *fav_ReadMultiLineValue(LPCWSTR section, LPCWSTR file, DWORD capacity);
// A key read as a strict decimal; 1 or 0.
INT fav_ReadIntValue(LPCWSTR section, LPCWSTR key, LPCWSTR file, INT *out);
// The number after the first tag letter of text, up to the next stop
// character or the end; 1 or 0.
INT fav_ParseTaggedInt(LPCWSTR text, WCHAR tag, LPCWSTR stop, INT *out);
// The import action of the edit dialog with the chosen path: the favourite
// read, checked as when applied, and added to the dialog's list. 1 or 0.
INT fav_ImportButton(MessageContext *context, LPCWSTR path);
