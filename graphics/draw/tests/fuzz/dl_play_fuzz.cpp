// Fuzz target of the display-list player: the input is put into a stored page
// of a page store and played through the stand-in library inside an open page,
// and the same bytes go through the dump's decoder, as display-list bytes and
// as a store file. Stored pages are input the driver reads back: no byte may
// crash it, read past the store or leave a counted block allocated.
#include "../dl_store_page_testing.h"
#include "draw/dl.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    dltest::StorePage &p = dltest::OpenStorePage();
    OutputChannel *channel = p.channel;
    INT live = channel->liveBlocks;
    // A fresh store now and then, so that the work file stays small.
    if (channel->pageCount >= 256) {
        och_CloseStore(channel);
        if (och_OpenStore(channel, 1, 4, 16) != 0)
            __builtin_trap();
    }
    channel->cursor.state = STORE_IDLE;
    WORD page = static_cast<WORD>(channel->firstPage + channel->pageCount);
    if (och_BeginStoredPage(channel, page) != 0)
        __builtin_trap();
    if (size && och_Write(channel, static_cast<DWORD>(size), data) < 0)
        __builtin_trap();
    if (och_EndStoredPage(channel) != 0 || och_SeekStoredPage(channel, page) != 0)
        __builtin_trap();
    // Small capacities for short inputs, so that refills and long blocks are walked too.
    WORD capacity = size % 3 == 0 ? 1024 : size % 3 == 1 ? 7 : 64;
    std::vector<BYTE> buffer(capacity);
    INT played = dl_Play(channel, capacity, buffer.data());
    if (played != 0 && played != -1 && played != -3 && played != -4)
        __builtin_trap();
    if (channel->liveBlocks != live)
        __builtin_trap();
    std::string text;
    ULONGLONG offset = 0;
    dl_DumpBytes(channel, data, static_cast<DWORD>(size), 0, text, &offset);
    if (channel->liveBlocks != live || offset > size)
        __builtin_trap();
    // The same bytes as a whole store file, walked record by record.
    const char *damage = nullptr;
    offset = 0;
    dl_DumpStore(channel, data, static_cast<DWORD>(size), text, &offset, &damage);
    if (channel->liveBlocks != live || offset > size)
        __builtin_trap();
    return 0;
}
