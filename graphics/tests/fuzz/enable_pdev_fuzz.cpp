// Fuzz target of DrvEnablePDEV: the input is a DEVMODE as an application or a
// stored setting could give it. As the GDI host does, the driver gets a copy of
// exactly dmSize + dmDriverExtra bytes (the input, zero-filled where it is
// shorter), and every record it makes is disabled again without a leak.
#include "fuzz_printer_testing.h"
#include "gdv.h"
#include "itm.h"
#include "plt/memory.h"
#include "plt/root.h"
#include "root_fixture.h"
#include "trc.h"

#include <winspool.h>

#include <cstring>
#include <vector>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HANDLE printer = brtest::FuzzPrinter();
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
    std::u16string name = brtest::kFuzzPrinter;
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
