// Fuzz target of the pictures a "brenna print --draw" script names: the file,
// PNG or JPEG, is decoded into a DIB as an application decodes it. Whatever
// the bytes, the decoder refuses with a reason or answers a DIB whose rows
// hold every dot its header names.
#include "print_image.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 18)
        return 0;
    static const std::string path = "/tmp/brenna-picture-fuzz-" + std::to_string(getpid());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    brenna::ScriptImage image;
    std::string error;
    if (brenna::LoadScriptImage(path, image, error)) {
        const BITMAPINFOHEADER &h = image.Header();
        long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
        long long stride = ((static_cast<long long>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
        if (h.biWidth <= 0 || height <= 0 || static_cast<long long>(image.bits.size()) < stride * height)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
