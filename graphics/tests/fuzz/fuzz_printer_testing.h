// What the graphics module's fuzz targets share: a fresh root with the sample
// printer, the module's paths and its driver enabled, made once for the process.
#pragma once

#include "driver_install.h"
#include "itm.h"
#include "root_fixture.h"

#include <winddi.h>
#include <winspool.h>

#include <cstdint>
#include <string>

extern "C" {
BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG cj, DRVENABLEDATA *data);
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *devmode, LPWSTR logAddress, ULONG patternCount, HSURF *patterns,
                              ULONG capsBytes, ULONG *caps, ULONG devInfoBytes, DEVINFO *devInfo, HDEV hdev,
                              LPWSTR deviceName, HANDLE printer);
VOID APIENTRY DrvDisablePDEV(DHPDEV pdev);
}

namespace brtest {

inline const char16_t kFuzzPrinter[] = u"brenna Fuzz";

// The open sample printer (null when the root could not be made).
inline HANDLE FuzzPrinter()
{
    static HANDLE printer = [] {
        MakeFreshRoot();
        if (!AddSamplePrinter(kFuzzPrinter, "brk2040"))
            __builtin_trap();
        std::u16string module = std::u16string(kDriverDirectory) + u"brennagr.dll";
        itm_InitModulePaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e470000)), module.c_str());
        DRVENABLEDATA data{};
        DrvEnableDriver(0x20000, sizeof data, &data);
        HANDLE h = nullptr;
        std::u16string name = kFuzzPrinter;
        OpenPrinterW(name.data(), &h, nullptr);
        return h;
    }();
    return printer;
}

}  // namespace brtest
