// The job-information store and the device record's copy of the job-header table that comes with
// PESC_SET_HEADER_TABLE. The table comes from whatever application sends the
// escape, so its size is computed in 64 bits, bounded, and every entry length
// and placeholder offset is checked before the copy is kept.
#include "gdv_escape.h"

#include "trc.h"

#include <cstring>

namespace {

// Copies the bytes instead of casting the pointer because entries need not be aligned: a bound of
// 5 gives a stride of 9, so the second entry starts at offset 9. The caller must already know that
// four bytes are there.
DWORD ReadDword(const BYTE *p)
{
    DWORD d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

}  // namespace

const char *gdv_HeaderStatusName(INT status)
{
    switch (status) {
    case GDV_HEADER_OK: return "ok";
    case GDV_HEADER_SHORT: return "short";
    case GDV_HEADER_TOO_LARGE: return "too large";
    case GDV_HEADER_BAD_LENGTH: return "entry longer than the bound";
    case GDV_HEADER_BAD_OFFSET: return "placeholder beyond its entry";
    case GDV_HEADER_NO_MEMORY: return "no memory";
    }
    return "unknown";
}

// Works in two passes: the sizes and every entry are checked first, and only then is memory taken,
// so no refusal has anything to free. The result pointer is cleared without releasing what it
// held, so the caller frees an earlier copy first.
INT gdv_CopyHeaderTable(const BYTE *table, ULONG size, HeaderTableCopy **copy)
{
    *copy = nullptr;
    if (!table || size < PESC_HEADER_HEAD_BYTES)
        return TRC_ERROR(GDV_HEADER_SHORT);
    DWORD count = ReadDword(table);
    DWORD bound = ReadDword(table + 4);
    // Widened before the addition: in 32 bits a bound of 0xFFFFFFFF would wrap to a stride of 3.
    ULONGLONG stride = static_cast<ULONGLONG>(bound) + 4;
    // Each header costs its stride plus a four-byte placeholder offset. Three headers with a bound
    // of 60 need 3 x (64 + 4) = 204 bytes.
    ULONGLONG body = static_cast<ULONGLONG>(count) * (stride + 4);
    if (body > PESC_HEADER_TABLE_LIMIT)
        return TRC_ERROR(GDV_HEADER_TOO_LARGE);
    // The subtraction cannot wrap, since size was checked against the head above. Bytes beyond the
    // body are accepted but not copied.
    if (body > size - PESC_HEADER_HEAD_BYTES)
        return TRC_ERROR(GDV_HEADER_SHORT);
    const BYTE *entries = table + PESC_HEADER_HEAD_BYTES;
    const BYTE *placeholders = entries + count * stride;
    for (DWORD i = 0; i < count; i++) {
        DWORD length = ReadDword(entries + i * stride);
        if (length > bound)
            return TRC_ERROR(GDV_HEADER_BAD_LENGTH);
        // An offset equal to the length passes, which puts the placeholder right after the last
        // byte.
        if (ReadDword(placeholders + i * sizeof(DWORD)) > length)
            return TRC_ERROR(GDV_HEADER_BAD_OFFSET);
    }
    // Head and body share one block, so a single GlobalFree releases both, and the inner pointers
    // end with it.
    auto *made = static_cast<HeaderTableCopy *>(GlobalAlloc(GMEM_FIXED, sizeof(HeaderTableCopy) + body));
    if (!made)
        return TRC_ERROR(GDV_HEADER_NO_MEMORY);
    BYTE *bytes = reinterpret_cast<BYTE *>(made + 1);
    // Entries and placeholder offsets lie one after the other in the table, so one copy takes
    // both. A count of 0 skips this and still gives a valid, empty copy.
    if (body)
        std::memcpy(bytes, entries, static_cast<size_t>(body));
    made->count = count;
    made->bound = bound;
    made->entries = bytes;
    made->placeholders = reinterpret_cast<DWORD *>(bytes + count * stride);
    *copy = made;
    return GDV_HEADER_OK;
}

void gdv_FreeHeaderTable(HeaderTableCopy *copy)
{
    if (copy)
        GlobalFree(copy);
}

// The pointer returned leads into the copy, past the length word, and ends with
// gdv_FreeHeaderTable. On null the length is left unwritten.
const BYTE *gdv_HeaderEntry(const HeaderTableCopy *copy, DWORD index, DWORD *length)
{
    if (!copy || index >= copy->count)
        return nullptr;
    const BYTE *entry = copy->entries + static_cast<size_t>(index) * (static_cast<size_t>(copy->bound) + 4);
    *length = ReadDword(entry);
    return entry + 4;
}

// Parts may be null, as in a store only partly filled. They go before the store, which holds the
// only pointers used to reach them here.
void gdv_FreeJobInfoStore(JobInfoStore *store)
{
    if (!store)
        return;
    BYTE *parts[] = {store->userText, store->ownerText, store->documentName, store->dateBlock, store->timeBlock};
    for (BYTE *part : parts)
        if (part)
            GlobalFree(part);
    GlobalFree(store);
}
