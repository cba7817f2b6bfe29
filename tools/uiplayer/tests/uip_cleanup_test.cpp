// Nothing is left behind by a print job on the GDI host with the built
// graphics module: after a whole job with its pages held for a replay, and
// after a job the application abandons at its second page, the memory blocks,
// GDI objects, engine objects, kernel handles, registry keys, work files and
// their registry entries are back where they were before the job.
#include "gdv_testing.h"

#include "itm_ids.h"
#include "plt/ddi.h"
#include "plt/handles.h"
#include "plt/paths.h"
#include "plt/registry.h"
#include "plt/text.h"
#include "uip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace gdvtest;

namespace {

// Everything a job may leave behind, counted.
struct Left {
    Live live;
    size_t handles, keys, paths, pens, brushes, regions, bitmaps, engineBitmaps, workFiles, workEntries;
    bool operator==(const Left &o) const
    {
        return live == o.live && handles == o.handles && keys == o.keys && paths == o.paths && pens == o.pens &&
               brushes == o.brushes && regions == o.regions && bitmaps == o.bitmaps &&
               engineBitmaps == o.engineBitmaps && workFiles == o.workFiles && workEntries == o.workEntries;
    }
};

std::ostream &operator<<(std::ostream &out, const Left &l)
{
    return out << l.live << " handles " << l.handles << ", keys " << l.keys << ", paths " << l.paths << ", pens "
               << l.pens << ", brushes " << l.brushes << ", regions " << l.regions << ", bitmaps " << l.bitmaps
               << ", engine bitmaps " << l.engineBitmaps << ", work files " << l.workFiles << ", work entries "
               << l.workEntries;
}

// Files in the temporary folder of the root.
size_t WorkFiles()
{
    WCHAR temp[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, temp))
        return 0;
    std::string host;
    if (plt_MapPath(temp, host) != ERROR_SUCCESS)
        return 0;
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(host, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        n += it->is_regular_file() ? 1 : 0;
    return n;
}

// Values and sub-keys of the sample model's list of work files.
size_t WorkEntries()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Brenna\\BR-K2040\\TempFile"), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return 0;
    DWORD subKeys = 0, values = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return subKeys + values;
}

Left Now()
{
    return Left{Live::Now(),
                plt_OpenHandleCount(0),
                plt_RegOpenKeyCount(),
                plt_LivePathCount(),
                plt_GdiObjectCount(PLT_GDI_PEN),
                plt_GdiObjectCount(PLT_GDI_BRUSH),
                plt_GdiObjectCount(PLT_GDI_REGION),
                plt_GdiObjectCount(PLT_GDI_BITMAP),
                plt_GdiObjectCount(PLT_GDI_ENGINE_BITMAP),
                WorkFiles(),
                WorkEntries()};
}

class Cleanup : public DriverFixture {
protected:
    void SetUp() override
    {
        DriverFixture::SetUp();
        ASSERT_TRUE(itm_LoadSettingsLibrary(kFakeModule()));
    }
    // Draws a page of pens, brushes, a path, a clip and a hatch.
    static void Draw(HDC dc)
    {
        HPEN pen = CreatePen(PS_DASH, 8, RGB(0, 0, 0));
        HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
        HRGN clip = CreateEllipticRgn(100, 100, 1500, 1200);
        HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, hatch);
        Rectangle(dc, 100, 100, 1500, 1200);
        SaveDC(dc);
        SelectClipRgn(dc, clip);
        Ellipse(dc, 200, 200, 1400, 1100);
        RestoreDC(dc, -1);
        BeginPath(dc);
        POINT bezier[4] = {{200, 1300}, {600, 1000}, {1000, 1600}, {1400, 1300}};
        PolyBezier(dc, bezier, 4);
        EndPath(dc);
        StrokePath(dc);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(hatch);
        DeleteObject(clip);
    }
    // Prints pages on the sample printer with its pages held to the end
    // (reverse order); the application abandons it at page abortAt (0: never).
    void Print(int pages, int abortAt)
    {
        auto player = std::make_unique<UipPlayer>();
        ASSERT_TRUE(uip_Open(player.get(), kMono, {{1312, 1}}));
        HDC dc = player->dc;
        uip_OnStartDoc(player.get(), u"cleanup");
        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = u"cleanup";
        ASSERT_GT(StartDocW(dc, &doc), 0);
        uip_OnStartDocPost(player.get());
        for (int page = 1; page <= pages; ++page) {
            ASSERT_GT(StartPage(dc), 0);
            uip_OnStartPage(player.get());
            Draw(dc);
            if (page == abortAt) {
                EXPECT_GT(AbortDoc(dc), 0);
                uip_Close(player.get());
                return;
            }
            uip_OnPageOverlays(player.get(), 0);
            ASSERT_GT(EndPage(dc), 0);
        }
        uip_OnPageOverlays(player.get(), 1);
        EXPECT_GT(EndDoc(dc), 0);
        uip_Close(player.get());
    }
};

TEST_F(Cleanup, AWholeJobAndAnAbandonedOneLeaveNothingBehind)
{
    // A first job loads what stays loaded (the library's tables).
    Print(1, 0);
    Left before = Now();
    Print(3, 0);
    EXPECT_EQ(Now(), before) << "after a whole job";
    Print(3, 2);
    EXPECT_EQ(Now(), before) << "after a job abandoned at page 2";
}

} // namespace
