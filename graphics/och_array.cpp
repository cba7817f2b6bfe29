// The growable record arrays of the channel (page information and page
// index): equal records in zero-filled global memory.
#include "och.h"

#include <cstring>

// Keeps equal-sized records in one block reached by index, and moves them to a larger block on
// request. An array must be initialised before its first allocation, because allocating frees
// whatever memory pointer it finds. No count of used records is kept: an index is checked against
// the capacity alone, so a slot never written reads back as zeros.
void och_ArrayInit(RecordArray *array)
{
    if (array)
        *array = RecordArray{};
}

INT och_ArrayAllocate(RecordArray *array, WORD recordSize, WORD growth)
{
    if (!array || recordSize == 0 || growth == 0)
        return -1;
    // The old records go before the new block is obtained, so a failed allocation leaves the array
    // empty.
    och_ArrayFree(array);
    void *memory = GlobalAlloc(GPTR, static_cast<SIZE_T>(recordSize) * growth);
    if (!memory)
        return -1;
    array->memory = static_cast<BYTE *>(memory);
    array->capacity = growth;
    array->recordSize = recordSize;
    array->growth = growth;
    return 0;
}

INT och_ArrayGrow(RecordArray *array)
{
    if (!array || !array->memory || array->growth == 0)
        return -1;
    // The capacity is 16-bit: a growth that would pass it fails instead of wrapping.
    DWORD capacity = static_cast<DWORD>(array->capacity) + array->growth;
    // With growth 30,000 the capacity goes from 30,000 to 60,000; the next step, to 90,000, is
    // refused.
    if (capacity > 0xFFFF)
        return -1;
    void *memory = GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity) * array->recordSize);
    if (!memory)
        return -1;
    std::memcpy(memory, array->memory, static_cast<size_t>(array->capacity) * array->recordSize);
    // Freed only after the copy, so a failed growth loses nothing; pointers into the old block end
    // here.
    GlobalFree(array->memory);
    array->memory = static_cast<BYTE *>(memory);
    array->capacity = static_cast<WORD>(capacity);
    return 0;
}

INT och_ArrayPut(RecordArray *array, WORD i, const void *record)
{
    if (!array || !array->memory || !record || i >= array->capacity)
        return -1;
    std::memcpy(array->memory + static_cast<size_t>(i) * array->recordSize, record, array->recordSize);
    return 0;
}

INT och_ArrayGet(const RecordArray *array, WORD i, void *record)
{
    if (!array || !array->memory || !record || i >= array->capacity)
        return -1;
    std::memcpy(record, array->memory + static_cast<size_t>(i) * array->recordSize, array->recordSize);
    return 0;
}

INT och_ArrayClear(RecordArray *array, WORD i, BYTE value)
{
    if (!array || !array->memory || i >= array->capacity)
        return -1;
    std::memset(array->memory + static_cast<size_t>(i) * array->recordSize, value, array->recordSize);
    return 0;
}

// Clears the pointer too, so a second call frees nothing; growing then fails until a new
// allocation.
void och_ArrayFree(RecordArray *array)
{
    if (!array)
        return;
    if (array->memory)
        GlobalFree(array->memory);
    *array = RecordArray{};
}
