// Fuzz target of the model reader: the input is a main model file, read whole.
#include "ddd_walk.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    ModelFile mainFile = {};
    ModelFile linkedFile = {};
    if (ddd_OpenModelImage(data, (DWORD)size, &mainFile, NULL) != DDD_OK)
        return 0;
    mainFile.role = DDD_ROLE_MAIN;
    // String-resource modules live on disk; the fuzzer stays in memory.
    mainFile.stringPool->resourceStringsEnabled = 0;
    if (ddd_CheckFormatVersion(&mainFile) == DDD_OK)
        dddwalk::Walk(&mainFile, &linkedFile);
    ddd_CloseModelFiles(&mainFile, &linkedFile);
    return 0;
}
