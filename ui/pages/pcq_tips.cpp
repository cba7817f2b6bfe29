// The printer-picture tooltips record of a sheet: one tool for each paper
// source the model has, in the page tooltip window of the sheet.
#include "pages/pcq.h"

#include "engine/pge.h"
#include "engine/pge_sheets.h"

#include "ddd.h"
#include "ddd_session.h"

#include <commctrl.h>

#include <cstddef>

const PrinterTipRow PrinterTipTable[] = {
    {1, 0x1, 4609, 4609, 12},          {3, 0x2, 4610, 4610, 268},         {2, 0x4, 4611, 4611, 524},
    {257, 0x8, 4612, 4612, 780},       {272, 0x2000, 4621, 4621, 1036},   {271, 0x1000, 4622, 4622, 1292},
    {261, 0x10, 4614, 4614, 1548},     {262, 0x20, 4615, 4615, 1804},     {11, 0x40, 4616, 4097, 2060},
    {265, 0x80, 4617, 4617, 2316},     {266, 0x100, 4618, 4618, 2572},    {267, 0x200, 4619, 4619, 2828},
    {4, 0x800, 4613, 4613, 3084},      {0, 0, 0, 0, 0},
};

static_assert(sizeof(PrinterTipRecord) == 3344, "the tooltips record keeps its size");
static_assert(offsetof(PrinterTipRecord, texts) == 12, "the first text slot follows the mask");

DWORD pcq_InstalledSourceBit(WORD sourceId)
{
    for (const PrinterTipRow *row = PrinterTipTable; row->trayKey; ++row)
        if (row->trayKey == sourceId)
            return row->sourceBit;
    return 0;
}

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

WCHAR *pcq_TipTextSlot(PrinterTipRecord *tips, const PrinterTipRow *row)
{
    if (!tips || !row || row->textOffset < offsetof(PrinterTipRecord, texts) ||
        row->textOffset + PCQ_TIP_TEXT_CHARS * sizeof(WCHAR) > sizeof(PrinterTipRecord))
        return nullptr;
    return reinterpret_cast<WCHAR *>(reinterpret_cast<BYTE *>(tips) + row->textOffset);
}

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
        if (!pge_AddTool(page, tips->tooltip, row->trayKey, TTF_SUBCLASS, TEXT("")))
            return 0;
    }
    return 1;
}

INT pcq_FreePrinterTips(SheetState *sheet)
{
    if (!sheet)
        return 1;
    if (sheet->pictureTips)
        GlobalFree(sheet->pictureTips);
    sheet->pictureTips = nullptr;
    return 1;
}
