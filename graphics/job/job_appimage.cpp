// Application image drawing: a JPEG or PNG image handed over through the
// application image escape goes to the device as one image command whose data
// arrive piece by piece. The first piece sets the clip and raster operation
// and sends the header; every piece sends its data.
#include "job.h"

#include "draw/drw.h"
#include "draw/gst.h"
#include "pdl_library.h"
#include "trc.h"

#include <cstring>

namespace {

// Windows compression values of a bitmap with compressed image data.
constexpr DWORD kBitmapJpeg = 4;  // BI_JPEG
constexpr DWORD kBitmapPng = 5;   // BI_PNG
// The device's compression kinds and pixel formats of such data.
constexpr BYTE kCompressionJpeg = 4;
constexpr BYTE kCompressionPng = 8;
constexpr BYTE kFormatJpeg = 5;
constexpr BYTE kFormatRgb = 4;
constexpr BYTE kFormatIndexed = 11;

DWORD ReadDword(const BYTE *at)
{
    DWORD v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// True when an offset is usable and `bytes` from it lie inside the input.
bool Inside(DWORD offset, ULONGLONG bytes, ULONG inputSize)
{
    return offset != 0 && static_cast<ULONGLONG>(offset) + bytes <= inputSize;
}

// The destination rectangle of a first piece as a clip object of one rectangle.
CLIPOBJ RectangleClip(LONG left, LONG top, LONG width, LONG height)
{
    CLIPOBJ clip{};
    clip.iDComplexity = DC_RECT;
    clip.iFComplexity = FC_RECT;
    clip.iMode = TC_RECTANGLES;
    clip.rclBounds = RECTL{left, top, left + width, top + height};
    return clip;
}

// Sets the clip of a first piece: the rectangle the transfer header names, or
// the page's printable area after a clip reset.
bool SetFirstPieceClip(Pdev *pdev, const BYTE *input, ULONG inputSize)
{
    DWORD rectOffset = inputSize >= APPESC_IMAGE_RECT_AT + sizeof(DWORD) ? ReadDword(input + APPESC_IMAGE_RECT_AT) : 0;
    CLIPOBJ clip;
    if (rectOffset != 0) {
        if (!Inside(rectOffset, sizeof(AppImageRect), inputSize))
            return false;
        AppImageRect r;
        std::memcpy(&r, input + rectOffset, sizeof r);
        clip = RectangleClip(r.left, r.top, r.width, r.height);
    } else {
        if (!drw_SetClip(pdev, nullptr, nullptr))
            return false;
        PlacementInput placement{};
        if (job_BuildPlacementInput(&placement, &pdev->pageGeometry) != 0)
            return false;
        LONG width = static_cast<LONG>(placement.printableRight - placement.printableLeft + 1);
        LONG height = static_cast<LONG>(placement.printableBottom - placement.printableTop + 1);
        clip = RectangleClip(0, 0, width, height);
    }
    return drw_SetClip(pdev, &clip, nullptr) != FALSE;
}

// Sends a piece's data in writes the device takes.
bool SendPieceData(Pdev *pdev, const BYTE *data, DWORD length)
{
    while (length > 0) {
        DWORD part = length < APPESC_IMAGE_WRITE_MAX ? length : APPESC_IMAGE_WRITE_MAX;
        if (gst_WriteImageData(pdev->commandLayer, data, part) != 0)
            return false;
        data += part;
        length -= part;
    }
    return true;
}

}  // namespace

INT job_FlushForAppImage(Pdev *pdev, const AppImageHeader *header)
{
    if (!pdev || !header)
        return -1;
    return drw_FlushImageQueue(pdev, 1) == 0 ? 1 : -1;
}

INT job_RotateAppImage(ImageHeader *header, WORD rotation, FLOAT scaleX, FLOAT scaleY)
{
    if (!header)
        return -1;
    FLOAT w = header->width, h = header->height;
    FLOAT m[6];
    switch (rotation) {
    case 0: m[0] = scaleX, m[1] = 0, m[2] = 0, m[3] = scaleY, m[4] = 0, m[5] = 0; break;
    case 90: m[0] = 0, m[1] = -scaleY, m[2] = scaleX, m[3] = 0, m[4] = 0, m[5] = h; break;
    case 180: m[0] = -scaleX, m[1] = 0, m[2] = 0, m[3] = -scaleY, m[4] = w, m[5] = h; break;
    case 270: m[0] = 0, m[1] = scaleY, m[2] = -scaleX, m[3] = 0, m[4] = w, m[5] = 0; break;
    default: return -1;
    }
    std::memcpy(header->m, m, sizeof m);
    return 0;
}

INT job_BuildAppImageHeader(Pdev *pdev, const AppImageRecord *record, const BYTE *info, ULONG infoBytes,
                            DWORD dataLength, WORD rotation)
{
    if (!pdev || !record || !info || infoBytes < sizeof(BITMAPINFOHEADER))
        return -1;
    BITMAPINFOHEADER bmi;
    std::memcpy(&bmi, info, sizeof bmi);
    FLOAT scaleX = 1, scaleY = 1;
    if (record->scaleWidth != 0 && record->scaleHeight != 0) {
        scaleX = static_cast<FLOAT>(record->imageWidth) / record->scaleWidth;
        scaleY = static_cast<FLOAT>(record->imageHeight) / record->scaleHeight;
    }
    ImageHeader header{};
    header.x = record->x;
    header.y = record->y;
    header.width = record->imageWidth;
    header.height = record->imageHeight;
    header.maskKind = 1;
    header.sourceKind = 2;
    header.attributesInline = 1;
    header.bitsPerComponent = 8;
    header.imageBytes = dataLength;
    BYTE *palette = nullptr;
    if (bmi.biCompression == kBitmapJpeg) {
        header.compression = kCompressionJpeg;
        header.colourKind = kFormatJpeg;
    } else if (bmi.biCompression == kBitmapPng && bmi.biBitCount == 24) {
        header.compression = kCompressionPng;
        header.colourKind = kFormatRgb;
    } else if (bmi.biCompression == kBitmapPng && bmi.biBitCount == 8) {
        header.compression = kCompressionPng;
        header.colourKind = kFormatIndexed;
        DWORD entries = bmi.biClrUsed == 0 || bmi.biClrUsed >= 256 ? 256 : bmi.biClrUsed;
        // The colour table follows the header the bitmap information names,
        // four bytes an entry, and must lie in the input.
        ULONGLONG tableAt = bmi.biSize < sizeof bmi ? sizeof bmi : bmi.biSize;
        if (tableAt + static_cast<ULONGLONG>(entries) * 4 > infoBytes) {
            trc_Printf(TEXT("job_BuildAppImageHeader: the colour table of %lu entries reaches past the input"),
                      static_cast<unsigned long>(entries));
            return -1;
        }
        palette = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, entries * 3));
        if (!palette)
            return -1;
        for (DWORD i = 0; i < entries; ++i)
            std::memcpy(palette + 3 * i, info + tableAt + 4 * i, 3);
        header.paletteBits = 8;
        header.paletteEntries = static_cast<SHORT>(entries);
        header.paletteBytes = static_cast<WORD>(entries * 3);
        header.palette = palette;
    } else {
        return -1;
    }
    INT result = job_RotateAppImage(&header, rotation, scaleX, scaleY);
    if (result == 0 && gst_DrawImage(pdev->commandLayer, &header) != 0)
        result = -1;
    if (palette)
        GlobalFree(palette);
    return result;
}

INT job_DrawAppImage(Pdev *pdev, const BYTE *input, const AppImageHeader *header, ULONG inputSize)
{
    if (!pdev || !input || !header)
        return -1;
    // Step 1: the image record, the bitmap information and the piece's data
    // must all lie inside the input.
    if (!Inside(header->imageOffset, sizeof(AppImageRecord), inputSize))
        return -1;
    AppImageRecord record;
    std::memcpy(&record, input + header->imageOffset, sizeof record);
    if (!Inside(record.infoOffset, sizeof(BITMAPINFOHEADER), inputSize) ||
        !Inside(record.dataOffset, header->pieceBytes, inputSize)) {
        trc_Printf(TEXT("job_DrawAppImage: a record or the piece's data lies outside the input of %lu bytes"),
                  static_cast<unsigned long>(inputSize));
        return -1;
    }
    BITMAPINFOHEADER bmi;
    std::memcpy(&bmi, input + record.infoOffset, sizeof bmi);
    WORD rotation = header->rotation;
    if (record.zero[0] != 0 || record.zero[1] != 0 || bmi.biWidth != record.imageWidth ||
        bmi.biHeight != record.imageHeight || (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270))
        return APPESC_IMAGE_NOT_TAKEN;
    if (bmi.biCompression != kBitmapJpeg && bmi.biCompression != kBitmapPng)
        return -1;
    // An 8-bit PNG's colour table must lie in the input too; checked before
    // anything is sent so that a refused image leaves the device untouched.
    if (bmi.biCompression == kBitmapPng && bmi.biBitCount == 8) {
        ULONGLONG entries = bmi.biClrUsed == 0 || bmi.biClrUsed >= 256 ? 256 : bmi.biClrUsed;
        ULONGLONG tableAt = bmi.biSize < sizeof bmi ? sizeof bmi : bmi.biSize;
        if (!Inside(record.infoOffset, tableAt + entries * 4, inputSize))
            return -1;
    } else if (bmi.biCompression == kBitmapPng && bmi.biBitCount != 24) {
        return -1;
    }
    // Step 2: the first piece sets the clip and the raster operation and sends the header.
    if (header->pieceOffset == 0) {
        if (!SetFirstPieceClip(pdev, input, inputSize))
            return -1;
        if (gst_SetRopMode(pdev->commandLayer, 2, (record.rop >> 16) & 0xFF) != 0)
            return -1;
        if (job_BuildAppImageHeader(pdev, &record, input + record.infoOffset, inputSize - record.infoOffset,
                                    header->totalBytes, rotation) != 0)
            return -1;
    }
    // Step 3: the piece's data, however long.
    return SendPieceData(pdev, input + record.dataOffset, header->pieceBytes) ? 0 : -1;
}
