// Stand-in of the maker's settings-access library: reads and writes one setting
// item in place, at the offset, type and size the core's item map gives it.
//
// Built with DMA_BAD_PLACES it answers text and font places that run past their
// block, for the tests of the caller's bounds.
//
// Test switch: the system setting "brennamod_fault" set to "get" makes every
// dma_GetValue throw, "get:<item>" (decimal) only the get of that item; the
// exception stands for the structured exception the real library may raise.
// "set" makes every dma_SetValue fail with DMA_FAULT and write nothing,
// "set:<item>" only the set of that item (a write refused half-way).
#include <windows.h>

#include <plt/root.h>

#include "dma_library.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Statuses of this library besides 0 (callers only test for 0).
enum : WORD {
    DMA_OK = 0,
    DMA_BAD_ARGUMENT = 1,  // a missing output or value pointer
    DMA_NO_ITEM = 2,       // the item has no storage
    DMA_NO_BLOCK = 3,      // the block that holds the item was not given
    DMA_WRONG_TYPE = 4,    // the type given is not the item's
    DMA_BAD_SIZE = 5,      // the size does not fit the item's field
    DMA_DAMAGED = 6,       // the stored text has no NUL inside its field
    DMA_FAULT = 7,         // a write refused by the fault switch
};

// Whether the fault switch names this operation ("get" or "set") for the item.
bool FaultNamed(const char *operation, WORD item)
{
    std::string fault = plt_GetSetting("brennamod_fault");
    if (fault.empty())
        return false;
    std::string all = operation;
    std::string one = all + ":";
    return fault == all || (fault.rfind(one, 0) == 0 && std::atoi(fault.c_str() + one.size()) == item);
}

#ifndef DMA_WITHOUT_GET
// Throws when the fault switch names this get.
void MaybeFault(WORD item)
{
    if (FaultNamed("get", item))
        throw std::runtime_error("brennamod: injected fault in dma_GetValue");
}
#endif

// Start of the block part that holds an item of a kind, or null when not given.
BYTE *BlockPart(WORD kind, DocumentSettings *document, DeviceSettings *device)
{
    switch (kind) {
    case BLOCK_DEVMODE:
        return reinterpret_cast<BYTE *>(document);
    case BLOCK_EXTENDED:
        return document ? reinterpret_cast<BYTE *>(document) + DRIVER_DEVMODE_SIZE : nullptr;
    default:
        return reinterpret_cast<BYTE *>(device);
    }
}

// Size in bytes a numeric value of a type travels with.
DWORD NumberSize(WORD type)
{
    switch (type) {
    case ITEM_TYPE_FLAG:
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_DWORD:
    case ITEM_TYPE_INT:
        return 4;
    case ITEM_TYPE_SHORT:
    case ITEM_TYPE_WORD:
        return 2;
    case ITEM_TYPE_BYTE:
        return 1;
    default:
        return 0;
    }
}

// Length in characters of a text inside a field of fieldBytes, or -1 when no
// NUL ends it there.
int FieldTextLength(const BYTE *field, DWORD fieldBytes)
{
    for (DWORD i = 0; i + 1 < fieldBytes; i += 2) {
        WCHAR c;
        std::memcpy(&c, field + i, sizeof(c));
        if (!c)
            return (int)(i / 2);
    }
    return -1;
}

} // namespace

#ifndef DMA_WITHOUT_GET
// Reads one item: its type, size and value (a STRING or LOGFONT as the offset of
// its field and the block it counts in: 0 document, 1 extended, 2 device).
extern "C" __declspec(dllexport) WORD dma_GetValue(WORD item, DocumentSettings *document, DeviceSettings *device,
                                                   WORD *type, DWORD *size, ValueSlot *value, WORD *block)
{
    if (!type || !size || !value || !block)
        return DMA_BAD_ARGUMENT;
    MaybeFault(item);
    WORD kind = 0;
    const ItemMapEntry *entry = itm_FindEntry(item, &kind);
    if (!entry)
        return DMA_NO_ITEM;
    BYTE *base = BlockPart(kind, document, device);
    if (!base)
        return DMA_NO_BLOCK;
    BYTE *field = base + entry->offset;
    ValueSlot out;
    out.raw = 0;
    DWORD outSize = NumberSize(entry->type);
    switch (entry->type) {
    case ITEM_TYPE_FLAG: {
        DWORD word;
        std::memcpy(&word, field, 4);
        out.raw = (word >> itm_FlagBit(entry)) & 1u;
        break;
    }
    case ITEM_TYPE_STRING: {
        int length = FieldTextLength(field, itm_EntryFieldSize(entry));
        if (length < 0)
            return DMA_DAMAGED;
        outSize = 2 * (DWORD)length + 2;
        out.raw = entry->offset;
#ifdef DMA_BAD_PLACES
        out.raw = itm_BlockPartSize(kind) - outSize / 2;
#endif
        break;
    }
    case ITEM_TYPE_LOGFONT:
        outSize = sizeof(LOGFONTW);
        out.raw = entry->offset;
#ifdef DMA_BAD_PLACES
        out.raw += 0x100000;
#endif
        break;
    default:
        std::memcpy(out.bytes, field, outSize);
        break;
    }
    *type = entry->type;
    *size = outSize;
    *value = out;
    *block = kind;
    return DMA_OK;
}
#endif

// Writes one item: a number from the slot's low bytes, a FLAG into its bit of
// the shared word, a text (with its NUL, the rest of the field cleared) or a
// LOGFONTW from the pointer the slot holds. The type must be the item's and the
// value must fit its field; nothing is written otherwise.
extern "C" __declspec(dllexport) WORD dma_SetValue(WORD item, DocumentSettings *document, DeviceSettings *device,
                                                   WORD type, DWORD size, ValueSlot *value)
{
    if (!value)
        return DMA_BAD_ARGUMENT;
    if (FaultNamed("set", item))
        return DMA_FAULT;
    WORD kind = 0;
    const ItemMapEntry *entry = itm_FindEntry(item, &kind);
    if (!entry)
        return DMA_NO_ITEM;
    BYTE *base = BlockPart(kind, document, device);
    if (!base)
        return DMA_NO_BLOCK;
    if (type != entry->type)
        return DMA_WRONG_TYPE;
    BYTE *field = base + entry->offset;
    DWORD fieldBytes = itm_EntryFieldSize(entry);
    switch (entry->type) {
    case ITEM_TYPE_FLAG: {
        if (size != 4)
            return DMA_BAD_SIZE;
        DWORD word, number;
        std::memcpy(&word, field, 4);
        std::memcpy(&number, value->bytes, 4);
        DWORD mask = 1u << itm_FlagBit(entry);
        word = number ? (word | mask) : (word & ~mask);
        std::memcpy(field, &word, 4);
        return DMA_OK;
    }
    case ITEM_TYPE_STRING: {
        if (!value->pointer)
            return DMA_BAD_ARGUMENT;
        if (size < 2 || size > fieldBytes)
            return DMA_BAD_SIZE;
        int length = FieldTextLength(static_cast<const BYTE *>(value->pointer), size);
        if (length < 0)
            return DMA_BAD_SIZE;
        DWORD bytes = 2 * (DWORD)length + 2;
        std::memmove(field, value->pointer, bytes);
        std::memset(field + bytes, 0, fieldBytes - bytes);
        return DMA_OK;
    }
    case ITEM_TYPE_LOGFONT:
        if (!value->pointer)
            return DMA_BAD_ARGUMENT;
        if (size != sizeof(LOGFONTW))
            return DMA_BAD_SIZE;
        std::memmove(field, value->pointer, sizeof(LOGFONTW));
        return DMA_OK;
    default:
        if (size != NumberSize(entry->type) || !size)
            return DMA_BAD_SIZE;
        std::memcpy(field, value->bytes, size);
        return DMA_OK;
    }
}
