// Fuzz target: the raster line encoder over arbitrary lines, on its wide and
// its portable path, against the plain encoder; the first byte picks how often
// the rest is repeated, so that lines reach past the width the encoder codes
// from whole-line masks. Both paths must give the plain encoder's bytes, stay
// within length + 1 and decode back to the line.
#include "pls_compress.h"
#include "pls_plain_encoder.h"
#include "rst.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    static const size_t kRepeats[4] = {1, 3, 17, 70};
    const size_t repeats = kRepeats[data[0] & 3];
    std::vector<BYTE> line;
    for (size_t r = 0; r < repeats && line.size() < 20000; r++) {
        line.insert(line.end(), data + 1, data + size);
    }
    const std::vector<BYTE> plain = PlainEncode(line);
    for (BOOL wide : {TRUE, FALSE}) {
        pls_UseWideInstructions(wide);
        // Exactly length + 1 bytes on the heap, so that the sanitizer sees a
        // byte written past them.
        std::vector<BYTE> out(line.size() + 1);
        const DWORD n = pls_CompressLine(line.data(), out.data(), (DWORD)line.size());
        if (n != plain.size() || std::memcmp(out.data(), plain.data(), n) != 0) {
            std::abort();
        }
        std::vector<BYTE> back(line.size());
        if (rst_DecodeLine(out.data(), n, back.data(), (DWORD)back.size()) != n || back != line) {
            std::abort();
        }
    }
    pls_UseWideInstructions(TRUE);
    return 0;
}
