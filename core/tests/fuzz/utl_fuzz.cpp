// Fuzz target of the core utilities that read texts from outside: numbered
// message formats (from the resource module) and font-substitution pair lists
// (from printer data). Byte 0 chooses the reader, byte 1 is the capacity; the
// rest is UTF-16 text.
#include "utl.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 16)
        return 0;
    std::vector<WCHAR> text((size - 2) / 2 + 1, 0);
    std::memcpy(text.data(), data + 2, (size - 2) / 2 * 2);
    WORD capacity = data[1];
    if (data[0] & 1) {
        // A stored list: only a list that closes inside its bytes is used further.
        DWORD bytes = (DWORD)((size - 2) / 2 * 2);
        DWORD used = utl_PairListBytes(text.data(), bytes);
        if (!used)
            return 0;
        LPCWSTR list = text.data();
        LPCWSTR key = list[0] ? list : TEXT("key");
        utl_FindPairValue(list, key);
        const WCHAR *values[] = {TEXT("v"), nullptr};
        for (const WCHAR *value : values) {
            LPWSTR changed = utl_SetPairValue(list, key, value);
            if (changed && !utl_PairListBytes(changed, used + 64))
                __builtin_trap();
            utl_FreeMemory(changed);
        }
        return 0;
    }
    // Every slot is a valid text pointer; number pieces read its low half.
    static const WCHAR argument[] = TEXT("arg");
    ULONGLONG slots[UTL_FORMAT_MAX_PIECES];
    for (ULONGLONG &s : slots)
        s = (ULONGLONG)(uintptr_t)argument;
    // Without a capacity the output is the text plus at most 19 placeholders of 11 characters.
    std::vector<WCHAR> out(capacity ? capacity : text.size() + 256, 0);
    INT n = utl_FormatNumbered(out.data(), capacity, text.data(), slots);
    if (n < 0 || (capacity && n >= capacity))
        __builtin_trap();
    return 0;
}
