// The display-list recorders: one per command and form, all of one shape
// (Record below): the library wrapper first in channel modes 1 and 4, then
// the command's bytes in modes 2 to 4. Also the pattern background kept in the
// library session and the job header and trailer blocks.
#include "dl.h"

#include "och.h"
#include "pdl.h"

#include <cstring>

namespace {

// This test and WritesBytes both accept CHANNEL_PRINTER_AND_FILE, so in that mode a recorder does
// both halves. In a mode neither accepts, Record does nothing and still returns 0.
bool CallsLibrary(const OutputChannel *channel)
{
    return channel->mode == CHANNEL_PRINTER || channel->mode == CHANNEL_PRINTER_AND_FILE;
}

bool WritesBytes(const OutputChannel *channel)
{
    return channel->mode == CHANNEL_STORE || channel->mode == CHANNEL_FILE ||
           channel->mode == CHANNEL_PRINTER_AND_FILE;
}

// The one shape of every recorder: call() is the library wrapper (0 success),
// write() the command's bytes (0 success).
template <typename Call, typename Write>
INT Record(OutputChannel *channel, Call call, Write write)
{
    // The null test comes before either callable runs, so the lambdas below may use channel
    // freely. Work a recorder does before calling Record is not covered and needs its own test.
    if (!channel)
        return -1;
    // The library goes first so that a command it refuses leaves no bytes behind. The reverse does
    // not hold: when the write fails after a successful call, the result is -1 but the library has
    // already taken the command.
    if (CallsLibrary(channel) && call() != 0)
        return -1;
    if (WritesBytes(channel) && write() != 0)
        return -1;
    return 0;
}

// A command's bytes in order; after the first failed write nothing more is
// written and the result is -1.
class Out {
public:
    explicit Out(OutputChannel *channel) : channel_(channel)
    {
    }
    // The opcode goes through the same writer as the 16-bit fields, so both have one layout in the
    // stream.
    Out &Op(WORD code)
    {
        return W16(code);
    }
    Out &U8(DWORD v)
    {
        if (!failed_)
            failed_ = dl_WriteU8(channel_, v) != 0;
        return *this;
    }
    // Signed coordinates reach this parameter by conversion to DWORD, so -1 arrives as 0xFFFFFFFF
    // and is handed on unmasked.
    Out &W16(DWORD v)
    {
        if (!failed_)
            failed_ = dl_WriteOpcode(channel_, v) != 0;
        return *this;
    }
    Out &U32(DWORD v)
    {
        if (!failed_)
            failed_ = dl_WriteU32(channel_, v) != 0;
        return *this;
    }
    Out &Real(FLOAT v)
    {
        if (!failed_)
            failed_ = dl_WriteReal(channel_, v) != 0;
        return *this;
    }
    Out &Bytes(const void *p, DWORD n)
    {
        // A zero length succeeds without touching p, so null is fine for an empty block. Null with
        // a nonzero length sets the failure flag without calling the writer.
        if (!failed_ && n)
            failed_ = !p || dl_WriteBytes(channel_, p, n) != 0;
        return *this;
    }
    // The kind byte, then the colour bytes of the kind; another kind fails
    // after its kind byte.
    Out &Colour(BYTE kind, DWORD colour)
    {
        U8(kind);
        // RGB goes out from the high byte down: 0x112233 is passed as 0x11, 0x1122 and 0x112233.
        // The shifts are not masked, so this relies on dl_WriteU8 keeping the low byte, which
        // gives 11, 22, 33.
        if (kind == DL_COLOUR_RGB)
            return U8(colour >> 16).U8(colour >> 8).U8(colour);
        if (kind == DL_COLOUR_GREY)
            return U8(colour);
        // Setting the flag by hand stops the rest of the chain, so a command with an unknown
        // colour kind ends in -1 with its opening bytes already written.
        failed_ = true;
        return *this;
    }
    INT Result() const
    {
        return failed_ ? -1 : 0;
    }

private:
    OutputChannel *channel_;
    // Sticky: nothing clears it, which lets callers chain every field and test only Result() at
    // the end. Bytes written before the failure stay in the stream.
    bool failed_ = false;
};

// The session's pattern background after a pattern's own fields: the flag,
// the kind and the colour of the kind.
Out &Background(Out &out, const PdlSession *session)
{
    if (!session)
        return out.Colour(0, 0);  // fails: there is no background to write
    // The flag and kind are the values dl_SetPatternBackground stored, so that call has to come
    // before the pattern that should use them. A stored kind other than RGB or grey makes the
    // pattern's write fail here.
    out.U8(session->patternFlag);
    return out.Colour(session->patternKind, session->patternColour);
}

// The attribute block of an image header on the wire.
Out &Attributes(Out &out, const ImageHeader *h)
{
    out.U8(h->colourKind);
    // Only colour kinds 8 to 11 carry a palette: its bits, entry count and byte size, then the
    // bytes themselves. For other kinds the palette fields are left out altogether, so a reader
    // must look at colourKind before it can find the compression byte. A nonzero paletteBytes with
    // a null palette fails the write.
    if (h->colourKind >= 8 && h->colourKind <= 11)
        out.U8(h->paletteBits).W16(static_cast<WORD>(h->paletteEntries)).W16(h->paletteBytes).Bytes(h->palette,
                                                                                                       h->paletteBytes);
    return out.U8(h->compression).U8(h->bitsPerComponent).U8(h->attributesInline).U32(h->imageBytes);
}

// Turns a coordinate counted in sixteenths into a real one: 40 gives 2.5 and -8 gives -0.5.
FLOAT Fixed(INT v)
{
    return static_cast<FLOAT>(v) * 0.0625f;
}

}  // namespace

INT dl_RecordSetAxis(OutputChannel *channel, const FLOAT axis[6])
{
    return Record(
        channel, [&] { return pdl_SetAxis(channel, axis[0], axis[1], axis[2], axis[3], axis[4], axis[5]); },
        [&] {
            Out out(channel);
            out.Op(DL_SET_AXIS);
            // Both forms take the six values in the same order, so axis must point at six readable
            // values.
            for (int i = 0; i < 6; ++i)
                out.Real(axis[i]);
            return out.Result();
        });
}

INT dl_RecordInitClip(OutputChannel *channel)
{
    return Record(
        channel, [&] { return pdl_InitClip(channel); }, [&] { return Out(channel).Op(DL_INIT_CLIP).Result(); });
}

INT dl_RecordRectClip(OutputChannel *channel, INT left, INT top, INT right, INT bottom)
{
    return Record(
        channel, [&] { return pdl_SetRectangleClip(channel, left, top, right, bottom); },
        [&] { return Out(channel).Op(DL_RECT_CLIP).W16(left).W16(top).W16(right).W16(bottom).Result(); });
}

INT dl_RecordRectClipReal(OutputChannel *channel, FLOAT left, FLOAT top, FLOAT right, FLOAT bottom)
{
    return Record(
        channel,
        [&] {
            // The library takes whole coordinates here, and the casts drop the fraction toward
            // zero: 10.9 becomes 10 and -0.5 becomes 0. The byte form keeps the real values, so
            // the two outputs can differ by less than one unit per edge.
            return pdl_SetRectangleClip(channel, static_cast<INT>(left), static_cast<INT>(top),
                                        static_cast<INT>(right), static_cast<INT>(bottom));
        },
        [&] { return Out(channel).Op(DL_RECT_CLIP_REAL).Real(left).Real(top).Real(right).Real(bottom).Result(); });
}

INT dl_RecordClipPath(OutputChannel *channel)
{
    return Record(
        channel, [&] { return pdl_ClipPath(channel); }, [&] { return Out(channel).Op(DL_CLIP_PATH).Result(); });
}

INT dl_RecordInitPath(OutputChannel *channel)
{
    return Record(
        channel, [&] { return pdl_InitPath(channel); }, [&] { return Out(channel).Op(DL_INIT_PATH).Result(); });
}

INT dl_RecordClosePath(OutputChannel *channel)
{
    return Record(
        channel, [&] { return pdl_ClosePath(channel); }, [&] { return Out(channel).Op(DL_CLOSE_PATH).Result(); });
}

INT dl_RecordDrawPath(OutputChannel *channel)
{
    return Record(
        channel, [&] { return pdl_DrawPath(channel); }, [&] { return Out(channel).Op(DL_DRAW_PATH).Result(); });
}

INT dl_RecordLineWidth(OutputChannel *channel, WORD width)
{
    return Record(
        channel, [&] { return pdl_SetLineWidth(channel, static_cast<SHORT>(width)); },
        [&] { return Out(channel).Op(DL_LINE_WIDTH).W16(width).Result(); });
}

INT dl_RecordLineWidthReal(OutputChannel *channel, FLOAT width)
{
    return Record(
        channel, [&] { return pdl_SetLineWidthReal(channel, width); },
        [&] { return Out(channel).Op(DL_LINE_WIDTH_REAL).Real(width).Result(); });
}

INT dl_RecordLineCap(OutputChannel *channel, BYTE cap)
{
    return Record(
        channel, [&] { return pdl_SetLineCap(channel, cap); },
        [&] { return Out(channel).Op(DL_LINE_CAP).U8(cap).Result(); });
}

INT dl_RecordLineJoin(OutputChannel *channel, BYTE join)
{
    return Record(
        channel, [&] { return pdl_SetLineJoin(channel, join); },
        [&] { return Out(channel).Op(DL_LINE_JOIN).U8(join).Result(); });
}

INT dl_RecordMiterLimit(OutputChannel *channel, BYTE limit)
{
    return Record(
        channel, [&] { return pdl_SetMiterLimit(channel, limit); },
        [&] { return Out(channel).Op(DL_MITER_LIMIT).U8(limit).Result(); });
}

INT dl_RecordMiterLimitReal(OutputChannel *channel, FLOAT limit)
{
    return Record(
        channel, [&] { return pdl_SetMiterLimitReal(channel, limit); },
        [&] { return Out(channel).Op(DL_MITER_LIMIT_REAL).Real(limit).Result(); });
}

INT dl_RecordLineType(OutputChannel *channel, BYTE type, WORD offset, BYTE count, const WORD *dashes)
{
    // Type 6 is the one type that uses the offset and dash list. A missing list is refused before
    // Record, so neither the library nor the stream sees part of the command. For other types
    // dashes may be null whatever count says.
    if (type == 6 && count && !dashes)
        return -1;
    return Record(
        channel,
        [&] {
            // Any other type passes zeros and null, so stray offset or count arguments cannot
            // reach the library, just as the byte form leaves them out.
            return type == 6 ? pdl_SetLineType(channel, type, static_cast<SHORT>(offset), count,
                                               reinterpret_cast<const SHORT *>(dashes))
                             : pdl_SetLineType(channel, type, 0, 0, nullptr);
        },
        [&] {
            Out out(channel);
            out.Op(DL_LINE_TYPE).U8(type);
            // The record's length depends on the type: type 6 with count 2 writes the opcode,
            // type, offset, count and two dashes, while another type stops after the type byte. A
            // type 6 with count 0 still writes its offset and count.
            if (type == 6) {
                out.W16(offset).U8(count);
                for (DWORD i = 0; i < count; ++i)
                    out.W16(dashes[i]);
            }
            return out.Result();
        });
}

INT dl_RecordLineTypeReal(OutputChannel *channel, BYTE type, FLOAT offset, BYTE count, const FLOAT *dashes)
{
    if (type == 6 && count && !dashes)
        return -1;
    return Record(
        channel,
        [&] {
            // Same rule as the integer form: offset, count and dashes go through for type 6 alone,
            // here as reals.
            return type == 6 ? pdl_SetLineTypeReal(channel, type, offset, count, dashes)
                             : pdl_SetLineTypeReal(channel, type, 0.0f, 0, nullptr);
        },
        [&] {
            Out out(channel);
            out.Op(DL_LINE_TYPE_REAL).U8(type);
            if (type == 6) {
                out.Real(offset).U8(count);
                for (DWORD i = 0; i < count; ++i)
                    out.Real(dashes[i]);
            }
            return out.Result();
        });
}

INT dl_RecordAdjustStroke(OutputChannel *channel, BYTE flag)
{
    return Record(
        channel, [&] { return pdl_AdjustStroke(channel, flag); },
        [&] { return Out(channel).Op(DL_ADJUST_STROKE).U8(flag).Result(); });
}

INT dl_RecordFillMode(OutputChannel *channel, BYTE mode)
{
    return Record(
        channel, [&] { return pdl_SetFillMode(channel, mode); },
        [&] { return Out(channel).Op(DL_FILL_MODE).U8(mode).Result(); });
}

INT dl_RecordDrawMode(OutputChannel *channel, BYTE mode)
{
    return Record(
        channel, [&] { return pdl_SetDrawMode(channel, mode); },
        [&] { return Out(channel).Op(DL_DRAW_MODE).U8(mode).Result(); });
}

INT dl_RecordRopMode(OutputChannel *channel, BYTE kind, DWORD value)
{
    return Record(
        channel, [&] { return pdl_SetRopMode(channel, kind, value); },
        [&] { return Out(channel).Op(DL_ROP_MODE).U8(kind).U32(value).Result(); });
}

INT dl_RecordSolidColor(OutputChannel *channel, BYTE target, BYTE kind, DWORD colour)
{
    // Colour checks the kind only while writing. With both outputs active, the library has
    // therefore already been called when an unknown kind makes the write return -1.
    return Record(
        channel, [&] { return pdl_SetSolidColor(channel, target, kind, colour); },
        [&] { return Out(channel).Op(DL_SOLID_COLOR).U8(target).Colour(kind, colour).Result(); });
}

namespace {

// Shared by the integer and real hatch recorders. The opcode chooses which origin pair goes into
// the stream, while the library gets ox and oy in both cases, so real callers must supply a
// truncated copy as well.
INT Hatch(OutputChannel *channel, WORD code, INT ox, INT oy, FLOAT fx, FLOAT fy, BYTE target, BYTE kind, BYTE style,
          DWORD colour)
{
    // Read before Record has tested the channel, hence the guard. A null channel gives a null
    // session here and is then turned away by Record.
    PdlSession *session = channel ? channel->session : nullptr;
    return Record(
        channel,
        [&] {
            // The hatch call needs the session's background, so without a session it fails before
            // reaching the library. In a mode that only writes bytes, the same lack shows up
            // later, in Background, after the pattern's own fields have been written.
            if (!session)
                return -1;
            return pdl_SetHatchPattern(channel, ox, oy, target, kind, session->patternKind, style, colour,
                                       session->patternColour, session->patternFlag);
        },
        [&] {
            Out out(channel);
            out.Op(code);
            if (code == DL_HATCH_PATTERN)
                out.W16(ox).W16(oy);
            else
                out.Real(fx).Real(fy);
            out.U8(target).Colour(kind, colour).U8(style);
            return Background(out, session).Result();
        });
}

// Works like Hatch in its choice of origin, but the session background goes only into the bytes;
// the library call does not receive it. A null session therefore fails the byte form alone.
INT Mask(OutputChannel *channel, WORD code, INT ox, INT oy, FLOAT fx, FLOAT fy, BYTE target, BYTE kind, DWORD colour,
         WORD width, WORD height, const BYTE *bits)
{
    PdlSession *session = channel ? channel->session : nullptr;
    // The bitmap size is derived from width and height, not passed in, so bits must hold as many
    // bytes as dl_MaskBytes reports. The length itself is not written; the stream carries just the
    // two dimensions.
    DWORD length = dl_MaskBytes(width, height);
    if (length && !bits)
        return -1;
    return Record(
        channel, [&] { return pdl_SetMaskPattern(channel, ox, oy, target, kind, 1, colour, width, height, bits); },
        [&] {
            Out out(channel);
            out.Op(code);
            if (code == DL_MASK_PATTERN)
                out.W16(ox).W16(oy);
            else
                out.Real(fx).Real(fy);
            // The constant 1 after the colour is the same value the library call receives after
            // kind, so change both together.
            out.U8(target).Colour(kind, colour).U8(1).W16(width).W16(height).Bytes(bits, length);
            return Background(out, session).Result();
        });
}

}  // namespace

INT dl_RecordHatchPattern(OutputChannel *channel, INT originX, INT originY, BYTE target, BYTE kind, BYTE style,
                          DWORD colour)
{
    // The two zeros fill the real origin, which Hatch ignores for this opcode.
    return Hatch(channel, DL_HATCH_PATTERN, originX, originY, 0, 0, target, kind, style, colour);
}

INT dl_RecordHatchPatternReal(OutputChannel *channel, FLOAT originX, FLOAT originY, BYTE target, BYTE kind,
                              BYTE style, DWORD colour)
{
    // The origin is passed twice: truncated toward zero for the library and unchanged for the
    // stream. An origin of 7.75 is drawn from 7 but recorded as 7.75.
    return Hatch(channel, DL_HATCH_PATTERN_REAL, static_cast<INT>(originX), static_cast<INT>(originY), originX,
                 originY, target, kind, style, colour);
}

INT dl_RecordMaskPattern(OutputChannel *channel, INT originX, INT originY, BYTE target, BYTE kind, DWORD colour,
                         WORD width, WORD height, const BYTE *bits)
{
    return Mask(channel, DL_MASK_PATTERN, originX, originY, 0, 0, target, kind, colour, width, height, bits);
}

INT dl_RecordMaskPatternReal(OutputChannel *channel, FLOAT originX, FLOAT originY, BYTE target, BYTE kind,
                             DWORD colour, WORD width, WORD height, const BYTE *bits)
{
    // As with the real hatch, the library gets the truncated origin and the stream the real one.
    return Mask(channel, DL_MASK_PATTERN_REAL, static_cast<INT>(originX), static_cast<INT>(originY), originX, originY,
                target, kind, colour, width, height, bits);
}

INT dl_RecordRasterPattern(OutputChannel *channel, INT originX, INT originY, BYTE target, BYTE kind, BYTE bits,
                           WORD width, WORD height, BYTE constant, DWORD length, const BYTE *data)
{
    // Checked ahead of Record so that a missing buffer cannot leave a header without its data.
    // Zero length is valid: the record then ends after a length field of 0.
    if (length && !data)
        return -1;
    return Record(
        channel,
        [&] {
            return pdl_SetRasterPattern(channel, originX, originY, target, kind, bits, width, height, constant, length,
                                        data);
        },
        [&] {
            // Unlike the hatch and mask records, kind goes out as a plain byte with no colour
            // after it, so it is not checked here, and no session background follows.
            return Out(channel)
                .Op(DL_RASTER_PATTERN)
                .W16(originX)
                .W16(originY)
                .U8(target)
                .U8(kind)
                .U8(bits)
                .W16(width)
                .W16(height)
                .U8(constant)
                .U32(length)
                .Bytes(data, length)
                .Result();
        });
}

INT dl_RecordMovePoint(OutputChannel *channel, INT x, INT y)
{
    // Both move recorders use the one real-valued library call; only the stream tells the integer
    // and real forms apart.
    return Record(
        channel, [&] { return pdl_MovePoint(channel, static_cast<FLOAT>(x), static_cast<FLOAT>(y)); },
        [&] { return Out(channel).Op(DL_MOVE_POINT).W16(x).W16(y).Result(); });
}

INT dl_RecordMovePointReal(OutputChannel *channel, FLOAT x, FLOAT y)
{
    return Record(
        channel, [&] { return pdl_MovePoint(channel, x, y); },
        [&] { return Out(channel).Op(DL_MOVE_POINT_REAL).Real(x).Real(y).Result(); });
}

INT dl_RecordLinePath(OutputChannel *channel, WORD count, const INT *points)
{
    // count is in points of two INTs each, so points must hold count * 2 values.
    if (count && !points)
        return -1;
    return Record(
        channel,
        [&] {
            if (count == 0)
                return pdl_AddLinePath(channel, 0, nullptr);
            // The library takes SHORT pairs, so the INT points are narrowed into a temporary
            // buffer. Since count is a WORD, the size is at most 65535 * 2 * 2 = 262140 bytes and
            // the product cannot overflow.
            SHORT *pairs = static_cast<SHORT *>(pdl_Alloc(channel, nullptr, count * 2u * sizeof(SHORT)));
            if (!pairs)
                return -1;
            for (DWORD i = 0; i < count * 2u; ++i)
                pairs[i] = static_cast<SHORT>(points[i]);
            INT r = pdl_AddLinePath(channel, count, pairs);
            // The buffer is released whether or not the call succeeded, and the call's result is
            // kept in r so that a failure still reaches Record.
            pdl_Free(channel, nullptr, pairs);
            return r;
        },
        [&] {
            Out out(channel);
            out.Op(DL_LINE_PATH).W16(count);
            for (DWORD i = 0; i < count * 2u; ++i)
                out.W16(points[i]);
            return out.Result();
        });
}

INT dl_RecordLinePathReal(OutputChannel *channel, WORD count, const INT *points)
{
    if (count && !points)
        return -1;
    return Record(
        channel,
        [&] {
            // An empty path skips the allocation, so what pdl_Alloc does with size 0 never
            // matters. The byte form then writes the opcode and a count of 0.
            if (count == 0)
                return pdl_AddLinePathReal(channel, 0, nullptr);
            FLOAT *pairs = static_cast<FLOAT *>(pdl_Alloc(channel, nullptr, count * 2u * sizeof(FLOAT)));
            if (!pairs)
                return -1;
            // The points come in sixteenths even in this real form, and both outputs scale them
            // through Fixed, so they agree: 24 becomes 1.5 in each.
            for (DWORD i = 0; i < count * 2u; ++i)
                pairs[i] = Fixed(points[i]);
            INT r = pdl_AddLinePathReal(channel, count, pairs);
            pdl_Free(channel, nullptr, pairs);
            return r;
        },
        [&] {
            Out out(channel);
            out.Op(DL_LINE_PATH_REAL).W16(count);
            for (DWORD i = 0; i < count * 2u; ++i)
                out.Real(Fixed(points[i]));
            return out.Result();
        });
}

INT dl_RecordBezierPath(OutputChannel *channel, WORD count, const INT *points)
{
    if (count && !points)
        return -1;
    // The library receives the points as given, still in sixteenths; only the byte form converts
    // them. Scaling them before this call would change what the library gets.
    return Record(
        channel, [&] { return pdl_AddBezierPath(channel, count, points); },
        [&] {
            Out out(channel);
            out.Op(DL_BEZIER_PATH).W16(count);
            // count is in curve segments, not points: each takes three points, or six INTs, so a
            // count of 2 reads 12 values.
            for (DWORD i = 0; i < count * 6u; ++i)
                out.Real(Fixed(points[i]));
            return out.Result();
        });
}

INT dl_RecordEllipse(OutputChannel *channel, FLOAT centreX, FLOAT centreY, FLOAT radiusX, FLOAT radiusY, FLOAT start,
                     FLOAT end)
{
    return Record(
        channel, [&] { return pdl_DrawEllipseArc(channel, centreX, centreY, radiusX, radiusY, start, end); },
        [&] {
            return Out(channel)
                .Op(DL_ELLIPSE)
                .Real(centreX)
                .Real(centreY)
                .Real(radiusX)
                .Real(radiusY)
                .Real(start)
                .Real(end)
                .Result();
        });
}

INT dl_RecordRectangle(OutputChannel *channel, INT left, INT top, INT right, INT bottom)
{
    return Record(
        channel,
        [&] {
            return pdl_DrawRectangle(channel, static_cast<FLOAT>(left), static_cast<FLOAT>(top),
                                     static_cast<FLOAT>(right), static_cast<FLOAT>(bottom));
        },
        [&] { return Out(channel).Op(DL_RECTANGLE).W16(left).W16(top).W16(right).W16(bottom).Result(); });
}

INT dl_RecordRectangleReal(OutputChannel *channel, FLOAT left, FLOAT top, FLOAT right, FLOAT bottom)
{
    return Record(
        channel, [&] { return pdl_DrawRectangle(channel, left, top, right, bottom); },
        [&] { return Out(channel).Op(DL_RECTANGLE_REAL).Real(left).Real(top).Real(right).Real(bottom).Result(); });
}

INT dl_RecordImage(OutputChannel *channel, const ImageHeader *header)
{
    if (!header)
        return -1;
    return Record(
        channel, [&] { return pdl_BeginImage(channel, header); },
        [&] {
            Out out(channel);
            out.Op(DL_IMAGE).Real(header->x).Real(header->y);
            for (int i = 0; i < 6; ++i)
                out.Real(header->m[i]);
            out.W16(header->width).W16(header->height).U8(header->maskKind);
            // A mask kind of 2 adds a zero byte and the mask's byte size; other kinds go straight
            // on to the source kind.
            if (header->maskKind == 2)
                out.U8(0).U32(static_cast<DWORD>(header->maskBytes));
            out.U8(header->sourceKind);
            // The attribute block is part of this record only when the source kind is 2 and the
            // header marks it inline. Otherwise the record ends at the source kind, and
            // dl_RecordImageAttributes can write the same block separately.
            if (header->sourceKind == 2 && header->attributesInline == 1)
                Attributes(out, header);
            return out.Result();
        });
}

INT dl_RecordImageAttributes(OutputChannel *channel, const ImageHeader *header)
{
    if (!channel || !header)
        return -1;
    // Goes round Record on purpose of having no library counterpart: the channel mode is not
    // consulted here, so the caller decides when these bytes belong in the stream. That is also
    // why channel is tested above.
    Out out(channel);
    return Attributes(out, header).Result();
}

INT dl_RecordImageMask(OutputChannel *channel, const ImageMaskHeader *header)
{
    if (!header)
        return -1;
    return Record(
        channel, [&] { return pdl_BeginImageMask(channel, header); },
        [&] {
            Out out(channel);
            out.Op(DL_IMAGE_MASK).Real(header->x).Real(header->y).W16(header->width).W16(header->height);
            out.U8(header->paintWhereZero);
            for (int i = 0; i < 6; ++i)
                out.Real(header->m[i]);
            return out.U32(static_cast<DWORD>(header->maskBytes)).Result();
        });
}

INT dl_RecordImageData(OutputChannel *channel, const BYTE *bytes, DWORD length)
{
    if (length && !bytes)
        return -1;
    // Writes the raw bytes with no opcode or length in front, so they make sense only right after
    // the image record they belong to. An empty block succeeds and writes nothing.
    return Record(
        channel, [&] { return pdl_AddImageData(channel, bytes, length); },
        [&] { return Out(channel).Bytes(bytes, length).Result(); });
}

INT dl_RecordDataFont(OutputChannel *channel, FLOAT x, FLOAT y, DWORD glyphId, const GlyphRecordHead *glyph)
{
    // glyph->length counts the head as well as what follows it, so a value below the head's own
    // size is refused. The whole record is copied as one block, which means that many bytes must
    // be readable from glyph.
    if (!glyph || glyph->length < sizeof(GlyphRecordHead))
        return -1;
    return Record(
        channel, [&] { return pdl_DrawDataFont(channel, x, y, glyphId, glyph); },
        [&] { return Out(channel).Op(DL_DATA_FONT).Real(x).Real(y).U32(glyphId).Bytes(glyph, glyph->length).Result(); });
}

INT dl_RecordDataFontAt(OutputChannel *channel, const DlGlyphAt *at, const GlyphRecordHead *glyph)
{
    if (!at)
        return -1;
    // The glyph id is fixed at 0 for the positioned forms. A null glyph or channel is left to
    // dl_RecordDataFont to refuse.
    return dl_RecordDataFont(channel, static_cast<FLOAT>(at->x), static_cast<FLOAT>(at->y), 0, glyph);
}

INT dl_RecordDataFontReal(OutputChannel *channel, const DlGlyphAtReal *at, const GlyphRecordHead *glyph)
{
    if (!at)
        return -1;
    return dl_RecordDataFont(channel, at->x, at->y, 0, glyph);
}

INT dl_RecordStartJob(OutputChannel *channel, BYTE flags, WORD first, WORD second)
{
    // The library gets just the top two bits of flags as a number from 0 to 3, so 0x40 gives 1 and
    // 0xC0 gives 3. The stream keeps the whole byte.
    return Record(
        channel, [&] { return pdl_StartJob(channel, static_cast<WORD>(flags >> 6), first, second); },
        [&] { return Out(channel).Op(DL_START_JOB).U8(flags).W16(first).W16(second).Result(); });
}

INT dl_RecordEndJob(OutputChannel *channel)
{
    return Record(
        channel, [&] { return pdl_EndJob(channel); }, [&] { return Out(channel).Op(DL_END_JOB).Result(); });
}

INT dl_RecordStartPage(OutputChannel *channel)
{
    PdlSession *session = channel ? channel->session : nullptr;
    // Both halves read the session's page blocks, so a missing session fails in every mode, unlike
    // dl_RecordEndPage.
    if (!session)
        return -1;
    return Record(
        channel, [&] { return pdl_StartPage(channel, &session->pageSetup, session->spool, &session->pageMode); },
        [&] {
            // The spool block is optional. The library gets the pointer as it is, null included,
            // but the stream gets a zero-filled block in its place, so the record keeps a fixed
            // length.
            PdlSpoolBlock spool{};
            if (session->spool)
                spool = *session->spool;
            return Out(channel)
                .Op(DL_START_PAGE)
                .Bytes(&session->pageSetup, PDL_PAGE_SETUP_SIZE)
                .Bytes(&spool, PDL_SPOOL_BLOCK_SIZE)
                .Bytes(&session->pageMode, PDL_PAGE_MODE_SIZE)
                .Result();
        });
}

INT dl_RecordEndPage(OutputChannel *channel)
{
    PdlSession *session = channel ? channel->session : nullptr;
    // Only the library call needs the session, for its page setup. A channel that just writes
    // bytes can end a page without one.
    return Record(
        channel, [&] { return session ? pdl_EndPage(channel, &session->pageSetup) : -1; },
        [&] { return Out(channel).Op(DL_END_PAGE).Result(); });
}

INT dl_RecordShowPage(OutputChannel *channel)
{
    return Record(
        channel, [&] { return pdl_ShowPage(channel); }, [&] { return Out(channel).Op(DL_SHOW_PAGE).Result(); });
}

INT dl_RecordPatternResolution(OutputChannel *channel, BYTE selector, WORD resolution)
{
    // The selector goes only into the stream; the library is given the resolution alone.
    return Record(
        channel, [&] { return pdl_SetPatternResolution(channel, resolution); },
        [&] { return Out(channel).Op(DL_PATTERN_RESOLUTION).U8(selector).W16(resolution).Result(); });
}

INT dl_RecordGraphicsMode(OutputChannel *channel, DWORD first, DWORD second)
{
    // The stream reduces both values to bits, 1 for first and 4 for second: (5, 0) gives 1, (0, 3)
    // gives 4 and two nonzero values give 5.
    BYTE flags = static_cast<BYTE>((first != 0 ? 1 : 0) | (second != 0 ? 4 : 0));
    // The library takes the two values in the opposite order, second before first, and as 16-bit
    // values, not as the combined flags.
    return Record(
        channel, [&] { return pdl_SetGraphicsMode(channel, static_cast<WORD>(second), static_cast<WORD>(first)); },
        [&] { return Out(channel).Op(DL_GRAPHICS_MODE).U8(flags).Result(); });
}

// Only stores state in the session: nothing is written or sent, whatever the channel mode. The
// kind, flag and colour stay in force for later hatch and mask patterns until the next call. The
// kind is not checked here, so an unknown one shows up as a failed write later.
INT dl_SetPatternBackground(OutputChannel *channel, BYTE slot, BYTE kind, BYTE flag, DWORD colour)
{
    PdlSession *session = channel ? channel->session : nullptr;
    if (!session)
        return -1;
    session->patternSlot = slot;
    session->patternKind = kind;
    // The stored flag is not the argument: 1 becomes 2, and every other value, 0 included, becomes
    // 1.
    session->patternFlag = flag == 1 ? 2 : 1;
    session->patternColour = colour;
    return 0;
}

INT dl_SendJobBlock(OutputChannel *channel, const JobBlockHead *block, DWORD total, INT which)
{
    // The payload is total - 8 bytes: a smaller total would wrap.
    if (!block || total < sizeof(JobBlockHead))
        return -1;
    // The library gets the block with its head and no total, while the stream gets only the
    // payload, without an opcode. A total of 40 writes 32 bytes starting after the head; a total
    // of exactly 8 writes nothing and succeeds.
    return Record(
        channel, [&] { return pdl_SendJobBlock(channel, block, 0, which == DL_JOB_HEADER ? 1 : 0); },
        [&] {
            return Out(channel)
                .Bytes(reinterpret_cast<const BYTE *>(block) + sizeof(JobBlockHead), total - sizeof(JobBlockHead))
                .Result();
        });
}
