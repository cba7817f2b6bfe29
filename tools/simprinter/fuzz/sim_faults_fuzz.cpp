// Fuzz target of the simulated printer's fault scripts, which a user hands to
// `brenna host run`: the input is a script, then a NUL and the bytes the port
// side writes, fed in pieces with a read after each so that the scripted
// faults strike. Nothing may crash or hang, and a bad line is refused.
#include "sim.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 14)
        return 0;
    const char *text = reinterpret_cast<const char *>(data);
    size_t cut = std::find(text, text + size, '\0') - text;
    SimPrinter *printer = sim_New();
    if (!printer)
        return 0;
    std::string error;
    if (sim_AddFaultsFromText(printer, std::string(text, cut), &error)) {
        for (size_t at = cut + 1; at < size;) {
            DWORD piece = static_cast<DWORD>(std::min<size_t>(size - at, 1 + data[at] % 64));
            DWORD written = 0, got = 0;
            sim_Write(printer, data + at, piece, &written);
            BYTE reply[256];
            sim_Read(printer, reply, sizeof reply, &got);
            at += piece;
        }
    }
    sim_Free(printer);
    return 0;
}
