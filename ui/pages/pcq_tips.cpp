// The printer-picture tooltips record of a sheet: one tool for each paper
// source the model has, in the page tooltip window of the sheet.
#include "pages/pcq.h"

#include "engine/pge.h"
#include "engine/pge_sheets.h"

#include "controls/ctl_helpers.h"

#include "ddd.h"
#include "ddd_session.h"
#include "utl.h"

#include <commctrl.h>

#include <cstddef>

// Gives each listed paper source that the model has a tooltip over its place in the printer
// picture. A row ties a tray key, also used as the tool's id, to a bit of the installed mask, two
// item ids and the byte offset of its text. pcq_EnsurePrinterTips must come first, as it builds
// the record and hands it to the sheet. pcq_AddPrinterTips then adds the tools without text, and
// pcq_UpdatePrinterTips sets their areas and texts from the current settings.
const PrinterTipRow PrinterTipTable[] = {
    {1, 0x1, 4609, 4609, 12},          {3, 0x2, 4610, 4610, 268},         {2, 0x4, 4611, 4611, 524},
    {257, 0x8, 4612, 4612, 780},       {272, 0x2000, 4621, 4621, 1036},   {271, 0x1000, 4622, 4622, 1292},
    {261, 0x10, 4614, 4614, 1548},     {262, 0x20, 4615, 4615, 1804},     {11, 0x40, 4616, 4097, 2060},
    {265, 0x80, 4617, 4617, 2316},     {266, 0x100, 4618, 4618, 2572},    {267, 0x200, 4619, 4619, 2828},
    {4, 0x800, 4613, 4613, 3084},      {0, 0, 0, 0, 0},
};

// The table gives the text places as plain byte offsets, 256 apart from 12 to 3084, so a changed
// record layout would send texts to the wrong bytes.
static_assert(sizeof(PrinterTipRecord) == 3344, "the tooltips record keeps its size");
static_assert(offsetof(PrinterTipRecord, texts) == 12, "the first text slot follows the mask");

// The row with tray key 0 ends the table. An id that is not listed gives 0, which adds nothing to
// the mask.
DWORD pcq_InstalledSourceBit(WORD sourceId)
{
    for (const PrinterTipRow *row = PrinterTipTable; row->trayKey; ++row)
        if (row->trayKey == sourceId)
            return row->sourceBit;
    return 0;
}

// Sources with the ids 1 and 257 give 0x1 | 0x8 = 0x9. One record that cannot be loaded fails the
// whole call and may leave a partial mask, so the mask counts only with the answer 1.
INT pcq_GetInstalledSources(ModelSession *model, DWORD *mask)
{
    if (!model || !model->mainFile || !mask)
        return 0;
    *mask = 0;
    const WORD count = ddd_GetRecordCount(model->mainFile, DDD_T_SOURCE_A);
    if (!count)
        return 0;
    for (WORD index = 1; index <= count; ++index) {
        void *record = nullptr;
        if (ddd_LoadRecordByIndex(DDD_BRIEF, model->mainFile, model->linkedFile, DDD_T_SOURCE_A, index, &record) !=
                DDD_OK ||
            !record)
            return 0;
        *mask |= pcq_InstalledSourceBit(static_cast<const ModelRecord *>(record)->id);
        ddd_ReleaseRecord(record);
    }
    return 1;
}

// An offset outside the text area gives null, so a wrong table row does not lead to a write beyond
// the record.
WCHAR *pcq_TipTextSlot(PrinterTipRecord *tips, const PrinterTipRow *row)
{
    if (!tips || !row || row->textOffset < offsetof(PrinterTipRecord, texts) ||
        row->textOffset + PCQ_TIP_TEXT_CHARS * sizeof(WCHAR) > sizeof(PrinterTipRecord))
        return nullptr;
    return reinterpret_cast<WCHAR *>(reinterpret_cast<BYTE *>(tips) + row->textOffset);
}

// May be called again: a sheet that already has its record keeps it and the answer is 1.
INT pcq_EnsurePrinterTips(HWND page)
{
    SheetState *sheet = pge_GetSheetState(page);
    if (!sheet)
        return 0;
    if (pge_GetPictureTips(sheet))
        return 1;
    auto *tips = static_cast<PrinterTipRecord *>(GlobalAlloc(GPTR, sizeof(PrinterTipRecord)));
    if (!tips)
        return 0;
    // Handing the record to the sheet is the last step, so if any step fails the record is still
    // this function's to free.
    if (!pcq_GetInstalledSources(pge_GetWindowModelData(page), &tips->installedSources) ||
        !(tips->tooltip = pge_GetTooltipWindow(sheet, 1)) || !pge_SetPictureTips(sheet, tips)) {
        GlobalFree(tips);
        return 0;
    }
    return 1;
}

INT pcq_AddPrinterTips(HWND page)
{
    PrinterTipRecord *tips = pge_GetPictureTips(pge_GetSheetState(page));
    if (!tips)
        return 0;
    for (const PrinterTipRow *row = PrinterTipTable; row->trayKey; ++row) {
        if (!(tips->installedSources & row->sourceBit))
            continue;
        // TTF_SUBCLASS lets the tooltip control pick up the mouse messages itself, so the page
        // need not relay them.
        if (!pge_AddTool(page, tips->tooltip, row->trayKey, TTF_SUBCLASS, TEXT("")))
            return 0;
    }
    return 1;
}

// Copies a text into out (chars characters with the end), cut to fit.
static void CopyTipText(WCHAR *out, INT chars, const WCHAR *text)
{
    // chars must be at least 1, since the end is written even when no character fits. A null text
    // gives an empty one.
    INT n = 0;
    while (text && text[n] && n < chars - 1) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
}

// A new copy (GlobalFree) of the text of the item's option of a number value, or null.
static WCHAR *NumberOptionName(ModelSession *model, WORD item, INT value)
{
    DWORD slot[2] = {static_cast<DWORD>(value), 0};
    WCHAR *name = nullptr;
    if (ddd_GetOptionName(model->mainFile, model->linkedFile, item, slot, &name) != DDD_OK)
        return nullptr;
    return name;
}

// The paper mode the tray's paper source lists for a paper; 0 when the source
// or the paper is not listed.
static INT SourcePaperMode(ModelSession *model, WORD trayKey, INT paper, WORD *mode)
{
    DWORD key[2] = {trayKey, 0};
    WORD type = 0;
    void *source = nullptr;
    if (ddd_FindOption(DDD_BRIEF, model->mainFile, model->linkedFile, DDD_ITEM_SOURCE_A, key, &type, &source) !=
            DDD_OK ||
        !source)
        return 0;
    INT found = 0;
    WORD id = 0;
    // Papers are numbered from 1, and the first number that fails ends the list.
    for (WORD n = 1; ddd_GetSourcePaper(source, n, &id) == DDD_OK; ++n) {
        if (id != paper)
            continue;
        found = ddd_GetSourcePaperMode(source, n, mode) == DDD_OK;
        break;
    }
    ddd_ReleaseRecord(source);
    return found;
}

// Joins the names of the current paper and orientation if the source takes them together.
// Otherwise, or when either name is missing, the text is the name of the paper item's first
// option.
INT pcq_MakeTrayTipText(MessageContext *context, HWND page, WORD trayKey, WORD paperItem, WORD orientItem,
                        WCHAR *text, INT chars)
{
    ModelSession *model = pge_GetWindowModelData(page);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    INT paper = 0, orient = 0;
    if (!model || !text || chars < 1 || !pge_GetSettingsPair(context, &document, &device) ||
        !ctl_ReadItemNumber(document, device, paperItem, &paper) ||
        !ctl_ReadItemNumber(document, device, orientItem, &orient))
        return 0;
    CapabilitySet options = {};
    pge_GetModelOptions(pge_GetSheetState(page), &options);
    // Models with this option bit feed the two orientations the other way round.
    const bool swapped = (options.words[0] & 0x80000000u) != 0;
    WORD mode = 0;
    bool matches = false;
    if (SourcePaperMode(model, trayKey, paper, &mode)) {
        // Modes 0 and 3 take either orientation. Mode 1 needs orientation 1, or 2 on a swapped
        // model, and mode 2 the opposite.
        if (mode == 0 || mode == 3)
            matches = true;
        else if (mode == 1)
            matches = orient == (swapped ? 2 : 1);
        else if (mode == 2)
            matches = orient == (swapped ? 1 : 2);
    }
    if (matches) {
        WCHAR *paperText = NumberOptionName(model, paperItem, paper);
        WCHAR *orientText = NumberOptionName(model, orientItem, orient);
        if (paperText && orientText) {
            CopyTipText(text, chars, paperText);
            INT length = lstrlenW(text);
            // The space overwrites the first text's end, and the second copy writes a new one.
            // With chars 10 and the names A4 and Portrait, length becomes 3, 7 places are left and
            // the result is A4 Portra.
            if (length > 0 && text[length - 1] != TEXT(' ') && length < chars - 1)
                text[length++] = TEXT(' ');
            CopyTipText(text + length, chars - length, orientText);
        }
        if (paperText)
            GlobalFree(paperText);
        if (orientText)
            GlobalFree(orientText);
        // Both blocks are freed by now; the pointers only tell whether two names were found and
        // must not be read through.
        if (paperText && orientText)
            return 1;
    }
    WCHAR *name = nullptr;
    void *value = nullptr;
    WORD type = 0;
    if (ddd_GetOptionValueByIndex(model->mainFile, model->linkedFile, paperItem, 1, &name, &value, &type) != DDD_OK)
        return 0;
    if (value)
        GlobalFree(value);
    if (!name)
        return 0;
    CopyTipText(text, chars, name);
    GlobalFree(name);
    return 1;
}

// The region of an item in the printer picture, from the size record its
// first option names; 0 when the model has none.
static INT TrayRegion(ModelSession *model, WORD regionItem, RECT *rect)
{
    WORD type = 0;
    void *option = nullptr;
    // A brief read skips an option's size record id: the region needs the full one.
    if (ddd_GetOptionByIndex(DDD_FULL, model->mainFile, model->linkedFile, regionItem, 1, &type, &option) !=
            DDD_OK ||
        !option)
        return 0;
    INT done = 0;
    if (type == DDD_T_DEVICE_OPTION || type == DDD_T_DOCUMENT_OPTION) {
        void *size = nullptr;
        if (ddd_LoadRecord(DDD_BRIEF, model->mainFile, model->linkedFile, DDD_T_SIZE,
                           static_cast<const OptionRecord *>(option)->sizeRecordId, 0, &size) == DDD_OK &&
            size) {
            // The first pair is the left and top, the second the right and bottom, not a width and
            // height.
            const auto *record = static_cast<const SizeRecord *>(size);
            *rect = {record->first.cx, record->first.cy, record->second.cx, record->second.cy};
            done = 1;
            ddd_ReleaseRecord(size);
        }
    }
    ddd_ReleaseRecord(option);
    return done;
}

// Stops with 0 at the first row that fails; the rows before it are then already updated, and those
// after it are not.
INT pcq_UpdatePrinterTips(MessageContext *context, HWND page)
{
    SheetState *sheet = pge_GetSheetState(page);
    PrinterTipRecord *tips = pge_GetPictureTips(sheet);
    ModelSession *model = pge_GetWindowModelData(page);
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!tips || !model || !pge_GetSettingsPair(context, &document, &device))
        return 0;
    RECT picture = {};
    HWND pictureControl = GetDlgItem(page, 1187);
    // GetWindowRect gives screen coordinates, while the tool areas are relative to the page.
    // Without the control, picture stays 0 and the regions are not moved.
    if (pictureControl && GetWindowRect(pictureControl, &picture))
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&picture), 2);
    for (const PrinterTipRow *row = PrinterTipTable; row->trayKey; ++row) {
        if (!(tips->installedSources & row->sourceBit))
            continue;
        INT shown = 0;
        if (!ctl_ReadItemNumber(document, device, row->shownItem, &shown))
            return 0;
        if (shown == 0) {
            // An empty area contains no mouse position, so the tip does not show, yet the tool
            // stays and can get an area again later.
            const RECT empty = {};
            pge_SetToolRect(page, tips->tooltip, row->trayKey, TTF_SUBCLASS, &empty);
            continue;
        }
        RECT region = {};
        if (!TrayRegion(model, row->regionItem, &region))
            return 0;
        // With the picture's left at 40, a region from 10 to 60 becomes 50 to 100 on the page.
        region.left += picture.left;
        region.right += picture.left;
        region.top += picture.top;
        region.bottom += picture.top;
        WCHAR *slot = pcq_TipTextSlot(tips, row);
        if (!slot)
            return 0;
        // This source gets the name of value 4 of item 265; no paper or orientation is read for
        // it.
        if (row->trayKey == 4) {
            WCHAR *name = NumberOptionName(model, 265, 4);
            if (!name)
                return 0;
            CopyTipText(slot, PCQ_TIP_TEXT_CHARS, name);
            GlobalFree(name);
        } else {
            // The ids come in the order pcq_BuildTrayValues uses, so the first two are the paper
            // and orientation items.
            WORD ids[5] = {};
            if (!utl_GetModeSettingIds(row->trayKey, ids) ||
                !pcq_MakeTrayTipText(context, page, row->trayKey, ids[0], ids[1], slot, PCQ_TIP_TEXT_CHARS))
                return 0;
        }
        pge_SetToolRect(page, tips->tooltip, row->trayKey, TTF_SUBCLASS, &region);
        pge_UpdateToolText(page, tips->tooltip, row->trayKey, TTF_SUBCLASS, slot);
    }
    return 1;
}

INT pcq_FreePrinterTips(SheetState *sheet)
{
    if (!sheet)
        return 1;
    if (sheet->pictureTips)
        GlobalFree(sheet->pictureTips);
    // With the pointer cleared, a second call finds nothing to free.
    sheet->pictureTips = nullptr;
    return 1;
}
