// The job, page and drawing wrappers of the library session, and the
// collection of image data that arrives in pieces. Each wrapper hands the
// session handle first and answers the library's result unchanged; before the
// call, in channel modes 1 and 4, the channel's buffered bytes go out, so that
// they reach the spooler ahead of the library's own output on the handle.
#include "pdl.h"
#include "pdl_inner.h"

#include "och.h"

#include <cstring>

namespace {

// The session ready for a library call, its channel flushed; null when there
// is no session or library or the flush failed.
PdlSession *Enter(OutputChannel *channel)
{
    // The lookup comes first because channel->mode is read only once a session has been found.
    // Callers test the result before using s->handle or the KR macro.
    PdlSession *session = pdl_GetSession(channel);
    if (!session || !session->functions)
        return nullptr;
    if ((channel->mode == CHANNEL_PRINTER || channel->mode == CHANNEL_PRINTER_AND_FILE) && och_Flush(channel) != 0)
        return nullptr;
    return session;
}

// One name selects both the table index and the function type, so the slot called and the
// signature used cannot drift apart. The macro reads session->functions without testing it, so the
// session must come from Enter, which turns away a session without that table.
#define KR(session, name)                                                                                             \
    reinterpret_cast<PFN_KR_##name>(reinterpret_cast<void *>((session)->functions->entries[PDL_INDEX_##name]))

// A temporary block of the counted allocator, freed when it goes.
class Temp {
public:
    // Allocation can fail without an exception, so the block has to be tested through operator
    // bool, or through a helper that does so, before As is used.
    Temp(OutputChannel *channel, SIZE_T bytes) : channel_(channel), block_(pdl_Alloc(channel, nullptr, bytes)) {}
    // This runs on every return path and also after a failed allocation, so pdl_Free is handed a
    // null block in that case.
    ~Temp() { pdl_Free(channel_, nullptr, block_); }
    // A copy would free the same block a second time, so copying is ruled out.
    Temp(const Temp &) = delete;
    Temp &operator=(const Temp &) = delete;
    template <typename T> T *As() const { return static_cast<T *>(block_); }
    explicit operator bool() const { return block_ != nullptr; }

private:
    OutputChannel *channel_;
    void *block_;
};

// The colour bytes of a packed colour: kind 4 R, G, B of 0x00RRGGBB, kind 3
// the grey low byte; false for any other kind.
bool ColourBytes(BYTE kind, DWORD colour, BYTE *out)
{
    // Shifting the value fixes the order at R, G, B whatever the byte order of the machine:
    // 0x00FF8040 gives FF, 80, 40. The top byte is dropped.
    if (kind == 4) {
        out[0] = static_cast<BYTE>(colour >> 16);
        out[1] = static_cast<BYTE>(colour >> 8);
        out[2] = static_cast<BYTE>(colour);
        return true;
    }
    // Only out[0] is written here; the other bytes of the caller's block stay as the allocator
    // left them.
    if (kind == 3) {
        out[0] = static_cast<BYTE>(colour);
        return true;
    }
    return false;
}

// A colour in a temporary 4-byte block; false for a kind without bytes or no memory.
bool ColourBlock(Temp &block, BYTE kind, DWORD colour)
{
    // The block is tested first, so ColourBytes never writes through a null pointer.
    return block && ColourBytes(kind, colour, block.As<BYTE>());
}

// A pattern origin in a temporary point block.
bool OriginBlock(Temp &block, INT x, INT y)
{
    if (!block)
        return false;
    block.As<PdlPoint>()->x = x;
    block.As<PdlPoint>()->y = y;
    return true;
}

// The mask bytes an image carries before its pixel data.
bool MaskLength(const ImageHeader *h, DWORD *length)
{
    // For mask kind 1 the length is 0 whatever maskBytes holds, so even a negative count is
    // accepted there.
    if (h->maskKind == 1) {
        *length = 0;
        return true;
    }
    // maskBytes is signed, and a negative count would turn into a huge length in the cast below:
    // -1 would become 4294967295.
    if (h->maskBytes < 0)
        return false;
    *length = static_cast<DWORD>(h->maskBytes);
    return true;
}

// Shared by the direct draw and the collected one. The palette is a parameter of its own, not
// taken from h, because a collected image has to use the session's copy: the pointer inside the
// stored header still refers to the caller's memory.
INT CallDrawImage(PdlSession *s, const ImageHeader *h, DWORD maskLength, const BYTE *palette, const BYTE *mask,
                  const BYTE *data)
{
    // The library takes flags where the header holds kinds: maskKind and sourceKind give 0 for the
    // value 1 and 1 for anything else, while maskOption gives 1 for any value but 0. The palette
    // size goes out twice, as two separate arguments.
    return KR(s, DrawImage)(s->handle, h->x, h->y, h->m[0], h->m[1], h->m[2], h->m[3], h->m[4], h->m[5], h->width,
                            h->height, h->maskKind != 1 ? 1 : 0, h->maskOption != 0 ? 1 : 0, maskLength,
                            h->sourceKind != 1 ? 1 : 0, h->colourKind, h->paletteBits,
                            static_cast<WORD>(h->paletteEntries), h->paletteBytes, h->paletteBytes, palette,
                            h->compression, h->bitsPerComponent, h->attributesInline, h->imageBytes, mask, data, 0);
}

// maskBytes is cast to unsigned without a test here, so callers must have refused negative values;
// pdl_DrawImageMask and pdl_BeginImageMask both do.
INT CallDrawImageMask(PdlSession *s, const ImageMaskHeader *h, const BYTE *data)
{
    return KR(s, DrawImageMask)(s->handle, h->x, h->y, h->m[0], h->m[1], h->m[2], h->m[3], h->m[4], h->m[5],
                                h->width, h->height, h->paintWhereZero != 0 ? 1 : 0,
                                static_cast<DWORD>(h->maskBytes), data);
}

} // namespace

// ---- job and page ----

INT pdl_SendJobBlock(OutputChannel *channel, const JobBlockHead *block, DWORD, INT header)
{
    PdlSession *s = Enter(channel);
    if (!s)
        return -1;
    // A non-zero header argument sends the block as the job header, zero as the trailer. The
    // unnamed length parameter is not used. Of the library's results only -1 counts as failure;
    // any other value is reported as 0.
    INT result = header ? KR(s, SendJobHeader)(s->handle, block) : KR(s, SendJobTrailer)(s->handle, block);
    return result == -1 ? -1 : 0;
}

INT pdl_StartJob(OutputChannel *channel, WORD jobMode, WORD smoothing, WORD smoothingParameter)
{
    PdlSession *s = Enter(channel);
    if (!s)
        return -1;
    // Here every non-zero result ends the call and is returned as it is, unlike pdl_StartPage,
    // where only -1 does. Smoothing is set only once the job has started.
    INT result = KR(s, StartJob)(s->handle, jobMode);
    if (result != 0)
        return result;
    return KR(s, SetRasterSmoothingMode)(s->handle, smoothing, smoothingParameter);
}

INT pdl_EndJob(OutputChannel *channel)
{
    PdlSession *s = Enter(channel);
    return s ? KR(s, EndJob)(s->handle) : -1;
}

INT pdl_StartPage(OutputChannel *channel, const PdlPageSetup *setup, const PdlSpoolBlock *spool,
                  const PdlPageMode *mode)
{
    PdlSession *s = Enter(channel);
    if (!s)
        return -1;
    // The library takes mode, spool block and setup in the reverse of this wrapper's order, so the
    // arguments must not be lined up with the parameter list.
    if (KR(s, StartPage)(s->handle, mode, spool, setup) == -1)
        return -1;
    // The session's colour parameter is sent again after each successful page start, so a change
    // to s->colour reaches the library through this function at the next page.
    return KR(s, SetColorParameter)(s->handle, s->colour) == -1 ? -1 : 0;
}

INT pdl_EndPage(OutputChannel *channel, const PdlPageSetup *setup)
{
    PdlSession *s = Enter(channel);
    return s ? KR(s, EndPage)(s->handle, setup) : -1;
}

INT pdl_ShowPage(OutputChannel *channel)
{
    PdlSession *s = Enter(channel);
    return s ? KR(s, ShowPage)(s->handle) : -1;
}

// ---- plain forwarding ----

// pdl_<name> calls KR_<entry>.
#define PDL_FORWARD_TO(name, entry, params, args)                                                                     \
    INT pdl_##name params                                                                                              \
    {                                                                                                                  \
        PdlSession *s = Enter(channel);                                                                                \
        return s ? KR(s, entry) args : -1;                                                                             \
    }
// Short form for entries that share the wrapper's name. The generated body refers to channel and
// declares s, so params must name its first parameter channel, and args can use s->handle.
#define PDL_FORWARD(name, params, args) PDL_FORWARD_TO(name, name, params, args)

// Most of these pass their arguments straight on, with counts and pointers as the caller gave
// them. Two add a constant of their own: ClipPath passes 2 and DrawRectangle ends with 1. Names
// ending in Real drop that ending for the library entry, which takes floats; the integer versions
// further down convert first and then reach the same entry.
PDL_FORWARD(SetAxis, (OutputChannel * channel, FLOAT m11, FLOAT m12, FLOAT m21, FLOAT m22, FLOAT dx, FLOAT dy),
            (s->handle, m11, m12, m21, m22, dx, dy))
PDL_FORWARD(InitClip, (OutputChannel * channel), (s->handle))
PDL_FORWARD(ClipPath, (OutputChannel * channel), (s->handle, 2))
PDL_FORWARD(SetLineCap, (OutputChannel * channel, WORD cap), (s->handle, cap))
PDL_FORWARD(SetLineJoin, (OutputChannel * channel, WORD join), (s->handle, join))
PDL_FORWARD_TO(SetLineTypeReal, SetLineType, (OutputChannel * channel, WORD type, FLOAT offset, WORD count, const FLOAT *dashes),
            (s->handle, type, offset, count, dashes))
PDL_FORWARD(AdjustStroke, (OutputChannel * channel, DWORD value), (s->handle, value))
PDL_FORWARD(SetFillMode, (OutputChannel * channel, WORD mode), (s->handle, mode))
PDL_FORWARD(SetDrawMode, (OutputChannel * channel, WORD mode), (s->handle, mode))
PDL_FORWARD(SetRopMode, (OutputChannel * channel, WORD kind, DWORD value), (s->handle, kind, value))
PDL_FORWARD(SetPatternResolution, (OutputChannel * channel, WORD resolution), (s->handle, resolution))
PDL_FORWARD(SetGraphicsMode, (OutputChannel * channel, WORD first, WORD second), (s->handle, first, second))
PDL_FORWARD(InitPath, (OutputChannel * channel), (s->handle))
PDL_FORWARD(ClosePath, (OutputChannel * channel), (s->handle))
PDL_FORWARD(DrawPath, (OutputChannel * channel), (s->handle))
PDL_FORWARD(MovePoint, (OutputChannel * channel, FLOAT x, FLOAT y), (s->handle, x, y))
PDL_FORWARD_TO(AddLinePathReal, AddLinePath, (OutputChannel * channel, WORD count, const FLOAT *points), (s->handle, count, points))
PDL_FORWARD_TO(AddBezierPathReal, AddBezierPath, (OutputChannel * channel, WORD count, const FLOAT *points),
            (s->handle, count, points))
PDL_FORWARD(AddRectanglePath, (OutputChannel * channel, FLOAT x, FLOAT y), (s->handle, x, y))
#define PDL_SIX (OutputChannel * channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e, FLOAT f)
#define PDL_SIX_ARGS (s->handle, a, b, c, d, e, f)
PDL_FORWARD(AddEllipseArcPath, PDL_SIX, PDL_SIX_ARGS)
PDL_FORWARD(AddEllipseChordPath, PDL_SIX, PDL_SIX_ARGS)
PDL_FORWARD(AddEllipsePiePath, PDL_SIX, PDL_SIX_ARGS)
PDL_FORWARD(AddRoundRectanglePath, PDL_SIX, PDL_SIX_ARGS)
PDL_FORWARD(DrawEllipseArc, PDL_SIX, PDL_SIX_ARGS)
PDL_FORWARD(DrawEllipseChord, PDL_SIX, PDL_SIX_ARGS)
PDL_FORWARD(DrawEllipsePie, PDL_SIX, PDL_SIX_ARGS)
PDL_FORWARD(DrawRoundRectangle, PDL_SIX, PDL_SIX_ARGS)
PDL_FORWARD(DrawCircleArc, (OutputChannel * channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e),
            (s->handle, a, b, c, d, e))
PDL_FORWARD(DrawCirclePie, (OutputChannel * channel, FLOAT a, FLOAT b, FLOAT c, FLOAT d, FLOAT e),
            (s->handle, a, b, c, d, e))
PDL_FORWARD(DrawRectangle, (OutputChannel * channel, FLOAT left, FLOAT top, FLOAT right, FLOAT bottom),
            (s->handle, left, top, right, bottom, 1))
PDL_FORWARD(DrawBezier, (OutputChannel * channel, WORD count, FLOAT x, FLOAT y, const FLOAT *points),
            (s->handle, count, x, y, points))
PDL_FORWARD(DrawLine, (OutputChannel * channel, WORD count, const FLOAT *points), (s->handle, count, points))
#undef PDL_SIX
#undef PDL_SIX_ARGS

INT pdl_SetLineWidthReal(OutputChannel *channel, FLOAT width)
{
    PdlSession *s = Enter(channel);
    return s ? KR(s, SetLineWidth)(s->handle, width) : -1;
}

INT pdl_SetMiterLimitReal(OutputChannel *channel, FLOAT limit)
{
    PdlSession *s = Enter(channel);
    return s ? KR(s, SetMiterLimit)(s->handle, limit) : -1;
}

INT pdl_SetRasterPattern(OutputChannel *channel, INT originX, INT originY, BYTE target, BYTE colourKind, BYTE bits,
                         WORD width, WORD height, BYTE rowBytes, DWORD length, const BYTE *data)
{
    PdlSession *s = Enter(channel);
    if (!s)
        return -1;
    // The library takes the origin by pointer. The block is freed only after the return expression
    // has been evaluated, so it stays valid throughout the call. The same holds for every Temp
    // passed to the library below.
    Temp origin(channel, sizeof(PdlPoint));
    if (!OriginBlock(origin, originX, originY))
        return -1;
    return KR(s, SetRasterPattern)(s->handle, origin.As<PdlPoint>(), target, colourKind, bits, width, height, rowBytes,
                                   length, data);
}

INT pdl_DrawDataFont(OutputChannel *channel, FLOAT x, FLOAT y, DWORD glyphId, const void *glyph)
{
    PdlSession *s = Enter(channel);
    return s ? KR(s, DrawDataFont)(s->handle, x, y, glyphId, static_cast<const BYTE *>(glyph)) : -1;
}

// ---- converting wrappers ----

INT pdl_SetLineWidth(OutputChannel *channel, SHORT width)
{
    // Each 16-bit value has an exact float form, so nothing is lost. There is no Enter here
    // because the Real version does it, which keeps it to one flush per call.
    return pdl_SetLineWidthReal(channel, static_cast<FLOAT>(width));
}

INT pdl_SetMiterLimit(OutputChannel *channel, SHORT limit)
{
    return pdl_SetMiterLimitReal(channel, static_cast<FLOAT>(limit));
}

INT pdl_SetLineType(OutputChannel *channel, WORD type, SHORT offset, WORD count, const SHORT *dashes)
{
    PdlSession *s = Enter(channel);
    if (!s)
        return -1;
    // A type without dashes needs no array, and the allocator gives none for 0 bytes.
    if (count == 0)
        return KR(s, SetLineType)(s->handle, type, static_cast<FLOAT>(offset), 0, nullptr);
    // A null array is refused only when count is not zero; the branch above has already dealt with
    // the empty case.
    if (!dashes)
        return -1;
    Temp floats(channel, static_cast<SIZE_T>(count) * sizeof(FLOAT));
    if (!floats)
        return -1;
    // A WORD index is enough because it stops at count, which is at most 65535, before it could
    // wrap.
    for (WORD i = 0; i < count; ++i)
        floats.As<FLOAT>()[i] = static_cast<FLOAT>(dashes[i]);
    return KR(s, SetLineType)(s->handle, type, static_cast<FLOAT>(offset), count, floats.As<FLOAT>());
}

INT pdl_AddLinePath(OutputChannel *channel, WORD count, const SHORT *points)
{
    PdlSession *s = Enter(channel);
    if (!s)
        return -1;
    // An empty path is still passed to the library, with a null array, whereas pdl_AddBezierPath
    // returns early for it.
    if (count == 0)
        return KR(s, AddLinePath)(s->handle, 0, nullptr);
    if (!points)
        return -1;
    // count is in points, each an x and a y: 3 points need 6 floats, 24 bytes.
    Temp floats(channel, static_cast<SIZE_T>(count) * 2 * sizeof(FLOAT));
    if (!floats)
        return -1;
    // The index is a DWORD because twice the count can reach 131070, past the range of a WORD.
    for (DWORD i = 0; i < static_cast<DWORD>(count) * 2; ++i)
        floats.As<FLOAT>()[i] = static_cast<FLOAT>(points[i]);
    return KR(s, AddLinePath)(s->handle, count, floats.As<FLOAT>());
}

INT pdl_AddBezierPath(OutputChannel *channel, WORD count, const INT *points)
{
    // With nothing to add the answer is 0 before Enter, so neither a session nor a flush is
    // needed.
    if (count == 0)
        return 0;
    PdlSession *s = Enter(channel);
    if (!s || !points)
        return -1;
    // Each unit of count stands for six coordinates, three x and y pairs: a count of 2 reads 12
    // integers from points.
    Temp floats(channel, static_cast<SIZE_T>(count) * 6 * sizeof(FLOAT));
    if (!floats)
        return -1;
    // The integers are in sixteenths, so 24 becomes 1.5. The Real version takes values that are
    // already scaled. The index is a DWORD because six times the count can reach 393210.
    for (DWORD i = 0; i < static_cast<DWORD>(count) * 6; ++i)
        floats.As<FLOAT>()[i] = static_cast<FLOAT>(points[i]) * 0.0625f;
    return KR(s, AddBezierPath)(s->handle, count, floats.As<FLOAT>());
}

INT pdl_SetRectangleClip(OutputChannel *channel, INT left, INT top, INT right, INT bottom)
{
    PdlSession *s = Enter(channel);
    if (!s)
        return -1;
    // Both blocks are allocated before either is tested; if one fails, the destructors still
    // release the other.
    Temp first(channel, sizeof(PdlPoint)), second(channel, sizeof(PdlPoint));
    if (!OriginBlock(first, left, top) || !OriginBlock(second, right, bottom))
        return -1;
    return KR(s, SetRectangleClip)(s->handle, 1, first.As<PdlPoint>(), second.As<PdlPoint>());
}

INT pdl_SetSolidColor(OutputChannel *channel, BYTE target, BYTE kind, DWORD colour)
{
    // The kind is checked before Enter, so an unsupported one fails without flushing the channel.
    // The pattern functions below find a bad kind only after the flush.
    if (kind != 3 && kind != 4)
        return -1;
    PdlSession *s = Enter(channel);
    if (!s)
        return -1;
    Temp bytes(channel, 4);
    if (!ColourBlock(bytes, kind, colour))
        return -1;
    return KR(s, SetSolidColor)(s->handle, target, kind, bytes.As<BYTE>());
}

INT pdl_SetHatchPattern(OutputChannel *channel, INT originX, INT originY, BYTE target, BYTE foreKind, BYTE backKind,
                        BYTE style, DWORD fore, DWORD back, BYTE background)
{
    PdlSession *s = Enter(channel);
    if (!s)
        return -1;
    Temp origin(channel, sizeof(PdlPoint)), foreBytes(channel, 4), backBytes(channel, 4);
    if (!OriginBlock(origin, originX, originY) || !ColourBlock(foreBytes, foreKind, fore) ||
        !ColourBlock(backBytes, backKind, back))
        return -1;
    // style carries two values: the high four bits go in after backKind and the low four at the
    // end. A style of 0x52 is passed as 5 and 2.
    return KR(s, SetHatchPattern)(s->handle, origin.As<PdlPoint>(), target, foreKind, backKind, style >> 4,
                                  foreBytes.As<BYTE>(), backBytes.As<BYTE>(), background, style & 0x0F);
}

INT pdl_SetMaskPattern(OutputChannel *channel, INT originX, INT originY, BYTE target, BYTE foreKind, BYTE one,
                       DWORD fore, WORD width, WORD height, const BYTE *bits)
{
    PdlSession *s = Enter(channel);
    if (!s)
        return -1;
    Temp origin(channel, sizeof(PdlPoint)), foreBytes(channel, 4), backBytes(channel, 4);
    // The background is not a parameter: its kind, colour and flag come from the session.
    // patternKind must therefore already be 3 or 4, otherwise ColourBlock fails and the library is
    // not called.
    if (!OriginBlock(origin, originX, originY) || !ColourBlock(foreBytes, foreKind, fore) ||
        !ColourBlock(backBytes, s->patternKind, s->patternColour))
        return -1;
    return KR(s, SetMaskPattern)(s->handle, origin.As<PdlPoint>(), target, foreKind, one, foreBytes.As<BYTE>(), width,
                                 height, bits, s->patternKind, backBytes.As<BYTE>(), s->patternFlag);
}

INT pdl_DropFontDefinition(OutputChannel *channel, WORD, WORD, DWORD)
{
    Temp block(channel, 8);
    return block ? 0 : -1;
}

// ---- images ----

void pdl_DropPendingImage(OutputChannel *channel)
{
    // The session is fetched directly, not through Enter, so dropping neither flushes the channel
    // nor depends on the function table, and the memory is released even when a flush would fail.
    PdlSession *s = pdl_GetSession(channel);
    if (!s)
        return;
    // Any of the three may be null, since the begin functions also call this when only part of the
    // state has been allocated.
    pdl_Free(channel, nullptr, s->imageData);
    pdl_Free(channel, nullptr, s->imagePalette);
    pdl_Free(channel, nullptr, s->imageRecord);
    // Clearing the pointers keeps a second drop from freeing the same blocks again, and the reset
    // kind lets the next begin go ahead.
    s->imageData = nullptr;
    s->imagePalette = nullptr;
    s->imageRecord = nullptr;
    s->imageKind = PDL_PENDING_NONE;
    s->imageLength = 0;
    s->imageReceived = 0;
}

INT pdl_DrawImage(OutputChannel *channel, const ImageHeader *header, const BYTE *mask, const BYTE *image)
{
    // Enter runs before the header is checked, so a call with a bad header may already have
    // flushed the channel.
    PdlSession *s = Enter(channel);
    DWORD maskLength = 0;
    if (!s || !header || !MaskLength(header, &maskLength))
        return -1;
    // Nothing is copied: the whole image is present, so the header's own palette pointer and the
    // caller's mask and pixel data go straight to the library.
    return CallDrawImage(s, header, maskLength, header->palette, mask, image);
}

INT pdl_DrawImageMask(OutputChannel *channel, const ImageMaskHeader *header, const BYTE *data)
{
    PdlSession *s = Enter(channel);
    if (!s || !header || header->maskBytes < 0)
        return -1;
    return CallDrawImageMask(s, header, data);
}

INT pdl_BeginImage(OutputChannel *channel, const ImageHeader *header)
{
    PdlSession *s = Enter(channel);
    if (!s)
        return -1;
    // One image at a time: a begin while one is pending drops it and fails.
    if (s->imageKind != PDL_PENDING_NONE) {
        pdl_DropPendingImage(channel);
        return -1;
    }
    DWORD maskLength = 0;
    if (!header || !MaskLength(header, &maskLength))
        return -1;
    // The sum is formed in 64 bits because 32 could wrap: a mask of 0x7FFFFFFF bytes with
    // 0x80000001 image bytes makes 0x100000000, which would be cut to 0 and pass for an empty
    // image.
    ULONGLONG total = static_cast<ULONGLONG>(maskLength) + header->imageBytes;
    if (total > 0xFFFFFFFFull)
        return -1;
    // The header is copied because the data arrives in later calls, when the caller's header may
    // be gone. imageKind stays PDL_PENDING_NONE until everything is allocated, so a half-built
    // image is never taken for a pending one.
    s->imageRecord = pdl_Alloc(channel, nullptr, sizeof(ImageHeader));
    if (!s->imageRecord)
        return -1;
    std::memcpy(s->imageRecord, header, sizeof(ImageHeader));
    // The copied header still holds the caller's palette pointer, so the palette bytes need a copy
    // of their own. Without a palette, imagePalette stays null and is passed on like that.
    if (header->palette && header->paletteBytes) {
        s->imagePalette = static_cast<BYTE *>(pdl_Alloc(channel, nullptr, header->paletteBytes));
        if (!s->imagePalette) {
            pdl_DropPendingImage(channel);
            return -1;
        }
        std::memcpy(s->imagePalette, header->palette, header->paletteBytes);
    }
    // No data will follow to trigger the drawing, so an image without mask or pixel bytes is drawn
    // now and its state released. A total of 0 means the mask length is 0 as well.
    if (total == 0) {
        INT result = CallDrawImage(s, header, 0, s->imagePalette, nullptr, nullptr);
        pdl_DropPendingImage(channel);
        return result;
    }
    s->imageData = static_cast<BYTE *>(pdl_Alloc(channel, nullptr, static_cast<SIZE_T>(total)));
    if (!s->imageData) {
        pdl_DropPendingImage(channel);
        return -1;
    }
    // Setting the kind opens the image to pdl_AddImageData. imageLength is above 0 here, so at
    // least one piece with bytes must follow before the image is drawn.
    s->imageKind = PDL_PENDING_IMAGE;
    s->imageLength = static_cast<DWORD>(total);
    s->imageReceived = 0;
    return 0;
}

INT pdl_BeginImageMask(OutputChannel *channel, const ImageMaskHeader *header)
{
    PdlSession *s = Enter(channel);
    if (!s)
        return -1;
    if (s->imageKind != PDL_PENDING_NONE) {
        pdl_DropPendingImage(channel);
        return -1;
    }
    if (!header || header->maskBytes < 0)
        return -1;
    // An empty mask is drawn at once from the caller's header, before anything is allocated, so
    // there is no state to drop.
    if (header->maskBytes == 0)
        return CallDrawImageMask(s, header, nullptr);
    s->imageRecord = pdl_Alloc(channel, nullptr, sizeof(ImageMaskHeader));
    s->imageData = static_cast<BYTE *>(pdl_Alloc(channel, nullptr, static_cast<SIZE_T>(header->maskBytes)));
    // Both allocations are tested together; the drop frees whichever succeeded.
    if (!s->imageRecord || !s->imageData) {
        pdl_DropPendingImage(channel);
        return -1;
    }
    std::memcpy(s->imageRecord, header, sizeof(ImageMaskHeader));
    s->imageKind = PDL_PENDING_MASK;
    s->imageLength = static_cast<DWORD>(header->maskBytes);
    s->imageReceived = 0;
    return 0;
}

INT pdl_AddImageData(OutputChannel *channel, const BYTE *bytes, DWORD length)
{
    PdlSession *s = Enter(channel);
    if (!s || s->imageKind == PDL_PENDING_NONE)
        return -1;
    // Data past the announced length, or missing bytes, drop the image.
    if (static_cast<ULONGLONG>(s->imageReceived) + length > s->imageLength || (length && !bytes)) {
        pdl_DropPendingImage(channel);
        return -1;
    }
    // A zero length may come with a null pointer, so the copy is skipped then; such a call changes
    // nothing and answers 0.
    if (length)
        std::memcpy(s->imageData + s->imageReceived, bytes, length);
    // The check above keeps the sum within imageLength, so this addition cannot wrap.
    s->imageReceived += length;
    // Until the last byte is in, 0 means only that the piece was stored. With 500 bytes announced,
    // a piece of 200 returns 0, and a following piece of 300 draws the image and returns the
    // library's result.
    if (s->imageReceived < s->imageLength)
        return 0;
    INT result;
    if (s->imageKind == PDL_PENDING_IMAGE) {
        const auto *h = static_cast<const ImageHeader *>(s->imageRecord);
        // The mask length is not stored but worked out from the total: 500 bytes with 400 of image
        // leave 100 of mask. Callers must send the mask bytes first, since the pixel data is taken
        // to start right after them.
        DWORD maskLength = s->imageLength - h->imageBytes;
        result = CallDrawImage(s, h, maskLength, s->imagePalette, s->imageData, s->imageData + maskLength);
    } else {
        result = CallDrawImageMask(s, static_cast<const ImageMaskHeader *>(s->imageRecord), s->imageData);
    }
    // The drop has to follow the draw, because the header, palette and data passed to the library
    // are the session's own blocks. It happens whether or not the draw succeeded, so a failed
    // image must be begun again.
    pdl_DropPendingImage(channel);
    return result;
}
