// Shared by the graphics module's tests: a fresh system root with the three
// sample printers installed, and the device-record helpers.
#pragma once

#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include "driver_install.h"
#include "plt/gdi.h"
#include "plt/gdihost.h"
#include "plt/memory.h"
#include "plt/paths.h"
#include "plt/spooler.h"
#include "root_fixture.h"
#include "utf16.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace gdvtest {

// The page-description library's call log at a Windows path, from byte offset
// from on (empty when there is none).
inline std::string LibraryLog(const char16_t *path, size_t from = 0)
{
    std::string host;
    plt_MapPath(path, host, true);
    std::ifstream in(host, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// The log's length in bytes: a mark from which LibraryLog reads what came later.
inline size_t LibraryLogSize(const char16_t *path)
{
    std::string host;
    plt_MapPath(path, host, true);
    std::ifstream in(host, std::ios::binary | std::ios::ate);
    return in ? static_cast<size_t>(in.tellg()) : 0;
}
// The log's lines from byte offset from on, each as written.
inline std::vector<std::string> LibraryLogLines(const char16_t *path, size_t from = 0)
{
    std::vector<std::string> out;
    std::istringstream in(LibraryLog(path, from));
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}
// The logged calls from byte offset from on: the lines without the library's
// notes (lines starting with '#') and empty lines.
inline std::vector<std::string> LibraryCalls(const char16_t *path, size_t from = 0)
{
    std::vector<std::string> out;
    for (std::string &line : LibraryLogLines(path, from))
        if (!line.empty() && line[0] != '#')
            out.push_back(std::move(line));
    return out;
}

// The sample printers: monochrome (KRDL), colour with a linked file, fax.
inline const char16_t kMono[] = u"brenna Mono";
inline const char16_t kColour[] = u"brenna Colour";
inline const char16_t kFax[] = u"brenna Fax";

struct SamplePrinter {
    const char16_t *name;
    const char *model;
};
inline const SamplePrinter kSamplePrinters[] = {
    {kMono, "brk2040"},
    {kColour, "brc5150"},
    {kFax, "brf300"},
};

// What a test must leave behind: nothing more than it found.
struct Live {
    size_t global, heap, palettes, surfaces, printers;
    static Live Now()
    {
        return Live{plt_LiveBlocks(PLT_MEM_GLOBAL), plt_LiveBlocks(PLT_MEM_HEAP), plt_GdiObjectCount(PLT_GDI_PALETTE),
                    plt_GdiObjectCount(PLT_GDI_SURFACE), plt_OpenPrinterCount()};
    }
    bool operator==(const Live &o) const
    {
        return global == o.global && heap == o.heap && palettes == o.palettes && surfaces == o.surfaces &&
               printers == o.printers;
    }
};

inline std::ostream &operator<<(std::ostream &out, const Live &l)
{
    return out << "{global " << l.global << ", heap " << l.heap << ", palettes " << l.palettes << ", surfaces "
               << l.surfaces << ", printers " << l.printers << "}";
}

class SampleFixture : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        // The graphics module's tests send the user-interface module's escapes
        // themselves: its document events stay off.
        plt_GdiHostEnableEvents(false);
        for (const auto &p : kSamplePrinters)
            ASSERT_TRUE(brtest::AddSamplePrinter(p.name, p.model)) << p.model;
        plt_GdiHostClearLog();
    }
    void TearDown() override
    {
        plt_GdiHostEnableEvents(true);
        RootFixture::TearDown();
    }
};

} // namespace gdvtest

#include "ddd_session.h"
#include "dmv.h"
#include "gdv.h"
#include "itm.h"
#include "itm_behav.h"
#include "job/job.h"
#include "trc.h"

#include <cstring>
#include <memory>

extern "C" {
BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG cj, DRVENABLEDATA *data);
VOID APIENTRY DrvDisableDriver();
BOOL APIENTRY DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD cb, PDWORD needed);
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *devmode, LPWSTR logAddress, ULONG patternCount, HSURF *patterns,
                              ULONG capsBytes, ULONG *caps, ULONG devInfoBytes, DEVINFO *devInfo, HDEV hdev,
                              LPWSTR deviceName, HANDLE printer);
BOOL APIENTRY DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
VOID APIENTRY DrvCompletePDEV(DHPDEV pdev, HDEV hdev);
VOID APIENTRY DrvDisablePDEV(DHPDEV pdev);
HSURF APIENTRY DrvEnableSurface(DHPDEV pdev);
VOID APIENTRY DrvDisableSurface(DHPDEV pdev);
BOOL APIENTRY DrvBitBlt(SURFOBJ *, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, RECTL *, POINTL *, POINTL *,
                        BRUSHOBJ *, POINTL *, ROP4);
BOOL APIENTRY DrvStretchBlt(SURFOBJ *, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, COLORADJUSTMENT *, POINTL *,
                            RECTL *, RECTL *, POINTL *, ULONG);
BOOL APIENTRY DrvCopyBits(SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, RECTL *, POINTL *);
BOOL APIENTRY DrvTextOut(SURFOBJ *, STROBJ *, FONTOBJ *, CLIPOBJ *, RECTL *, RECTL *, BRUSHOBJ *, BRUSHOBJ *,
                         POINTL *, MIX);
PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR *);
PVOID APIENTRY DrvQueryFontTree(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR *);
LONG APIENTRY DrvQueryFontData(DHPDEV, FONTOBJ *, ULONG, HGLYPH, GLYPHDATA *, PVOID, ULONG);
BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV, FONTOBJ *, ULONG, HGLYPH *, PVOID, ULONG);
BOOL APIENTRY DrvSendPage(SURFOBJ *);
BOOL APIENTRY DrvStrokePath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, XFORMOBJ *, BRUSHOBJ *, POINTL *, LINEATTRS *, MIX);
BOOL APIENTRY DrvFillPath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, BRUSHOBJ *, POINTL *, MIX, FLONG);
BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, XFORMOBJ *, BRUSHOBJ *, LINEATTRS *, BRUSHOBJ *,
                                   POINTL *, MIX, FLONG);
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ *, SURFOBJ *, SURFOBJ *, SURFOBJ *, XLATEOBJ *, ULONG);
BOOL APIENTRY DrvStartPage(SURFOBJ *);
BOOL APIENTRY DrvStartDoc(SURFOBJ *, LPWSTR, DWORD);
ULONG APIENTRY DrvEscape(SURFOBJ *, ULONG, ULONG, PVOID, ULONG, PVOID);
BOOL APIENTRY DrvEndDoc(SURFOBJ *, FLONG);
ULONG APIENTRY DrvGetGlyphMode(DHPDEV, FONTOBJ *);
BOOL APIENTRY DrvStretchBltROP(SURFOBJ *, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, COLORADJUSTMENT *, POINTL *,
                               RECTL *, RECTL *, POINTL *, ULONG, BRUSHOBJ *, DWORD);
}

namespace gdvtest {

// Writes a setting of the device record as its own type.
inline void SetItem(Pdev *pdev, WORD item, ULONGLONG value)
{
    const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
    ASSERT_NE(entry, nullptr) << item;
    ValueSlot slot{};
    slot.raw = value;
    ASSERT_TRUE(itm_SetItemValue(item, &pdev->settings, pdev->deviceSettings, -1, entry->type, &slot)) << item;
}

// A record that no entry point should take: its head or tail word is wrong.
struct BadRecord {
    std::unique_ptr<Pdev> pdev = std::make_unique<Pdev>();
    BadRecord(DWORD head, DWORD tail)
    {
        std::memset(pdev.get(), 0, sizeof(Pdev));
        pdev->headMagic = head;
        pdev->tailMagic = tail;
    }
};

// The graphics module's code linked into the test, with its module paths
// recorded as at attach and the driver enabled as GDI enables it.
class DriverFixture : public SampleFixture {
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        trc_ResetState();
        trc_SetLogFileName(TRC_GRAPHICS_LOG_FILE);
        std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennagr.dll";
        itm_InitModulePaths(kFakeModule(), module.c_str());
        DRVENABLEDATA data{};
        ASSERT_TRUE(DrvEnableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof data, &data));
        job_ClearSeamCalls();
    }
    void TearDown() override
    {
        for (HANDLE h : printers_)
            ClosePrinter(h);
        DrvDisableDriver();
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        itm_ReleaseModule();
        trc_ResetState();
        plt_FailGdiObject(PLT_GDI_SURFACE, 0);
        plt_FailGdiObject(PLT_GDI_PALETTE, 0);
        SampleFixture::TearDown();
    }
    static HMODULE kFakeModule() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e470000)); }

    // An open handle on a sample printer, closed at the end of the test.
    HANDLE Printer(const char16_t *name = kMono)
    {
        HANDLE h = nullptr;
        std::u16string n = name;
        EXPECT_TRUE(OpenPrinterW(n.data(), &h, nullptr));
        printers_.push_back(h);
        return h;
    }

    // DrvEnablePDEV as GDI calls it; the buffers are kept for the test to read.
    DHPDEV Enable(DEVMODEW *devmode, HANDLE printer, const char16_t *name = kMono)
    {
        std::memset(&gdi_, 0, sizeof gdi_);
        std::memset(&dev_, 0, sizeof dev_);
        std::u16string n = name;
        HSURF patterns[6];
        std::memset(patterns, 0xAB, sizeof patterns);
        DHPDEV pdev = DrvEnablePDEV(devmode, nullptr, 6, patterns, sizeof gdi_, reinterpret_cast<ULONG *>(&gdi_),
                                    sizeof dev_, &dev_, kEngineDevice(), n.data(), printer);
        if (pdev) {
            for (HSURF p : patterns)
                EXPECT_EQ(p, nullptr);
        }
        return pdev;
    }
    static HDEV kEngineDevice() { return reinterpret_cast<HDEV>(static_cast<uintptr_t>(0x5e0000)); }

    // A DEVMODE of the driver's layout built from the printer's settings, with
    // items changed as given (item, value) before it is handed over.
    std::vector<BYTE> OwnDevmode(HANDLE printer, std::vector<std::pair<WORD, ULONGLONG>> changes = {},
                                 size_t extraBytes = 0);

    GDIINFO gdi_{};
    DEVINFO dev_{};
    std::vector<HANDLE> printers_;
};

} // namespace gdvtest

namespace gdvtest {

inline std::vector<BYTE> DriverFixture::OwnDevmode(HANDLE printer, std::vector<std::pair<WORD, ULONGLONG>> changes,
                                                   size_t extraBytes)
{
    std::vector<BYTE> bytes(DRIVER_DEVMODE_SIZE + extraBytes);
    auto doc = std::make_unique<DocumentSettings>();
    auto dev = std::make_unique<DeviceSettings>();
    std::memset(doc.get(), 0, sizeof *doc);
    std::memset(dev.get(), 0, sizeof *dev);
    itm_LoadSettingsLibrary(kFakeModule());
    ModelSession *session = ddd_OpenSession(printer);
    EXPECT_NE(session, nullptr);
    if (session) {
        dmv_LoadDeviceSettings(printer, dev.get(), session);
        DWORD size = DRIVER_DEVMODE_SIZE;
        INT converted = 0;
        PRINTER_INFO_2W *info = dmv_GetPrinterInfoWithSettings(printer, session, doc.get(), &size, &converted);
        if (info)
            GlobalFree(info);
        if (!converted) {
            EXPECT_TRUE(itm_BuildDefaultSettings(session, doc.get(), nullptr, u"test"));
        }
        ddd_CloseSession(session);
    }
    for (const auto &c : changes) {
        const ItemMapEntry *entry = itm_FindEntry(c.first, nullptr);
        EXPECT_NE(entry, nullptr) << c.first;
        if (!entry)
            continue;
        ValueSlot slot{};
        slot.raw = c.second;
        EXPECT_TRUE(itm_SetItemValue(c.first, doc.get(), dev.get(), -1, entry->type, &slot)) << c.first;
    }
    itm_UnloadSettingsLibrary();
    std::memcpy(bytes.data(), &doc->devmode, DRIVER_DEVMODE_SIZE);
    return bytes;
}

} // namespace gdvtest
