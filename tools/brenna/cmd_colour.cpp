// brenna colour profile FILE | colour match (--profile FILE | --monitor KELVIN:GAMMA) R,G,B...:
// what a colour profile holds and what colour matching makes of colours,
// so that a person can see it before printing. FILE is a Windows path or a
// host path inside the system root.
#include "commands.h"
#include "item_number.h"
#include "tool_settings.h"

#include "ddd_session.h"
#include "dmv.h"
#include "draw/clr.h"
#include "draw/icc.h"
#include "itm_behav.h"

#include "plt/paths.h"
#include "plt/root.h"
#include "plt/text.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace brenna {

namespace {

const char kUsage[] = "usage: brenna colour profile FILE | colour match (--profile FILE | --monitor KELVIN:GAMMA | "
                      "--printer NAME [ID=VALUE...]) R,G,B...";

// What a profile class is called.
const char *ClassName(const char *sig)
{
    struct Row {
        const char *sig, *name;
    };
    static const Row rows[] = {{"mntr", "monitor"},     {"scnr", "input device"}, {"prtr", "output device"},
                               {"link", "device link"}, {"spac", "colour space"}, {"abst", "abstract"},
                               {"nmcl", "named colour"}};
    for (const Row &r : rows) {
        if (!std::strcmp(r.sig, sig))
            return r.name;
    }
    // A class outside the table is no error: RunProfile still prints the raw signature beside this
    // word.
    return "unknown";
}

// The ANSI path of FILE (a Windows path, or a host path inside the root), or
// "" with a message when it has none.
bool AnsiPath(const std::string &file, std::string *ansi, std::string *error)
{
    // An empty answer means the path did not map to a Windows path, so the text is then taken as a
    // Windows path as it stands.
    std::u16string wide = plt_WindowsPathOf(file);
    if (wide.empty())
        wide = plt_FromUtf8(file);
    // The first call only measures and tests. WC_NO_BEST_FIT_CHARS matters because a best-fit
    // substitute would not set lossy, and the path could then quietly name another file.
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) {
        *error = "the path '" + file + "' has characters the ANSI code page lacks";
        return false;
    }
    // The length of -1 makes n count the terminating null, so the buffer holds a complete C string
    // and can be assigned without a length.
    std::vector<char> out(n);
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, out.data(), n, nullptr, nullptr);
    *ansi = out.data();
    return true;
}

std::string Refusal(INT status)
{
    return "code " + std::to_string(status) + " (" + icc_StatusName(status) + "): " + icc_StatusText(status);
}

// profile FILE: the header fields, the tags and the transform it gives.
int RunProfile(int argc, char **argv)
{
    // The count is tested first, so argv[0] is read only when it exists. A leading '-' is taken
    // for a mistyped option, not a file name.
    if (argc != 1 || argv[0][0] == '-')
        return Fail(kUsage);
    std::string path, error;
    if (!AnsiPath(argv[0], &path, &error))
        return Fail("colour profile: " + error);
    std::printf("file: %s\n", path.c_str());
    IccProfileInfo info;
    INT status = icc_ReadProfileInfo(path.c_str(), &info);
    // The header fields are printed even for a profile that is refused for another reason, so the
    // user sees what kind of file it was. Only when the file could not be opened or read is there
    // nothing to show.
    if (status != ICC_CANNOT_OPEN && status != ICC_READ_FAILED) {
        // Four signature characters and the terminator.
        char cls[5], space[5], pcs[5];
        icc_SignatureText(info.profileClass, cls);
        icc_SignatureText(info.colourSpace, space);
        icc_SignatureText(info.connectionSpace, pcs);
        std::printf("bytes: %u\nclass: %s (%s)\ncolour space: %s\nconnection space: %s\n", info.fileBytes, cls,
                    ClassName(cls), space, pcs);
    }
    // A profile whose directory reads well can still be refused as a transform. The load therefore
    // overwrites status, and the one check at the end reports a failure of either stage.
    if (status == ICC_OK) {
        std::printf("tags: %u\n", info.tagCount);
        for (DWORD i = 0; i < info.tagCount; ++i) {
            char sig[5];
            icc_SignatureText(info.tags[i].signature, sig);
            std::printf("  %s offset %u size %u\n", sig, info.tags[i].offset, info.tags[i].size);
        }
        // The tag array belongs to the caller after a successful read and is released here, once
        // the listing is done; info.tags must not be used below.
        icc_Free(info.tags);
        IccTransform transform = {};
        status = icc_LoadProfile(&transform, path.c_str());
        if (status == ICC_OK)
            std::printf("transform: %s (mode %d)\n", transform.mode == ICC_MODE_LUT ? "lookup table" : "matrix",
                        transform.mode);
        // Runs after a failed load too, which is why the transform starts zeroed.
        icc_ResetTransform(&transform);
    }
    if (status != ICC_OK)
        return Fail("colour profile: refused, " + Refusal(status));
    return 0;
}

// One "R,G,B" of 0..255 values.
bool ParseColour(const char *text, BYTE rgb[3])
{
    // Each number must be followed by its own delimiter: a comma after the first two, the end of
    // the text after the third. "255,128,0" passes; "1,2" fails at the second number, "1,2,3,4" at
    // the third, and "1,,3" because strtol consumes nothing. A number too large for long is
    // clamped by strtol and fails the range test. On failure rgb may be partly written.
    const char *p = text;
    for (int k = 0; k < 3; ++k) {
        char *end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p || v < 0 || v > 255 || (k < 2 && *end != ',') || (k == 2 && *end != '\0'))
            return false;
        rgb[k] = static_cast<BYTE>(v);
        // Steps over the comma. After the third number this points past the terminator, but the
        // loop ends before it is read.
        p = end + 1;
    }
    return true;
}

// What a printer's job holds open while its colours are matched.
struct PrinterRun {
    // The members start empty and are filled in the order library, printer and session, context,
    // so the destructor can tell how far the setup came whichever return is taken.
    HANDLE printer = nullptr;
    ModelSession *session = nullptr;
    bool library = false;
    ColourContext *context = nullptr;
    // Releases in reverse order of acquisition: the context goes before the session and printer it
    // was set up under, and the settings library last.
    ~PrinterRun()
    {
        clr_FreeColourContext(&context);
        if (session)
            ddd_CloseSession(session);
        if (printer)
            ClosePrinter(printer);
        if (library)
            DropSettingsLibrary();
    }
};

// Pixels are stored blue, green, red, so the bytes 0,128,255 print as "255,128,0". With
// CLR_OUT_GRAY only the first byte is read. Callers handle negative results themselves.
std::string Bytes(const BYTE *p, INT result)
{
    char text[32];
    if (result == CLR_OUT_GRAY)
        std::snprintf(text, sizeof(text), "grey %u", p[0]);
    else
        std::snprintf(text, sizeof(text), "%u,%u,%u", p[2], p[1], p[0]);
    return text;
}

// match --printer NAME [ID=VALUE...]: the colour setup of the printer's default
// settings changed as given, and per colour each chain's bits and output.
int MatchForPrinter(const std::string &printer, const std::vector<std::string> &changes,
                    const std::vector<const char *> &colours, const std::vector<BYTE> &pixels)
{
    // Declared before anything is opened, so that every return below releases what has been taken
    // so far.
    PrinterRun run;
    std::string error;
    run.library = TakeSettingsLibrary(error);
    if (!run.library)
        return Fail("colour match: " + error);
    if (!OpenPrinterAndModel(printer, run.printer, run.session, error))
        return Fail("colour match: " + error);
    std::u16string name = plt_FromUtf8(printer);
    auto doc = std::make_unique<DocumentSettings>();
    auto dev = std::make_unique<DeviceSettings>();
    // Both structures are zeroed first, so a field the builders leave alone reads as zero instead
    // of heap contents.
    std::memset(doc.get(), 0, sizeof(DocumentSettings));
    std::memset(dev.get(), 0, sizeof(DeviceSettings));
    if (!dmv_LoadDeviceSettings(run.printer, dev.get(), run.session))
        return Fail("colour match: the device settings of '" + printer + "' cannot be built");
    // The null device argument keeps the device settings loaded just above; only the document
    // settings are built here.
    if (!itm_BuildDefaultSettings(run.session, doc.get(), nullptr, name.c_str()))
        return Fail("colour match: the default settings of '" + printer + "' cannot be built");
    // The changes have to be in place before clr_SetupColour, which derives the context from both
    // structures. The first one refused ends the command before any colour is converted.
    for (const std::string &arg : changes) {
        ItemChange change;
        if (!ParseItemChange(arg.c_str(), run.session, change, error))
            return Fail("colour match: " + error);
        if (!itm_SetItemValue(change.item, doc.get(), dev.get(), -1, change.type, &change.value))
            return Fail("colour match: item " + std::to_string(change.item) + " does not take '" +
                        arg.substr(arg.find('=') + 1) + "'");
    }
    INT status = clr_SetupColour(&run.context, doc.get(), dev.get(), utl_ResourceModule(), nullptr);
    if (status != 0)
        return Fail("colour match: the colour setup fails the job start (" + std::to_string(status) +
                    (status == CLR_GRAPHICS_PROFILE_FAILED || status == CLR_IMAGE_PROFILE_FAILED
                         ? ", the profile warning was cancelled)"
                         : ")"));
    ColourContext *c = run.context;
    std::printf("setup flags: 0x%03X\n", c->setupFlags);
    // The image chain word as the colour engine's series test sets it at each image blit.
    INT colourMode = static_cast<INT>(dmv_GetValueOrMinusOne(doc.get(), dev.get(), 270) & 0xFF);
    // Only the hold bit survives from the old word; the other bits are rebuilt from what the
    // context holds. No blit happens here, so without this step clr_ConvertImage would run on a
    // word not prepared for images.
    c->imageChain = static_cast<WORD>((c->imageChain & CLR_CHAIN_HOLD) | (c->imageAdjust ? CLR_CHAIN_ADJUST : 0) |
                                      (c->monitor ? CLR_CHAIN_MONITOR : 0) | (c->imageProfile ? CLR_CHAIN_PROFILE : 0) |
                                      (colourMode == 1 ? CLR_CHAIN_BLACK : 0));
    for (size_t i = 0; i < colours.size(); ++i) {
        // Colour i occupies bytes 3i to 3i+2, since RunMatch appends the pixels in the order of
        // the colour words.
        const BYTE *px = &pixels[i * 3];
        std::string line = colours[i];
        const char *names[2] = {"text", "graphics"};
        for (INT cls = 0; cls < 2; ++cls) {
            BYTE out[3] = {};
            INT r = clr_ConvertPixels(c, nullptr, doc.get(), dev.get(), FALSE, px, out, 1, 1, cls, FALSE);
            // Read after the conversion, so the line shows the chain word as the call left it.
            WORD bits = cls == 0 ? c->textChain : c->graphicsChain;
            char head[48];
            std::snprintf(head, sizeof(head), "  %s 0x%02X ", names[cls], bits);
            line += head + (r < 0 ? "failed (" + std::to_string(r) + ")" : Bytes(out, r));
        }
        BYTE out[3] = {};
        INT r = clr_ConvertImage(c, px, out, 1, 1, nullptr, nullptr, 0, CLR_KIND_RGB, 24, FALSE);
        char head[48];
        std::snprintf(head, sizeof(head), "  image 0x%02X ", c->imageChain);
        // A chain that fails is noted in the line and the remaining colours still run; the exit
        // status stays 0.
        line += head + (r < 0 ? "failed (" + std::to_string(r) + ")" : Bytes(out, r));
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

// match (--profile FILE | --monitor KELVIN:GAMMA) R,G,B...: each colour matched.
int RunMatch(int argc, char **argv)
{
    // The order of the tests matters. An option takes its value with ++i, so a path containing '='
    // is not mistaken for a change. A repeated option no longer matches its test, falls through to
    // the last branch and gives the usage.
    std::string profile, monitor, printer;
    std::vector<const char *> colours;
    std::vector<std::string> changes;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--profile") && i + 1 < argc && profile.empty())
            profile = argv[++i];
        else if (!std::strcmp(argv[i], "--monitor") && i + 1 < argc && monitor.empty())
            monitor = argv[++i];
        else if (!std::strcmp(argv[i], "--printer") && i + 1 < argc && printer.empty())
            printer = argv[++i];
        else if (std::strchr(argv[i], '='))
            changes.push_back(argv[i]);
        else if (argv[i][0] != '-')
            colours.push_back(argv[i]);
        else
            return Fail(kUsage);
    }
    // Each bool counts as 0 or 1, so the sum demands exactly one source. ID=VALUE changes make
    // sense only for a printer's settings and are refused with the other two.
    int sources = !profile.empty() + !monitor.empty() + !printer.empty();
    if (sources != 1 || colours.empty() || (!changes.empty() && printer.empty()))
        return Fail(kUsage);
    // The colours are parsed before a source is opened, so a mistyped one is reported first. They
    // are stored blue first: "255,128,0" becomes 0,128,255.
    std::vector<BYTE> pixels;
    for (const char *c : colours) {
        BYTE rgb[3];
        if (!ParseColour(c, rgb))
            return Fail(std::string("colour match: '") + c + "' is not R,G,B with values 0 to 255");
        pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0]});
    }
    if (!printer.empty())
        return MatchForPrinter(printer, changes, colours, pixels);
    IccTransform transform = {};
    INT status;
    if (!profile.empty()) {
        std::string path, error;
        if (!AnsiPath(profile, &path, &error))
            return Fail("colour match: " + error);
        status = icc_LoadProfile(&transform, path.c_str());
        if (status != ICC_OK)
            return Fail("colour match: the profile is refused, " + Refusal(status));
    } else {
        int kelvin = 0, gamma = 0;
        char tail = 0;
        // The extra %c catches trailing text: "6500:22" converts two fields, "6500:22x" three and
        // "6500" one, so only the exact form gives 2.
        if (std::sscanf(monitor.c_str(), "%d:%d%c", &kelvin, &gamma, &tail) != 2)
            return Fail("colour match: --monitor wants KELVIN:GAMMA, as 6500:22");
        status = icc_UseMonitorProfile(&transform, kelvin, gamma);
        if (status != ICC_OK)
            return Fail("colour match: no built-in profile " + monitor +
                        " (temperatures 5000, 6500, 9300; gamma codes 10, 14, 18, 22, 26)");
    }
    std::printf("transform: %s (mode %d)\n", transform.mode == ICC_MODE_LUT ? "lookup table" : "matrix",
                transform.mode);
    std::vector<BYTE> out(pixels.size());
    // The last argument counts pixels, not bytes; both buffers hold three bytes per colour.
    icc_ConvertRgb(&transform, pixels.data(), out.data(), static_cast<DWORD>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i)
        std::printf("%s -> %u,%u,%u\n", colours[i], out[i * 3 + 2], out[i * 3 + 1], out[i * 3]);
    icc_ResetTransform(&transform);
    return 0;
}

}  // namespace

// Without extern, a const at namespace scope would be local to this source file and other files
// could not link to the text.
extern const char kColourHelp[] =
    "usage: brenna colour profile FILE\n"
    "       brenna colour match (--profile FILE | --monitor KELVIN:GAMMA | --printer NAME [ID=VALUE...])\n"
    "                           R,G,B...\n"
    "profile  the class, colour space, connection space, tags (offsets and sizes) and the\n"
    "         transform of an ICC profile, or the code and the reason it is refused\n"
    "match    each colour as colour matching turns it (RGB in, sRGB out)\n"
    "  --profile FILE          an ICC profile file\n"
    "  --monitor KELVIN:GAMMA  a built-in monitor profile: 5000, 6500 or 9300 K and a gamma\n"
    "                          code 10, 14, 18, 22 or 26 (6500:22)\n"
    "  --printer NAME          the colour setup of the printer's default settings, changed by\n"
    "                          ID=VALUE as given: the setup flags and, per colour, each chain's\n"
    "                          bits and output (a profile warning is answered as scripted)\n"
    "FILE is a Windows path or a host path inside the system root.\n"
    "exit status: 0 done, 1 failed (one line on standard error)\n";

// colour profile|match ...
int RunColour(int argc, char **argv)
{
    if (argc < 1)
        return Fail(kUsage);
    bool profile = !std::strcmp(argv[0], "profile");
    if (!profile && std::strcmp(argv[0], "match"))
        return Fail(std::string("colour: unknown subcommand '") + argv[0] + "' (profile or match)");
    // The arguments are checked before the root, so a wrong subcommand is reported even when no
    // root exists. Both subcommands run only with the root made.
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    // The subcommand word is dropped, so argv[0] in either function is its first own argument.
    return profile ? RunProfile(argc - 1, argv + 1) : RunMatch(argc - 1, argv + 1);
}

}  // namespace brenna
