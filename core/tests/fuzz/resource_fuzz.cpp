// Fuzz target of the resource module as the core reads it: a damaged or
// foreign file in the driver directory may hold any bytes under its name. The
// input is the file; it is loaded as the modules load it, and its strings are
// read as the built-in stamps, their fonts and names read them. Texts stay
// within their buffers and end; nothing is left allocated.
#include "fuzz_printer_testing.h"

#include "sto_stamp.h"
#include "utl.h"

#include "plt/memory.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The text ends within chars characters.
void CheckText(const WCHAR *text, size_t chars)
{
    for (size_t i = 0; i < chars; ++i)
        if (text[i] == 0)
            return;
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    fuzzprinter::Get();
    static const std::string name = fuzzprinter::ResourceFileName();
    // The module loaded for an earlier input goes, as at the module's unload.
    if (HMODULE old = itm_GetResourceModule()) {
        FreeLibrary(old);
        itm_SetResourceModule(nullptr);
    }
    if (!brtest::WriteDriverFile(name, std::string(reinterpret_cast<const char *>(data), size)))
        std::abort();
    size_t global = plt_LiveBlocks(PLT_MEM_GLOBAL);
    for (const BuiltinStampRow &row : STO_BUILTIN_STAMPS) {
        StampRecord stamp;
        sto_BuildBuiltinStamp(&stamp, &row);
        CheckText(stamp.name, 33);
        CheckText(stamp.text, 65);
        CheckText(stamp.font.lfFaceName, LF_FACESIZE);
    }
    LOGFONTW font;
    sto_GetDefaultStampFont(&font);
    CheckText(font.lfFaceName, LF_FACESIZE);
    std::vector<WCHAR> names(512, 0xBEEF);
    WORD count = 0;
    DWORD bytes = 510 * sizeof(WCHAR);
    sto_ListBuiltinStampNames(names.data(), &count, &bytes);
    if (names[510] != 0xBEEF)
        std::abort();
    WCHAR text[8];
    for (UINT id : {1u, 2u, 6u, 17u, 1790u, 5052u, 5149u})
        if (utl_LoadResourceString(id, text, 8) >= 8)
            std::abort();
    if (plt_LiveBlocks(PLT_MEM_GLOBAL) != global)
        std::abort();
    return 0;
}
