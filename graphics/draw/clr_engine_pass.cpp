// The colour engine's page pass at a flush of the image queue: every held image
// is examined in a first pass and converted in a second, in place in its bits,
// so that the engine sees a picture printed in bands as one. Held images take
// the monitor and image profile transforms, the engine and the image
// adjustment, in that order, and are emitted as RGB.
#include "clr.h"

#include "drw.h"
#include "trc.h"

#include <cstring>

namespace {

template <typename T> T Entry(const ColourContext *context, DWORD index)
{
    return reinterpret_cast<T>(reinterpret_cast<void *>(context->engineEntry[index]));
}

// The byte count of a held image: a 24-bit RGB image of its sides in bits that
// hold it whole; 0 for anything else, which the pass refuses rather than read
// past the bits.
SIZE_T HeldBytes(const QueuedImage *entry)
{
    const ImageHeader &h = entry->header;
    if (h.colourKind != CLR_KIND_RGB || h.bitsPerComponent != 8 || h.width == 0 || h.height == 0 || !entry->bits)
        return 0;
    ULONGLONG bytes = 3ull * h.width * h.height;
    if (h.imageBytes != bytes || GlobalSize(entry->bits) < bytes)
        return 0;
    return static_cast<SIZE_T>(bytes);
}

// Locks an entry's bits once (later calls give the same pointer); null when it fails.
BYTE *LockBits(QueuedImage *entry)
{
    if (!entry->lockedBits)
        entry->lockedBits = static_cast<BYTE *>(GlobalLock(entry->bits));
    return entry->lockedBits;
}

// Unlocks the bits again, so that a long series does not pin memory.
void UnlockBits(QueuedImage *entry)
{
    if (entry->lockedBits)
        GlobalUnlock(entry->bits);
    entry->lockedBits = nullptr;
}

// What one pass does to one image's pixels in its work buffer (bits and work
// of bytes, count pixels); 0 or a pass result.
typedef INT (*ImageStep)(ColourContext *context, WORD chain, bool engine, const BYTE *bits, BYTE *work,
                         const ImageHeader &header, DWORD count);

// Monitor and image profile transforms, then the engine examines the result.
INT ExamineStep(ColourContext *c, WORD chain, bool engine, const BYTE *bits, BYTE *work, const ImageHeader &h,
                DWORD count)
{
    std::memcpy(work, bits, static_cast<SIZE_T>(count) * 3);
    if ((chain & CLR_CHAIN_MONITOR) && c->monitor)
        icc_ConvertRgb(c->monitor, work, work, count);
    if ((chain & CLR_CHAIN_PROFILE) && c->imageProfile)
        icc_ConvertRgb(c->imageProfile, work, work, count);
    if (engine && Entry<PFN_LUM_CreateParam32>(c, CLR_LUM_EXAMINE)(c->engineHandle, work, h.width, h.height) != 0)
        return TRC_ERROR(CLR_ENGINE_ERROR);
    return 0;
}

// The engine's conversion (or a copy when it takes no part), then the image adjustment.
INT ConvertStep(ColourContext *c, WORD chain, bool engine, const BYTE *bits, BYTE *work, const ImageHeader &h,
                DWORD count)
{
    if (!engine)
        std::memcpy(work, bits, static_cast<SIZE_T>(count) * 3);
    else if (Entry<PFN_LUM_ColorConvert32>(c, CLR_LUM_CONVERT)(c->engineHandle, bits, work, h.width, h.height) != 0)
        return TRC_ERROR(CLR_ENGINE_ERROR);
    if ((chain & CLR_CHAIN_ADJUST) && c->imageAdjust)
        utl_ApplyColorAdjust(c->imageAdjust, work, work, count);
    return 0;
}

// Runs a step over every held image from the first, writing each result back into its bits.
INT EachImage(ColourContext *context, ImageQueue *queue, bool engine, ImageStep step)
{
    WORD chain = context->imageChain;
    for (QueuedImage *entry = queue->first; entry; entry = entry->next) {
        SIZE_T bytes = HeldBytes(entry);
        BYTE *bits = bytes ? LockBits(entry) : nullptr;
        if (!bits) {
            trc_Printf(TEXT("clr_EnginePagePass: a held entry is not a whole 24-bit image"));
            return TRC_ERROR(-1);
        }
        BYTE *work = static_cast<BYTE *>(GlobalAlloc(GPTR, bytes));
        if (!work) {
            UnlockBits(entry);
            return TRC_ERROR(CLR_NO_MEMORY);
        }
        DWORD count = static_cast<DWORD>(entry->header.width) * entry->header.height;
        INT result = step(context, chain, engine, bits, work, entry->header, count);
        if (result == 0)
            std::memcpy(bits, work, bytes);
        GlobalFree(work);
        UnlockBits(entry);
        if (result != 0)
            return result;
    }
    return 0;
}

}  // namespace

INT clr_EnginePagePass(ColourContext *context, ImageQueue *queue, INT restart)
{
    if (!context || !queue)
        return TRC_ERROR(-1);
    if (!queue->first)
        return 0;
    // A flush to free memory converts what is held without the engine, and
    // the images still to come go out at once.
    if (restart == 0)
        context->imageChain &= static_cast<WORD>(~CLR_CHAIN_HOLD);
    bool held = (context->imageChain & CLR_CHAIN_HOLD) != 0;
    if (held && (context->engineHandle == 0 || !context->engineModule)) {
        context->imageChain &= static_cast<WORD>(~CLR_CHAIN_HOLD);
        held = false;
    }
    if (context->imageChain == 0)
        return 0;
    LumPassRecord pass;
    std::memset(&pass, 0, sizeof pass);
    if (held && Entry<PFN_LUM_CreateParam_Begin32>(context, CLR_LUM_BEGIN)(context->engineHandle, context->engineMode,
                                                                           &pass) != 0)
        return TRC_ERROR(CLR_ENGINE_ERROR);
    INT result = EachImage(context, queue, held, ExamineStep);
    if (result == 0 && held) {
        INT end = Entry<PFN_LUM_CreateParam_End32>(context, CLR_LUM_END)(context->engineHandle);
        if (end == LUM_DECLINED)
            context->imageChain &= static_cast<WORD>(~CLR_CHAIN_HOLD);
        else if (end != LUM_OK)
            result = TRC_ERROR(CLR_ENGINE_ERROR);
    }
    if (result == 0)
        result = EachImage(context, queue, (context->imageChain & CLR_CHAIN_HOLD) != 0, ConvertStep);
    // The engine's series ends with the pass, also when the pass failed after it began.
    if (held)
        Entry<PFN_LUM_DeleteParam32>(context, CLR_LUM_DELETE)(context->engineHandle);
    return result;
}
