// Fuzz target of the model compiler: any source text is compiled; what compiles
// is written, loaded back and dumped in both forms, so that the front end, the
// builder and the dump meet every odd source without a crash.
#include "mdc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    MbdModel model;
    std::vector<std::string> warnings;
    MdcError error;
    if (!mdc_CompileText(text, "fuzz.ddd", model, warnings, error))
        return 0;
    MbdBytes mainBytes, linkedBytes;
    if (!mbd_Build(model, mainBytes, linkedBytes, nullptr))
        return 0;
    MdcModelFiles files;
    if (ddd_OpenModelImage(mainBytes.data(), (DWORD)mainBytes.size(), &files.main, nullptr) != DDD_OK)
        return 0;
    if (!linkedBytes.empty())
        ddd_OpenModelImage(linkedBytes.data(), (DWORD)linkedBytes.size(), &files.linked, &files.main);
    mdc_DumpModel(files, false);
    mdc_DumpModel(files, true);
    mdc_CloseHostModel(files);
    return 0;
}
