// Fuzz target of DrvEnablePDEV: the input is a DEVMODE as an application or a
// stored setting could give it. As the GDI host does, the driver gets a copy of
// exactly dmSize + dmDriverExtra bytes (the input, zero-filled where it is
// shorter), and every record it makes is disabled again without a leak.
#include "driver_install.h"
#include "gdv.h"
#include "itm.h"
#include "plt/memory.h"
#include "plt/root.h"
#include "root_fixture.h"
#include "trc.h"

#include <winspool.h>

#include <cstring>
#include <vector>

extern "C" {
BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG cj, DRVENABLEDATA *data);
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *devmode, LPWSTR logAddress, ULONG patternCount, HSURF *patterns,
                              ULONG capsBytes, ULONG *caps, ULONG devInfoBytes, DEVINFO *devInfo, HDEV hdev,
                              LPWSTR deviceName, HANDLE printer);
VOID APIENTRY DrvDisablePDEV(DHPDEV pdev);
}

namespace {

const char16_t kPrinter[] = u"brenna Fuzz";

// The root with the sample printer, made once for the process.
HANDLE Printer()
{
    static HANDLE printer = [] {
        brtest::MakeFreshRoot();
        if (!brtest::AddSamplePrinter(kPrinter, "brk2040"))
            __builtin_trap();
        std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennagr.dll";
        itm_InitModulePaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e470000)), module.c_str());
        DRVENABLEDATA data{};
        DrvEnableDriver(0x20000, sizeof data, &data);
        HANDLE h = nullptr;
        std::u16string name = kPrinter;
        OpenPrinterW(name.data(), &h, nullptr);
        return h;
    }();
    return printer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HANDLE printer = Printer();
    if (!printer || size > 1 << 14)
        return 0;
    std::vector<BYTE> devmode;
    if (size >= offsetof(DEVMODEW, dmFields)) {
        WORD dmSize = 0, dmExtra = 0;
        std::memcpy(&dmSize, data + offsetof(DEVMODEW, dmSize), 2);
        std::memcpy(&dmExtra, data + offsetof(DEVMODEW, dmDriverExtra), 2);
        size_t total = static_cast<size_t>(dmSize) + dmExtra;
        if (total < offsetof(DEVMODEW, dmFields))
            return 0;  // GDI hands over at least the sizes it reads the copy's length from
        devmode.assign(total, 0);
        std::memcpy(devmode.data(), data, size < total ? size : total);
    }
    size_t heap = plt_LiveBlocks(PLT_MEM_HEAP);
    GDIINFO gdi{};
    DEVINFO dev{};
    std::u16string name = kPrinter;
    DHPDEV pdev = DrvEnablePDEV(devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW *>(devmode.data()), nullptr,
                                0, nullptr, sizeof gdi, reinterpret_cast<ULONG *>(&gdi), sizeof dev, &dev,
                                reinterpret_cast<HDEV>(static_cast<uintptr_t>(0x5e0000)), name.data(), printer);
    if (pdev) {
        if (!gdv_IsValidPdev(reinterpret_cast<Pdev *>(pdev)) || gdi.ulHorzRes == 0)
            __builtin_trap();
        DrvDisablePDEV(pdev);
    }
    if (plt_LiveBlocks(PLT_MEM_HEAP) != heap)
        __builtin_trap();
    return 0;
}
