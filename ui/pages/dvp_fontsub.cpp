// The font substitution dialog: every TrueType face of the system beside the
// device font that replaces it. The dialog edits the printer's pair list in
// memory and stores the whole table at OK; the defaults button takes the
// model's table again.
#include "pages/dvp_pages.h"

#include "controls/ctl_button.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "uut.h"

#include "ddd.h"
#include "sto.h"

#include <winspool.h>

#include <cstring>

namespace {

// Text of choice 0. It is loaded once, into the combo's first entry, and ChoiceText reads it back
// from there.
const INT kStrNoSubstitution = 81;
const INT kStrCaption = 265;
const INT kStrNotStored = 9261;  // OK without the access that storing needs

// Null without a sheet and also once the state has been freed, so each row handler tests the
// answer before using it.
FontSubstState *State(HWND window)
{
    SheetState *sheet = pge_GetSheetState(window);
    return sheet ? sheet->fontSubst : nullptr;
}

// One INT per face, parallel to the face chain: 0 is no substitution, n is deviceFonts[n - 1]. The
// same number serves as the combo's entry index.
INT *Chosen(FontSubstState *state)
{
    return state && state->faces ? (INT *)state->faces->derived[0] : nullptr;
}

// The face node of list position i, null past the end.
FontFaceNode *FaceAt(FontSubstState *state, INT i)
{
    FontFaceNode *node = state && state->faces ? state->faces->head : nullptr;
    for (; node && i > 0; --i)
        node = node->next;
    return node;
}

// Each face's chosen index from the pair list: the position (from 1) of the
// first device font named by its pair, 0 without a pair or such a font.
void ResolveFaces(FontSubstState *state)
{
    // Needs the face list and its index array in place; dvp_LoadFontSubstLists hands out no state
    // without them. With device fonts "A" and "B", a face paired with "B" matches at k = 1 and
    // gets 2.
    INT *chosen = Chosen(state);
    INT i = 0;
    for (FontFaceNode *node = state->faces->head; node; node = node->next, ++i) {
        chosen[i] = 0;
        LPCWSTR value = utl_FindPairValue(state->pairs, node->name);
        // Without a pair, value is null and the loop never runs, which leaves the 0 set above. Of
        // equal device font names the first wins.
        for (INT k = 0; value && k < state->deviceFontCount; ++k) {
            if (lstrcmpW(state->deviceFonts[k], value) == 0) {
                chosen[i] = k + 1;
                break;
            }
        }
    }
}

// The text of choice n: string 81 for 0, else the n-th device font.
void ChoiceText(HWND window, FontSubstState *state, INT n, LPWSTR text, INT capacity)
{
    // Stays empty if the combo has no entry 0. CB_GETLBTEXT takes no capacity, so the caller's
    // buffer must hold that entry; the dialog loads it through a 256-character buffer, the size
    // EntryText passes.
    text[0] = 0;
    if (n > 0 && n <= state->deviceFontCount)
        lstrcpynW(text, state->deviceFonts[n - 1], capacity);
    else
        SendDlgItemMessageW(window, DVP_ID_DEVICE_FONTS, CB_GETLBTEXT, 0, (LPARAM)text);
}

// Builds a list line as face name, tab, choice. wsprintfW is given no capacity, so line must have
// room for the name, the tab and up to 255 characters of choice.
void EntryText(HWND window, FontSubstState *state, INT i, LPWSTR line)
{
    WCHAR choice[256];
    ChoiceText(window, state, Chosen(state)[i], choice, 256);
    FontFaceNode *node = FaceAt(state, i);
    wsprintfW(line, TEXT("%s\t%s"), node ? node->name : TEXT(""), choice);
}

// Shows the selected face's choice in the combo, enabled on an editable sheet only.
void ShowSelectedChoice(HWND window, FontSubstState *state)
{
    // The list position is used as the face index throughout, so the list must keep the order of
    // the face chain. Without a selection LB_GETCURSEL gives -1 and the combo keeps what it shows.
    INT i = (INT)SendDlgItemMessageW(window, DVP_ID_FACE_LIST, LB_GETCURSEL, 0, 0);
    if (i >= 0 && i < state->faces->count)
        SendDlgItemMessageW(window, DVP_ID_DEVICE_FONTS, CB_SETCURSEL, (WPARAM)Chosen(state)[i], 0);
    SheetState *sheet = pge_GetSheetState(window);
    EnableWindow(GetDlgItem(window, DVP_ID_DEVICE_FONTS), sheet && sheet->editable);
}

// The list's tab stop: the second column starts at the width of control 1318.
INT ColumnTabStop(HWND window)
{
    RECT client = {};
    GetClientRect(GetDlgItem(window, DVP_ID_FONT_COLUMN), &client);
    // LB_SETTABSTOPS wants dialog units while the control is measured in pixels. Mapping 1000
    // units at once keeps the fraction that mapping a single unit would round away.
    RECT units = {0, 0, 1000, 0};
    MapDialogRect(window, &units);
    // A dialog font that measures nothing gives 115 pixels per dialog unit, never a division by 0.
    double perUnit = units.right > 0 ? units.right / 1000.0 : 115.0;
    // With 1000 units mapped to 1500 pixels, perUnit is 1.5; a control 146 pixels wide gives 150 /
    // 1.5 = 100 units. The added 0.5 rounds to the nearest unit.
    return (INT)((client.right - client.left + 4) / perUnit + 0.5);
}

// Call it after the combo has its entry 0 and ResolveFaces has run, because EntryText reads both.
// Resetting the list drops the selection, so callers select a line again afterwards.
void FillFaceList(HWND window, FontSubstState *state)
{
    HWND list = GetDlgItem(window, DVP_ID_FACE_LIST);
    INT stop = ColumnTabStop(window);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_SETTABSTOPS, 1, (LPARAM)&stop);
    INT i = 0;
    for (FontFaceNode *node = state->faces->head; node; node = node->next, ++i) {
        WCHAR line[LF_FULLFACESIZE + 300];
        EntryText(window, state, i, line);
        INT at = (INT)SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)line);
        // The item data points into the face chain, which the state owns, so it is valid only as
        // long as the state.
        SendMessageW(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)node);
    }
}

// Applies choice n to the face of list entry i.
void ApplyChoice(HWND window, FontSubstState *state, INT i, INT n)
{
    FontFaceNode *node = FaceAt(state, i);
    if (!node)
        return;
    // Choice 0, or one past the table, passes null as the face's value, meaning no device font.
    LPCWSTR value = n > 0 && n <= state->deviceFontCount ? state->deviceFonts[n - 1] : nullptr;
    LPWSTR pairs = utl_SetPairValue(state->pairs, node->name, value);
    if (!pairs)
        return;
    // The old list is released only once the new one exists; when utl_SetPairValue fails, pairs,
    // index and list line all stay as they were.
    GlobalFree(state->pairs);
    state->pairs = pairs;
    // Must precede EntryText, which takes the line's choice from this array.
    Chosen(state)[i] = n;
    HWND list = GetDlgItem(window, DVP_ID_FACE_LIST);
    WCHAR line[LF_FULLFACESIZE + 300];
    EntryText(window, state, i, line);
    // A list box cannot change an entry's text in place, so the line is deleted and inserted at
    // the same position. Its item data and the selection go with the deleted line and are set
    // again.
    SendMessageW(list, LB_DELETESTRING, (WPARAM)i, 0);
    SendMessageW(list, LB_INSERTSTRING, (WPARAM)i, (LPARAM)line);
    SendMessageW(list, LB_SETITEMDATA, (WPARAM)i, (LPARAM)node);
    SendMessageW(list, LB_SETCURSEL, (WPARAM)i, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the combo has to be brought in line here. This
    // matters after a double-click, which changes the choice without touching the combo.
    ShowSelectedChoice(window, state);
}

// The model's device font names, cut to 32 characters; 1 or 0.
INT LoadDeviceFonts(ModelSession *model, FontSubstState *state)
{
    WORD count = ddd_GetRecordCount(model->mainFile, DDD_T_FONT);
    // Each row holds 32 characters and the terminator. The spare row keeps the size above 0 for a
    // model without fonts: count 0 still asks for 66 bytes.
    WCHAR(*names)[33] = (WCHAR(*)[33])GlobalAlloc(GPTR, ((size_t)count + 1) * sizeof(WCHAR[33]));
    if (!names)
        return 0;
    // Hung on the face list before any record is read, so that a failure below leaves the block
    // reachable for the caller's cleanup. deviceFonts is a second pointer to the same block and
    // must not be freed on its own.
    state->faces->derived[1] = names;
    state->deviceFonts = names;
    for (WORD index = 1; index <= count; ++index) {
        void *record = nullptr;
        if (ddd_LoadRecordByIndex(DDD_FULL, model->mainFile, model->linkedFile, DDD_T_FONT, index, &record) !=
                DDD_OK ||
            !record) {
            // A failed load may still have handed over a record, which is released before giving
            // up. One unreadable font fails the whole load.
            if (record)
                ddd_FreeRecord(&record, -1);
            return 0;
        }
        const FontRecord *font = (const FontRecord *)record;
        // Copied because the record is freed next. A font without a name still takes a row, so row
        // k always belongs to record k + 1.
        lstrcpynW(names[state->deviceFontCount++], font->name ? font->name : TEXT(""), 33);
        ddd_FreeRecord(&record, -1);
    }
    return 1;
}

} // namespace

// Accepts null and an already freed state, and clears the caller's pointer, so the ways out of the
// dialog may call it more than once.
void dvp_FreeFontSubstState(FontSubstState **state)
{
    if (!state || !*state)
        return;
    utl_FreeFontList(&(*state)->faces);
    // May be null after a load that stopped half way; GlobalFree ignores null.
    GlobalFree((*state)->pairs);
    GlobalFree(*state);
    *state = nullptr;
}

// Makes the sheet's FontSubstState: the TrueType faces, the printer's table
// and the device font names; 1, or 0 with nothing left behind.
INT dvp_LoadFontSubstLists(HWND window, SheetState *sheet, DeviceSettings *settings)
{
    (void)settings;
    if (!sheet || !sheet->model)
        return 0;
    // A state left from before is dropped first, so the new one cannot leak it. If the load then
    // fails, the sheet has no state at all.
    dvp_FreeFontSubstState(&sheet->fontSubst);
    FontSubstState *state = (FontSubstState *)GlobalAlloc(GPTR, sizeof(FontSubstState));
    FontFaceList *faces = (FontFaceList *)GlobalAlloc(GPTR, sizeof(FontFaceList));
    if (!state || !faces) {
        GlobalFree(state);
        GlobalFree(faces);
        return 0;
    }
    // From here the state owns the list, and dvp_FreeFontSubstState alone cleans up every later
    // failure.
    state->faces = faces;
    state->goOn = 1;
    HWND desktop = GetDesktopWindow();
    state->dc = GetDC(desktop);
    faces->dc = state->dc;
    faces->goOn = 1;
    INT enumerated = state->dc && EnumFontFamiliesW(state->dc, nullptr, utl_EnumFontFamilyProc, (LPARAM)faces);
    if (state->dc)
        ReleaseDC(desktop, state->dc);
    state->dc = nullptr;
    state->goOn = faces->goOn;
    // Allocated after the enumeration because only then is the face count known. GPTR zeroes it,
    // so each face starts without a substitution.
    faces->derived[0] = GlobalAlloc(GPTR, ((size_t)faces->count + 1) * sizeof(INT));
    state->pairs = sto_ReadFontSubstTable(sheet->printer);
    // LoadDeviceFonts stands last so that it runs only when everything before it succeeded.
    if (!enumerated || !state->goOn || !faces->derived[0] || !state->pairs || !LoadDeviceFonts(sheet->model, state)) {
        dvp_FreeFontSubstState(&state);
        return 0;
    }
    (void)window;
    // The sheet gets the state only when it is complete, so the row handlers see either null or a
    // fully built one.
    sheet->fontSubst = state;
    return 1;
}

// WM_INITDIALOG: the lists, the combo of choices and the face list, then the
// engine's kind-4 start.
INT_PTR dvp_FontSubstInitDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    SheetState *sheet = pge_GetSheetState(window);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    pge_GetCurrentSettings(window, &document, &device);
    if (!dvp_LoadFontSubstLists(window, sheet, device))
        return 0;
    // The sheet is not null here, as the load refuses a null one.
    FontSubstState *state = sheet->fontSubst;
    HWND combo = GetDlgItem(window, DVP_ID_DEVICE_FONTS);
    WCHAR none[256] = {};
    // The buffer starts empty, so an entry 0 is added even if the string cannot be loaded, and the
    // device fonts still begin at 1.
    utl_LoadResourceString(kStrNoSubstitution, none, 256);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // This entry goes in first and the fonts follow in table order, which makes the combo index
    // equal to the choice number. A sorted combo would break that.
    SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)none);
    for (INT k = 0; k < state->deviceFontCount; ++k)
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)state->deviceFonts[k]);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    // The order matters: the indexes are resolved from the pairs, the list lines are built from
    // the indexes, and the combo then follows the selected line.
    ResolveFaces(state);
    FillFaceList(window, state);
    SendDlgItemMessageW(window, DVP_ID_FACE_LIST, LB_SETCURSEL, 0, 0);
    ShowSelectedChoice(window, state);
    return pge_OnInitDialogActive(window, message, wParam, lParam, page, call);
}

INT_PTR CALLBACK dvp_FontSubstDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return dvp_RunSubDialog(window, message, wParam, lParam, DVP_PAGE_FONT_SUBST, dvp_FontSubstInitDialog);
}

// ---- the rows ----

INT_PTR dvp_FontListRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                               const void *)
{
    HWND window = pge_GetContextWindow(context);
    FontSubstState *state = State(window);
    if (message != WM_COMMAND || !state)
        return 1;
    if (HIWORD(wParam) == LBN_SELCHANGE) {
        ShowSelectedChoice(window, state);
        return 0;
    }
    // A double-click moves the face to its next choice and wraps round: with 3 device fonts, 2
    // becomes 3 and 3 becomes 0.
    if (HIWORD(wParam) == LBN_DBLCLK) {
        SheetState *sheet = pge_GetSheetState(window);
        INT i = (INT)SendDlgItemMessageW(window, DVP_ID_FACE_LIST, LB_GETCURSEL, 0, 0);
        // The list row stays usable on a read-only sheet, so the handler itself has to test
        // editable before it changes anything.
        if (sheet && sheet->editable && i >= 0 && i < state->faces->count) {
            INT next = Chosen(state)[i] + 1;
            ApplyChoice(window, state, i, next > state->deviceFontCount ? 0 : next);
        }
        return 0;
    }
    return 1;
}

INT_PTR dvp_DeviceFontRowHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                                 const void *)
{
    HWND window = pge_GetContextWindow(context);
    FontSubstState *state = State(window);
    if (message != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE || !state)
        return 1;
    INT i = (INT)SendDlgItemMessageW(window, DVP_ID_FACE_LIST, LB_GETCURSEL, 0, 0);
    INT n = (INT)SendDlgItemMessageW(window, DVP_ID_DEVICE_FONTS, CB_GETCURSEL, 0, 0);
    // Both indexes are -1 when nothing is selected; the notification is then answered without a
    // change.
    if (i >= 0 && i < state->faces->count && n >= 0)
        ApplyChoice(window, state, i, n);
    return 0;
}

// 1 when the pair list differs from the printer's table.
static INT TableChanged(SheetState *sheet, LPCWSTR pairs)
{
    LPWSTR stored = sto_ReadFontSubstTable(sheet->printer);
    // A table that cannot be read counts as changed, so OK warns instead of closing as if nothing
    // were lost.
    if (!stored)
        return 1;
    DWORD a = utl_PairListBytes(stored, 0x7FFFFFFF);
    DWORD b = utl_PairListBytes(pairs, 0x7FFFFFFF);
    // The bytes are compared only when both lengths agree, so memcmp stays inside both lists.
    INT changed = a != b || std::memcmp(stored, pairs, a) != 0;
    GlobalFree(stored);
    return changed;
}

INT_PTR dvp_SaveFontSubstTable(MessageContext *context, UINT message, WPARAM wParam, LPARAM, const ControlRow *,
                               const void *)
{
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return 1;
    HWND window = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(window);
    FontSubstState *state = State(window);
    if (!sheet || !state)
        return 1;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    // Stays 0 when the printer cannot be opened with full access or the write fails. OK then still
    // closes the dialog if the table is unchanged, so a user without that access can leave by it.
    INT stored = 0;
    if (sheet->printerName && OpenPrinterW(sheet->printerName, &printer, &access)) {
        stored = sto_WriteFontSubstTable(printer, 0, state->pairs);
        ClosePrinter(printer);
    }
    // Changes that cannot be stored are said and keep the dialog, instead of being dropped.
    if (!stored && TableChanged(sheet, state->pairs)) {
        uut_ResourceMessageBox(window, kStrCaption, nullptr, MB_ICONWARNING, kStrNotStored, nullptr);
        return 0;
    }
    dvp_FreeFontSubstState(&sheet->fontSubst);
    EndDialog(window, DVP_ID_FONT_OK);
    return 0;
}

// The edits live only in the state's pair list, so freeing the state discards them and the
// printer's table stays untouched.
INT_PTR dvp_CancelFontSubstHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM,
                                   const ControlRow *row, const void *)
{
    return dvp_CloseSubDialog(context, message, wParam, row);
}

INT_PTR dvp_DefaultFontSubstHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM,
                                    const ControlRow *, const void *)
{
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return 1;
    HWND window = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(window);
    FontSubstState *state = State(window);
    if (!sheet || !state)
        return 1;
    SetFocus(GetDlgItem(window, DVP_ID_FONT_DEFAULTS));
    LPWSTR pairs = utl_BuildFontSubstTable(sheet->model);
    // Without a model table the current pairs and the list stay as they are.
    if (!pairs)
        return 0;
    GlobalFree(state->pairs);
    state->pairs = pairs;
    // The new pairs make every index stale, so all faces are resolved again before the list is
    // refilled. The printer sees the defaults only at OK.
    ResolveFaces(state);
    FillFaceList(window, state);
    SendDlgItemMessageW(window, DVP_ID_FACE_LIST, LB_SETCURSEL, 0, 0);
    ShowSelectedChoice(window, state);
    return 0;
}

namespace {

// The list, OK and Cancel stay usable on a read-only sheet: the user may look.
const RowFlags kKeep = PGE_ROW_KEEP_READONLY;

const ControlRow kFontRows[] = {
    {DVP_ID_FACE_LIST, 0, nullptr, PGE_KIND_LIST, dvp_FontListRowHandler, nullptr, PGE_NONE, PGE_NONE, &kKeep},
    {DVP_ID_DEVICE_FONTS, 0, nullptr, PGE_KIND_LIST, dvp_DeviceFontRowHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {DVP_ID_FONT_OK, 0, nullptr, PGE_KIND_BUTTON, dvp_SaveFontSubstTable, nullptr, PGE_NONE, PGE_NONE, &kKeep},
    {DVP_ID_FONT_CANCEL, 0, nullptr, PGE_KIND_BUTTON, dvp_CancelFontSubstHandler, nullptr, PGE_NONE, PGE_NONE,
     &kKeep},
    {DVP_ID_FONT_DEFAULTS, 0, nullptr, PGE_KIND_BUTTON, dvp_DefaultFontSubstHandler, nullptr, PGE_NONE, PGE_NONE,
     nullptr},
};

// Pairs of a control id and its number, closed by 0, 0.
const INT kFontHelp[] = {DVP_ID_FACE_LIST, 9046, DVP_ID_DEVICE_FONTS, 9047, 0, 0};

} // namespace

PageDescriptor dvp_FontSubstPage = {kFontRows, (WORD)(sizeof(kFontRows) / sizeof(kFontRows[0])), 4150, kFontHelp,
                                    nullptr, 0};

const SubDialogDescriptor dvp_FontSubstDialog = {DVP_TEMPLATE_FONT_SUBST, dvp_FontSubstDlgProc, DVP_PAGE_FONT_SUBST,
                                                 PGE_NONE, 0};

namespace {
const SubDialogSpec kFontSubstSpec = {&dvp_FontSubstDialog, 0, 0};
} // namespace

// The button reaches the dialog through this chain: action, spec, descriptor, then
// dvp_FontSubstDlgProc.
const ButtonAction dvp_FontSubstAction = {CTL_ACTION_SUB_DIALOG, &kFontSubstSpec};
