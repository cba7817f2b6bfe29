// The series test at every image blit: which true-colour images are held in
// the image queue so that the colour engine examines them as one picture (an
// application that prints a photo in bands sends bands of one width, the last
// one shorter), and the image chain word that the blit's image conversion runs.
#include "clr.h"

#include "dmv.h"
#include "drw.h"
#include "itm_ids.h"
#include "trc.h"

namespace {

// The plain source-copy ROP3 of a blit of ROP kind 2.
constexpr INT kRopKindRop3 = 2;
constexpr DWORD kSourceCopy = 0xCC;

bool Read(WORD item, DocumentSettings *document, DeviceSettings *device, INT *out)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    if (dmv_GetAvailableValue(item, document, device, &type, &size, &value) != 0)
        return false;
    *out = itm_GetIntFromValue(type, value.bytes);
    return true;
}

bool IsCandidate(INT width, INT height, INT bitsPerPixel, INT ropKind, DWORD ropValue)
{
    // A side of 0 would read as "any" in the series record, so it never joins one.
    return (bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32) && ropKind == kRopKindRop3 &&
           ropValue == kSourceCopy && width > 0 && height > 0;
}

// Whether the image continues the series, freeing the side that differs.
bool Continues(ImageSeries *series, INT width, INT height, INT bitsPerPixel, INT seriesMode)
{
    if (series->mode != seriesMode || series->bitsPerPixel != bitsPerPixel)
        return false;
    if (series->width == 0 && series->height != 0)
        return height == series->height;
    if (series->height == 0 && series->width != 0)
        return width == series->width;
    if (series->width == 0 || (width != series->width && height != series->height))
        return false;
    if (width != series->width)
        series->width = 0;
    if (height != series->height)
        series->height = 0;
    return true;
}

}  // namespace

INT clr_SeriesTest(ImageQueue *queue, INT width, INT height, INT bitsPerPixel, INT ropKind, DWORD ropValue,
                   INT seriesMode)
{
    if (!queue)
        return TRC_ERROR(-1);
    ImageSeries *series = &queue->series;
    if (!IsCandidate(width, height, bitsPerPixel, ropKind, ropValue)) {
        *series = ImageSeries{};
        return CLR_SERIES_NOT_HELD;
    }
    if (Continues(series, width, height, bitsPerPixel, seriesMode))
        return CLR_SERIES_CONTINUES;
    series->mode = static_cast<SHORT>(seriesMode);
    series->bitsPerPixel = static_cast<SHORT>(bitsPerPixel);
    series->width = series->firstWidth = width;
    series->height = series->firstHeight = height;
    return CLR_SERIES_NEW;
}

INT clr_CheckImageIdentity(ColourContext *context, ImageQueue *queue, DeviceSettings *device, Pdev *pdev,
                           const void *sourceBits, INT width, INT height, INT bitsPerPixel, INT ropKind, DWORD ropValue,
                           INT seriesMode)
{
    (void)sourceBits;  // the engine decides by the image's shape, not its pixels
    if (!context || !queue || !pdev)
        return TRC_ERROR(-1);
    INT colourMode = 0, engineMode = 0;
    if (!Read(ITEM_COLOR_MODE, &pdev->settings, device, &colourMode) ||
        !Read(ITEM_COLOR_ENGINE_MODE, &pdev->settings, device, &engineMode))
        return TRC_ERROR(-1);
    context->engineMode = static_cast<BYTE>(engineMode);
    WORD chain = context->imageChain & CLR_CHAIN_HOLD;
    if (context->imageAdjust)
        chain |= CLR_CHAIN_ADJUST;
    if (context->monitor)
        chain |= CLR_CHAIN_MONITOR;
    if (context->imageProfile)
        chain |= CLR_CHAIN_PROFILE;
    context->imageChain = chain;
    bool flushFailed = false;
    if (context->engineMode != 0 && context->engineHandle != 0) {
        INT answer = clr_SeriesTest(queue, width, height, bitsPerPixel, ropKind, ropValue, seriesMode);
        if (answer == CLR_SERIES_NOT_HELD || answer == CLR_SERIES_NEW)
            flushFailed = drw_FlushImageQueue(pdev, 1) != 0;
        if (answer == CLR_SERIES_NOT_HELD)
            context->imageChain &= static_cast<WORD>(~CLR_CHAIN_HOLD);
        else if (answer == CLR_SERIES_NEW || answer == CLR_SERIES_CONTINUES)
            context->imageChain |= CLR_CHAIN_HOLD;
        else
            return TRC_ERROR(-1);
    } else if (context->imageChain & CLR_CHAIN_HOLD) {
        // The engine is no longer in use (its mode read 0): what it held goes out first.
        flushFailed = drw_FlushImageQueue(pdev, 1) != 0;
        context->imageChain &= static_cast<WORD>(~CLR_CHAIN_HOLD);
    }
    if (colourMode == 1)
        context->imageChain |= CLR_CHAIN_BLACK;
    if (flushFailed) {
        trc_Printf(TEXT("clr_CheckImageIdentity: the flush failed; the held images are lost"));
        return TRC_ERROR(-1);
    }
    return 0;
}
