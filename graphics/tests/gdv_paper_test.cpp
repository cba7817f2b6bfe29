// Papers, units and device information: the paper path from form, custom size
// or paper code, the landscape turn, and GDIINFO and DEVINFO at the
// resolutions, colour modes and settings that change them.
#include "gdv_testing.h"
#include "utl_graphics.h"

#include <gtest/gtest.h>

using namespace gdvtest;

namespace {

// Each test builds a DEVMODE, enables a device from it through With, then compares the device's
// page and output frames, and the gdi_ and dev_ records, with sizes worked out by hand. A test
// that enables several devices disables each before building the next.
class Paper : public DriverFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, since Printer comes from the fixture and printer_ is the
        // handle With falls back on.
        DriverFixture::SetUp();
        printer_ = Printer();
    }
    // A record of a DEVMODE with the changes; null on failure.
    DHPDEV With(std::vector<std::pair<WORD, ULONGLONG>> changes, const std::u16string &form = u"",
                HANDLE printer = nullptr, const char16_t *name = kMono)
    {
        // A caller that passes another printer must pass its matching name too, as the colour
        // cases do; the defaults pair printer_ with kMono.
        HANDLE h = printer ? printer : printer_;
        // The scale goes in front so that a change given by the caller comes after it and
        // prevails. The scale test relies on this: its list becomes 100 first, then 50, and it
        // expects the results of 50.
        changes.insert(changes.begin(), {ITEM_DM_SCALE, 100});
        devmode_ = OwnDevmode(h, changes);
        // An empty form leaves the name in the DEVMODE as OwnDevmode made it.
        if (!form.empty()) {
            auto *dm = reinterpret_cast<DEVMODEW *>(devmode_.data());
            // Clearing the whole field supplies the terminator, because the copy below takes only
            // the characters of the name. The form must therefore be shorter than the field's 32
            // characters.
            std::memset(dm->dmFormName, 0, sizeof dm->dmFormName);
            std::memcpy(dm->dmFormName, form.data(), form.size() * 2);
        }
        return Enable(reinterpret_cast<DEVMODEW *>(devmode_.data()), h, name);
    }
    // The handle the driver returns is the address of its Pdev, so a cast is enough to reach the
    // frames and the palette. The pointer is good only until DrvDisablePDEV.
    Pdev *P(DHPDEV h) { return reinterpret_cast<Pdev *>(h); }
    HANDLE printer_ = nullptr;
    // Holds the bytes of the latest DEVMODE beyond the return of With; the next call replaces
    // them.
    std::vector<BYTE> devmode_;
};

// Expected sizes go through the driver's own conversion, so the paper tests check which size was
// chosen, while the conversion itself is pinned by the Units tests.
INT Units(INT tenths)
{
    return gdv_TenthsToUnits(tenths);
}

TEST(Units, ConversionsTruncateTowardZero)
{
    // One inch is 25400 microns, 254 tenths of a millimetre or 18432 units, so whole inches
    // convert exactly both ways.
    EXPECT_EQ(gdv_MicronsToUnits(25400), 18432);
    EXPECT_EQ(gdv_UnitsToMicrons(18432), 25400);
    EXPECT_EQ(gdv_UnitsToPixels(18432, 600), 600);
    // One unit short of an inch is 18431 * 600 / 18432 = 599.97 pixels, and the fraction is
    // dropped.
    EXPECT_EQ(gdv_UnitsToPixels(18431, 600), 599);
    EXPECT_EQ(gdv_TenthsToUnits(254), 18432);
    EXPECT_EQ(gdv_UnitsToTenths(18432), 254);
    EXPECT_EQ(gdv_FormToTenths(210000), 2100);
    // Form sizes are in thousandths of a millimetre and go to the nearest tenth, unlike the
    // conversions above: 210049 stays at 2100, while 210050, exactly half way, goes up to 2101.
    EXPECT_EQ(gdv_FormToTenths(210049), 2100);
    EXPECT_EQ(gdv_FormToTenths(210050), 2101);
}

TEST(Units, HalftonePatternSizeByResolution)
{
    struct Case {
        // Each step is tested at the first resolution that takes the new size and at the one just
        // below it, so 179 still gives 3 and 180 gives 5. Past 2400 the size stays at 15.
        ULONG dpi, size;
    } cases[] = {{150, 3}, {179, 3}, {180, 5}, {399, 5}, {400, 7}, {600, 7}, {899, 7}, {900, 9},
                 {1199, 9}, {1200, 11}, {1799, 11}, {1800, 13}, {2399, 13}, {2400, 15}, {4800, 15}};
    for (const auto &c : cases)
        EXPECT_EQ(gdv_HalftonePatternSize(c.dpi), c.size) << c.dpi;
}

TEST(Units, LandscapeTurnOfAPortraitFrame)
{
    PaperFrame f{};
    f.left = 100;
    f.top = 200;
    f.right = 900;
    f.bottom = 1800;
    f.width = 1000;
    f.height = 2000;
    // The turn exchanges the axes in place: left with top, right with bottom, width with height.
    // Opposite margins are equal here, 100 at the sides and 200 at top and bottom, so the turned
    // edges come out the same whichever way the page is turned.
    gdv_TurnLandscape(&f);
    EXPECT_EQ(f.left, 200u);
    EXPECT_EQ(f.top, 100u);
    EXPECT_EQ(f.right, 1800u);
    EXPECT_EQ(f.bottom, 900u);
    EXPECT_EQ(f.width, 2000u);
    EXPECT_EQ(f.height, 1000u);
    EXPECT_EQ(f.landscape, 1u);
}

TEST_F(Paper, PagePaperFromFormCustomSizeOrPaperCode)
{
    const ULONGLONG size = DM_PAPERWIDTH | DM_PAPERLENGTH;
    struct Case {
        const char *what;
        ULONGLONG fields;
        const char16_t *form;
        WORD code, width, length;
        const char16_t *name;  // the page frame's name
        INT paperWidth, paperHeight;  // tenths of a millimetre
        // The rows show the order of choice. A known form wins over the paper code, so A4 is taken
        // although the code is 1; an unknown form leaves the choice to the code. A custom size of
        // 2108 by 2962 is 0.8 mm off A4 on both sides and becomes exactly 2100 by 2970, while one
        // that matches no paper keeps its own size, with an empty name and no model paper.
        WORD modelPaper;       // id of the frame's model paper, 0 for none
    } cases[] = {
        {"a form the spooler knows", DM_FORMNAME, u"A4", 1, 0, 0, u"A4", 2100, 2970, 9},
        {"an unknown form falls to the paper code", DM_FORMNAME | DM_PAPERSIZE, u"No such form", 5, 0, 0, u"Legal",
         2159, 3556, 5},
        {"a custom size of a fixed paper", size, nullptr, 256, 2100, 2970, u"A4", 2100, 2970, 9},
        {"a custom size within 1 mm", size, nullptr, 256, 2108, 2962, u"A4", 2100, 2970, 9},
        {"a custom size turned the other way is no A4", size, nullptr, 256, 2970, 2100, u"", 2970, 2100, 0},
        {"a custom size of no paper", size, nullptr, 256, 1000, 1500, u"", 1000, 1500, 0},
        {"a paper code", DM_PAPERSIZE, nullptr, 11, 0, 0, u"A5", 1480, 2100, 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DHPDEV pdev = With({{ITEM_DM_FIELDS, c.fields},
                            {ITEM_DM_PAPER_SIZE, c.code},
                            {ITEM_DM_PAPER_WIDTH, c.width},
                            {ITEM_DM_PAPER_LENGTH, c.length}},
                           c.form ? c.form : u"");
        ASSERT_NE(pdev, nullptr) << GetLastError();
        const PaperFrame &page = P(pdev)->pagePaper;
        EXPECT_EQ(brtest::U8(page.name), brtest::U8(c.name));
        EXPECT_EQ(static_cast<INT>(page.width), Units(c.paperWidth));
        EXPECT_EQ(static_cast<INT>(page.height), Units(c.paperHeight));
        EXPECT_EQ(page.modelPaper ? page.modelPaper->head.id : 0, c.modelPaper);
        EXPECT_EQ(page.landscape, 0u);
        if (c.modelPaper) {
            EXPECT_EQ(static_cast<INT>(page.left), Units(42));
            // The right edge is converted from the difference in tenths, not found by subtracting
            // converted values, because truncation makes these differ. For A4, Units(2058) is
            // 149342, but Units(2100) - Units(42) is 152390 - 3047 = 149343.
            EXPECT_EQ(static_cast<INT>(page.right), Units(c.paperWidth - 42));
        }
        DrvDisablePDEV(pdev);
    }
}

// A size that matches no paper still gets margins of 4.2 mm. The physical offset is worked out
// from the frame in units, so it loses a little to truncation: the width of 1000 tenths comes back
// as 999 and the printable width as 916, half the difference is 41, and 41 * 600 / 254 gives 96
// pixels, where 42 tenths would give 99.
TEST_F(Paper, CustomSizesTakeTheMarginsOfTheCustomPaper)
{
    DHPDEV pdev = With({{ITEM_DM_FIELDS, DM_PAPERWIDTH | DM_PAPERLENGTH},
                        {ITEM_DM_PAPER_WIDTH, 1000},
                        {ITEM_DM_PAPER_LENGTH, 1500}});
    ASSERT_NE(pdev, nullptr);
    const PaperFrame &page = P(pdev)->pagePaper;
    EXPECT_EQ(static_cast<INT>(page.left), Units(42));
    EXPECT_EQ(static_cast<INT>(page.top), Units(42));
    EXPECT_EQ(static_cast<INT>(page.right), Units(1000 - 42));
    EXPECT_EQ(static_cast<INT>(page.bottom), Units(1500 - 42));
    // Without a model paper the printable area is centred on the paper.
    EXPECT_EQ(gdi_.ptlPhysOffset.x, (gdv_UnitsToTenths(static_cast<INT>(page.width)) - gdv_UnitsToTenths(static_cast<INT>(page.right - page.left))) / 2 * 600 / 254);
    DrvDisablePDEV(pdev);
}

TEST_F(Paper, LandscapeTurnsThePageButNotTheOutputPaper)
{
    DHPDEV pdev = With({{ITEM_DM_FIELDS, DM_PAPERSIZE | DM_ORIENTATION},
                        {ITEM_DM_PAPER_SIZE, 9},
                        {ITEM_DM_ORIENTATION, DMORIENT_LANDSCAPE}});
    ASSERT_NE(pdev, nullptr);
    const PaperFrame &page = P(pdev)->pagePaper;
    // The two frames are separate: orientation turns the page the application draws on, while the
    // output frame keeps the paper upright.
    const PaperFrame &out = P(pdev)->outputPaper;
    EXPECT_EQ(page.landscape, 1u);
    EXPECT_EQ(static_cast<INT>(page.width), Units(2970));
    EXPECT_EQ(static_cast<INT>(page.height), Units(2100));
    EXPECT_EQ(out.landscape, 0u);
    EXPECT_EQ(static_cast<INT>(out.width), Units(2100));
    // GDI is told the size of the turned page: 2970 * 600 / 254 = 7015 pixels across and 4960
    // down.
    EXPECT_EQ(gdi_.szlPhysSize.cx, 2970 * 600 / 254);
    EXPECT_EQ(gdi_.szlPhysSize.cy, 2100 * 600 / 254);
    EXPECT_GT(gdi_.ulHorzRes, gdi_.ulVertRes);
    DrvDisablePDEV(pdev);
}

// With the output setting at 267 the output frame takes the page's A5; with 5 it becomes Legal and
// the page stays A5.
TEST_F(Paper, OutputPaperIsThePagePaperUnlessAnotherIsChosen)
{
    DHPDEV pdev = With({{ITEM_DM_FIELDS, DM_PAPERSIZE}, {ITEM_DM_PAPER_SIZE, 11}, {ITEM_OUTPUT_PAPER, 267}});
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(brtest::U8(P(pdev)->outputPaper.name), "A5");
    EXPECT_EQ(P(pdev)->outputPaper.source, 0u);
    ASSERT_NE(P(pdev)->outputPaper.modelPaper, nullptr);
    // The frames describe the same paper here, yet their model paper pointers must differ, so that
    // releasing one record leaves the other intact.
    EXPECT_NE(P(pdev)->outputPaper.modelPaper, P(pdev)->pagePaper.modelPaper) << "each frame owns its record";
    DrvDisablePDEV(pdev);
    pdev = With({{ITEM_DM_FIELDS, DM_PAPERSIZE}, {ITEM_DM_PAPER_SIZE, 11}, {ITEM_OUTPUT_PAPER, 5}});
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(brtest::U8(P(pdev)->outputPaper.name), "Legal");
    EXPECT_EQ(static_cast<INT>(P(pdev)->outputPaper.height), Units(3556));
    // A separately chosen output paper gets its own margins, measured from its own length of 3556.
    EXPECT_EQ(static_cast<INT>(P(pdev)->outputPaper.bottom), Units(3556 - 42));
    EXPECT_EQ(brtest::U8(P(pdev)->pagePaper.name), "A5");
    DrvDisablePDEV(pdev);
}

TEST_F(Paper, DeviceCapabilitiesByResolutionAndColour)
{
    HANDLE colour = Printer(kColour);
    struct Case {
        const char *what;
        HANDLE printer;
        const char16_t *name;
        SHORT dpi, color;
        BYTE colorMode;
        // The diagonal aspect grows in whole steps from 212 at 150 dpi, so 1200 dpi gives 8 * 212
        // = 1696 and not the 1697 of 1200 times the root of two. The style step is the resolution
        // divided by 25. In the last row the monochrome halftone changes just the output format;
        // bits per pixel and colours stay those of a colour device.
        ULONG aspectXY, denStyle, pattern, bits, colours, format;
    } cases[] = {
        {"150 dpi", printer_, kMono, 150, 1, 0, 212, 6, 3, 1, 2, HT_FORMAT_1BPP},
        {"600 dpi", printer_, kMono, 600, 1, 0, 848, 24, 7, 1, 2, HT_FORMAT_1BPP},
        {"1200 dpi", printer_, kMono, 1200, 1, 0, 1696, 48, 11, 1, 2, HT_FORMAT_1BPP},
        {"colour", colour, kColour, 600, 2, 0, 848, 24, 7, 24, 16, HT_FORMAT_4BPP},
        {"colour in monochrome halftone", colour, kColour, 600, 2, 1, 848, 24, 7, 24, 16, HT_FORMAT_1BPP},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DHPDEV pdev = With({{ITEM_DM_FIELDS, DM_PAPERSIZE},
                            {ITEM_DM_PAPER_SIZE, 9},
                            {ITEM_DM_PRINT_QUALITY, static_cast<ULONGLONG>(c.dpi)},
                            {ITEM_DM_COLOR, static_cast<ULONGLONG>(c.color)},
                            {ITEM_COLOR_MODE, c.colorMode}},
                           u"", c.printer, c.name);
        ASSERT_NE(pdev, nullptr) << GetLastError();
        EXPECT_EQ(gdi_.ulVersion, 0x400u);
        EXPECT_EQ(gdi_.ulTechnology, static_cast<ULONG>(DT_RASPRINTER));
        EXPECT_EQ(gdi_.ulAspectX, static_cast<ULONG>(c.dpi));
        EXPECT_EQ(gdi_.ulAspectXY, c.aspectXY);
        EXPECT_EQ(gdi_.denStyleStep, static_cast<LONG>(c.denStyle));
        EXPECT_EQ(gdi_.ulHTPatternSize, c.pattern);
        EXPECT_EQ(gdi_.cBitsPixel, c.bits);
        EXPECT_EQ(gdi_.ulNumColors, c.colours);
        EXPECT_EQ(gdi_.ulHTOutputFormat, c.format);
        EXPECT_EQ(gdi_.ulLogPixelsX, static_cast<ULONG>(c.dpi));
        EXPECT_EQ(gdi_.flTextCaps, 0x19F7u);
        EXPECT_EQ(gdi_.flHTFlags, static_cast<ULONG>(HT_FLAG_HAS_BLACK_DYE));
        EXPECT_EQ(gdi_.ciDevice.Red.x, 6380);
        EXPECT_EQ(gdi_.ciDevice.MagentaInYellowDye, 10000);
        // A4 with 4.2 mm margins: 201.6 x 288.6 mm printable.
        EXPECT_EQ(gdi_.ulHorzSize, static_cast<ULONG>((2100 - 84) * 10 / 100));
        EXPECT_EQ(gdi_.ulHorzRes, static_cast<ULONG>((2100 - 84) * c.dpi / 254));
        // A4 has a model paper, and its offset is exactly the margin: 42 * 600 / 254 = 99 pixels
        // at 600 dpi.
        EXPECT_EQ(gdi_.ptlPhysOffset.x, 42 * c.dpi / 254);
        EXPECT_EQ(gdi_.szlPhysSize.cy, 2970 * c.dpi / 254);
        // The default font is 10 points high, 83 pixels at 600 dpi. A negative lfHeight asks for
        // character height rather than cell height.
        EXPECT_EQ(dev_.lfDefaultFont.lfHeight, -(10 * c.dpi / 72));
        DrvDisablePDEV(pdev);
    }
}

TEST_F(Paper, ScaleDividesTheSizeInMillimetresAndTheLogicalResolution)
{
    DHPDEV pdev = With({{ITEM_DM_FIELDS, DM_PAPERSIZE}, {ITEM_DM_PAPER_SIZE, 9}, {ITEM_DM_SCALE, 50}});
    ASSERT_NE(pdev, nullptr);
    // Half the scale doubles the reported width, 2016 * 10 / 50 = 403 mm against 201 at full
    // scale, and halves the logical resolution from 600 to 300.
    EXPECT_EQ(gdi_.ulHorzSize, static_cast<ULONG>((2100 - 84) * 10 / 50));
    EXPECT_EQ(gdi_.ulLogPixelsX, 300u);
    DrvDisablePDEV(pdev);
}

TEST_F(Paper, NoMarginsPrintToTheEdges)
{
    DHPDEV pdev = With({{ITEM_DM_FIELDS, DM_PAPERSIZE}, {ITEM_DM_PAPER_SIZE, 9}, {ITEM_EDGE_TO_EDGE, 1}});
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(gdi_.ptlPhysOffset.x, 0);
    EXPECT_EQ(gdi_.ptlPhysOffset.y, 0);
    // Without margins the printable size must equal the physical size in pixels, with no rounding
    // difference between the two.
    EXPECT_EQ(gdi_.ulHorzRes, static_cast<ULONG>(gdi_.szlPhysSize.cx));
    EXPECT_EQ(gdi_.ulVertRes, static_cast<ULONG>(gdi_.szlPhysSize.cy));
    EXPECT_EQ(P(pdev)->pagePaper.left, 0u);
    DrvDisablePDEV(pdev);
}

TEST_F(Paper, DeviceInformationFontsCapsAndPalette)
{
    for (BYTE journal : {0, 1}) {
        // Counted before the device is enabled, since enabling creates the palette; taken afresh
        // in each pass so that one pass cannot hide a leak in the other.
        size_t palettes = plt_GdiObjectCount(PLT_GDI_PALETTE);
        DHPDEV pdev = With({{ITEM_FAX_MODE, journal}});
        ASSERT_NE(pdev, nullptr);
        EXPECT_EQ(dev_.flGraphicsCaps, journal ? 0x11Fu : 0x211Fu);
        EXPECT_EQ(dev_.lfDefaultFont.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(brtest::U8(dev_.lfAnsiVarFont.lfFaceName), "Helvetica");
        EXPECT_EQ(dev_.lfAnsiVarFont.lfPitchAndFamily, 0x22);
        EXPECT_EQ(brtest::U8(dev_.lfAnsiFixFont.lfFaceName), "Courier");
        EXPECT_EQ(dev_.lfAnsiFixFont.lfPitchAndFamily, 0x31);
        EXPECT_EQ(dev_.cFonts, 0u);
        EXPECT_EQ(dev_.iDitherFormat, static_cast<ULONG>(BMF_24BPP));
        // The record hands out the palette the Pdev holds, not a copy, and disabling the device
        // deletes it.
        EXPECT_EQ(dev_.hpalDefault, P(pdev)->palette);
        EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_PALETTE), palettes + 1);
        // A second fill replaces the palette rather than adding one.
        DEVINFO again{};
        EXPECT_TRUE(gdv_FillDevInfo(P(pdev), sizeof again, &again));
        EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_PALETTE), palettes + 1);
        DrvDisablePDEV(pdev);
        EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_PALETTE), palettes);
    }
}

TEST_F(Paper, TheRecordsAreFilledOnlyUpToTheCallersSize)
{
    DHPDEV pdev = With({});
    ASSERT_NE(pdev, nullptr);
    BYTE gdi[400], dev[400];
    // The filler shows which bytes were left alone: any byte past the permitted size must still
    // read 0xEE.
    std::memset(gdi, 0xEE, sizeof gdi);
    std::memset(dev, 0xEE, sizeof dev);
    // A short size is no failure: the call succeeds and writes at most the first 12 bytes, so byte
    // 12 keeps its filler.
    EXPECT_TRUE(gdv_FillGdiInfo(P(pdev), nullptr, 12, gdi));
    EXPECT_EQ(gdi[12], 0xEE);
    EXPECT_EQ(gdi[0], 0x00);  // ulVersion 0x400, low byte
    EXPECT_EQ(gdi[1], 0x04);
    EXPECT_TRUE(gdv_FillGdiInfo(P(pdev), nullptr, sizeof gdi, gdi));
    // The size is an upper limit, not a length to fill. Given 400 bytes, the call must stop at the
    // end of the record and leave byte 320 untouched.
    EXPECT_EQ(gdi[320], 0xEE);
    EXPECT_TRUE(gdv_FillDevInfo(P(pdev), 4, dev));
    EXPECT_EQ(dev[4], 0xEE);
    DrvDisablePDEV(pdev);
}

TEST_F(Paper, AFormNameOfFortyCharactersIsHeldAsItsFirstThirtyOne)
{
    std::u16string name = u"0123456789012345678901234567890123456789", printer = kMono;
    // Adding a form needs administrative access to the printer, so this test opens its own handle.
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(printer.data(), &h, &admin));
    printers_.push_back(h);
    FORM_INFO_1W form{};
    form.pName = name.data();
    form.Size = SIZEL{210000, 297000};
    form.ImageableArea = RECTL{0, 0, 210000, 297000};
    ASSERT_TRUE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
    DWORD needed = 0, count = 0;
    // The first call has no buffer and only asks for the size needed; the second also yields the
    // number of forms.
    EnumFormsW(h, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> all(needed);
    ASSERT_TRUE(EnumFormsW(h, 1, all.data(), needed, &needed, &count));
    FORM_INFO_1W *found = nullptr;
    // Form indexes start at 1, so the count is the index of the last form, where the new one is
    // expected, and count + 1 is past the end.
    ASSERT_EQ(utl_GetFormByIndex(h, static_cast<WORD>(count), &found), UTL_FORM_DONE);
    EXPECT_EQ(brtest::U8(found->pName), brtest::U8(name.substr(0, 31)));
    EXPECT_EQ(found->Size.cx, 210000);
    // The form found is allocated for the caller, who must free it with GlobalFree.
    GlobalFree(found);
    EXPECT_EQ(utl_GetFormByIndex(h, static_cast<WORD>(count + 1), &found), UTL_FORM_NOT_FOUND);
    EXPECT_EQ(utl_BuiltinFormIndex(h, name.c_str()), 0) << "a user form is not built in";
    EXPECT_EQ(utl_BuiltinFormIndex(h, u"A4"), 9);
    SHORT size[6] = {};
    // Lookup still works with the full name of forty characters, although the record found above
    // holds just 31. The size comes back in tenths of a millimetre, with the width in the first
    // element and the height in the last.
    ASSERT_EQ(utl_GetFormSize(h, name.c_str(), 0, size), UTL_FORM_DONE);
    EXPECT_EQ(size[0], 2100);
    EXPECT_EQ(size[5], 2970);
    EXPECT_EQ(utl_GetFormSize(h, nullptr, 0, size), UTL_FORM_BAD_ARGUMENT);
    EXPECT_EQ(utl_GetFormByName(h, u"No such form", &found), UTL_FORM_NOT_FOUND);
}

} // namespace
