// Fuzz target of the profile reader: the bytes are written as a profile file
// into a system root of the fuzzer's own, read with icc_LoadProfile, and a few
// pixels are converted with whatever transform it built. Nothing may be left
// allocated once the transform is reset.
#include <windows.h>

#include "draw/icc.h"
#include "plt/memory.h"
#include "plt/root.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = plt_InitRoot(std::string(BRENNA_TEST_TMP) + "/icc_fuzz");
    if (!ready || size > 1 << 20)
        return 0;
    if (!plt_WriteFileAtomic(plt_RootDir() + "/drives/c/fuzz.icc",
                             std::string(reinterpret_cast<const char *>(data), size)))
        return 0;
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    IccTransform transform = {};
    INT status = icc_LoadProfile(&transform, "C:\\fuzz.icc");
    if ((status == ICC_OK) != (transform.mode != ICC_MODE_NONE))
        __builtin_trap();
    BYTE pixels[8 * 3];
    for (int i = 0; i < 8 * 3; ++i)
        pixels[i] = static_cast<BYTE>(i * 37 + (i % 3 == 0 ? 255 : 0));
    icc_ConvertRgb(&transform, pixels, pixels, 8);
    icc_ResetTransform(&transform);
    if (plt_LiveBlocks(PLT_MEM_GLOBAL) != live)
        __builtin_trap();
    return 0;
}
