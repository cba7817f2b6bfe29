// Fuzz target of the page store's reader: the input is a page index and the
// bytes of a store's work file, as a damaged or hostile file would leave
// them. Each page is sought and walked as the replay walks it, with reads of
// display-list bytes, give-backs, record headers and payloads; no read may
// leave the page. Then each page is replayed into the stand-in library
// (rendering off) with the records the input's flags apply, inside an open
// page of a job on the sample printer: a damaged page fails its replay, never
// reads outside itself and leaves no block of the library's allocated. The
// store is closed with nothing left open.
//
// Input: byte 0 the number of pages (mod 9) and, in its high nibble, the
// replay flags; byte 1 the read size, byte 2 the first page number; then 12 bytes a page (start, end, first record as
// little-endian i32); the rest is the work file.
#include "../../draw/tests/dl_store_page_testing.h"
#include "draw/gst.h"
#include "job/job_replay.h"
#include "och.h"
#include "plt/memory.h"
#include "root_fixture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

INT Int32(const uint8_t *p)
{
    return static_cast<INT>(static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
                            (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24));
}

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A job with its library session and a page open, and a command layer
    // for the replays; its own store goes, the input's comes for each run.
    static dltest::StorePage &open = [] () -> dltest::StorePage & {
        dltest::StorePage &p = dltest::OpenStorePage();
        p.channel->cursor.state = STORE_IDLE;
        och_CloseStore(p.channel);
        pdl_EndPage(p.channel, nullptr);  // each replayed page starts its own
        p.pdev->commandLayer = gst_Create(p.pdev, 1);
        if (!p.pdev->commandLayer)
            __builtin_trap();
        std::atexit([] {
            dltest::StorePage &q = dltest::OpenStorePage();
            gst_Destroy(q.pdev->commandLayer);
            q.pdev->commandLayer = nullptr;
        });
        return p;
    }();
    if (size < 3)
        return 0;
    WORD pages = data[0] % 9;
    WORD readSize = static_cast<WORD>(data[1] * 7 + 1);
    WORD firstPage = data[2];
    size_t indexBytes = static_cast<size_t>(pages) * 12;
    if (size < 3 + indexBytes)
        return 0;
    const uint8_t *file = data + 3 + indexBytes;
    size_t fileBytes = size - 3 - indexBytes;

    size_t liveBefore = plt_LiveBlocks(PLT_MEM_GLOBAL);
    OutputChannel *channel = open.channel;
    const INT sessionBlocks = channel->liveBlocks;
    const DWORD flags = data[0] >> 4;
    // The store is filled directly: the channel stays on the printer.
    channel->mode = CHANNEL_PRINTER;
    if (och_OpenStore(channel, firstPage, 116, 2) != 0)
        return 0;
    if (fileBytes > 0)
        Check(och_WriteWorkFile(&channel->store, file, static_cast<DWORD>(fileBytes)) == static_cast<INT>(fileBytes));
    for (WORD i = 0; i < pages; i++) {
        while (channel->pageIndex.capacity <= i)
            Check(och_ArrayGrow(&channel->pageIndex) == 0);
        const uint8_t *e = data + 3 + static_cast<size_t>(i) * 12;
        PageIndexEntry entry{Int32(e), Int32(e + 4), Int32(e + 8)};
        Check(och_ArrayPut(&channel->pageIndex, i, &entry) == 0);
    }
    channel->pageCount = pages;

    BYTE buffer[2048];
    for (WORD i = 0; i <= pages; i++) {
        WORD page = static_cast<WORD>(firstPage + i);
        channel->cursor.state = STORE_IDLE;  // a walk that stopped early does not block the next page
        if (och_SeekStoredPage(channel, page) != 0)
            continue;
        PageIndexEntry entry{};
        Check(och_ArrayGet(&channel->pageIndex, i, &entry) == 0);
        DWORD start = static_cast<DWORD>(entry.start), end = static_cast<DWORD>(entry.end);
        Check(start <= end && end <= och_GetWorkFileSize(&channel->store));
        for (int step = 0; step < 4096; step++) {
            WORD want = static_cast<WORD>((readSize + step * 13) % sizeof buffer);
            INT n = och_ReadStoreBytes(channel, want, buffer);
            Check(n <= want);
            Check(channel->cursor.readPosition >= start && channel->cursor.readPosition <= end);
            if (n > 0) {
                // The display-list player gives back what it did not use.
                if (step % 3 == 1)
                    Check(och_UnreadStoreBytes(channel, static_cast<DWORD>(n / 2)) == 0);
                continue;
            }
            if (n < 0)
                break;
            StoreRecordHeader header{};
            INT next = och_NextRecord(channel, &header);
            Check(channel->cursor.readPosition >= start && channel->cursor.readPosition <= end);
            if (next != 0)
                break;
            Check(header.length <= sizeof buffer);
            if (och_ReadRecordPayload(channel, header.length, buffer) != 0)
                break;
            Check(channel->cursor.readPosition <= end);
            Check(static_cast<DWORD>(channel->cursor.nextRecord) <= end);
        }
    }
    // Each page replayed as the replays play it, into the library.
    const PageTransform cell = {0.5f, 0, 0, 0.5f, 10, 20};
    for (WORD i = 0; i <= pages; i++) {
        channel->cursor.state = STORE_IDLE;
        INT played = job_ReplayStoredPage(open.pdev, static_cast<WORD>(firstPage + i), flags, 1, &cell, -1);
        Check(played == 0 || played == -1);
        // A page whose end was not applied is ended here, for the next one.
        pdl_EndPage(channel, nullptr);
        Check(channel->cursor.state == STORE_IDLE);
        Check(channel->mode == CHANNEL_PRINTER);
        Check(channel->liveBlocks == sessionBlocks);
    }
    WCHAR name[MAX_PATH];
    std::memcpy(name, channel->store.name, sizeof name);
    Check(och_CloseStore(channel) == 0);
    Check(och_IsStoreOpen(channel) == 0);
    Check(GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES);
    Check(plt_LiveBlocks(PLT_MEM_GLOBAL) == liveBefore);
    return 0;
}
