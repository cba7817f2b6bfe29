// The library session's life: the counted allocator, opening (session, work
// buffer and buffer list, blocks, library, KR_Initialize), loading and binding
// the library, and the orderly close.
#include "pdl.h"
#include "pdl_inner.h"

#include "och.h"

#include "ddd_graphics.h"
#include "trc.h"

#include <cstring>

namespace {

// The counter a block is counted in: the one given, else the channel's.
INT *CounterOf(OutputChannel *channel, INT *counter)
{
    if (counter)
        return counter;
    return channel ? &channel->liveBlocks : nullptr;
}

// The work buffer and the buffer list that describes it.
INT MakeBuffers(OutputChannel *channel, PdlSession *session)
{
    // Each block is stored in the session or the list as soon as it exists, so after a failure
    // part-way FreeBuffers can still reach what was made.
    session->workBufferSize = PDL_WORK_BUFFER_SIZE;
    session->workBuffer = static_cast<BYTE *>(pdl_Alloc(channel, nullptr, session->workBufferSize));
    if (!session->workBuffer)
        return -1;
    auto *list = static_cast<PdlBufferList *>(pdl_Alloc(channel, nullptr, sizeof(PdlBufferList)));
    if (!list)
        return -1;
    session->buffers = list;
    list->total = PDL_WORK_BUFFER_SIZE;
    auto *node = static_cast<PdlBufferNode *>(pdl_Alloc(channel, nullptr, sizeof(PdlBufferNode)));
    if (!node)
        return -1;
    // One node spans the whole work buffer and is both first and current. It only borrows the
    // bytes: they are freed once, through session->workBuffer.
    node->buffer = session->workBuffer;
    node->size = PDL_WORK_BUFFER_SIZE;
    list->first = node;
    list->current = node;
    list->word = static_cast<DWORD *>(pdl_Alloc(channel, nullptr, sizeof(DWORD)));
    return list->word ? 0 : -1;
}

// Also serves a half-made set. pdl_Alloc hands out zeroed memory, so a word or node that was never
// made is null and pdl_Free passes over it. The list goes after its members because it holds their
// addresses.
void FreeBuffers(OutputChannel *channel, PdlSession *session)
{
    if (PdlBufferList *list = session->buffers) {
        pdl_Free(channel, nullptr, list->word);
        pdl_Free(channel, nullptr, list->first);
        pdl_Free(channel, nullptr, list);
        session->buffers = nullptr;
    }
    pdl_Free(channel, nullptr, session->workBuffer);
    session->workBuffer = nullptr;
}

// The library path of model string 12 with its "?S" turned into "zd": the
// scan starts four characters before the end (the extension is skipped) and
// only the first '?' found counts. A '?' before another character leaves the
// path as it is, with a bare trace hook call.
void ApplyLibraryRule(Pdev *pdev, WCHAR *path)
{
    // "a?S.dll" has n = 7: the scan starts at index 3, the dot, walks down to the '?' at index 1
    // and leaves "azd.dll". Index 0 is not looked at. With n <= 3 it starts at the last character,
    // where path[i + 1] is still the terminator. Two characters replace two, so the path keeps its
    // length.
    INT n = lstrlenW(path);
    INT from = n <= 3 ? n - 1 : n - 4;
    for (INT i = from; i >= 1; --i) {
        if (path[i] != u'?')
            continue;
        if (path[i + 1] == u'S' || path[i + 1] == u's') {
            path[i] = u'z';
            path[i + 1] = u'd';
        } else {
            gdv_TraceHook(pdev);
        }
        return;
    }
}

} // namespace

// The block comes back zeroed (GPTR), which the session relies on: pointers not yet set read as
// null. Zero bytes give null, and a failed allocation is not counted.
void *pdl_Alloc(OutputChannel *channel, INT *counter, SIZE_T bytes)
{
    if (bytes == 0)
        return nullptr;
    void *block = GlobalAlloc(GPTR, bytes);
    if (!block)
        return nullptr;
    if (INT *count = CounterOf(channel, counter))
        ++*count;
    return block;
}

// Takes the same counter the block was allocated with, or the two counts drift apart. Null is
// ignored and leaves the count alone.
void pdl_Free(OutputChannel *channel, INT *counter, void *block)
{
    if (!block)
        return;
    if (INT *count = CounterOf(channel, counter))
        --*count;
    GlobalFree(block);
}

PdlSession *pdl_GetSession(OutputChannel *channel)
{
    return channel ? channel->session : nullptr;
}

// On failure the part-built session stays on the channel with what it already owns;
// pdl_CloseSession frees it, called directly or by the next open.
INT pdl_OpenSession(Pdev *pdev)
{
    if (!pdev || !pdev->channel || !pdev->channel->printer)
        return -1;
    OutputChannel *channel = pdev->channel;
    // A session left by a document that was never ended goes first.
    if (channel->session)
        pdl_CloseSession(channel);
    // Reset after the old session is closed, since its frees count down, and before the first
    // allocation, so that the count belongs to this session alone.
    channel->liveBlocks = 0;
    auto *session = static_cast<PdlSession *>(pdl_Alloc(channel, nullptr, sizeof(PdlSession)));
    if (!session)
        return -1;
    channel->session = session;
    if (MakeBuffers(channel, session) != 0)
        return -1;
    session->imageKind = PDL_PENDING_NONE;
    // Runs left to right and stops at the first failure. pdl_Initialize comes last because it
    // hands all five blocks to the library and calls through the loaded table.
    if (pdl_BuildRenderBlock(pdev, session) != 0 || pdl_BuildSpoolBlock(pdev, session) != 0 ||
        pdl_LoadLibrary(pdev) != 0 || pdl_BuildColourBlock(pdev, session) != 0 ||
        pdl_BuildDeviceBlock(pdev, session) != 0 || pdl_BuildDebugBlock(pdev, session) != 0)
        return -1;
    return pdl_Initialize(pdev);
}

// The path and the table belong to this function until the end, so each failure exit frees what it
// holds so far. The session receives the table only once it is complete.
INT pdl_LoadLibrary(Pdev *pdev)
{
    PdlSession *session = pdev ? pdl_GetSession(pdev->channel) : nullptr;
    if (!session)
        return -1;
    OutputChannel *channel = pdev->channel;
    WCHAR *path = ddd_GetDLLName(pdev->printer, 12);
    if (!path) {
        trc_Printf(TEXT("pdl_LoadLibrary: the model names no page-description library"));
        gdv_TraceHook(pdev, TEXT("KRDSDecmp.DLL Load Error!"), TEXT("ddd_GetDLLName Error"));
        return -1;
    }
    ApplyLibraryRule(pdev, path);
    auto *table = static_cast<PdlFunctionTable *>(pdl_Alloc(channel, nullptr, sizeof(PdlFunctionTable)));
    if (!table) {
        gdv_TraceHook(pdev, TEXT("KRDSDecmp.DLL Load Error!"), TEXT("CD_MALLOC Error"));
        GlobalFree(path);
        return -1;
    }
    table->module = LoadLibraryW(path);
    if (!table->module) {
        WCHAR text[MAX_PATH + 64];
        // The error code is read before the trace calls, which could replace it.
        wsprintfW(text, TEXT("KRDSDecmp.DLL Load Error!(%d)\n%s"), static_cast<INT>(GetLastError()), path);
        trc_Printf(TEXT("pdl_LoadLibrary: %s cannot be loaded"), path);
        gdv_TraceHook(pdev, text, TEXT("LoadLibrary Error"));
        pdl_Free(channel, nullptr, table);
        GlobalFree(path);
        return -1;
    }
    for (DWORD i = 0; i < PDL_ENTRY_COUNT; ++i) {
        // One missing entry rejects the whole library. session->functions is therefore null or
        // fully filled, and the callers test the table but not its entries.
        table->entries[i] = GetProcAddress(table->module, pdl_EntryName(i));
        if (!table->entries[i]) {
            trc_Printf(TEXT("pdl_LoadLibrary: %s lacks an entry point (number %u)"), path, i);
            gdv_TraceHook(pdev, TEXT("KRDSDecmp.DLL Load Error!"), TEXT("GetProcAddress Error"));
            FreeLibrary(table->module);
            pdl_Free(channel, nullptr, table);
            GlobalFree(path);
            return -1;
        }
    }
    GlobalFree(path);
    session->functions = table;
    return 0;
}

INT pdl_Initialize(Pdev *pdev)
{
    PdlSession *session = pdev ? pdl_GetSession(pdev->channel) : nullptr;
    if (!session || !session->functions)
        return -1;
    PdlNameBlock name;
    std::memset(&name, 0, sizeof name);
    name.size = PDL_NAME_BLOCK_SIZE;
    WCHAR *text = ddd_GetDLLName(pdev->printer, 13);
    // A missing text counts as not converted. The text is freed on either outcome, before the
    // result is looked at.
    bool converted = text && pdl_ToAnsi(text, name.name);
    if (text)
        GlobalFree(text);
    if (!converted) {
        trc_Printf(TEXT("pdl_Initialize: the name block cannot be made"));
        return -1;
    }
    auto initialize = reinterpret_cast<PFN_KR_Initialize>(
        reinterpret_cast<void *>(session->functions->entries[PDL_INDEX_Initialize]));
    // A null handle means failure and stays stored, so a later pdl_Finalize sees that there is
    // nothing to finalize.
    session->handle =
        initialize(session->device, session->spool, session->render, session->colour, session->debug, &name);
    if (!session->handle) {
        trc_Printf(TEXT("pdl_Initialize: the library gives no session"));
        return -1;
    }
    return 0;
}

// Clears the handle after the call, so a second call returns 0 without reaching the library again.
INT pdl_Finalize(OutputChannel *channel)
{
    PdlSession *session = pdl_GetSession(channel);
    if (!session || !session->functions || !session->handle)
        return 0;
    // The flush comes first, while the library's session is still alive.
    if (channel->mode == CHANNEL_PRINTER || channel->mode == CHANNEL_PRINTER_AND_FILE)
        och_Flush(channel);
    auto finalize =
        reinterpret_cast<PFN_KR_Finalize>(reinterpret_cast<void *>(session->functions->entries[PDL_INDEX_Finalize]));
    INT result = finalize(session->handle);
    session->handle = nullptr;
    return result;
}

// The library is finalized before the blocks it was given are freed, and unloaded only after that,
// because finalizing calls into its code. A half-opened session passes through the same steps,
// with null members skipped.
INT pdl_CloseSession(OutputChannel *channel)
{
    PdlSession *session = pdl_GetSession(channel);
    if (!session)
        return 0;
    INT result = pdl_Finalize(channel);
    pdl_DropPendingImage(channel);
    FreeBuffers(channel, session);
    pdl_Free(channel, nullptr, session->colour);
    pdl_Free(channel, nullptr, session->render);
    pdl_Free(channel, nullptr, session->spool);
    pdl_Free(channel, nullptr, session->device);
    pdl_Free(channel, nullptr, session->jobHeader);
    pdl_Free(channel, nullptr, session->jobTrailer);
    pdl_Free(channel, nullptr, session->debug);
    session->colour = nullptr;
    session->render = nullptr;
    session->spool = nullptr;
    session->device = nullptr;
    session->jobHeader = session->jobTrailer = nullptr;
    session->debug = nullptr;
    if (PdlFunctionTable *table = session->functions) {
        // A failed unload turns the result into -1, whatever pdl_Finalize returned.
        if (table->module && !FreeLibrary(table->module))
            result |= -1;
        pdl_Free(channel, nullptr, table);
        session->functions = nullptr;
    }
    // Needs the session record, so it precedes the free.
    pdl_RemoveTempFolder(session);
    pdl_Free(channel, nullptr, session);
    channel->session = nullptr;
    // Checked after the session itself is freed, because that block is counted too; a balanced
    // session ends at 0.
    if (channel->liveBlocks > 0) {
        trc_Printf(TEXT("pdl_CloseSession: %d blocks of the session are still allocated"), channel->liveBlocks);
        gdv_TraceHook(nullptr, TEXT("Global Memoryが残ってる！！"), TEXT("Memory Error"));
    }
    return result;
}
