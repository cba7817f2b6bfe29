// Fuzz target of the values the core reads from brenna.cfg in the driver
// directory: the trace log's "Log" flags and the scrambler's "ScrambleKey",
// read as each module reads them, and a secret scrambled with the key read
// and back. The input is the file.
#include "fuzz_printer_testing.h"

#include "scr.h"
#include "trc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    fuzzprinter::Get();
    if (!brtest::WriteDriverFile("brenna.cfg", std::string(reinterpret_cast<const char *>(data), size)))
        std::abort();
    trc_ReadConfig();
    DWORD flags = trc_GetFlags();
    if ((flags & TRACE_ON) != (trc_IsEnabled() ? TRACE_ON : 0u))
        std::abort();
    BYTE key[4];
    if (scr_GetScrambleKey(key) != 1)
        std::abort();
    const BYTE secret[] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd', '1'};
    char text[64];
    BYTE back[64];
    INT textLength = 0, backLength = 0;
    if (scr_ScrambleToBase64(secret, sizeof secret, text, &textLength, sizeof text) == SCR_OK &&
        (scr_UnscrambleFromBase64(text, textLength, back, &backLength, sizeof back) != SCR_OK ||
         backLength != (INT)sizeof secret || std::memcmp(back, secret, sizeof secret) != 0))
        std::abort();
    // Tracing stays off for the inputs after: no log files pile up.
    brtest::WriteDriverFile("brenna.cfg", "");
    trc_ReadConfig();
    return 0;
}
