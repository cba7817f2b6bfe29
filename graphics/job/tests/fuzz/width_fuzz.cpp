// Fuzz target of the width reader: the input's first 16 bytes are eight
// 16-bit codes, the rest a font's metrics block copied to a block of its own
// size (so that a read past its end is caught). Each code, every single-byte
// code and the average width are looked up; no read may leave the block and
// every width is -1 or a 16-bit value.
#include "job/fax.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t kCodes = 16;
    DWORD codes[8] = {};
    for (size_t i = 0; i < 8 && 2 * i + 1 < size && 2 * i + 1 < kCodes; i++)
        codes[i] = static_cast<DWORD>(data[2 * i] << 8 | data[2 * i + 1]);
    size_t n = size > kCodes ? size - kCodes : 0;
    std::vector<BYTE> block(data + (size > kCodes ? kCodes : size), data + size);
    WidthTable table{};
    fax_OpenWidthTable(n ? block.data() : nullptr, &table, static_cast<DWORD>(n));
    auto check = [](INT width) {
        if (width < -1 || width > 0xFFFF)
            std::abort();
    };
    for (DWORD code : codes)
        check(fax_GetCharWidth(&table, code));
    for (DWORD code = 0; code < 256; code++)
        check(fax_GetCharWidth(&table, code));
    check(fax_GetCharWidth(&table, 0x10000));
    INT average = fax_AverageWidth(&table);
    if (average < 0 || average > 0xFFFF)
        std::abort();
    return 0;
}
