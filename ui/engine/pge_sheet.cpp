// The fields of the SheetState that the engine owns: port name, model options,
// units, help path, flags, titles, tooltips and tip text, the records of later
// pages it holds, and the snapshots of picture controls.
#include "engine/pge.h"

#include "uut.h"
#include "utl_text.h"

#include <winspool.h>

#include <cstring>

// Model option that makes the sheet follow the user locale's measurement system.
#define PGE_OPTION_LOCALE_UNITS 0x800000u

ModelSession *pge_GetWindowModelData(HWND window)
{
    SheetState *sheet = pge_GetSheetState(window);
    return sheet ? sheet->model : nullptr;
}

// 1 when a name is already held; else a copy of PRINTER_INFO_2's port name is
// kept when it can be read, and the answer is 0 either way.
INT pge_LoadPortName(SheetState *sheet)
{
    if (!sheet)
        return 0;
    if (sheet->portName)
        return 1;
    LPBYTE info = utl_GetPrinterAlloc(sheet->printer, 2);
    if (!info)
        return 0;
    const WCHAR *port = reinterpret_cast<PRINTER_INFO_2W *>(info)->pPortName;
    if (port) {
        SIZE_T bytes = (lstrlenW(port) + 1) * sizeof(WCHAR);
        sheet->portName = static_cast<WCHAR *>(GlobalAlloc(GPTR, bytes));
        if (sheet->portName)
            memcpy(sheet->portName, port, bytes);
    }
    GlobalFree(info);
    return 0;
}

INT pge_FreePortName(SheetState *sheet)
{
    if (!sheet)
        return 0;
    pge_FreeMemory(sheet->portName);
    sheet->portName = nullptr;
    return 1;
}

// The capability words of the sheet's main model file.
INT pge_LoadModelOptions(SheetState *sheet)
{
    if (!sheet || !sheet->model || !sheet->model->mainFile)
        return 0;
    CapabilitySet options = {};
    if (!ddd_GetCapabilityBits(sheet->model->mainFile, &options))
        return 0;
    sheet->modelOptions = options;
    return 1;
}

INT pge_GetModelOptions(const SheetState *sheet, CapabilitySet *options)
{
    if (!sheet || !options)
        return 0;
    *options = sheet->modelOptions;
    return 1;
}

// With the model's locale-unit option and a readable LOCALE_IMEASURE the locale
// unit is its digit (0 metric, 1 U.S.), else millimetres.
INT pge_LoadMeasureSystem(SheetState *sheet)
{
    if (!sheet)
        return 0;
    sheet->localeUnit = PGE_UNIT_MM;
    WCHAR measure[4] = {};
    if (uut_HasModelOption(sheet, PGE_OPTION_LOCALE_UNITS) &&
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) > 0 && measure[0] == TEXT('1'))
        sheet->localeUnit = PGE_UNIT_INCH;
    return 1;
}

WORD pge_GetMeasureSystem(const SheetState *sheet)
{
    return sheet ? sheet->displayUnit : PGE_UNIT_MM;
}

INT pge_SetUnit(SheetState *sheet, WORD unit)
{
    if (!sheet)
        return 0;
    sheet->displayUnit = unit;
    return 1;
}

INT pge_ResetUnit(SheetState *sheet)
{
    if (!sheet)
        return 0;
    sheet->displayUnit = sheet->localeUnit;
    return 1;
}

INT pge_SetEditedFlag(SheetState *sheet, INT edited)
{
    if (!sheet)
        return 0;
    sheet->edited = edited;
    return 1;
}

// A path that does not fit the field with its terminator leaves it empty, so
// that no help is asked for under a cut name.
INT pge_LoadHelpPath(SheetState *sheet, const WCHAR *path)
{
    if (!sheet)
        return 0;
    sheet->helpPath[0] = 0;
    if (!path)
        return 0;
    INT length = lstrlenW(path);
    if (length >= PGE_HELP_PATH_CHARS)
        return 0;
    memcpy(sheet->helpPath, path, (length + 1) * sizeof(WCHAR));
    return 1;
}

const WCHAR *pge_GetHelpPath(const SheetState *sheet)
{
    return sheet ? sheet->helpPath : nullptr;
}

INT pge_GetApplyDone(const SheetState *sheet)
{
    return sheet ? sheet->applyDone : 0;
}

INT pge_SetApplyDone(SheetState *sheet, INT done)
{
    if (!sheet)
        return 0;
    sheet->applyDone = done;
    return 1;
}

INT pge_SetFavorites(SheetState *sheet, FavoritesState *favorites)
{
    if (!sheet)
        return 0;
    sheet->favorites = favorites;
    return 1;
}

FavoritesState *pge_GetFavorites(const SheetState *sheet)
{
    return sheet ? sheet->favorites : nullptr;
}

FavoritesState *pge_GetWindowFavorites(HWND window)
{
    return pge_GetFavorites(pge_GetSheetState(window));
}

INT pge_GetCurrentPage(const SheetState *sheet)
{
    return sheet ? sheet->currentPage : -1;
}

INT pge_SetCurrentPage(SheetState *sheet, INT page)
{
    if (!sheet)
        return 0;
    sheet->currentPage = page;
    return 1;
}

PrinterTipRecord *pge_GetPictureTips(const SheetState *sheet)
{
    return sheet ? sheet->pictureTips : nullptr;
}

INT pge_SetPictureTips(SheetState *sheet, PrinterTipRecord *tips)
{
    if (!sheet)
        return 0;
    sheet->pictureTips = tips;
    return 1;
}

WORD pge_GetTitleId(const SheetState *sheet)
{
    return sheet ? sheet->titleId : 0;
}

INT pge_SetTitleId(SheetState *sheet, WORD id)
{
    if (!sheet)
        return 0;
    sheet->titleId = id;
    return 1;
}

WORD pge_GetPendingTitle(const SheetState *sheet)
{
    return sheet ? sheet->pendingTitle : 0;
}

INT pge_SetPendingTitle(SheetState *sheet, WORD item)
{
    if (!sheet)
        return 0;
    sheet->pendingTitle = item;
    return 1;
}

// count slots and a terminating null; an array already held is freed first.
INT pge_AllocTitleStrings(SheetState *sheet, INT count)
{
    if (!sheet || count < 0)
        return 0;
    pge_FreeTitleStrings(sheet);
    sheet->titleStrings = static_cast<WCHAR **>(GlobalAlloc(GPTR, (count + 1) * sizeof(WCHAR *)));
    return sheet->titleStrings ? 1 : 0;
}

INT pge_FreeTitleStrings(SheetState *sheet)
{
    if (!sheet || !sheet->titleStrings)
        return 1;
    for (WCHAR **title = sheet->titleStrings; *title; title++)
        pge_FreeMemory(*title);
    GlobalFree(sheet->titleStrings);
    sheet->titleStrings = nullptr;
    return 1;
}

HWND pge_GetTooltipWindow(const SheetState *sheet, WORD handlerKind)
{
    if (!sheet)
        return nullptr;
    return handlerKind == PGE_HANDLER_PAGE ? sheet->pageTooltip : sheet->dialogTooltip;
}

INT pge_SetTooltipWindow(SheetState *sheet, WORD handlerKind, HWND tooltip)
{
    if (!sheet)
        return 0;
    (handlerKind == PGE_HANDLER_PAGE ? sheet->pageTooltip : sheet->dialogTooltip) = tooltip;
    return 1;
}

WCHAR *pge_GetTipText(SheetState *sheet)
{
    return sheet ? sheet->tipText : nullptr;
}

// The tooltip takes the text in its ANSI form, so the limit counts bytes there.
INT pge_SetTipText(SheetState *sheet, const WCHAR *text)
{
    if (!sheet || !text)
        return 0;
    INT length = lstrlenW(text);
    // A text whose ANSI form is short but whose UTF-16 form would not fit the buffer is refused too.
    if (uut_AnsiByteLength(text) >= PGE_TIP_TEXT_CHARS || length >= PGE_TIP_TEXT_CHARS)
        return 0;
    memcpy(sheet->tipText, text, (length + 1) * sizeof(WCHAR));
    return 1;
}

SummaryIconRecord *pge_GetSummaryIcons(const SheetState *sheet)
{
    return sheet ? sheet->summaryIcons : nullptr;
}

INT pge_SetSummaryIcons(SheetState *sheet, SummaryIconRecord *icons)
{
    if (!sheet)
        return 0;
    sheet->summaryIcons = icons;
    return 1;
}

// ---- snapshots ----

// Appended at the end of the chain of the parent's sheet.
INT pge_AddControlSnapshot(HWND control, HDC memoryDc, HBITMAP bitmap, INT refreshPending, INT refreshed)
{
    SheetState *sheet = pge_GetSheetState(GetParent(control));
    if (!sheet)
        return 0;
    ControlSnapshot *node = static_cast<ControlSnapshot *>(GlobalAlloc(GPTR, sizeof(ControlSnapshot)));
    if (!node)
        return 0;
    node->controlId = GetDlgCtrlID(control);
    node->memoryDc = memoryDc;
    node->bitmap = bitmap;
    node->refreshPending = refreshPending;
    node->refreshed = refreshed;
    ControlSnapshot **link = &sheet->snapshots;
    while (*link)
        link = &(*link)->next;
    *link = node;
    return 1;
}

ControlSnapshot *pge_FindControlSnapshot(HWND control)
{
    SheetState *sheet = pge_GetSheetState(GetParent(control));
    if (!sheet)
        return nullptr;
    INT id = GetDlgCtrlID(control);
    for (ControlSnapshot *node = sheet->snapshots; node; node = node->next)
        if (node->controlId == id)
            return node;
    return nullptr;
}

namespace {

// The DC goes first so that the bitmap is no longer selected when it is deleted.
void FreeSnapshot(ControlSnapshot *node)
{
    if (node->memoryDc)
        DeleteDC(node->memoryDc);
    if (node->bitmap)
        DeleteObject(node->bitmap);
    GlobalFree(node);
}

} // namespace

INT pge_RemoveControlSnapshot(SheetState *sheet, INT controlId)
{
    if (!sheet)
        return 0;
    for (ControlSnapshot **link = &sheet->snapshots; *link; link = &(*link)->next) {
        ControlSnapshot *node = *link;
        if (node->controlId == controlId) {
            *link = node->next;
            FreeSnapshot(node);
            return 1;
        }
    }
    return 0;
}

INT pge_FreeSnapshotChain(SheetState *sheet)
{
    if (!sheet)
        return 0;
    while (ControlSnapshot *node = sheet->snapshots) {
        sheet->snapshots = node->next;
        FreeSnapshot(node);
    }
    return 1;
}
