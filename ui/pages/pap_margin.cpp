// The paper-margins dialog (page 28): a working table of every paper's four
// margins, the edits showing the row of the paper chosen in the list, and the
// table stored on OK at the level the sheet's host gives.
#include "pages/pap_margin.h"

#include "pages/bas_rows.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "controls/ctl_edit.h"
#include "controls/ctl_helpers.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"
#include "engine/pge_values.h"

#include "ddd.h"
#include "ddd_session.h"
#include "itm.h"
#include "itm_ids.h"
#include "ui_checks.h"
#include "ui_sheet.h"
#include "utl.h"
#include "uut.h"

#include <commctrl.h>
#include <prsht.h>
#include <winspool.h>

// The dialog's own controls and strings.
#define PAP_ID_MODE 1658
#define PAP_ID_PAPERS 1361
#define PAP_ID_MM 1674
#define PAP_ID_INCH 1690
#define PAP_ID_OK 1092
// Title of every warning box this dialog raises.
#define PAP_STR_CAPTION 265
#define PAP_STR_RANGE 700         // name, minimum, maximum
#define PAP_STR_NOT_ON_PAPER 727  // the margins leave no room on the paper
#define PAP_STR_NOT_STORED 9263   // the margins could not be stored
// Pseudo item of the unit pair.
#define PAP_ITEM_UNIT 0x9028u
// Control-data list of the work record, keyed by the page itself.
#define PAP_WORK_LIST 1
// Room of a formatted limit, terminator included.
#define PAP_NUMBER_CHARS 24

namespace {

// Settings of the edges in the dialog's order.
const WORD kEdgeItems[4] = {ITEM_MARGIN_FIRST, ITEM_MARGIN_FIRST + 2, ITEM_MARGIN_FIRST + 1, ITEM_MARGIN_LAST};

const DWORD kUnitIds[] = {PAP_ID_MM, PAP_ID_INCH};
// The 2 is the length of kUnitIds. Rows PAP_ID_MM and PAP_ID_INCH share this pair and the same
// pseudo item.
const RadioSpec kUnitRadios = {2, kUnitIds};
// The unit names beside the four edits.
const INT kUnitNameIds[] = {1668, 1678, 1683, 1688, 0};

const DecimalSpec kNoDecimals = {0, 0};
// A margin: a length shown in the sheet's unit, checked by its handler.
const EditSpec kMarginEdit = {UUT_EDIT_NUMERIC | UUT_EDIT_LENGTH | UUT_EDIT_FIXED_POINT, 5, nullptr, &kNoDecimals, 0};
// The edit rows hand over the address of this pointer, not of the spec itself, while direct calls
// in this dialog pass &kMarginEdit. The two forms are a level of indirection apart and must not be
// exchanged.
const EditSpec *const kMarginEditPointer = &kMarginEdit;
const SpinSpec kMarginSpin = {0};
const TextSpec kStateText = {PGE_TEXT_MODE_STATE, PGE_NONE, {0, 0}};
const ListSpec kPaperList = {CTL_LIST_SINGLE, 0, 0, 0, 0, nullptr, nullptr, nullptr};
// Covers the row's settings only; the working table is reset separately by
// pap_MarginDefaultsHandler.
const ButtonAction kDefaultsAction = {CTL_ACTION_DEFAULTS, nullptr};

#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kMode, {ITEM_PAPER_MARGIN_MODE, 3});
ITEMS(kPaper, {ITEM_MARGIN_PAPER, 3});
ITEMS(kUnit, {(WORD)PAP_ITEM_UNIT, 3});
// These items are numbered left, top, right, while the edge order of kEdgeItems is left, right,
// top, bottom. The top margin, ITEM_MARGIN_FIRST + 1, is therefore edge 2, not 1, so an index into
// a margin row has to come from pap_MarginEdgeOf and not from subtracting the first item.
ITEMS(kLeft, {ITEM_MARGIN_FIRST, 3});
ITEMS(kTop, {ITEM_MARGIN_FIRST + 1, 3});
ITEMS(kRight, {ITEM_MARGIN_FIRST + 2, 3});
ITEMS(kBottom, {ITEM_MARGIN_LAST, 3});
// The button covers the mode, the chosen paper and all four margins, but not the unit.
ITEMS(kDefaults, {ITEM_PAPER_MARGIN_MODE, 3}, {ITEM_MARGIN_PAPER, 3}, {ITEM_MARGIN_FIRST, 3},
      {ITEM_MARGIN_FIRST + 1, 3}, {ITEM_MARGIN_FIRST + 2, 3}, {ITEM_MARGIN_LAST, 3});
#undef ITEMS

#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))
// The page's own row builds and frees the work record that the edit and up-down rows look up. Each
// margin has an edit, an up-down and a range label carrying the same item, which is how the
// handlers get from one control to its partner.
const ControlRow kMarginRows[] = {
    {PGE_PAGE_CONTROL, 0, nullptr, PGE_KIND_NONE, pap_MarginPageHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {PAP_ID_MODE, N(kMode), kMode, PGE_KIND_CHECK, nullptr, nullptr, 1658, 9038, nullptr},
    {PAP_ID_PAPERS, N(kPaper), kPaper, PGE_KIND_LIST, pap_MarginPaperListHandler, &kPaperList, 1660, 9039, nullptr},
    {PAP_ID_MM, N(kUnit), kUnit, PGE_KIND_STATE, pap_MarginUnitHandler, &kUnitRadios, PGE_NONE, 9207, nullptr},
    {PAP_ID_INCH, N(kUnit), kUnit, PGE_KIND_STATE, pap_MarginUnitHandler, &kUnitRadios, PGE_NONE, 9208, nullptr},
    {1666, N(kLeft), kLeft, PGE_KIND_EDIT, pap_MarginEditHandler, &kMarginEditPointer, PGE_NONE, PGE_NONE, nullptr},
    {1681, N(kTop), kTop, PGE_KIND_EDIT, pap_MarginEditHandler, &kMarginEditPointer, PGE_NONE, PGE_NONE, nullptr},
    {1676, N(kRight), kRight, PGE_KIND_EDIT, pap_MarginEditHandler, &kMarginEditPointer, PGE_NONE, PGE_NONE, nullptr},
    {1686, N(kBottom), kBottom, PGE_KIND_EDIT, pap_MarginEditHandler, &kMarginEditPointer, PGE_NONE, PGE_NONE, nullptr},
    {1667, N(kLeft), kLeft, PGE_KIND_UPDOWN, pap_MarginSpinHandler, &kMarginSpin, PGE_NONE, PGE_NONE, nullptr},
    {1677, N(kRight), kRight, PGE_KIND_UPDOWN, pap_MarginSpinHandler, &kMarginSpin, PGE_NONE, PGE_NONE, nullptr},
    {1682, N(kTop), kTop, PGE_KIND_UPDOWN, pap_MarginSpinHandler, &kMarginSpin, PGE_NONE, PGE_NONE, nullptr},
    {1687, N(kBottom), kBottom, PGE_KIND_UPDOWN, pap_MarginSpinHandler, &kMarginSpin, PGE_NONE, PGE_NONE, nullptr},
    {1661, 0, nullptr, PGE_KIND_NONE, pap_MarginIconHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1662, 0, nullptr, PGE_KIND_NONE, pap_MarginIconHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1663, 0, nullptr, PGE_KIND_NONE, pap_MarginIconHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1664, 0, nullptr, PGE_KIND_NONE, pap_MarginIconHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1665, N(kLeft), kLeft, PGE_KIND_TEXT, ctl_RangeLabelHandler, &kStateText, PGE_NONE, 9040, nullptr},
    {1680, N(kTop), kTop, PGE_KIND_TEXT, ctl_RangeLabelHandler, &kStateText, PGE_NONE, 9041, nullptr},
    {1675, N(kRight), kRight, PGE_KIND_TEXT, ctl_RangeLabelHandler, &kStateText, PGE_NONE, 9042, nullptr},
    {1685, N(kBottom), kBottom, PGE_KIND_TEXT, ctl_RangeLabelHandler, &kStateText, PGE_NONE, 9043, nullptr},
    {1090, N(kDefaults), kDefaults, PGE_KIND_BUTTON, pap_MarginDefaultsHandler, &kDefaultsAction, PGE_NONE, PGE_NONE,
     nullptr},
};
// Stops the build when the rows change and the page table entry's count is not changed with them.
static_assert(N(kMarginRows) == 22, "the dialog's rows as its page table entry counts them");

const INT kMarginHelp[] = {1092, 1520, 1091, 1530, 1090, 1540, 1341, 7777, 0, 0};
const INT kMarginExtras[] = {PGE_NONE};

// ---- reading and writing the dialog's settings ----

// The item's value in a slot of its type, from the context's settings; false when unreadable.
bool ReadSetting(MessageContext *context, WORD item, DocumentSettings **document, DeviceSettings **device, WORD *type,
                 DWORD *size, ValueSlot *slot)
{
    // The settings pair has to be fetched first, since the item is read out of the two structures
    // it delivers; a failure leaves the slot without a usable value.
    return pge_GetSettingsPair(context, document, device) &&
           itm_GetValue(item, *document, *device, type, size, slot) == ITM_STATUS_OK;
}

// On failure the caller's number stays as it was. Callers rely on this and preset the value they
// want to go on with.
bool ReadNumber(MessageContext *context, WORD item, INT *number)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    if (!ReadSetting(context, item, &document, &device, &type, &size, &slot))
        return false;
    *number = itm_ReadIntValue(type, &slot);
    return true;
}

// The item is read before it is written so that its type and size are known; the number is then
// packed in that type and not as a plain INT.
bool WriteNumber(MessageContext *context, WORD item, INT number)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    if (!ReadSetting(context, item, &document, &device, &type, &size, &slot))
        return false;
    ctl_PutNumber(type, number, &slot);
    return itm_SetValue(item, document, device, type, size, &slot) == ITM_STATUS_OK;
}

// The margin order kind of an orientation: portrait swaps the last two edges.
SHORT OrderKind(INT orientation)
{
    // Orientation 2 is landscape, as in the icon table further down; any other value is handled as
    // portrait.
    return orientation == 2 ? MARGIN_ORDER_SWAP_HALVES : MARGIN_ORDER_SWAP_LAST;
}

// The result points into the work record, so an edit through it changes the table that OK stores,
// and it is valid only until the record is freed. A null work gives null.
MarginRow *FindRow(MarginWork *work, WORD paperId)
{
    for (INT i = 0; work && i < work->rowCount; ++i)
        if (work->rows[i].paperId == paperId)
            return &work->rows[i];
    return nullptr;
}

const ModelMarginRow *FindModelRow(const MarginWork *work, WORD paperId)
{
    for (INT i = 0; work && i < work->modelCount; ++i)
        if (work->modelRows[i].paperId == paperId)
            return &work->modelRows[i];
    return nullptr;
}

// Returns a copy, so a margin check or a store call works on its own set and cannot alter the
// table.
MarginSet RowSet(const MarginRow &row)
{
    MarginSet set;
    for (INT e = 0; e < 4; ++e)
        set.edges[e] = row.margins[e];
    return set;
}

// The paper whose margins the edits show (setting 1824); 0 when unreadable.
WORD CurrentPaper(MessageContext *context)
{
    INT paper = 0;
    return ReadNumber(context, ITEM_MARGIN_PAPER, &paper) ? (WORD)paper : 0;
}

// An unreadable mode counts as off, which makes the edits read-only and keeps their validation
// from running.
bool MarginModeOn(MessageContext *context)
{
    INT mode = 0;
    return ReadNumber(context, ITEM_PAPER_MARGIN_MODE, &mode) && mode == 1;
}

// The margins the edits show for the current paper: the working row with
// margin mode on; with it off the zero set (setting 383 = 1) or the model's.
bool ShownSet(MessageContext *context, MarginWork *work, MarginSet *set)
{
    // The sources are tried in a fixed order. With margin mode on, a paper without a working row
    // fails and does not fall back to the model, so the caller leaves the setting alone.
    WORD paper = CurrentPaper(context);
    if (MarginModeOn(context)) {
        MarginRow *row = FindRow(work, paper);
        if (!row)
            return false;
        *set = RowSet(*row);
        return true;
    }
    // Starts at 0, so an unreadable setting leads on to the model's margins and not to the zero
    // set.
    INT zeros = 0;
    if (ReadNumber(context, ITEM_ZERO_MARGINS, &zeros) && zeros == 1) {
        *set = work->zeros;
        return true;
    }
    const ModelMarginRow *model = FindModelRow(work, paper);
    if (!model)
        return false;
    *set = model->margins;
    return true;
}

// A number in the sheet's unit as text: integer part and the remainder by 10
// to the power of the item's decimals there.
void FormatLimit(HWND page, WORD item, INT value, WCHAR text[PAP_NUMBER_CHARS])
{
    SheetState *sheet = pge_GetSheetState(page);
    INT unit = sheet ? pge_GetMeasureSystem(sheet) : PGE_UNIT_MM;
    INT shown = unit == PGE_UNIT_INCH ? uut_TenthMmToHundredthInch(value, item) : value;
    // These are the starting values, two places for inches and one for millimetres, standing
    // unless the item's own decimals replace them.
    INT decimals = unit == PGE_UNIT_INCH ? 2 : 1;
    uut_GetItemDecimals(item, unit, &decimals);
    // Scale turns the whole number into integer part and remainder. In millimetres 254 with one
    // decimal gives scale 10, 254 / 10 = 25 and 254 % 10 = 4, so the text is 25.4.
    INT scale = 1;
    for (INT i = 0; i < decimals; ++i)
        scale *= 10;
    if (decimals <= 0) {
        wsprintfW(text, TEXT("%ld"), (LONG)shown);
        return;
    }
    // The two-place format pads the remainder with a zero: 105 hundredths print as 1.05, where an
    // unpadded remainder would read 1.5.
    wsprintfW(text, decimals == 1 ? TEXT("%ld.%01ld") : TEXT("%ld.%02ld"), (LONG)(shown / scale),
              (LONG)(shown % scale));
}

// Without arguments the string id goes straight to the message box. With arguments the text is
// formatted first and passed in place of an id; if the formatting fails, no box appears.
void ShowWarning(HWND page, INT stringId, const ULONGLONG *arguments)
{
    if (!arguments) {
        uut_ResourceMessageBox(page, PAP_STR_CAPTION, nullptr, MB_ICONWARNING, stringId, nullptr);
        return;
    }
    WCHAR *text = nullptr;
    if (!uut_LoadFormattedString(nullptr, &text, 256, (UINT)stringId, arguments))
        return;
    uut_ResourceMessageBox(page, PAP_STR_CAPTION, nullptr, MB_ICONWARNING, UUT_NO_STRING, text);
    // The formatted text was allocated for this call and is released once the box has closed.
    GlobalFree(text);
}

// The range message of an edge: the item's text, its minimum and maximum.
void ShowRangeMessage(MessageContext *context, WORD item, INT minimum, INT maximum)
{
    HWND page = pge_GetContextWindow(context);
    WCHAR name[128] = {0};
    ConstraintContext record = {context->model, context->document, context->device};
    // A name that cannot be produced is blanked, so the message still appears with its two limits.
    if (!cst_FormatValueText(0, (HMODULE)utl_GetResourceModule(), &record, name, item, nullptr, nullptr))
        name[0] = 0;
    WCHAR low[PAP_NUMBER_CHARS], high[PAP_NUMBER_CHARS];
    FormatLimit(page, item, minimum, low);
    FormatLimit(page, item, maximum, high);
    // The arguments hold the addresses of the three local buffers, not copies, so ShowWarning must
    // finish with them before this function returns. It does, since the box is shown within the
    // call.
    const ULONGLONG arguments[] = {(ULONGLONG)(ULONG_PTR)name, (ULONGLONG)(ULONG_PTR)low, (ULONGLONG)(ULONG_PTR)high};
    ShowWarning(page, PAP_STR_RANGE, arguments);
}

// Puts a setting's value back into the edit and the focus into it.
void RestoreEdit(MessageContext *context, const ControlRow *row)
{
    // The order matters: the stored value is reloaded, shown, and then noted as text the edit
    // displayed itself. Without the note, the next loss of focus would validate the restored text
    // as if it had been typed.
    pge_ReloadRowValues(context, row);
    ctl_ShowEditValue(context, row, &kMarginEdit);
    ctl_NoteShownEditText(pge_GetContextWindow(context), (INT)row->controlId);
    if (HWND edit = ctl_GetRowControl(context, row))
        SetFocus(edit);
}

// The row of a control of the page.
const ControlRow *RowOf(INT controlId)
{
    // Controls without a row give null. The rows are constants, so a result stays valid for the
    // life of the program.
    for (const ControlRow &row : kMarginRows)
        if ((INT)row.controlId == controlId)
            return &row;
    return nullptr;
}

// The edit and up-down controls of each edge, in the dialog's edge order.
const INT kEditIds[4] = {1666, 1676, 1681, 1686};
// Index e names the same edge here, in kEditIds, in kEdgeItems and in a margin row; reordering one
// of them alone would pair an edit with the wrong setting.
const INT kSpinIds[4] = {1667, 1677, 1682, 1687};

// The edit row of a margin setting, and its up-down's; null for another setting.
const ControlRow *EditRowOf(WORD item)
{
    INT edge = pap_MarginEdgeOf(item);
    return edge < 0 ? nullptr : RowOf(kEditIds[edge]);
}
const ControlRow *SpinRowOf(WORD item)
{
    INT edge = pap_MarginEdgeOf(item);
    return edge < 0 ? nullptr : RowOf(kSpinIds[edge]);
}

// Picks up the sheet's present measuring unit each time, so it can be called after any event that
// may have changed it.
void RenewUnitNames(HWND page)
{
    if (SheetState *sheet = pge_GetSheetState(page))
        ctl_SetUnitLabels(page, pge_GetMeasureSystem(sheet), kUnitNameIds);
}

// ---- the work record ----

void FreeWork(MarginWork *work)
{
    // Frees the record with the three blocks it owns. It does not take the record off the page's
    // control-data list, so a registered one has to go through pap_FreeMarginWork.
    if (!work)
        return;
    pge_FreeMemory(work->modelRows);
    pge_FreeMemory(work->rows);
    pge_FreeMemory(work->keyPrefix);
    GlobalFree(work);
}

// Fills the model rows from every paper record of the description.
bool LoadModelRows(ModelSession *model, MarginWork *work)
{
    if (!model || !model->mainFile)
        return false;
    WORD papers = ddd_GetRecordCount(model->mainFile, DDD_T_PAPER);
    // The extra element keeps the request above zero bytes when the description has no papers.
    work->modelRows = (ModelMarginRow *)GlobalAlloc(GPTR, ((SIZE_T)papers + 1) * sizeof(ModelMarginRow));
    if (!work->modelRows)
        return false;
    // Record indexes count from 1 up to and including the number of papers, unlike the rows they
    // fill, which count from 0.
    for (WORD index = 1; index <= papers; ++index) {
        void *record = nullptr;
        if (ddd_LoadRecordByIndex(DDD_BRIEF, model->mainFile, model->linkedFile, DDD_T_PAPER, index, &record) !=
                DDD_OK ||
            !record)
            return false;
        SizePair leftTop = {}, rightBottom = {};
        WORD read = ddd_GetPaperMargins(record, &leftTop, &rightBottom);
        // The id is copied out before the record is released, because the pointer may not be used
        // afterwards.
        WORD paperId = ((const ModelRecord *)record)->id;
        ddd_ReleaseRecord(record);
        if (read != DDD_OK)
            return false;
        // The margins come as two pairs, left with top and right with bottom; they are laid out in
        // that order here and then converted to the order the work record uses.
        MarginSet stored = {{(LONG)leftTop.cx, (LONG)leftTop.cy, (LONG)rightBottom.cx, (LONG)rightBottom.cy}};
        ModelMarginRow &row = work->modelRows[work->modelCount];
        row.paperId = paperId;
        if (sto_ConvertMarginOrder(MARGIN_TO_CALLER, work->orientation, &stored, &row.margins) != MARGIN_OK)
            return false;
        // The row is counted only once it is complete, so a failure halfway leaves no half-filled
        // row inside modelCount.
        ++work->modelCount;
    }
    return true;
}

// The sheet's level of the margins: 1 user, 0 printer.
INT SaveLevel(MessageContext *context)
{
    HWND page = pge_GetContextWindow(context);
    SheetState *sheet = pge_GetSheetState(page);
    SettingsSession *session = pge_GetWindowSession(page);
    // The host is looked for from the session's owner window when there is one, and otherwise from
    // the page itself.
    HWND frame = session && session->owner ? session->owner : page;
    INT host = ui_DetectPreferencesHost(frame, sheet ? sheet->printerName : nullptr, sheet ? sheet->sheetMode : 0);
    // An unrecognised host stores at printer level; every recognised one stores for the user.
    return host == UI_HOST_UNKNOWN ? UI_MARGINS_PRINTER : UI_MARGINS_USER;
}

// The margins stored for a level in order, replacing the whole store: the
// printer table built in memory and saved in one write (a reader sees the old
// table or the new one), or each paper's per-user value replaced whole and
// the values of papers outside the set removed only after every write went
// through. Nothing is cleared first.
bool StoreUserLevel(HANDLE printer, ModelSession *model, const MarginWork *work)
{
    // Stops at the first paper that cannot be written. Papers before it already hold their new
    // margins, but the removal of left-overs is not reached, so no old value is lost.
    for (INT i = 0; i < work->rowCount; ++i) {
        MarginSet set = RowSet(work->rows[i]);
        if (sto_WriteUserPaperMarginInOrder(printer, model, work->rows[i].paperId, &set, work->keyPrefix,
                                            work->orientation) != MARGIN_OK)
            return false;
    }
    // Only after the defaults button has set the reset mark does the table replace the whole
    // store; otherwise the values of papers outside it are kept.
    if (!work->reset)
        return true;
    // Left-overs of papers the table does not hold go after the new set is in.
    HKEY key = nullptr;
    // The path is not needed here, but the call hands it over, so it is freed at once.
    LPWSTR path = nullptr;
    if (sto_OpenUserMarginKey(printer, model, work->keyPrefix, &key, &path) != MARGIN_OK)
        return false;
    pge_FreeMemory(path);
    // The index moves on only past values that stay, since deleting one shifts the following ones
    // down. With values 1, 5 and 9 and papers 1 and 9, index 0 is kept, index 1 finds 5 and
    // deletes it, and index 1 then finds 9.
    for (DWORD index = 0;;) {
        WCHAR name[32];
        DWORD chars = 32;
        if (RegEnumValueW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        bool kept = false;
        for (INT i = 0; i < work->rowCount && !kept; ++i) {
            WCHAR own[16];
            // A value's name is the paper id in plain decimal, so paper 9 matches the name 9 and
            // nothing padded.
            wsprintfW(own, TEXT("%u"), (UINT)work->rows[i].paperId);
            kept = lstrcmpW(own, name) == 0;
        }
        // A value that refuses to be deleted is stepped over like a kept one; otherwise the loop
        // would meet it again forever.
        if (kept || RegDeleteValueW(key, name) != ERROR_SUCCESS)
            ++index;
    }
    RegCloseKey(key);
    return true;
}

bool StorePrinterLevel(HANDLE printer, const MarginWork *work)
{
    // After a reset the table starts out empty, so papers the work does not hold disappear from
    // the store. Without one the stored table is loaded and updated, which keeps their entries.
    PaperMarginTable *table = work->reset ? (PaperMarginTable *)GlobalAlloc(GPTR, sizeof(PaperMarginTable))
                                          : sto_LoadPaperMarginTable(printer);
    bool ok = table != nullptr;
    for (INT i = 0; ok && i < work->rowCount; ++i) {
        MarginSet set = RowSet(work->rows[i]);
        ok = sto_SetPaperMargin(printer, work->rows[i].paperId, &set, table, work->orientation) == MARGIN_OK;
    }
    // A table without entries is not written and still counts as success.
    ok = ok && (table->count == 0 || sto_SavePaperMarginTable(printer, table) == MARGIN_OK);
    // The table is released whether or not the save went through.
    if (table)
        sto_FreePaperMarginTable(table);
    return ok;
}

}  // namespace

PageDescriptor pap_PaperMarginPage = {kMarginRows, (WORD)N(kMarginRows), 9060, kMarginHelp, kMarginExtras, 0};

// Gives the index of a margin setting in the edge order, or -1 for any other item; callers test
// for the negative result before using it as an index.
INT pap_MarginEdgeOf(WORD item)
{
    for (INT e = 0; e < 4; ++e)
        if (kEdgeItems[e] == item)
            return e;
    return -1;
}

// Returns null before a successful load and again after the record has been freed, so each handler
// has to be ready for a page without work.
MarginWork *pap_GetMarginWork(HWND page)
{
    return (MarginWork *)pge_FindControlData(PAP_WORK_LIST, page, (INT)PGE_PAGE_CONTROL, page);
}

INT pap_FreeMarginWork(HWND page)
{
    MarginWork *work = pap_GetMarginWork(page);
    if (!work)
        return 0;
    // The entry leaves the list before the memory is freed, so no later lookup can return a dead
    // pointer.
    pge_RemoveControlData(PAP_WORK_LIST, page, (INT)PGE_PAGE_CONTROL, page);
    FreeWork(work);
    return 1;
}

INT pap_LoadPaperMargins(MessageContext *context, HWND dialog)
{
    SheetState *sheet = pge_GetSheetState(dialog);
    const ControlRow *list = RowOf(PAP_ID_PAPERS);
    OptionList *papers = pge_GetRowOptionList(dialog, list, 0);
    INT orientation = 1;
    // These conditions are tested before the present work is dropped; failing here leaves an
    // earlier table in place.
    if (!sheet || !papers || papers->count < 0 || !ReadNumber(context, ITEM_DM_ORIENTATION, &orientation))
        return 0;
    // One page holds one work record, so the old one goes before the new one is built. If the load
    // fails after this point, the page is left with none.
    pap_FreeMarginWork(dialog);
    MarginWork *work = (MarginWork *)GlobalAlloc(GPTR, sizeof(MarginWork));
    if (!work)
        return 0;
    // The edge order is fixed here from the orientation at load time, and the same kind is used
    // again when the margins are stored, so reading and writing agree.
    work->orientation = OrderKind(orientation);
    work->rows = (MarginRow *)GlobalAlloc(GPTR, ((SIZE_T)papers->count + 1) * sizeof(MarginRow));
    INT minimum = 0, maximum = 0;
    // The chain stops at the first failure, and later steps rely on earlier ones: the key prefix
    // is read through context->model only after LoadModelRows has found a model with a main file.
    bool ok = work->rows && LoadModelRows(context->model, work) &&
              pge_GetNumericRange(context, RowOf(1666), &minimum, &maximum) &&
              sto_GetDefaultMarginsInOrder(&work->defaults, work->orientation) == MARGIN_OK &&
              ddd_GetRegistryBasePath(context->model->mainFile, 0, &work->keyPrefix) == DDD_OK && work->keyPrefix;
    // The range is read from the left edit's row alone and applied to all four edges.
    for (INT e = 0; e < 4; ++e) {
        work->minimum[e] = minimum;
        work->maximum[e] = maximum;
    }
    INT level = 0;
    // This is the level the margins were last stored at, and it decides whether the lookup below
    // is asked for the user's values; the level for saving is worked out afresh by SaveLevel.
    ok = ok && ReadNumber(context, ITEM_MARGIN_LEVEL, &level);
    PaperMarginTable *table = ok ? sto_LoadPaperMarginTable(sheet->printer) : nullptr;
    ok = ok && table;
    for (INT i = 0; ok && i < papers->count; ++i) {
        WORD paperId = (WORD)itm_ReadIntValue(papers->valueType, &papers->entries[i].value);
        MarginSet set;
        // Each paper gets a full set or the whole load fails, so the edits never work on a table
        // with gaps. The printer table is loaded once and passed along for every paper.
        ok = sto_GetPaperMarginWithFallback(sheet->printer, context->model, paperId, &set, work->keyPrefix, table,
                                            level == UI_MARGINS_USER, work->orientation) == MARGIN_OK;
        work->rows[i].paperId = paperId;
        for (INT e = 0; e < 4; ++e)
            work->rows[i].margins[e] = set.edges[e];
        // Raised only after the row is filled, so rowCount covers finished rows only.
        work->rowCount = i + 1;
    }
    if (table)
        sto_FreePaperMarginTable(table);
    // Until the record is registered nothing else owns it, so a failed load or a failed
    // registration has to free it here; once it is registered, pap_FreeMarginWork is the way to
    // release it.
    if (!ok || pge_AddControlData(PAP_WORK_LIST, dialog, (INT)PGE_PAGE_CONTROL, dialog, work) != 0) {
        FreeWork(work);
        return 0;
    }
    RenewUnitNames(dialog);
    return 1;
}

INT pap_StorePaperMargins(MessageContext *context, HWND dialog)
{
    MarginWork *work = pap_GetMarginWork(dialog);
    SheetState *sheet = pge_GetSheetState(dialog);
    // Having no table to store counts as success, so a dialog whose load failed can still be
    // closed with OK.
    if (!work || !sheet)
        return 1;
    INT level = SaveLevel(context);
    bool mode = MarginModeOn(context);
    // Printer data is written through a handle with the right to change the printer.
    HANDLE printer = sheet->printer;
    HANDLE own = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    // If the printer cannot be opened with full access, the sheet's own handle stays in use and
    // the store call itself decides whether the write succeeds.
    if (level == UI_MARGINS_PRINTER && sheet->printerName && OpenPrinterW(sheet->printerName, &own, &defaults))
        printer = own;
    bool ok = true;
    if (!mode) {
        // Margin mode off: a reset is the one clearing of the level's store.
        if (work->reset)
            ok = sto_ResetPaperMargins(printer, context->model, level == UI_MARGINS_USER, work->keyPrefix) == MARGIN_OK;
    } else {
        ok =
            level == UI_MARGINS_USER ? StoreUserLevel(printer, context->model, work) : StorePrinterLevel(printer, work);
        // The level is recorded only after the margins are written, so the next load is not sent
        // to a level whose store failed.
        ok = ok && WriteNumber(context, ITEM_MARGIN_LEVEL, level);
    }
    // Only the handle opened here is closed; the sheet goes on using its own.
    if (own)
        ClosePrinter(own);
    if (ok) {
        // The reset has now been carried out. Left set, it would make a second store clear the
        // level again.
        work->reset = 0;
        return 1;
    }
    // A store that could not be written is said; the dialog keeps its work.
    uut_ResourceMessageBox(dialog, PAP_STR_CAPTION, nullptr, MB_ICONWARNING, PAP_STR_NOT_STORED, nullptr);
    // The reset mark and the table are left as they were, so another OK tries the same store
    // again.
    return 0;
}

// Takes the place of the plain apply handler. The margins are stored before pge_OnApply is called,
// because pap_MarginPageHandler frees the work record on PSN_APPLY.
INT_PTR pap_SavePaperMargins(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT page, PageCall *call)
{
    if (ctl_NotifyCode(message, lParam) != (UINT)PSN_APPLY || !call || !call->context)
        return 1;
    if (!pap_StorePaperMargins(call->context, window)) {
        // A dialog procedure gives its notification result through DWLP_MSGRESULT; this code makes
        // the property sheet stay open on the present page, and the TRUE returned marks the
        // message as handled.
        SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
        return TRUE;
    }
    return pge_OnApply(window, message, wParam, lParam, page, call);
}

INT_PTR CALLBACK pap_PaperMarginDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // OK of the dialog: the edits are validated and the table stored before the
    // engine's own OK, so that a store that fails keeps the dialog open.
    if (message == WM_COMMAND && LOWORD(wParam) == PAP_ID_OK && HIWORD(wParam) == BN_CLICKED) {
        MessageContext context = {};
        const ControlRow *rows = nullptr;
        INT count = 0;
        // If there is no work record, or the context or rows cannot be had, the click falls
        // through to the engine's own OK.
        if (pap_GetMarginWork(window) &&
            pge_InitContext(&context, window, nullptr, 28, (INT)message, PGE_HANDLER_DIALOG) &&
            pge_GetPageRows(window, 28, &rows, &count) && rows) {
            // The edits answer this message with 1 when their text is refused, having shown the
            // warning and restored the value themselves.
            INT objection = pge_BroadcastToControls(&context, PGE_MSG_VALIDATE, 0, 0, rows, count, 0);
            bool stored = objection == 0 && pap_StorePaperMargins(&context, window);
            // On an objection the page is refreshed from the changed ids, since edits that passed
            // before the refused one have already written their values. The id list is freed
            // afterwards in either case, so the refresh must come first.
            if (objection != 0)
                pge_RefreshPage(&context, pge_GetChangedIds(&context));
            pge_FreeMemory(pge_GetChangedIds(&context));
            // Returning here keeps the engine from seeing the click, which is what holds the
            // dialog open; after a successful store the code runs on to the engine's OK.
            if (!stored)
                return TRUE;
        }
    }
    SlotHandler handler = nullptr;
    WORD slot = 0;
    if (!pge_LookupHandler(message, wParam, lParam, PGE_HANDLER_DIALOG, &handler, &slot))
        return 0;
    WORD applySlot = 0;
    SlotHandler unused = nullptr;
    // A made-up PSN_APPLY notification is looked up just to learn the slot of the apply handler,
    // so that pap_SavePaperMargins can be offered for that slot without its number being written
    // here.
    NMHDR apply = {};
    apply.code = (UINT)PSN_APPLY;
    if (pge_LookupHandler(WM_NOTIFY, 0, (LPARAM)&apply, PGE_HANDLER_DIALOG, &unused, &applySlot))
        pge_OverrideHandler(pap_SavePaperMargins, applySlot, &handler, slot);
    // A tab of a nested sheet is handed its sheet page and activated by the
    // sheet; opened as a dialog of its own it gets the session and activates
    // itself.
    if (message == WM_INITDIALOG) {
        const PROPSHEETPAGEW *sheetPage = (const PROPSHEETPAGEW *)lParam;
        // The structure size tells a property sheet page from any other init parameter. The test
        // reads through lParam, so whoever opens the dialog has to pass null or a pointer to
        // readable memory.
        handler = sheetPage && sheetPage->dwSize == sizeof(PROPSHEETPAGEW) ? pge_OnInitPage : pge_OnInitDialogActive;
    }
    return pge_DispatchMessage(window, message, wParam, lParam, 28, PGE_HANDLER_DIALOG, handler);
}

INT_PTR pap_MarginPageHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    (void)wParam;
    (void)row;
    (void)kindData;
    HWND page = pge_GetContextWindow(context);
    UINT code = ctl_NotifyCode(message, lParam);
    if (message == WM_INITDIALOG) {
        // A load that fails leaves the dialog without its work: the edits then do nothing.
        pap_LoadPaperMargins(context, page);
        return 0;
    }
    // Activation renews the unit names, as the sheet's unit may differ from the one shown before.
    // Applying or cancelling ends the dialog's work and frees the table, so the storing has to be
    // done by then.
    if (code == (UINT)PSN_SETACTIVE)
        RenewUnitNames(page);
    else if (code == (UINT)PSN_APPLY || code == (UINT)PSN_RESET)
        pap_FreeMarginWork(page);
    return 0;
}

INT_PTR pap_MarginPaperListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                   const ControlRow *row, const void *kindData)
{
    if (ctl_NotifyCode(message, lParam) == (UINT)PSN_SETACTIVE) {
        // The list opens on the document's paper when it is one of its papers.
        INT paper = 0;
        OptionList *papers = pge_GetRowOptionList(pge_GetContextWindow(context), row, 0);
        bool listed = false;
        // Stops at the first match, at the end of the list, or at once when the document's paper
        // cannot be read; in the last two cases the margin paper keeps its setting.
        for (INT i = 0; papers && ReadNumber(context, ITEM_DM_PAPER_SIZE, &paper) && i < papers->count && !listed; ++i)
            listed = itm_ReadIntValue(papers->valueType, &papers->entries[i].value) == paper;
        // The setting is changed before the default handling runs below, so the list selects the
        // new paper in this same activation.
        if (listed && WriteNumber(context, ITEM_MARGIN_PAPER, paper))
            pge_ReloadRowValues(context, row);
    }
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

INT_PTR pap_MarginUnitHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    // The radio handler goes first because it is what changes the unit; renewing the names earlier
    // would show the old one.
    INT_PTR answer = ctl_UnitRadioHandler(context, message, wParam, lParam, row, kindData);
    if (message == WM_COMMAND || ctl_IsShowPass(message, lParam))
        RenewUnitNames(pge_GetContextWindow(context));
    return answer;
}

// Checks one edit and moves its value into the table, the setting and the up-down. It returns 1
// when the entry was refused, with the warning shown and the old value back, and 0 when it was
// accepted or there was nothing to check.
INT pap_ValidateMarginEdit(MessageContext *context, const ControlRow *row)
{
    HWND page = pge_GetContextWindow(context);
    HWND edit = ctl_GetRowControl(context, row);
    MarginWork *work = pap_GetMarginWork(page);
    WORD item = row && row->items ? row->items[0].item : 0;
    INT edge = pap_MarginEdgeOf(item);
    if (!edit || !IsWindowEnabled(edit) || !work || edge < 0)
        return 0;
    // A text the edit showed itself is no entry: a rounded inch value is not written back.
    if (ctl_IsEditTextUnchanged(page, (INT)row->controlId))
        return 0;
    MarginRow *current = FindRow(work, CurrentPaper(context));
    if (!current)
        return 0;
    INT shown = 0, value = 0;
    bool read = ctl_ReadEditValue(context, row, &shown, nullptr, &kMarginEdit, 0) == CTL_READ_ACCEPTED;
    // The edit shows the sheet's unit while the limits and the table use the stored one, so
    // conversion comes before the range test. If the conversion fails, the number is taken as
    // typed.
    if (read && !ctl_ConvertEditUnits(page, UUT_TO_STORED, item, ITEM_TYPE_LONG, shown, &value, &kMarginEdit))
        value = shown;
    if (!read || value < work->minimum[edge] || value > work->maximum[edge]) {
        ShowRangeMessage(context, item, work->minimum[edge], work->maximum[edge]);
        RestoreEdit(context, row);
        return 1;
    }
    MarginSet set = RowSet(*current);
    // Only -1 refuses the entry here, whereas the up-down handler undoes a step on any result
    // other than 1.
    if (ui_CheckPaperMarginValue(context, &set, current->paperId, edge, value, UI_FIT_MARGIN_EDIT) == -1) {
        ShowWarning(page, PAP_STR_NOT_ON_PAPER, nullptr);
        RestoreEdit(context, row);
        return 1;
    }
    current->margins[edge] = value;
    INT stored = value;
    // The setting is read back after the write and the table takes what it now holds, so the two
    // agree even if the write adjusted the value.
    if (WriteNumber(context, item, value) && ReadNumber(context, item, &stored))
        current->margins[edge] = stored;
    pge_ReloadRowValues(context, row);
    // The up-down shares the setting with the edit and has to be reloaded, or its next step would
    // start from the old number.
    if (const ControlRow *spin = SpinRowOf(item))
        pge_ReloadRowValues(context, spin);
    // The list ends in 0, which the count of 1 leaves out.
    WORD changed[] = {item, 0};
    ctl_AddChangedIds(context, changed, 1);
    return 0;
}

INT_PTR pap_MarginEditHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    HWND page = pge_GetContextWindow(context);
    MarginWork *work = pap_GetMarginWork(page);
    // Without the work record the message is dropped altogether, default handling included.
    if (!work)
        return 0;
    WORD item = row->items[0].item;
    if (ctl_IsShowPass(message, lParam)) {
        MarginSet set;
        INT edge = pap_MarginEdgeOf(item);
        if (edge >= 0 && ShownSet(context, work, &set)) {
            // The margin settings are a window on the current paper's set: on every show pass the
            // edge is copied into the setting, and the default handling then displays that. This
            // is how choosing another paper changes the four edits.
            WriteNumber(context, item, set.edges[edge]);
            pge_ReloadRowValues(context, row);
            if (const ControlRow *spin = SpinRowOf(item))
                pge_ReloadRowValues(context, spin);
        }
        INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
        bool mode = MarginModeOn(context);
        if (HWND edit = ctl_GetRowControl(context, row)) {
            EnableWindow(edit, TRUE);
            // With margin mode off the edit stays enabled but read-only, so its number remains
            // legible; the up-down beside it is disabled outright.
            SendMessageW(edit, EM_SETREADONLY, mode ? FALSE : TRUE, 0);
        }
        if (const ControlRow *spin = SpinRowOf(item))
            if (HWND control = ctl_GetRowControl(context, spin))
                EnableWindow(control, mode ? TRUE : FALSE);
        // Marks the text as put there by the dialog, so leaving the edit untouched does not count
        // as an entry.
        ctl_NoteShownEditText(page, (INT)row->controlId);
        return answer;
    }
    UINT code = ctl_NotifyCode(message, lParam);
    bool focusLoss = message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS;
    // An entry is checked on three occasions: the validation sent by OK, the page being left, and
    // the edit losing the focus.
    if (message == PGE_MSG_VALIDATE || code == (UINT)PSN_KILLACTIVE || focusLoss) {
        if (!MarginModeOn(context))
            return 0;
        if (message != PGE_MSG_VALIDATE) {
            EditCache *cache = ctl_FindEditCache(page, (INT)row->controlId);
            // While the up-down is stepping, the edit's text is being changed by the program, so a
            // loss of focus must not validate it. The validation sent by OK skips this test.
            if (!cache || cache->stepping)
                return 0;
        }
        INT answer = pap_ValidateMarginEdit(context, row);
        // The cached text is dropped only when the page is really being left; a refused entry
        // keeps it for the next attempt.
        if (code == (UINT)PSN_KILLACTIVE && answer == 0)
            ctl_DropEditCache(page, (INT)row->controlId);
        if (answer == 0 && pge_GetChangedIds(context))
            pge_RequestRefresh(context, 1, nullptr, row);
        return answer;
    }
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

INT_PTR pap_MarginSpinHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    HWND page = pge_GetContextWindow(context);
    MarginWork *work = pap_GetMarginWork(page);
    // Only the up-down's position message is handled here. A scroll message without a work record
    // is swallowed, and the other messages take the default path.
    if (message != WM_VSCROLL || LOWORD(wParam) != SB_THUMBPOSITION || !work)
        return work || message != WM_VSCROLL ? bas_RunDefault(context, message, wParam, lParam, row, kindData) : 0;
    WORD item = row->items[0].item;
    INT edge = pap_MarginEdgeOf(item);
    MarginRow *current = FindRow(work, CurrentPaper(context));
    const ControlRow *editRow = EditRowOf(item);
    HWND control = ctl_GetRowControl(context, row);
    if (edge < 0 || !current || !editRow || !control || !MarginModeOn(context))
        return bas_RunDefault(context, message, wParam, lParam, row, kindData);
    LRESULT before = SendMessageW(control, UDM_GETPOS32, 0, 0);
    INT previous = current->margins[edge];
    // Raises the mark that keeps pap_MarginEditHandler from validating the half-finished step on a
    // loss of focus. It has to be cleared again below, or the edit would ignore its own focus
    // losses from then on.
    ctl_SetEditStepping(page, editRow->controlId, 1);
    ctl_StepSpinValue(context, row, (const SpinSpec *)kindData, wParam);
    // Preset to the old margin, so a setting that cannot be read looks like no step at all and
    // skips both the check and the undoing.
    INT stepped = previous;
    ReadNumber(context, item, &stepped);
    INT check = 1;
    if (stepped != previous) {
        MarginSet set = RowSet(*current);
        check = ui_CheckPaperMarginValue(context, &set, current->paperId, edge, stepped, UI_FIT_MARGIN_EDIT);
    }
    // With a margin of 50 stepped to 51 and a check of -1, the setting goes back to 50, the
    // up-down to its noted position and the edit to 50. Any result other than 1 undoes the step,
    // but only -1 brings up the message.
    if (check != 1 && stepped != previous) {
        // A step the paper has no room for is undone: the setting, the up-down and the edit.
        WriteNumber(context, item, previous);
        pge_ReloadRowValues(context, row);
        pge_ReloadRowValues(context, editRow);
        SendMessageW(control, UDM_SETPOS32, 0, before);
        ctl_ShowEditValue(context, editRow, &kMarginEdit);
        if (check == -1)
            ShowWarning(page, PAP_STR_NOT_ON_PAPER, nullptr);
    }
    ctl_SetEditStepping(page, editRow->controlId, 0);
    ctl_NoteShownEditText(page, (INT)editRow->controlId);
    INT stored = previous;
    // Runs after a step and after its undoing alike, so the table ends up with whatever the
    // setting holds.
    if (ReadNumber(context, item, &stored))
        current->margins[edge] = stored;
    return 0;
}

INT pap_MarginIconId(MessageContext *context, WORD item, INT controlId, INT *iconId)
{
    (void)item;
    INT orientation = 0;
    // The answer is 0 when an icon was found and 1 when not; in the second case the caller's icon
    // id is untouched.
    if (!iconId || !ReadNumber(context, ITEM_DM_ORIENTATION, &orientation) || (orientation != 1 && orientation != 2))
        return 1;
    struct Icons {
        INT controlId;
        INT portrait, landscape;
    };
    // Each picture has a portrait and a landscape icon: control 1662 gives 882 for orientation 1
    // and 881 for orientation 2.
    static const Icons kIcons[] = {{1661, 876, 900}, {1662, 882, 881}, {1663, 884, 883}, {1664, 880, 879}};
    for (const Icons &icons : kIcons)
        if (icons.controlId == controlId) {
            *iconId = orientation == 1 ? icons.portrait : icons.landscape;
            return 0;
        }
    return 1;
}

INT_PTR pap_MarginIconHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    (void)kindData;
    // pap_MarginIconId goes along as the callback that chooses the picture, so the same handler
    // serves all four icon rows.
    return ctl_IconItemHandler(context, message, wParam, lParam, row, pap_MarginIconId);
}

INT_PTR pap_MarginDefaultsHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData)
{
    // The button's default action on the settings comes first; the table is then brought to the
    // default margins and the page redrawn from it.
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    HWND page = pge_GetContextWindow(context);
    MarginWork *work = pap_GetMarginWork(page);
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || !work)
        return answer;
    // Nothing stored is touched yet. The mark only tells pap_StorePaperMargins, on OK, to clear
    // the level when margin mode is off or to replace it with this table when it is on.
    work->reset = 1;
    // Every paper gets the same default set, which was loaded in the edge order of this work
    // record and so can be copied index by index.
    for (INT i = 0; i < work->rowCount; ++i)
        for (INT e = 0; e < 4; ++e)
            work->rows[i].margins[e] = work->defaults.edges[e];
    WORD changed[] = {ITEM_MARGIN_FIRST, ITEM_MARGIN_FIRST + 1, ITEM_MARGIN_FIRST + 2, ITEM_MARGIN_LAST, 0};
    // The zero-ended list names the four margins, so the refresh covers each edge whose row has
    // just been overwritten.
    pge_RefreshPage(context, changed);
    return answer;
}
