// A logging test driver for printer device contexts of the GDI host: the
// device entries every such test needs (a PDEV of the size, resolution and
// graphics capabilities the test asks for, a device surface hooking the calls
// it names) and a fixture that serves the driver under a printer "Logger",
// opens a device context on it and checks on the way out that every object
// the test made is freed. Each test adds its own drawing entries.
#pragma once

#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include "plt/ddi.h"
#include "plt/gdi.h"
#include "plt/gdihost.h"
#include "plt/spooler.h"
#include "root_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace brtest {

// What the logging driver's device answers; the fixture sets it before each
// device context is made, and a test may change `hooks` before making another.
struct LogDevice {
    LONG width = 1000, height = 800;
    FLONG graphicsCaps = 0;  // DEVINFO.flGraphicsCaps
    FLONG hooks = 0;         // what the surface hooks
};

inline LogDevice g_logDevice;

struct LogPdev {
    HDEV hdev;
    HSURF surface;
};

inline DHPDEV APIENTRY LogEnablePDEV(DEVMODEW *, LPWSTR, ULONG, HSURF *, ULONG, GDIINFO *caps, ULONG, DEVINFO *info,
                                     HDEV hdev, LPWSTR, HANDLE)
{
    caps->ulHorzRes = g_logDevice.width;
    caps->ulVertRes = g_logDevice.height;
    caps->ulLogPixelsX = caps->ulLogPixelsY = 600;
    if (g_logDevice.graphicsCaps)
        info->flGraphicsCaps = g_logDevice.graphicsCaps;
    return reinterpret_cast<DHPDEV>(new LogPdev{hdev, nullptr});
}

inline HSURF APIENTRY LogEnableSurface(DHPDEV dhpdev)
{
    auto *pdev = reinterpret_cast<LogPdev *>(dhpdev);
    pdev->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), SIZEL{g_logDevice.width, g_logDevice.height},
                                           BMF_24BPP);
    EngAssociateSurface(pdev->surface, pdev->hdev, g_logDevice.hooks);
    return pdev->surface;
}

inline VOID APIENTRY LogDisableSurface(DHPDEV dhpdev)
{
    EngDeleteSurface(reinterpret_cast<LogPdev *>(dhpdev)->surface);
}

inline VOID APIENTRY LogDisablePDEV(DHPDEV dhpdev)
{
    delete reinterpret_cast<LogPdev *>(dhpdev);
}

// A driver entry as the function table holds it.
template <typename F>
PFN LogFn(F f)
{
    return reinterpret_cast<PFN>(reinterpret_cast<void *>(f));
}

// Answers DrvEnableDriver with the device entries and the test's drawing
// entries (the host copies the table when it enables the driver).
inline BOOL LogEnableTable(DRVENABLEDATA *data, std::initializer_list<DRVFN> drawing)
{
    static std::vector<DRVFN> table;
    table = {
        {INDEX_DrvEnablePDEV, LogFn(LogEnablePDEV)},
        {INDEX_DrvEnableSurface, LogFn(LogEnableSurface)},
        {INDEX_DrvDisableSurface, LogFn(LogDisableSurface)},
        {INDEX_DrvDisablePDEV, LogFn(LogDisablePDEV)},
    };
    table.insert(table.end(), drawing.begin(), drawing.end());
    data->iDriverVersion = DDI_DRIVER_VERSION_NT5_01;
    data->c = (ULONG)table.size();
    data->pdrvfn = table.data();
    return TRUE;
}

// The one call the driver logged (a blank one when there is none).
template <typename Call>
const Call &LogOnlyCall(const std::vector<Call> &calls)
{
    EXPECT_EQ(calls.size(), 1u);
    static const Call none{};
    return calls.empty() ? none : calls.back();
}

inline const char16_t kLogDriverPath[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\brennagr.dll";

// One printer device context `dc_` on the logging driver of the test's
// DrvEnableDriver and device; a test's own SetUp resets its log first.
class LogDcFixture : public RootFixture {
protected:
    LogDcFixture(PFN_DrvEnableDriver enable, LogDevice device) : enable_(enable), device_(device) {}
    void SetUp() override
    {
        RootFixture::SetUp();
        g_logDevice = device_;
        ASSERT_TRUE(plt_AddTestPrinter(u"Logger", u"brenna logger", u"test.ddd")) << GetLastError();
        plt_GdiHostServeDriver(kLogDriverPath, enable_);
        objects_ = plt_GdiObjectCount(0);
        dc_ = CreateDCW(nullptr, u"Logger", nullptr, nullptr);
        ASSERT_NE(dc_, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        if (dc_) {
            EXPECT_TRUE(DeleteDC(dc_));
        }
        EXPECT_EQ(plt_GdiObjectCount(0), objects_) << "every pen, brush, font, region and bitmap is freed";
        EXPECT_EQ(plt_LivePathCount(), 0u);
        plt_GdiHostServeDriver(kLogDriverPath, nullptr);
        RootFixture::TearDown();
    }
    HDC dc_ = nullptr;
    size_t objects_ = 0;

private:
    PFN_DrvEnableDriver enable_;
    LogDevice device_;
};

} // namespace brtest
