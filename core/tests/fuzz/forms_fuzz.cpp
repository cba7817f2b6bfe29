// Fuzz target of the spooler's forms as the core reads them: the paper list
// of the device capabilities, the form list, lookups by name and by index and
// the form sizes. The input adds up to eight user forms, each a u16 name
// length in characters, the name, and six i32 values (width, height and the
// imageable area's left, top, right and bottom); any the spooler takes are
// read by every reader, then deleted again.
#include "fuzz_printer_testing.h"

#include "itm_caps.h"
#include "utl.h"
#include "utl_graphics.h"
#include "utl_stamp.h"

#include "plt/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 14)
        return 0;
    fuzzprinter::Printer &p = fuzzprinter::Get();
    size_t global = plt_LiveBlocks(PLT_MEM_GLOBAL);
    std::vector<std::u16string> added;
    DWORD forms = fuzzprinter::Take(data, size, 1) % 9;
    for (DWORD f = 0; f < forms && size >= 2; ++f) {
        DWORD chars = fuzzprinter::Take(data, size, 2) % 300;
        std::u16string name;
        for (DWORD c = 0; c < chars && size >= 2; ++c)
            name.push_back(static_cast<char16_t>(fuzzprinter::Take(data, size, 2)));
        LONG values[6];
        for (LONG &v : values)
            v = static_cast<LONG>(fuzzprinter::Take(data, size, 4));
        FORM_INFO_1W form{};
        form.pName = name.data();
        form.Size = {values[0], values[1]};
        form.ImageableArea = {values[2], values[3], values[4], values[5]};
        if (AddFormW(p.printer, 1, reinterpret_cast<LPBYTE>(&form)))
            added.push_back(name);
    }
    LONG papers = itm_ListPapers(p.printer, &p.defaults, &p.device, p.session, nullptr);
    if (papers > 0 && papers < 4096) {
        std::vector<PaperListEntry> list(static_cast<size_t>(papers));
        itm_ListPapers(p.printer, &p.defaults, &p.device, p.session, list.data());
    }
    FORM_INFO_1W *all = nullptr;
    DWORD needed = 0, returned = 0;
    if (utl_EnumFormsAlloc(p.printer, &all, &needed, &returned) == 1) {
        // The readers by index take the forms the input made (after the built-in
        // ones), and of the built-in forms every input shares the first, A4 (a
        // paper of the model) and the last, then one past the end. Each reader
        // lists every form, so reading all the built-in ones cost a second an input.
        DWORD builtin = 0;
        while (builtin < returned && (all[builtin].Flags & FORM_BUILTIN))
            ++builtin;
        std::vector<DWORD> indexes = {1, 9, builtin};
        for (DWORD n = builtin + 1; n <= returned + 1 && n <= 0xFFFF; ++n)
            indexes.push_back(n);
        for (DWORD n : indexes) {
            LPWSTR name = utl_GetFormName(p.printer, static_cast<WORD>(n));
            INT paper = 0;
            utl_FormIndexToPaperId(p.printer, static_cast<WORD>(n), &paper);
            if (name) {
                SHORT sizes[6];
                utl_GetFormSize(p.printer, name, 0, sizes);
                utl_BuiltinFormIndex(p.printer, name);
                GlobalFree(name);
            }
        }
        GlobalFree(all);
    }
    for (std::u16string &name : added) {
        FORM_INFO_1W *found = nullptr;
        if (utl_GetFormByName(p.printer, name.c_str(), &found) == 1 && found)
            GlobalFree(found);
        DeleteFormW(p.printer, name.data());
    }
    if (plt_LiveBlocks(PLT_MEM_GLOBAL) != global)
        std::abort();
    return 0;
}
