// The colour sample printer the page fuzz targets work on: the engine's bench
// root of the target, the sample added as a printer of the target's name, the
// settings library taken, the printer opened with every right and its model,
// and a shown window to own the dialogs. The store snapshot (RestoreStore) is
// the caller's to take once its own state is made.
#pragma once

#include "fuzz_printer_testing.h"
#include "pge_testing.h"

#include "plt/window.h"

#include <unistd.h>

#include <string>

namespace samplefuzz {

// Opens the sample into store and makes *owner; false with the failed step in *why.
inline bool OpenColourSample(const char *target, const std::u16string &name, fuzzprinter::Printer &store, HWND *owner,
                             const char **why)
{
    std::u16string printer = name;
    std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
    if (!pgetest::MakeBenchRoot(target) || !brtest::AddSamplePrinter(printer, "brc5150")) {
        *why = "the sample printer cannot be added";
        return false;
    }
    store.root = std::string(BRENNA_TEST_TMP) + "/" + target + "-" + std::to_string(getpid());
    itm_InitModulePaths(pgetest::PageWorld::FakeModule(), module.c_str());
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!itm_LoadSettingsLibrary(pgetest::PageWorld::FakeModule()) ||
        !OpenPrinterW(printer.data(), &store.printer, &all) || !(store.session = ddd_OpenSession(store.printer))) {
        *why = "the sample printer cannot be opened";
        return false;
    }
    *owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
    ShowWindow(*owner, SW_SHOW);
    return true;
}

}  // namespace samplefuzz
