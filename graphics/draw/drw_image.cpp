// Source bitmaps as device images: the translation class of a colour
// translation, the rows of a source rectangle converted to the device's 1, 4,
// 8 or 24-bit form (or to a one-bit mask), the test that sends a black and
// white source as an image mask in the brush colour, and the sending of an
// image (palette, census, colour chain, rotation, mask rows) or an image mask.
#include "drw.h"

#include "clr.h"
#include "gst.h"
#include "job/job_services.h"
#include "trc.h"

#include <cstring>

namespace {

// Colours here are compared as whole 24-bit values, so only all-zero and all-one bits count as
// black and white; a near-black such as 0x010101 counts as neither. Both values read the same with
// red and blue exchanged, so the tests built on them do not depend on the byte order of the
// source.
constexpr ULONG kBlack = 0x000000;
constexpr ULONG kWhite = 0xFFFFFF;

bool BlackOrWhite(ULONG v)
{
    return v == kBlack || v == kWhite;
}

// The translated colour of a pixel value; a value the translation cannot
// translate (beyond its table) reads as black.
ULONG Translate(XLATEOBJ *xlate, ULONG value)
{
    if (!xlate)
        return value;
    // The index is checked against cEntries before the engine is asked, since a table translation
    // has no entry for a larger value. A null translation has already returned the value
    // unchanged.
    if ((xlate->flXlate & XO_TABLE) && (!xlate->pulXlate || value >= xlate->cEntries))
        return kBlack;
    ULONG v = XLATEOBJ_iXlate(xlate, value);
    // XLATEOBJ_iXlate reports failure as 0xFFFFFFFF, which would pass for white once masked to 24
    // bits; it is turned to black here instead.
    return v == 0xFFFFFFFFu ? kBlack : v;
}

// The palette entry of an index: black beyond the table.
ULONG PaletteEntry(XLATEOBJ *xlate, ULONG index)
{
    if (!xlate || !xlate->pulXlate || index >= xlate->cEntries)
        return kBlack;
    // The top byte of an entry is dropped so that the result can be compared with kBlack and
    // kWhite and split into three palette bytes.
    return xlate->pulXlate[index] & 0xFFFFFF;
}

// PaletteEntry answers black for a missing table, so an indexed source without one would come out
// wholly black. Callers that must tell the two cases apart ask here first.
bool HasTable(XLATEOBJ *xlate)
{
    return xlate && xlate->pulXlate && xlate->cEntries > 0;
}

// The row y of a surface.
const BYTE *Row(SURFOBJ *surface, LONG y)
{
    // lDelta is signed: in a bottom-up bitmap it is negative and pvScan0 is the top row, so y is
    // widened to ptrdiff_t and counts down from the top in either layout. The caller has to check
    // y with Covers beforehand.
    return static_cast<const BYTE *>(surface->pvScan0) + static_cast<ptrdiff_t>(y) * surface->lDelta;
}

// The index of pixel x of a 1, 4 or 8-bit row.
ULONG IndexAt(const BYTE *row, LONG x, DWORD bits)
{
    switch (bits) {
    // The leftmost pixel sits in the highest bit. Pixel 10 is in byte 1 at shift 7 - 2 = 5; in a
    // 4-bit row, even pixels take the high half of the byte and odd ones the low half.
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    default: return row[x];
    }
}

// The 24-bit device colour of pixel x of a 16, 24 or 32-bit row.
ULONG TrueColourAt(const BYTE *row, LONG x, DWORD bits, XLATEOBJ *xlate, INT cls)
{
    // Only whole-byte depths work here, as bits / 8 is the pixel's size: 2, 3 or 4 bytes. For 16
    // bits p[2] lies outside the pixel, but drw_ClassifyTranslation gives that depth
    // DRW_XLATE_EACH, so the swap case that reads it is not reached.
    const BYTE *p = row + static_cast<size_t>(x) * (bits / 8);
    ULONG v = bits == 16 ? static_cast<ULONG>(p[0] | p[1] << 8) : static_cast<ULONG>(p[0] | p[1] << 8 | p[2] << 16);
    if (bits == 32)
        v |= static_cast<ULONG>(p[3]) << 24;
    switch (cls) {
    case DRW_XLATE_NONE:
    case DRW_XLATE_DROP_FOURTH: return v & 0xFFFFFF;
    case DRW_XLATE_SWAP: return static_cast<ULONG>(p[2] | p[1] << 8 | p[0] << 16);
    // The full value goes to the translation, including the fourth byte of a 32-bit pixel, because
    // this class covers translations that may depend on it. Only the result is cut to 24 bits.
    default: return Translate(xlate, v) & 0xFFFFFF;
    }
}

// True when the rectangle lies in the surface.
bool Covers(SURFOBJ *surface, LONG x, LONG y, DWORD width, DWORD height)
{
    // The sums are made in 64 bits, so a large x plus width cannot wrap round and pass the test. A
    // surface without pvScan0 has no bits to read here and is refused, which lets the row loops
    // read without further checks.
    return surface && surface->pvScan0 && x >= 0 && y >= 0 &&
           static_cast<LONGLONG>(x) + width <= surface->sizlBitmap.cx &&
           static_cast<LONGLONG>(y) + height <= surface->sizlBitmap.cy;
}

// Copies `bytes` bytes of a row from bit `shift` of `from` on (shift below 8),
// reading no byte beyond `available`.
void ShiftedCopy(BYTE *to, const BYTE *from, DWORD bytes, DWORD shift, size_t available)
{
    for (DWORD i = 0; i < bytes; ++i) {
        // Each output byte joins the low bits of one source byte with the high bits of the next.
        // With shift 5, the last 3 bits of from[i] are followed by the first 5 of from[i + 1]. At
        // the end of the row the missing byte counts as 0 rather than being read.
        BYTE hi = i < available ? from[i] : 0;
        BYTE lo = i + 1 < available ? from[i + 1] : 0;
        to[i] = shift ? static_cast<BYTE>(hi << shift | lo >> (8 - shift)) : hi;
    }
}

// A device without a colour context never holds images. Otherwise the hold bit of its image chain
// decides whether drw_SendImage tries the queue before it sends.
bool HeldForEngine(Pdev *pdev)
{
    return pdev->colourContext && (pdev->colourContext->imageChain & CLR_CHAIN_HOLD) != 0;
}

// The matrix of an image turned by a quarter.
void TurnMatrix(FLOAT *m)
{
    // All four values are saved first because the assignments overwrite one another. A matrix of
    // 2, 0, 0, 3 becomes 0, 2, -3, 0. Subtracting from 0.0f gives plain zero where negating a zero
    // would give -0. The offsets are cleared, so the image's position rests on the header's x and
    // y alone.
    FLOAT m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3];
    m[0] = 0.0f - m1;  // no negative zero
    m[1] = m0;
    m[2] = 0.0f - m3;
    m[3] = m2;
    m[4] = m[5] = 0;
}

}  // namespace

// Zero stands for both a null surface and a format without plain rows, such as a compressed one.
// Callers take it as a refusal, so the pixel readers see only the six depths listed.
DWORD drw_SurfaceBitsPerPixel(const SURFOBJ *surface)
{
    if (!surface)
        return 0;
    switch (surface->iBitmapFormat) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
    }
}

// Chooses how TrueColourAt handles a pixel, so that the common translations cost no engine call
// for each pixel. The answer is worked out once per image; for indexed depths it is
// DRW_XLATE_NONE, as their colours come from the palette.
INT drw_ClassifyTranslation(XLATEOBJ *xlate, DWORD bitsPerPixel)
{
    if (bitsPerPixel == 16)
        return DRW_XLATE_EACH;
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return DRW_XLATE_NONE;
    auto t = [&](ULONG v) { return xlate ? XLATEOBJ_iXlate(xlate, v) : v; };
    // One probe for each byte of a pixel shows where that byte ends up. Blue and red exchanged,
    // green kept and the top byte lost means a swap. A null translation returns the probes
    // unchanged, which gives DRW_XLATE_NONE at 24 bits and DRW_XLATE_EACH at 32, where Translate
    // passes the value through and the mask drops the fourth byte.
    ULONG blue = t(0x0000FF), green = t(0x00FF00), red = t(0xFF0000), top = t(0xFF000000u);
    if (blue != 0x0000FF)
        return blue == 0xFF0000 && green == 0x00FF00 && red == 0x0000FF && top == 0 ? DRW_XLATE_SWAP : DRW_XLATE_EACH;
    if (green == 0x00FF00 && red == 0xFF0000 && top == 0)
        return bitsPerPixel == 24 ? DRW_XLATE_EACH : DRW_XLATE_DROP_FOURTH;
    if (green == 0x00FF00 && red == 0xFF0000 && top == 0xFF000000u && bitsPerPixel == 24)
        return DRW_XLATE_NONE;
    return DRW_XLATE_EACH;
}

// Returns 0 with a locked movable block that the caller must unlock and free, -1 for arguments or
// sizes it cannot take, and -2 when memory runs out. drw_SendImage relies on that difference, as
// it frees memory and tries again only after -2. On failure both outputs are null. Rows are packed
// to whole bytes, without the 4-byte padding of the source.
INT drw_ConvertSourceRows(SURFOBJ *source, XLATEOBJ *xlate, LONG x, LONG y, DWORD width, DWORD height, BOOL mask,
                          HGLOBAL *handle, BYTE **locked, DWORD *outBitsPerPixel, DWORD *outBytes)
{
    if (!handle || !locked)
        return -1;
    *handle = nullptr;
    *locked = nullptr;
    DWORD bits = drw_SurfaceBitsPerPixel(source);
    if (bits == 0 || width == 0 || height == 0 || !Covers(source, x, y, width, height))
        return -1;
    // Indexed sources keep their depth, since the palette travels separately, and 16, 24 and
    // 32-bit ones become 24-bit. With mask set, the output is one bit a pixel whatever the source.
    DWORD outBits = mask ? 1 : (bits <= 8 ? bits : 24);
    ULONGLONG rowBytes = (static_cast<ULONGLONG>(outBits) * width + 7) / 8;
    ULONGLONG total = rowBytes * height;
    // The block's size is reported in a DWORD. At 24 bits, 40,000 x 40,000 pixels need 120,000 x
    // 40,000 = 4,800,000,000 bytes, which is more than 4,294,967,295, so the 64-bit product is
    // tested before it is narrowed.
    if (total > 0xFFFFFFFFull) {
        trc_Printf(TEXT("drw_ConvertSourceRows: %lu x %lu pixels exceed a block"), static_cast<unsigned long>(width),
                   static_cast<unsigned long>(height));
        return -1;
    }
    INT cls = bits > 8 ? drw_ClassifyTranslation(xlate, bits) : DRW_XLATE_NONE;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(total));
    BYTE *out = h ? static_cast<BYTE *>(GlobalLock(h)) : nullptr;
    if (!out) {
        if (h)
            GlobalFree(h);
        return -2;
    }
    // The bytes that pixels of a row occupy, without its padding; this is the limit ShiftedCopy
    // must not read past.
    size_t sourceRowBytes = (static_cast<size_t>(source->sizlBitmap.cx) * bits + 7) / 8;
    ULONGLONG startBit = static_cast<ULONGLONG>(x) * bits;
    for (DWORD r = 0; r < height; ++r) {
        const BYTE *row = Row(source, y + static_cast<LONG>(r));
        BYTE *to = out + r * rowBytes;
        // A one-bit source asked for as a mask goes to the next branch instead: its indices are
        // copied as they are, whatever their colours. drw_SendMaskImage makes up for this when it
        // chooses paintWhereZero.
        if (mask && bits != 1) {
            // One bit a pixel, set where the pixel is white.
            for (DWORD i = 0; i < width; ++i) {
                LONG px = x + static_cast<LONG>(i);
                ULONG v = bits <= 8 ? PaletteEntry(xlate, IndexAt(row, px, bits)) : TrueColourAt(row, px, bits, xlate, cls);
                if (v == kWhite)
                    to[i / 8] |= static_cast<BYTE>(0x80 >> (i % 8));
            }
        } else if (bits <= 8) {
            // Indices kept, the first pixel moved to the top of the first byte.
            size_t at = static_cast<size_t>(startBit / 8);
            // For a 4-bit source at x = 3, the start is bit 12, hence byte 1 with shift 4. Bits
            // after the last pixel in the final output byte are not cleared; they hold whatever
            // followed in the source row.
            ShiftedCopy(to, row + at, static_cast<DWORD>(rowBytes), static_cast<DWORD>(startBit % 8),
                        sourceRowBytes - at);
        } else if (cls == DRW_XLATE_NONE && bits == 24) {
            std::memcpy(to, row + static_cast<size_t>(x) * 3, static_cast<size_t>(width) * 3);
        } else {
            for (DWORD i = 0; i < width; ++i) {
                ULONG v = TrueColourAt(row, x + static_cast<LONG>(i), bits, xlate, cls);
                to[3 * i] = static_cast<BYTE>(v);
                to[3 * i + 1] = static_cast<BYTE>(v >> 8);
                to[3 * i + 2] = static_cast<BYTE>(v >> 16);
            }
        }
    }
    *handle = h;
    *locked = out;
    if (outBitsPerPixel)
        *outBitsPerPixel = outBits;
    if (outBytes)
        *outBytes = static_cast<DWORD>(total);
    return 0;
}

// TRUE when the blit can go out as a mask painted with one solid colour: one of the two accepted
// raster operations, a solid brush (iSolidColor is 0xFFFFFFFF for a patterned one) and a source of
// pure black and white. drw_SendMaskImage repeats none of these checks.
BOOL drw_IsMonoMaskBlit(SURFOBJ *source, XLATEOBJ *xlate, BRUSHOBJ *brush, INT ropKind, DWORD ropValue, LONG x, LONG y,
                        DWORD width, DWORD height)
{
    if (ropKind != 2 || (ropValue != 0xB8 && ropValue != 0xE2) || !brush || brush->iSolidColor == 0xFFFFFFFFu ||
        !source)
        return FALSE;
    DWORD bits = drw_SurfaceBitsPerPixel(source);
    // Two palette entries settle a one-bit source, so no pixel is read and the rectangle is not
    // checked here; drw_ConvertSourceRows does that later.
    if (bits == 1)
        return HasTable(xlate) && BlackOrWhite(PaletteEntry(xlate, 0)) && BlackOrWhite(PaletteEntry(xlate, 1));
    if (bits == 0 || !Covers(source, x, y, width, height))
        return FALSE;
    if (bits <= 8 && !HasTable(xlate))
        return FALSE;
    INT cls = bits > 8 ? drw_ClassifyTranslation(xlate, bits) : DRW_XLATE_NONE;
    for (DWORD r = 0; r < height; ++r) {
        const BYTE *row = Row(source, y + static_cast<LONG>(r));
        for (DWORD i = 0; i < width; ++i) {
            LONG px = x + static_cast<LONG>(i);
            // The colour is fetched in the same way as for the mask in drw_ConvertSourceRows, so a
            // pixel accepted here as white is one that sets its bit there. The scan stops at the
            // first other colour, and only a source that passes is read to its end.
            ULONG v = bits <= 8 ? PaletteEntry(xlate, IndexAt(row, px, bits)) : TrueColourAt(row, px, bits, xlate, cls);
            if (!BlackOrWhite(v))
                return FALSE;
        }
    }
    return TRUE;
}

// Copies a rectangle of a one-bit surface into rows of (width + 7) / 8 bytes, its first pixel
// moved to the top bit. The caller provides height such rows in out; 0 means copied, -1 refused
// with nothing written.
INT drw_CopyMaskRows(SURFOBJ *mask, LONG x, LONG y, DWORD width, DWORD height, BYTE *out)
{
    if (!mask || !out || drw_SurfaceBitsPerPixel(mask) != 1 || !Covers(mask, x, y, width, height))
        return -1;
    DWORD rowBytes = (width + 7) / 8;
    size_t maskRowBytes = (static_cast<size_t>(mask->sizlBitmap.cx) + 7) / 8;
    for (DWORD r = 0; r < height; ++r) {
        size_t at = static_cast<size_t>(x) / 8;
        ShiftedCopy(out + static_cast<size_t>(r) * rowBytes, Row(mask, y + static_cast<LONG>(r)) + at, rowBytes,
                    static_cast<DWORD>(x % 8), maskRowBytes - at);
    }
    return 0;
}

// Converts the source, counts its colours in the census, then either hands it to the queue or runs
// the colour chain and sends it. On the device the order is fixed: the header, then the mask rows
// if there are any, then the image rows. TRUE means sent or queued.
BOOL drw_SendImage(Pdev *pdev, SURFOBJ *source, SURFOBJ *mask, DWORD width, DWORD height, const POINTL *sourceOrigin,
                   const POINTL *maskOrigin, const RECTL *destination, XLATEOBJ *xlate, const FLOAT matrix[6],
                   CLIPOBJ *clip)
{
    if (!pdev || !pdev->commandLayer || !source || !sourceOrigin || !destination || !matrix)
        return FALSE;
    // Width and height are stored in WORD fields of the header, so a larger value would be cut off
    // without notice.
    if (width > 0xFFFF || height > 0xFFFF) {
        trc_Printf(TEXT("drw_SendImage: an image of %lu x %lu pixels is too large"), static_cast<unsigned long>(width),
                   static_cast<unsigned long>(height));
        return FALSE;
    }
    CommandLayer *layer = pdev->commandLayer;
    bool held = HeldForEngine(pdev);
    // The clip of a held image waits in its placement; one sent at once after all needs it set.
    const bool clipSkipped = held;
    // A mirrored blit may have left greater than right or top greater than bottom. The clip needs
    // ordered bounds, while the header keeps the destination's own corner, since the matrix
    // carries the direction.
    RECTL bounds{destination->left < destination->right ? destination->left : destination->right,
                 destination->top < destination->bottom ? destination->top : destination->bottom,
                 destination->left < destination->right ? destination->right : destination->left,
                 destination->top < destination->bottom ? destination->bottom : destination->top};
    ImageHeader header{};
    header.x = static_cast<FLOAT>(destination->left);
    header.y = static_cast<FLOAT>(destination->top);
    std::memcpy(header.m, matrix, sizeof header.m);
    header.width = static_cast<WORD>(width);
    header.height = static_cast<WORD>(height);
    header.maskKind = 1;
    ULONGLONG maskBytes = 0;
    if (mask) {
        maskBytes = static_cast<ULONGLONG>((width + 7) / 8) * height;
        if (maskBytes > 0x7FFFFFFF || !maskOrigin)
            return FALSE;
        header.maskKind = 2;
        header.maskBytes = static_cast<INT>(maskBytes);
        // The mask is read at its origin for the image's size: it must lie in the mask surface.
        LONG mx = maskOrigin->x < 0 ? 0 : maskOrigin->x, my = maskOrigin->y < 0 ? 0 : maskOrigin->y;
        if (drw_SurfaceBitsPerPixel(mask) != 1 || !Covers(mask, mx, my, width, height)) {
            trc_Printf(TEXT("drw_SendImage: the mask surface does not cover the image"));
            return FALSE;
        }
    }
    header.sourceKind = 2;
    DWORD bits = drw_SurfaceBitsPerPixel(source);
    if (bits == 0)
        return FALSE;
    DWORD outBits = bits <= 8 ? bits : 24;
    header.colourKind = bits <= 8 ? CLR_KIND_INDEXED : CLR_KIND_RGB;
    header.bitsPerComponent = static_cast<BYTE>(outBits < 8 ? outBits : 8);
    header.compression = 1;
    header.attributesInline = 1;
    if (bits <= 8 && !HasTable(xlate)) {
        trc_Printf(TEXT("drw_SendImage: a %lu-bit source without a colour table"), static_cast<unsigned long>(bits));
        return FALSE;
    }

    HGLOBAL bitsHandle = nullptr;
    BYTE *pixels = nullptr;
    DWORD imageBytes = 0;
    INT converted = drw_ConvertSourceRows(source, xlate, sourceOrigin->x, sourceOrigin->y, width, height, FALSE,
                                          &bitsHandle, &pixels, nullptr, &imageBytes);
    if (converted == -2 && held) {
        // Out of memory while images are held: let them go, then convert once more and send at once.
        if (drw_FlushImageQueue(pdev, 0) != 0)
            return FALSE;
        // The retry goes past the queue, as held is now false. clipSkipped keeps its first value,
        // so the clip is still set before this image is sent.
        held = false;
        converted = drw_ConvertSourceRows(source, xlate, sourceOrigin->x, sourceOrigin->y, width, height, FALSE,
                                          &bitsHandle, &pixels, nullptr, &imageBytes);
    }
    if (converted != 0)
        return FALSE;
    header.imageBytes = imageBytes;

    BYTE *palette = nullptr, *paletteOut = nullptr, *out = nullptr, *maskRows = nullptr;
    BOOL ok = FALSE;
    // Every exit from here on goes through this cleanup, except the one where the queue takes the
    // bits. It captures by reference and so sees buffers allocated later; those still null are
    // skipped.
    auto done = [&](BOOL result) {
        if (bitsHandle) {
            GlobalUnlock(bitsHandle);
            GlobalFree(bitsHandle);
        }
        for (BYTE *p : {palette, paletteOut, out, maskRows})
            if (p)
                GlobalFree(p);
        return result;
    };

    DWORD entries = 0;
    BOOL blackAndWhite = FALSE;
    if (header.colourKind == CLR_KIND_INDEXED) {
        WORD kind = 0;
        DWORD value = 0;
        gst_GetRopMode(layer, &kind, &value);
        // The flag starts TRUE unless the current raster mode is kind 2 with value 0xCC, and the
        // palette loop below clears it at the first entry that is neither black nor white.
        blackAndWhite = (kind & 0xFF) == 2 && value == 0xCC ? FALSE : TRUE;
        // A palette of every index the depth can hold, black beyond the table.
        entries = 1u << bits;
        palette = static_cast<BYTE *>(GlobalAlloc(GPTR, entries * 3));
        if (!palette)
            return done(FALSE);
        for (DWORD i = 0; i < entries; ++i) {
            ULONG v = PaletteEntry(xlate, i);
            palette[3 * i] = static_cast<BYTE>(v);
            palette[3 * i + 1] = static_cast<BYTE>(v >> 8);
            palette[3 * i + 2] = static_cast<BYTE>(v >> 16);
            if (!BlackOrWhite(v))
                blackAndWhite = FALSE;
        }
        header.paletteBits = 8;
        header.paletteEntries = static_cast<SHORT>(entries);
        header.paletteBytes = static_cast<WORD>(entries * 3);
        header.palette = palette;
    }
    // The census sees the colours before the colour chain alters them, and before queueing, so
    // held images are counted as well.
    if (clr_CensusImage(&pdev->lastClass, &pdev->jobState.census, pdev, pixels, width, height, palette, entries,
                        header.colourKind, outBits) != 0)
        return done(FALSE);

    if (held && header.colourKind == CLR_KIND_RGB) {
        // The queue takes the handle unlocked. On 0 it owns the block, and nothing else has been
        // allocated for a 24-bit image, so a plain return leaks nothing. On -2 the block is locked
        // again, the held images are flushed to keep the drawing order, and this one is sent
        // directly; other results fail.
        GlobalUnlock(bitsHandle);
        INT queued = drw_QueueImage(pdev, clip, destination, &header, bitsHandle, nullptr);
        if (queued == 0)
            return TRUE;  // the bits are the queue's now
        pixels = static_cast<BYTE *>(GlobalLock(bitsHandle));
        if (queued != -2 || !pixels || drw_FlushImageQueue(pdev, 0) != 0)
            return done(FALSE);
    }
    if (clipSkipped && !drw_SetClip(pdev, clip, &bounds))
        return done(FALSE);

    // The colour chain.
    if (header.colourKind == CLR_KIND_INDEXED) {
        // Only one output is needed: an indexed image has its palette converted and its indices
        // left alone, a 24-bit image has its pixels converted.
        paletteOut = static_cast<BYTE *>(GlobalAlloc(GPTR, entries * 3));
        if (!paletteOut)
            return done(FALSE);
    } else {
        out = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, imageBytes ? imageBytes : 1));
        if (!out)
            return done(FALSE);
    }
    INT chain = clr_ConvertImage(pdev->colourContext, pixels, out, width, height, palette, paletteOut, entries,
                                 header.colourKind, outBits, blackAndWhite);
    const BYTE *send = pixels;
    if (chain == CLR_OUT_GRAY) {
        if (header.colourKind == CLR_KIND_INDEXED) {
            header.colourKind = 10;
            header.paletteBytes = static_cast<WORD>(entries);
            header.palette = paletteOut;
        } else {
            // Gray output has one byte a pixel instead of three: a 300 x 200 image falls from
            // 180,000 bytes to 60,000. In the indexed case only the palette shrinks, to one byte
            // an entry, and the index rows are sent as they were.
            header.colourKind = 3;
            header.imageBytes = imageBytes / 3;
            send = out;
        }
    } else if (chain == CLR_OUT_RGB) {
        if (header.colourKind == CLR_KIND_INDEXED)
            header.palette = paletteOut;
        else
            send = out;
    } else {
        return done(FALSE);
    }

    // A quarter turn when the page asks for it.
    if (pdev->jobState.rotateImages && width > 64 && height > 64) {
        // The depth is taken after the colour chain, because a 24-bit image turned to gray now has
        // 8 bits a pixel. If the turn does not succeed, the header and send stay untouched and the
        // image goes out upright.
        DWORD rotateBits = header.colourKind == CLR_KIND_RGB ? 24 : header.bitsPerComponent;
        DWORD rowBytes = (rotateBits * width + 7) / 8;
        BYTE *rotated = nullptr;
        if (clr_RotateImage(static_cast<RotateBuffer *>(pdev->rotationBuffer), width, height, rowBytes, rotateBits,
                            send, 1, &rotated) == CLR_ROTATED &&
            rotated) {
            header.width = static_cast<WORD>(height);
            header.height = static_cast<WORD>(width);
            header.y = static_cast<FLOAT>(destination->bottom);
            TurnMatrix(header.m);
            send = rotated;
        }
    }

    if (gst_DrawImage(layer, &header) != 0)
        return done(FALSE);
    if (mask) {
        maskRows = static_cast<BYTE *>(GlobalAlloc(GPTR, maskBytes ? static_cast<SIZE_T>(maskBytes) : 1));
        if (!maskRows)
            return done(FALSE);
        POINTL at{maskOrigin->x < 0 ? 0 : maskOrigin->x, maskOrigin->y < 0 ? 0 : maskOrigin->y};
        if (drw_CopyMaskRows(mask, at.x, at.y, width, height, maskRows) != 0) {
            trc_Printf(TEXT("drw_SendImage: the mask surface does not cover the image"));
            return done(FALSE);
        }
        if (gst_WriteImageData(layer, maskRows, static_cast<DWORD>(maskBytes)) != 0)
            return done(FALSE);
    }
    ok = gst_WriteImageData(layer, send, header.imageBytes) == 0 ? TRUE : FALSE;
    return done(ok);
}

// Sends the source as a one-bit mask through which the device paints the brush. It is meant for
// blits that drw_IsMonoMaskBlit has accepted; the colour itself is not passed here.
BOOL drw_SendMaskImage(Pdev *pdev, SURFOBJ *source, DWORD width, DWORD height, const POINTL *sourceOrigin,
                       const RECTL *destination, XLATEOBJ *xlate, const FLOAT matrix[6], DWORD ropValue)
{
    if (!pdev || !pdev->commandLayer || !source || !sourceOrigin || !destination || !matrix)
        return FALSE;
    if (width > 0xFFFF || height > 0xFFFF)
        return FALSE;
    ImageMaskHeader header{};
    header.x = static_cast<FLOAT>(destination->left);
    header.y = static_cast<FLOAT>(destination->top);
    header.width = static_cast<WORD>(width);
    header.height = static_cast<WORD>(height);
    std::memcpy(header.m, matrix, sizeof header.m);
    ULONGLONG maskBytes = static_cast<ULONGLONG>((width + 7) / 8) * height;
    if (maskBytes > 0x7FFFFFFF)
        return FALSE;
    header.maskBytes = static_cast<INT>(maskBytes);
    // The mask's bits are set where the source is white (or, for a one-bit
    // source, where its index is 1): the brush goes where they are 0 when it
    // paints the black (0xB8) of a source whose index 0 is black.
    if (drw_SurfaceBitsPerPixel(source) == 1 && PaletteEntry(xlate, 0) != 0)
        header.paintWhereZero = ropValue != 0xB8 ? 1 : 0;
    else
        header.paintWhereZero = ropValue == 0xB8 ? 1 : 0;
    HGLOBAL handle = nullptr;
    BYTE *bits = nullptr;
    if (drw_ConvertSourceRows(source, xlate, sourceOrigin->x, sourceOrigin->y, width, height, TRUE, &handle, &bits,
                              nullptr, nullptr) != 0)
        return FALSE;
    // The rows are written only if the header was accepted. The result is kept in ok so that the
    // block is unlocked and freed on both outcomes.
    BOOL ok = gst_DrawImageMask(pdev->commandLayer, &header) == 0 &&
                      gst_WriteImageData(pdev->commandLayer, bits, static_cast<DWORD>(maskBytes)) == 0
                  ? TRUE
                  : FALSE;
    GlobalUnlock(handle);
    GlobalFree(handle);
    return ok;
}
