// brenna gdi info --printer NAME [ID=VALUE...]: a printer device context made
// through the GDI host, which loads the printer's graphics driver as GDI does,
// with the printer's DEVMODE changed as given. Prints what the driver told GDI
// (GDIINFO and DEVINFO by field name) and the surface it made, so a person can
// see why an application lays out its page as it does.
//
// brenna gdi layout --printer NAME [ID=VALUE...] [--pages N]: the job options
// and page layout the graphics module builds, in process, for the printer's
// settings with the changes given, and where each of the first N pages lands
// (sheet, side, cell and page transform), so a person sees the layout before
// printing.
#include "commands.h"
#include "item_number.h"
#include "tool_settings.h"

#include "ddd_session.h"
#include "dmv.h"
#include "itm.h"
#include "itm_behav.h"
#include "job/job.h"
#include "plt/gdi.h"
#include "plt/gdihost.h"
#include "plt/text.h"

#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace brenna {

namespace {

// Implements the two gdi subcommands, which share one preparation and then part ways.
// OpenWithSettings fills a PrinterWithSettings with the open printer, its model session and its
// settings, applying the command line's changes in order. The info path hands the resulting
// DEVMODE to CreateDCW and prints what can be read back from the device context. The layout path
// calls the driver's own entry points directly, copies the extended settings into the device
// record, reloads the job options and computes each page's place from the record's geometry. Both
// paths rely on destructors for cleanup, so an early return closes whatever was opened.
const char kGdiUsage[] = "usage: brenna gdi info --printer NAME [--raw] [ID=VALUE...] | "
                         "brenna gdi layout --printer NAME [ID=VALUE...] [--pages N]";
// The layout parser answers a bad argument with this shorter text, while the info parser and
// RunGdi show the usage of both subcommands.
const char kLayoutUsage[] = "usage: brenna gdi layout --printer NAME [ID=VALUE...] [--pages N]";
// Sets one item from "ID=VALUE" as the shared parser reads it.
bool SetItem(const std::string &arg, ModelSession *session, DocumentSettings *doc, DeviceSettings *dev,
             std::string &error)
{
    ItemChange change;
    if (!ParseItemChange(arg.c_str(), session, change, error))
        return false;
    // The change is written into doc and dev in place, so changes accepted earlier stay there when
    // a later one is refused.
    if (!itm_SetItemValue(change.item, doc, dev, -1, change.type, &change.value)) {
        // The message quotes the text after the first equals sign: a change read as item 12 from a
        // text ending in "=3" gives "item 12 does not take '3'".
        error = "item " + std::to_string(change.item) + " does not take '" + arg.substr(arg.find('=') + 1) + "'";
        return false;
    }
    return true;
}

// The printer's document settings as the user-interface module builds them,
// over the printer's open model description.
bool PrinterSettings(HANDLE printer, ModelSession *session, const std::u16string &name, DocumentSettings *doc,
                     DeviceSettings *dev, std::string &error)
{
    // The device settings are loaded first, straight from the printer, and do not depend on the
    // document settings built below.
    dmv_LoadDeviceSettings(printer, dev, session);
    DWORD size = DRIVER_DEVMODE_SIZE;
    INT converted = 0;
    // The call is made for what it writes through doc and converted; the printer information it
    // returns is not used, so the block is freed at once.
    PRINTER_INFO_2W *info = dmv_GetPrinterInfoWithSettings(printer, session, doc, &size, &converted);
    if (info)
        GlobalFree(info);
    // Defaults are built only when converted is still 0. The short circuit matters: building them
    // after a successful conversion would replace the printer's own settings in doc.
    bool ok = converted || itm_BuildDefaultSettings(session, doc, nullptr, name.c_str());
    if (!ok)
        error = "the printer's settings cannot be built";
    return ok;
}

// A printer opened with its model description and its document settings,
// changed as given; what was opened is closed in reverse order.
struct PrinterWithSettings {
    // A null handle means the printer was never opened, and the destructor then skips it.
    HANDLE printer = nullptr;
    ModelSession *session = nullptr;
    // True once TakeSettingsLibrary has succeeded, which is when a DropSettingsLibrary is owed.
    bool library = false;
    // The UTF-16 name has to live as long as the printer, because CreateDCW and DrvEnablePDEV are
    // both given pointers into it.
    std::u16string name;
    // Both settings blocks are members, so they are freed only after the destructor body has
    // closed the session and the printer.
    std::unique_ptr<DocumentSettings> doc;
    std::unique_ptr<DeviceSettings> dev;
    ~PrinterWithSettings()
    {
        // Every step is tested on its own, so the object can be destroyed after OpenWithSettings
        // has stopped at any point.
        if (session)
            ddd_CloseSession(session);
        if (printer)
            ClosePrinter(printer);
        if (library)
            DropSettingsLibrary();
    }
};

// Opens PRINTER in a made system root with its settings and the CHANGES; a
// refused setting's error starts with WHAT, the command's name.
bool OpenWithSettings(const std::string &printer, const std::vector<std::string> &changes, const std::string &what,
                      PrinterWithSettings &p, std::string &error)
{
    // The library is taken only when the system root is made. Errors from this line and from
    // opening the printer are returned as they are, without the command's name in front.
    if (!RootIsMade(error) || !TakeSettingsLibrary(error))
        return false;
    // Set before anything else can fail, so that each later return still drops the library.
    p.library = true;
    p.name = plt_FromUtf8(printer);
    if (!OpenPrinterAndModel(printer, p.printer, p.session, error))
        return false;
    p.doc = std::make_unique<DocumentSettings>();
    p.dev = std::make_unique<DeviceSettings>();
    // Raw zeroing is valid only while both types stay plain data; a member with a constructor of
    // its own would be overwritten here.
    std::memset(p.doc.get(), 0, sizeof *p.doc);
    std::memset(p.dev.get(), 0, sizeof *p.dev);
    bool ok = PrinterSettings(p.printer, p.session, p.name, p.doc.get(), p.dev.get(), error);
    // Changes are applied in command line order and the loop ends at the first refusal. With three
    // changes of which the second is refused, the first is already in doc and the third is never
    // tried. If one item is given twice, the later value is set last.
    for (size_t i = 0; ok && i < changes.size(); i++)
        ok = SetItem(changes[i], p.session, p.doc.get(), p.dev.get(), error);
    if (!ok)
        error = what + ": " + error;
    return ok;
}

// The face name is read up to its terminating null, so the record must hold one.
std::string FaceOf(const LOGFONTW &f)
{
    return plt_ToUtf8(std::u16string(f.lfFaceName, std::char_traits<char16_t>::length(f.lfFaceName)));
}

// The long long parameter takes both signed and unsigned 32-bit fields without changing their
// value. The name is padded to 22 characters but not cut: ulPhysicalPixelCharacteristics has 30
// and simply pushes its value to the right.
void Field(const char *name, long long value)
{
    std::printf("  %-22s %lld\n", name, value);
}

// Used for flag words and the version, whose bits are easier to read in hexadecimal.
void HexField(const char *name, unsigned long long value)
{
    std::printf("  %-22s 0x%llX\n", name, value);
}

void FontField(const char *name, const LOGFONTW &f)
{
    std::printf("  %-22s height %d, weight %d, charset %u, pitch and family 0x%02X, face \"%s\"\n", name,
                f.lfHeight, f.lfWeight, f.lfCharSet, f.lfPitchAndFamily, FaceOf(f).c_str());
}

// Indented by four and padded to 20, so the values start in the same column as those of Field,
// which uses two and 22.
void ChromaField(const char *name, const CIECHROMA &c)
{
    std::printf("    %-20s x %d, y %d, Y %d\n", name, c.x, c.y, c.Y);
}

// Every field of the record in its order; the colour information with its
// chromaticities, gammas and dyes (10000 = 1.0).
void PrintGdiInfo(const GDIINFO &g)
{
    std::printf("GDIINFO\n");
    HexField("ulVersion", g.ulVersion);
    Field("ulTechnology", g.ulTechnology);
    Field("ulHorzSize (mm)", g.ulHorzSize);
    Field("ulVertSize (mm)", g.ulVertSize);
    Field("ulHorzRes (pixels)", g.ulHorzRes);
    Field("ulVertRes (pixels)", g.ulVertRes);
    Field("cBitsPixel", g.cBitsPixel);
    Field("cPlanes", g.cPlanes);
    Field("ulNumColors", g.ulNumColors);
    HexField("flRaster", g.flRaster);
    Field("ulLogPixelsX", g.ulLogPixelsX);
    Field("ulLogPixelsY", g.ulLogPixelsY);
    HexField("flTextCaps", g.flTextCaps);
    Field("ulDACRed", g.ulDACRed);
    Field("ulDACGreen", g.ulDACGreen);
    Field("ulDACBlue", g.ulDACBlue);
    Field("ulAspectX", g.ulAspectX);
    Field("ulAspectY", g.ulAspectY);
    Field("ulAspectXY", g.ulAspectXY);
    Field("xStyleStep", g.xStyleStep);
    Field("yStyleStep", g.yStyleStep);
    Field("denStyleStep", g.denStyleStep);
    std::printf("  %-22s %d, %d\n", "ptlPhysOffset", g.ptlPhysOffset.x, g.ptlPhysOffset.y);
    std::printf("  %-22s %d x %d\n", "szlPhysSize", g.szlPhysSize.cx, g.szlPhysSize.cy);
    Field("ulNumPalReg", g.ulNumPalReg);
    const COLORINFO &c = g.ciDevice;
    std::printf("  %-22s (10000 = 1.0)\n", "ciDevice");
    ChromaField("Red", c.Red);
    ChromaField("Green", c.Green);
    ChromaField("Blue", c.Blue);
    ChromaField("Cyan", c.Cyan);
    ChromaField("Magenta", c.Magenta);
    ChromaField("Yellow", c.Yellow);
    ChromaField("AlignmentWhite", c.AlignmentWhite);
    std::printf("    %-20s red %d, green %d, blue %d\n", "gamma", c.RedGamma, c.GreenGamma, c.BlueGamma);
    std::printf("    %-20s magenta in cyan %d, yellow in cyan %d, cyan in magenta %d\n", "dyes", c.MagentaInCyanDye,
                c.YellowInCyanDye, c.CyanInMagentaDye);
    // The empty name still takes its 20 columns, so this line reads as a continuation of the dyes
    // above.
    std::printf("    %-20s yellow in magenta %d, cyan in yellow %d, magenta in yellow %d\n", "", c.YellowInMagentaDye,
                c.CyanInYellowDye, c.MagentaInYellowDye);
    Field("ulDevicePelsDPI", g.ulDevicePelsDPI);
    Field("ulPrimaryOrder", g.ulPrimaryOrder);
    Field("ulHTPatternSize", g.ulHTPatternSize);
    Field("ulHTOutputFormat", g.ulHTOutputFormat);
    HexField("flHTFlags", g.flHTFlags);
    Field("ulVRefresh", g.ulVRefresh);
    Field("ulBltAlignment", g.ulBltAlignment);
    Field("ulPanningHorzRes", g.ulPanningHorzRes);
    Field("ulPanningVertRes", g.ulPanningVertRes);
    Field("xPanningAlignment", g.xPanningAlignment);
    Field("yPanningAlignment", g.yPanningAlignment);
    Field("cxHTPat", g.cxHTPat);
    Field("cyHTPat", g.cyHTPat);
    // The halftone patterns are pointers, so the output says only whether each was given; an
    // address would tell the reader nothing.
    std::printf("  %-22s %s, %s, %s\n", "pHTPatA, B, C", g.pHTPatA ? "set" : "none", g.pHTPatB ? "set" : "none",
                g.pHTPatC ? "set" : "none");
    HexField("flShadeBlend", g.flShadeBlend);
    Field("ulPhysicalPixelCharacteristics", g.ulPhysicalPixelCharacteristics);
    Field("ulPhysicalPixelGamma", g.ulPhysicalPixelGamma);
}

// The default palette by its kind: the masks of a direct palette, the entries of an indexed one.
void PrintPalette(HPALETTE palette)
{
    if (!palette) {
        std::printf("  %-22s none\n", "hpalDefault");
        return;
    }
    ULONG mode = 0;
    // A count of zero asks only for the number of entries and the palette's mode, which sizes the
    // buffer for the second call.
    ULONG count = EngQueryPalette(palette, &mode, 0, nullptr);
    std::vector<ULONG> values(count ? count : 1);
    // The second result replaces the count, so the loops and the mask test below go by what was
    // really copied. An empty palette is not queried again.
    count = count ? EngQueryPalette(palette, nullptr, count, values.data()) : 0;
    static const struct {
        ULONG mode;
        const char *name;
    } kKinds[] = {{PAL_INDEXED, "PAL_INDEXED"}, {PAL_BITFIELDS, "PAL_BITFIELDS"}, {PAL_RGB, "PAL_RGB (red lowest)"},
                  {PAL_BGR, "PAL_BGR (blue lowest)"}};
    const char *kind = "an unknown kind";
    for (const auto &k : kKinds)
        if (k.mode == mode)
            kind = k.name;
    if (mode == PAL_INDEXED) {
        std::printf("  %-22s %s, %u entries:", "hpalDefault", kind, count);
        for (ULONG i = 0; i < count; i++)
            std::printf(" 0x%06X", values[i]);
        std::printf("\n");
    } else if (count >= 3) {
        // Three values are needed before they can be read as masks, hence the count test on this
        // branch; a palette that is not indexed and has fewer prints its kind alone.
        std::printf("  %-22s %s, masks red 0x%06X, green 0x%06X, blue 0x%06X\n", "hpalDefault", kind, values[0],
                    values[1], values[2]);
    } else {
        std::printf("  %-22s %s\n", "hpalDefault", kind);
    }
}

void PrintDevInfo(const DEVINFO &d)
{
    std::printf("DEVINFO\n");
    HexField("flGraphicsCaps", d.flGraphicsCaps);
    FontField("lfDefaultFont", d.lfDefaultFont);
    FontField("lfAnsiVarFont", d.lfAnsiVarFont);
    FontField("lfAnsiFixFont", d.lfAnsiFixFont);
    // A count of 0 adds the explanation to the line; any other count is printed alone.
    std::printf("  %-22s %u%s\n", "cFonts", d.cFonts,
                d.cFonts ? "" : " (no device fonts announced, so applications are offered none; brenna fonts lists "
                                "the driver's font tables)");
    Field("iDitherFormat", d.iDitherFormat);
    Field("cxDither", d.cxDither);
    Field("cyDither", d.cyDither);
    PrintPalette(d.hpalDefault);
    HexField("flGraphicsCaps2", d.flGraphicsCaps2);
}

// A record as hex, 16 bytes a line after the offset of the first.
void PrintRaw(const char *name, const void *record, size_t size)
{
    std::printf("%s (%zu bytes)\n", name, size);
    const BYTE *b = static_cast<const BYTE *>(record);
    // The last line may be short: a record of 40 bytes gives lines at 0000, 0010 and 0020, the
    // last with 8 bytes. The second test in the inner loop keeps it from reading past the record.
    for (size_t at = 0; at < size; at += 16) {
        std::printf("  %04zX:", at);
        for (size_t i = at; i < at + 16 && i < size; i++)
            std::printf(" %02X", b[i]);
        std::printf("\n");
    }
}

void PrintSurface(HSURF surface)
{
    // Only the hooks in this table are named. A bit outside it still shows in the hexadecimal
    // value printed beside the names.
    static const struct {
        DWORD bit;
        const char *name;
    } kHooks[] = {
        {HOOK_BITBLT, "BITBLT"},         {HOOK_STRETCHBLT, "STRETCHBLT"},
        {HOOK_TEXTOUT, "TEXTOUT"},       {HOOK_STROKEPATH, "STROKEPATH"},
        {HOOK_FILLPATH, "FILLPATH"},     {HOOK_STROKEANDFILLPATH, "STROKEANDFILLPATH"},
        {HOOK_COPYBITS, "COPYBITS"},     {HOOK_STRETCHBLTROP, "STRETCHBLTROP"},
    };
    // Zeroed first, so the fields have defined values whatever the call fills in.
    PltSurfaceInfo info{};
    plt_GetSurfaceInfo(surface, &info);
    std::printf("surface\n  %-22s %d x %d pixels, format %u\n", "size", info.width, info.height, info.format);
    std::string names;
    for (const auto &h : kHooks)
        if (info.hooks & h.bit)
            names += std::string(names.empty() ? "" : " ") + h.name;
    // With BITBLT and COPYBITS hooked the names read "BITBLT COPYBITS"; with none of the listed
    // hooks the parentheses are empty.
    std::printf("  %-22s 0x%X (%s)\n", "hooks", info.hooks, names.c_str());
}

// info --printer NAME [--raw] [ID=VALUE...]
int RunGdiInfo(int argc, char **argv)
{
    std::string printer;
    std::vector<std::string> changes;
    bool raw = false;
    for (int i = 0; i < argc; i++) {
        // Tested before the equals sign, so a printer name that contains one is taken as the name
        // and not as a change. As the last argument, --printer has no value, matches no branch and
        // ends in the usage text.
        if (!std::strcmp(argv[i], "--printer") && i + 1 < argc)
            printer = argv[++i];
        else if (!std::strcmp(argv[i], "--raw"))
            raw = true;
        else if (std::strchr(argv[i], '='))
            changes.push_back(argv[i]);
        else
            return Fail(kGdiUsage);
    }
    // Catches both a missing --printer and an empty name.
    if (printer.empty())
        return Fail(kGdiUsage);
    // Declared before the device context is made; its destructor runs at return, after DeleteDC,
    // so the printer outlives the context.
    PrinterWithSettings held;
    std::string error;
    if (!OpenWithSettings(printer, changes, "gdi info", held, error))
        return Fail(error);
    // The device context as an application gets it: the configuration module's
    // CREATEDCPRE merges the given DEVMODE into the DEVMODE the driver sees.
    HDC dc = CreateDCW(nullptr, held.name.c_str(), nullptr, &held.doc->devmode.dm);
    if (!dc)
        return Fail("gdi info: the driver refused a device context on '" + printer + "' (error " +
                    std::to_string(GetLastError()) + ")");
    PltDcInfo info{};
    plt_GetDcInfo(dc, &info);
    std::printf("device context on '%s'\n", printer.c_str());
    // The raw form stops after the two records; the palette's contents and the surface are not
    // queried.
    if (raw) {
        PrintRaw("GDIINFO", &info.gdiInfo, sizeof info.gdiInfo);
        PrintRaw("DEVINFO", &info.devInfo, sizeof info.devInfo);
        DeleteDC(dc);
        return 0;
    }
    // The palette and surface handles in info are queried by these calls, so they have to come
    // before DeleteDC.
    PrintGdiInfo(info.gdiInfo);
    PrintDevInfo(info.devInfo);
    PrintSurface(info.surface);
    const GDIINFO &g = info.gdiInfo;
    // Puts the main numbers in one sentence. For 4800 pixels across, an offset of 100 and a paper
    // 5000 wide, the reader can work out a right margin of 5000 - 100 - 4800 = 100 pixels.
    std::printf("an application draws on %u x %u pixels at %u dpi, %d, %d pixels from the corner of a %d x %d "
                "pixel paper\n",
                g.ulHorzRes, g.ulVertRes, g.ulLogPixelsX, g.ptlPhysOffset.x, g.ptlPhysOffset.y, g.szlPhysSize.cx,
                g.szlPhysSize.cy);
    DeleteDC(dc);
    return 0;
}

} // namespace

}  // namespace brenna

extern "C" {
// Declared with C linkage so that RunGdiLayout can call the driver's entry points by name, without
// GDI between them. The caller must then keep GDI's order itself: enable the driver, enable the
// device, disable the device, disable the driver.
BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG cj, DRVENABLEDATA *data);
VOID APIENTRY DrvDisableDriver();
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *devmode, LPWSTR logAddress, ULONG patternCount, HSURF *patterns,
                              ULONG capsBytes, ULONG *caps, ULONG devInfoBytes, DEVINFO *devInfo, HDEV hdev,
                              LPWSTR deviceName, HANDLE printer);
VOID APIENTRY DrvDisablePDEV(DHPDEV pdev);
}

namespace brenna {

namespace {

// The engine device the record is made for: no surface is made, so any value GDI could give.
const HDEV kLayoutDevice = reinterpret_cast<HDEV>(static_cast<uintptr_t>(0x6c0000));

// Any mode other than 1 and 2 reads as off.
const char *DuplexName(INT mode)
{
    return mode == 2 ? "long edge" : mode == 1 ? "short edge" : "off";
}

// Any mode other than 1 and 2 reads as none.
const char *SeparatorName(INT mode)
{
    return mode == 1 ? "cover" : mode == 2 ? "separator sheet" : "none";
}

// Reads the job options and page geometry held in the device record, so it must run after
// job_LoadJobSettingsNaming has succeeded.
void PrintLayoutOptions(const Pdev *pdev)
{
    const JobOptions &o = pdev->jobOptions;
    const PageGeometry &g = pdev->pageGeometry;
    std::printf("options\n");
    std::printf("  %-22s %u (%u x %u)\n", "pages per side", g.pagesPerSheet, g.columns, g.rows);
    std::printf("  %-22s %s\n", "duplex", DuplexName(g.duplexMode));
    std::printf("  %-22s %d\n", "page order", g.pageOrder);
    std::printf("  %-22s %s, %u%%\n", "zoom", g.zoomOn ? "on" : "off", g.zoomPercent);
    std::printf("  %-22s edge %d, front %d, back %d (0.1 mm)%s\n", "gutters", g.bindingEdge, g.frontGutter,
                g.backGutter, g.shrinkGutter ? ", shrinking" : "");
    std::printf("  %-22s mode %d, %d, %d (0.1 mm)\n", "image shift", g.shiftMode, g.shiftX, g.shiftY);
    std::printf("  %-22s %s\n", "booklet", o.booklet ? "on" : "off");
    std::printf("  %-22s %s", "poster", o.poster ? "on" : "off");
    // The tile counts are printed only when the poster is on.
    if (o.poster)
        std::printf(", %d x %d tiles", o.posterTiles[0], o.posterTiles[1]);
    std::printf("\n");
    std::printf("  %-22s %d\n", "copies", o.copies);
    // A cleared flag says only that the driver does not collate, so the text leaves open whether
    // the printer does.
    std::printf("  %-22s %s\n", "collation", o.driverCollate ? "by the driver" : "by the printer or none");
    std::printf("  %-22s %s\n", "reverse order", o.reverseOrder ? "on" : "off");
    std::printf("  %-22s %s\n", "separators", SeparatorName(o.separatorMode));
    std::printf("  %-22s %s, %u x %u\n", "page", g.landscape ? "landscape" : "portrait", g.paper.width, g.paper.height);
    std::printf("  %-22s %u x %u, tray %d\n", "sheet (0.1 mm)", g.outputPaper.width, g.outputPaper.height, g.tray);
    std::printf("  %-22s %d dpi\n", "resolution", g.xResolution);
}

// layout --printer NAME [ID=VALUE...] [--pages N]
int RunGdiLayout(int argc, char **argv)
{
    std::string printer;
    std::vector<std::string> changes;
    // Means that no count was given. It cannot clash with a real one, which is at least 1, and the
    // default has to wait until the layout is known.
    long pages = -1;
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "--printer") && i + 1 < argc) {
            printer = argv[++i];
        } else if (!std::strcmp(argv[i], "--pages") && i + 1 < argc) {
            char *end = nullptr;
            pages = std::strtol(argv[++i], &end, 10);
            // Trailing text as in "12x" leaves end on the x and is refused. An empty value parses
            // as 0 and fails the lower limit, and a number too large for long is clamped by strtol
            // and fails the upper one.
            if (!end || *end || pages < 1 || pages > 10000)
                return Fail(std::string("gdi layout: --pages takes 1 to 10000, not '") + argv[i] + "'");
        } else if (std::strchr(argv[i], '=')) {
            changes.push_back(argv[i]);
        } else {
            return Fail(kLayoutUsage);
        }
    }
    if (printer.empty())
        return Fail(kLayoutUsage);
    // The device record and the driver go before the printer they were made on.
    struct Held {
        // As a member it is destroyed after the body of ~Held has run, which is what keeps the
        // printer open until the device record and the driver are gone.
        PrinterWithSettings p;
        DHPDEV pdev = nullptr;
        bool driver = false;
        ~Held()
        {
            // The device record is released while the driver is still enabled; swapping the two
            // steps would call into a disabled driver.
            if (pdev)
                DrvDisablePDEV(pdev);
            if (driver)
                DrvDisableDriver();
        }
    } held;
    std::string error;
    if (!OpenWithSettings(printer, changes, "gdi layout", held.p, error))
        return Fail(error);
    // The graphics module's device record for these settings, as DrvEnablePDEV makes it;
    // the whole settings block then arrives as the user-interface module sends it.
    DRVENABLEDATA data{};
    // The function table returned in data is not used, because the entry points are called by
    // name.
    if (!DrvEnableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof data, &data))
        return Fail("gdi layout: the graphics driver does not enable");
    // Set as soon as the driver is enabled, so a refusal further down still disables it.
    held.driver = true;
    GDIINFO gdi{};
    DEVINFO devInfo{};
    // The two records must be supplied for the driver to fill but are not read afterwards; the
    // layout is taken from the device record. GDI's interface passes GDIINFO as an array of ULONG,
    // hence the cast.
    held.pdev = DrvEnablePDEV(&held.p.doc->devmode.dm, nullptr, 0, nullptr, sizeof gdi,
                              reinterpret_cast<ULONG *>(&gdi), sizeof devInfo, &devInfo, kLayoutDevice,
                              held.p.name.data(), held.p.printer);
    if (!held.pdev)
        return Fail("gdi layout: the driver refused the settings (error " + std::to_string(GetLastError()) + ")");
    // To GDI this handle is opaque, but here it is the driver's own Pdev. The cast holds only
    // while this tool and the driver are built with the same definition of that type.
    Pdev *pdev = reinterpret_cast<Pdev *>(held.pdev);
    // DrvEnablePDEV was given only the DEVMODE part of doc, so the extended part is copied in
    // before the job options are loaded again from the whole.
    pdev->settings.extended = held.p.doc->extended;
    WORD refused = 0;
    if (job_LoadJobSettingsNaming(pdev, &pdev->settings, pdev->deviceSettings, &refused) != 0) {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot value{};
        long long shown = 0;
        // Reads the refused item back so that the message can show its value: item 12 holding 5
        // gives "item 12 = 5 is refused by the job options".
        if (refused &&
            itm_GetValue(refused, &pdev->settings, pdev->deviceSettings, &type, &size, &value) == ITM_STATUS_OK)
            shown = itm_ReadIntValue(type, &value);
        // When no item number was reported there is nothing to name, so the message stays general.
        if (!refused)
            return Fail("gdi layout: the job options refuse the settings");
        return Fail("gdi layout: item " + std::to_string(refused) + " = " + std::to_string(shown) +
                    " is refused by the job options");
    }
    // These references point into the device record and are valid only until held is destroyed.
    const PageGeometry &g = pdev->pageGeometry;
    const JobOptions &o = pdev->jobOptions;
    std::printf("layout on '%s'\n", printer.c_str());
    PrintLayoutOptions(pdev);
    if (o.booklet || o.poster)
        std::printf("booklet and poster sheets are imposed when the document ends: the pages below are the "
                    "grid's\n");
    // A count of 0 becomes 1, since the loop below divides by it.
    const INT perSide = g.pagesPerSheet ? g.pagesPerSheet : 1;
    const INT sides = o.sidesPerSheet == 2 ? 2 : 1;
    // The default covers two full sheets: 4 pages per side on both sides gives 4 x 2 x 2 = 16
    // pages.
    if (pages < 0)
        pages = static_cast<long>(perSide) * sides * 2;
    std::printf("pages (cells and transforms in dots, y down)\n");
    for (long p = 0; p < pages; p++) {
        // Pages fill the cells of one side, then the next side, then the next sheet, all counted
        // from 0. With 4 per side and 2 sides, p = 13 gives index 1, side 3, the back of sheet 1,
        // printed as page 14 on sheet 2.
        INT index = static_cast<INT>(p % perSide);
        long side = p / perSide;
        INT sideOfSheet = static_cast<INT>(side % sides);
        long sheet = side / sides;
        INT cell[4] = {};
        PageTransform t{};
        // Both functions return 0 on success. A failure ends the command, with the lines of the
        // earlier pages already printed.
        if (job_CellRect(cell, &g, index, sideOfSheet) != 0 ||
            job_PageTransformOnSheet(&t, &g, index, sideOfSheet) != 0)
            return Fail("gdi layout: page " + std::to_string(p + 1) + " cannot be placed");
        std::printf("  page %ld: sheet %ld %s, cell %d,%d - %d,%d, transform [%g %g %g %g %g %g]\n", p + 1, sheet + 1,
                    sideOfSheet ? "back" : "front", cell[0], cell[1], cell[2], cell[3], t.m11, t.m12, t.m21, t.m22,
                    t.dx, t.dy);
    }
    return 0;
}

}  // namespace

// gdi info ... | gdi layout ...
int RunGdi(int argc, char **argv)
{
    // The subcommand word is removed, so each parser finds its first option at index 0.
    if (argc >= 1 && !std::strcmp(argv[0], "info"))
        return RunGdiInfo(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "layout"))
        return RunGdiLayout(argc - 1, argv + 1);
    // An unknown word is quoted together with the usage; with no word at all only the usage is
    // shown.
    if (argc >= 1)
        return Fail(std::string("gdi: unknown subcommand '") + argv[0] + "' (" + kGdiUsage + ")");
    return Fail(kGdiUsage);
}

}  // namespace brenna
