// The library's 59 exported entry points: each gathers its arguments into a
// call (copying the data its pointers give, by the lengths the other
// arguments state) and runs it on its session.
#include "krl.h"

#include <cstring>

// Turns plain C calls into KrlCall records and hands them to the session code. Except for
// KR_Initialize, each export builds a temporary Collect, adds its arguments in declaration order
// and ends with Run, which copies the pointed-to data and passes the record, with the reason for a
// refusal if there is one, to krl_Run. KR_Initialize has no session yet, so it resolves its blocks
// itself and goes to krl_Initialize instead. The order of the added arguments must match the entry
// point's text from krl_Signature, because the characters there are paired with the arguments by
// position. No state is shared between calls here.
PDLHANDLE krl_Initialize(const KrlCall &call, PdlRenderBlock *render);
// The text in refused is empty when the length of each non-null pointer was found; otherwise it
// names the first argument that failed.
INT krl_Run(PDLHANDLE h, const KrlCall &call, const std::string &refused);

namespace {

// The largest job block or glyph record taken.
const DWORD kMaxJobBlock = 64u << 20;
// Both limits are inclusive: a job block may have up to 67108864 bytes and a glyph record up to
// 1048576. They bound how much is read from the caller's memory on the word of a length field
// inside the data.
const DWORD kMaxGlyph = 1u << 20;

// Gathers one call in two steps: F, N and P only note the arguments, then Resolve copies what the
// pointers give. Each adder returns the object itself, so the calls chain and run from left to
// right, which fixes the argument order.
class Collect {
public:
    explicit Collect(DWORD entry)
    {
        call_.entry = entry;
    }
    Collect &F(FLOAT v)
    {
        // A double holds each float exactly, so nothing is lost on the way into KrlArg.
        return Number(v);
    }
    Collect &N(DWORD v)
    {
        // WORD arguments widen to DWORD here, and a double holds each 32-bit integer exactly.
        return Number(v);
    }
    // Notes the address and whether it is null, but reads nothing yet: the length may depend on
    // the other arguments, so the copy waits for Resolve.
    Collect &P(const void *p)
    {
        KrlArg a;
        a.null = p == nullptr;
        call_.args.push_back(a);
        pointers_.push_back(p);
        return *this;
    }
    // Copies the pointed-to data; a length that cannot be known refuses the call.
    void Resolve()
    {
        // The signature and the argument list are walked together, and the shorter one ends the
        // loop.
        const char *sig = krl_Signature(call_.entry);
        for (size_t i = 0; sig[i] && i < call_.args.size(); ++i) {
            const BYTE *p = static_cast<const BYTE *>(pointers_[i]);
            // Skips numbers as well as null pointers, since Number stores a null address for its
            // argument. A null pointer given by the caller is still told apart by the null flag
            // that P has set.
            if (!p)
                continue;
            char kind = sig[i];
            size_t length = 0;
            // Job blocks and glyph records state their size in their own head, so the head is read
            // first. The caller's memory must therefore hold at least a full head, even when the
            // sizes in it are then refused.
            if (kind == 'J') {
                JobBlockHead head;
                // Copying into a local head avoids any demand on the alignment of the caller's
                // pointer.
                std::memcpy(&head, p, sizeof(head));
                // The signed comparison comes first so that a negative totalSize is refused before
                // the cast to DWORD. The payload must fill exactly what the head leaves: a
                // totalSize of sizeof(head) + 100 needs a payloadLength of 100, and a block with
                // no payload needs 0.
                if (head.totalSize < static_cast<INT>(sizeof(head)) ||
                    static_cast<DWORD>(head.totalSize) > kMaxJobBlock ||
                    head.payloadLength != head.totalSize - static_cast<INT>(sizeof(head))) {
                    Refuse(i, "the job block's sizes " + std::to_string(head.totalSize) + " and " +
                                  std::to_string(head.payloadLength) + " do not agree");
                    // Only the head is kept, as the stated sizes cannot be used to read further.
                    // The loop goes on, so the remaining arguments are still copied.
                    call_.args[i].bytes.assign(p, p + sizeof(head));
                    continue;
                }
                length = static_cast<size_t>(head.totalSize);
            } else if (kind == 'Y') {
                GlyphRecordHead head;
                std::memcpy(&head, p, sizeof(head));
                // The record must be at least as long as its head and a multiple of four bytes: a
                // length ending in binary 10 or 01 fails the test with 3, so 4098 is refused and
                // 4100 passes.
                if (head.length < sizeof(head) || head.length > kMaxGlyph || (head.length & 3)) {
                    Refuse(i, "the glyph record's length " + std::to_string(head.length) + " is not valid");
                    call_.args[i].bytes.assign(p, p + sizeof(head));
                    continue;
                }
                // The length counts from the start of the record, head included, so the copy below
                // starts at p and not behind the head.
                length = head.length;
            } else if (!krl_PointedLength(call_, i, length)) {
                // The argument keeps no bytes but its null flag stays false, so it does not look
                // like a null pointer.
                Refuse(i, "its length cannot be known from the other arguments");
                continue;
            }
            // The record now owns its copy, and the caller's memory is not needed for this
            // argument any more. A length of 0 leaves the bytes empty.
            call_.args[i].bytes.assign(p, p + length);
        }
    }
    // Ends a chain. The temporary Collect lives until the full expression is done, so the call and
    // the refusal text stay valid throughout krl_Run. A refused call is passed on too, together
    // with its reason.
    INT Run(PDLHANDLE h)
    {
        Resolve();
        return krl_Run(h, call_, refused_);
    }
    // Gives a reference into this object, so the Collect must outlive its use; KR_Initialize keeps
    // a named one for that.
    const KrlCall &Call() const
    {
        return call_;
    }

private:
    // Adds a null address beside the number to keep pointers_ the same length as the argument
    // list; without it Resolve would pair later pointers with the wrong arguments.
    Collect &Number(double v)
    {
        KrlArg a;
        a.number = v;
        call_.args.push_back(a);
        pointers_.push_back(nullptr);
        return *this;
    }
    // Keeps the first reason only. Arguments are counted from 1 after the session handle, so a bad
    // glyph in KR_DrawDataFont, at index 3, is reported as "argument 4".
    void Refuse(size_t i, const std::string &why)
    {
        if (refused_.empty())
            refused_ = "argument " + std::to_string(i + 1) + ": " + why;
    }
    // Numbers and null flags are filled in as arguments arrive; the bytes stay empty until
    // Resolve.
    KrlCall call_;
    // The caller's addresses, one for each entry of call_.args and null for numbers. They are not
    // owned and are read only in Resolve.
    std::vector<const void *> pointers_;
    std::string refused_;
};

}  // namespace

// The exports use extern "C" so that their names carry no C++ mangling and can be looked up as
// written.
extern "C" __declspec(dllexport) PDLHANDLE
    KR_Initialize(PdlDeviceBlock *device, PdlSpoolBlock *spool, PdlRenderBlock *render, PdlColourBlock *colour,
                  PdlDebugBlock *debug, PdlNameBlock *name)
{
    Collect c(PDL_INDEX_Initialize);
    c.P(device).P(spool).P(render).P(colour).P(debug).P(name).Resolve();
    // The render block goes along a second time as the caller's own pointer: the call holds just a
    // copy, and anything written to that would not reach the caller.
    return krl_Initialize(c.Call(), render);
}

extern "C" __declspec(dllexport) INT
    KR_SetAxis(PDLHANDLE h, FLOAT m11, FLOAT m12, FLOAT m21, FLOAT m22, FLOAT dx, FLOAT dy)
{
    return Collect(PDL_INDEX_SetAxis).F(m11).F(m12).F(m21).F(m22).F(dx).F(dy).Run(h);
}

extern "C" __declspec(dllexport) INT KR_InitClip(PDLHANDLE h)
{
    // With no arguments the list is empty, Resolve has nothing to do and no refusal can arise.
    return Collect(PDL_INDEX_InitClip).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_SetRectangleClip(PDLHANDLE h, WORD mode, const PdlPoint *first, const PdlPoint *second)
{
    return Collect(PDL_INDEX_SetRectangleClip).N(mode).P(first).P(second).Run(h);
}

extern "C" __declspec(dllexport) INT KR_ClipPath(PDLHANDLE h, WORD mode)
{
    return Collect(PDL_INDEX_ClipPath).N(mode).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetLineWidth(PDLHANDLE h, FLOAT width)
{
    return Collect(PDL_INDEX_SetLineWidth).F(width).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetLineCap(PDLHANDLE h, WORD cap)
{
    return Collect(PDL_INDEX_SetLineCap).N(cap).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetLineJoin(PDLHANDLE h, WORD join)
{
    return Collect(PDL_INDEX_SetLineJoin).N(join).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetMiterLimit(PDLHANDLE h, FLOAT limit)
{
    return Collect(PDL_INDEX_SetMiterLimit).F(limit).Run(h);
}

// The count goes in ahead of the dashes and is the only argument that tells how many floats they
// hold.
extern "C" __declspec(dllexport) INT
    KR_SetLineType(PDLHANDLE h, WORD type, FLOAT offset, WORD count, const FLOAT *dashes)
{
    return Collect(PDL_INDEX_SetLineType).N(type).F(offset).N(count).P(dashes).Run(h);
}

extern "C" __declspec(dllexport) INT KR_AdjustStroke(PDLHANDLE h, DWORD value)
{
    return Collect(PDL_INDEX_AdjustStroke).N(value).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetFillMode(PDLHANDLE h, WORD mode)
{
    return Collect(PDL_INDEX_SetFillMode).N(mode).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetDrawMode(PDLHANDLE h, WORD mode)
{
    return Collect(PDL_INDEX_SetDrawMode).N(mode).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetRopMode(PDLHANDLE h, WORD kind, DWORD rop)
{
    return Collect(PDL_INDEX_SetRopMode).N(kind).N(rop).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetSolidColor(PDLHANDLE h, WORD target, WORD kind, const BYTE *colour)
{
    // The colour has no length of its own; the number of its bytes follows from the colour kind.
    return Collect(PDL_INDEX_SetSolidColor).N(target).N(kind).P(colour).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_SetHatchPattern(PDLHANDLE h, const PdlPoint *origin, WORD target, WORD foreKind, WORD backKind, WORD style,
                       const BYTE *fore, const BYTE *back, WORD background, WORD styleLow)
{
    // Fore and back colours each have their own kind, both added before either pointer. Swapping
    // the kinds would still compile but could copy the wrong number of bytes.
    return Collect(PDL_INDEX_SetHatchPattern)
        .P(origin)
        .N(target)
        .N(foreKind)
        .N(backKind)
        .N(style)
        .P(fore)
        .P(back)
        .N(background)
        .N(styleLow)
        .Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_SetMaskPattern(PDLHANDLE h, const PdlPoint *origin, WORD target, WORD foreKind, WORD one, const BYTE *fore,
                      WORD width, WORD height, const BYTE *bits, WORD backKind, const BYTE *back, WORD background)
{
    // No byte length is passed for the bits; the width and height added before them are what
    // describes their extent.
    return Collect(PDL_INDEX_SetMaskPattern)
        .P(origin)
        .N(target)
        .N(foreKind)
        .N(one)
        .P(fore)
        .N(width)
        .N(height)
        .P(bits)
        .N(backKind)
        .P(back)
        .N(background)
        .Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_SetRasterPattern(PDLHANDLE h, const PdlPoint *origin, WORD target, WORD colourKind, WORD bits, WORD width,
                        WORD height, WORD rowBytes, DWORD length, const BYTE *data)
{
    return Collect(PDL_INDEX_SetRasterPattern)
        .P(origin)
        .N(target)
        .N(colourKind)
        .N(bits)
        .N(width)
        .N(height)
        .N(rowBytes)
        .N(length)
        .P(data)
        .Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetGraphicsMode(PDLHANDLE h, WORD first, WORD second)
{
    return Collect(PDL_INDEX_SetGraphicsMode).N(first).N(second).Run(h);
}

extern "C" __declspec(dllexport) INT KR_InitPath(PDLHANDLE h)
{
    return Collect(PDL_INDEX_InitPath).Run(h);
}

extern "C" __declspec(dllexport) INT KR_ClosePath(PDLHANDLE h)
{
    return Collect(PDL_INDEX_ClosePath).Run(h);
}

extern "C" __declspec(dllexport) INT KR_DrawPath(PDLHANDLE h)
{
    return Collect(PDL_INDEX_DrawPath).Run(h);
}

extern "C" __declspec(dllexport) INT KR_AddLinePath(PDLHANDLE h, WORD count, const FLOAT *points)
{
    return Collect(PDL_INDEX_AddLinePath).N(count).P(points).Run(h);
}

extern "C" __declspec(dllexport) INT KR_AddRectanglePath(PDLHANDLE h, FLOAT x, FLOAT y)
{
    return Collect(PDL_INDEX_AddRectanglePath).F(x).F(y).Run(h);
}

extern "C" __declspec(dllexport) INT KR_DrawLine(PDLHANDLE h, WORD count, const FLOAT *points)
{
    return Collect(PDL_INDEX_DrawLine).N(count).P(points).Run(h);
}

extern "C" __declspec(dllexport) INT KR_DrawScanline(PDLHANDLE h)
{
    return Collect(PDL_INDEX_DrawScanline).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_DrawRectangle(PDLHANDLE h, FLOAT left, FLOAT top, FLOAT right, FLOAT bottom, WORD one)
{
    return Collect(PDL_INDEX_DrawRectangle).F(left).F(top).F(right).F(bottom).N(one).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_DrawImageMask(PDLHANDLE h, FLOAT x, FLOAT y, FLOAT m0, FLOAT m1, FLOAT m2, FLOAT m3, FLOAT m4, FLOAT m5,
                     WORD width, WORD height, WORD paintWhereZero, DWORD length, const BYTE *data)
{
    return Collect(PDL_INDEX_DrawImageMask)
        .F(x)
        .F(y)
        .F(m0)
        .F(m1)
        .F(m2)
        .F(m3)
        .F(m4)
        .F(m5)
        .N(width)
        .N(height)
        .N(paintWhereZero)
        .N(length)
        .P(data)
        .Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_DrawImage(PDLHANDLE h, FLOAT x, FLOAT y, FLOAT m0, FLOAT m1, FLOAT m2, FLOAT m3, FLOAT m4, FLOAT m5, WORD width,
                 WORD height, WORD hasMask, WORD maskOption, DWORD maskBytes, WORD hasSource, WORD colourKind,
                 WORD paletteBits, WORD paletteEntries, WORD paletteBytes, DWORD paletteLength, const BYTE *palette,
                 WORD compression, WORD bitsPerComponent, WORD attributesInline, DWORD imageBytes, const BYTE *mask,
                 const BYTE *data, DWORD zero)
{
    // A long list with three separate pointers: the palette is argument 20, the mask 25 and the
    // data 26, while their byte counts stand at 19, 13 and 24. Any change to the order here must
    // be made in the signature as well.
    return Collect(PDL_INDEX_DrawImage)
        .F(x)
        .F(y)
        .F(m0)
        .F(m1)
        .F(m2)
        .F(m3)
        .F(m4)
        .F(m5)
        .N(width)
        .N(height)
        .N(hasMask)
        .N(maskOption)
        .N(maskBytes)
        .N(hasSource)
        .N(colourKind)
        .N(paletteBits)
        .N(paletteEntries)
        .N(paletteBytes)
        .N(paletteLength)
        .P(palette)
        .N(compression)
        .N(bitsPerComponent)
        .N(attributesInline)
        .N(imageBytes)
        .P(mask)
        .P(data)
        .N(zero)
        .Run(h);
}

extern "C" __declspec(dllexport) INT KR_DrawFont(PDLHANDLE h)
{
    return Collect(PDL_INDEX_DrawFont).Run(h);
}

extern "C" __declspec(dllexport) INT KR_StartJob(PDLHANDLE h, WORD mode)
{
    return Collect(PDL_INDEX_StartJob).N(mode).Run(h);
}

extern "C" __declspec(dllexport) INT KR_EndJob(PDLHANDLE h)
{
    return Collect(PDL_INDEX_EndJob).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_StartPage(PDLHANDLE h, const PdlPageMode *mode, const PdlSpoolBlock *spool, const PdlPageSetup *setup)
{
    // Three blocks, each copied on its own; one that is null is recorded as null and does not stop
    // the others.
    return Collect(PDL_INDEX_StartPage).P(mode).P(spool).P(setup).Run(h);
}

extern "C" __declspec(dllexport) INT KR_EndPage(PDLHANDLE h, const PdlPageSetup *setup)
{
    return Collect(PDL_INDEX_EndPage).P(setup).Run(h);
}

extern "C" __declspec(dllexport) INT KR_ShowPage(PDLHANDLE h)
{
    return Collect(PDL_INDEX_ShowPage).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetPatternResolution(PDLHANDLE h, WORD resolution)
{
    return Collect(PDL_INDEX_SetPatternResolution).N(resolution).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetColorParameter(PDLHANDLE h, const PdlColourBlock *colour)
{
    return Collect(PDL_INDEX_SetColorParameter).P(colour).Run(h);
}

extern "C" __declspec(dllexport) INT KR_MovePoint(PDLHANDLE h, FLOAT x, FLOAT y)
{
    return Collect(PDL_INDEX_MovePoint).F(x).F(y).Run(h);
}

extern "C" __declspec(dllexport) INT KR_Finalize(PDLHANDLE h)
{
    return Collect(PDL_INDEX_Finalize).Run(h);
}

extern "C" __declspec(dllexport) INT KR_GetMemSize(PDLHANDLE h)
{
    return Collect(PDL_INDEX_GetMemSize).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_AddEllipseArcPath(PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT rx, FLOAT ry, FLOAT start, FLOAT end)
{
    // The arc, chord and pie versions take identical arguments, so the entry index alone tells
    // them apart; a wrong index would compile and draw another shape.
    return Collect(PDL_INDEX_AddEllipseArcPath).F(cx).F(cy).F(rx).F(ry).F(start).F(end).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_AddEllipseChordPath(PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT rx, FLOAT ry, FLOAT start, FLOAT end)
{
    return Collect(PDL_INDEX_AddEllipseChordPath).F(cx).F(cy).F(rx).F(ry).F(start).F(end).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_AddEllipsePiePath(PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT rx, FLOAT ry, FLOAT start, FLOAT end)
{
    return Collect(PDL_INDEX_AddEllipsePiePath).F(cx).F(cy).F(rx).F(ry).F(start).F(end).Run(h);
}

extern "C" __declspec(dllexport) INT KR_AddBezierPath(PDLHANDLE h, WORD count, const FLOAT *points)
{
    return Collect(PDL_INDEX_AddBezierPath).N(count).P(points).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_AddRoundRectanglePath(PDLHANDLE h, FLOAT left, FLOAT top, FLOAT right, FLOAT bottom, FLOAT rx, FLOAT ry)
{
    return Collect(PDL_INDEX_AddRoundRectanglePath).F(left).F(top).F(right).F(bottom).F(rx).F(ry).Run(h);
}

extern "C" __declspec(dllexport) INT KR_DrawCircleArc(PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT r, FLOAT start, FLOAT end)
{
    return Collect(PDL_INDEX_DrawCircleArc).F(cx).F(cy).F(r).F(start).F(end).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_DrawEllipseArc(PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT rx, FLOAT ry, FLOAT start, FLOAT end)
{
    return Collect(PDL_INDEX_DrawEllipseArc).F(cx).F(cy).F(rx).F(ry).F(start).F(end).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_DrawEllipseChord(PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT rx, FLOAT ry, FLOAT start, FLOAT end)
{
    return Collect(PDL_INDEX_DrawEllipseChord).F(cx).F(cy).F(rx).F(ry).F(start).F(end).Run(h);
}

extern "C" __declspec(dllexport) INT KR_DrawCirclePie(PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT r, FLOAT start, FLOAT end)
{
    return Collect(PDL_INDEX_DrawCirclePie).F(cx).F(cy).F(r).F(start).F(end).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_DrawEllipsePie(PDLHANDLE h, FLOAT cx, FLOAT cy, FLOAT rx, FLOAT ry, FLOAT start, FLOAT end)
{
    return Collect(PDL_INDEX_DrawEllipsePie).F(cx).F(cy).F(rx).F(ry).F(start).F(end).Run(h);
}

extern "C" __declspec(dllexport) INT KR_DrawBezier(PDLHANDLE h, WORD count, FLOAT x, FLOAT y, const FLOAT *points)
{
    // The point x, y stands between the count and the array, so the array is argument 4 here, not
    // 2 as in KR_AddBezierPath.
    return Collect(PDL_INDEX_DrawBezier).N(count).F(x).F(y).P(points).Run(h);
}

extern "C" __declspec(dllexport) INT
    KR_DrawRoundRectangle(PDLHANDLE h, FLOAT left, FLOAT top, FLOAT right, FLOAT bottom, FLOAT rx, FLOAT ry)
{
    return Collect(PDL_INDEX_DrawRoundRectangle).F(left).F(top).F(right).F(bottom).F(rx).F(ry).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetLogFont(PDLHANDLE h)
{
    return Collect(PDL_INDEX_SetLogFont).Run(h);
}

extern "C" __declspec(dllexport) INT KR_DrawCodeFont(PDLHANDLE h)
{
    return Collect(PDL_INDEX_DrawCodeFont).Run(h);
}

// No length is passed for the glyph: it must begin with a GlyphRecordHead whose length covers the
// whole record.
extern "C" __declspec(dllexport) INT KR_DrawDataFont(PDLHANDLE h, FLOAT x, FLOAT y, DWORD glyphId, const BYTE *glyph)
{
    return Collect(PDL_INDEX_DrawDataFont).F(x).F(y).N(glyphId).P(glyph).Run(h);
}

// The pointer type covers the head only, but the payload must follow it directly in memory, since
// the block is copied as one run of totalSize bytes.
extern "C" __declspec(dllexport) INT KR_SendJobHeader(PDLHANDLE h, const JobBlockHead *block)
{
    return Collect(PDL_INDEX_SendJobHeader).P(block).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SendJobTrailer(PDLHANDLE h, const JobBlockHead *block)
{
    return Collect(PDL_INDEX_SendJobTrailer).P(block).Run(h);
}

extern "C" __declspec(dllexport) INT KR_ErrorFinalize(PDLHANDLE h)
{
    return Collect(PDL_INDEX_ErrorFinalize).Run(h);
}

extern "C" __declspec(dllexport) INT KR_SetRasterSmoothingMode(PDLHANDLE h, WORD mode, WORD parameter)
{
    return Collect(PDL_INDEX_SetRasterSmoothingMode).N(mode).N(parameter).Run(h);
}
