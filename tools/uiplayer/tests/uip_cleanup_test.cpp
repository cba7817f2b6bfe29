// Nothing is left behind by a print job on the GDI host with the built
// graphics module: after a whole job with its pages held for a replay, after
// a job the application abandons at its second page, and after a job whose
// RAW stream the host module prints on the simulated printer until it is
// cancelled there, the memory blocks, GDI objects, engine objects, kernel
// handles (the host module's worker thread and events among them), registry
// keys, work files and their registry entries, and the host module's
// temporary page files are back where they were before the job.
#include "gdv_testing.h"

#include "dev.h"
#include "hst.h"
#include "pls_ring.h"
#include "pyx.h"
#include "sim.h"

#include "itm_ids.h"
#include "plt/clock.h"
#include "plt/ddi.h"
#include "plt/handles.h"
#include "plt/paths.h"
#include "plt/registry.h"
#include "plt/text.h"
#include "uip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

using namespace gdvtest;

namespace {

// Everything a job may leave behind, counted.
struct Left {
    Live live;
    size_t handles, threads, keys, paths, pens, brushes, regions, bitmaps, engineBitmaps, workFiles, workEntries,
        virtualBlocks, hostFiles;
    bool operator==(const Left &o) const
    {
        return live == o.live && handles == o.handles && threads == o.threads && keys == o.keys &&
               paths == o.paths && pens == o.pens && brushes == o.brushes && regions == o.regions &&
               bitmaps == o.bitmaps && engineBitmaps == o.engineBitmaps && workFiles == o.workFiles &&
               workEntries == o.workEntries && virtualBlocks == o.virtualBlocks && hostFiles == o.hostFiles;
    }
};

std::ostream &operator<<(std::ostream &out, const Left &l)
{
    return out << l.live << " handles " << l.handles << " (threads " << l.threads << "), keys " << l.keys
               << ", paths " << l.paths << ", pens " << l.pens << ", brushes " << l.brushes << ", regions "
               << l.regions << ", bitmaps " << l.bitmaps << ", engine bitmaps " << l.engineBitmaps
               << ", work files " << l.workFiles << ", work entries " << l.workEntries << ", virtual blocks "
               << l.virtualBlocks << ", host module files and folders " << l.hostFiles;
}

// Entries under a folder of the root (files only, or folders too).
size_t EntriesUnder(const WCHAR *folder, bool folders)
{
    std::string host;
    if (plt_MapPath(folder, host) != ERROR_SUCCESS)
        return 0;
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(host, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        n += it->is_regular_file() || (folders && it->is_directory()) ? 1 : 0;
    return n;
}

// Files in the temporary folder of the root.
size_t WorkFiles()
{
    WCHAR temp[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, temp))
        return 0;
    return EntriesUnder(temp, false);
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
                plt_OpenHandleCount(PLT_HANDLE_THREAD),
                plt_RegOpenKeyCount(),
                plt_LivePathCount(),
                plt_GdiObjectCount(PLT_GDI_PEN),
                plt_GdiObjectCount(PLT_GDI_BRUSH),
                plt_GdiObjectCount(PLT_GDI_REGION),
                plt_GdiObjectCount(PLT_GDI_BITMAP),
                plt_GdiObjectCount(PLT_GDI_ENGINE_BITMAP),
                WorkFiles(),
                WorkEntries(),
                plt_LiveBlocks(PLT_MEM_VIRTUAL),
                EntriesUnder(PLS_TEMP_ROOT, true)};
}

// Every unsolicited status on, ahead of the job's own PJL.
const char kUstatusOn[] = "\x1b%-12345X@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n";

// What the simulated printer printed of a job, and the module's replies.
struct HostRun {
    size_t printed = 0;
    std::string replies;
    bool ended = false;  // the module had nothing left before the run gave up
};

// The replies the module has queued, appended.
void TakeReplies(HANDLE handle, std::string &replies)
{
    BYTE buffer[4096];
    DWORD got = 0;
    while (PYX_Read(handle, buffer, sizeof buffer, &got) && got)
        replies.append(reinterpret_cast<const char *>(buffer), got);
}

// TRUE while the module's worker still has a job or a page of one.
bool Busy(HostContext *context)
{
    return __atomic_load_n(&context->sessionOpen, __ATOMIC_ACQUIRE) || dev_WorkerJob(context) ||
           pls_CountFreeSlots(context) != HST_PAGE_RING;
}

// Where a job is cancelled at the host module: through its cancel export, as
// the port-side component does for a person's cancel, or at the printer,
// whose cancel request the module's worker reads in the device's status.
enum class CancelBy { Export, Printer };

// Runs a RAW job stream through the host module on a new simulated printer in
// virtual time, as a port-side component would, and cancels the job once
// cancelAt pages have printed; then waits until the module has nothing left
// and closes it.
HostRun RunAndCancel(const std::string &stream, size_t cancelAt, CancelBy by = CancelBy::Export)
{
    HostRun run;
    SimPrinter *printer = sim_New();
    HANDLE handle = nullptr;
    if (!printer || !PYX_Open(printer, sim_Write, sim_Read, &handle)) {
        sim_Free(printer);
        ADD_FAILURE() << "the host module did not open";
        return run;
    }
    if (by == CancelBy::Printer)
        sim_AddFault(printer, SimFault{SIM_FAULT_CANCEL, static_cast<DWORD>(cancelAt), 2, 0, 0});
    auto printed = [&] {
        std::lock_guard<std::mutex> hold(printer->lock);
        return printer->printed.size();
    };
    std::string bytes = std::string(kUstatusOn, sizeof kUstatusOn - 1) + stream;
    bool cancelled = false;
    size_t pos = 0;
    // Looks every 100 ms of virtual time; ten virtual minutes are far more
    // than the job takes, so a run that reaches them has stalled.
    for (int look = 0; look < 6000; ++look) {
        while (pos < bytes.size()) {
            DWORD took = 0;
            DWORD n = static_cast<DWORD>(std::min<size_t>(bytes.size() - pos, 65536));
            if (!PYX_Write(handle, reinterpret_cast<const BYTE *>(bytes.data()) + pos, n, &took) || !took)
                break;
            pos += took;
        }
        TakeReplies(handle, run.replies);
        if (!cancelled && printed() >= cancelAt) {
            if (by == CancelBy::Export) {
                EXPECT_TRUE(PYX_JobCancel(handle));
            }
            cancelled = true;
        }
        if (cancelled && pos == bytes.size() && !Busy(reinterpret_cast<HostContext *>(handle)) &&
            run.replies.find("@PJL USTATUS JOB\r\nEND") != std::string::npos) {
            run.ended = true;
            break;
        }
        Sleep(100);
    }
    TakeReplies(handle, run.replies);
    EXPECT_TRUE(PYX_Close(handle));
    run.printed = printed();
    EXPECT_TRUE(sim_Violations(printer).empty()) << sim_PacketLog(printer);
    sim_Free(printer);
    return run;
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
    // The spooler's job number goes to *job when asked for.
    void Print(int pages, int abortAt, int *job = nullptr)
    {
        auto player = std::make_unique<UipPlayer>();
        ASSERT_TRUE(uip_Open(player.get(), kMono, {{1312, 1}}));
        HDC dc = player->dc;
        uip_OnStartDoc(player.get(), u"cleanup");
        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = u"cleanup";
        int started = StartDocW(dc, &doc);
        ASSERT_GT(started, 0);
        if (job)
            *job = started;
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

namespace {

// A six-page job printed through the graphics module, its RAW stream run
// through the host module on the simulated printer and cancelled there after
// the first printed page, by the module's cancel export and by the printer:
// the job is reported cancelled, the rest of it does not print, and nothing
// of either module is left: the graphics module's blocks, objects, work files
// and entries, and the host module's memory, worker thread, events, files and
// temporary page files.
TEST_F(Cleanup, AJobCancelledAtTheHostModuleLeavesNothingBehind)
{
    Print(1, 0);
    // A first run of the host module makes its folders and log, which stay.
    int warm = 0;
    Print(1, 0, &warm);
    PltSpoolJob info;
    std::string stream;
    ASSERT_TRUE(plt_ReadSpoolJob(static_cast<DWORD>(warm), info, &stream));
    plt_UseVirtualClock(0);
    RunAndCancel(stream, 1);
    Left before = Now();

    for (CancelBy by : {CancelBy::Export, CancelBy::Printer}) {
        SCOPED_TRACE(by == CancelBy::Export ? "cancelled by the module's export" : "cancelled at the printer");
        int job = 0;
        Print(6, 0, &job);
        ASSERT_TRUE(plt_ReadSpoolJob(static_cast<DWORD>(job), info, &stream));
        HostRun run = RunAndCancel(stream, 1, by);
        EXPECT_TRUE(run.ended) << "the module kept the job\n" << run.replies;
        EXPECT_GE(run.printed, 1u);
        EXPECT_LT(run.printed, 6u) << "the cancelled job printed whole";
        size_t cancel = run.replies.find("@PJL USTATUS JOB\r\nCANCELED");
        EXPECT_NE(cancel, std::string::npos) << run.replies;
        EXPECT_NE(run.replies.find("@PJL USTATUS JOB\r\nEND", cancel), std::string::npos) << run.replies;
        EXPECT_EQ(Now(), before) << "after a job cancelled at the host module";
    }
}

} // namespace
