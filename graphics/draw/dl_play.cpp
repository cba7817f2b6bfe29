// The display-list player: the reader with its refills (unused bytes handed
// back to the source before each refill, long blocks read past the buffer),
// the decoding of every command through the dispatch tables into a command
// record, and the replay of each command through the library wrappers. The
// command dump of "brenna dl dump" decodes with the same tables.
//
// Stored bytes are input: every length is checked against its limit before
// anything is allocated, every block comes from the channel's counted
// allocator and is freed on every path.
#include "dl.h"

#include "och.h"
#include "pdl.h"

#include <algorithm>
#include <cstring>

namespace {

// ---- reading ----

// Refills the buffer: the unused bytes go back to the source first.
bool dl_Refill(DlReader *r)
{
    DWORD unused = r->held - r->position;
    r->held = r->position = 0;
    if (unused && r->source.unread(r->source.context, unused) != 0) {
        r->error = DL_FAILED;
        return false;
    }
    INT n = r->source.read(r->source.context, r->capacity, r->data);
    if (n <= 0 || static_cast<DWORD>(n) > r->capacity) {
        r->error = n == 0 ? DL_END_OF_DATA : DL_FAILED;
        return false;
    }
    r->held = static_cast<DWORD>(n);
    return true;
}

// Reads n bytes: what the buffer holds, then (for a block longer than the
// buffer) whole reads straight into the destination and the rest limited to
// the bytes still needed, after which the buffer is empty.
bool ReadBytes(DlReader *r, void *destination, DWORD n)
{
    BYTE *out = static_cast<BYTE *>(destination);
    DWORD have = r->held - r->position;
    if (n <= have) {
        std::memcpy(out, r->data + r->position, n);
        r->position += n;
        r->consumed += n;
        return true;
    }
    if (n <= r->capacity) {
        // A short read: hand back what is held and refill from there.
        while (r->held - r->position < n) {
            DWORD before = r->held - r->position;
            if (!dl_Refill(r))
                return false;
            if (r->held <= before) {
                // The source gave no more than before: the data ends here.
                r->error = DL_END_OF_DATA;
                return false;
            }
        }
        std::memcpy(out, r->data + r->position, n);
        r->position += n;
        r->consumed += n;
        return true;
    }
    std::memcpy(out, r->data + r->position, have);
    r->position = r->held;
    r->consumed += have;
    out += have;
    n -= have;
    while (n) {
        WORD ask = static_cast<WORD>(std::min<DWORD>(n, r->capacity));
        INT got = r->source.read(r->source.context, ask, out);
        if (got <= 0 || static_cast<DWORD>(got) > ask) {
            r->error = got == 0 ? DL_END_OF_DATA : DL_FAILED;
            return false;
        }
        out += got;
        n -= static_cast<DWORD>(got);
        r->consumed += static_cast<DWORD>(got);
    }
    r->held = r->position = 0;
    return true;
}

bool ReadU8(DlReader *r, DWORD *v)
{
    BYTE b;
    if (r->position < r->held) {
        b = r->data[r->position++];
        ++r->consumed;
    } else if (!ReadBytes(r, &b, 1)) {
        return false;
    }
    *v = b;
    return true;
}

bool ReadU16(DlReader *r, DWORD *v)
{
    BYTE b[2];
    if (!ReadBytes(r, b, 2))
        return false;
    *v = (static_cast<DWORD>(b[0]) << 8) | b[1];
    return true;
}

bool ReadU32(DlReader *r, DWORD *v)
{
    BYTE b[4];
    if (!ReadBytes(r, b, 4))
        return false;
    *v = (static_cast<DWORD>(b[0]) << 24) | (static_cast<DWORD>(b[1]) << 16) | (static_cast<DWORD>(b[2]) << 8) | b[3];
    return true;
}

// A varint of at most DL_VARINT_MAX_BYTES bytes; a longer one is refused.
bool ReadVarint(DlReader *r, INT *value)
{
    BYTE bytes[DL_VARINT_MAX_BYTES];
    DWORD n = 0, b;
    do {
        if (n == DL_VARINT_MAX_BYTES)
            return false;
        if (!ReadU8(r, &b))
            return false;
        bytes[n++] = static_cast<BYTE>(b);
    } while (b & 0x80);
    return dl_DecodeVarint(bytes, n, value) == n;
}

// ---- decoding ----

DlValue *Add(DlCommand *c, char type)
{
    if (c->count >= DL_MAX_VALUES)
        return nullptr;
    DlValue *v = &c->values[c->count++];
    *v = DlValue{};
    v->type = type;
    return v;
}

bool Number(DlReader *r, DlCommand *c, char type)
{
    DWORD u = 0;
    bool ok = type == 'b' ? ReadU8(r, &u) : (type == 'h' || type == 'w') ? ReadU16(r, &u) : ReadU32(r, &u);
    if (!ok)
        return false;
    DlValue *v = Add(c, type);
    if (!v)
        return false;
    v->u = u;
    if (type == 'h')
        v->i = static_cast<SHORT>(u);
    return true;
}

// The most entries of one array: six floats for each of 65,535 curves.
const DWORD kMaxEntries = 6u * 0x10000u;

// A block of entries (bytes or array entries) of bytes bytes in counted
// memory; true with *data set (null for an empty block).
bool Block(DlReader *r, DlCommand *c, char type, DWORD entries, ULONGLONG bytes, void **data)
{
    *data = nullptr;
    DlValue *v = Add(c, type);
    if (!v || bytes > DL_MAX_DATA_BYTES)
        return false;
    v->length = entries;
    if (bytes == 0)
        return true;
    v->data = pdl_Alloc(r->channel, nullptr, static_cast<SIZE_T>(bytes));
    *data = v->data;
    return v->data != nullptr;
}

bool ReadBlock(DlReader *r, DlCommand *c, DWORD length)
{
    void *p;
    if (!Block(r, c, 'B', length, length, &p))
        return false;
    return length == 0 || ReadBytes(r, p, length);
}

// An array of count 16-bit values, kept as SHORT ('S') or converted to
// floats ('F').
bool ReadShorts(DlReader *r, DlCommand *c, ULONGLONG count, bool asFloats)
{
    void *p;
    if (count > kMaxEntries ||
        !Block(r, c, asFloats ? 'F' : 'S', static_cast<DWORD>(count), count * (asFloats ? 4u : 2u), &p))
        return false;
    for (DWORD i = 0; i < count; ++i) {
        DWORD u;
        if (!ReadU16(r, &u))
            return false;
        if (asFloats)
            static_cast<FLOAT *>(p)[i] = static_cast<FLOAT>(static_cast<SHORT>(u));
        else
            static_cast<SHORT *>(p)[i] = static_cast<SHORT>(u);
    }
    return true;
}

bool ReadFloats(DlReader *r, DlCommand *c, ULONGLONG count)
{
    void *p;
    if (count > kMaxEntries || !Block(r, c, 'F', static_cast<DWORD>(count), count * 4u, &p))
        return false;
    for (DWORD i = 0; i < count; ++i) {
        DWORD u;
        if (!ReadU32(r, &u))
            return false;
        std::memcpy(static_cast<FLOAT *>(p) + i, &u, 4);
    }
    return true;
}

// A kind byte (or 16-bit kind) and the colour bytes of the kind.
bool ReadColour(DlReader *r, DlCommand *c, bool wideKind)
{
    if (!Number(r, c, wideKind ? 'w' : 'b'))
        return false;
    DWORD kind = c->values[c->count - 1].u;
    DWORD n = wideKind ? (kind == DL_COLOUR_GREY ? 1 : 3) : dl_ColourBytes(kind);
    if (n == 0)
        return false;  // refused: no such colour kind
    BYTE b[3];
    if (!ReadBytes(r, b, n))
        return false;
    DlValue *v = Add(c, 'c');
    if (!v)
        return false;
    v->u = n == 1 ? b[0] * 0x010101u : (static_cast<DWORD>(b[0]) << 16) | (static_cast<DWORD>(b[1]) << 8) | b[2];
    return true;
}

DWORD Last(const DlCommand *c)
{
    return c->count ? c->values[c->count - 1].u : 0;
}

// Decodes arguments by a shape: b h w d f numbers; c colour of a byte kind, k
// of a 16-bit kind; m mask bits of the last two values (width, height); L
// bytes of the last value's length; P and A int16 pairs of the last value's
// count (A: count + 1, as floats); Q and a float pairs (a: count + 1); R six
// floats a count; C six floats for each of the first value's count; G floats
// of the last value's count.
bool ReadShape(DlReader *r, DlCommand *c, const char *shape)
{
    for (const char *s = shape; *s; ++s) {
        bool ok = true;
        switch (*s) {
        case 'b':
        case 'h':
        case 'w':
        case 'd':
        case 'f':
            ok = Number(r, c, *s);
            break;
        case 'c':
            ok = ReadColour(r, c, false);
            break;
        case 'k':
            ok = ReadColour(r, c, true);
            break;
        case 'm':
            ok = c->count >= 2 && ReadBlock(r, c, dl_MaskBytes(c->values[c->count - 2].u, Last(c)));
            break;
        case 'L':
            ok = Last(c) <= DL_MAX_DATA_BYTES && ReadBlock(r, c, Last(c));
            break;
        case 'P':
            ok = ReadShorts(r, c, Last(c) * 2ull, false);
            break;
        case 'A':
            ok = ReadShorts(r, c, (Last(c) + 1ull) * 2, true);
            break;
        case 'Q':
            ok = ReadFloats(r, c, Last(c) * 2ull);
            break;
        case 'a':
            ok = ReadFloats(r, c, (Last(c) + 1ull) * 2);
            break;
        case 'R':
            ok = ReadFloats(r, c, Last(c) * 6ull);
            break;
        case 'C':
            // Six floats for each of the count that opened the command.
            ok = c->count > 0 && ReadFloats(r, c, c->values[0].u * 6ull);
            break;
        case 'G':
            ok = ReadFloats(r, c, Last(c));
            break;
        default:
            ok = false;
        }
        if (!ok)
            return false;
    }
    return true;
}

// "AH" and "Ah": the type, and for type 6 the offset, the count and the dashes.
bool ReadLineType(DlReader *r, DlCommand *c, bool real)
{
    if (!Number(r, c, 'b'))
        return false;
    if (c->values[0].u != 6)
        return true;
    if (!Number(r, c, real ? 'f' : 'w') || !Number(r, c, 'b'))
        return false;
    return real ? ReadFloats(r, c, Last(c)) : ReadShorts(r, c, Last(c), false);
}

bool ReadLineTypeInt(DlReader *r, DlCommand *c)
{
    return ReadLineType(r, c, false);
}

bool ReadLineTypeReal(DlReader *r, DlCommand *c)
{
    return ReadLineType(r, c, true);
}

// "C,": a count of varint triples, decoded and dropped.
bool ReadPointList(DlReader *r, DlCommand *c)
{
    if (!Number(r, c, 'w'))
        return false;
    DlListPoint point{};
    for (DWORD i = 0; i < c->values[0].u; ++i) {
        INT a, b, d;
        if (!ReadVarint(r, &a) || !ReadVarint(r, &b) || !ReadVarint(r, &d))
            return false;
        dl_NextListPoint(i, a, b, d, &point);
    }
    return true;
}

bool ReadFloatInto(DlReader *r, FLOAT *f)
{
    DWORD u;
    if (!ReadU32(r, &u))
        return false;
    std::memcpy(f, &u, 4);
    return true;
}

// "Cq": the image header ('I'), its palette and its data (the mask bytes, then
// the image bytes) in one block. Refused: a height of 0, a mask count other
// than ((width + 7) / 8) x height, a palette count other than the entries x 3
// (x 1 for kind 10), unknown kinds and counts above the limit.
bool ReadImage(DlReader *r, DlCommand *c)
{
    void *block;
    if (!Block(r, c, 'I', 1, sizeof(ImageHeader), &block))
        return false;
    ImageHeader *h = static_cast<ImageHeader *>(block);
    DWORD u;
    if (!ReadFloatInto(r, &h->x) || !ReadFloatInto(r, &h->y))
        return false;
    for (int i = 0; i < 6; ++i)
        if (!ReadFloatInto(r, &h->m[i]))
            return false;
    DWORD width, height, maskKind, maskBytes = 0, sourceKind;
    if (!ReadU16(r, &width) || !ReadU16(r, &height) || !ReadU8(r, &maskKind))
        return false;
    h->width = static_cast<WORD>(width);
    h->height = static_cast<WORD>(height);
    h->maskKind = static_cast<BYTE>(maskKind);
    if (height == 0 || (maskKind != 1 && maskKind != 2))
        return false;
    if (maskKind == 2) {
        if (!ReadU8(r, &u) || !ReadU32(r, &maskBytes))
            return false;
        h->maskOption = static_cast<BYTE>(u);
        h->maskBytes = static_cast<INT>(maskBytes);
        if (maskBytes != dl_MaskBytes(width, height))
            return false;
    }
    if (!ReadU8(r, &sourceKind))
        return false;
    h->sourceKind = static_cast<BYTE>(sourceKind);
    if (sourceKind != 2) {
        // No source: nothing is drawn, but the mask bytes that follow are used up.
        void *none;
        if (sourceKind != 1 || !Block(r, c, 'B', 0, 0, &none))
            return false;
        return ReadBlock(r, c, maskBytes);
    }
    DWORD kind;
    if (!ReadU8(r, &kind))
        return false;
    h->colourKind = static_cast<BYTE>(kind);
    bool palette = kind >= 8 && kind <= 11;
    if (kind != IMAGE_COLOUR_GREY && kind != IMAGE_COLOUR_RGB && kind != 5 && !palette)
        return false;
    DWORD paletteBytes = 0;
    if (palette) {
        DWORD bits, entries;
        if (!ReadU8(r, &bits) || !ReadU16(r, &entries) || !ReadU16(r, &paletteBytes))
            return false;
        h->paletteBits = static_cast<BYTE>(bits);
        h->paletteEntries = static_cast<SHORT>(entries);
        h->paletteBytes = static_cast<WORD>(paletteBytes);
        if (paletteBytes != entries * (kind == IMAGE_COLOUR_INDEXED_GREY ? 1u : 3u))
            return false;
    }
    if (!ReadBlock(r, c, paletteBytes))
        return false;
    h->palette = static_cast<const BYTE *>(c->values[c->count - 1].data);
    DWORD compression, bits, inlineByte, imageBytes;
    if (!ReadU8(r, &compression) || !ReadU8(r, &bits) || !ReadU8(r, &inlineByte) || !ReadU32(r, &imageBytes))
        return false;
    h->compression = static_cast<BYTE>(compression);
    h->bitsPerComponent = static_cast<BYTE>(bits);
    h->attributesInline = static_cast<BYTE>(inlineByte);
    h->imageBytes = imageBytes;
    if (maskBytes > DL_MAX_DATA_BYTES || imageBytes > DL_MAX_DATA_BYTES - maskBytes)
        return false;
    return ReadBlock(r, c, maskBytes + imageBytes);
}

// "Cp": the mask header ('J') and the mask bytes, ((width + 7) / 8) x height.
bool ReadImageMask(DlReader *r, DlCommand *c)
{
    void *block;
    if (!Block(r, c, 'J', 1, sizeof(ImageMaskHeader), &block))
        return false;
    ImageMaskHeader *h = static_cast<ImageMaskHeader *>(block);
    DWORD width, height, paint, bytes;
    if (!ReadFloatInto(r, &h->x) || !ReadFloatInto(r, &h->y) || !ReadU16(r, &width) || !ReadU16(r, &height) ||
        !ReadU8(r, &paint))
        return false;
    h->width = static_cast<WORD>(width);
    h->height = static_cast<WORD>(height);
    h->paintWhereZero = static_cast<BYTE>(paint);
    for (int i = 0; i < 6; ++i)
        if (!ReadFloatInto(r, &h->m[i]))
            return false;
    if (!ReadU32(r, &bytes))
        return false;
    h->maskBytes = static_cast<INT>(bytes);
    if (bytes != dl_MaskBytes(width, height) || bytes > DL_MAX_DATA_BYTES)
        return false;
    return ReadBlock(r, c, bytes);
}

// "DE": position, glyph id and the glyph record, whose bytes 4 to 7 (little-
// endian) give its whole length, at least its 8-byte head.
bool ReadDataFont(DlReader *r, DlCommand *c)
{
    if (!ReadShape(r, c, "ffd"))
        return false;
    BYTE head[8];
    if (!ReadBytes(r, head, 8))
        return false;
    DWORD length = head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<DWORD>(head[7]) << 24);
    void *block;
    if (length < 8 || length > DL_MAX_GLYPH_BYTES || !Block(r, c, 'B', length, length, &block))
        return false;
    BYTE *p = static_cast<BYTE *>(block);
    std::memcpy(p, head, 8);
    return ReadBytes(r, p + 8, length - 8);
}

// "DH": a 32-bit value, then a block whose first 4 bytes (little-endian) give
// its length in their low 18 bits, those 4 bytes included.
bool ReadDownload(DlReader *r, DlCommand *c)
{
    if (!Number(r, c, 'd'))
        return false;
    BYTE head[4];
    if (!ReadBytes(r, head, 4))
        return false;
    DWORD length = (head[0] | (head[1] << 8) | (static_cast<DWORD>(head[2]) << 16)) & 0x3FFFF;
    void *block;
    if (length < 4 || !Block(r, c, 'B', length, length, &block))
        return false;
    BYTE *p = static_cast<BYTE *>(block);
    std::memcpy(p, head, 4);
    return ReadBytes(r, p + 4, length - 4);
}

// "Ec": the page setup, spool block and page mode as stored.
bool ReadStartPage(DlReader *r, DlCommand *c)
{
    return ReadBlock(r, c, PDL_PAGE_SETUP_SIZE) && ReadBlock(r, c, PDL_SPOOL_BLOCK_SIZE) &&
           ReadBlock(r, c, PDL_PAGE_MODE_SIZE);
}

// "CA" and "Ca": n, then n + 1 points; n + 1 must fit the library's count.
bool ReadDrawLine(DlReader *r, DlCommand *c, bool real)
{
    if (!Number(r, c, 'w') || Last(c) == 0xFFFF)
        return false;
    return ReadShape(r, c, real ? "a" : "A");
}

bool ReadDrawLineInt(DlReader *r, DlCommand *c)
{
    return ReadDrawLine(r, c, false);
}

bool ReadDrawLineReal(DlReader *r, DlCommand *c)
{
    return ReadDrawLine(r, c, true);
}

// ---- playing ----

#define V(n) (c->values[n])

// The driver's trace hook of the stubs: nothing is traced.
void TraceHook(const DlCommand *)
{
}

INT Stub(OutputChannel *, DlCommand *c)
{
    TraceHook(c);
    return -1;
}

INT Skip(OutputChannel *, DlCommand *)
{
    return 0;
}

INT PlayRectClip(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetRectangleClip(ch, V(0).i, V(1).i, V(2).i, V(3).i);
}
// A stored float becomes an integer by truncation; one that no 32-bit integer
// holds (NaN, or beyond the range) is a damaged record.
bool Truncate(FLOAT f, INT *out)
{
    if (!(f >= -2147483648.0f && f < 2147483648.0f))
        return false;
    *out = static_cast<INT>(f);
    return true;
}

INT PlayRectClipReal(OutputChannel *ch, DlCommand *c)
{
    INT edge[4];
    for (int i = 0; i < 4; ++i)
        if (!Truncate(V(i).f, &edge[i]))
            return -1;
    return pdl_SetRectangleClip(ch, edge[0], edge[1], edge[2], edge[3]);
}
INT PlayClipPath(OutputChannel *ch, DlCommand *)
{
    return pdl_ClipPath(ch);
}
INT PlayLineWidth(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetLineWidth(ch, static_cast<SHORT>(V(0).u));
}
INT PlayLineWidthReal(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetLineWidthReal(ch, V(0).f);
}
INT PlayLineCap(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetLineCap(ch, static_cast<WORD>(V(0).u));
}
INT PlayLineJoin(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetLineJoin(ch, static_cast<WORD>(V(0).u));
}
INT PlayMiterLimit(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetMiterLimit(ch, static_cast<SHORT>(V(0).u));
}
INT PlayMiterLimitReal(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetMiterLimitReal(ch, V(0).f);
}
INT PlayLineType(OutputChannel *ch, DlCommand *c)
{
    if (V(0).u != 6)
        return pdl_SetLineType(ch, static_cast<WORD>(V(0).u), 0, 0, nullptr);
    return pdl_SetLineType(ch, 6, static_cast<SHORT>(V(1).u), static_cast<WORD>(V(2).u),
                           static_cast<const SHORT *>(V(3).data));
}
INT PlayLineTypeReal(OutputChannel *ch, DlCommand *c)
{
    if (V(0).u != 6)
        return pdl_SetLineTypeReal(ch, static_cast<WORD>(V(0).u), 0.0f, 0, nullptr);
    return pdl_SetLineTypeReal(ch, 6, V(1).f, static_cast<WORD>(V(2).u), static_cast<const FLOAT *>(V(3).data));
}
INT PlayAdjustStroke(OutputChannel *ch, DlCommand *c)
{
    return pdl_AdjustStroke(ch, V(0).u);
}
INT PlayFillMode(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetFillMode(ch, static_cast<WORD>(V(0).u));
}
INT PlayDrawMode(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetDrawMode(ch, static_cast<WORD>(V(0).u));
}
INT PlayRopMode(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetRopMode(ch, static_cast<WORD>(V(0).u), V(1).u);
}
INT PlaySolidColor(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetSolidColor(ch, static_cast<BYTE>(V(0).u), static_cast<BYTE>(V(1).u), V(2).u);
}
// "AN" and "An": origin, target, kind, colour, style, background flag, kind, colour.
INT PlayHatch(OutputChannel *ch, DlCommand *c, INT x, INT y)
{
    return pdl_SetHatchPattern(ch, x, y, static_cast<BYTE>(V(2).u), static_cast<BYTE>(V(3).u),
                               static_cast<BYTE>(V(7).u), static_cast<BYTE>(V(5).u), V(4).u, V(8).u,
                               static_cast<BYTE>(V(6).u));
}
INT PlayHatchPattern(OutputChannel *ch, DlCommand *c)
{
    return PlayHatch(ch, c, V(0).i, V(1).i);
}
INT PlayHatchPatternReal(OutputChannel *ch, DlCommand *c)
{
    INT x, y;
    if (!Truncate(V(0).f, &x) || !Truncate(V(1).f, &y))
        return -1;
    return PlayHatch(ch, c, x, y);
}
// "AO" and "Ao": the background goes into the session before the call.
INT PlayMask(OutputChannel *ch, DlCommand *c, INT x, INT y)
{
    PdlSession *session = pdl_GetSession(ch);
    if (!session)
        return -1;
    session->patternFlag = static_cast<BYTE>(V(9).u);
    session->patternKind = static_cast<BYTE>(V(10).u);
    session->patternColour = V(11).u;
    return pdl_SetMaskPattern(ch, x, y, static_cast<BYTE>(V(2).u), static_cast<BYTE>(V(3).u),
                              static_cast<BYTE>(V(5).u), V(4).u, static_cast<WORD>(V(6).u), static_cast<WORD>(V(7).u),
                              static_cast<const BYTE *>(V(8).data));
}
INT PlayMaskPattern(OutputChannel *ch, DlCommand *c)
{
    return PlayMask(ch, c, V(0).i, V(1).i);
}
INT PlayMaskPatternReal(OutputChannel *ch, DlCommand *c)
{
    INT x, y;
    if (!Truncate(V(0).f, &x) || !Truncate(V(1).f, &y))
        return -1;
    return PlayMask(ch, c, x, y);
}
INT PlayRasterPattern(OutputChannel *ch, DlCommand *c)
{
    // "AP": the library's answer is passed on; unchecked, a pattern that failed would play on as drawn.
    return pdl_SetRasterPattern(ch, V(0).i, V(1).i, static_cast<BYTE>(V(2).u), static_cast<BYTE>(V(3).u),
                                static_cast<BYTE>(V(4).u), static_cast<WORD>(V(5).u), static_cast<WORD>(V(6).u),
                                static_cast<BYTE>(V(7).u), V(8).u, static_cast<const BYTE *>(V(9).data));
}
INT PlayInitClip(OutputChannel *ch, DlCommand *)
{
    return pdl_InitClip(ch);
}
INT PlaySetAxis(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetAxis(ch, V(0).f, V(1).f, V(2).f, V(3).f, V(4).f, V(5).f);
}
INT PlayInitPath(OutputChannel *ch, DlCommand *)
{
    return pdl_InitPath(ch);
}
INT PlayMovePoint(OutputChannel *ch, DlCommand *c)
{
    return pdl_MovePoint(ch, static_cast<FLOAT>(V(0).i), static_cast<FLOAT>(V(1).i));
}
INT PlayMovePointReal(OutputChannel *ch, DlCommand *c)
{
    return pdl_MovePoint(ch, V(0).f, V(1).f);
}
INT PlayClosePath(OutputChannel *ch, DlCommand *)
{
    return pdl_ClosePath(ch);
}
INT PlayDrawPath(OutputChannel *ch, DlCommand *)
{
    return pdl_DrawPath(ch);
}
INT PlayLinePath(OutputChannel *ch, DlCommand *c)
{
    return pdl_AddLinePath(ch, static_cast<WORD>(V(0).u), static_cast<const SHORT *>(V(1).data));
}
INT PlayLinePathReal(OutputChannel *ch, DlCommand *c)
{
    return pdl_AddLinePathReal(ch, static_cast<WORD>(V(0).u), static_cast<const FLOAT *>(V(1).data));
}
INT PlayBezierPath(OutputChannel *ch, DlCommand *c)
{
    return pdl_AddBezierPathReal(ch, static_cast<WORD>(V(0).u), static_cast<const FLOAT *>(V(1).data));
}
INT PlayRectPath(OutputChannel *ch, DlCommand *c)
{
    return pdl_AddRectanglePath(ch, static_cast<FLOAT>(V(0).i), static_cast<FLOAT>(V(1).i));
}
INT PlayRectPathReal(OutputChannel *ch, DlCommand *c)
{
    return pdl_AddRectanglePath(ch, V(0).f, V(1).f);
}
INT PlayPiePath(OutputChannel *ch, DlCommand *c)
{
    return pdl_AddEllipsePiePath(ch, V(0).f, V(1).f, V(2).f, V(3).f, V(4).f, V(5).f);
}
INT PlayArcPath(OutputChannel *ch, DlCommand *c)
{
    return pdl_AddEllipseArcPath(ch, V(0).f, V(1).f, V(2).f, V(3).f, V(4).f, V(5).f);
}
INT PlayChordPath(OutputChannel *ch, DlCommand *c)
{
    return pdl_AddEllipseChordPath(ch, V(0).f, V(1).f, V(2).f, V(3).f, V(4).f, V(5).f);
}
INT PlayRoundRectPath(OutputChannel *ch, DlCommand *c)
{
    return pdl_AddRoundRectanglePath(ch, V(0).f, V(1).f, V(2).f, V(3).f, V(4).f, V(5).f);
}
INT PlayDrawLine(OutputChannel *ch, DlCommand *c)
{
    return pdl_DrawLine(ch, static_cast<WORD>(V(0).u + 1), static_cast<const FLOAT *>(V(1).data));
}
INT PlayRectangle(OutputChannel *ch, DlCommand *c)
{
    return pdl_DrawRectangle(ch, static_cast<FLOAT>(V(0).i), static_cast<FLOAT>(V(1).i), static_cast<FLOAT>(V(2).i),
                             static_cast<FLOAT>(V(3).i));
}
INT PlayRectangleReal(OutputChannel *ch, DlCommand *c)
{
    return pdl_DrawRectangle(ch, V(0).f, V(1).f, V(2).f, V(3).f);
}
INT PlayCircleArc(OutputChannel *ch, DlCommand *c)
{
    return pdl_DrawCircleArc(ch, V(0).f, V(1).f, V(2).f, V(3).f, V(4).f);
}
INT PlayEllipse(OutputChannel *ch, DlCommand *c)
{
    return pdl_DrawEllipseArc(ch, V(0).f, V(1).f, V(2).f, V(3).f, V(4).f, V(5).f);
}
INT PlayEllipseChord(OutputChannel *ch, DlCommand *c)
{
    return pdl_DrawEllipseChord(ch, V(0).f, V(1).f, V(2).f, V(3).f, V(4).f, V(5).f);
}
INT PlayCirclePie(OutputChannel *ch, DlCommand *c)
{
    return pdl_DrawCirclePie(ch, V(0).f, V(1).f, V(2).f, V(3).f, V(4).f);
}
INT PlayDrawBezier(OutputChannel *ch, DlCommand *c)
{
    return pdl_DrawBezier(ch, static_cast<WORD>(V(0).u), V(1).f, V(2).f, static_cast<const FLOAT *>(V(3).data));
}
INT PlayRoundRectangle(OutputChannel *ch, DlCommand *c)
{
    return pdl_DrawRoundRectangle(ch, V(0).f, V(1).f, V(2).f, V(3).f, V(4).f, V(5).f);
}
INT PlayEllipsePie(OutputChannel *ch, DlCommand *c)
{
    return pdl_DrawEllipsePie(ch, V(0).f, V(1).f, V(2).f, V(3).f, V(4).f, V(5).f);
}
INT PlayImageMask(OutputChannel *ch, DlCommand *c)
{
    // "Cp": the library's answer is passed on; unchecked, a mask that failed would play on as drawn.
    return pdl_DrawImageMask(ch, static_cast<const ImageMaskHeader *>(V(0).data), static_cast<const BYTE *>(V(1).data));
}
// "Cq": one call with the mask first and the image after it; nothing without a source.
INT PlayImage(OutputChannel *ch, DlCommand *c)
{
    const ImageHeader *h = static_cast<const ImageHeader *>(V(0).data);
    if (h->sourceKind != 2)
        return 0;
    const BYTE *data = static_cast<const BYTE *>(V(2).data);
    DWORD maskBytes = h->maskKind == 2 ? static_cast<DWORD>(h->maskBytes) : 0;
    return pdl_DrawImage(ch, h, data, data ? data + maskBytes : nullptr);
}
INT PlayTextCodes(OutputChannel *ch, DlCommand *c)
{
    // The colour is kept as the session's pattern background colour.
    PdlSession *session = pdl_GetSession(ch);
    for (DWORD i = 0; session && i < c->count; ++i)
        if (c->values[i].type == 'c')
            session->patternColour = c->values[i].u;
    return 0;
}
INT PlayDataFont(OutputChannel *ch, DlCommand *c)
{
    // "DE": the library's answer is passed on; unchecked, a glyph that failed would play on as drawn.
    return pdl_DrawDataFont(ch, V(0).f, V(1).f, V(2).u, V(3).data);
}
INT PlayDropFont(OutputChannel *ch, DlCommand *c)
{
    return pdl_DropFontDefinition(ch, static_cast<WORD>(V(0).u), static_cast<WORD>(V(1).u), V(2).u);
}
INT PlayStartJob(OutputChannel *ch, DlCommand *c)
{
    return pdl_StartJob(ch, static_cast<WORD>(V(0).u >> 6), static_cast<WORD>(V(1).u), static_cast<WORD>(V(2).u));
}
INT PlayEndJob(OutputChannel *ch, DlCommand *)
{
    return pdl_EndJob(ch);
}
INT PlayEndPage(OutputChannel *ch, DlCommand *)
{
    return pdl_EndPage(ch, nullptr);
}
// "Ec": the stored blocks, with the session's own printer handle in the
// spool block, so that stored bytes never hand the library a handle.
INT PlayStartPage(OutputChannel *ch, DlCommand *c)
{
    PdlSpoolBlock *spool = static_cast<PdlSpoolBlock *>(V(1).data);
    PdlSession *session = pdl_GetSession(ch);
    spool->printer = session && session->spool ? session->spool->printer : nullptr;
    return pdl_StartPage(ch, static_cast<const PdlPageSetup *>(V(0).data), spool,
                         static_cast<const PdlPageMode *>(V(2).data));
}
INT PlayPatternResolution(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetPatternResolution(ch, static_cast<WORD>(V(1).u));
}
INT PlayShowPage(OutputChannel *ch, DlCommand *)
{
    return pdl_ShowPage(ch);
}
INT PlayGraphicsMode(OutputChannel *ch, DlCommand *c)
{
    return pdl_SetGraphicsMode(ch, static_cast<WORD>((V(0).u >> 2) & 1), static_cast<WORD>(V(0).u & 1));
}

#undef V

// One slot: its arguments (a shape, or a reader of its own) and its replay.
struct Handler {
    const char *shape;
    bool (*read)(DlReader *, DlCommand *);
    INT (*play)(OutputChannel *, DlCommand *);
};

// By group and slot, in the order of the slots of dl_format.cpp.
const Handler kGroupA[] = {
    {"hhhh", nullptr, PlayRectClip},
    {"", nullptr, PlayClipPath},
    {"w", nullptr, PlayLineWidth},
    {"b", nullptr, PlayLineCap},
    {"b", nullptr, PlayLineJoin},
    {"b", nullptr, PlayMiterLimit},
    {nullptr, ReadLineTypeInt, PlayLineType},
    {"b", nullptr, PlayAdjustStroke},
    {"b", nullptr, PlayFillMode},
    {"b", nullptr, PlayDrawMode},
    {"bd", nullptr, PlayRopMode},
    {"bc", nullptr, PlaySolidColor},
    {"hhbcbbc", nullptr, PlayHatchPattern},
    {"hhbcbwwmbc", nullptr, PlayMaskPattern},
    {"hhbbbwwbdL", nullptr, PlayRasterPattern},
    {"", nullptr, Stub},  // "AQ"
    {"", nullptr, PlayInitClip},
    {"ffffff", nullptr, PlaySetAxis},
    {"ffff", nullptr, PlayRectClipReal},
    {"f", nullptr, PlayLineWidthReal},
    {"f", nullptr, PlayMiterLimitReal},
    {nullptr, ReadLineTypeReal, PlayLineTypeReal},
    {"ffbcbbc", nullptr, PlayHatchPatternReal},
    {"ffbcbwwmbc", nullptr, PlayMaskPatternReal},
};
const Handler kGroupB[] = {
    {"", nullptr, nullptr},  // "B0" fails at once
    {"", nullptr, PlayInitPath},
    {"hh", nullptr, PlayMovePoint},
    {"", nullptr, PlayClosePath},
    {"", nullptr, PlayDrawPath},
    {"wP", nullptr, PlayLinePath},
    {"hh", nullptr, PlayRectPath},
    {"ff", nullptr, PlayMovePointReal},
    {"ffffff", nullptr, PlayPiePath},
    {"wQ", nullptr, PlayLinePathReal},
    {"ffffff", nullptr, PlayArcPath},
    {"ffffff", nullptr, PlayChordPath},
    {"wR", nullptr, PlayBezierPath},
    {"ff", nullptr, PlayRectPathReal},
    {"ffffff", nullptr, PlayRoundRectPath},
};
const Handler kGroupC[] = {
    {"", nullptr, Stub},  // "C!"
    {nullptr, ReadPointList, Skip},
    {nullptr, ReadDrawLineInt, PlayDrawLine},
    {"hhhh", nullptr, PlayRectangle},
    {nullptr, ReadDrawLineReal, PlayDrawLine},
    {"fffff", nullptr, PlayCircleArc},
    {"ffffff", nullptr, PlayEllipse},
    {"ffffff", nullptr, PlayEllipseChord},
    {"fffff", nullptr, PlayCirclePie},
    {"wffC", nullptr, PlayDrawBezier},
    {"ffff", nullptr, PlayRectangleReal},
    {"ffffff", nullptr, PlayRoundRectangle},
    {"ffffff", nullptr, PlayEllipsePie},
    {nullptr, ReadImageMask, PlayImageMask},
    {nullptr, ReadImage, PlayImage},
};
const Handler kGroupD[] = {
    {"fffffbbbbbbbbbLbb", nullptr, Skip},
    {"ffbwGwLbwwkwffff", nullptr, PlayTextCodes},
    {"ffbwGwLbwwkwffff", nullptr, PlayTextCodes},
    {nullptr, ReadDataFont, PlayDataFont},
    {"", nullptr, Stub},  // "DF"
    {nullptr, ReadDownload, Skip},
    {"wwd", nullptr, PlayDropFont},
    {"", nullptr, Stub},  // "DL"
    {"", nullptr, Stub},  // "DM"
    {"", nullptr, Stub},  // "Db"
};
const Handler kGroupE[] = {
    {"bww", nullptr, PlayStartJob},
    {"", nullptr, PlayEndJob},
    {"", nullptr, PlayEndPage},
    {nullptr, ReadStartPage, PlayStartPage},
};
const Handler kGroupF[] = {
    {"bw", nullptr, PlayPatternResolution},
    {"", nullptr, PlayShowPage},
    {"b", nullptr, PlayGraphicsMode},
    {"", nullptr, Stub},  // "Fa"
};

const Handler *const kHandlers[DL_GROUP_COUNT] = {nullptr, kGroupA, kGroupB, kGroupC, kGroupD, kGroupE, kGroupF};
static_assert(sizeof(kGroupA) / sizeof(Handler) == 24 && sizeof(kGroupB) / sizeof(Handler) == 15 &&
                  sizeof(kGroupC) / sizeof(Handler) == 15 && sizeof(kGroupD) / sizeof(Handler) == 10 &&
                  sizeof(kGroupE) / sizeof(Handler) == 4 && sizeof(kGroupF) / sizeof(Handler) == 4,
              "a handler for every slot");

const Handler *HandlerOf(const DlCommand *c)
{
    return &kHandlers[c->group][c->slot - 1];
}

INT StoreRead(void *context, WORD maximum, void *buffer)
{
    return och_ReadStoreBytes(static_cast<OutputChannel *>(context), maximum, buffer);
}

INT StoreUnread(void *context, DWORD count)
{
    return och_UnreadStoreBytes(static_cast<OutputChannel *>(context), count);
}

// A read that failed: the end of the data inside a command is bad data.
INT ReadFailure(const DlReader *r)
{
    return r->error == DL_END_OF_DATA ? DL_BAD_DATA : r->error == DL_FAILED ? DL_FAILED : DL_HANDLER_FAILED;
}

}  // namespace

void dl_InitReader(DlReader *reader, OutputChannel *channel, WORD capacity, BYTE *buffer, const DlSource *source)
{
    *reader = DlReader{};
    reader->data = buffer;
    reader->channel = channel;
    reader->capacity = capacity;
    // Held and position at the capacity: the first read refills.
    reader->held = reader->position = capacity;
    if (source)
        reader->source = *source;
    else
        reader->source = DlSource{StoreRead, StoreUnread, channel};
}

INT dl_ReadCommand(DlReader *reader, DlCommand *command)
{
    command->count = 0;
    for (;;) {
        command->offset = reader->consumed;
        DWORD first;
        if (!ReadU8(reader, &first))
            return reader->error == DL_END_OF_DATA ? DL_END_OF_DATA : DL_FAILED;
        BYTE group = dl_GroupOf(static_cast<BYTE>(first));
        if (group == DL_GROUP_PADDING)
            continue;
        if (group == DL_GROUP_INVALID)
            return DL_BAD_DATA;
        DWORD selector;
        if (!ReadU8(reader, &selector))
            return ReadFailure(reader);
        BYTE slot = dl_SlotOf(group, static_cast<BYTE>(selector));
        if (slot == 0)
            return DL_BAD_DATA;
        command->code = static_cast<WORD>((first << 8) | selector);
        command->group = group;
        command->slot = slot;
        const Handler *h = HandlerOf(command);
        bool ok = h->read ? h->read(reader, command) : ReadShape(reader, command, h->shape);
        if (!ok) {
            INT status = ReadFailure(reader);
            dl_FreeCommand(reader, command);
            return status;
        }
        return DL_OK;
    }
}

void dl_FreeCommand(DlReader *reader, DlCommand *command)
{
    for (DWORD i = 0; i < command->count; ++i) {
        pdl_Free(reader->channel, nullptr, command->values[i].data);
        command->values[i].data = nullptr;
    }
    command->count = 0;
}

INT dl_PlayCommand(OutputChannel *channel, DlCommand *command)
{
    if (command->group == DL_GROUP_INVALID || command->group >= DL_GROUP_COUNT || command->slot == 0 ||
        command->slot > dl_SlotCount(command->group))
        return -1;
    const Handler *h = HandlerOf(command);
    if (!h->play)
        return -1;
    return h->play(channel, command) != 0 ? -1 : 0;
}

INT dl_PlayFrom(OutputChannel *channel, WORD capacity, BYTE *buffer, const DlSource *source)
{
    if (!channel || !buffer || capacity == 0)
        return DL_FAILED;
    DlReader reader;
    dl_InitReader(&reader, channel, capacity, buffer, source);
    DlCommand command;
    INT status;
    for (;;) {
        status = dl_ReadCommand(&reader, &command);
        if (status != DL_OK)
            break;
        INT played = dl_PlayCommand(channel, &command);
        dl_FreeCommand(&reader, &command);
        if (played != 0) {
            status = DL_HANDLER_FAILED;
            break;
        }
    }
    if (status == DL_END_OF_DATA)
        return DL_OK;
    // The bytes read but not played go back to the source.
    DWORD unused = reader.held - reader.position;
    if (unused)
        reader.source.unread(reader.source.context, unused);
    return status;
}

INT dl_Play(OutputChannel *channel, WORD capacity, BYTE *buffer)
{
    return dl_PlayFrom(channel, capacity, buffer, nullptr);
}
