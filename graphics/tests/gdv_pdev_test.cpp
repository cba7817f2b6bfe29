// The device record: DrvEnablePDEV with every kind of DEVMODE and without its
// buffers, failures at each allocation and spooler call leaving nothing
// behind, the document and page flags, and DrvResetPDEV before and after the
// first page.
#include "gdv_testing.h"
#include "och.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

using namespace gdvtest;

namespace {

// The fixture opens the monochrome sample printer and gives each test a record made by the real
// driver entry points, which the test then reads and alters in place. Most tests take Live counts
// before a call and compare them afterwards, so a record must be disabled before the counts can
// match again. Enable clears and refills the shared gdi_ and dev_ buffers, so they describe the
// record enabled last. A document runs in a fixed order: SpoolDocument, DrvStartDoc, DrvStartPage,
// DrvSendPage, DrvEndDoc. The Reset tests build on this by handing a running document from one
// record to the next.
class Record : public DriverFixture {
protected:
    void SetUp() override
    {
        // The base class installs the sample printers and enables the driver, so it has to run
        // before a printer can be opened.
        DriverFixture::SetUp();
        printer_ = Printer();
        // The first record loads what stays for the process (settings library, code pages).
        DHPDEV warm = Enable(nullptr, printer_);
        // Without this first record, the one-time loads would fall between a test's two Live
        // counts and look like something left behind.
        ASSERT_NE(warm, nullptr) << GetLastError();
        DrvDisablePDEV(warm);
    }
    // The handle is the record's own address, so what P returns is valid only until
    // DrvDisablePDEV.
    Pdev *P(DHPDEV h) { return reinterpret_cast<Pdev *>(h); }
    // A surface object as GDI hands it for the record.
    SURFOBJ Surface(DHPDEV pdev)
    {
        // Both handles carry the record, so a test can drive the document calls without enabling a
        // surface first.
        SURFOBJ so{};
        so.dhpdev = pdev;
        so.dhsurf = reinterpret_cast<DHSURF>(pdev);
        so.iType = STYPE_DEVICE;
        return so;
    }
    // The spooler document GDI starts before DrvStartDoc, which the job's bytes go
    // into; one still open on the handle is ended first.
    void SpoolDocument()
    {
        // The result is ignored because usually no document is open yet, and the call then merely
        // fails.
        EndDocPrinter(printer_);
        std::u16string doc = u"doc", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    }
    // Writes a setting of the record as its own type.
    void SetItem(DHPDEV pdev, WORD item, ULONGLONG value)
    {
        // The member hides the free function of the same name, so the namespace has to be given.
        gdvtest::SetItem(P(pdev), item, value);
    }
    HANDLE printer_ = nullptr;
};

// Reads through memcpy because the offset need not be aligned for a WORD. The caller keeps offset
// + 2 within the bytes; nothing is checked here.
WORD Word(const std::vector<BYTE> &bytes, size_t offset)
{
    WORD w = 0;
    std::memcpy(&w, bytes.data() + offset, 2);
    return w;
}

TEST_F(Record, EveryKindOfDevmodeIsCopiedMergedOrReplacedWithinItsBytes)
{
    // The scale is fixed at 100 because a value of zero or less is rewritten on enabling, and the
    // byte comparison below would then fail.
    std::vector<BYTE> own = OwnDevmode(printer_, {{ITEM_DM_COPIES, 3}, {ITEM_DM_SCALE, 100}});
    // The fixed seed gives the same bytes on each run. Two cases draw from this one generator, so
    // moving a case changes the bytes of the other.
    std::mt19937 random(7);
    struct Case {
        const char *what;
        std::vector<BYTE> bytes;  // exactly dmSize + dmDriverExtra bytes; empty for none
        bool copied;              // the record holds the given 1548 bytes as they are
    };
    std::vector<Case> cases;
    cases.push_back({"own layout", own, true});
    {
        std::vector<BYTE> b(own.begin(), own.begin() + 100);
        DEVMODEW *dm = reinterpret_cast<DEVMODEW *>(b.data());
        // The sizes announced must equal the vector's length, here 100 + 0, so that a read past
        // them leaves the allocation.
        dm->dmSize = 100;
        dm->dmDriverExtra = 0;
        cases.push_back({"short public part only", b, false});
    }
    {
        // 220 public bytes and 16 private ones make 236. dmSize is still 220 from the copied
        // DEVMODE, so only the driver part needs a new size.
        std::vector<BYTE> b(own.begin(), own.begin() + 220 + 16);
        reinterpret_cast<DEVMODEW *>(b.data())->dmDriverExtra = 16;
        for (size_t i = 220; i < b.size(); i++)
            b[i] = static_cast<BYTE>(random());
        cases.push_back({"foreign driver part", b, false});
    }
    {
        std::vector<BYTE> b = own;
        b[220] = 0x10;  // layout word 0x5010 and format 0x2100: an older DEVMODE of this driver
        // The word is stored low byte first, so 0x00 then 0x21 reads as 0x2100. The next case
        // changes only this low byte and gets 0x2163. push_back has copied the vector by then, so
        // the earlier case keeps its own bytes.
        b[222] = 0x00;
        b[223] = 0x21;
        cases.push_back({"older format", b, false});
        b[222] = 0x63;  // the current format with another layout: not readable, only its public part is taken
        cases.push_back({"other layout of the current format", b, false});
    }
    {
        std::vector<BYTE> b(DRIVER_DEVMODE_SIZE);
        for (auto &x : b)
            x = static_cast<BYTE>(random());
        DEVMODEW *dm = reinterpret_cast<DEVMODEW *>(b.data());
        // The sizes are written after the random fill: 220 + 1328 = 1548, the size of a real one.
        // A check of the sizes alone therefore cannot tell this case from the driver's own layout.
        dm->dmSize = 220;
        dm->dmDriverExtra = 1328;
        cases.push_back({"garbage of the right sizes", b, false});
    }
    cases.push_back({"none", {}, false});
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        Live before = Live::Now();
        // An empty vector stands for no DEVMODE and is passed as null, not as the vector's data
        // pointer.
        DHPDEV pdev = Enable(c.bytes.empty() ? nullptr : reinterpret_cast<DEVMODEW *>(c.bytes.data()), printer_);
        ASSERT_NE(pdev, nullptr) << GetLastError();
        const DocumentSettings &s = P(pdev)->settings;
        EXPECT_EQ(s.devmode.dm.dmSize, 220);
        EXPECT_EQ(s.devmode.dm.dmDriverExtra, 1328);
        WORD layout = 0;
        std::memcpy(&layout, s.devmode.driverPrivate, 2);
        EXPECT_EQ(layout, DMV_LAYOUT_WORD);
        if (c.copied) {
            const BYTE *held = reinterpret_cast<const BYTE *>(&s.devmode);
            // Counts up to the first mismatch instead of using memcmp, so that a failure prints
            // the offset. Equal buffers end at 1548.
            size_t differs = 0;
            while (differs < DRIVER_DEVMODE_SIZE && held[differs] == c.bytes[differs])
                differs++;
            EXPECT_EQ(differs, DRIVER_DEVMODE_SIZE) << "first differing byte";
        }
        // Whatever DEVMODE came in, even random bytes, the capabilities must describe a usable
        // page.
        EXPECT_GT(gdi_.ulHorzRes, 0u);
        EXPECT_GT(P(pdev)->effectiveResolution, 0u);
        DrvDisablePDEV(pdev);
        EXPECT_EQ(Live::Now(), before);
    }
}

TEST_F(Record, MarginTrailerDecidesThePrintableAreaAndLeavesAPlainDevmode)
{
    // Offset 78 is dmPaperSize in the public DEVMODE. The trailer has to name the paper that the
    // DEVMODE selects.
    WORD paper = Word(OwnDevmode(printer_), 78);
    std::vector<BYTE> withTrailer = OwnDevmode(printer_, {{ITEM_PAPER_MARGIN_MODE, 1}, {ITEM_DM_ORIENTATION, 1}}, 10);
    // 1328 + 10 = 1338 announces the ten bytes that OwnDevmode added behind the driver's part; the
    // trailer is copied there.
    reinterpret_cast<DEVMODEW *>(withTrailer.data())->dmDriverExtra = 1338;
    MarginTrailer trailer{.paperId = paper, .left = 127, .right = 100, .top = 254, .bottom = 100};
    std::memcpy(withTrailer.data() + DRIVER_DEVMODE_SIZE, &trailer, sizeof trailer);
    DHPDEV pdev = Enable(reinterpret_cast<DEVMODEW *>(withTrailer.data()), printer_);
    ASSERT_NE(pdev, nullptr) << GetLastError();
    // Enabling writes into the caller's DEVMODE: the announced size drops from 1338 back to 1328.
    // The buffer must therefore be writable.
    EXPECT_EQ(reinterpret_cast<DEVMODEW *>(withTrailer.data())->dmDriverExtra, 1328)
        << "GDI then holds a plain DEVMODE";
    // Margins are tenths of a millimetre and 254 of them make an inch. At 600 dots per inch 127
    // gives 300 pixels, and the top margin of 254 gives 600.
    EXPECT_EQ(gdi_.ptlPhysOffset.x, 127 * 600 / 254);
    EXPECT_EQ(gdi_.ptlPhysOffset.y, 254 * 600 / 254);
    DrvDisablePDEV(pdev);

    // The same bytes without the margin mode: no trailer, the paper's margins.
    std::vector<BYTE> noMode = OwnDevmode(printer_, {}, 10);
    reinterpret_cast<DEVMODEW *>(noMode.data())->dmDriverExtra = 1338;
    std::memcpy(noMode.data() + DRIVER_DEVMODE_SIZE, &trailer, sizeof trailer);
    pdev = Enable(reinterpret_cast<DEVMODEW *>(noMode.data()), printer_);
    ASSERT_NE(pdev, nullptr);
    // Without the mode the bytes are not taken as a trailer, so the size stays as given.
    EXPECT_EQ(reinterpret_cast<DEVMODEW *>(noMode.data())->dmDriverExtra, 1338);
    // 42 * 600 / 254 is 99 in whole numbers, against the 300 that the trailer's left margin would
    // give.
    EXPECT_EQ(gdi_.ptlPhysOffset.x, 42 * 600 / 254);
    DrvDisablePDEV(pdev);
}

TEST_F(Record, MissingBuffersAreRefusedWithAnError)
{
    std::u16string name = kMono;
    GDIINFO gdi{};
    DEVINFO dev{};
    struct Case {
        const char *what;
        ULONG *caps;
        DEVINFO *devInfo;
        HDEV hdev;
        HANDLE printer;
    } cases[] = {
        {"capabilities", nullptr, &dev, kEngineDevice(), printer_},
        {"device information", reinterpret_cast<ULONG *>(&gdi), nullptr, kEngineDevice(), printer_},
        {"engine device", reinterpret_cast<ULONG *>(&gdi), &dev, nullptr, printer_},
        {"printer", reinterpret_cast<ULONG *>(&gdi), &dev, kEngineDevice(), nullptr},
    };
    Live before = Live::Now();
    // Each case leaves out exactly one argument, so a refusal can be traced to it.
    for (const auto &c : cases) {
        // The marker shows that the call set the error itself and that no older value was read.
        SetLastError(0xdeadbeef);
        // The DEVMODE, log address and patterns are null in each case. The thread test enables
        // records with the same nulls, so they are not the cause of the refusal.
        EXPECT_EQ(DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof gdi, c.caps, sizeof dev, c.devInfo, c.hdev,
                                name.data(), c.printer),
                  nullptr)
            << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
    }
    EXPECT_EQ(Live::Now(), before);
}

TEST_F(Record, EachFailingAllocationLeavesNothingBehind)
{
    for (PltMemKind kind : {PLT_MEM_HEAP, PLT_MEM_GLOBAL}) {
        int failures = 0;
        // Lets the nth allocation fail and raises n until a record is made. If enabling made 12
        // allocations that all had to succeed, n = 1 to 12 would fail and n = 13 would end the
        // loop. 400 is only an upper bound.
        for (unsigned n = 1; n < 400; n++) {
            Live before = Live::Now();
            // A library reference that was not given back need not show in the Live counts, so it
            // is compared separately.
            WORD refs = itm_SettingsLibraryReferences();
            plt_FailAllocation(kind, n);
            DHPDEV pdev = Enable(nullptr, printer_);
            // The failure is switched off at once, so that it cannot hit a later allocation of the
            // test.
            plt_FailAllocation(kind, 0);
            if (pdev) {
                DrvDisablePDEV(pdev);
                EXPECT_EQ(Live::Now(), before);
                break;
            }
            failures++;
            EXPECT_EQ(Live::Now(), before) << "allocation " << n << " of kind " << kind;
            EXPECT_EQ(itm_SettingsLibraryReferences(), refs);
        }
        // Without this check the test would also pass if the failure point were never reached.
        EXPECT_GT(failures, 0) << kind;
    }
    Live before = Live::Now();
    // This one is not switched off here; the fixture's TearDown does that for palettes and
    // surfaces.
    plt_FailGdiObject(PLT_GDI_PALETTE, 1);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(Enable(nullptr, printer_), nullptr);
    EXPECT_EQ(Live::Now(), before);
}

TEST_F(Record, EachFailingSpoolerCallLeavesNothingBehind)
{
    for (PltSpoolerCall call : {PLT_SPL_GET_PRINTER_DRIVER, PLT_SPL_GET_PRINTER, PLT_SPL_GET_PRINTER_DATA,
                                PLT_SPL_ENUM_FORMS, PLT_SPL_GET_FORM}) {
        for (int n = 1; n < 60; n++) {
            Live before = Live::Now();
            // A failing spooler call need not prevent the record, so the test does not demand a
            // refusal. It only demands that the counts match, with or without a record.
            plt_FailSpoolerCall(call, n, ERROR_ACCESS_DENIED);
            DHPDEV pdev = Enable(nullptr, printer_);
            plt_FailSpoolerCall(call, 0, 0);
            if (pdev)
                DrvDisablePDEV(pdev);
            // Checked before the loop is left, so the round that yields a record is covered as
            // well.
            EXPECT_EQ(Live::Now(), before) << "call " << call << " failing at " << n;
            if (pdev)
                break;
        }
    }
}

TEST_F(Record, AScaleOfZeroOrLessIsTakenAsOneHundred)
{
    for (SHORT scale : {0, -5}) {
        std::vector<BYTE> dm = OwnDevmode(printer_);
        reinterpret_cast<DEVMODEW *>(dm.data())->dmScale = scale;
        DHPDEV pdev = Enable(reinterpret_cast<DEVMODEW *>(dm.data()), printer_);
        ASSERT_NE(pdev, nullptr);
        EXPECT_EQ(P(pdev)->settings.devmode.dm.dmScale, 100);
        // The resolution reported to GDI is the one for a scale of 100, so the bad value was
        // replaced before the capabilities were worked out.
        EXPECT_EQ(gdi_.ulLogPixelsX, 600u);
        EXPECT_GT(gdi_.ulHorzSize, 100u);
        DrvDisablePDEV(pdev);
    }
}

TEST_F(Record, APaperSmallerThanItsMarginsIsRefused)
{
    // Sizes are tenths of a millimetre, so this sheet is 5 by 6 mm. With 4.2 mm on each side, the
    // left margin seen in the margin test, 8.4 mm would be needed before any printable width
    // remained.
    std::vector<BYTE> dm = OwnDevmode(printer_, {{ITEM_DM_FIELDS, DM_PAPERWIDTH | DM_PAPERLENGTH},
                                                 {ITEM_DM_PAPER_WIDTH, 50},
                                                 {ITEM_DM_PAPER_LENGTH, 60}});
    Live before = Live::Now();
    SetLastError(0xdeadbeef);
    EXPECT_EQ(Enable(reinterpret_cast<DEVMODEW *>(dm.data()), printer_), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Live::Now(), before);
}

TEST_F(Record, TheWorkFileBaseAndTheModelAreSetUnderTheLock)
{
    // Setup has already enabled a record, so the call log is emptied to show only what this one
    // does.
    job_ClearSeamCalls();
    DHPDEV pdev = Enable(nullptr, printer_);
    ASSERT_NE(pdev, nullptr);
    auto calls = job_SeamCalls();
    // The base belongs to the process and not to the record: the record enabled last decides it,
    // as the fax printer shows below.
    EXPECT_EQ(och_GetTempKeyBase(), std::u16string(u"SOFTWARE\\Brenna\\BR-K2040\\"));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "job_InitAppEscapeState"), calls.end());
    EXPECT_EQ(P(pdev)->faxModel, 0u);
    EXPECT_EQ(P(pdev)->copyCount, static_cast<DWORD>(P(pdev)->settings.devmode.dm.dmCopies));
    // Until this call the record holds the engine device given to DrvEnablePDEV. 0x77 is only a
    // value to recognise.
    DrvCompletePDEV(pdev, reinterpret_cast<HDEV>(0x77));
    EXPECT_EQ(P(pdev)->engineDevice, reinterpret_cast<HDEV>(0x77));
    DrvDisablePDEV(pdev);
    HANDLE fax = Printer(kFax);
    // The name has to be passed with the handle, since Enable otherwise gives the monochrome
    // printer's name.
    pdev = Enable(nullptr, fax, kFax);
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(P(pdev)->faxModel, 1u);
    EXPECT_EQ(och_GetTempKeyBase(), std::u16string(u"SOFTWARE\\Brenna\\BR-F300\\")) << "each record sets its model's base";
    DrvDisablePDEV(pdev);
}

TEST_F(Record, SurfaceIsThePrintableAreaInDevicePixels)
{
    DHPDEV pdev = Enable(nullptr, printer_);
    ASSERT_NE(pdev, nullptr);
    // Counted after enabling, so the record's own blocks are in both counts and only the surface
    // can make a difference.
    Live before = Live::Now();
    HSURF surface = DrvEnableSurface(pdev);
    ASSERT_NE(surface, nullptr);
    PltSurfaceInfo info{};
    ASSERT_TRUE(plt_GetSurfaceInfo(surface, &info));
    const PaperFrame &page = P(pdev)->pagePaper;
    // The expected size goes through the driver's own conversion, so both sides round alike.
    EXPECT_EQ(info.width, gdv_UnitsToPixels(static_cast<INT>(page.right - page.left), 600));
    EXPECT_EQ(info.height, gdv_UnitsToPixels(static_cast<INT>(page.bottom - page.top), 600));
    EXPECT_EQ(info.hooks, 0x24EBu);
    EXPECT_EQ(info.dhsurf, reinterpret_cast<void *>(pdev));
    EXPECT_EQ(info.hdev, reinterpret_cast<void *>(kEngineDevice()));
    DrvDisableSurface(pdev);
    EXPECT_FALSE(plt_GetSurfaceInfo(surface, &info));
    // Set only after the first surface has been made and deleted, so it hits the next one.
    plt_FailGdiObject(PLT_GDI_SURFACE, 1);
    EXPECT_EQ(DrvEnableSurface(pdev), nullptr);
    EXPECT_EQ(Live::Now(), before);
    DrvDisablePDEV(pdev);
}

TEST_F(Record, ASecondStartPageChangesNothing)
{
    DHPDEV pdev = Enable(nullptr, printer_);
    ASSERT_NE(pdev, nullptr);
    SURFOBJ so = Surface(pdev);
    SpoolDocument();
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"doc"), 4));
    EXPECT_EQ(P(pdev)->jobState.state, JOB_OPEN);
    EXPECT_EQ(P(pdev)->jobId, 4u);
    ASSERT_TRUE(DrvStartPage(&so));
    DWORD flags = P(pdev)->flags;
    // A copy by value, since the record's own state would change along with what it is compared
    // to.
    JobState state = P(pdev)->jobState;
    EXPECT_EQ(flags, PDEV_DOC_STARTED | PDEV_PAGE_STARTED | PDEV_PAGE_OPEN);
    EXPECT_TRUE(DrvStartPage(&so));
    EXPECT_EQ(P(pdev)->flags, flags);
    EXPECT_EQ(std::memcmp(&P(pdev)->jobState, &state, sizeof state), 0);
    ASSERT_TRUE(DrvSendPage(&so));
    // PDEV_PAGE_OPEN goes with the page, but PDEV_PAGE_STARTED stays until the document ends. The
    // reset tests show that a document with this flag keeps its old settings.
    EXPECT_EQ(P(pdev)->flags, PDEV_DOC_STARTED | PDEV_PAGE_STARTED);
    // One page a side: the side ended with the page.
    EXPECT_EQ(P(pdev)->jobState.state, JOB_OPEN | JOB_PAGE_BEGUN);
    EXPECT_EQ(P(pdev)->jobState.pagesEnded, 1u);
    EXPECT_EQ(P(pdev)->jobState.sides, 1u);
    EXPECT_TRUE(DrvEndDoc(&so, 0));
    EXPECT_EQ(P(pdev)->flags, 0u);
    EXPECT_EQ(P(pdev)->jobState.state, 0u);
    DrvDisablePDEV(pdev);
}

TEST_F(Record, AfterAFailedStartDocEveryLaterPageFails)
{
    DHPDEV pdev = Enable(nullptr, printer_);
    ASSERT_NE(pdev, nullptr);
    SURFOBJ so = Surface(pdev);
    // A colour mode the job options do not know fails the job preparation.
    SetItem(pdev, ITEM_COLOR_MODE, 9);
    // No spooler document is needed here, because the refusal comes before a channel exists to
    // write to it.
    EXPECT_FALSE(DrvStartDoc(&so, const_cast<LPWSTR>(u"doc"), 1));
    EXPECT_EQ(P(pdev)->channel, nullptr) << "refused settings make no channel";
    EXPECT_EQ(P(pdev)->commandLayer, nullptr) << "and no command layer";
    // This flag outlives the document: neither DrvEndDoc nor a later successful DrvStartDoc lifts
    // it, so pages are refused until a new record is made.
    EXPECT_TRUE(P(pdev)->flags & PDEV_JOB_FAILED);
    EXPECT_FALSE(DrvStartPage(&so));
    EXPECT_TRUE(DrvEndDoc(&so, 0));
    SetItem(pdev, ITEM_COLOR_MODE, 1);
    SpoolDocument();
    EXPECT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"next"), 2)) << "the next document starts";
    EXPECT_FALSE(DrvStartPage(&so)) << "but the record stays failed";
    EXPECT_TRUE(DrvEndDoc(&so, 0));
    DrvDisablePDEV(pdev);
}

TEST_F(Record, AnAbortedDocumentLeavesItsJobToDisableSurface)
{
    DHPDEV pdev = Enable(nullptr, printer_);
    ASSERT_NE(pdev, nullptr);
    // The surface is enabled because DrvDisableSurface, further down, is what releases the aborted
    // job.
    ASSERT_NE(DrvEnableSurface(pdev), nullptr);
    SURFOBJ so = Surface(pdev);
    SpoolDocument();
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"doc"), 1));
    ASSERT_TRUE(DrvStartPage(&so));
    EXPECT_TRUE(DrvEndDoc(&so, ED_ABORTDOC));
    // The abort clears the document and page flags, although the job itself stays open. The flags
    // alone therefore do not tell whether a channel is still held.
    EXPECT_EQ(P(pdev)->flags & (PDEV_DOC_STARTED | PDEV_PAGE_STARTED), 0u);
    EXPECT_EQ(P(pdev)->jobState.state & JOB_OPEN, JOB_OPEN) << "nothing is released by the abort";
    EXPECT_NE(P(pdev)->commandLayer, nullptr);
    ASSERT_NE(P(pdev)->channel, nullptr);
    EXPECT_NE(P(pdev)->channel->session, nullptr) << "the session stays with the aborted document";
    DrvDisableSurface(pdev);
    EXPECT_EQ(P(pdev)->channel, nullptr) << "the channel goes with its session";
    EXPECT_EQ(P(pdev)->commandLayer, nullptr) << "and the job's objects with the channel";
    EXPECT_EQ(P(pdev)->jobState.state, 0u);
    DrvDisablePDEV(pdev);
}

TEST_F(Record, EndDocWithoutAPageReleasesButDoesNotEndTheJob)
{
    DHPDEV pdev = Enable(nullptr, printer_);
    ASSERT_NE(pdev, nullptr);
    SURFOBJ so = Surface(pdev);
    SpoolDocument();
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"doc"), 1));
    EXPECT_TRUE(DrvEndDoc(&so, 0));
    EXPECT_EQ(P(pdev)->channel, nullptr) << "released";
    EXPECT_EQ(P(pdev)->commandLayer, nullptr);
    EXPECT_EQ(P(pdev)->jobState.state, 0u);
    EXPECT_EQ(P(pdev)->jobState.pagesEnded, 0u) << "no page, so no job start or end";
    // A page whose setup cannot be made (a tray without a source record) fails and aborts the job.
    SpoolDocument();
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"doc"), 2));
    ASSERT_TRUE(DrvStartPage(&so));
    // Changed only after the page has started, so that the failure falls into the page's end.
    SetItem(pdev, ITEM_DM_DEFAULT_SOURCE, 99);
    EXPECT_FALSE(DrvSendPage(&so)) << "a failed page end is reported";
    EXPECT_EQ(P(pdev)->flags & PDEV_PAGE_OPEN, 0u);
    // JOB_ABORTED is set by the driver's own failure. It makes DrvEndDoc return FALSE, whereas an
    // abort asked for with ED_ABORTDOC returns TRUE.
    EXPECT_TRUE(P(pdev)->jobState.state & JOB_ABORTED);
    EXPECT_FALSE(DrvEndDoc(&so, 0)) << "an aborted job does not end well";
    DrvDisablePDEV(pdev);
}

// Adds the second record that a reset needs. Both records exist side by side during DrvResetPDEV,
// and each is disabled on its own afterwards, whether the reset succeeded or not.
class Reset : public Record {
protected:
    // A new record for a reset, from a DEVMODE with the given changes.
    DHPDEV NewRecord(std::vector<std::pair<WORD, ULONGLONG>> changes)
    {
        // Kept in a member so that the bytes outlive this call; the next NewRecord replaces them.
        newDevmode_ = OwnDevmode(printer_, changes);
        return Enable(reinterpret_cast<DEVMODEW *>(newDevmode_.data()), printer_);
    }
    std::vector<BYTE> newDevmode_;
};

TEST_F(Reset, BeforeTheFirstPageTheNewDevmodePrintsWithTheOldExtendedSettings)
{
    std::vector<BYTE> dm = OwnDevmode(printer_, {{ITEM_DM_COPIES, 5}});
    DHPDEV old = Enable(reinterpret_cast<DEVMODEW *>(dm.data()), printer_);
    ASSERT_NE(old, nullptr);
    SURFOBJ so = Surface(old);
    SpoolDocument();
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"doc"), 9));
    // Marks written straight into the old record. 0x5A and 77 differ from what the new DEVMODE
    // brings, so finding them in the new record proves that they were moved.
    P(old)->settings.extended.bytes[100] = 0x5A;
    P(old)->snapshot.devmode.dm.dmCopies = 77;
    OutputChannel *channel = P(old)->channel;
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->session, nullptr) << "the document's library session";
    DHPDEV next = NewRecord({{ITEM_DM_COPIES, 2}, {ITEM_DM_ORIENTATION, 2}});
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(DrvResetPDEV(old, next));
    EXPECT_EQ(P(next)->settings.extended.bytes[100], 0x5A);
    EXPECT_EQ(P(next)->settings.devmode.dm.dmCopies, 2) << "the new DEVMODE is kept";
    EXPECT_EQ(P(next)->settings.devmode.dm.dmOrientation, 2);
    EXPECT_EQ(P(next)->snapshot.devmode.dm.dmCopies, 77);
    EXPECT_EQ(P(next)->channel, channel);
    // The channel has one owner at a time: the pointer moves and the old record's is cleared.
    // Otherwise disabling the old record would release a channel still in use.
    EXPECT_EQ(P(old)->channel, nullptr) << "freeing the old record releases none of the document";
    EXPECT_EQ(P(next)->jobId, 9u);
    EXPECT_EQ(P(next)->flags, PDEV_AFTER_RESET | PDEV_DOC_STARTED);
    EXPECT_EQ(P(next)->jobState.state, JOB_OPEN | JOB_AFTER_RESET);
    SURFOBJ nextSo = Surface(next);
    // Emptied after the reset, so that the log holds only what the second DrvStartDoc does.
    job_ClearSeamCalls();
    EXPECT_TRUE(DrvStartDoc(&nextSo, const_cast<LPWSTR>(u"doc"), 9));
    EXPECT_TRUE(job_SeamCalls().empty()) << "the document continues on the moved channel";
    EXPECT_EQ(P(next)->channel->session, channel->session);
    // The old record goes first, while the new one still holds the document.
    DrvDisablePDEV(old);
    DrvDisablePDEV(next);
}

TEST_F(Reset, AfterTheFirstPageOnlyPaperOrientationAndSourceChange)
{
    std::vector<BYTE> dm = OwnDevmode(printer_, {{ITEM_DM_COPIES, 5}, {ITEM_DM_PAPER_SIZE, 9}});
    DHPDEV old = Enable(reinterpret_cast<DEVMODEW *>(dm.data()), printer_);
    ASSERT_NE(old, nullptr);
    SURFOBJ so = Surface(old);
    SpoolDocument();
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"doc"), 1));
    ASSERT_TRUE(DrvStartPage(&so));
    ASSERT_TRUE(DrvSendPage(&so));
    // Set by hand to choose the branch in which the new record keeps its own output paper; the
    // next test sets 0 for the other one.
    P(old)->jobOptions.outputFollowsPaper = 1;
    DHPDEV next = NewRecord({{ITEM_DM_COPIES, 1}, {ITEM_DM_ORIENTATION, 2}, {ITEM_DM_PAPER_SIZE, 5}});
    ASSERT_NE(next, nullptr);
    PaperFrame ownOutput = P(next)->outputPaper;
    EXPECT_TRUE(DrvResetPDEV(old, next));
    // The new DEVMODE asked for 1 copy, but the job has printed a page, so the old 5 remains.
    // Orientation and paper still come from the new one.
    EXPECT_EQ(P(next)->settings.devmode.dm.dmCopies, 5) << "the job prints on with the old settings";
    EXPECT_EQ(P(next)->settings.devmode.dm.dmOrientation, 2);
    EXPECT_EQ(P(next)->settings.devmode.dm.dmPaperSize, 5);
    EXPECT_EQ(P(next)->outputPaper.modelPaper, ownOutput.modelPaper) << "the output follows the paper";
    EXPECT_EQ(P(next)->flags, PDEV_AFTER_RESET | PDEV_DOC_STARTED | PDEV_PAGE_STARTED);
    SURFOBJ nextSo = Surface(next);
    EXPECT_TRUE(DrvStartPage(&nextSo));
    // The first page after a reset clears the mark, so it affects that page start only.
    EXPECT_EQ(P(next)->flags & PDEV_AFTER_RESET, 0u);
    DrvDisablePDEV(old);
    DrvDisablePDEV(next);
}

TEST_F(Reset, AnOutputPaperOfItsOwnMovesWithTheJob)
{
    DHPDEV old = Enable(nullptr, printer_);
    ASSERT_NE(old, nullptr);
    SURFOBJ so = Surface(old);
    SpoolDocument();
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"doc"), 1));
    ASSERT_TRUE(DrvStartPage(&so));
    ASSERT_TRUE(DrvSendPage(&so));
    P(old)->jobOptions.outputFollowsPaper = 0;
    // Copied before the reset, which clears the old record's pointer.
    PaperFrame oldOutput = P(old)->outputPaper;
    DHPDEV next = NewRecord({{ITEM_DM_PAPER_SIZE, 5}});
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(DrvResetPDEV(old, next));
    EXPECT_EQ(P(next)->outputPaper.modelPaper, oldOutput.modelPaper);
    // Like the channel, the model paper passes to the new record, so that only one of the two
    // still refers to it.
    EXPECT_EQ(P(old)->outputPaper.modelPaper, nullptr);
    Live before = Live::Now();
    DrvDisablePDEV(old);
    DrvDisablePDEV(next);
    // The count was taken with both records alive, so it must fall, not match.
    EXPECT_LT(Live::Now().heap, before.heap);
}

TEST_F(Reset, WithoutADocumentOnlyTheSnapshotMoves)
{
    DHPDEV old = Enable(nullptr, printer_);
    ASSERT_NE(old, nullptr);
    P(old)->snapshot.devmode.dm.dmCopies = 33;
    P(old)->settings.extended.bytes[5] = 9;
    DHPDEV next = NewRecord({});
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(DrvResetPDEV(old, next));
    EXPECT_EQ(P(next)->snapshot.devmode.dm.dmCopies, 33);
    // No document was started, so the extended settings remain the new record's own: the 9 does
    // not arrive, while the snapshot's 33 does.
    EXPECT_EQ(P(next)->settings.extended.bytes[5], 0);
    EXPECT_EQ(P(next)->flags, 0u);
    DrvDisablePDEV(old);
    DrvDisablePDEV(next);
}

TEST_F(Reset, AJobWithAPageOpenIsNotMarked)
{
    DHPDEV old = Enable(nullptr, printer_);
    ASSERT_NE(old, nullptr);
    SURFOBJ so = Surface(old);
    SpoolDocument();
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"doc"), 1));
    // Opens the page in the job directly, without DrvStartPage, and returns 0 on success. The
    // record's page flags are not involved.
    ASSERT_EQ(job_EnsurePageOpen(P(old)), 0);
    DHPDEV next = NewRecord({});
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(DrvResetPDEV(old, next)) << "a reset comes between pages";
    EXPECT_EQ(P(next)->jobState.state & JOB_AFTER_RESET, 0u);
    DrvDisablePDEV(old);
    DrvDisablePDEV(next);
}

TEST_F(Reset, AnAbortedJobIsNotMoved)
{
    DHPDEV old = Enable(nullptr, printer_);
    ASSERT_NE(old, nullptr);
    SURFOBJ so = Surface(old);
    SpoolDocument();
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"doc"), 1));
    // Set by hand on an open job, so the abort mark alone makes the reset fail.
    P(old)->jobState.state |= JOB_ABORTED;
    DHPDEV next = NewRecord({});
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(DrvResetPDEV(old, next));
    DrvDisablePDEV(old);
    DrvDisablePDEV(next);
}

} // namespace

namespace {

TEST_F(Record, RecordsAreEnabledAndDisabledOnSeveralThreads)
{
    Live before = Live::Now();
    std::vector<std::thread> threads;
    std::atomic<int> made{0};
    for (int t = 0; t < 4; t++) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference, which holds because the threads are joined before the test returns.
        threads.emplace_back([&, t] {
            // t % 3 gives printers 0, 1, 2, 0, so two threads share the monochrome printer, each
            // through its own handle.
            std::u16string name = kSamplePrinters[t % 3].name;
            HANDLE h = nullptr;
            if (!OpenPrinterW(name.data(), &h, nullptr))
                return;
            for (int i = 0; i < 3; i++) {
                // Each thread has its own buffers. The fixture's Enable and Printer write to
                // shared members without a lock and cannot be used here.
                GDIINFO gdi{};
                DEVINFO dev{};
                DHPDEV pdev = DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG *>(&gdi), sizeof dev, &dev,
                                            kEngineDevice(), name.data(), h);
                if (!pdev)
                    continue;
                made++;
                HSURF surface = DrvEnableSurface(pdev);
                SURFOBJ so = Surface(pdev);
                // The results of the page calls are not checked: a document that fails must still
                // leave nothing behind.
                if (surface && DrvStartDoc(&so, name.data(), 1)) {
                    DrvStartPage(&so);
                    DrvSendPage(&so);
                    DrvEndDoc(&so, 0);
                }
                DrvDisableSurface(pdev);
                DrvDisablePDEV(pdev);
            }
            // This handle is not in the fixture's list, and an open one would show in the printer
            // count below.
            ClosePrinter(h);
        });
    }
    for (auto &t : threads)
        t.join();
    // Four threads with three records each. A printer that did not open or a refused record shows
    // up here, since the threads themselves report nothing.
    EXPECT_EQ(made.load(), 12);
    EXPECT_EQ(Live::Now(), before);
}

} // namespace
