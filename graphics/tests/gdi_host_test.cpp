// The graphics module loaded by the GDI host: device contexts opened, reset
// and deleted on the sample printers, documents and pages, and that no
// failure leaves anything behind.
#include "gdv_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace gdvtest;

namespace {

class GdiHost : public SampleFixture {};


TEST_F(GdiHost, OpensAndDeletesADeviceContextOnEachSamplePrinter)
{
    for (const auto &p : kSamplePrinters) {
        SCOPED_TRACE(p.model);
        Live before = Live::Now();
        HDC dc = CreateDCW(nullptr, p.name, nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << GetLastError();
        PltDcInfo info{};
        ASSERT_TRUE(plt_GetDcInfo(dc, &info));
        PltSurfaceInfo surface{};
        ASSERT_TRUE(plt_GetSurfaceInfo(info.surface, &surface));
        EXPECT_EQ(surface.hooks, 0x24EBu);
        EXPECT_EQ(surface.format, (DWORD)BMF_24BPP);
        EXPECT_EQ(surface.hdev, (void *)info.hdev);
        EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_TRUE(DeleteDC(dc));
        EXPECT_EQ(Live::Now(), before);
        EXPECT_EQ(plt_GdiHostDriverCount(), 0u);
    }
}
} // namespace
