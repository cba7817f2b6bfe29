// The driver-wide calls, the function table, the record checks of every entry
// point, their trace lines, and the argument checks of the blit and path calls.
#include "gdv_testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

using namespace gdvtest;

namespace {

// Calls the exported Drv functions directly and compares return values, last error and side
// effects with fixed expectations. Many checks are table driven: a row holds a lambda with the
// expected answer, and the loop seeds the last error with 0xdeadbeef first, so an untouched error
// can be told from one the driver set. BadRecord supplies device records with chosen head and tail
// words, and Surfaces puts a valid one behind a device surface and a bitmap. The fixture has the
// driver enabled when a test body starts, so the trace and glyph set tests, which disable it
// midway, enable it again as their last step.
class Entry : public DriverFixture {};

// Version and size are probed one below their limits while the other stays valid, so a refusal can
// have just one cause. A refusal must set ERROR_BAD_DRIVER_LEVEL and leave the zeroed structure as
// it was.
TEST_F(Entry, EnableDriverAtItsLimits)
{
    // The 16 bytes are two 4-byte ULONGs and an 8-byte pointer. Larger values of both fields are
    // accepted, as the last row shows.
    struct Case {
        ULONG version, size;
        BOOL ok;
    } cases[] = {
        {0x1FFFF, 16, FALSE},  // one below the interface version
        {0x20000, 15, FALSE},  // one byte short of DRVENABLEDATA
        {0x20000, 16, TRUE},
        {DDI_DRIVER_VERSION_NT5_01, 64, TRUE},
    };
    // The list pins the position of a row as well as its function index. Adding or moving a row in
    // the driver's table means changing this list, and the count of 25 below when the number of
    // rows changes.
    const ULONG order[] = {0, 7, 1, 2, 3, 4, 18, 20, 19, 23, 26, 27, 28, 53, 32, 14, 15, 16, 12, 33, 35, 24, 34, 37, 69};
    for (const auto &c : cases) {
        DRVENABLEDATA data{};
        SetLastError(0xdeadbeef);
        EXPECT_EQ(DrvEnableDriver(c.version, c.size, &data), c.ok) << std::hex << c.version << " " << c.size;
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
            EXPECT_EQ(data.c, 0u);
            continue;
        }
        // The driver answers with its own interface version, not the caller's: the row asking with
        // DDI_DRIVER_VERSION_NT5_01 gets 0x20000 too.
        EXPECT_EQ(data.iDriverVersion, 0x20000u);
        // This has to be an ASSERT, because the loop indexes order by data.c and a larger count
        // would read past the end of the array.
        ASSERT_EQ(data.c, 25u);
        for (ULONG i = 0; i < data.c; i++) {
            EXPECT_EQ(data.pdrvfn[i].iFunc, order[i]) << "row " << i + 1;
            EXPECT_NE(data.pdrvfn[i].pfn, nullptr);
        }
        // A successful enable is paired with a disable before the next row, so one row's driver
        // state does not carry into the next.
        DrvDisableDriver();
    }
    // Version and size are both valid here, so the null structure alone causes the refusal.
    EXPECT_FALSE(DrvEnableDriver(0x20000, 16, nullptr));
}

// The answer is one DWORD. The needed size must come back as 4 in all four rows, including the
// refused ones, so a caller can ask first and allocate afterwards.
TEST_F(Entry, QueryDriverInfoProbesTheBufferAtItsSize)
{
    struct Case {
        DWORD size;
        bool buffer;
        BOOL ok;
        DWORD error;
    } cases[] = {
        {3, true, FALSE, ERROR_INSUFFICIENT_BUFFER},
        {4, true, TRUE, 0xdeadbeef},
        {5, true, TRUE, 0xdeadbeef},
        {4, false, FALSE, ERROR_INSUFFICIENT_BUFFER},
    };
    for (const auto &c : cases) {
        // The 0xEE fill makes both outcomes visible: after a refusal the first four bytes still
        // read 0xEEEEEEEE, and byte 4 shows any write beyond the DWORD even when the caller claims
        // 5 bytes.
        BYTE buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        DWORD needed = 0;
        SetLastError(0xdeadbeef);
        EXPECT_EQ(DrvQueryDriverInfo(DRVQUERY_USERMODE, c.buffer ? buffer : nullptr, c.size, &needed), c.ok)
            << c.size;
        EXPECT_EQ(needed, 4u);
        // Success leaves the last error alone, which is why the accepted rows expect the seeded
        // 0xdeadbeef.
        EXPECT_EQ(GetLastError(), c.error);
        DWORD value = 0;
        std::memcpy(&value, buffer, 4);
        EXPECT_EQ(value, c.ok ? 1u : 0xEEEEEEEEu);
        EXPECT_EQ(buffer[4], 0xEE) << "nothing past the four bytes";
    }
    DWORD needed = 0, out = 0;
    SetLastError(0xdeadbeef);
    // The buffer and size are good, so the refusal comes from the query number, and it carries
    // ERROR_INVALID_PARAMETER instead of the buffer error used above.
    EXPECT_FALSE(DrvQueryDriverInfo(2, &out, 4, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Each entry point that takes a record, called with a record whose head or tail
// word is wrong: refused with ERROR_INVALID_PARAMETER (DrvDisableSurface in silence).
TEST_F(Entry, EveryEntryPointRefusesABadRecord)
{
    // One word is wrong at a time, so a check that looked at just the head or just the tail would
    // let a row through. PDEV_MAGIC + 1 shows that the head must match exactly and not merely be
    // non-zero.
    struct Words {
        DWORD head, tail;
    } words[] = {{0, PDEV_MAGIC}, {PDEV_MAGIC, 0}, {PDEV_MAGIC + 1, PDEV_MAGIC}};
    for (const auto &w : words) {
        // bad owns the record's memory while pdev is that address cast to a handle, so bad has to
        // live as long as the calls below.
        BadRecord bad(w.head, w.tail);
        DHPDEV pdev = reinterpret_cast<DHPDEV>(bad.pdev.get());
        SURFOBJ so{};
        so.dhpdev = pdev;
        so.iType = STYPE_DEVICE;
        RECTL rect{0, 0, 10, 10};
        PATHOBJ path{};
        LINEATTRS line{};
        // DrvResetPDEV takes two records. Pairing the bad one with this valid one, in both
        // positions, proves that the old and the new handle are each checked.
        BadRecord good(PDEV_MAGIC, PDEV_MAGIC);
        // Exports without a return value have a lambda that returns true, so for them the last
        // error is the real evidence. With setsError false the seeded value must survive the call.
        struct Call {
            const char *name;
            std::function<bool()> refused;
            bool setsError;
        } calls[] = {
            {"DrvCompletePDEV", [&] { DrvCompletePDEV(pdev, kEngineDevice()); return true; }, true},
            {"DrvResetPDEV old", [&] { return !DrvResetPDEV(pdev, reinterpret_cast<DHPDEV>(good.pdev.get())); }, true},
            {"DrvResetPDEV new", [&] { return !DrvResetPDEV(reinterpret_cast<DHPDEV>(good.pdev.get()), pdev); }, true},
            {"DrvEnableSurface", [&] { return DrvEnableSurface(pdev) == nullptr; }, true},
            {"DrvDisableSurface", [&] { DrvDisableSurface(pdev); return true; }, false},
            {"DrvDisablePDEV", [&] { DrvDisablePDEV(pdev); return true; }, true},
            {"DrvStartDoc", [&] { return !DrvStartDoc(&so, nullptr, 1); }, true},
            {"DrvStartPage", [&] { return !DrvStartPage(&so); }, true},
            {"DrvSendPage", [&] { return !DrvSendPage(&so); }, true},
            {"DrvEndDoc", [&] { return !DrvEndDoc(&so, 0); }, true},
            {"DrvBitBlt", [&] { return !DrvBitBlt(&so, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr,
                                                  nullptr, nullptr, 0xCCCC); }, true},
            {"DrvTextOut", [&] { return !DrvTextOut(&so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr, 0); }, true},
            {"DrvStrokePath", [&] { return !DrvStrokePath(&so, &path, nullptr, nullptr, nullptr, nullptr, &line, 0); },
             true},
            {"DrvFillPath", [&] { return !DrvFillPath(&so, &path, nullptr, nullptr, nullptr, 0, 0); }, true},
        };
        for (const auto &c : calls) {
            SetLastError(0xdeadbeef);
            EXPECT_TRUE(c.refused()) << c.name;
            EXPECT_EQ(GetLastError(), c.setsError ? static_cast<DWORD>(ERROR_INVALID_PARAMETER) : 0xdeadbeefu) << c.name;
        }
        // DrvCompletePDEV was given a non-null engine handle above, so a write made before the
        // record check would show up in this field.
        EXPECT_EQ(bad.pdev->engineDevice, nullptr) << "a refused record is not written";
    }
}

// The configuration file is written before trc_Init so that logging is on by the time the calls
// run. The test then rebuilds the expected log from the table and compares it with the file.
TEST_F(Entry, TraceLinesOfEveryExport)
{
    ASSERT_TRUE(brtest::WriteDriverFile("brenna.cfg", "[DEFAULT]\r\nLog=0x3\r\n"));
    trc_Init();
    DWORD needed = 0;
    // Both words are zero, so calls that receive this record end in a fixed refusal or default
    // answer, which makes their exit lines predictable.
    BadRecord bad(0, 0);
    DHPDEV pdev = reinterpret_cast<DHPDEV>(bad.pdev.get());
    SURFOBJ so{};
    so.dhpdev = pdev;
    // The exit text is spelled out per row because the formats differ: a void export logs just its
    // name, pointer results print as 0x00000000, and counts and flags print in decimal, such as -1
    // for DrvQueryFontData. DrvDisableDriver stands last because it takes down the driver the
    // fixture enabled.
    struct Call {
        const char *name;
        std::function<void()> call;
        const char *exit;  // the exit line after "OUT>>"
    } calls[] = {
        {"DrvEnableDriver", [] { DrvEnableDriver(1, 0, nullptr); }, "DrvEnableDriver RetValue = 0"},
        {"DrvQueryDriverInfo", [&] { DrvQueryDriverInfo(7, nullptr, 0, &needed); }, "DrvQueryDriverInfo RetValue = 0"},
        {"DrvEnablePDEV", [] { DrvEnablePDEV(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr,
                                             nullptr); }, "DrvEnablePDEV RetValue = 0x00000000"},
        {"DrvResetPDEV", [&] { DrvResetPDEV(pdev, pdev); }, "DrvResetPDEV RetValue = 0"},
        {"DrvCompletePDEV", [&] { DrvCompletePDEV(pdev, nullptr); }, "DrvCompletePDEV"},
        {"DrvDisablePDEV", [&] { DrvDisablePDEV(pdev); }, "DrvDisablePDEV"},
        {"DrvEnableSurface", [&] { DrvEnableSurface(pdev); }, "DrvEnableSurface RetValue = 0x00000000"},
        {"DrvDisableSurface", [&] { DrvDisableSurface(pdev); }, "DrvDisableSurface"},
        {"DrvBitBlt", [] { DrvBitBlt(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, 0); }, "DrvBitBlt RetValue = 0"},
        {"DrvStretchBlt", [] { DrvStretchBlt(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, 0); }, "DrvStretchBlt RetValue = 0"},
        {"DrvCopyBits", [] { DrvCopyBits(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
         "DrvCopyBits RetValue = 0"},
        {"DrvTextOut", [&] { DrvTextOut(&so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        0); }, "DrvTextOut RetValue = 0"},
        {"DrvQueryFont", [&] { DrvQueryFont(pdev, 0, 1, nullptr); }, "DrvQueryFont RetValue = 0x00000000"},
        {"DrvQueryFontTree", [&] { DrvQueryFontTree(pdev, 0, 1, 1, nullptr); },
         "DrvQueryFontTree RetValue = 0x00000000"},
        {"DrvQueryFontData", [&] { DrvQueryFontData(pdev, nullptr, 1, 0, nullptr, nullptr, 0); },
         "DrvQueryFontData RetValue = -1"},
        {"DrvQueryAdvanceWidths", [&] { DrvQueryAdvanceWidths(pdev, nullptr, 1, nullptr, nullptr, 0); },
         "DrvQueryAdvanceWidths RetValue = 0"},
        {"DrvSendPage", [&] { DrvSendPage(&so); }, "DrvSendPage RetValue = 0"},
        {"DrvStrokePath", [] { DrvStrokePath(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0); },
         "DrvStrokePath RetValue = 0"},
        {"DrvFillPath", [] { DrvFillPath(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0); },
         "DrvFillPath RetValue = 0"},
        {"DrvStrokeAndFillPath", [] { DrvStrokeAndFillPath(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr, 0, 0); },
         "DrvStrokeAndFillPath RetValue = 0"},
        {"DrvRealizeBrush", [] { DrvRealizeBrush(nullptr, nullptr, nullptr, nullptr, nullptr, 0); },
         "DrvRealizeBrush RetValue = 0"},
        {"DrvStartPage", [&] { DrvStartPage(&so); }, "DrvStartPage RetValue = 0"},
        {"DrvStartDoc", [&] { DrvStartDoc(&so, nullptr, 1); }, "DrvStartDoc RetValue = 0"},
        {"DrvEscape", [&] { DrvEscape(&so, 1, 0, nullptr, 0, nullptr); }, "DrvEscape RetValue = 0"},
        {"DrvEndDoc", [&] { DrvEndDoc(&so, 0); }, "DrvEndDoc RetValue = 0"},
        {"DrvGetGlyphMode", [&] { DrvGetGlyphMode(pdev, nullptr); }, "DrvGetGlyphMode RetValue = 1"},
        {"DrvStretchBltROP", [] { DrvStretchBltROP(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, 0, nullptr, 0); },
         "DrvStretchBltROP RetValue = 0"},
        {"DrvDisableDriver", [] { DrvDisableDriver(); }, "DrvDisableDriver"},
    };
    // The expected text grows in call order, one block per call. DrvSendPage, for example, adds
    // "IN <<DrvSendPage", then "OUT>>DrvSendPage RetValue = 0", then an empty line.
    std::string expected;
    for (const auto &c : calls) {
        c.call();
        expected += std::string("IN <<") + c.name + "\nOUT>>" + c.exit + "\n\n";
    }
    // Binary mode keeps the bytes as the driver wrote them, so a stray carriage return would stay
    // in the line and fail the comparison.
    std::ifstream in(Root() + "/drives/c/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt", std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    // Free-form lines of the bodies are not part of the frame.
    std::string lines, line;
    // Empty lines are kept because the separator after a block belongs to the frame. A blank line
    // written by a call's body would therefore count as well.
    while (std::getline(log, line))
        if (line.rfind("IN <<", 0) == 0 || line.rfind("OUT>>", 0) == 0 || line.empty())
            lines += line + "\n";
    EXPECT_EQ(lines, expected);
    // The driver was disabled by the last call; the fixture disables it again harmlessly.
    DRVENABLEDATA data{};
    // Leaves an enabled driver behind for the fixture's teardown.
    DrvEnableDriver(0x20000, sizeof data, &data);
}

// A valid record behind a device surface and a bitmap.
struct Surfaces {
    // The record owns the memory behind both dhpdev handles, so a Surfaces must outlive any
    // SURFOBJ copied from it.
    BadRecord record{PDEV_MAGIC, PDEV_MAGIC};
    SURFOBJ device{}, bitmap{};
    Surfaces()
    {
        device.dhpdev = reinterpret_cast<DHPDEV>(record.pdev.get());
        device.iType = STYPE_DEVICE;
        // The handle serves as a plain number. It differs from the 0x5151 of the erase test, so a
        // report naming the source instead of the destination would be noticed.
        device.hsurf = reinterpret_cast<HSURF>(0x4242);
        bitmap.iType = STYPE_BITMAP;
        // The bitmap carries the same valid record as the device, so the two surfaces differ to
        // the driver by their type and not by the record.
        bitmap.dhpdev = device.dhpdev;
    }
};

// A refused row leaves out one required argument of a call that is otherwise complete. The bitmap
// to bitmap copy is the exception: it has all its arguments and is refused because neither end is
// the device.
TEST_F(Entry, BlitArgumentChecks)
{
    Surfaces s;
    // Calls that pass the checks reach the drawing body, which with output
    // suppressed answers TRUE without drawing (no document is open here).
    s.record.pdev->flags |= PDEV_OUTPUT_SUPPRESSED;
    RECTL rect{1, 2, 30, 40};
    POINTL point{0, 0};
    struct Case {
        const char *what;
        std::function<BOOL()> call;
        BOOL answer;
    } cases[] = {
        {"copy without destination", [&] { return DrvCopyBits(nullptr, &s.bitmap, nullptr, nullptr, &rect, &point); },
         FALSE},
        {"copy without source", [&] { return DrvCopyBits(&s.device, nullptr, nullptr, nullptr, &rect, &point); }, FALSE},
        {"copy without rectangle", [&] { return DrvCopyBits(&s.device, &s.bitmap, nullptr, nullptr, nullptr, &point); },
         FALSE},
        {"copy of a bitmap to a bitmap", [&] { return DrvCopyBits(&s.bitmap, &s.bitmap, nullptr, nullptr, &rect,
                                                                  &point); }, FALSE},
        {"copy of a bitmap to the device", [&] { return DrvCopyBits(&s.device, &s.bitmap, nullptr, nullptr, &rect,
                                                                    &point); }, TRUE},
        {"stretch without source rectangle", [&] { return DrvStretchBlt(&s.device, &s.bitmap, nullptr, nullptr,
                                                                         nullptr, nullptr, nullptr, &rect, nullptr,
                                                                         nullptr, 0); }, FALSE},
        {"stretch", [&] { return DrvStretchBlt(&s.device, &s.bitmap, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               &rect, &rect, nullptr, 0); }, TRUE},
        {"bit-block transfer without rectangle", [&] { return DrvBitBlt(&s.device, nullptr, nullptr, nullptr,
                                                                        nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                        nullptr, 0xF0F0); }, FALSE},
        {"bit-block transfer", [&] { return DrvBitBlt(&s.device, nullptr, nullptr, nullptr, nullptr, &rect, nullptr,
                                                      nullptr, nullptr, nullptr, 0xF0F0); }, TRUE},
        {"stretch with ROP without source rectangle", [&] { return DrvStretchBltROP(&s.device, &s.bitmap, nullptr,
                                                                                    nullptr, nullptr, nullptr, nullptr,
                                                                                    &rect, nullptr, nullptr, 0,
                                                                                    nullptr, 0xCCCC); }, FALSE},
        {"stretch with ROP without destination", [&] { return DrvStretchBltROP(nullptr, &s.bitmap, nullptr, nullptr,
                                                                               nullptr, nullptr, nullptr, &rect, &rect,
                                                                               nullptr, 0, nullptr, 0xCCCC); }, FALSE},
    };
    for (const auto &c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(c.call(), c.answer) << c.what;
        // The last error is compared for refused rows alone. What an accepted call leaves there is
        // not part of this test.
        if (!c.answer) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
        }
    }
    EXPECT_TRUE(plt_TakeSurfaceErases().empty()) << "only a device source is erased";
}

// With the device as source and a bitmap as destination, the copy succeeds by filling the
// destination rectangle with white. The output suppressed flag is not set, so this path does not
// depend on it.
TEST_F(Entry, CopyFromADeviceSurfaceErasesTheDestinationToWhite)
{
    Surfaces s;
    // The copy keeps the bitmap type and the record, and then gets a handle of its own that the
    // erase report can be matched against.
    SURFOBJ target = s.bitmap;
    target.hsurf = reinterpret_cast<HSURF>(0x5151);
    RECTL rect{5, 6, 70, 80};
    POINTL point{0, 0};
    // Taking the list also empties it, so erases left by earlier calls cannot add to the count
    // checked below.
    plt_TakeSurfaceErases();
    EXPECT_TRUE(DrvCopyBits(&target, &s.device, nullptr, nullptr, &rect, &point));
    auto erases = plt_TakeSurfaceErases();
    // An ASSERT, because the lines below read element 0 and an empty list would make that invalid.
    ASSERT_EQ(erases.size(), 1u);
    // The erase must name the destination, 0x5151, and not the device surface the call copied
    // from.
    EXPECT_EQ(erases[0].surface, reinterpret_cast<ULONG_PTR>(target.hsurf));
    EXPECT_EQ(erases[0].rect.left, 5);
    EXPECT_EQ(erases[0].rect.bottom, 80);
    EXPECT_EQ(erases[0].color, 0xFFFFFFFFu);
}

// Whether a stroke needs a transform depends on its line attributes: a geometric line without an
// XFORMOBJ is refused, while a cosmetic one passes. The combined stroke and fill call follows the
// same rule for geometric lines.
TEST_F(Entry, PathArgumentChecks)
{
    Surfaces s;
    // Calls that pass the checks reach the drawing body, which with output
    // suppressed answers TRUE without drawing (no document is open here).
    s.record.pdev->flags |= PDEV_OUTPUT_SUPPRESSED;
    PATHOBJ path{};
    XFORMOBJ xform{};
    // Zeroed attributes describe a cosmetic line, since the LA_GEOMETRIC bit is clear. Setting
    // that bit is the one difference between the two.
    LINEATTRS cosmetic{}, geometric{};
    geometric.fl = LA_GEOMETRIC;
    struct Case {
        const char *what;
        std::function<BOOL()> call;
        BOOL answer;
    } cases[] = {
        {"stroke without path", [&] { return DrvStrokePath(&s.device, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                           &cosmetic, 0); }, FALSE},
        {"stroke without line attributes", [&] { return DrvStrokePath(&s.device, &path, nullptr, nullptr, nullptr,
                                                                      nullptr, nullptr, 0); }, FALSE},
        {"geometric stroke without transform", [&] { return DrvStrokePath(&s.device, &path, nullptr, nullptr,
                                                                          nullptr, nullptr, &geometric, 0); }, FALSE},
        {"geometric stroke with transform", [&] { return DrvStrokePath(&s.device, &path, nullptr, &xform, nullptr,
                                                                       nullptr, &geometric, 0); }, TRUE},
        {"cosmetic stroke without transform", [&] { return DrvStrokePath(&s.device, &path, nullptr, nullptr, nullptr,
                                                                         nullptr, &cosmetic, 0); }, TRUE},
        {"fill without surface", [&] { return DrvFillPath(nullptr, &path, nullptr, nullptr, nullptr, 0, 0); }, FALSE},
        {"fill", [&] { return DrvFillPath(&s.device, &path, nullptr, nullptr, nullptr, 0, 0); }, TRUE},
        {"stroke and fill geometric without transform", [&] { return DrvStrokeAndFillPath(
                                                                  &s.device, &path, nullptr, nullptr, nullptr,
                                                                  &geometric, nullptr, nullptr, 0, 0); }, FALSE},
        {"stroke and fill", [&] { return DrvStrokeAndFillPath(&s.device, &path, nullptr, &xform, nullptr, &geometric,
                                                              nullptr, nullptr, 0, 0); }, TRUE},
    };
    for (const auto &c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(c.call(), c.answer) << c.what;
        if (!c.answer) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
        }
    }
}

// The same blit, fill and cosmetic stroke shapes succeed in the argument tests above when output
// is suppressed. Here the record is valid as well, so the failed-job flag is what turns them to
// FALSE.
TEST_F(Entry, DrawingFailsOnceTheJobHasFailed)
{
    Surfaces s;
    s.record.pdev->flags |= PDEV_JOB_FAILED;
    RECTL rect{0, 0, 1, 1};
    PATHOBJ path{};
    LINEATTRS line{};
    EXPECT_FALSE(DrvBitBlt(&s.device, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr,
                           0xCCCC));
    EXPECT_FALSE(DrvFillPath(&s.device, &path, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(DrvStrokePath(&s.device, &path, nullptr, nullptr, nullptr, nullptr, &line, 0));
    EXPECT_FALSE(DrvTextOut(&s.device, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
}

// The record is valid, so these answers do not come from the record check. Each kind of call has
// its own way to refuse: -1 for the escape and the font data, null for the font pointers, FALSE
// for the brush and the widths.
TEST_F(Entry, FontBrushAndEscapeCallsRefuseForNow)
{
    Surfaces s;
    DHPDEV pdev = s.device.dhpdev;
    EXPECT_EQ(DrvEscape(&s.device, 4209, 0, nullptr, 0, nullptr), 0xFFFFFFFFu) << "an application escape without input";
    EXPECT_FALSE(DrvRealizeBrush(nullptr, &s.device, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(DrvQueryFont(pdev, 0, 1, nullptr), nullptr);
    EXPECT_EQ(DrvQueryFontTree(pdev, 0, 1, 1, nullptr), nullptr);
    EXPECT_EQ(DrvQueryFontData(pdev, nullptr, 1, 0, nullptr, nullptr, 0), -1);
    EXPECT_FALSE(DrvQueryAdvanceWidths(pdev, nullptr, 1, nullptr, nullptr, 0));
    // The glyph mode call does not refuse. FO_GLYPHBITS is 1, the same value the trace test
    // expects for a bad record.
    EXPECT_EQ(DrvGetGlyphMode(pdev, nullptr), static_cast<ULONG>(FO_GLYPHBITS));
}

// The glyph set takes one heap block that lives from enable to disable, so the test follows it by
// counting live blocks.
TEST_F(Entry, TheDefaultGlyphSetIsMadeByEnableDriverAndFreedByDisable)
{
    EXPECT_NE(gdv_DefaultGlyphSet(), nullptr);
    // The baseline is taken while the driver is enabled and thus includes the glyph set. With the
    // driver down, the count has to be exactly one lower.
    size_t heap = plt_LiveBlocks(PLT_MEM_HEAP);
    DrvDisableDriver();
    EXPECT_EQ(gdv_DefaultGlyphSet(), nullptr);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_HEAP), heap - 1);
    // Without memory for the glyph set the driver does not start and keeps nothing.
    plt_FailAllocation(PLT_MEM_HEAP, 1);
    DRVENABLEDATA data{};
    EXPECT_FALSE(DrvEnableDriver(0x20000, sizeof data, &data));
    // Still one below the baseline: the failed enable left no block behind.
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_HEAP), heap - 1);
    // The injected failure is not disarmed first, so this success shows that it struck a single
    // allocation. It also leaves the driver enabled for the fixture's teardown.
    EXPECT_TRUE(DrvEnableDriver(0x20000, sizeof data, &data));
}

} // namespace
