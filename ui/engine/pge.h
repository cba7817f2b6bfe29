// Page engine: every property page and sub-dialog of the two sheets runs on
// one table-driven engine. A page is a static descriptor whose rows each tie
// a dialog control to setting items and name a control kind; the engine keeps
// the values the controls show in a settings session, binds each control to
// value slots, shares the option lists of the items through a counted cache,
// keeps the constraint state of every item and option, and offers the
// accessors every handler uses. Records: pge_records.h.
#pragma once

#include "engine/pge_records.h"

// ---- window and session (pge_session.cpp) ----

// A new session over a copy of start (and of applied when given and valid);
// null without a SheetState or with a start copy that is not valid. The
// caller owns it: pge_DestroySession.
SettingsSession *pge_CreateSession(HWND owner, SheetState *sheet, const SettingsCopy *start,
                                   const SettingsCopy *applied);
// Frees the session and clears *session; 1, 0 for a null address.
INT pge_DestroySession(SettingsSession **session);
// Zeroed blocks, no TMBINFO; 1 or 0.
INT pge_AllocSettingsCopy(SettingsCopy *copy);
// Copies both blocks and the TMBINFO data; 1, 0 when it cannot be allocated.
INT pge_CopySettings(SettingsCopy *target, const SettingsCopy *source);
// Frees the blocks and the TMBINFO data; 1.
INT pge_FreeSettingsCopy(SettingsCopy *copy);
// 1 when both blocks exist.
INT pge_IsSettingsCopyValid(const SettingsCopy *copy);
// Frees the three copies; 1.
INT pge_FreeSettingsCopies(SettingsSession *session);
// current := initial when initial is set or nothing was applied, else applied.
void pge_RestoreSettings(SettingsSession *session, INT initial);
// applied := current, made first when needed; 1 or 0.
INT pge_CommitSettings(SettingsSession *session);
// applied := a copy of source (a sub-dialog's applied settings), made first when needed; 1 or 0.
INT pge_SetAppliedSettings(SettingsSession *session, const SettingsCopy *source);
// The DWLP_USER slot of a page or dialog window.
SettingsSession *pge_GetWindowSession(HWND window);
// The session's SheetState, null when the window has no session.
SheetState *pge_GetSheetState(HWND window);
// The current copy's blocks; 1, or 0 without a session or an out pointer.
INT pge_GetCurrentSettings(HWND window, DocumentSettings **document, DeviceSettings **device);
// The initial copy's blocks; 1 or 0.
INT pge_GetOriginalSettings(HWND window, DocumentSettings **document, DeviceSettings **device);
// The context's settings pair with the session's TMBINFO (not copied); 1 or 0.
INT pge_GetCurrentSettingsCopy(MessageContext *context, SettingsCopy *copy);

// Frees a block the core or the engine allocated when it is not null.
void pge_FreeMemory(void *block);

// ---- SheetState fields (pge_sheet.cpp) ----

ModelSession *pge_GetWindowModelData(HWND window);
// Reads the port name of the printer when none is held: 1 when a name was
// already held, else 0 (whether or not one could be read).
INT pge_LoadPortName(SheetState *sheet);
INT pge_FreePortName(SheetState *sheet);
// The model's option set from its capability words; 1 or 0.
INT pge_LoadModelOptions(SheetState *sheet);
// 1 with the 64-bit option set, 0 for a null argument.
INT pge_GetModelOptions(const SheetState *sheet, CapabilitySet *options);
// Locale unit from LOCALE_IMEASURE when the model asks for it, else millimetres; 1 or 0.
INT pge_LoadMeasureSystem(SheetState *sheet);
// The display unit (PGE_UNIT_*), 0 for a null sheet.
WORD pge_GetMeasureSystem(const SheetState *sheet);
INT pge_SetUnit(SheetState *sheet, WORD unit);
// The display unit becomes the locale unit; 1 or 0.
INT pge_ResetUnit(SheetState *sheet);
INT pge_SetEditedFlag(SheetState *sheet, INT edited);
// Copies a help path of at most 259 characters; 1, or 0 (left empty) otherwise.
INT pge_LoadHelpPath(SheetState *sheet, const WCHAR *path);
const WCHAR *pge_GetHelpPath(const SheetState *sheet);
INT pge_GetApplyDone(const SheetState *sheet);
INT pge_SetApplyDone(SheetState *sheet, INT done);
INT pge_SetFavorites(SheetState *sheet, FavoritesState *favorites);
FavoritesState *pge_GetFavorites(const SheetState *sheet);
FavoritesState *pge_GetWindowFavorites(HWND window);
// Page index of the active page, -1 for a null sheet.
INT pge_GetCurrentPage(const SheetState *sheet);
INT pge_SetCurrentPage(SheetState *sheet, INT page);
PrinterTipRecord *pge_GetPictureTips(const SheetState *sheet);
INT pge_SetPictureTips(SheetState *sheet, PrinterTipRecord *tips);
WORD pge_GetTitleId(const SheetState *sheet);
INT pge_SetTitleId(SheetState *sheet, WORD id);
WORD pge_GetPendingTitle(const SheetState *sheet);
INT pge_SetPendingTitle(SheetState *sheet, WORD item);
// A zero-filled array of count + 1 title slots; the sheet owns it; 1 or 0.
INT pge_AllocTitleStrings(SheetState *sheet, INT count);
// Frees every title string and the array; 1.
INT pge_FreeTitleStrings(SheetState *sheet);
// Tooltip window of property pages (handler kind 1) or of dialogs (other kinds).
HWND pge_GetTooltipWindow(const SheetState *sheet, WORD handlerKind);
INT pge_SetTooltipWindow(SheetState *sheet, WORD handlerKind, HWND tooltip);
// The 128-unit tip text buffer, null for a null sheet.
WCHAR *pge_GetTipText(SheetState *sheet);
// Keeps the text when its ANSI form is shorter than 128 bytes: 1, else 0 and the buffer unchanged.
INT pge_SetTipText(SheetState *sheet, const WCHAR *text);
SummaryIconRecord *pge_GetSummaryIcons(const SheetState *sheet);
INT pge_SetSummaryIcons(SheetState *sheet, SummaryIconRecord *icons);

// Snapshots of picture controls, held by the SheetState of the control's parent.
// Appends a node for the control; 1, or 0 without a sheet or memory.
INT pge_AddControlSnapshot(HWND control, HDC memoryDc, HBITMAP bitmap, INT refreshPending, INT refreshed);
ControlSnapshot *pge_FindControlSnapshot(HWND control);
// Unlinks the first node of the id, deletes its DC and bitmap; 1, 0 when absent.
INT pge_RemoveControlSnapshot(SheetState *sheet, INT controlId);
// The same for every node; 1.
INT pge_FreeSnapshotChain(SheetState *sheet);

// ---- pages and rows (pge_pages.cpp) ----

// A new 49-slot table: each slot the page of the first link with its index.
// Freed with pge_FreePageTable.
PageTable *pge_BuildPageTable(const PageLink *const *links, INT count);
INT pge_FreePageTable(PageTable *table);
// A new cache with the links' table and an empty list cache; pge_FreePageCache.
PageCache *pge_CreatePageCache(const PageLink *const *links, INT count);
// Frees every cached list whatever its count, the cache list and the table; 1.
INT pge_FreePageCache(PageCache *cache);
PageTable *pge_GetPageTable(HWND window);
KeyedList *pge_GetOptionListCache(HWND window);
// What the page table says of a page index, null outside 0 to 48.
const PageInfo *pge_GetPageInfo(INT page);
PageDescriptor *pge_GetPageDescriptor(HWND window, INT page);
INT pge_GetPageRows(HWND window, INT page, const ControlRow **rows, INT *count);
const ControlRow *pge_GetPageControls(HWND window, INT page);
INT pge_GetPageRowCount(HWND window, INT page);
const ControlRow *pge_GetRowAt(const ControlRow *rows, INT count, INT index);
const RowItem *pge_GetRowItem(const ControlRow *row, INT index);
INT pge_GetControlId(const ControlRow *row, DWORD *controlId);
INT pge_GetRowKind(const ControlRow *row, SHORT *kind);
INT pge_GetItemCount(const ControlRow *row);
const void *pge_GetRowExtra(const ControlRow *row);
// A row of the page, else one of the built-in buttons, else null.
const ControlRow *pge_FindRowByControlId(HWND window, INT page, DWORD controlId);
INT pge_FindItemIndex(const ControlRow *row, WORD item, INT *index);
const ControlRow *pge_FindPartnerRow(MessageContext *context, HWND window, const ControlRow *row, SHORT kind);
// A new array (pge_FreeMemory) of the links' dialog descriptors in link order.
const DialogDescriptor **pge_CollectDialogDescriptors(const PageLink *const *links, INT count, INT *found);
const SubDialogDescriptor *pge_GetSubDialogEntry(const SubDialogDescriptor *entries, INT index);

// The five push-button rows every page falls back to.
#define PGE_BUILTIN_BUTTONS 5
extern const ControlRow BuiltinButtonRows[PGE_BUILTIN_BUTTONS];

// ---- bindings and values (pge_binding.cpp) ----

// Binds every row's items, acquires their lists and makes their states; 1, or
// 0 (the page unbound again) on any failure.
INT pge_BindPageControls(HWND window, MessageContext *context, SettingsSession *session, const ControlRow *rows,
                         INT count);
// Unbinds every row, releasing lists and states; 1.
INT pge_UnbindPageControls(HWND window, SettingsSession *session, const ControlRow *rows, INT count);
// 0 bound, 2 already bound, -1 failure.
INT pge_BindControl(HWND window, const ControlRow *row, KeyedList *bindings);
// 1, or 0 when not bound.
INT pge_UnbindControl(HWND window, DWORD controlId, KeyedList *bindings);
ControlBinding *pge_FindControlBinding(HWND window, const ControlRow *row);
INT pge_GetCurrentIndex(HWND window, const ControlRow *row);
INT pge_SetCurrentIndex(HWND window, const ControlRow *row, INT index);
INT pge_GetSlotOptionIndex(HWND window, const ControlRow *row, INT slot);
INT pge_GetCurrentOptionIndex(HWND window, const ControlRow *row);
ValueRecord *pge_GetSlotValue(MessageContext *context, const ControlRow *row, INT slot);
ValueRecord *pge_GetCurrentValue(HWND window, const ControlRow *row);
WORD pge_GetCurrentItemId(HWND window, const ControlRow *row);
INT pge_GetValueFields(const ValueRecord *value, WORD *item, WORD *type, DWORD *size, const ValueSlot **data);
INT pge_GetValueId(const ValueRecord *value, WORD *item);
INT pge_GetValueType(const ValueRecord *value, WORD *type);
INT pge_GetValueData(const ValueRecord *value, const ValueSlot **data);
// Modes of a TextSpec.
#define PGE_TEXT_MODE_OPTION 1
#define PGE_TEXT_MODE_STRING 2
#define PGE_TEXT_MODE_STATE 3
// A copy (uut_FreeBlock) of a mode-2 text record with another string id; 1 or 0.
INT pge_CloneValueWithInt(const TextSpec *textData, INT stringId, TextSpec **copy);

// ---- option lists and states (pge_lists.cpp) ----

// 0 reference taken, -2 no list for the item, -1 failure.
INT pge_AcquireOptionList(HWND window, HMODULE module, ModelSession *model, WORD item, WORD flags,
                          WCHAR **argument, OptionList **list);
// One reference less, the list freed at the last; 1, 0 when not cached.
INT pge_ReleaseOptionList(HWND window, WORD item);
OptionList *pge_FindOptionList(MessageContext *context, WORD item);
OptionList *pge_GetRowOptionList(HWND window, const ControlRow *row, INT index);
OptionList *pge_GetCurrentOptionList(HWND window, const ControlRow *row);
const WCHAR *pge_GetItemListName(HWND window, const ControlRow *row, INT index);
INT pge_FindOptionByValue(const OptionList *list, const void *value, WORD type);
INT pge_FindCurrentOptionEntry(MessageContext *context, WORD item, OptionEntry **entry);
INT pge_GetCurrentOption(MessageContext *context, WORD item, const WCHAR **text);
// 0 made, 2 present (one more holder), -1 failure.
INT pge_CreateItemStates(HWND window, WORD item, INT optionCount);
// One holder less, the states freed with the last; 1.
INT pge_ReleaseItemStates(WORD item, KeyedList *states);
// Frees a states record; 1.
INT pge_FreeItemStates(WORD item, KeyedList *states, ItemStates *record);
ItemStates *pge_FindItemStates(HWND window, WORD item);
INT pge_GetItemState(HWND window, WORD item, SHORT *code, INT *extra);
INT pge_SetItemState(HWND window, WORD item, SHORT code);
INT pge_GetOptionState(HWND window, WORD item, INT option, SHORT *code, INT *extra);
INT pge_SetOptionState(HWND window, WORD item, INT option, SHORT code);
ConstraintResult *pge_FindOptionResult(HWND window, WORD item, INT option);
ConstraintResult *pge_GetItemOptionResult(ItemStates *states, INT option);
INT pge_GetControlState(HWND window, const ControlRow *row, SHORT *code, INT *extra);
INT pge_GetDependentItems(HWND window, const ControlRow *row, const WORD **items, WORD *count);
INT pge_GetNumericRange(MessageContext *context, const ControlRow *row, INT *minimum, INT *maximum);

// ---- per-control data (pge_control_data.cpp) ----

KeyedList **pge_GetControlDataList(INT list, HWND window);
// 0 added, 2 present, -1 failure or null data.
INT pge_AddControlData(INT list, HWND window, INT controlId, HWND keyWindow, void *data);
void *pge_FindControlData(INT list, HWND window, INT controlId, HWND keyWindow);
// Frees the record, not its data; 1, 0 when absent.
INT pge_RemoveControlData(INT list, HWND window, INT controlId, HWND keyWindow);

// ---- message context (pge_context.cpp) ----

// Zeroes the record and fills it from the window's session; 1 or 0.
INT pge_InitContext(MessageContext *context, HWND window, HWND owner, INT page, INT message, WORD handlerKind);
HWND pge_GetContextWindow(const MessageContext *context);
HWND pge_GetOwnerWindow(const MessageContext *context);
INT pge_GetMessage(const MessageContext *context);
INT pge_SetMessage(MessageContext *context, INT message);
INT pge_GetActionResult(const MessageContext *context);
INT pge_SetActionResult(MessageContext *context, INT result);
INT pge_GetActionKind(const MessageContext *context);
INT pge_SetActionKind(MessageContext *context, INT kind);
INT pge_GetPageIndex(const MessageContext *context);
WORD pge_GetHandlerKind(const MessageContext *context);
INT pge_IsEditable(const MessageContext *context);
ModelSession *pge_GetModelData(const MessageContext *context);
INT pge_GetSettingsPair(const MessageContext *context, DocumentSettings **document, DeviceSettings **device);
DeviceSettings *pge_GetDeviceSettings(const MessageContext *context);
INT pge_GetRefreshFlag(const MessageContext *context);
INT pge_SetRefreshFlag(MessageContext *context, INT flag);
WORD *pge_GetChangedIds(const MessageContext *context);
// Replaces the list pointer without freeing the old list.
INT pge_SetChangedIds(MessageContext *context, WORD *ids);
INT pge_IsIdChanged(const MessageContext *context, WORD item);
RowHandler pge_GetDefaultHandler(const MessageContext *context);
INT pge_SetDefaultHandler(MessageContext *context, RowHandler handler);
const ControlRow *pge_GetRefreshSource(const MessageContext *context);
// Sets the refresh flag, takes the list over (freeing a previous other list)
// and records the source row; 1 or 0.
INT pge_RequestRefresh(MessageContext *context, INT flag, WORD *changedIds, const ControlRow *source);
