// Holding images for the colour engine and letting them go: the placement of
// a held image with a copy of its clip, the image's entry in the job's queue,
// the flush that runs the engine's page pass over the queue, and the emission
// of every held image in order with its own clip.
#include "drw.h"

#include "clr.h"
#include "gst.h"
#include "trc.h"

#include <cstring>

namespace {

// Frees a placement's captured clip path.
void FreeCapturedPath(ImagePlacement *placement)
{
    if (placement->clipPath)
        GlobalFree(placement->clipPath);
    placement->clipPath = nullptr;
    placement->clipPathBytes = 0;
    placement->clipPathCount = 0;
}

// The held header turned by a quarter when the page asks for it: the pixels
// rotated into the job's rotation buffer, the sides swapped and the matrix
// turned with them. Answers the pixels to send: the rotated ones, or the held
// ones when the image is not turned.
const BYTE *RotateHeld(Pdev *pdev, ImageHeader *header, const BYTE *bits)
{
    if (!pdev->jobState.rotateImages || header->width <= 64 || header->height <= 64)
        return bits;
    DWORD bitsPerPixel = header->colourKind == 4 ? 24 : header->bitsPerComponent;
    DWORD rowBytes = (bitsPerPixel * header->width + 7) / 8;
    BYTE *rotated = nullptr;
    if (clr_RotateImage(static_cast<RotateBuffer *>(pdev->rotationBuffer), header->width, header->height, rowBytes,
                        bitsPerPixel, bits, 1, &rotated) != CLR_ROTATED ||
        !rotated)
        return bits;
    WORD width = header->width;
    header->width = header->height;
    header->height = width;
    FLOAT *m = header->m;
    // y moves to the destination bottom: the old height in device units.
    if (m[3] != 0)
        header->y += static_cast<FLOAT>(header->width) / m[3];
    m[4] = m[5] = 0;
    m[2] = -m[3];
    m[1] = m[0];
    m[0] = m[3] = 0;
    return rotated;
}

}  // namespace

INT drw_CapturePlacement(CLIPOBJ *clip, const RECTL *destination, ImagePlacement *placement)
{
    if (!destination || !placement)
        return -1;
    std::memset(placement, 0, sizeof *placement);
    placement->destination = *destination;
    // A blit without a clip object is held as an unclipped one.
    if (!clip) {
        placement->clip.iDComplexity = DC_TRIVIAL;
        return 0;
    }
    placement->clip = *clip;
    switch (clip->iDComplexity) {
    case DC_TRIVIAL:
    case DC_RECT: return 0;
    case DC_COMPLEX: break;
    default: return -1;
    }
    PATHOBJ *path = CLIPOBJ_ppoGetPath(clip);
    if (!path)
        return -1;
    ClipPathRecord *copy = nullptr;
    DWORD records = 0, bytes = 0;
    INT copied = drw_CopyPath(path, &copy, &records, &bytes);
    EngDeletePath(path);
    if (copied != DRW_COPY_DONE || !copy || records == 0 || bytes > 0x7FFFFFFFu) {
        if (copy)
            GlobalFree(copy);
        return -1;
    }
    placement->clipPath = copy;
    placement->clipPathBytes = static_cast<INT>(bytes);
    placement->clipPathCount = static_cast<INT>(records);
    return 0;
}

INT drw_QueueImage(Pdev *pdev, CLIPOBJ *clip, const RECTL *destination, const ImageHeader *header, HGLOBAL bits,
                   BYTE *lockedBits)
{
    if (!pdev || !pdev->imageQueue || !header || !bits)
        return -1;
    ImagePlacement placement;
    if (drw_CapturePlacement(clip, destination, &placement) != 0)
        return -1;
    QueuedImage *entry = drw_AppendQueuedImage(pdev->imageQueue);
    if (!entry) {
        FreeCapturedPath(&placement);
        return -2;
    }
    if (drw_SetPlacement(entry, &placement) != 0 || drw_SetImageHeader(entry, header) != 0 ||
        drw_AttachQueuedBits(entry, lockedBits, bits) != 0) {
        // The entry goes again with its captured path; the bits stay the caller's.
        entry->placement.clipPath = placement.clipPath;
        drw_RemoveQueuedImage(pdev->imageQueue, entry, 0, 1);
        return -1;
    }
    return 0;
}

INT drw_EmitQueuedImages(Pdev *pdev)
{
    if (!pdev || !pdev->imageQueue)
        return 0;
    ImageQueue *queue = pdev->imageQueue;
    QueuedImage *entry = nullptr;
    while (drw_PeekQueuedImage(queue, 1, &entry) == 0 && entry) {
        ImagePlacement placement;
        ImageHeader header;
        BYTE *bits = nullptr;
        HGLOBAL handle = nullptr;
        if (drw_GetPlacement(entry, &placement) != 0 || drw_GetImageHeader(entry, &header) != 0 ||
            drw_LockQueuedBits(entry, &bits, &handle) != 0)
            return 0;
        if (gst_SetRopMode(pdev->commandLayer, 2, 0xCC) != 0)
            return 0;
        ClipPathCopy captured{static_cast<ClipPathRecord *>(placement.clipPath),
                              static_cast<DWORD>(placement.clipPathBytes), static_cast<DWORD>(placement.clipPathCount)};
        if (drw_UpdateClip(pdev, &placement.clip, nullptr, &placement.destination,
                           placement.clipPath ? &captured : nullptr) != TRUE)
            return 0;
        const BYTE *pixels = RotateHeld(pdev, &header, bits);
        if (gst_DrawImage(pdev->commandLayer, &header) != 0 ||
            gst_WriteImageData(pdev->commandLayer, pixels, header.imageBytes) != 0)
            return 0;
        if (drw_RemoveQueuedImage(queue, entry, 1, 1) != 0)
            return 0;
    }
    return 1;
}

INT drw_FlushImageQueue(Pdev *pdev, INT restart)
{
    if (!pdev)
        return -1;
    ImageQueue *queue = pdev->imageQueue;
    if (!queue || !queue->first)
        return 0;
    if (clr_EnginePagePass(pdev->colourContext, queue, restart) == 0 && drw_EmitQueuedImages(pdev) == 1)
        return 0;
    trc_Printf(TEXT("drw_FlushImageQueue: %lu held images lost"), static_cast<unsigned long>(queue->count));
    drw_DrainImageQueue(queue);
    return -1;
}
