// Fuzz target: the page-stream parser and the page ring over arbitrary job
// streams, fed in pieces whose size the first byte picks, with a stand-in of
// the worker taking the ready pages; every page sent must be whole and within
// its buffer, and the parser must never stop for good while pages can go out.
#include "hst.h"
#include "pjl.h"
#include "pls.h"
#include "pls_ring.h"

#include <cstdint>
#include <cstdlib>

// Takes the ready pages in ring order and checks each.
static void Drain(HostContext *context)
{
    while (PageSlot *page = pls_PageToSend(context)) {
        if (page->lines != page->height || page->bytesPerLine != (page->width - 1) / 8 + 1 ||
            page->rasterBytes > pls_RasterCapacity(page->bytesPerLine, page->height) || page->copies == 0 ||
            page->job >= HST_JOB_RING)
            std::abort();
        pls_PageSent(context);
        pls_PagePrinted(context);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const DWORD kChunks[8] = {1, 2, 7, 64, 511, 4096, 65536, 0xFFFFFFFFu};
    DWORD chunk = kChunks[data[0] & 7];
    HostContext *context = hst_NewContext(NULL, NULL, NULL);
    if (!context)
        std::abort();
    const BYTE *p = data + 1;
    size_t left = size - 1;
    int idle = 0;
    while (left && idle < 3) {
        DWORD n = left < chunk ? (DWORD)left : chunk;
        DWORD took = pls_ParseStream(context, p, n);
        if (took > n)
            std::abort();
        p += took;
        left -= took;
        idle = took ? 0 : idle + 1;
        Drain(context);
        // The worker lets go of ended jobs once their pages are out.
        for (HostJobRecord *&job : context->jobs)
            if (job && job->ended && !context->replayBusy) {
                pjl_FreeJobRecord(job);
                job = NULL;
            }
    }
    // Held back only by pages that wait for a partner or a full ring.
    if (left && pls_CountFreeSlots(context) == HST_PAGE_RING && !context->replayBusy)
        std::abort();
    BYTE sink[256];
    while (pjl_TakeReply(context, sink, sizeof(sink)))
        ;
    if (!hst_FreeContext(context))
        std::abort();
    return 0;
}
