// The conversions of a job's colour context: text and graphics colours
// through the class's chain, and images (or their palettes) through the image
// chain word.
#include "clr.h"

#include "dmv.h"
#include "itm_ids.h"

#include <cstring>

namespace {

// Setting items for the grey treatment of text and of graphics; a value of 1 turns it on.
constexpr WORD kTextGrayTreatment = 1326;
constexpr WORD kGraphicsGrayTreatment = 1327;

// On failure out is left as it was, so callers must test the result before using the value.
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

}  // namespace

// Object class 0 is text and 1 is graphics. All three settings must be readable, otherwise the
// call is refused and out stays untouched.
INT clr_ConvertPixels(ColourContext *context, const DWORD *lastClass, DocumentSettings *document,
                      DeviceSettings *device, BOOL stampPass, const BYTE *pixels, BYTE *out, DWORD width, DWORD height,
                      INT objectClass, BOOL useClassification)
{
    if (!context || !pixels || !out || (objectClass != 0 && objectClass != 1))
        return CLR_BAD_ARGUMENT;
    INT colourMode = 0, gray = 0, black = 0;
    if (!Read(ITEM_COLOR_MODE, document, device, &colourMode) ||
        !Read(objectClass == 0 ? kTextGrayTreatment : kGraphicsGrayTreatment, document, device, &gray) ||
        !Read(ITEM_BLACK_PRINT, document, device, &black))
        return CLR_BAD_ARGUMENT;
    if (width > CLR_MAX_SIDE || height > CLR_MAX_SIDE)
        return CLR_TOO_LARGE;
    ChainDescriptor chain = {};
    chain.colourMode = colourMode;
    chain.grayTreatment = gray == 1;
    // A setting of 3 means black output for both classes, 1 for text only and 2 for graphics only:
    // class 1 matches 1 + 1 = 2.
    chain.blackOutput = black == 3 || black == objectClass + 1;
    // Each class has its own word in the context, so converting text does not disturb the steps
    // chosen for graphics.
    chain.chainFlags = objectClass == 0 ? &context->textChain : &context->graphicsChain;
    chain.monitor = context->monitor;
    chain.profile = context->graphicsProfile;
    chain.adjust = objectClass == 0 ? context->textAdjust : context->graphicsAdjust;
    chain.gain = objectClass == 0 ? context->textGain : context->graphicsGain;
    // This must run before the conversion, which takes its steps from the word written here
    // through chainFlags.
    clr_BuildPixelChain(&chain, lastClass, pixels, width, height, useClassification, stampPass);
    return clr_ConvertRgbRows(&chain, pixels, out, width, height);
}

// RGB data is converted pixel by pixel; for indexed data only the palette entries are, and the
// pixel indices are neither read nor written. Unlike text and graphics, the steps come from the
// context's image word and not from settings read here.
INT clr_ConvertImage(ColourContext *context, const BYTE *pixels, BYTE *out, DWORD width, DWORD height,
                     const BYTE *palette, BYTE *paletteOut, DWORD entries, INT colourKind, DWORD bitsPerPixel,
                     BOOL blackAndWhite)
{
    if (!context)
        return CLR_BAD_ARGUMENT;
    const BYTE *in;
    BYTE *to;
    ULONGLONG count;
    if (colourKind == CLR_KIND_RGB) {
        if (bitsPerPixel != 24 || !pixels || !out)
            return CLR_BAD_ARGUMENT;
        if (width > CLR_MAX_SIDE || height > CLR_MAX_SIDE)
            return CLR_TOO_LARGE;
        in = pixels;
        to = out;
        count = static_cast<ULONGLONG>(width) * height;
    } else if (colourKind == CLR_KIND_INDEXED) {
        if ((bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) || !palette || !paletteOut)
            return CLR_BAD_ARGUMENT;
        if (width > CLR_MAX_SIDE || height > CLR_MAX_SIDE || entries > 256)
            return CLR_TOO_LARGE;
        if (blackAndWhite)
            context->imageChain |= CLR_CHAIN_BLACK;
        in = palette;
        to = paletteOut;
        count = entries;
    } else {
        return CLR_BAD_ARGUMENT;
    }
    WORD bits = context->imageChain;
    // Source and target may be one buffer or overlap. From here on each step works in place on the
    // target, so the source is not needed again.
    if (in != to)
        std::memmove(to, in, static_cast<size_t>(count * 3));
    // The hold bit is no conversion step; a word holding nothing else leaves the copied colours as
    // they are.
    if ((bits & ~CLR_CHAIN_HOLD) == 0)
        return CLR_OUT_RGB;
    DWORD n = static_cast<DWORD>(count);
    if ((bits & CLR_CHAIN_MONITOR) && context->monitor)
        icc_ConvertRgb(context->monitor, to, to, n);
    if ((bits & CLR_CHAIN_PROFILE) && context->imageProfile)
        icc_ConvertRgb(context->imageProfile, to, to, n);
    if ((bits & CLR_CHAIN_ADJUST) && context->imageAdjust)
        utl_ApplyColorAdjust(context->imageAdjust, to, to, n);
    // Black here gives graded ink amounts, not the plain 0 or 255 of the text and graphics chain.
    // The data is passed as one row of n, and the result is packed one byte a pixel or palette
    // entry at the front of the target, so 256 entries fill 256 bytes.
    if (bits & CLR_CHAIN_BLACK) {
        clr_InvertedLuminanceRows(to, to, n, 1);
        return CLR_OUT_GRAY;
    }
    return CLR_OUT_RGB;
}

// The answer follows the hold bit at the time of the call. clr_EnginePagePass can clear that bit,
// so a value fetched before a flush may no longer apply after it.
INT clr_ImageChainMode(const ColourContext *context)
{
    if (!context)
        return -1;
    return (context->imageChain & CLR_CHAIN_HOLD) ? 4 : 3;
}
