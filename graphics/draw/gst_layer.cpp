// The command layer: its life cycle and state cache, the setters that send
// only a change, the form rules that choose the integer or the float form,
// the commands sent every time, and the image spool made with the layer.
#include "gst.h"

#include "dl.h"
#include "drw.h"
#include "och.h"

#include <cmath>
#include <cstring>

namespace {

// The reset values of every entry but the pattern resolutions.
void ResetEntries(GraphicsStateCache *c)
{
    // Where a page starts with a known device state the entry takes that state, so asking for it
    // again sends nothing. The joins, caps and stroke entries take -1 instead, which no byte
    // equals, so their first setting is sent. The enable word and the pattern resolutions are left
    // alone.
    std::memset(c->axis, 0, sizeof(c->axis));
    c->lineWidth = 0.0f;
    c->lineJoin = -1;
    c->lineCap = -1;
    c->miterLimit = -1.0f;
    c->adjustStroke = -1;
    c->fillMode = 0;
    c->drawMode = 0;
    c->ropKind = 0;
    c->ropValue = 0;
    c->colourTarget = 0;
    c->colourKind = 0;
    c->colour = 0xFFFFFFFFu;
    c->lineType = 255;
    // The raster copy is owned by the cache, so it is freed before the pointer is cleared. On the
    // first call, from gst_Create, the memory is zero-filled and there is nothing to free.
    if (c->rasterData)
        GlobalFree(c->rasterData);
    c->rasterData = nullptr;
    c->backgroundSlot = c->backgroundKind = c->backgroundFlag = 0;
    c->backgroundColour = 0;
    c->graphicsMode[0] = c->graphicsMode[1] = -1;
}

// The cache to compare with: null when there is none or it is switched off.
GraphicsStateCache *Comparing(CommandLayer *layer)
{
    // Only comparisons go through here. The setters store through layer->cache directly, so a
    // cache that is switched off still follows what is sent and is current when it is switched on
    // again.
    return layer->cache && layer->cache->enabled ? layer->cache : nullptr;
}

// Refuses a null colour and a kind for which the display list has no colour bytes, leaving *packed
// unset. Callers must therefore test the result before using the value.
bool PackColour(BYTE kind, const BYTE *bytes, DWORD *packed)
{
    if (!bytes || dl_ColourBytes(kind) == 0)
        return false;
    *packed = dl_PackColour(kind, bytes);
    return true;
}

// Makes the next gst_SetSolidColor send. Kind 0 matches no request, because a kind without colour
// bytes is refused before the comparison. A solid colour and a pattern replace each other: after
// red, a raster pattern and red again, the second red would be skipped if the first were still
// remembered.
void ForgetSolidColour(GraphicsStateCache *c)
{
    if (!c)
        return;
    c->colourTarget = 0;
    c->colourKind = 0;
    c->colour = 0xFFFFFFFFu;
}

// The counterpart for patterns. A null rasterData alone makes the comparison in
// gst_SetRasterPattern fail, so the other raster entries may keep stale values.
void ForgetRasterPattern(GraphicsStateCache *c)
{
    if (!c || !c->rasterData)
        return;
    GlobalFree(c->rasterData);
    c->rasterData = nullptr;
}

bool Fits16(INT v)
{
    return v >= -32768 && v <= 32767;
}

// Turns a 28.4 value into device units by dividing by 16: 168 becomes 10.5.
FLOAT Fixed(INT v)
{
    return static_cast<FLOAT>(v) * 0.0625f;
}

// A value the unsigned integer forms carry as it is: integral, 0 to 32767.
bool FitsUnsigned16(FLOAT v)
{
    return gst_FloatsFitInt16(&v, 1) && v >= 0.0f;
}

}  // namespace

// ---- life cycle ----

CommandLayer *gst_Create(Pdev *pdev, ULONG_PTR jobValue)
{
    // The job value is only tested for zero; nothing of it is kept.
    if (!pdev || !jobValue)
        return nullptr;
    OSVERSIONINFOW version{};
    // GetVersionExW fails unless the structure's size is filled in first.
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version))
        return nullptr;
    CommandLayer *layer = static_cast<CommandLayer *>(GlobalAlloc(GPTR, sizeof(CommandLayer)));
    if (!layer)
        return nullptr;
    // A failed cache allocation does not fail the layer. Every setter then finds nothing to
    // compare with and sends each time, which costs output but stays correct.
    layer->cache = static_cast<GraphicsStateCache *>(GlobalAlloc(GPTR, sizeof(GraphicsStateCache)));
    if (layer->cache) {
        layer->cache->enabled = 1;
        ResetEntries(layer->cache);
    }
    layer->resetMode[0] = layer->resetMode[1] = 1;
    // The channel is borrowed from the device record, so it must outlive every command issued
    // through this layer.
    layer->channel = pdev->channel;
    // Version 5.0 gives 2, while 5.1 and 6.1 both give 3. drw_UsesBitmapGlyphs reads this class
    // and takes glyph bitmaps only from 3 up.
    layer->systemClass = version.dwMajorVersion <= 4                                 ? 1
                         : version.dwMajorVersion == 5 && version.dwMinorVersion == 0 ? 2
                                                                                      : 3;
    return layer;
}

INT gst_Destroy(CommandLayer *layer)
{
    if (!layer)
        return 0;
    if (layer->cache) {
        // The pattern copy is reachable only through the cache, so it goes first, then the cache,
        // then the layer. The channel is left alone.
        ForgetRasterPattern(layer->cache);
        GlobalFree(layer->cache);
    }
    GlobalFree(layer);
    return 0;
}

void gst_SetResetMode(CommandLayer *layer, DWORD first, DWORD second)
{
    if (!layer)
        return;
    layer->resetMode[0] = first;
    layer->resetMode[1] = second;
}

// In spite of the name, only the pattern resolutions are touched; axis, colours and modes stay
// remembered. A zeroed entry differs from any non-zero resolution, so the next such request is
// sent.
INT gst_ClearCache(CommandLayer *layer)
{
    if (layer && layer->cache)
        layer->cache->patternResolution[0] = layer->cache->patternResolution[1] = 0;
    return 0;
}

// Nothing is sent to the device. Call it only where the device itself returns to its start state:
// at any other moment the cache would claim a fill mode of 0, for example, that the device does
// not have, and a later request for 0 would be skipped.
INT gst_ResetCache(CommandLayer *layer)
{
    if (!layer || !layer->cache)
        return 0;
    if (layer->resetMode[1] == 1)
        gst_ClearCache(layer);
    ResetEntries(layer->cache);
    return 0;
}

// The previous word is returned so that a caller can switch the cache off for a while and then
// restore it. Without a layer or a cache the answer is 0.
DWORD gst_SetCacheMode(CommandLayer *layer, DWORD on)
{
    if (!layer || !layer->cache)
        return 0;
    DWORD previous = layer->cache->enabled;
    layer->cache->enabled = on;
    return previous;
}

// ---- image spool ----

INT gst_CreateImageSpool(WorkFile **workPlace, ImageQueue **queuePlace, const void *settings, HMODULE messageModule)
{
    (void)settings;
    // A null place gives the same result as a lack of memory. The places are cleared next and
    // filled only when both objects exist, so a caller never sees half a spool.
    if (!workPlace || !queuePlace)
        return GST_SPOOL_NO_MEMORY;
    *workPlace = nullptr;
    *queuePlace = nullptr;
    WorkFile *work = static_cast<WorkFile *>(GlobalAlloc(GPTR, sizeof(WorkFile)));
    if (!work)
        return GST_SPOOL_NO_MEMORY;
    if (och_InitWorkFile(work, 0, messageModule) != 0) {
        GlobalFree(work);
        return GST_SPOOL_WORK_FILE_FAILED;
    }
    work->imageSpool = 1;
    ImageQueue *queue = nullptr;
    // The record is not yet in the caller's place here, so it has to be freed on this path or it
    // would be lost.
    if (drw_NewImageQueue(&queue) != 0 || !queue) {
        GlobalFree(work);
        return GST_SPOOL_NO_MEMORY;
    }
    *workPlace = work;
    *queuePlace = queue;
    return 0;
}

INT gst_DestroyImageSpool(WorkFile **workPlace, ImageQueue **queuePlace)
{
    if (!workPlace || !queuePlace)
        return -1;
    if (*workPlace) {
        // An open work file is deleted while its record still exists, because the record is what
        // the deletion works from. Places that are already null are passed over, so calling this
        // twice returns 0 both times.
        if (och_IsWorkFileOpen(*workPlace) == 1)
            och_DeleteWorkFile(*workPlace);
        GlobalFree(*workPlace);
        *workPlace = nullptr;
    }
    drw_FreeImageQueue(queuePlace);
    return 0;
}

// ---- setters ----

INT gst_SetAxis(CommandLayer *layer, const FLOAT axis[6])
{
    // The pattern of the setters below: compare with the cache, send, and store only after the
    // recorder has succeeded. Storing earlier would make a retry after a failure look like no
    // change.
    if (!layer || !axis)
        return -1;
    GraphicsStateCache *c = Comparing(layer);
    // The comparison is by bytes, not by value, so 0.0 and -0.0 count as different and the axis is
    // simply sent again.
    if (c && std::memcmp(c->axis, axis, sizeof(c->axis)) == 0)
        return 0;
    if (dl_RecordSetAxis(layer->channel, axis) != 0)
        return -1;
    if (layer->cache)
        std::memcpy(layer->cache->axis, axis, sizeof(layer->cache->axis));
    return 0;
}

// For an axis the device gets by another way. Without this store, the next gst_SetAxis would
// compare with an outdated axis and could skip a needed change.
INT gst_CacheAxis(CommandLayer *layer, const FLOAT axis[6])
{
    if (!layer || !axis)
        return -1;
    if (layer->cache)
        std::memcpy(layer->cache->axis, axis, sizeof(layer->cache->axis));
    return 0;
}

namespace {

// A byte entry sent by its recorder on change.
INT SetByte(CommandLayer *layer, INT GraphicsStateCache::*entry, DWORD value, INT (*record)(OutputChannel *, BYTE))
{
    // One body serves the cap, the join and the stroke adjustment: the member pointer picks the
    // cache entry and the function pointer the recorder.
    if (!layer)
        return -1;
    // The value is cut to a byte before it is compared, so the cache holds what went out: 0x101 is
    // compared, sent and stored as 1.
    BYTE b = static_cast<BYTE>(value);
    GraphicsStateCache *c = Comparing(layer);
    if (c && c->*entry == b)
        return 0;
    if (record(layer->channel, b) != 0)
        return -1;
    if (layer->cache)
        layer->cache->*entry = b;
    return 0;
}

// The same scheme for the WORD entries, which start at 0 instead of -1. A first request for mode 0
// after a reset is therefore not sent, the device being in that mode already.
INT SetWord(CommandLayer *layer, WORD GraphicsStateCache::*entry, WORD value, INT (*record)(OutputChannel *, BYTE))
{
    if (!layer)
        return -1;
    GraphicsStateCache *c = Comparing(layer);
    if (c && c->*entry == value)
        return 0;
    if (record(layer->channel, static_cast<BYTE>(value)) != 0)
        return -1;
    if (layer->cache)
        layer->cache->*entry = value;
    return 0;
}

}  // namespace

INT gst_SetLineCap(CommandLayer *layer, DWORD cap)
{
    return SetByte(layer, &GraphicsStateCache::lineCap, cap, dl_RecordLineCap);
}

INT gst_SetLineJoin(CommandLayer *layer, DWORD join)
{
    return SetByte(layer, &GraphicsStateCache::lineJoin, join, dl_RecordLineJoin);
}

INT gst_SetAdjustStroke(CommandLayer *layer, DWORD flag)
{
    return SetByte(layer, &GraphicsStateCache::adjustStroke, flag, dl_RecordAdjustStroke);
}

INT gst_SetFillMode(CommandLayer *layer, WORD mode)
{
    return SetWord(layer, &GraphicsStateCache::fillMode, mode, dl_RecordFillMode);
}

INT gst_SetDrawMode(CommandLayer *layer, WORD mode)
{
    return SetWord(layer, &GraphicsStateCache::drawMode, mode, dl_RecordDrawMode);
}

INT gst_SetRopMode(CommandLayer *layer, WORD kind, DWORD value)
{
    if (!layer)
        return -1;
    GraphicsStateCache *c = Comparing(layer);
    // Kind and value must both match, since the same number means a different operation as a ROP2
    // code than as a ROP3 byte.
    if (c && c->ropKind == kind && c->ropValue == value)
        return 0;
    if (dl_RecordRopMode(layer->channel, static_cast<BYTE>(kind), value) != 0)
        return -1;
    if (layer->cache) {
        layer->cache->ropKind = kind;
        layer->cache->ropValue = value;
    }
    return 0;
}

INT gst_SetGraphicsMode(CommandLayer *layer, DWORD first, DWORD second)
{
    if (!layer)
        return -1;
    // The two words travel in one command, so a change in either sends both.
    GraphicsStateCache *c = Comparing(layer);
    if (c && c->graphicsMode[0] == static_cast<INT>(first) && c->graphicsMode[1] == static_cast<INT>(second))
        return 0;
    if (dl_RecordGraphicsMode(layer->channel, first, second) != 0)
        return -1;
    if (layer->cache) {
        layer->cache->graphicsMode[0] = static_cast<INT>(first);
        layer->cache->graphicsMode[1] = static_cast<INT>(second);
    }
    return 0;
}

INT gst_SetPatternResolution(CommandLayer *layer, BYTE selector, WORD resolution)
{
    if (!layer)
        return -1;
    // Selector 1 uses entry 0 and every other selector entry 1. These entries start at 0 from the
    // zero-filled allocation, not from ResetEntries.
    int i = selector == 1 ? 0 : 1;
    GraphicsStateCache *c = Comparing(layer);
    if (c && c->patternResolution[i] == resolution)
        return 0;
    if (dl_RecordPatternResolution(layer->channel, selector, resolution) != 0)
        return -1;
    if (layer->cache)
        layer->cache->patternResolution[i] = resolution;
    return 0;
}

INT gst_SetSolidColor(CommandLayer *layer, BYTE target, BYTE kind, const BYTE *colour)
{
    DWORD packed;
    // The colour is packed before the cache is consulted, so a kind that cannot be carried is
    // refused even when nothing would have been sent.
    if (!layer || !PackColour(kind, colour, &packed))
        return -1;
    GraphicsStateCache *c = Comparing(layer);
    if (c && c->colourTarget == target && c->colourKind == kind && c->colour == packed)
        return 0;
    if (dl_RecordSolidColor(layer->channel, target, kind, packed) != 0)
        return -1;
    if (layer->cache) {
        layer->cache->colourTarget = target;
        layer->cache->colourKind = kind;
        layer->cache->colour = packed;
        // The solid colour has replaced any raster pattern, so the same pattern asked for again
        // must be sent again.
        ForgetRasterPattern(layer->cache);
    }
    return 0;
}

INT gst_SetPatternBackground(CommandLayer *layer, BYTE slot, BYTE kind, BYTE flag, const BYTE *colour)
{
    DWORD packed;
    if (!layer || !PackColour(kind, colour, &packed))
        return -1;
    GraphicsStateCache *c = Comparing(layer);
    // The background is a state of its own beside the fill: setting it forgets neither the solid
    // colour nor the raster pattern.
    if (c && c->backgroundSlot == slot && c->backgroundKind == kind && c->backgroundFlag == flag &&
        c->backgroundColour == packed)
        return 0;
    if (dl_SetPatternBackground(layer->channel, slot, kind, flag, packed) != 0)
        return -1;
    if (layer->cache) {
        layer->cache->backgroundSlot = slot;
        layer->cache->backgroundKind = kind;
        layer->cache->backgroundFlag = flag;
        layer->cache->backgroundColour = packed;
    }
    return 0;
}

INT gst_SetRasterPattern(CommandLayer *layer, INT originX, INT originY, BYTE target, BYTE kind, BYTE bits,
                         WORD width, WORD height, BYTE constant, DWORD length, const BYTE *data)
{
    // The origin travels as two 16-bit values only.
    if (!layer || !Fits16(originX) || !Fits16(originY) || (length && !data))
        return -1;
    GraphicsStateCache *c = Comparing(layer);
    // The sizes and flags are compared before the bytes, so memcmp runs only when both lengths are
    // equal and never reads past either buffer. A null copy means no pattern is remembered.
    if (c && c->rasterData && c->rasterX == originX && c->rasterY == originY && c->rasterTarget == target &&
        c->rasterKind == kind && c->rasterBits == bits && c->rasterWidth == width && c->rasterHeight == height &&
        c->rasterConstant == constant && c->rasterLength == length &&
        (length == 0 || std::memcmp(c->rasterData, data, length) == 0))
        return 0;
    if (dl_RecordRasterPattern(layer->channel, originX, originY, target, kind, bits, width, height, constant, length,
                               data) != 0)
        return -1;
    if (GraphicsStateCache *cache = layer->cache) {
        // The old copy is released before its pointer is overwritten. The cache needs bytes of its
        // own because the caller may change or free its buffer after the call.
        ForgetRasterPattern(cache);
        // One byte more, so that a pattern of no data still has a copy that matches.
        cache->rasterData = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, length + 1));
        // If the copy could not be allocated, the pointer stays null and the call still succeeds;
        // the same pattern is merely sent again next time.
        if (cache->rasterData && length)
            std::memcpy(cache->rasterData, data, length);
        cache->rasterX = originX;
        cache->rasterY = originY;
        cache->rasterTarget = target;
        cache->rasterKind = kind;
        cache->rasterBits = bits;
        cache->rasterWidth = width;
        cache->rasterHeight = height;
        cache->rasterConstant = constant;
        cache->rasterLength = length;
        // The pattern has taken the place of the solid colour on the device, so that colour must
        // not be skipped when it is next asked for.
        ForgetSolidColour(cache);
    }
    return 0;
}

// A width of 2 goes in the integer form as the word 2; 2.5, -1 and 40000 go in the float form. The
// cache holds the float in both cases, so the form chosen does not affect later comparisons.
INT gst_SetLineWidth(CommandLayer *layer, FLOAT width)
{
    if (!layer)
        return -1;
    GraphicsStateCache *c = Comparing(layer);
    if (c && c->lineWidth == width)
        return 0;
    // "AD" is unsigned on the wire: a signed 16-bit test would send a negative width wrapped, so it goes as "Ad".
    INT r = FitsUnsigned16(width) ? dl_RecordLineWidth(layer->channel, static_cast<WORD>(width))
                                  : dl_RecordLineWidthReal(layer->channel, width);
    if (r != 0)
        return -1;
    if (layer->cache)
        layer->cache->lineWidth = width;
    return 0;
}

INT gst_SetMiterLimit(CommandLayer *layer, FLOAT limit)
{
    if (!layer)
        return -1;
    GraphicsStateCache *c = Comparing(layer);
    if (c && c->miterLimit == limit)
        return 0;
    // "AG" carries one unsigned byte: limits of 0 to 127 only, where -128 to 127 would send a negative one wrapped.
    bool integer = std::isfinite(limit) && std::floor(limit) == limit && limit >= 0.0f && limit <= 127.0f;
    // A limit of 10 goes as one byte, while 1.5 and 200 take the float form.
    INT r = integer ? dl_RecordMiterLimit(layer->channel, static_cast<BYTE>(limit))
                    : dl_RecordMiterLimitReal(layer->channel, limit);
    if (r != 0)
        return -1;
    if (layer->cache)
        layer->cache->miterLimit = limit;
    return 0;
}

INT gst_SetLineType(CommandLayer *layer, BYTE type, FLOAT offset, DWORD count, const FLOAT *dashes)
{
    if (!layer)
        return -1;
    // The offset and the dashes are ignored for a named type; the type alone decides whether
    // anything is sent.
    if (type != 6) {
        GraphicsStateCache *c = Comparing(layer);
        if (c && c->lineType == type)
            return 0;
        // Stored only once sent: storing a type whose send failed would skip it next time, unsent.
        if (dl_RecordLineType(layer->channel, type, 0, 0, nullptr) != 0)
            return -1;
        if (layer->cache)
            layer->cache->lineType = type;
        return 0;
    }
    // A custom dash: always sent; its count travels in one byte.
    if (count > 255 || (count && !dashes))
        return -1;
    // "AH" takes unsigned words: a signed 16-bit test would send negative values wrapped, so they go as "Ah".
    bool integer = FitsUnsigned16(offset);
    // One form carries the whole command, so a single unfit value moves everything to floats:
    // offset 0 with dashes 3 and 1.5 goes entirely as floats. The loop stops at the first such
    // value.
    for (DWORD i = 0; integer && i < count; ++i)
        integer = FitsUnsigned16(dashes[i]);
    INT r;
    if (integer) {
        // The fixed array is large enough because counts above 255 were refused above.
        WORD words[255];
        for (DWORD i = 0; i < count; ++i)
            words[i] = static_cast<WORD>(dashes[i]);
        r = dl_RecordLineType(layer->channel, 6, static_cast<WORD>(offset), static_cast<BYTE>(count), words);
    } else {
        r = dl_RecordLineTypeReal(layer->channel, 6, offset, static_cast<BYTE>(count), dashes);
    }
    if (r != 0)
        return -1;
    // The dash pattern is not remembered. 255 stands for no known type, so the next named type is
    // sent even if it was the one in force before the dash.
    if (layer->cache)
        layer->cache->lineType = 255;
    return 0;
}

INT gst_SetLineTypeInt(CommandLayer *layer, BYTE type, INT offset, DWORD count, const INT *dashes)
{
    // The type is tested first, so a named type never fails because of its dash arguments.
    if (type != 6)
        return gst_SetLineType(layer, type, 0.0f, 0, nullptr);
    if (count > 255 || (count && !dashes))
        return -1;
    FLOAT *floats = nullptr;
    if (count) {
        // The dashes are widened to floats so that gst_SetLineType makes the choice of form in one
        // place. The block is temporary and is freed after the call whether or not the send
        // succeeded; with no dashes the pointer stays null.
        floats = static_cast<FLOAT *>(GlobalAlloc(GMEM_FIXED, count * sizeof(FLOAT)));
        if (!floats)
            return -1;
        for (DWORD i = 0; i < count; ++i)
            floats[i] = static_cast<FLOAT>(dashes[i]);
    }
    INT r = gst_SetLineType(layer, 6, static_cast<FLOAT>(offset), count, floats);
    if (floats)
        GlobalFree(floats);
    return r;
}

INT gst_GetAxis(CommandLayer *layer, FLOAT place[6])
{
    if (!layer || !place)
        return -1;
    // Reads the cache even while it is switched off, since the setters keep it current in that
    // state too.
    if (layer->cache)
        std::memcpy(place, layer->cache->axis, sizeof(layer->cache->axis));
    else
        std::memset(place, 0, 6 * sizeof(FLOAT));
    return 0;
}

INT gst_GetRopMode(CommandLayer *layer, WORD *kind, DWORD *value)
{
    // Without a layer or cache the value becomes 0 and *kind is left as it was, so a caller should
    // rely on the returned kind. Either pointer may be null.
    if (!layer || !layer->cache) {
        if (value)
            *value = 0;
        return 0;
    }
    if (kind)
        *kind = layer->cache->ropKind;
    if (value)
        *value = layer->cache->ropValue;
    return layer->cache->ropKind & 0xFF;
}

// ---- form rules ----

INT gst_FloatsFitInt16(const FLOAT *values, DWORD count)
{
    for (DWORD i = 0; i < count; ++i) {
        FLOAT v = values[i];
        // Infinity equals its own floor, so finiteness is tested separately. 12.0 passes, 12.5
        // fails for its fraction and 40000.0 for its size; an empty list passes.
        if (!std::isfinite(v) || std::floor(v) != v || v < -32768.0f || v > 32767.0f)
            return 0;
    }
    return 1;
}

INT gst_FixedFitInt16(const INT *values, DWORD count)
{
    for (DWORD i = 0; i < count; ++i) {
        INT v = values[i];
        // The low four bits are the fraction of a 28.4 value. With them clear, the largest value
        // accepted is 0x7FFF0, which is 32767 units, and the smallest is -0x80000, which is
        // -32768. Callers may then shift right by 4 without losing anything.
        if ((v & 0xF) != 0 || v < -0x80000 || v > 0x7FFFF)
            return 0;
    }
    return 1;
}

// ---- commands sent every time ----

INT gst_InitClip(CommandLayer *layer)
{
    return layer ? dl_RecordInitClip(layer->channel) : -1;
}

// The edges are whole device units, not 28.4. One edge outside 16 bits sends all four as floats.
INT gst_SetRectClip(CommandLayer *layer, INT left, INT top, INT right, INT bottom)
{
    if (!layer)
        return -1;
    if (Fits16(left) && Fits16(top) && Fits16(right) && Fits16(bottom))
        return dl_RecordRectClip(layer->channel, left, top, right, bottom);
    return dl_RecordRectClipReal(layer->channel, static_cast<FLOAT>(left), static_cast<FLOAT>(top),
                                 static_cast<FLOAT>(right), static_cast<FLOAT>(bottom));
}

INT gst_ClipPath(CommandLayer *layer)
{
    return layer ? dl_RecordClipPath(layer->channel) : -1;
}

INT gst_InitPath(CommandLayer *layer)
{
    return layer ? dl_RecordInitPath(layer->channel) : -1;
}

INT gst_MovePoint(CommandLayer *layer, INT x, INT y)
{
    if (!layer)
        return -1;
    // The last point is withdrawn before anything is sent, so a failed move or one in the float
    // form leaves no stale point marked valid. Only a whole-unit move that was recorded sets it
    // again.
    layer->lastPointValid = 0;
    INT point[2] = {x, y};
    if (!gst_FixedFitInt16(point, 2))
        return dl_RecordMovePointReal(layer->channel, Fixed(x), Fixed(y));
    // Both coordinates are known to have no fraction here, so the shift is exact: 160 becomes 10.
    if (dl_RecordMovePoint(layer->channel, x >> 4, y >> 4) != 0)
        return -1;
    layer->lastPoint[0] = x >> 4;
    layer->lastPoint[1] = y >> 4;
    layer->lastPointValid = 1;
    return 0;
}

INT gst_AddLinePath(CommandLayer *layer, DWORD count, const INT *points)
{
    // The upper limit on the count keeps the byte size below, count * 2 * sizeof(INT), within 32
    // bits: 0x0FFFFFFF points need 0x7FFFFFF8 bytes.
    if (!layer || count > 0x0FFFFFFF || (count && !points))
        return -1;
    // The wire count is 16 bits: a longer run goes as several commands, each
    // continuing the path from where the one before ended.
    const DWORD kMaxRun = 0xFFFF;
    // The whole run is tested at once, so one fractional or distant point puts all its commands in
    // the float form. That recorder is given the 28.4 values unshifted.
    if (!gst_FixedFitInt16(points, count * 2)) {
        layer->lastPointValid = 0;
        DWORD done = 0;
        do {
            // With 70,000 points the first pass sends 65,535 and the second 4,465. Points are
            // pairs, hence the step of done * 2.
            DWORD run = count - done < kMaxRun ? count - done : kMaxRun;
            if (dl_RecordLinePathReal(layer->channel, static_cast<WORD>(run), points + done * 2) != 0)
                return -1;
            done += run;
        } while (done < count);
        return 0;
    }
    INT *whole = nullptr;
    if (count) {
        // The shifted points go into a block of their own because the caller's array is const.
        whole = static_cast<INT *>(GlobalAlloc(GMEM_FIXED, count * 2 * sizeof(INT)));
        if (!whole)
            return -1;
        for (DWORD i = 0; i < count * 2; ++i)
            whole[i] = points[i] >> 4;
    }
    DWORD done = 0;
    INT r = 0;
    // The body runs at least once, so a count of 0 still issues one command, with a null pointer
    // and no points.
    do {
        DWORD run = count - done < kMaxRun ? count - done : kMaxRun;
        r = dl_RecordLinePath(layer->channel, static_cast<WORD>(run), whole ? whole + done * 2 : nullptr);
        done += run;
    } while (r == 0 && done < count);
    if (r == 0 && count) {
        // The final pair of the array is where the path now stands. It is read before the block is
        // freed.
        layer->lastPoint[0] = whole[count * 2 - 2];
        layer->lastPoint[1] = whole[count * 2 - 1];
        layer->lastPointValid = 1;
    }
    if (whole)
        GlobalFree(whole);
    return r != 0 ? -1 : 0;
}

INT gst_AddBezierPath(CommandLayer *layer, DWORD count, const INT *points)
{
    // Unlike a line run, a curve run is not split, so a count beyond the 16-bit wire count is
    // refused.
    if (!layer || count > 0xFFFF || (count && !points))
        return -1;
    // The curve's end is not tracked in whole units, so the last point stops being valid whether
    // or not the command succeeds.
    layer->lastPointValid = 0;
    return dl_RecordBezierPath(layer->channel, static_cast<WORD>(count), points);
}

INT gst_ClosePath(CommandLayer *layer)
{
    if (!layer)
        return -1;
    layer->lastPointValid = 0;
    return dl_RecordClosePath(layer->channel);
}

INT gst_DrawPath(CommandLayer *layer)
{
    if (!layer)
        return -1;
    layer->lastPointValid = 0;
    return dl_RecordDrawPath(layer->channel);
}

INT gst_DrawRectangle(CommandLayer *layer, INT left, INT top, INT right, INT bottom)
{
    if (!layer)
        return -1;
    // Takes whole device units, as the text code passes them; gst_DrawRectangleFixed is the one
    // for 28.4 edges. Mixing the two up changes the size by a factor of 16.
    if (Fits16(left) && Fits16(top) && Fits16(right) && Fits16(bottom))
        return dl_RecordRectangle(layer->channel, left, top, right, bottom);
    return dl_RecordRectangleReal(layer->channel, static_cast<FLOAT>(left), static_cast<FLOAT>(top),
                                  static_cast<FLOAT>(right), static_cast<FLOAT>(bottom));
}

INT gst_DrawRectangleFixed(CommandLayer *layer, INT left, INT top, INT right, INT bottom)
{
    if (!layer)
        return -1;
    INT edges[4] = {left, top, right, bottom};
    // Edges 160, 160, 320, 320 go as the integers 10, 10, 20, 20. Were the first edge 168, all
    // four would go as floats, starting with 10.5.
    if (gst_FixedFitInt16(edges, 4))
        return dl_RecordRectangle(layer->channel, left >> 4, top >> 4, right >> 4, bottom >> 4);
    return dl_RecordRectangleReal(layer->channel, Fixed(left), Fixed(top), Fixed(right), Fixed(bottom));
}

INT gst_DrawEllipse(CommandLayer *layer, FLOAT centreX, FLOAT centreY, FLOAT radiusX, FLOAT radiusY, FLOAT start,
                    FLOAT end)
{
    return layer ? dl_RecordEllipse(layer->channel, centreX, centreY, radiusX, radiusY, start, end) : -1;
}

INT gst_SetHatchPattern(CommandLayer *layer, INT originX, INT originY, BYTE target, BYTE kind, BYTE style,
                        const BYTE *colour)
{
    DWORD packed;
    if (!layer || !PackColour(kind, colour, &packed))
        return -1;
    // An origin outside 16 bits changes the form instead of being refused, which is where a hatch
    // differs from a raster pattern.
    INT r = Fits16(originX) && Fits16(originY)
                ? dl_RecordHatchPattern(layer->channel, originX, originY, target, kind, style, packed)
                : dl_RecordHatchPatternReal(layer->channel, static_cast<FLOAT>(originX), static_cast<FLOAT>(originY),
                                            target, kind, style, packed);
    if (r != 0)
        return -1;
    // The hatch has replaced whatever filled the target, and it is not cached itself, so both
    // remembered fills are dropped. This waits for a successful send: after a failure the cache
    // keeps its old fill.
    ForgetSolidColour(layer->cache);
    ForgetRasterPattern(layer->cache);
    return 0;
}

INT gst_SetMaskPattern(CommandLayer *layer, INT originX, INT originY, BYTE target, BYTE kind, const BYTE *colour,
                       WORD width, WORD height, const BYTE *bits)
{
    DWORD packed;
    if (!layer || !PackColour(kind, colour, &packed))
        return -1;
    INT r = Fits16(originX) && Fits16(originY)
                ? dl_RecordMaskPattern(layer->channel, originX, originY, target, kind, packed, width, height, bits)
                : dl_RecordMaskPatternReal(layer->channel, static_cast<FLOAT>(originX), static_cast<FLOAT>(originY),
                                           target, kind, packed, width, height, bits);
    if (r != 0)
        return -1;
    // As with a hatch, neither the earlier solid colour nor the earlier raster pattern is in force
    // any more, so the next request for either must be sent.
    ForgetSolidColour(layer->cache);
    ForgetRasterPattern(layer->cache);
    return 0;
}

INT gst_DrawImage(CommandLayer *layer, const ImageHeader *header)
{
    if (!layer || !header)
        return -1;
    // The image command has to be recorded before its attributes, which follow it in the stream;
    // if it fails, no attributes are written.
    if (dl_RecordImage(layer->channel, header) != 0)
        return -1;
    // An attribute block not carried in the header follows as its own write,
    // in the modes that keep display-list bytes.
    ChannelMode mode = layer->channel ? layer->channel->mode : CHANNEL_CLOSED;
    // In other channel modes, and when the layer has no channel and so counts as closed, the
    // separate write is left out and the result is 0.
    if (header->sourceKind == 2 && header->attributesInline != 1 &&
        (mode == CHANNEL_STORE || mode == CHANNEL_FILE || mode == CHANNEL_PRINTER_AND_FILE))
        return dl_RecordImageAttributes(layer->channel, header);
    return 0;
}

INT gst_DrawImageMask(CommandLayer *layer, const ImageMaskHeader *header)
{
    return layer ? dl_RecordImageMask(layer->channel, header) : -1;
}

INT gst_WriteImageData(CommandLayer *layer, const BYTE *bytes, DWORD length)
{
    return layer ? dl_RecordImageData(layer->channel, bytes, length) : -1;
}

INT gst_DrawGlyph(CommandLayer *layer, const FLOAT position[2], const GlyphRecordHead *glyph)
{
    if (!layer || !position)
        return -1;
    // Both coordinates must be whole and within 16 bits for the short form: (100, 200) takes it,
    // while (100.5, 200) and (40000, 200) keep their floats.
    if (gst_FloatsFitInt16(position, 2)) {
        DlGlyphAt at = {static_cast<SHORT>(position[0]), static_cast<SHORT>(position[1])};
        return dl_RecordDataFontAt(layer->channel, &at, glyph);
    }
    DlGlyphAtReal at = {position[0], position[1]};
    return dl_RecordDataFontReal(layer->channel, &at, glyph);
}

INT gst_StartJob(CommandLayer *layer, DWORD a, DWORD b, DWORD c, WORD first, WORD second)
{
    if (!layer)
        return -1;
    // The shift binds tighter than the bitwise or, so b sits from bit 4 and a from bit 6. With a,
    // b and c all 1 the byte is 0x51. The cast drops higher bits, so only the two low bits of a
    // survive, and a c above 15 would run into b.
    BYTE flags = static_cast<BYTE>(c | ((b | a << 2) << 4));
    return dl_RecordStartJob(layer->channel, flags, first, second);
}

INT gst_EndJob(CommandLayer *layer)
{
    return layer ? dl_RecordEndJob(layer->channel) : -1;
}

INT gst_StartPage(CommandLayer *layer)
{
    return layer ? dl_RecordStartPage(layer->channel) : -1;
}

INT gst_EndPage(CommandLayer *layer)
{
    return layer ? dl_RecordEndPage(layer->channel) : -1;
}

INT gst_ShowPage(CommandLayer *layer)
{
    return layer ? dl_RecordShowPage(layer->channel) : -1;
}

INT gst_SendJobBlock(CommandLayer *layer, DWORD total, const JobBlockHead *block, INT which)
{
    // The block and the total change places on the way to the display list call.
    return layer ? dl_SendJobBlock(layer->channel, block, total, which) : -1;
}

INT gst_WriteLogLine(CommandLayer *, const CHAR *)
{
    return 0;
}
