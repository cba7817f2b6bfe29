// The favourites' dialogs: adding the current settings as a favourite (page
// 35) and editing the list (page 36: rename, comment, order, delete, export
// and import). Names and comments follow the character rules of the edit
// fields; the edit dialog works on items and stores them at OK only.
#include "pages/fav.h"
#include "pages/sum.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"
#include "utl.h"
#include "uut.h"

#include "itm.h"
#include "itm_ids.h"
#include "sto.h"
#include "sto_fav.h"

#include "ui_sheet.h"
#include "ui_warning.h"
#include "itm_behav.h"

#include <commctrl.h>
#include <commdlg.h>
#include <prsht.h>

namespace {

// Null when the context is null; otherwise the sheet state is looked up from the context's window
// on each call, so nothing here caches a pointer to it.
SheetState *SheetOf(MessageContext *context)
{
    return context ? pge_GetSheetState(pge_GetContextWindow(context)) : nullptr;
}

// Null when there is no sheet or the sheet has no favourites state. Most handlers below test this
// before they touch the lists or buffers.
FavoritesState *StateOf(MessageContext *context)
{
    SheetState *sheet = SheetOf(context);
    return sheet ? sheet->favorites : nullptr;
}

HWND Control(MessageContext *context, INT id)
{
    return GetDlgItem(pge_GetContextWindow(context), id);
}

// The text of a control into out of chars characters.
void ReadControl(MessageContext *context, INT id, LPWSTR out, INT chars)
{
    // The buffer holds an empty string even when the control does not exist and GetWindowTextW
    // writes nothing. The chars argument counts the terminator.
    out[0] = 0;
    GetWindowTextW(Control(context, id), out, chars);
}

// Passes a message on: the page's default handler comes first, then the handler for the row's
// kind, and with neither the answer is 0. The OK and Cancel handlers use it both for messages that
// are not clicks and to finish a click after their own work.
INT_PTR RunDefault(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                   const void *kindData)
{
    RowHandler fallback = pge_GetDefaultHandler(context);
    if (!fallback && row)
        fallback = ctl_GetKindHandler((WORD)row->kind);
    return fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
}

// Unlike the C library's wcschr, a search for the terminator finds nothing: the loop stops at the
// zero before comparing it.
const WCHAR *wcschr16(const WCHAR *text, WCHAR c)
{
    for (; *text; ++text)
        if (*text == c)
            return text;
    return nullptr;
}

// Tests the notification code alone, not the control id in the low word.
bool Clicked(UINT message, WPARAM wParam)
{
    return message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED;
}

// Both codes are needed because the add dialog's name field is a combo box, which reports
// CBN_KILLFOCUS, while the plain edit fields report EN_KILLFOCUS.
bool Left(UINT message, WPARAM wParam)
{
    return message == WM_COMMAND && (HIWORD(wParam) == EN_KILLFOCUS || HIWORD(wParam) == CBN_KILLFOCUS);
}

// Cuts the field's text back when its ANSI form is longer than bytes; 1 when cut.
INT KeepWithin(MessageContext *context, INT id, INT bytes, INT chars)
{
    // One buffer serves names and comments, so chars must not exceed FAV_COMMENT_CHARS: the read
    // below is given chars + 8 characters of room.
    WCHAR text[FAV_COMMENT_CHARS + 8] = {};
    ReadControl(context, id, text, chars + 8);
    // The limit is in ANSI bytes, not characters. In a double-byte code page 12 characters may
    // need 24 bytes, so a character limit on the control alone would let too much through.
    if (uut_AnsiByteLength(text) <= bytes)
        return 0;
    uut_TruncateToAnsiBytes(bytes, text);
    // Setting the text may raise another change notification. That second pass finds a text that
    // fits and returns 0, so the exchange ends there.
    SetWindowTextW(Control(context, id), text);
    return 1;
}

// 1 when name is one of the presets' names (exact comparison).
bool IsPresetName(const FavoritesState *state, LPCWSTR name)
{
    // User favourites are passed over on purpose: saving under the name of an existing one
    // replaces it, see fav_RemoveSameName. lstrcmpW tells case apart, so "Draft" and "draft" are
    // two names.
    for (INT i = 0; i < fav_EntryCount(state); ++i) {
        const FavoriteListEntry *entry = fav_GetEntry(state, i);
        if (entry->flag == FAV_FLAG_PRESET && lstrcmpW(entry->name, name) == 0)
            return true;
    }
    return false;
}

// Message arguments travel as 64-bit values, which lets the same kind of array carry a string
// pointer here and a plain number in the list-full message of fav_AddOkHandler.
void ShowNameTaken(HWND owner, LPCWSTR name)
{
    const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)name};
    fav_ShowMessage(owner, MB_OK | MB_ICONWARNING, 1, FAV_STR_NAME_TAKEN, arguments);
}

// ---- add dialog ----

// Checks the add dialog's name field: 1 taken into the name buffer, 0 refused
// (warned, the previous name back and the field refocused).
INT CheckAddName(MessageContext *context)
{
    FavoritesState *state = StateOf(context);
    if (!state)
        return 0;
    // The eight spare characters let a text beyond the limit arrive as too long, instead of being
    // cut silently to a length that passes.
    WCHAR typed[FAV_NAME_CHARS + 8] = {};
    ReadControl(context, FAV_ID_ADD_NAME, typed, FAV_NAME_CHARS + 8);
    HWND window = pge_GetContextWindow(context);
    INT ok = 1;
    // The preset test runs before the rule test, so a preset's name gets the message about a taken
    // name, and one refusal shows one message.
    if (IsPresetName(state, typed)) {
        ShowNameTaken(window, typed);
        ok = 0;
    } else if (!fav_IsValidName(typed)) {
        fav_ShowLengthRule(window, FAV_STR_NAME_LABEL, 1, FAV_NAME_BYTES);
        ok = 0;
    }
    if (!ok) {
        // nameBuffer still holds the last accepted name, because it is written only after both
        // tests pass. That makes it the text to put back.
        SetWindowTextW(Control(context, FAV_ID_ADD_NAME), state->nameBuffer);
        SetFocus(Control(context, FAV_ID_ADD_NAME));
        return 0;
    }
    // The count given to lstrcpynW includes the terminator, so at most FAV_NAME_CHARS - 1
    // characters are kept.
    lstrcpynW(state->nameBuffer, typed, FAV_NAME_CHARS);
    return 1;
}

// Takes the comment field into commentBuffer and returns 1, or warns, puts the last accepted
// comment back and returns 0. Unlike the name check it leaves the focus where it went.
INT CheckAddComment(MessageContext *context)
{
    FavoritesState *state = StateOf(context);
    if (!state)
        return 0;
    WCHAR typed[FAV_COMMENT_CHARS + 8] = {};
    ReadControl(context, FAV_ID_ADD_COMMENT, typed, FAV_COMMENT_CHARS + 8);
    if (!fav_IsValidComment(typed, 1)) {
        fav_ShowLengthRule(pge_GetContextWindow(context), FAV_STR_COMMENT_LABEL, 1, FAV_COMMENT_BYTES);
        SetWindowTextW(Control(context, FAV_ID_ADD_COMMENT), state->commentBuffer);
        return 0;
    }
    lstrcpynW(state->commentBuffer, typed, FAV_COMMENT_CHARS);
    return 1;
}

// ---- edit dialog ----

void FreeEditItems(FavoritesState *state)
{
    // Each item owns its comment and the array owns the items, so the release runs comment, item,
    // array. Pointer and count are reset at the end, which makes a second call harmless. The list
    // box lines hold the item pointers as their data, so those lines are stale from here until the
    // list is refilled.
    for (INT i = 0; i < state->editCount; ++i)
        if (state->editItems[i]) {
            GlobalFree(state->editItems[i]->comment);
            GlobalFree(state->editItems[i]);
        }
    GlobalFree(state->editItems);
    state->editItems = nullptr;
    state->editCount = 0;
}

// LB_ERR, which is -1, when no line is selected; callers must test for a negative value before
// using it as an index.
INT EditSelection(MessageContext *context)
{
    return (INT)SendMessageW(Control(context, FAV_ID_EDIT_LIST), LB_GETCURSEL, 0, 0);
}

// Relies on line i of the list box standing for editItems[i]. Adding, moving and deleting change
// both sides together; a change to one side alone would make this return the wrong favourite. Null
// when nothing is selected or the index is out of range.
FavoriteEditItem *SelectedItem(MessageContext *context)
{
    FavoritesState *state = StateOf(context);
    INT i = EditSelection(context);
    return state && i >= 0 && i < state->editCount ? state->editItems[i] : nullptr;
}

// Puts item i's name into the list line i.
void ShowItemLine(MessageContext *context, INT i)
{
    FavoritesState *state = StateOf(context);
    HWND list = Control(context, FAV_ID_EDIT_LIST);
    // A list box has no message to change a line's text, so the line is removed and inserted
    // again. The new line starts without item data, which is why the pointer is set once more.
    // Removing the selected line also drops the selection; fav_MoveEditItem selects again
    // afterwards.
    SendMessageW(list, LB_DELETESTRING, (WPARAM)i, 0);
    SendMessageW(list, LB_INSERTSTRING, (WPARAM)i, (LPARAM)state->editItems[i]->name);
    SendMessageW(list, LB_SETITEMDATA, (WPARAM)i, (LPARAM)state->editItems[i]);
}

// The selected item's name and comment in the fields, its settings in the
// work block, and the buttons.
void ShowSelection(MessageContext *context)
{
    FavoritesState *state = StateOf(context);
    SheetState *sheet = SheetOf(context);
    FavoriteEditItem *item = SelectedItem(context);
    SetWindowTextW(Control(context, FAV_ID_EDIT_NAME), item ? item->name : TEXT(""));
    SetWindowTextW(Control(context, FAV_ID_EDIT_COMMENT), item && item->comment ? item->comment : TEXT(""));
    // The settings are read from the store by the item's number, not its line, so a favourite that
    // was moved but not yet stored still shows its own settings. When the read fails, the tree is
    // not redrawn.
    if (item && sheet && state->workSettings) {
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        if (pge_GetSettingsPair(context, &document, &device))
            if (sto_ReadFavorite(sheet->printer, sheet->model, document, device, item->number, state->workSettings,
                                 nullptr, nullptr, nullptr, state->maximumCount))
                sum_ShowTree(context, pge_GetContextWindow(context), sheet->model, state->workSettings, item->number,
                             FAV_ID_SUMMARY_TREE);
    }
    // Runs without a selection too: it then blanks the two fields and disables the buttons that
    // need an item.
    fav_UpdateEditButtons(context);
}

// Checks the edit dialog's name field against the rules and the other items:
// 1 taken into the item, 0 refused (warned, the old name back).
INT CheckEditName(MessageContext *context)
{
    FavoritesState *state = StateOf(context);
    FavoriteEditItem *item = SelectedItem(context);
    // A preset or an empty selection counts as passed. Its name field is disabled, and an
    // objection here would keep Validate from letting OK through.
    if (!state || !item || item->flag != FAV_FLAG_USER)
        return 1;
    WCHAR typed[FAV_NAME_CHARS + 8] = {};
    ReadControl(context, FAV_ID_EDIT_NAME, typed, FAV_NAME_CHARS + 8);
    // An unchanged text ends here, so tabbing through the field neither warns nor rebuilds the
    // list line.
    if (lstrcmpW(typed, item->name) == 0)
        return 1;
    HWND window = pge_GetContextWindow(context);
    bool taken = false;
    // The working items hold presets and user favourites alike, so both are compared. The item
    // itself is skipped, as it would otherwise clash with its own old name.
    for (INT i = 0; i < state->editCount; ++i)
        if (state->editItems[i] != item && lstrcmpW(state->editItems[i]->name, typed) == 0)
            taken = true;
    // A clash is reported ahead of a broken rule, so a text with both faults brings up a single
    // message.
    if (taken)
        ShowNameTaken(window, typed);
    else if (!fav_IsValidName(typed))
        fav_ShowLengthRule(window, FAV_STR_NAME_LABEL, 1, FAV_NAME_BYTES);
    if (taken || !fav_IsValidName(typed)) {
        SetWindowTextW(Control(context, FAV_ID_EDIT_NAME), item->name);
        return 0;
    }
    lstrcpynW(item->name, typed, FAV_ENTRY_NAME_CHARS);
    ShowItemLine(context, EditSelection(context) >= 0 ? EditSelection(context) : 0);
    SendMessageW(Control(context, FAV_ID_EDIT_LIST), LB_SETCURSEL,
                 (WPARAM)(INT)(item == SelectedItem(context) ? EditSelection(context) : 0), 0);
    return 1;
}

// Same pattern as CheckEditName, without the search for duplicates, since comments may repeat. A
// null comment is treated as an empty one throughout, so an empty field on such an item counts as
// unchanged.
INT CheckEditComment(MessageContext *context)
{
    FavoriteEditItem *item = SelectedItem(context);
    if (!item || item->flag != FAV_FLAG_USER)
        return 1;
    WCHAR typed[FAV_COMMENT_CHARS + 8] = {};
    ReadControl(context, FAV_ID_EDIT_COMMENT, typed, FAV_COMMENT_CHARS + 8);
    if (lstrcmpW(typed, item->comment ? item->comment : TEXT("")) == 0)
        return 1;
    if (!fav_IsValidComment(typed, 1)) {
        fav_ShowLengthRule(pge_GetContextWindow(context), FAV_STR_COMMENT_LABEL, 0, FAV_COMMENT_BYTES);
        SetWindowTextW(Control(context, FAV_ID_EDIT_COMMENT), item->comment ? item->comment : TEXT(""));
        return 0;
    }
    // The copy is made before the old comment is freed. If memory runs out, the item keeps its old
    // comment and the 0 returned counts as an objection.
    WCHAR *copy = fav_CopyText(typed);
    if (!copy)
        return 0;
    GlobalFree(item->comment);
    item->comment = copy;
    return 1;
}

// ---- rows ----

const ButtonAction kOkAction = {CTL_ACTION_OK, nullptr};
// The OK and Cancel rows carry these as their kind data. The click handlers do their own work
// first and then hand the data on through RunDefault.
const ButtonAction kCancelAction = {CTL_ACTION_CANCEL, nullptr};

// Cancel has no row here, because this dialog builds no working items that a cancel would have to
// free. The edit dialog does, and so has one.
const ControlRow kAddRows[] = {
    {FAV_ID_ADD_NAME, 0, nullptr, PGE_KIND_NONE, fav_AddNameHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {FAV_ID_ADD_COMMENT, 0, nullptr, PGE_KIND_NONE, fav_AddCommentHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {FAV_ID_OK, 0, nullptr, PGE_KIND_BUTTON, fav_AddOkHandler, &kOkAction, PGE_NONE, PGE_NONE, nullptr},
};
// The button kind and action data are set on OK and Cancel alone; the other rows rely entirely on
// their own handlers, which return 0 for what they do not use.
const ControlRow kEditRows[] = {
    {FAV_ID_EDIT_LIST, 0, nullptr, PGE_KIND_NONE, fav_EditListHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {FAV_ID_EDIT_NAME, 0, nullptr, PGE_KIND_NONE, fav_EditNameHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {FAV_ID_EDIT_COMMENT, 0, nullptr, PGE_KIND_NONE, fav_EditCommentHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {FAV_ID_MOVE_UP, 0, nullptr, PGE_KIND_NONE, fav_MoveUpHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {FAV_ID_MOVE_DOWN, 0, nullptr, PGE_KIND_NONE, fav_MoveDownHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {FAV_ID_DELETE, 0, nullptr, PGE_KIND_NONE, fav_DeleteButtonHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {FAV_ID_IMPORT, 0, nullptr, PGE_KIND_NONE, fav_AfterImportHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {FAV_ID_EXPORT, 0, nullptr, PGE_KIND_NONE, fav_ExportButton, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {FAV_ID_OK, 0, nullptr, PGE_KIND_BUTTON, fav_EditOkHandler, &kOkAction, PGE_NONE, PGE_NONE, nullptr},
    {FAV_ID_CANCEL, 0, nullptr, PGE_KIND_BUTTON, fav_EditCancelHandler, &kCancelAction, PGE_NONE, PGE_NONE,
     nullptr},
};
#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))
// Adding or removing a row breaks the build here, as a reminder that the page table entries carry
// the same counts and must change with it.
static_assert(N(kAddRows) == 3 && N(kEditRows) == 10, "the dialogs' rows as their page table entries count them");

// Pairs of a control id and its help number, closed by a pair of zeros. A new control goes before
// that closing pair.
const INT kAddHelp[] = {FAV_ID_ADD_NAME, 92010, FAV_ID_ADD_COMMENT, 92020, 1092, 1520, 1091, 1530, 0, 0};
const INT kEditHelp[] = {FAV_ID_EDIT_LIST,  93010, FAV_ID_EDIT_NAME, 93020, FAV_ID_EDIT_COMMENT, 93030,
                         FAV_ID_MOVE_UP,    93040, FAV_ID_MOVE_DOWN, 93050, FAV_ID_DELETE,       93060,
                         FAV_ID_IMPORT,     93070, FAV_ID_EXPORT,    93080, FAV_ID_SUMMARY_TREE, 93090,
                         1092,              1520,  1091,             1530,  0,                   0};

// The rows' validation before OK; 0 when none objects.
INT Validate(MessageContext *context)
{
    // A page without rows has nothing that could object and so passes. Otherwise the row handlers
    // answer PGE_MSG_VALIDATE with 1 to object, and any result but 0 makes the OK handlers stop
    // before they store anything.
    const ControlRow *rows = nullptr;
    INT count = 0;
    if (!pge_GetPageRows(pge_GetContextWindow(context), pge_GetPageIndex(context), &rows, &count) || !rows)
        return 0;
    return pge_BroadcastToControls(context, PGE_MSG_VALIDATE, 0, 0, rows, count, 0);
}

// The common steps of the dialogs' edit fields: the limit set at
// the start, an edit cut back to its bytes, the check on leaving and on
// validation (not when the focus went to Cancel); 1 objects.
INT_PTR TextField(MessageContext *context, UINT message, WPARAM wParam, INT id, INT bytes, INT chars,
                  INT (*check)(MessageContext *))
{
    // EM_LIMITTEXT counts characters but is given the byte limit, so it is exact for single-byte
    // text only. With a limit of 20, twenty double-byte characters would pass it and take 40
    // bytes; KeepWithin cuts those on the next change.
    if (message == WM_INITDIALOG)
        SendMessageW(Control(context, id), EM_LIMITTEXT, (WPARAM)bytes, 0);
    else if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
        KeepWithin(context, id, bytes, chars);
    else if (Left(message, wParam) || message == PGE_MSG_VALIDATE) {
        // Without this test, leaving a field with an invalid text by way of Cancel would bring up
        // a warning about a text the user is about to discard.
        if (GetFocus() == Control(context, FAV_ID_CANCEL))
            return 0;
        // The meaning turns round here: the checks return 1 for accepted, while a row returns 1 to
        // object.
        return check(context) ? 0 : 1;
    }
    return 0;
}

}  // namespace

PageDescriptor fav_AddFavoritePage = {kAddRows, (WORD)N(kAddRows), 92030, kAddHelp, nullptr, 0};
PageDescriptor fav_EditFavoritesPage = {kEditRows, (WORD)N(kEditRows), 93100, kEditHelp, nullptr, 0};

INT_PTR CALLBACK fav_AddFavoriteDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return pge_RunPageProcedure(window, message, wParam, lParam, FAV_PAGE_ADD, PGE_HANDLER_ACTIVATE);
}

INT_PTR CALLBACK fav_EditFavoritesDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return pge_RunPageProcedure(window, message, wParam, lParam, FAV_PAGE_EDIT, PGE_HANDLER_ACTIVATE);
}

// ---- add dialog rows ----

INT_PTR fav_AddNameHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRow *row, const void *kindData)
{
    (void)lParam;
    (void)row;
    (void)kindData;
    FavoritesState *state = StateOf(context);
    if (!state)
        return 0;
    HWND combo = Control(context, FAV_ID_ADD_NAME);
    if (message == WM_INITDIALOG) {
        // Emptying a combo box also clears its edit part, so the name is set last, after the list
        // has been filled.
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        SendMessageW(combo, CB_LIMITTEXT, FAV_NAME_BYTES, 0);
        // Presets are left out of the list because CheckAddName refuses their names. Picking a
        // name from the list therefore means replacing that user favourite at OK.
        for (INT i = 0; i < fav_EntryCount(state); ++i)
            if (fav_GetEntry(state, i)->flag == FAV_FLAG_USER)
                SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)fav_GetEntry(state, i)->name);
        SetWindowTextW(combo, state->nameBuffer);
        return 0;
    }
    // A combo box reports typing as CBN_EDITCHANGE and a plain edit field as EN_CHANGE; both lead
    // to the same cut to the byte limit.
    if (message == WM_COMMAND && (HIWORD(wParam) == CBN_EDITCHANGE || HIWORD(wParam) == EN_CHANGE)) {
        KeepWithin(context, FAV_ID_ADD_NAME, FAV_NAME_BYTES, FAV_NAME_CHARS);
        return 0;
    }
    // At CBN_SELCHANGE the edit part does not show the new choice yet, so the text is taken from
    // the list line instead of through ReadControl.
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        INT i = (INT)SendMessageW(combo, CB_GETCURSEL, 0, 0);
        WCHAR text[FAV_ENTRY_NAME_CHARS + 8] = {};
        // CB_GETLBTEXT takes no buffer size, so the length is tested first. With no selection, or
        // a line too long for the buffer, text stays empty and nameBuffer becomes empty with it.
        if (i >= 0 && SendMessageW(combo, CB_GETLBTEXTLEN, (WPARAM)i, 0) < FAV_ENTRY_NAME_CHARS)
            SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
        lstrcpynW(state->nameBuffer, text, FAV_NAME_CHARS);
        return 0;
    }
    if (Left(message, wParam) || message == PGE_MSG_VALIDATE) {
        if (GetFocus() == Control(context, FAV_ID_CANCEL))
            return 0;
        return CheckAddName(context) ? 0 : 1;
    }
    return 0;
}

INT_PTR fav_AddCommentHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    (void)lParam;
    (void)row;
    (void)kindData;
    FavoritesState *state = StateOf(context);
    if (!state)
        return 0;
    // The message is not used up here: it goes on to TextField, which sets the length limit at the
    // same WM_INITDIALOG.
    if (message == WM_INITDIALOG)
        SetWindowTextW(Control(context, FAV_ID_ADD_COMMENT), state->commentBuffer);
    return TextField(context, message, wParam, FAV_ID_ADD_COMMENT, FAV_COMMENT_BYTES, FAV_COMMENT_CHARS,
                     CheckAddComment);
}

// Takes the user favourite of the same name out of the order array, so that saving replaces it.
// Returns 0 when a preset has the name or an argument is missing, and 1 otherwise, also when
// nothing matched. Only the array and count change; the store stays as it is until
// fav_SaveNewFavorite writes the order.
INT fav_RemoveSameName(SheetState *sheet, LPCWSTR name, WORD *order, INT *count)
{
    FavoritesState *state = sheet ? sheet->favorites : nullptr;
    if (!state || !order || !count)
        return 0;
    for (INT i = 0; i < fav_EntryCount(state); ++i) {
        const FavoriteListEntry *entry = fav_GetEntry(state, i);
        if (lstrcmpW(entry->name, name) != 0)
            continue;
        if (entry->flag == FAV_FLAG_PRESET)
            return 0;
        for (INT k = 0; k < *count; ++k)
            if (order[k] == entry->number) {
                // Closes the gap. With order {4, 7, 2}, count 3 and number 7 found at k = 1, one
                // word moves down, the last place is cleared and {4, 2} remains with count 2.
                // MoveMemory is needed because the ranges overlap.
                MoveMemory(&order[k], &order[k + 1], (SIZE_T)(*count - k - 1) * sizeof(WORD));
                order[--*count] = 0;
                break;
            }
    }
    return 1;
}

// Stores the current settings as a new favourite at the front of the list and selects it. The
// order array needs room for one more number, which the test against FAV_ORDER_ROOM ensures.
// Returns 1 when the order and favourite were written, the list was reloaded and the selection was
// set.
INT fav_SaveNewFavorite(MessageContext *context, WORD *order, INT count)
{
    SheetState *sheet = SheetOf(context);
    FavoritesState *state = StateOf(context);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!sheet || !state || !pge_GetSettingsPair(context, &document, &device) || count >= FAV_ORDER_ROOM)
        return 0;
    // A result of 0 means that no number is free, so 0 cannot serve as a favourite's number here.
    WORD n = fav_LowestFreeNumber(state, order, count, nullptr, 0);
    if (!n)
        return 0;
    // Makes room at the front: {4, 2} with the new number 7 becomes {7, 4, 2} and count 3. The
    // selection of entry 0 at the end of this method depends on this place.
    MoveMemory(&order[1], &order[0], (SIZE_T)count * sizeof(WORD));
    order[0] = n;
    ++count;
    DWORD flag = FAV_FLAG_USER;
    // The order is written first, and the favourite itself only when that succeeded. Either
    // failure ends the save before margins, list or selection are touched.
    if (!sto_WriteFavoriteOrder(sheet->printer, sheet->model, order, count) ||
        !sto_WriteFavorite(sheet->printer, sheet->model, n, document, state->nameBuffer, state->commentBuffer, &flag))
        return 0;
    // Margins are kept beside the favourite and only for margin mode 1. In the other case any
    // margins under this number are deleted, since the number may have belonged to an earlier
    // favourite.
    if (itm_GetTypedValue(document, nullptr, ITEM_PAPER_MARGIN_MODE, ITEM_TYPE_BYTE) == 1)
        sto_WriteFavoriteMargins(sheet->printer, sheet->model,
                                 itm_GetTypedValue(document, nullptr, ITEM_MARGIN_LEVEL, ITEM_TYPE_BYTE) == 1, n,
                                 fav_MarginOrder(document));
    else
        sto_DeleteFavoriteMargins(sheet->printer, sheet->model, n);
    // The reload has to come before the selection is set, because the selected entry is an index
    // into the list and must refer to the new order.
    if (!fav_ReloadList(sheet))
        return 0;
    // The current settings have just been stored as this favourite, so they no longer count as
    // changed from it.
    state->modified = 0;
    return itm_SetTypedValue(document, device, ITEM_SELECTED_ENTRY, ITEM_TYPE_BYTE, 0) == 0;
}

INT_PTR fav_AddOkHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRow *row, const void *kindData)
{
    // The OK row also receives the validation message that Validate sends out. It is not a click
    // and goes to the default handler, so validation does not start itself again.
    if (!Clicked(message, wParam))
        return RunDefault(context, message, wParam, lParam, row, kindData);
    SheetState *sheet = SheetOf(context);
    FavoritesState *state = StateOf(context);
    if (!sheet || !state || Validate(context) != 0)
        return 0;
    HWND window = pge_GetContextWindow(context);
    // Tests the buffer although the rows have checked the field: a pick from the list writes
    // nameBuffer without a check, and the row check is skipped while Cancel has the focus.
    // Returning without RunDefault means the click is not passed on.
    if (!fav_IsValidName(state->nameBuffer)) {
        fav_ShowLengthRule(window, FAV_STR_NAME_LABEL, 1, FAV_NAME_BYTES);
        SetFocus(Control(context, FAV_ID_ADD_NAME));
        return 0;
    }
    WORD order[FAV_ORDER_ROOM];
    // A negative count means that no order could be read; the new favourite then starts an empty
    // one.
    INT count = fav_ReadOrder(sheet, order);
    if (count < 0)
        count = 0;
    if (!fav_RemoveSameName(sheet, state->nameBuffer, order, &count))
        return 0;
    // Counted after the same name was taken out, so a full list still allows replacing. With a
    // maximum of 30 and 30 numbers listed, reusing a name leaves 29 and the save goes ahead.
    if (count < state->maximumCount) {
        fav_SaveNewFavorite(context, order, count);
    } else {
        const ULONGLONG arguments[] = {(ULONGLONG)state->maximumCount};
        fav_ShowMessage(window, MB_OK | MB_ICONWARNING, 1, FAV_STR_LIST_FULL, arguments);
    }
    return RunDefault(context, message, wParam, lParam, row, kindData);
}

// ---- edit dialog rows ----

INT fav_FillEditList(MessageContext *context)
{
    FavoritesState *state = StateOf(context);
    if (!state)
        return 0;
    // Working items from an earlier fill are released first, which also sets editCount to 0 for
    // the loop below.
    FreeEditItems(state);
    INT count = fav_EntryCount(state);
    // One place more than there are entries, so an empty list still gets a valid array. GPTR
    // clears the memory, leaving the spare place null.
    state->editItems = (FavoriteEditItem **)GlobalAlloc(GPTR, ((SIZE_T)count + 1) * sizeof(FavoriteEditItem *));
    if (!state->editItems)
        return 0;
    HWND list = Control(context, FAV_ID_EDIT_LIST);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (INT i = 0; i < count; ++i) {
        const FavoriteListEntry *entry = fav_GetEntry(state, i);
        FavoriteEditItem *item = (FavoriteEditItem *)GlobalAlloc(GPTR, sizeof(FavoriteEditItem));
        // editCount grows with each stored item, so stopping in mid-fill leaves a state that
        // FreeEditItems can release exactly.
        if (!item)
            return 0;
        lstrcpynW(item->name, entry->name, FAV_ENTRY_NAME_CHARS);
        // Name and comment are copied, so that edits change the working item and leave the loaded
        // list alone until OK.
        item->comment = fav_CopyText(entry->comment);
        item->flag = entry->flag;
        item->number = entry->number;
        state->editItems[state->editCount++] = item;
        INT at = (INT)SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)item->name);
        SendMessageW(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)item);
    }
    // A remembered selection beyond the end falls back to the first line. In an empty list nothing
    // gets selected, and SelectedItem then returns null.
    SendMessageW(list, LB_SETCURSEL, (WPARAM)(state->editSelection < count ? state->editSelection : 0), 0);
    return 1;
}

INT fav_UpdateEditButtons(MessageContext *context)
{
    FavoritesState *state = StateOf(context);
    if (!state)
        return 0;
    FavoriteEditItem *item = SelectedItem(context);
    INT at = EditSelection(context);
    // Presets can be moved but not renamed, commented, deleted or exported; the controls for those
    // follow this flag.
    BOOL own = item && item->flag == FAV_FLAG_USER;
    if (!item) {
        SetWindowTextW(Control(context, FAV_ID_EDIT_NAME), TEXT(""));
        SetWindowTextW(Control(context, FAV_ID_EDIT_COMMENT), TEXT(""));
    }
    const INT ownControls[] = {FAV_ID_EDIT_NAME, FAV_ID_EDIT_COMMENT, FAV_ID_EDIT_NAME_LABEL,
                               FAV_ID_EDIT_COMMENT_LABEL, FAV_ID_DELETE, FAV_ID_EXPORT};
    for (INT id : ownControls)
        EnableWindow(Control(context, id), own);
    EnableWindow(Control(context, FAV_ID_IMPORT), state->editCount < state->maximumCount);
    EnableWindow(Control(context, FAV_ID_MOVE_UP), item && at > 0);
    EnableWindow(Control(context, FAV_ID_MOVE_DOWN), item && at < state->editCount - 1);
    return 1;
}

// Swaps the selected item with the one step lines away; the callers pass -1 for up and 1 for down.
// Returns 0 without a change when there is no selection or the target lies outside the list. The
// new order reaches the store at OK.
INT fav_MoveEditItem(MessageContext *context, INT step)
{
    FavoritesState *state = StateOf(context);
    INT at = EditSelection(context);
    INT to = at + step;
    // The test of at is needed beside that of to: with no selection at is -1, and a step of 1
    // would give the valid-looking target 0.
    if (!state || at < 0 || to < 0 || to >= state->editCount)
        return 0;
    FavoriteEditItem *moved = state->editItems[at];
    state->editItems[at] = state->editItems[to];
    state->editItems[to] = moved;
    // Both lines are rebuilt after the swap, since ShowItemLine reads name and pointer from
    // editItems. Rebuilding loses the selection, so it is set on the moved item afterwards.
    ShowItemLine(context, at);
    ShowItemLine(context, to);
    SendMessageW(Control(context, FAV_ID_EDIT_LIST), LB_SETCURSEL, (WPARAM)to, 0);
    // Has to run before the focus is moved: at an end of the list it disables the button just
    // pressed, and a disabled window that keeps the focus gets no keyboard input.
    fav_UpdateEditButtons(context);
    // The focus follows the ends of the list.
    if (to == 0)
        SetFocus(Control(context, FAV_ID_MOVE_DOWN));
    else if (to == state->editCount - 1)
        SetFocus(Control(context, FAV_ID_MOVE_UP));
    return 1;
}

// Removes the selected user favourite from the working list after a confirmation. The store still
// has it until fav_EditOkHandler finds its number missing from the new order, so Cancel brings it
// back.
INT fav_DeleteFavorite(MessageContext *context)
{
    FavoritesState *state = StateOf(context);
    FavoriteEditItem *item = SelectedItem(context);
    if (!state || !item || item->flag != FAV_FLAG_USER)
        return 0;
    if (fav_ShowMessage(pge_GetContextWindow(context), MB_OKCANCEL | MB_ICONQUESTION, 1, FAV_STR_DELETE, nullptr) !=
        IDOK)
        return 0;
    INT at = EditSelection(context);
    GlobalFree(item->comment);
    GlobalFree(item);
    MoveMemory(&state->editItems[at], &state->editItems[at + 1],
               (SIZE_T)(state->editCount - at - 1) * sizeof(FavoriteEditItem *));
    state->editItems[--state->editCount] = nullptr;
    SendMessageW(Control(context, FAV_ID_EDIT_LIST), LB_DELETESTRING, (WPARAM)at, 0);
    // The selection goes to the default favourite, wherever it has been moved to, or to the first
    // line when no item has its number.
    INT first = 0;
    for (INT i = 0; i < state->editCount; ++i)
        if (state->editItems[i]->number == FAV_DEFAULT_NUMBER)
            first = i;
    SendMessageW(Control(context, FAV_ID_EDIT_LIST), LB_SETCURSEL, (WPARAM)first, 0);
    ShowSelection(context);
    return 1;
}

INT_PTR fav_EditListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRow *row, const void *kindData)
{
    (void)row;
    (void)kindData;
    FavoritesState *state = StateOf(context);
    if (!state)
        return 0;
    if (message == WM_INITDIALOG) {
        // The fill must come first, because ShowSelection looks up the selected item in the array
        // built there.
        fav_FillEditList(context);
        ShowSelection(context);
    } else if (ctl_NotifyCode(message, lParam) == (UINT)PSN_SETACTIVE) {
        ShowSelection(context);
    } else if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE) {
        ShowSelection(context);
    } else if (message == WM_DRAWITEM) {
        return fav_DrawEditItem(context, (const DRAWITEMSTRUCT *)lParam);
    }
    return 0;
}

// An accepted name goes into the selected working item, both on leaving the field and on
// validation. The second covers an OK that arrives while the field still has the focus.
INT_PTR fav_EditNameHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                            const void *)
{
    return TextField(context, message, wParam, FAV_ID_EDIT_NAME, FAV_NAME_BYTES, FAV_NAME_CHARS, CheckEditName);
}

INT_PTR fav_EditCommentHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                               const void *)
{
    return TextField(context, message, wParam, FAV_ID_EDIT_COMMENT, FAV_COMMENT_BYTES, FAV_COMMENT_CHARS,
                     CheckEditComment);
}

INT_PTR fav_MoveUpHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                          const void *)
{
    if (Clicked(message, wParam))
        fav_MoveEditItem(context, -1);
    return 0;
}

INT_PTR fav_MoveDownHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                            const void *)
{
    if (Clicked(message, wParam))
        fav_MoveEditItem(context, 1);
    return 0;
}

INT_PTR fav_DeleteButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                                const void *)
{
    if (Clicked(message, wParam))
        fav_DeleteFavorite(context);
    return 0;
}

INT_PTR fav_ExportButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                         const void *)
{
    SheetState *sheet = SheetOf(context);
    FavoriteEditItem *item = SelectedItem(context);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    // Presets are refused here as well as through the disabled button, so the code below can count
    // on a user favourite and a valid settings pair.
    if (!Clicked(message, wParam) || !sheet || !item || item->flag != FAV_FLAG_USER ||
        !pge_GetSettingsPair(context, &document, &device))
        return 0;
    // The default file name: the favourite's name without the characters a
    // file name cannot hold.
    WCHAR file[CTL_FILE_PATH_CHARS] = {};
    // Unwanted characters are dropped, not replaced: "A/B: draft" becomes "AB draft". The loop
    // stops one short of the buffer, whose zeroed last place ends the string.
    INT at = 0;
    for (const WCHAR *c = item->name; *c && at < CTL_FILE_PATH_CHARS - 1; ++c)
        if (!wcschr16(TEXT("\\/:,;*?\"<>|"), *c))
            file[at++] = *c;
    ValueSlot slot = {};
    slot.pointer = file;
    // The size is in bytes and includes the terminator: for "ABC" it is (3 + 1) * 2 = 8. The item
    // holds the suggested name during the dialog and is set back to an empty string at the end.
    itm_SetValue(FAV_ITEM_FILE_NAME, document, device, ITEM_TYPE_STRING, ((DWORD)lstrlenW(file) + 1) * sizeof(WCHAR),
                 &slot);
    // The model's default folder, made when it is missing.
    WCHAR folder[CTL_FILE_PATH_CHARS] = {};
    WORD type = 0;
    DWORD size = 0;
    ValueSlot fallback = {};
    if (itm_GetItemDefault(sheet->model, FAV_ITEM_DEFAULT_FOLDER, &type, &size, &fallback) == 1) {
        // The type is tested before the slot is read as a string. The folder is copied out because
        // the default is released right after.
        if (type == ITEM_TYPE_STRING && fallback.pointer)
            lstrcpynW(folder, (const WCHAR *)fallback.pointer, CTL_FILE_PATH_CHARS);
        itm_FreeItemDefault(FAV_ITEM_DEFAULT_FOLDER, &fallback, type);
    }
    // The folder is created before the dialog opens, as it is passed as the starting folder.
    // Without one, lpstrInitialDir stays null and Windows chooses.
    if (folder[0])
        uut_CreateDirectoryPath(folder);
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = pge_GetContextWindow(context);
    dialog.lpstrFile = file;
    dialog.nMaxFile = CTL_FILE_PATH_CHARS;
    dialog.lpstrInitialDir = folder[0] ? folder : nullptr;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // The dialog overwrites file with the full path chosen, which then serves as export target and
    // as message text. Cancelling the dialog skips the export and the message.
    if (GetSaveFileNameW(&dialog) &&
        !fav_ExportFile(pge_GetContextWindow(context), sheet->model, item->number, file)) {
        const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)file};
        fav_ShowMessage(pge_GetContextWindow(context), MB_OK | MB_ICONWARNING, 0, FAV_STR_EXPORT_FAILED, arguments);
    }
    WCHAR empty[1] = {0};
    slot.pointer = empty;
    itm_SetValue(FAV_ITEM_FILE_NAME, document, device, ITEM_TYPE_STRING, sizeof(WCHAR), &slot);
    return 0;
}

// Reads a favourite from a file and adds it as the last working item, selected and ready for
// renaming. Returns 0 with a message when memory or the import fails; the existing items are
// untouched then.
INT fav_ImportButton(MessageContext *context, LPCWSTR path)
{
    SheetState *sheet = SheetOf(context);
    FavoritesState *state = StateOf(context);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!sheet || !state || !pge_GetSettingsPair(context, &document, &device))
        return 0;
    HWND window = pge_GetContextWindow(context);
    DocumentSettings *settings = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    // Allocated before the import, so that nothing can fail once the file is read. Two places more
    // than now: one for the new item and one that stays null at the end.
    FavoriteEditItem **items =
        (FavoriteEditItem **)GlobalAlloc(GPTR, ((SIZE_T)state->editCount + 2) * sizeof(FavoriteEditItem *));
    FavoriteEditItem *item = (FavoriteEditItem *)GlobalAlloc(GPTR, sizeof(FavoriteEditItem));
    WCHAR name[FAV_NAME_CHARS] = {};
    WCHAR *comment = nullptr;
    WORD number = 0;
    if (!settings || !items || !item || !fav_ImportFile(window, path, settings, name, &comment, &number)) {
        GlobalFree(settings);
        GlobalFree(items);
        GlobalFree(item);
        const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)path};
        fav_ShowMessage(window, MB_OK | MB_ICONWARNING, 0, FAV_STR_IMPORT_FAILED, arguments);
        return 0;
    }
    // The imported settings get the checks of an applied favourite.
    INT units[2] = {};
    uut_GetUnitOptions(sheet, units);
    WarningPair *pair = nullptr;
    if (ui_RunSheetOpenChecks(utl_ResourceModule(), sheet->printer, sheet->model, settings, device, 0, 1, 1,
                              PGE_NONE, units, window, &pair) &&
        pair) {
        INT error = 0;
        // The pair has two places; the text of the second is asked for only when the first has
        // none, so at most one warning is shown.
        const WCHAR *warning = ui_GetWarningText(pair, 0, &error);
        if (!warning)
            warning = ui_GetWarningText(pair, 1, &error);
        if (warning) {
            WCHAR prefix[128] = {};
            utl_LoadResourceString(FAV_STR_TITLE_PREFIX, prefix, 128);
            const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)prefix, (ULONGLONG)(ULONG_PTR)name,
                                           (ULONGLONG)(ULONG_PTR)warning};
            fav_ShowMessage(window, MB_OK | MB_ICONWARNING, 0, FAV_STR_IMPORT_WARNING, arguments);
        }
        ui_FreeWarningPair(&pair);
        // Runs whenever the checks returned a pair, with or without a warning text, and passes the
        // checked settings under the number that the import delivered.
        sto_WriteFavorite(sheet->printer, sheet->model, number, settings, nullptr, nullptr, nullptr);
    }
    GlobalFree(settings);
    lstrcpynW(item->name, name, FAV_ENTRY_NAME_CHARS);
    // The item takes over the comment allocated by the import; from here FreeEditItems, a delete
    // or a changed comment releases it.
    item->comment = comment;
    item->flag = FAV_FLAG_USER;
    item->number = number;
    // Only the pointers are copied and only the old array is freed. The items stay at their
    // addresses, so the pointers held by the list box lines remain valid.
    if (state->editItems)
        CopyMemory(items, state->editItems, (SIZE_T)state->editCount * sizeof(FavoriteEditItem *));
    GlobalFree(state->editItems);
    state->editItems = items;
    // The old count is the new item's index: with 5 items it gets index 5 and the count becomes 6.
    // The line added below has to land at the same index.
    INT at = state->editCount++;
    state->editItems[at] = item;
    HWND list = Control(context, FAV_ID_EDIT_LIST);
    SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)item->name);
    SendMessageW(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)item);
    // Compares with the older items only, as the new one would match itself. A clash brings a
    // message but keeps the item; the focus then goes to the name field.
    for (INT i = 0; i < at; ++i)
        if (lstrcmpW(state->editItems[i]->name, item->name) == 0) {
            ShowNameTaken(window, item->name);
            break;
        }
    SendMessageW(list, LB_SETCURSEL, (WPARAM)at, 0);
    ShowSelection(context);
    SetFocus(Control(context, FAV_ID_EDIT_NAME));
    return 1;
}

INT_PTR fav_AfterImportHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                               const void *)
{
    FavoritesState *state = StateOf(context);
    // Repeats the limit that fav_UpdateEditButtons applies to the button, so the list cannot grow
    // past the maximum by this way even if the button's state is out of date.
    if (!Clicked(message, wParam) || !state || state->editCount >= state->maximumCount)
        return 0;
    // The path must start out empty, because the open dialog takes the buffer's content as the
    // suggested file name.
    WCHAR path[CTL_FILE_PATH_CHARS] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = pge_GetContextWindow(context);
    dialog.lpstrFile = path;
    dialog.nMaxFile = CTL_FILE_PATH_CHARS;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (GetOpenFileNameW(&dialog))
        fav_ImportButton(context, path);
    return 0;
}

// Stores the working list: names and comments first, then the order, then the removal of deleted
// favourites, then the selection. The loaded list serves as the record of what existed before, so
// it may be reloaded only after all of that.
INT_PTR fav_EditOkHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRow *row, const void *kindData)
{
    if (!Clicked(message, wParam))
        return RunDefault(context, message, wParam, lParam, row, kindData);
    SheetState *sheet = SheetOf(context);
    FavoritesState *state = StateOf(context);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!sheet || !state || !pge_GetSettingsPair(context, &document, &device) || Validate(context) != 0)
        return 0;
    // The favourite the box pointed to, found again by its number.
    INT was = (INT)itm_GetTypedValue(document, device, ITEM_SELECTED_ENTRY, ITEM_TYPE_BYTE);
    const FavoriteListEntry *pointed = fav_GetEntry(state, was);
    // now becomes the new index of the favourite that was selected, first that of the default one.
    // If number 7 was selected and the new order is {1, 7, 4}, now is 1.
    INT now = -1, first = 0;
    WORD order[FAV_ORDER_ROOM] = {};
    INT count = 0;
    for (INT i = 0; i < state->editCount && count < FAV_ORDER_ROOM; ++i) {
        FavoriteEditItem *item = state->editItems[i];
        if (pointed && item->number == pointed->number)
            now = i;
        if (item->number == FAV_DEFAULT_NUMBER)
            first = i;
        // Passes no settings, since this dialog changes only names and comments.
        sto_WriteFavorite(sheet->printer, sheet->model, item->number, nullptr, item->name,
                          item->comment ? item->comment : TEXT(""), nullptr);
        order[count++] = item->number;
    }
    // If the order cannot be written, the method stops before anything is deleted, and the working
    // items stay in place.
    if (!sto_WriteFavoriteOrder(sheet->printer, sheet->model, order, count))
        return 0;
    // Favourites deleted here leave the store with their margins: they hold
    // box numbers, box passwords and document names.
    for (INT i = 0; i < fav_EntryCount(state); ++i) {
        WORD n = fav_GetEntry(state, i)->number;
        bool listed = false;
        // Compares the old list with the new order: with {1, 4, 7} before and {7, 1} now, number 4
        // is not found and is deleted from the store.
        for (INT k = 0; k < count; ++k)
            listed = listed || order[k] == n;
        if (!listed)
            fav_DeleteStored(sheet, n);
    }
    // The selection is stored as an index, so it has to follow a moved favourite. If that one was
    // deleted, the default favourite's place is used, or 0 when that is missing too. The cast
    // matches the item's byte type.
    itm_SetTypedValue(document, device, ITEM_SELECTED_ENTRY, ITEM_TYPE_BYTE, (ULONGLONG)(BYTE)(now >= 0 ? now : first));
    // From here the entry behind pointed must not be used any more, as the list it came from is
    // loaded anew.
    fav_ReloadList(sheet);
    FreeEditItems(state);
    return RunDefault(context, message, wParam, lParam, row, kindData);
}

// Drops the working items without storing names, comments or order, and then lets the default
// handler finish the click. Messages other than a click leave the items alone.
INT_PTR fav_EditCancelHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    FavoritesState *state = StateOf(context);
    if (Clicked(message, wParam) && state)
        FreeEditItems(state);
    return RunDefault(context, message, wParam, lParam, row, kindData);
}
