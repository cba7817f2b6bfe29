// The graphics module loaded by the GDI host: device contexts opened, reset
// and deleted on the sample printers, documents and pages, the order of the
// driver calls, and that no failure leaves anything behind.
#include "gdv_testing.h"
#include "plt/paths.h"
#include "plt/root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

using namespace gdvtest;

namespace {

// Drives the GDI calls of an application against a host that loads the real driver module and logs
// each driver and spooler call as a line of text. The tests mostly clear that log, make the calls
// and compare the lines whole, so an extra, lost or reordered call fails. Live::Now() snapshots
// taken before and after show whether something stayed allocated. The fault switches, the log and
// the driver count belong to the host and not to a test, so a test has to delete the device
// contexts it opens.
class GdiHost : public SampleFixture {
protected:
    void TearDown() override
    {
        // The faults are disarmed first, as they are global to the host: one still armed would
        // strike the base teardown or the next test. Zero as the count means no failure.
        plt_FailAllocation(PLT_MEM_HEAP, 0);
        plt_FailAllocation(PLT_MEM_GLOBAL, 0);
        for (int c = 0; c < PLT_SPL_CALL_COUNT; c++)
            plt_FailSpoolerCall((PltSpoolerCall)c, 0, 0);
        // A test that forgets a DeleteDC fails here, even when its own checks passed.
        EXPECT_EQ(plt_GdiHostDcCount(), 0u);
        EXPECT_EQ(plt_GdiHostDriverCount(), 0u);
        SampleFixture::TearDown();
    }
    // The log lines from the first one that starts with from, up to the end.
    std::vector<std::string> LogFrom(const std::string &from)
    {
        auto log = plt_GdiHostLog();
        // rfind with position 0 matches only at the start of a line, so text further along a line
        // does not count. With no match the result is an empty vector.
        auto at = std::find_if(log.begin(), log.end(), [&](const std::string &l) { return l.rfind(from, 0) == 0; });
        return std::vector<std::string>(at, log.end());
    }
};

TEST_F(GdiHost, OpensAndDeletesADeviceContextOnEachSamplePrinter)
{
    for (const auto &p : kSamplePrinters) {
        SCOPED_TRACE(p.model);
        Live before = Live::Now();
        // Clearing the log in each round keeps the previous printer's lines out of the comparison
        // below.
        plt_GdiHostClearLog();
        HDC dc = CreateDCW(nullptr, p.name, nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << GetLastError();
        PltDcInfo info{};
        ASSERT_TRUE(plt_GetDcInfo(dc, &info));
        PltSurfaceInfo surface{};
        ASSERT_TRUE(plt_GetSurfaceInfo(info.surface, &surface));
        EXPECT_EQ(surface.hooks, 0x24EBu);
        EXPECT_EQ(surface.format, static_cast<DWORD>(BMF_24BPP));
        EXPECT_EQ(surface.hdev, reinterpret_cast<void *>(info.hdev));
        // The surface carries the driver's own PDEV as its handle, which ties a drawing call on
        // the surface back to the device context's state.
        EXPECT_EQ(surface.dhsurf, reinterpret_cast<void *>(info.pdev));
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), static_cast<int>(info.gdiInfo.ulHorzRes));
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_NE(info.devInfo.hpalDefault, nullptr);
        EXPECT_EQ(plt_GdiHostFunction(dc, INDEX_DrvBitBlt) != nullptr, true) << "hooked";
        EXPECT_EQ(plt_GdiHostFunction(dc, INDEX_DrvLineTo), nullptr) << "not in the table";
        EXPECT_TRUE(DeleteDC(dc));
        // Teardown mirrors setup: the surface goes before the PDEV it belongs to, and the driver
        // last. The load line shows up for every printer because deleting the sole device context
        // also unloads the driver.
        std::vector<std::string> expected = {
            "LoadLibraryW C:\\Windows\\System32\\spool\\drivers\\x64\\3\\brennagr.dll -> ok",
            "DrvEnableDriver -> 1",
            "DrvEnablePDEV -> ok",
            "DrvCompletePDEV",
            "DrvEnableSurface -> ok",
            "DeleteDC",
            "DrvDisableSurface",
            "DrvDisablePDEV",
            "DrvDisableDriver",
        };
        EXPECT_EQ(LogFrom("LoadLibraryW"), expected);
        EXPECT_EQ(Live::Now(), before);
        EXPECT_EQ(plt_GdiHostDriverCount(), 0u);
    }
}

TEST_F(GdiHost, TheDriverIsEnabledOncePerProcessAndDisabledWithItsLastDeviceContext)
{
    HDC a = CreateDCW(nullptr, kMono, nullptr, nullptr);
    HDC b = CreateDCW(nullptr, kColour, nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The log is held by value, so it has to be fetched again after each DeleteDC to see the new
    // lines.
    auto log = plt_GdiHostLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "DrvEnableDriver -> 1"), 1);
    EXPECT_EQ(plt_GdiHostDriverCount(), 1u);
    EXPECT_TRUE(DeleteDC(a));
    log = plt_GdiHostLog();
    // One device context still uses the driver at this point, so the first deletion must not
    // disable it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "DrvDisableDriver"), 0);
    EXPECT_TRUE(DeleteDC(b));
    log = plt_GdiHostLog();
    EXPECT_EQ(log.back(), "DrvDisableDriver");
    // The handle is already gone, so a second deletion reports failure.
    EXPECT_FALSE(DeleteDC(b));
}

TEST_F(GdiHost, ADocumentIsARawSpoolJobWithItsPages)
{
    HDC dc = CreateDCW(nullptr, kMono, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    plt_GdiHostClearLog();
    DOCINFOW doc{sizeof(DOCINFOW), u"Two pages", nullptr, nullptr, 0};
    int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    for (int page = 0; page < 2; page++) {
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    // The spooler's page opens before the driver's and closes after DrvSendPage, so what the
    // driver writes for a page falls inside that page. The job number that StartDocW returned is
    // also the one passed to DrvStartDoc.
    std::vector<std::string> expected = {
        "StartDocPrinterW -> job " + std::to_string(job),
        "DrvStartDoc " + std::to_string(job) + " -> 1",
        "StartPagePrinter -> 1", "DrvStartPage -> 1", "DrvSendPage -> 1", "EndPagePrinter -> 1",
        "StartPagePrinter -> 1", "DrvStartPage -> 1", "DrvSendPage -> 1", "EndPagePrinter -> 1",
        "DrvEndDoc 0 -> 1", "EndDocPrinter -> 1",
    };
    EXPECT_EQ(plt_GdiHostLog(), expected);
    PltSpoolJob spooled;
    ASSERT_TRUE(plt_ReadSpoolJob(static_cast<DWORD>(job), spooled));
    EXPECT_EQ(spooled.state, "completed");
    EXPECT_EQ(spooled.pages, 2u);
    EXPECT_EQ(brtest::U8(spooled.document), "Two pages");
    EXPECT_EQ(brtest::U8(spooled.datatype), "RAW");
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiHost, ADocumentOpensAndClosesItsLibrarySession)
{
    ASSERT_TRUE(plt_SetSetting("krpdl_log", "C:\\krpdl.log"));
    HDC dc = CreateDCW(nullptr, kMono, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Taken with the device context already open, so the comparison after EndDoc covers just what
    // the document itself allocated.
    Live before = Live::Now();
    DOCINFOW doc{sizeof(DOCINFOW), u"Session", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_EQ(Live::Now(), before) << "every block of the session is given back";
    EXPECT_TRUE(DeleteDC(dc));
    std::string host, log;
    ASSERT_EQ(plt_MapPath(u"C:\\krpdl.log", host, true), static_cast<DWORD>(ERROR_SUCCESS));
    std::ifstream in(host, std::ios::binary);
    log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_EQ(log.rfind("KR_Initialize ", 0), 0u) << log;
    // The newlines on both sides make this match a complete line, not a part of a longer one.
    EXPECT_NE(log.find("\nKR_Finalize\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ends with 0 violation(s)"), std::string::npos) << log;
}

TEST_F(GdiHost, AbortDocEndsTheDocumentAsAbortedAndTheSurfaceReleasesTheJob)
{
    HDC dc = CreateDCW(nullptr, kMono, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Aborted", nullptr, nullptr, 0};
    int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    EXPECT_GT(StartPage(dc), 0);
    // Cleared with a page still open, so the expected lines hold only what the abort causes:
    // neither DrvSendPage nor EndPagePrinter runs for the unfinished page.
    plt_GdiHostClearLog();
    EXPECT_GT(AbortDoc(dc), 0);
    std::vector<std::string> expected = {"DrvEndDoc ED_ABORTDOC -> 1", "AbortPrinter -> 1"};
    EXPECT_EQ(plt_GdiHostLog(), expected);
    PltSpoolJob spooled;
    ASSERT_TRUE(plt_ReadSpoolJob(static_cast<DWORD>(job), spooled));
    EXPECT_EQ(spooled.state, "aborted");
    EXPECT_EQ(StartPage(dc), SP_ERROR) << "no document is open";
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiHost, DeletingADeviceContextInADocumentAbortsIt)
{
    HDC dc = CreateDCW(nullptr, kColour, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Left open", nullptr, nullptr, 0};
    int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    plt_GdiHostClearLog();
    EXPECT_TRUE(DeleteDC(dc));
    // The ED_ABORTDOC flag tells this from a normal end, which logs "DrvEndDoc 0".
    EXPECT_EQ(LogFrom("DrvEndDoc").front(), "DrvEndDoc ED_ABORTDOC -> 1");
    PltSpoolJob spooled;
    ASSERT_TRUE(plt_ReadSpoolJob(static_cast<DWORD>(job), spooled));
    EXPECT_EQ(spooled.state, "aborted");
}

TEST_F(GdiHost, ResetDCWBetweenAndInsideDocumentsInTheDocumentedOrder)
{
    HDC dc = CreateDCW(nullptr, kMono, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    PltDcInfo first{};
    ASSERT_TRUE(plt_GetDcInfo(dc, &first));
    plt_GdiHostClearLog();
    EXPECT_EQ(ResetDCW(dc, nullptr), dc);
    // The new PDEV is enabled and completed while the old one still exists, so that DrvResetPDEV
    // can be handed both. Only then are the old surface and PDEV disabled, and the new surface
    // comes last.
    std::vector<std::string> between = {
        "ResetDCW", "DrvEnablePDEV -> ok", "DrvCompletePDEV", "DrvResetPDEV -> 1",
        "DrvDisableSurface", "DrvDisablePDEV", "DrvEnableSurface -> ok",
    };
    EXPECT_EQ(plt_GdiHostLog(), between);
    PltDcInfo second{};
    ASSERT_TRUE(plt_GetDcInfo(dc, &second));
    // Both PDEVs were alive at the same time, so their addresses cannot coincide.
    EXPECT_NE(second.pdev, first.pdev);

    DOCINFOW doc{sizeof(DOCINFOW), u"Reset inside", nullptr, nullptr, 0};
    int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    plt_GdiHostClearLog();
    EXPECT_EQ(ResetDCW(dc, nullptr), dc);
    // Inside a document the order is the same, but the new PDEV knows nothing of the running job,
    // so DrvStartDoc is called again with the same job number. No StartDocPrinterW line appears,
    // and the job ends with 1 + 1 = 2 pages.
    std::vector<std::string> inside = between;
    inside.push_back("DrvStartDoc " + std::to_string(job) + " -> 1");
    EXPECT_EQ(plt_GdiHostLog(), inside);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    PltSpoolJob spooled;
    ASSERT_TRUE(plt_ReadSpoolJob(static_cast<DWORD>(job), spooled));
    EXPECT_EQ(spooled.pages, 2u) << "one job across the reset";
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiHost, ResetDCWWithAnotherDevmodeGivesTheNewPage)
{
    HDC dc = CreateDCW(nullptr, kMono, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    int width = GetDeviceCaps(dc, PHYSICALWIDTH), height = GetDeviceCaps(dc, PHYSICALHEIGHT);
    // The page must start out upright, or the swapped width and height below would prove nothing.
    ASSERT_LT(width, height);
    // The device context's own DEVMODE as the driver holds it, turned to landscape.
    PltDcInfo info{};
    ASSERT_TRUE(plt_GetDcInfo(dc, &info));
    DriverDevmode turned;
    // A full copy, private part included, is needed because ResetDCW disables the PDEV that owns
    // the original.
    std::memcpy(&turned, &reinterpret_cast<Pdev *>(info.pdev)->settings.devmode, sizeof turned);
    turned.dm.dmFields |= DM_ORIENTATION;
    turned.dm.dmOrientation = DMORIENT_LANDSCAPE;
    EXPECT_EQ(ResetDCW(dc, &turned.dm), dc);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), height);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), width);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiHost, AnyDevmodeIsTakenWithinItsOwnBytes)
{
    HDC probe = CreateDCW(nullptr, kMono, nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    DeleteDC(probe);
    struct Case {
        const char *what;
        WORD size, extra;
    } cases[] = {{"public part only", 220, 0}, {"short: up to dmFields", 76, 0}, {"shortest: the two sizes", 72, 0}, {"foreign private part", 220, 40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly the bytes the DEVMODE claims, so that reading one more is caught.
        auto bytes = std::make_unique<BYTE[]>(static_cast<size_t>(c.size) + c.extra);
        // Every field but the two sizes set below is filled with 0x11, so dmFields, where present,
        // claims members whose values make no sense. Creation still has to succeed.
        std::memset(bytes.get(), 0x11, static_cast<size_t>(c.size) + c.extra);
        auto *dm = reinterpret_cast<DEVMODEW *>(bytes.get());
        dm->dmSize = c.size;
        dm->dmDriverExtra = c.extra;
        Live before = Live::Now();
        HDC dc = CreateDCW(nullptr, kMono, nullptr, dm);
        ASSERT_NE(dc, nullptr) << GetLastError();
        EXPECT_GT(GetDeviceCaps(dc, LOGPIXELSX), 0);
        EXPECT_TRUE(DeleteDC(dc));
        EXPECT_EQ(Live::Now(), before);
    }
}

TEST_F(GdiHost, UnknownPrinterIsRefused)
{
    // A marker value, so the check below shows that the failed call set an error of its own.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(CreateDCW(nullptr, u"No such printer", nullptr, nullptr), nullptr);
    EXPECT_NE(GetLastError(), 0xdeadbeefu);
    EXPECT_EQ(plt_GdiHostDriverCount(), 0u);
}

TEST_F(GdiHost, EachFailingAllocationOfADeviceContextLeavesNothingBehind)
{
    // Opened and deleted before the first snapshot, so that anything kept from a first use is
    // already counted in it.
    HDC warm = CreateDCW(nullptr, kMono, nullptr, nullptr);
    ASSERT_NE(warm, nullptr);
    DeleteDC(warm);
    for (PltMemKind kind : {PLT_MEM_HEAP, PLT_MEM_GLOBAL}) {
        int failures = 0;
        // Fails the first allocation, then the second and so on, until creation succeeds. If
        // creation makes three allocations and needs them all, n = 1 to 3 fail and n = 4 succeeds,
        // leaving failures at 3.
        for (unsigned n = 1; n < 600; n++) {
            Live before = Live::Now();
            plt_FailAllocation(kind, n);
            HDC dc = CreateDCW(nullptr, kMono, nullptr, nullptr);
            // Disarmed at once, so that a fault not yet used up cannot strike the deletion or the
            // checks.
            plt_FailAllocation(kind, 0);
            if (dc) {
                DeleteDC(dc);
                EXPECT_EQ(Live::Now(), before);
                break;
            }
            failures++;
            EXPECT_EQ(Live::Now(), before) << "allocation " << n << " of kind " << kind;
            EXPECT_EQ(plt_GdiHostDriverCount(), 0u);
        }
        // Without this, a fault switch that did nothing would let the test pass on its first
        // round.
        EXPECT_GT(failures, 0);
    }
}

TEST_F(GdiHost, FailingSpoolerCallsOfADocumentAreReported)
{
    HDC dc = CreateDCW(nullptr, kMono, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Refused", nullptr, nullptr, 0};
    // The fault strikes the next call only: the second StartDocW succeeds without disarming. The
    // same holds for StartPage below, where the refusal leaves the document open and the page can
    // be started again.
    plt_FailSpoolerCall(PLT_SPL_START_DOC, 1, ERROR_ACCESS_DENIED);
    EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
    ASSERT_GT(StartDocW(dc, &doc), 0);
    plt_FailSpoolerCall(PLT_SPL_START_PAGE, 1, ERROR_ACCESS_DENIED);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiHost, DeviceContextsOnSeveralThreadsAtOnce)
{
    HDC keep = CreateDCW(nullptr, kMono, nullptr, nullptr);  // holds the driver loaded
    ASSERT_NE(keep, nullptr);
    Live before = Live::Now();
    std::vector<std::thread> threads;
    std::atomic<int> made{0};
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3; i++) {
                // Each thread goes through all three printers from a shifted start: thread 1 takes
                // 1, 2, 0. Different printers are therefore open side by side.
                HDC dc = CreateDCW(nullptr, kSamplePrinters[(t + i) % 3].name, nullptr, nullptr);
                if (!dc)
                    continue;
                made++;
                DOCINFOW doc{sizeof(DOCINFOW), u"Threaded", nullptr, nullptr, 0};
                if (StartDocW(dc, &doc) > 0) {
                    StartPage(dc);
                    EndPage(dc);
                    EndDoc(dc);
                }
                DeleteDC(dc);
            }
        });
    }
    for (auto &t : threads)
        t.join();
    // Four threads times three rounds gives 12, so a creation that failed and was skipped in a
    // thread shows up here.
    EXPECT_EQ(made.load(), 12);
    Live after = Live::Now();
    // Compared after the joins, while keep is still open as it was in the first snapshot.
    EXPECT_EQ(after.heap, before.heap);
    EXPECT_EQ(after.palettes, before.palettes);
    EXPECT_EQ(after.surfaces, before.surfaces);
    EXPECT_EQ(after.printers, before.printers);
    EXPECT_TRUE(DeleteDC(keep));
}

} // namespace
