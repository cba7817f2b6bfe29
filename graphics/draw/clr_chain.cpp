// The text and graphics conversion chain and the row operations it is made
// of. Work buffers are sized in 64 bits with a limit on sides and bytes; after
// the grey step only the grey steps and black output run, on one byte a pixel.
#include "clr.h"

#include <cstring>

namespace {

// One operand is widened before the multiplication, so the product cannot wrap at 32 bits: 70000
// by 70000 gives 4,900,000,000.
ULONGLONG Pixels(DWORD width, DWORD height)
{
    return static_cast<ULONGLONG>(width) * height;
}

BYTE Clamp255(LONGLONG v)
{
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Black output on grey bytes (amounts of ink): no ink stays, any other is full ink.
void BlackGrayRows(BYTE *bytes, ULONGLONG count)
{
    for (ULONGLONG i = 0; i < count; ++i)
        bytes[i] = bytes[i] == 0 ? 0 : 255;
}

}  // namespace

// Only pure white stays white; a pixel of 255, 255, 254 already turns black. The value is worked
// out before the write, so in and out may be the same buffer.
void clr_WhiteMaskRows(const BYTE *in, BYTE *out, DWORD width, DWORD height)
{
    if (!in || !out)
        return;
    ULONGLONG count = Pixels(width, height);
    for (ULONGLONG i = 0; i < count; ++i, in += 3, out += 3) {
        BYTE v = in[0] == 255 && in[1] == 255 && in[2] == 255 ? 255 : 0;
        out[0] = out[1] = out[2] = v;
    }
}

void clr_InvertRows(const BYTE *in, BYTE *out, DWORD width, DWORD height)
{
    if (!in || !out)
        return;
    ULONGLONG count = Pixels(width, height);
    for (ULONGLONG i = 0; i < count; ++i)
        out[i] = static_cast<BYTE>(255 - in[i]);
}

// The gain is fixed point with 65536 as one: g becomes 16384, and a byte of 128 gives 128 * 257 *
// 16384 >> 22 = 128. The offset carries 16 fraction bits, so 655360 adds 10. The sum is clamped,
// so a strong gain or a negative offset saturates instead of wrapping.
void clr_GrayGainOffset(const GrayGainOffset *gain, const BYTE *in, BYTE *out, DWORD width, DWORD height)
{
    if (!gain || !in || !out)
        return;
    ULONGLONG count = Pixels(width, height);
    LONGLONG g = gain->gain >> 2;
    LONGLONG offset = gain->offset >> 16;
    for (ULONGLONG i = 0; i < count; ++i)
        out[i] = Clamp255(offset + ((static_cast<LONGLONG>(in[i]) * 257 * g) >> 22));
}

// The weights add up to 256, so white gives 255 and is stored as 0, no ink, while 255, 0, 0 gives
// 27 and is stored as 228. The output is one byte a pixel and never overtakes the reading
// position, which lets it run in place.
void clr_InvertedLuminanceRows(const BYTE *in, BYTE *out, DWORD width, DWORD height)
{
    if (!in || !out)
        return;
    ULONGLONG count = Pixels(width, height);
    for (ULONGLONG i = 0; i < count; ++i, in += 3)
        out[i] = static_cast<BYTE>(255 - ((28 * in[0] + 151 * in[1] + 77 * in[2]) >> 8));
}

// Decides which steps run and leaves the word where clr_ConvertRgbRows picks it up. A stamp pass
// selects no step, so its pixels are later copied unchanged.
WORD clr_BuildPixelChain(ChainDescriptor *chain, const DWORD *lastClass, const BYTE *pixels, DWORD width, DWORD height,
                         BOOL useClassification, BOOL stampPass)
{
    if (!chain)
        return 0;
    WORD bits = 0;
    if (!stampPass) {
        // The pixels are looked at only when grey treatment is on. Any answer but exact grey, an
        // error code included, leaves the image on the colour path.
        if (chain->grayTreatment && clr_PixelsAreGray(lastClass, pixels, width, height, CLR_KIND_RGB, 24,
                                                      useClassification) == CLR_CLASS_EXACT_GRAY) {
            bits |= CLR_CHAIN_GRAY;
            if (chain->gain)
                bits |= CLR_CHAIN_GAIN;
        }
        // In colour mode 1 black output alone switches the colour steps off; in other modes an
        // exact grey image does. Colour bits set beside the grey bit have no effect, because the
        // conversion tests grey first.
        bool colourSteps = chain->colourMode == 1 ? !chain->blackOutput : !(bits & CLR_CHAIN_GRAY);
        if (colourSteps) {
            if (chain->adjust)
                bits |= CLR_CHAIN_ADJUST;
            if (chain->monitor)
                bits |= CLR_CHAIN_MONITOR;
            if (chain->profile)
                bits |= CLR_CHAIN_PROFILE;
        }
        if (chain->blackOutput)
            bits |= CLR_CHAIN_BLACK;
    }
    if (chain->chainFlags)
        *chain->chainFlags = bits;
    return bits;
}

// On success the result tells the caller the layout of out: three bytes a pixel for CLR_OUT_RGB,
// one for CLR_OUT_GRAY. The side check returns before out is written.
INT clr_ConvertRgbRows(const ChainDescriptor *chain, const BYTE *pixels, BYTE *out, DWORD width, DWORD height)
{
    if (!chain || !pixels || !out)
        return CLR_BAD_ARGUMENT;
    if (width > CLR_MAX_SIDE || height > CLR_MAX_SIDE)
        return CLR_TOO_LARGE;
    ULONGLONG count = Pixels(width, height);
    ULONGLONG bytes = count * 3;
    WORD bits = chain->chainFlags ? *chain->chainFlags : 0;
    if (bits == 0) {
        std::memmove(out, pixels, static_cast<size_t>(bytes));
        return CLR_OUT_RGB;
    }
    // When the work buffer is over the limit or cannot be had, out still receives the unconverted
    // RGB pixels, though the result is CLR_TOO_LARGE.
    BYTE *work = bytes <= CLR_MAX_WORK_BYTES ? static_cast<BYTE *>(icc_Alloc(static_cast<SIZE_T>(bytes))) : nullptr;
    if (!work) {
        std::memmove(out, pixels, static_cast<size_t>(bytes));
        return CLR_TOO_LARGE;
    }
    std::memcpy(work, pixels, static_cast<size_t>(bytes));
    INT result = CLR_OUT_RGB;
    if (bits & CLR_CHAIN_GRAY) {
        // One grey byte a pixel from here on: the colour steps do not apply to it.
        utl_RgbRowsToGray(work, work, static_cast<WORD>(width), static_cast<WORD>(height));
        if ((bits & CLR_CHAIN_GAIN) && chain->gain)
            clr_GrayGainOffset(chain->gain, work, work, width, height);
        // The gain works on brightness, so it must come before this inversion, which turns
        // brightness into ink: white 255 becomes 0. The black step below relies on that meaning of
        // zero.
        clr_InvertRows(work, work, width, height);
        if (bits & CLR_CHAIN_BLACK)
            BlackGrayRows(work, count);
        // Only the first third of an RGB-sized out is filled: a 100 by 10 image writes 1000 bytes,
        // and the rest keeps its old content.
        std::memcpy(out, work, static_cast<size_t>(count));
        result = CLR_OUT_GRAY;
    } else {
        if (bits & CLR_CHAIN_MONITOR)
            icc_ConvertRgb(chain->monitor, work, work, static_cast<DWORD>(count));
        if (bits & CLR_CHAIN_PROFILE)
            icc_ConvertRgb(chain->profile, work, work, static_cast<DWORD>(count));
        if ((bits & CLR_CHAIN_ADJUST) && chain->adjust)
            utl_ApplyColorAdjust(chain->adjust, work, work, static_cast<DWORD>(count));
        // The mask comes last, so it judges white by the transformed and adjusted colours, not by
        // the source pixels.
        if (bits & CLR_CHAIN_BLACK)
            clr_WhiteMaskRows(work, work, width, height);
        std::memcpy(out, work, static_cast<size_t>(bytes));
    }
    icc_Free(work);
    return result;
}
