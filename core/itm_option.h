// Option lists: the label, control kind and choices (value, display text,
// icon and palette) that a property-sheet control is filled from, built from
// an item's behaviour or the model's feature and option records.
#pragma once

#include <windows.h>

#include "ddd_session.h"
#include "itm.h"
#include "itm_behav.h"

// Control kinds.
#define ITM_CONTROL_ONOFF 1
#define ITM_CONTROL_LIST 2
#define ITM_CONTROL_ONE 3
#define ITM_CONTROL_RANGE 4
#define ITM_CONTROL_RANGE2 6

#define ITM_OPTION_TEXT_CHARS 256
#define ITM_PRESET_COLORS 7
#define ITM_ICON_SIZE 32

// One choice: value (a STRING points to a copy owned by the list), text, icon, palette.
struct OptionEntry {
    ValueSlot value;
    WCHAR *text;
    HICON icon;
    HPALETTE palette;
};
static_assert(sizeof(OptionEntry) == 32);

// A list of choices (GlobalAlloc; itm_FreeOptionList frees it with all it owns).
struct OptionList {
    WORD item;
    WCHAR *label;
    WORD kind;
    WORD valueType;
    INT count;  // -1: none
    OptionEntry *entries;
};
static_assert(sizeof(OptionList) == 32);
static_assert(offsetof(OptionList, count) == 20);

// Names handed to a callback: count and a double-NUL list (the caller frees it).
struct OptionAux {
    WORD count;
    WCHAR *names;
};

// Request of ITEM_OP_DESCRIBE.
struct OptionDescribeRequest {
    HMODULE texts;
    OptionList *list;
    WORD hint;
    OptionAux *aux;
};

// Request of ITEM_OP_ENUM_OPTION: the callback sets text, value (through the
// preset pointer or by pointing it elsewhere) and type of choice index.
struct OptionEnumRequest {
    HMODULE texts;
    const WCHAR **text;
    void **value;
    WORD *type;
    INT index;
    WCHAR **fontNames;
    OptionAux *aux;
};

// Builds the filled list of an item, or null.
OptionList *itm_BuildOptionList(HANDLE printer, ModelSession *session, WORD item, HMODULE texts, WORD hint,
                                WCHAR **fontNames, DocumentSettings *document, DeviceSettings *device,
                                const INT units[2]);
// A described but unfilled list and the item's behaviour entry, or null.
OptionList *itm_NewOptionList(HANDLE printer, ModelSession *session, WORD item, HMODULE texts, WORD hint,
                              DocumentSettings *document, DeviceSettings *device, const ItemBehaviour **entry,
                              OptionAux *aux);
// Sets kind, count and label; 1, or 0 (or the callback's answer).
INT itm_DescribeOptionList(ModelSession *session, WORD item, HMODULE texts, OptionList **list,
                           const ItemBehaviour *entry, WORD hint, OptionAux *aux);
// Fills every choice; 1, or 0 (the caller then frees the list).
INT itm_FillOptionList(ModelSession *session, WORD item, OptionList **list, HMODULE texts,
                       const ItemBehaviour *entry, WCHAR **fontNames, OptionAux *aux, DocumentSettings *document,
                       DeviceSettings *device, const INT units[2]);
// Frees a list and everything it owns; 1, or 0 for null.
INT itm_FreeOptionList(OptionList *list);

const WCHAR *itm_GetOptionListName(const OptionList *list);
WORD itm_GetOptionListKind(const OptionList *list);
INT itm_SetOptionListKind(OptionList *list, WORD kind);
INT itm_GetOptionListCount(const OptionList *list);
OptionEntry *itm_GetOption(const OptionList *list, INT i);
OptionEntry *itm_GetOptionAt(const OptionList *list, INT i);
const WCHAR *itm_GetOptionText(const OptionList *list, INT i);
HICON itm_GetOptionIcon(const OptionList *list, INT i);
HPALETTE itm_GetOptionPalette(const OptionList *list, INT i);
// The first entry whose text begins with the whole of text, or null.
OptionEntry *itm_FindOptionByText(const OptionList *list, const WCHAR *text);

// A new text (GlobalFree) of the paper's name, a space and its size in the units, or null.
WCHAR *itm_FormatPaperSizeText(HMODULE texts, DocumentSettings *document, DeviceSettings *device,
                               const PaperInfo *paper, const INT units[2]);
// An icon (and for 256 colours a palette) of a packed DIB of bytes bytes whose
// height counts the image and the mask rows; 1, or 0 for a damaged or too large image.
INT itm_CreateIconFromDib(HMODULE module, const BITMAPINFO *image, DWORD bytes, HICON *icon, HPALETTE *palette);
// One of the seven preset stamp colours: index 0-6, or -1 to look key 1-7 up; 1 or 0.
INT itm_GetPresetColor(WORD key, COLORREF *out, INT index);
