// Printable sizes of papers and the zoom from the document's paper to the
// paper it is printed on, as the summary line shows it.
#include "controls/ctl_helpers.h"

#include "ddd.h"
#include "engine/pge.h"
#include "itm.h"
#include "itm_behav.h"

namespace {

// The paper record of a paper code (ddd_ReleaseRecord), or null.
void *LoadPaper(ModelSession *model, WORD paper)
{
    void *record = nullptr;
    // The record is handed to the release call even after a failed load, so that anything stored
    // by then is given back. On success the caller owns it.
    if (ddd_LoadRecord(DDD_BRIEF, model->mainFile, model->linkedFile, DDD_T_PAPER, paper, 0, &record) != DDD_OK) {
        ddd_ReleaseRecord(record);
        return nullptr;
    }
    return record;
}

// (a x 1000 / b + 5) / 10 with truncating divisions; b is not 0.
INT Percent(INT a, INT b)
{
    // The first division yields tenths of a percent and the 5 rounds them: 2000 to 3000 gives 666,
    // then 671, then 67. The product needs 64 bits, since a poster of up to 255 tiles times 1000
    // can pass 32.
    return (INT)(((LONGLONG)a * 1000 / b + 5) / 10);
}

}  // namespace

// The number an item holds, widened to 32 bits; FALSE when it cannot be read.
BOOL ctl_ReadItemNumber(DocumentSettings *document, DeviceSettings *device, WORD item, INT *value, WORD *type)
{
    WORD t = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    if (itm_GetValue(item, document, device, &t, &size, &slot) != ITM_STATUS_OK)
        return FALSE;
    // Text and fonts hold no number; value and type stay untouched here, as after a failed read.
    if (t == ITEM_TYPE_STRING || t == ITEM_TYPE_LOGFONT)
        return FALSE;
    *value = itm_ReadIntValue(t, slot.bytes);
    if (type)
        *type = t;
    return TRUE;
}

// An ordinary paper takes its size straight from the record; a custom one is worked out from its
// width and height items. Returns 1 with both sizes written, or 0 with both untouched.
DWORD ctl_GetPrintableSize(DocumentSettings *document, DeviceSettings *device, const void *paperRecord,
                           WORD paperCode, WORD paperType, WORD *width, WORD *height)
{
    if (!paperRecord || !width || !height)
        return 0;
    SizePair smallest = {}, largest = {};
    BOOL hasSmallest = ddd_GetPaperMinPrintable(paperRecord, &smallest) == DDD_OK;
    if (!itm_IsCustomPaperCode(paperCode)) {
        if (!hasSmallest)
            return 0;
        *width = smallest.cx;
        *height = smallest.cy;
        return 1;
    }
    ValueSlot code = {};
    itm_PutValue(paperType, &code, &paperCode);
    WORD widthItem = 0, heightItem = 0, nameItem = 0;
    if (!itm_GetCustomPaperItems(&code, paperType, &widthItem, &heightItem, &nameItem, nullptr))
        return 0;
    INT w = 0, h = 0;
    if (!ctl_ReadItemNumber(document, device, widthItem, &w) || !ctl_ReadItemNumber(document, device, heightItem, &h))
        return 0;
    SizePair leftTop = {}, rightBottom = {};
    if (ddd_GetPaperMargins(paperRecord, &leftTop, &rightBottom) == DDD_OK) {
        // A width of 2100 with side margins of 50 each leaves 2000. Unreadable margins let the
        // full size go on to the limits below.
        w -= leftTop.cx + rightBottom.cx;
        h -= leftTop.cy + rightBottom.cy;
    }
    if (ddd_GetPaperMaxPrintable(paperRecord, &largest) == DDD_OK) {
        w = w > largest.cx ? largest.cx : w;
        h = h > largest.cy ? largest.cy : h;
    }
    // The lower limit comes last and so wins over a smaller upper one. Without it the size can be
    // negative, and is raised to 0 before the cast, which would turn -10 into 65526.
    if (hasSmallest) {
        w = w < smallest.cx ? smallest.cx : w;
        h = h < smallest.cy ? smallest.cy : h;
    }
    *width = (WORD)(w < 0 ? 0 : w);
    *height = (WORD)(h < 0 ? 0 : h);
    return 1;
}

// Keeps the smaller of the two percentages, across and down, so that both directions fit. percent
// is written only when 1 is returned.
DWORD ctl_ComputeZoomPercent(ModelSession *model, DocumentSettings *document, DeviceSettings *device,
                             WORD sourcePaper, WORD outputPaper, WORD paperType, INT *percent)
{
    if (!model || !percent)
        return 0;
    INT edgeToEdge = 0, edge = 0, marginOn = 0, margin = 0, layout = 0, tiles = 0;
    // These reads come before the records are loaded, so this return has nothing to release. The
    // margin and the tiles are read only where they count.
    if (!ctl_ReadItemNumber(document, device, ITEM_EDGE_TO_EDGE, &edgeToEdge) ||
        !ctl_ReadItemNumber(document, device, ITEM_BINDING_EDGE, &edge) ||
        !ctl_ReadItemNumber(document, device, ITEM_SCALING_SHRINKS_GUTTER, &marginOn) ||
        (marginOn && !ctl_ReadItemNumber(document, device, ITEM_BINDING_MARGIN, &margin)) ||
        !ctl_ReadItemNumber(document, device, ITEM_LAYOUT_KIND, &layout) ||
        (layout == 1 && !ctl_ReadItemNumber(document, device, ITEM_POSTER_TILES, &tiles)))
        return 0;

    void *source = LoadPaper(model, sourcePaper);
    void *output = LoadPaper(model, outputPaper);
    DWORD done = 0;
    WORD w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    SizePair full = {}, sourceFull = {}, leftTop = {}, rightBottom = {};
    if (source && output && ctl_GetPrintableSize(document, device, source, sourcePaper, paperType, &w1, &h1) &&
        ctl_GetPrintableSize(document, device, output, outputPaper, paperType, &w2, &h2) &&
        ddd_GetPaperSize(output, &full) == DDD_OK) {
        done = 1;
        // Edge to edge compares whole papers and leaves the four margins at 0, so below a binding
        // margin above 0 is taken off in full.
        if (edgeToEdge == 1) {
            if (ddd_GetPaperSize(source, &sourceFull) != DDD_OK) {
                done = 0;
            } else {
                w1 = sourceFull.cx;
                h1 = sourceFull.cy;
                w2 = full.cx;
                h2 = full.cy;
            }
        } else if (ddd_GetPaperMargins(output, &leftTop, &rightBottom) != DDD_OK) {
            leftTop = SizePair{};
            rightBottom = SizePair{};
        }
    }
    if (done) {
        INT W = full.cx, H = full.cy;
        INT left = leftTop.cx, top = leftTop.cy, right = rightBottom.cx, bottom = rightBottom.cy;
        INT wide = w2, high = h2;
        // The binding margin counts only where it exceeds the paper's own margin on that side, and
        // replaces it. With W 2100, both side margins 50, edge 1 and margin 150, wide becomes 2100
        // - 50 - 150 = 1900.
        if (marginOn && edge != 0) {
            if ((edge == 1 || edge == 3) && left < margin)
                wide = W - right - margin;
            else if ((edge == 2 || edge == 7) && right < margin)
                wide = W - left - margin;
            else if ((edge == 4 || edge == 8) && top < margin)
                high = H - bottom - margin;
            else if ((edge == 5 || edge == 6) && bottom < margin)
                high = H - top - margin;
        }
        // The tile grid as the poster is printed: columns in the high byte, rows in the low byte.
        if (layout == 1) {
            // A tiles value of 0x0203 doubles the width and triples the height.
            wide *= (tiles >> 8) & 0xFF;
            high *= tiles & 0xFF;
        }
        // A paper record of no printable size (a damaged model) gives no zoom, never a division by 0.
        if (w1 == 0 || h1 == 0) {
            done = 0;
        } else {
            INT across = Percent(wide, w1), down = Percent(high, h1);
            *percent = across < down ? across : down;
        }
    }
    ddd_ReleaseRecord(source);
    ddd_ReleaseRecord(output);
    return done;
}

DWORD ctl_GetZoomPercent(MessageContext *context, INT *percent)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!percent || !pge_GetSettingsPair(context, &document, &device))
        return 0;
    INT scalingOn = 0, paper = 0, output = 0;
    WORD outputType = ITEM_TYPE_WORD;
    // The three items must be readable even when the fixed scale below makes the papers
    // irrelevant.
    if (!ctl_ReadItemNumber(document, device, ITEM_SCALING_ON, &scalingOn) ||
        !ctl_ReadItemNumber(document, device, ITEM_DM_PAPER_SIZE, &paper) ||
        !ctl_ReadItemNumber(document, device, ITEM_OUTPUT_PAPER, &output, &outputType))
        return 0;
    if (scalingOn != 0) {
        INT scale = 0;
        if (!ctl_ReadItemNumber(document, device, ITEM_SCALING, &scale))
            return 0;
        *percent = scale;
        return 1;
    }
    // Caught before the computation, which would look this code up as a paper record.
    if (output == PAPER_CODE_SAME_AS_PAPER) {
        *percent = 100;
        return 1;
    }
    // The output item's type serves for both paper codes when a custom paper is looked up.
    return ctl_ComputeZoomPercent(pge_GetModelData(context), document, device, (WORD)paper, (WORD)output,
                                  outputType, percent);
}
