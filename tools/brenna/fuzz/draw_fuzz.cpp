// Fuzz target of the drawing calls of a "brenna print --draw" script: each
// line is read as the script reader reads it (words split at blanks, '#'
// ending the line), checked, and played on a memory device context over a
// small bitmap. A call that cannot be read or played is refused with its
// line; nothing may crash, and every object the calls made goes with them.
#include "print_draw.h"

#include "plt/gdi.h"
#include "plt/memory.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 12)
        return 0;
    size_t global = plt_LiveBlocks(PLT_MEM_GLOBAL);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(64, 48, 1, 32, nullptr);
    HGDIOBJ was = dc && bitmap ? SelectObject(dc, bitmap) : nullptr;
    {
        brenna::DrawObjects objects;
        std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
        std::string line;
        int plays = 0;
        for (int number = 1; std::getline(in, line) && plays < 64; number++) {
            std::istringstream words(line);
            std::string word, extra;
            if (!(words >> word) || word[0] == '#' || !brenna::IsDrawCall(word))
                continue;
            // Pictures are named files or built-in pictures: the picture reader has its own target.
            brenna::DrawCall call{word, {}, number};
            bool picture = false;
            while (words >> extra && extra[0] != '#') {
                picture = picture || extra.find('/') != std::string::npos || extra.find('.') != std::string::npos ||
                          extra[0] == ':';
                call.args.push_back(extra);
            }
            std::string error;
            if (!brenna::CheckDrawCall(call, error)) {
                if (error.empty())
                    std::abort();
                continue;
            }
            if (!picture && dc) {
                ++plays;
                brenna::PlayDrawCall(dc, call, objects, error);
            }
        }
    }
    if (was)
        SelectObject(dc, was);
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    if (plt_LiveBlocks(PLT_MEM_GLOBAL) != global)
        std::abort();
    return 0;
}
