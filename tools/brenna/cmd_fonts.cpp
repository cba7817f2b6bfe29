// brenna fonts --printer NAME [ID=VALUE...] [--text TEXT] [--size POINTS]: the
// device fonts of the printer's model as the graphics module builds them when
// it makes its device record. The device information announces no device fonts
// (cFonts 0, as "gdi info" shows), so GDI offers applications none of them; the
// font queries answer from the tables all the same. For each device-font record:
// whether it is in the tables (and as which face of the font queries) or not, and why (a repeat of
// the face before it, an installed family of that name, which it names, or a
// damaged metrics block, with the fault); the metrics of every sound record as
// GDI would be handed them, with its kerning pairs; for each face of the tables the
// ranges of its glyph set and the advance widths of a sample text as the font
// queries answer them.
#include "commands.h"
#include "item_number.h"
#include "tool_settings.h"

#include "ddd_session.h"
#include "dmv.h"
#include "draw/dfn.h"
#include "draw/dfn_query.h"
#include "itm.h"
#include "itm_behav.h"
#include "plt/ddi.h"
#include "plt/fontobj.h"
#include "plt/text.h"

#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
// Runs the graphics driver in this process as GDI would and asks its font entry points for their
// answers. RunFonts opens the printer and model, builds the settings, applies the changes and
// calls DrvEnableDriver and then DrvEnablePDEV. It also uses the returned device directly as a
// Pdev, to walk the device-font records. For each sound record PrintMetrics shows the converted
// block, and PrintQueries adds the query answers when the record is a built face. A local guard
// takes the set-up down again on every return.
BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG cj, DRVENABLEDATA *data);
// These functions have C linkage, so the linker does not compare parameter types: a signature
// changed in the driver must be changed here as well.
VOID APIENTRY DrvDisableDriver();
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *devmode, LPWSTR logAddress, ULONG patternCount, HSURF *patterns,
                              ULONG capsBytes, ULONG *caps, ULONG devInfoBytes, DEVINFO *devInfo, HDEV hdev,
                              LPWSTR deviceName, HANDLE printer);
VOID APIENTRY DrvDisablePDEV(DHPDEV pdev);
PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR *id);
PVOID APIENTRY DrvQueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR *id);
BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV pdev, FONTOBJ *font, ULONG mode, HGLYPH *glyphs, PVOID widths,
                                    ULONG count);
}

namespace brenna {

extern const char kFontsHelp[] =
    "usage: brenna fonts --printer NAME [ID=VALUE...] [--text TEXT] [--size POINTS]\n"
    "The device fonts of the printer's model as the graphics driver builds them for the\n"
    "printer's settings changed by each ID=VALUE. The driver announces no device fonts to GDI\n"
    "(cFonts 0 in its device information, as 'brenna gdi info' shows), so applications are\n"
    "offered none; GDI's font queries still answer from the driver's font tables. Every\n"
    "device-font record: in the tables as face N of the font queries, or left out and why (the\n"
    "same face as the record before it, the installed font family that shadows it, or a\n"
    "damaged metrics block and its fault); the metrics and kerning pairs of every sound record;\n"
    "for each face of the font queries its glyph-set ranges and the advance widths of a sample\n"
    "text (TEXT, \"Brenna\" unless given) at POINTS (10 unless given) on the device's\n"
    "resolution, naming the characters its glyph set lacks.\n"
    "exit status: 0 done, 1 failed, 2 bad arguments (one line on standard error)\n";

namespace {

const char kUsage[] = "usage: brenna fonts --printer NAME [ID=VALUE...] [--text TEXT] [--size POINTS]";
// Stands where GDI would pass its own device handle to DrvEnablePDEV.
const HDEV kFontsDevice = reinterpret_cast<HDEV>(static_cast<ULONG_PTR>(0x5f0000));

std::string U8(const WCHAR *text)
{
    return text ? plt_ToUtf8(std::u16string(text)) : std::string();
}

// The name members of IFIMETRICS are distances in bytes from the start of the structure, not
// pointers, hence the step through a byte pointer.
std::string Name(const IFIMETRICS *ifi, PTRDIFF at)
{
    return U8(reinterpret_cast<const WCHAR *>(reinterpret_cast<const BYTE *>(ifi) + at));
}

// Only printable ASCII is shown as itself; a control character or an accented letter is written by
// its code, as U+00E9.
std::string Character(WCHAR c)
{
    char buffer[16];
    if (c >= 0x20 && c < 0x7F)
        std::snprintf(buffer, sizeof buffer, "'%c'", static_cast<char>(c));
    else
        std::snprintf(buffer, sizeof buffer, "U+%04X", c);
    return buffer;
}

// The family is in the upper four bits: 0x22 >> 4 is 2, swiss. Values from 6 up have no name in
// the table.
const char *FamilyName(BYTE pitchAndFamily)
{
    static const char *const kFamilies[] = {"don't care", "roman", "swiss", "modern", "script", "decorative"};
    BYTE family = pitchAndFamily >> 4;
    return family < 6 ? kFamilies[family] : "other";
}

// The metrics of a device font's block as GDI would be handed them.
void PrintMetrics(DeviceFontBlock *block)
{
    const IFIMETRICS *ifi = dfn_BlockMetrics(block);
    std::printf("  %-18s \"%s\", family \"%s\"\n", "face", Name(ifi, ifi->dpwszFaceName).c_str(),
                Name(ifi, ifi->dpwszFamilyName).c_str());
    std::printf("  %-18s %u, pitch and family 0x%02X (%s, %s pitch), weight %u\n", "charset", ifi->jWinCharSet,
                ifi->jWinPitchAndFamily, FamilyName(ifi->jWinPitchAndFamily),
                (ifi->jWinPitchAndFamily & 3) == FIXED_PITCH ? "fixed" : "variable", ifi->usWinWeight);
    std::printf("  %-18s 0x%X\n", "font id", block->fontId);
    std::printf("  %-18s ascender %d, descender %d, line gap %d (of %d units an em)\n", "metrics",
                ifi->fwdWinAscender, ifi->fwdWinDescender, ifi->fwdTypoLineGap, ifi->fwdUnitsPerEm);
    std::printf("  %-18s average %d, maximum %d, cap height %d, x-height %d\n", "widths", ifi->fwdAveCharWidth,
                ifi->fwdMaxCharInc, ifi->fwdCapHeight, ifi->fwdXHeight);
    std::printf("  %-18s %s\n", "width table",
                block->hasExtents ? "from the record's extent table" : "the maximum width (no extent table)");
    std::printf("  %-18s first %u, last %u, default %s, break %s\n", "characters", ifi->chFirstChar,
                ifi->chLastChar, Character(ifi->wcDefaultChar).c_str(), Character(ifi->wcBreakChar).c_str());
    std::printf("  %-18s underline %d at %d, strike-out %d at %d, slant %d\n", "lines", ifi->fwdUnderscoreSize,
                ifi->fwdUnderscorePosition, ifi->fwdStrikeoutSize, ifi->fwdStrikeoutPosition, ifi->lItalicAngle);
    std::printf("  %-18s 0x%08X\n", "flInfo", ifi->flInfo);
    // kernOffset counts from the start of the block, not from the metrics inside it. Without pairs
    // the pointer stays null and the loop below does not run.
    const auto *pairs = block->kernCount ? reinterpret_cast<const FD_KERNINGPAIR *>(
                                               reinterpret_cast<const BYTE *>(block) + block->kernOffset)
                                         : nullptr;
    std::printf("  %-18s %u\n", "kerning pairs", ifi->cKerningPairs);
    for (ULONG i = 0; pairs && i < block->kernCount; i++)
        std::printf("    %s %s %d\n", Character(pairs[i].wcFirst).c_str(), Character(pairs[i].wcSecond).c_str(),
                    pairs[i].fwdKern);
}

// What the font queries answer for a face of the tables: its glyph set's runs and the
// advance widths of the sample text.
void PrintQueries(DHPDEV pdev, ULONG face, const std::u16string &text, double points, LONG dpi)
{
    // Faces are counted from 1 here, as RunFonts numbers them. A face without metrics prints
    // nothing, since the scale below needs its units per em.
    PIFIMETRICS ifi = DrvQueryFont(pdev, 0, face, nullptr);
    if (!ifi)
        return;
    // A missing glyph set does not end the function: every sample character then counts as missing
    // and the widths are still asked for.
    auto *set = static_cast<const FD_GLYPHSET *>(DrvQueryFontTree(pdev, 0, face, QFT_GLYPHSET, nullptr));
    if (!set) {
        std::printf("  %-18s none (the resource module's glyph set is missing or damaged)\n", "glyph set");
    } else {
        std::printf("  %-18s %u glyphs in %u runs%s\n", "glyph set", set->cGlyphsSupported, set->cRuns,
                    ifi->jWinCharSet == SHIFTJIS_CHARSET ? " (Shift-JIS, from the resource module)" : "");
        // At most eight runs are printed; the number of the others follows.
        const ULONG shown = set->cRuns < 8 ? set->cRuns : 8;
        for (ULONG r = 0; r < shown; r++) {
            // A run covers cGlyphs characters from wcLow: 95 from U+0020 end at U+007E. Its
            // handles are read only when it has some, because an empty run has no first or last
            // one.
            const WCRUN &run = set->awcrun[r];
            std::printf("    U+%04X-U+%04X  handles 0x%X..0x%X\n", run.wcLow, run.wcLow + run.cGlyphs - 1,
                        run.cGlyphs ? run.phg[0] : 0, run.cGlyphs ? run.phg[run.cGlyphs - 1] : 0);
        }
        if (shown < set->cRuns)
            std::printf("    ... %u runs more\n", set->cRuns - shown);
    }
    // The sample text: each character's glyph handle, by the glyph set's runs.
    std::vector<HGLYPH> glyphs;
    std::u16string missing;
    // A character in no run gets handle 0 and keeps its place, so that glyphs, widths and text
    // share one index.
    for (char16_t c : text) {
        bool found = false;
        HGLYPH h = 0;
        for (ULONG r = 0; set && r < set->cRuns && !found; r++)
            if (c >= set->awcrun[r].wcLow && c < set->awcrun[r].wcLow + set->awcrun[r].cGlyphs) {
                // The handle's index is the distance from the run's start: B, 0x42, in a run from
                // 0x20 takes entry 0x22.
                h = set->awcrun[r].phg[c - set->awcrun[r].wcLow];
                found = true;
            }
        if (!found)
            missing.push_back(c);
        glyphs.push_back(h);
    }
    // Device dots for one font unit. Ten points at 600 dpi are 83.3 dots an em, so with 1000 units
    // an em the scale is about 0.083.
    const FLOATL scale = static_cast<FLOATL>(points * dpi / 72.0 / ifi->fwdUnitsPerEm);
    // Must stay in scope as long as font, which is made with a pointer to it.
    auto xform = plt_MakeXform(XFORML{scale, 0, 0, scale, 0, 0});
    auto font = plt_MakeFontObject(face, xform.get());
    std::vector<USHORT> widths(glyphs.size());
    std::printf("  %-18s \"%s\" at %g points, %d dpi:", "advance widths", plt_ToUtf8(text).c_str(), points, dpi);
    if (glyphs.empty() || !xform ||
        !DrvQueryAdvanceWidths(pdev, font.get(), QAW_GETWIDTHS, glyphs.data(), widths.data(),
                               static_cast<ULONG>(glyphs.size()))) {
        std::printf(" not available\n");
        return;
    }
    LONG total = 0;
    for (size_t i = 0; i < widths.size(); i++) {
        // The driver gives widths in sixteenths of a dot: 667 is 41.7 dots and prints as 41. The
        // total adds the cut values, so it agrees with the numbers on the line.
        std::printf(" %s %u", Character(text[i]).c_str(), widths[i] / 16u);
        total += widths[i] / 16;
    }
    std::printf("; %d dots in all\n", total);
    if (!missing.empty()) {
        std::printf("  %-18s", "not in the glyph set");
        for (char16_t c : missing)
            std::printf(" %s", Character(c).c_str());
        std::printf(" (their width is the default character's)\n");
    }
}

// The installed family that shadows name, as the family list spells it.
std::string ShadowingFamily(const WCHAR *families, const std::u16string &name)
{
    // The list is a row of zero-terminated names with an empty name at its end, so each step goes
    // one past a terminator. Case is ignored; the name itself is returned when nothing matches or
    // the list is null.
    for (const WCHAR *f = families; f && *f; f += lstrlenW(f) + 1)
        if (lstrcmpiW(f, name.c_str()) == 0)
            return U8(f);
    return plt_ToUtf8(name);
}

} // namespace

int RunFonts(int argc, char **argv)
{
    std::string printer, sample = "Brenna";
    std::vector<std::string> changes;
    double points = 10;
    auto usage = [](const std::string &message) {
        return Fail("fonts: " + message + "\n" + kUsage, 2);
    };
    for (int i = 0; i < argc; i++) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--printer") && value) {
            printer = argv[++i];
        } else if (!std::strcmp(argv[i], "--text") && value) {
            sample = argv[++i];
            if (sample.empty())
                return usage("--text takes a text of at least one character");
        } else if (!std::strcmp(argv[i], "--size") && value) {
            char *end = nullptr;
            points = std::strtod(argv[++i], &end);
            // Written as a negated range so that "nan", which strtod accepts and which fails both
            // comparisons, is refused as well. A tail such as the pt of 12pt is refused through
            // end.
            if (!end || *end || !(points >= 1 && points <= 1000))
                return Fail(std::string("fonts: --size takes 1 to 1000 points, not '") + argv[i] + "'");
        } else if (!std::strcmp(argv[i], "--printer") || !std::strcmp(argv[i], "--text") ||
                   !std::strcmp(argv[i], "--size")) {
            // Reached only when the option is the last argument, because the branches above take
            // it whenever a value follows.
            return usage(std::string(argv[i]) + " needs a value");
        } else if (argv[i][0] != '-' && std::strchr(argv[i], '=')) {
            // Kept as text for now, since ParseItemChange needs the model session, which is opened
            // later.
            changes.push_back(argv[i]);
        } else {
            return usage(std::string("unknown argument '") + argv[i] + "'");
        }
    }
    if (printer.empty())
        return usage("give --printer NAME");
    std::string error;
    if (!RootIsMade(error) || !TakeSettingsLibrary(error))
        return Fail(error);
    // Releases in reverse order of making: the device, the driver, the session, the printer and
    // last the settings library. It is declared only after TakeSettingsLibrary succeeded, so its
    // drop always has a matching take. Members still null or false are left out.
    struct Held {
        HANDLE printer = nullptr;
        ModelSession *session = nullptr;
        DHPDEV pdev = nullptr;
        bool driver = false;
        ~Held()
        {
            if (pdev)
                DrvDisablePDEV(pdev);
            if (driver)
                DrvDisableDriver();
            if (session)
                ddd_CloseSession(session);
            if (printer)
                ClosePrinter(printer);
            DropSettingsLibrary();
        }
    } held;
    if (!OpenPrinterAndModel(printer, held.printer, held.session, error))
        return Fail("fonts: " + error);
    std::u16string name = plt_FromUtf8(printer);
    auto doc = std::make_unique<DocumentSettings>();
    auto dev = std::make_unique<DeviceSettings>();
    std::memset(doc.get(), 0, sizeof *doc);
    std::memset(dev.get(), 0, sizeof *dev);
    dmv_LoadDeviceSettings(held.printer, dev.get(), held.session);
    DWORD size = DRIVER_DEVMODE_SIZE;
    INT converted = 0;
    // Called for what it puts into doc and converted; the printer information it returns is not
    // needed and is freed at once.
    PRINTER_INFO_2W *info = dmv_GetPrinterInfoWithSettings(held.printer, held.session, doc.get(), &size, &converted);
    if (info)
        GlobalFree(info);
    // Defaults are built only when no stored settings were converted into doc.
    if (!converted && !itm_BuildDefaultSettings(held.session, doc.get(), nullptr, name.c_str()))
        return Fail("fonts: the printer's settings cannot be built");
    // Applied in the order given, so a later change of an item acts on the result of an earlier
    // one. The first that cannot be parsed or is not accepted ends the command before the driver
    // is enabled.
    for (const std::string &arg : changes) {
        ItemChange change;
        if (!ParseItemChange(arg.c_str(), held.session, change, error))
            return Fail("fonts: " + error);
        if (!itm_SetItemValue(change.item, doc.get(), dev.get(), -1, change.type, &change.value))
            return Fail("fonts: item " + std::to_string(change.item) + " does not take '" +
                        arg.substr(arg.find('=') + 1) + "'");
    }
    DRVENABLEDATA data{};
    if (!DrvEnableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof data, &data))
        return Fail("fonts: the graphics driver does not enable");
    // Set before the device is made, so that the driver is disabled again even if DrvEnablePDEV
    // fails.
    held.driver = true;
    GDIINFO gdi{};
    DEVINFO devInfo{};
    // The driver fills gdi and devInfo: the resolution for the sample widths and the announced
    // font count are read from them below.
    held.pdev = DrvEnablePDEV(&doc->devmode.dm, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG *>(&gdi),
                              sizeof devInfo, &devInfo, kFontsDevice, name.data(), held.printer);
    if (!held.pdev)
        return Fail("fonts: the driver refused the settings (error " + std::to_string(GetLastError()) + ")");
    Pdev *pdev = reinterpret_cast<Pdev *>(held.pdev);

    DWORD count = 0;
    dfn_CountDeviceFonts(pdev, &count);
    // One place more than counted, so the arrays have storage even when the model has no device
    // font.
    std::vector<DWORD> offered(count + 1), all(count + 1);
    DWORD offeredCount = 0, allCount = 0;
    WCHAR *families = dfn_ListInstalledFamilies();
    // all receives the device-font records and offered those that become faces; families is what
    // decides whether an installed font shadows one.
    dfn_ListDeviceFontsWith(pdev, families, offered.data(), &offeredCount, all.data(), &allCount);
    // Applications are offered the fonts the device information announces, not the tables' faces.
    std::printf("device fonts of '%s': %u record%s, %u face%s of the font queries, %u built; %u offered to "
                "applications (the device information announces %u)\n",
                printer.c_str(), allCount, allCount == 1 ? "" : "s", offeredCount, offeredCount == 1 ? "" : "s",
                pdev->deviceFontCount, devInfo.cFonts, devInfo.cFonts);
    std::u16string previous;
    std::u16string text = plt_FromUtf8(sample);
    for (DWORD i = 0; i < allCount; i++) {
        void *record = nullptr;
        std::u16string recordName;
        if (ddd_LoadRecordByIndex(DDD_BRIEF, pdev->mainFile, pdev->linkedFile, DDD_T_FONT,
                                  static_cast<WORD>(all[i]), &record) == DDD_OK) {
            // The name is copied because the record is freed before it is used. If loading fails
            // the name stays empty.
            const WCHAR *n = ddd_GetRecordName(record);
            recordName = n ? n : u"";
        }
        if (record)
            ddd_FreeRecord(&record, -1);
        // A face number is the place in offered plus one: with records 4 and 9 offered, record 9
        // is face 2. Zero means not listed.
        ULONG face = 0;
        for (DWORD f = 0; f < offeredCount; f++)
            if (offered[f] == all[i])
                face = f + 1;
        // The record's metrics block, checked and converted as the driver does.
        BYTE *bytes = nullptr;
        DWORD length = 0;
        DeviceFontRecordInfo info{};
        bool loaded = dfn_LoadDeviceFontRecord(pdev, &bytes, &length, all[i]) == 1;
        // The check runs only on a record that was loaded; info.fault then carries the reason
        // printed below.
        bool sound = loaded && dfn_CheckFontRecord(bytes, length, &info);
        std::printf("font %u \"%s\": ", all[i], plt_ToUtf8(recordName).c_str());
        // The order of these tests matters. Damage is told first, because a damaged record that is
        // listed stops the building of all device fonts; a sound face above the built count is
        // then explained by it. Only records that are not listed reach the tests for a repeat, a
        // shadowing family or a missing name.
        if (!loaded) {
            std::printf("left out: its record cannot be read\n");
        } else if (!sound) {
            std::printf("left out: its metrics block is damaged (%s)%s\n",
                        info.fault ? U8(info.fault).c_str() : "no reason given",
                        face ? "; as a listed face it keeps the driver from building any device font" : "");
        } else if (face && face <= pdev->deviceFontCount) {
            std::printf("face %u of the font queries\n", face);
        } else if (face) {
            std::printf("listed as face %u but left out: the driver built no device font (a listed record "
                        "is damaged)\n", face);
        } else if (!recordName.empty() && i > 0 && lstrcmpiW(recordName.c_str(), previous.c_str()) == 0) {
            std::printf("left out: the same face as font %u before it\n", all[i - 1]);
        } else if (!recordName.empty() && dfn_FamilyListed(families, recordName.c_str())) {
            std::printf("left out: shadowed by the installed font family \"%s\"\n",
                        ShadowingFamily(families, recordName).c_str());
        } else {
            std::printf("left out: it has no name\n");
        }
        // Metrics are printed for a record that was left out too, as long as it is sound. The
        // queries need a face that the driver built.
        if (sound) {
            if (DeviceFontBlock *block = dfn_ConvertFontRecord(pdev, bytes, length)) {
                PrintMetrics(block);
                dfn_FreeFontBlock(pdev, block);
            }
            if (face && face <= pdev->deviceFontCount)
                PrintQueries(held.pdev, face, text, points, static_cast<LONG>(gdi.ulLogPixelsX));
        }
        if (bytes)
            dfn_FreeDeviceFontRecord(bytes);
        // Kept for damaged and unreadable records too, since the repeat test looks at the record
        // directly before.
        previous = recordName;
    }
    // Freed only after the loop, which searches the list for each shadowed record.
    if (families)
        GlobalFree(families);
    return 0;
}

} // namespace brenna
