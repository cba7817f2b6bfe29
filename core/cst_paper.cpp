// Constraint engine, paper and stamp checks: a paper's size and printable area,
// the poster fit of the scaled page on its tiles, and the settings a poster or
// stamp layout change clears from the stamp in use.
#include "cst.h"

#include "utl.h"

#include <cstring>

namespace {

// One item's value widened to 32 bits: the proposed one when the change names it
// and carries a value, else the stored one. False when it cannot be read.
bool ItemValue(ConstraintContext *context, const FeatureChange *change, WORD item, INT *out)
{
    if (change && change->item == item && change->value) {
        if (change->type == ITEM_TYPE_DWORD || change->type == ITEM_TYPE_FLAG)
            std::memcpy(out, change->value, 4);
        else
            *out = itm_GetIntFromValue(change->type, change->value);
        return true;
    }
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    slot.raw = 0;
    if (itm_GetValue(item, context->document, context->device, &type, &size, &slot) != ITM_STATUS_OK)
        return false;
    if (type == ITEM_TYPE_DWORD || type == ITEM_TYPE_FLAG)
        std::memcpy(out, slot.bytes, 4);
    else
        *out = itm_GetIntFromValue(type, slot.bytes);
    return true;
}

// True when the context holds a session and both settings blocks.
bool ContextComplete(const ConstraintContext *context)
{
    return context && context->session && context->document && context->device;
}

// The model's paper record of a paper id (ddd_ReleaseRecord); null when missing.
const PaperRecord *FetchPaper(ConstraintContext *context, WORD paper)
{
    ModelSession *s = context->session;
    void *record = nullptr;
    if (ddd_FetchRecord(DDD_FULL, s->mainFile, s->linkedFile, DDD_T_PAPER, paper, 0, &record) != DDD_OK)
        return nullptr;
    return static_cast<const PaperRecord *>(record);
}

// The value held between low and high (high first, so a wrong range gives low).
WORD Clamp(INT v, WORD low, WORD high)
{
    if (v > high)
        v = high;
    if (v < low)
        v = low;
    return static_cast<WORD>(v < 0 ? 0 : v);
}

// A new empty string behind its own pointer slot, as a STRING entry's value.
void *NewEmptyStringSlot()
{
    BYTE *block = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(void *) + sizeof(WCHAR)));
    if (!block)
        return nullptr;
    void *text = block + sizeof(void *);
    std::memcpy(block, &text, sizeof(void *));
    return block;
}

// A new line "\n\t%s : %s" of two texts; null when memory is short.
WCHAR *NewLine(const WCHAR *first, const WCHAR *second)
{
    WCHAR *line = static_cast<WCHAR *>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, CST_STAMP_LINE_CHARS * sizeof(WCHAR)));
    if (line)
        wsprintfW(line, TEXT("\n\t%s : %s"), first, second);
    return line;
}

} // namespace

// A paper's size in 0.1 mm: a user paper's width and height items, else the
// first size pair of its paper record.
INT cst_GetPaperSize(ConstraintContext *context, WORD paper, SizePair *size)
{
    if (!ContextComplete(context) || !size)
        return 0;
    if (itm_IsCustomPaperCode(paper)) {
        SHORT slot = itm_CustomPaperIndex(paper);
        INT w = 0, h = 0;
        if (slot < 0 || !ItemValue(context, nullptr, static_cast<WORD>(ITEM_USER_PAPER_WIDTH + slot), &w) ||
            !ItemValue(context, nullptr, static_cast<WORD>(ITEM_USER_PAPER_HEIGHT + slot), &h))
            return 0;
        size->cx = static_cast<WORD>(w);
        size->cy = static_cast<WORD>(h);
        return 1;
    }
    const PaperRecord *p = FetchPaper(context, paper);
    if (!p)
        return 0;
    *size = p->size;
    ddd_ReleaseRecord(const_cast<PaperRecord *>(p));
    return 1;
}

// A paper's printable area in 0.1 mm: a user paper's size less the record's
// margins, kept within its smallest and largest printable size; another paper's
// printable size pair. 0 when the paper or its record is missing.
INT cst_GetPrintableArea(ConstraintContext *context, WORD paper, SizePair *area)
{
    if (!ContextComplete(context) || !area)
        return 0;
    SizePair size = {0, 0};
    if (itm_IsCustomPaperCode(paper) && !cst_GetPaperSize(context, paper, &size))
        return 0;
    const PaperRecord *p = FetchPaper(context, paper);
    if (!p)
        return 0;
    if (itm_IsCustomPaperCode(paper)) {
        INT w = static_cast<INT>(size.cx) - p->marginLeftTop.cx - p->marginRightBottom.cx;
        INT h = static_cast<INT>(size.cy) - p->marginLeftTop.cy - p->marginRightBottom.cy;
        area->cx = Clamp(w, p->minPrintable.cx, p->maxPrintable.cx);
        area->cy = Clamp(h, p->minPrintable.cy, p->maxPrintable.cy);
    } else {
        *area = p->minPrintable;
    }
    ddd_ReleaseRecord(const_cast<PaperRecord *>(p));
    return 1;
}

// Whether the scaled page fits the poster tiles: 0 fits or no poster layout,
// 13 the page is larger than the tiles, 14 a whole row and column stay empty, 1 error.
WORD cst_CheckPosterPaper(ConstraintContext *context, const FeatureChange *change, WORD **involved)
{
    if (involved)
        *involved = nullptr;
    if (!ContextComplete(context) || !change)
        return CST_FAILED;
    INT tiles = 0, layout = 0, poster = 0;
    if (!ItemValue(context, change, ITEM_POSTER_TILES, &tiles) ||
        !ItemValue(context, change, ITEM_LAYOUT_KIND, &layout) ||
        !ItemValue(context, nullptr, ITEM_SCALING_ON, &poster))
        return CST_FAILED;
    if (layout != 1 || poster == 0)
        return CST_OK;
    INT paper = 0, output = 0, scale = 0;
    if (!ItemValue(context, change, ITEM_DM_PAPER_SIZE, &paper) ||
        !ItemValue(context, change, ITEM_OUTPUT_PAPER, &output) || !ItemValue(context, nullptr, ITEM_SCALING, &scale))
        return CST_FAILED;
    if (output == PAPER_CODE_SAME_AS_PAPER)
        output = paper;
    SizePair page = {0, 0}, sheet = {0, 0};
    if (!cst_GetPrintableArea(context, static_cast<WORD>(paper), &page) ||
        !cst_GetPrintableArea(context, static_cast<WORD>(output), &sheet))
        return CST_FAILED;
    LONGLONG across = (tiles >> 8) & 0xFF, down = tiles & 0xFF;
    LONGLONG x = static_cast<LONGLONG>(sheet.cx) * 100 * across - static_cast<LONGLONG>(page.cx) * scale;
    LONGLONG y = static_cast<LONGLONG>(sheet.cy) * 100 * down - static_cast<LONGLONG>(page.cy) * scale;
    WORD code = 0;
    if (x < 0 || y < 0)
        code = 13;
    else if (x >= 100LL * sheet.cx && y >= 100LL * sheet.cy)
        code = 14;
    if (!code || !involved)
        return code;
    static const WORD kItems[5] = {ITEM_DM_PAPER_SIZE, ITEM_OUTPUT_PAPER, ITEM_POSTER_TILES, ITEM_SCALING_ON,
                                   ITEM_SCALING};
    WORD *list = static_cast<WORD *>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 6 * sizeof(WORD)));
    if (!list)
        return CST_NOMEM;
    WORD n = 0;
    for (WORD id : kItems)
        if (id != change->item)
            list[n++] = id;
    *involved = list;
    return code;
}

// The lines and entries that clear the stamp in use when the poster tiles or the
// poster layout are chosen: 0 (filled when a stamp name is set), 1, 2.
WORD cst_CheckStampLayout(HANDLE printer, ConstraintContext *context, const FeatureChange *change,
                          StampClearBlock *block)
{
    (void)printer;
    if (!ContextComplete(context) || !change || !block)
        return CST_FAILED;
    std::memset(block, 0, sizeof(*block));
    if (change->item != ITEM_POSTER_TILES && change->item != ITEM_LAYOUT_KIND)
        return CST_FAILED;
    if (change->item == ITEM_LAYOUT_KIND) {
        INT layout = 0;
        if (!ItemValue(context, change, ITEM_LAYOUT_KIND, &layout))
            return CST_FAILED;
        if (layout != 1)
            return CST_OK;
    }
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    slot.raw = 0;
    if (itm_GetValue(ITEM_STAMP_NAME, context->document, context->device, &type, &size, &slot) != ITM_STATUS_OK)
        return CST_FAILED;
    const WCHAR *name = static_cast<const WCHAR *>(slot.pointer);
    if (!name || !name[0])
        return CST_OK;
    WCHAR stamp[CST_STAMP_TEXT_CHARS] = {0};
    WCHAR cleared[CST_STAMP_TEXT_CHARS] = {0};
    WCHAR shownName[CST_STAMP_TEXT_CHARS] = {0};
    utl_LoadResourceString(302, stamp, CST_STAMP_TEXT_CHARS);
    utl_LoadResourceString(426, cleared, CST_STAMP_TEXT_CHARS);
    lstrcpynW(shownName, name, CST_STAMP_TEXT_CHARS);
    block->line1 = NewLine(stamp, shownName);
    block->line2 = NewLine(stamp, cleared);
    block->entries = static_cast<ValueEntry *>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 2 * sizeof(ValueEntry)));
    if (block->entries) {
        static const WORD kCleared[2] = {ITEM_STAMP_NAME, ITEM_STAMP_TEXT};
        for (WORD i = 0; i < 2; i++) {
            block->entries[i].item = kCleared[i];
            block->entries[i].type = ITEM_TYPE_STRING;
            block->entries[i].value = NewEmptyStringSlot();
            if (block->entries[i].value)
                block->count = static_cast<WORD>(i + 1);
        }
    }
    if (!block->line1 || !block->line2 || !block->entries || block->count != 2) {
        cst_FreeStampClear(block);
        return CST_NOMEM;
    }
    return CST_OK;
}

// Frees the lines, each entry's value and the entries of a stamp-clear block.
void cst_FreeStampClear(StampClearBlock *block)
{
    if (!block)
        return;
    if (block->line1)
        GlobalFree(block->line1);
    if (block->line2)
        GlobalFree(block->line2);
    if (block->entries) {
        for (WORD i = 0; i < 2; i++)
            if (block->entries[i].value)
                GlobalFree(block->entries[i].value);
        GlobalFree(block->entries);
    }
    std::memset(block, 0, sizeof(*block));
}
