// Fuzz target of the PCL XL reader: a user may hand `brenna` any file as a
// job stream. Every page that reads back is turned into RGB dots; nothing may
// crash or read past the stream.
#include "pxr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    std::string job(reinterpret_cast<const char *>(data), size);
    std::string why;
    pxr_ReadPagesEach(
        job,
        [](PxrPage &page, void *) {
            std::vector<BYTE> rgb;
            pxr_PageRgb(page, rgb);
            return TRUE;
        },
        nullptr, why);
    return 0;
}
