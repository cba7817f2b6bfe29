// The page store: stored pages one after another in the store's work file,
// display-list bytes with tagged records inserted, the in-memory page index
// and page information, and the cursor that writes and reads them. A damaged
// store is refused with -1 and nothing outside the page being read is read.
#include "och.h"

#include "trc.h"

#include <cstring>

namespace {

const DWORD kNone = 0xFFFFFFFFu;

void PutWord(BYTE *at, WORD value)
{
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

void PutDword(BYTE *at, DWORD value)
{
    for (int i = 0; i < 4; i++)
        at[i] = static_cast<BYTE>(value >> (8 * i));
}

WORD GetWord(const BYTE *at)
{
    return static_cast<WORD>(at[0] | (at[1] << 8));
}

DWORD GetDword(const BYTE *at)
{
    return static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) | (static_cast<DWORD>(at[2]) << 16) |
           (static_cast<DWORD>(at[3]) << 24);
}

// The payload size of each tag; -1 for a tag the store does not know.
INT PayloadSize(WORD tag)
{
    switch (tag) {
    case STORE_TAG_PAGE_SETUP: return STORE_PAGE_SETUP_SIZE;
    case STORE_TAG_SHOW_PAGE:
    case STORE_TAG_END_PAGE: return 0;
    case STORE_TAG_TRANSFORM: return STORE_TRANSFORM_SIZE;
    default: return -1;
    }
}

bool IsOpen(const OutputChannel *channel)
{
    return channel && och_IsWorkFileOpen(&channel->store) == 1;
}

// The index of a page within the stored ones, or -1.
INT StoredIndex(const OutputChannel *channel, WORD page)
{
    if (page < channel->firstPage || page >= static_cast<DWORD>(channel->firstPage) + channel->pageCount)
        return -1;
    return page - channel->firstPage;
}

// Grows an array until record i fits; -1 when it cannot.
INT MakeRoom(RecordArray *array, DWORD i)
{
    while (array->capacity < i + 1)
        if (och_ArrayGrow(array) != 0)
            return -1;
    return 0;
}

// Reads exactly length bytes at offset of the work file; -1 otherwise.
INT ReadAt(WorkFile *work, DWORD offset, void *buffer, DWORD length)
{
    if (och_SeekWorkFile(work, offset) != static_cast<LONGLONG>(offset))
        return -1;
    return och_ReadWorkFile(work, buffer, length) == static_cast<INT>(length) ? 0 : -1;
}

} // namespace

INT och_OpenStore(OutputChannel *channel, WORD firstPage, WORD infoSize, WORD growth)
{
    if (!channel)
        return -1;
    channel->firstPage = firstPage;
    channel->pageCount = 0;
    channel->cursor = StoreCursor{};
    channel->cursor.firstRecord = kNone;
    channel->cursor.lastRecord = kNone;
    channel->cursor.nextRecord = -1;
    if (och_ArrayAllocate(&channel->pageInfos, infoSize, growth) != 0 ||
        och_ArrayAllocate(&channel->pageIndex, sizeof(PageIndexEntry), growth) != 0 ||
        och_CreateWorkFile(&channel->store) != 0) {
        och_ArrayFree(&channel->pageInfos);
        och_ArrayFree(&channel->pageIndex);
        return TRC_ERROR(-1);
    }
    return 0;
}

INT och_CloseStore(OutputChannel *channel)
{
    if (!channel)
        return -1;
    channel->firstPage = 0;
    channel->pageCount = 0;
    och_ArrayFree(&channel->pageInfos);
    och_ArrayFree(&channel->pageIndex);
    channel->cursor = StoreCursor{};
    channel->cursor.firstRecord = kNone;
    channel->cursor.lastRecord = kNone;
    channel->cursor.nextRecord = -1;
    return och_DeleteWorkFile(&channel->store);
}

INT och_IsStoreOpen(const OutputChannel *channel)
{
    return IsOpen(channel) ? 1 : 0;
}

INT och_BeginStoredPage(OutputChannel *channel, WORD page)
{
    if (!IsOpen(channel) || page != static_cast<DWORD>(channel->firstPage) + channel->pageCount)
        return -1;
    if (och_Flush(channel) != 0)
        return -1;
    DWORD i = page - channel->firstPage;
    if (MakeRoom(&channel->pageInfos, i) != 0 || och_ArrayClear(&channel->pageInfos, static_cast<WORD>(i), 0) != 0)
        return TRC_ERROR(-1);
    if (MakeRoom(&channel->pageIndex, i) != 0)
        return TRC_ERROR(-1);
    LONGLONG end = och_SeekWorkFileEnd(&channel->store);
    if (end < 0 || static_cast<ULONGLONG>(end) >= STORE_MAX_SIZE)
        return TRC_ERROR(-1);
    PageIndexEntry entry{static_cast<INT>(end), static_cast<INT>(end), -1};
    if (och_ArrayPut(&channel->pageIndex, static_cast<WORD>(i), &entry) != 0)
        return -1;
    if (channel->cursor.state != STORE_IDLE)
        return TRC_ERROR(-1);
    channel->cursor.state = STORE_WRITING;
    channel->cursor.firstRecord = kNone;
    channel->cursor.lastRecord = kNone;
    channel->cursor.end = static_cast<DWORD>(end);
    return och_SetMode(channel, CHANNEL_STORE);
}

INT och_EndStoredPage(OutputChannel *channel)
{
    if (!channel)
        return -1;
    INT result = och_Flush(channel);
    if (channel->mode != CHANNEL_STORE || channel->cursor.state != STORE_WRITING)
        return -1;
    DWORD first = channel->cursor.firstRecord;
    LONGLONG size = och_SeekWorkFileEnd(&channel->store);
    channel->cursor.state = STORE_IDLE;
    channel->cursor.end = size < 0 ? 0 : static_cast<DWORD>(size);
    PageIndexEntry entry{};
    if (size < 0 || och_ArrayGet(&channel->pageIndex, channel->pageCount, &entry) != 0) {
        result = -1;
    } else {
        entry.end = static_cast<INT>(size);
        entry.firstRecord = first == kNone ? -1 : static_cast<INT>(first);
        result |= och_ArrayPut(&channel->pageIndex, channel->pageCount, &entry);
    }
    result |= och_SetMode(channel, CHANNEL_PRINTER);
    channel->pageCount++;
    return result;
}

INT och_AppendRecord(OutputChannel *channel, WORD tag, WORD length, const void *payload)
{
    if (!IsOpen(channel) || (!payload && length > 0))
        return -1;
    if (och_SeekWorkFileEnd(&channel->store) < 0)
        return -1;
    // The display-list bytes before the record go in before it.
    if (och_Flush(channel) != 0 || channel->cursor.state != STORE_WRITING)
        return -1;
    WorkFile *work = &channel->store;
    LONGLONG at = och_SeekWorkFileEnd(work);
    if (at < 0 || static_cast<ULONGLONG>(at) + sizeof(StoreRecordHeader) + length > STORE_MAX_SIZE)
        return TRC_ERROR(-1);
    DWORD offset = static_cast<DWORD>(at);
    if (channel->cursor.lastRecord != kNone) {
        BYTE link[4];
        PutDword(link, offset - channel->cursor.lastRecord);
        if (och_SeekWorkFile(work, channel->cursor.lastRecord + 4) < 0 || och_WriteWorkFile(work, link, 4) != 4)
            return TRC_ERROR(-1);
    } else {
        channel->cursor.firstRecord = offset;
    }
    channel->cursor.lastRecord = offset;
    BYTE header[sizeof(StoreRecordHeader)];
    PutWord(header, tag);
    PutWord(header + 2, length);
    PutDword(header + 4, 0);
    if (och_SeekWorkFile(work, offset) != static_cast<LONGLONG>(offset) ||
        och_WriteWorkFile(work, header, sizeof header) != static_cast<INT>(sizeof header) ||
        (length > 0 && och_WriteWorkFile(work, payload, length) != length))
        return TRC_ERROR(-1);
    channel->cursor.end = offset + sizeof header + length;
    return och_SeekWorkFileEnd(work) == static_cast<LONGLONG>(channel->cursor.end) ? 0 : TRC_ERROR(-1);
}

INT och_SeekStoredPage(OutputChannel *channel, WORD page)
{
    if (!IsOpen(channel))
        return -1;
    INT i = StoredIndex(channel, page);
    PageIndexEntry entry{};
    if (i < 0 || och_ArrayGet(&channel->pageIndex, static_cast<WORD>(i), &entry) != 0)
        return -1;
    if (channel->cursor.state != STORE_IDLE)
        return -1;
    // An entry that does not lie inside the work file is refused.
    ULONGLONG size = och_GetWorkFileSize(&channel->store);
    if (entry.start < 0 || entry.end < entry.start || static_cast<ULONGLONG>(entry.end) > size)
        return TRC_ERROR(-1);
    if (entry.firstRecord != -1 && (entry.firstRecord < entry.start || entry.firstRecord > entry.end))
        return TRC_ERROR(-1);
    channel->cursor.state = STORE_READING;
    channel->cursor.readPosition = static_cast<DWORD>(entry.start);
    channel->cursor.stretchStart = channel->cursor.readPosition;
    channel->cursor.end = static_cast<DWORD>(entry.end);
    channel->cursor.nextRecord = entry.firstRecord != -1 ? entry.firstRecord : entry.end;
    return 0;
}

INT och_ReadStoreBytes(OutputChannel *channel, WORD maximum, void *buffer)
{
    if (!IsOpen(channel))
        return -1;
    StoreCursor *cursor = &channel->cursor;
    if (cursor->state != STORE_READING || cursor->nextRecord < 0 || cursor->readPosition > cursor->end ||
        cursor->readPosition > static_cast<DWORD>(cursor->nextRecord))
        return -1;
    DWORD n = static_cast<DWORD>(cursor->nextRecord) - cursor->readPosition;
    if (n > maximum)
        n = maximum;
    if (n == 0)
        return 0;
    if (!buffer || ReadAt(&channel->store, cursor->readPosition, buffer, n) != 0)
        return -1;
    cursor->readPosition += n;
    return static_cast<INT>(n);
}

INT och_UnreadStoreBytes(OutputChannel *channel, DWORD count)
{
    if (!channel || channel->cursor.state != STORE_READING ||
        count > channel->cursor.readPosition - channel->cursor.stretchStart)
        return -1;
    channel->cursor.readPosition -= count;
    return 0;
}

INT och_NextRecord(OutputChannel *channel, StoreRecordHeader *header)
{
    if (!IsOpen(channel) || !header)
        return -1;
    StoreCursor *cursor = &channel->cursor;
    if (cursor->state != STORE_READING || cursor->nextRecord < 0 || cursor->readPosition > cursor->end ||
        cursor->readPosition != static_cast<DWORD>(cursor->nextRecord))
        return -1;
    if (cursor->readPosition >= cursor->end) {
        cursor->state = STORE_IDLE;
        return 3;
    }
    ULONGLONG at = cursor->readPosition;
    if (at + sizeof(StoreRecordHeader) > cursor->end)
        return TRC_ERROR(-1);
    BYTE bytes[sizeof(StoreRecordHeader)];
    if (ReadAt(&channel->store, cursor->readPosition, bytes, sizeof bytes) != 0)
        return -1;
    StoreRecordHeader read{GetWord(bytes), GetWord(bytes + 2), GetDword(bytes + 4)};
    // Only the known records, each with its own payload size.
    if (PayloadSize(read.tag) != static_cast<INT>(read.length))
        return TRC_ERROR(-1);
    ULONGLONG payloadEnd = at + sizeof(StoreRecordHeader) + read.length;
    // A payload past the page's end, or a link that falls inside this record or
    // leads past the end, would send the reader outside the page.
    if (payloadEnd > cursor->end)
        return TRC_ERROR(-1);
    if (read.link != 0 && (read.link < sizeof(StoreRecordHeader) + read.length ||
                           at + read.link + sizeof(StoreRecordHeader) > cursor->end))
        return TRC_ERROR(-1);
    *header = read;
    cursor->readPosition += sizeof(StoreRecordHeader);
    cursor->stretchStart = cursor->readPosition;
    cursor->nextRecord = read.link != 0 ? static_cast<INT>(at + read.link) : static_cast<INT>(cursor->end);
    return 0;
}

INT och_ReadRecordPayload(OutputChannel *channel, WORD length, void *buffer)
{
    if (length == 0)
        return 0;
    if (!IsOpen(channel) || !buffer)
        return -1;
    StoreCursor *cursor = &channel->cursor;
    if (cursor->state != STORE_READING || cursor->nextRecord < 0 ||
        static_cast<ULONGLONG>(cursor->readPosition) + length > static_cast<DWORD>(cursor->nextRecord))
        return -1;
    if (ReadAt(&channel->store, cursor->readPosition, buffer, length) != 0)
        return -1;
    cursor->readPosition += length;
    cursor->stretchStart = cursor->readPosition;
    return 0;
}

INT och_PutPageInfo(OutputChannel *channel, WORD page, WORD size, const void *record)
{
    if (!channel || !record || page < channel->firstPage ||
        page >= static_cast<DWORD>(channel->firstPage) + channel->pageInfos.capacity ||
        size != channel->pageInfos.recordSize)
        return -1;
    return och_ArrayPut(&channel->pageInfos, static_cast<WORD>(page - channel->firstPage), record);
}

INT och_GetPageInfo(OutputChannel *channel, WORD page, WORD size, void *record)
{
    if (!channel || !record || page < channel->firstPage ||
        page >= static_cast<DWORD>(channel->firstPage) + channel->pageInfos.capacity ||
        size != channel->pageInfos.recordSize)
        return -1;
    return och_ArrayGet(&channel->pageInfos, static_cast<WORD>(page - channel->firstPage), record);
}
