// brenna colour profile FILE | colour match (--profile FILE | --monitor KELVIN:GAMMA) R,G,B...:
// what a colour profile holds and what colour matching makes of colours,
// so that a person can see it before printing. FILE is a Windows path or a
// host path inside the system root.
#include "commands.h"

#include "draw/icc.h"

#include "plt/paths.h"
#include "plt/root.h"
#include "plt/text.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace brenna {

namespace {

const char kUsage[] = "usage: brenna colour profile FILE | colour match (--profile FILE | --monitor KELVIN:GAMMA) "
                      "R,G,B...";

// What a profile class is called.
const char *ClassName(const char *sig)
{
    struct Row { const char *sig, *name; };
    static const Row rows[] = {{"mntr", "monitor"}, {"scnr", "input device"}, {"prtr", "output device"},
                               {"link", "device link"}, {"spac", "colour space"}, {"abst", "abstract"},
                               {"nmcl", "named colour"}};
    for (const Row &r : rows) {
        if (!std::strcmp(r.sig, sig))
            return r.name;
    }
    return "unknown";
}

// The ANSI path of FILE (a Windows path, or a host path inside the root), or
// "" with a message when it has none.
bool AnsiPath(const std::string &file, std::string *ansi, std::string *error)
{
    std::u16string wide = plt_WindowsPathOf(file);
    if (wide.empty())
        wide = plt_FromUtf8(file);
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) {
        *error = "the path '" + file + "' has characters the ANSI code page lacks";
        return false;
    }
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
    if (argc != 1 || argv[0][0] == '-')
        return Fail(kUsage);
    std::string path, error;
    if (!AnsiPath(argv[0], &path, &error))
        return Fail("colour profile: " + error);
    std::printf("file: %s\n", path.c_str());
    IccProfileInfo info;
    INT status = icc_ReadProfileInfo(path.c_str(), &info);
    if (status != ICC_CANNOT_OPEN && status != ICC_READ_FAILED) {
        char cls[5], space[5], pcs[5];
        icc_SignatureText(info.profileClass, cls);
        icc_SignatureText(info.colourSpace, space);
        icc_SignatureText(info.connectionSpace, pcs);
        std::printf("bytes: %u\nclass: %s (%s)\ncolour space: %s\nconnection space: %s\n", info.fileBytes, cls,
                    ClassName(cls), space, pcs);
    }
    if (status == ICC_OK) {
        std::printf("tags: %u\n", info.tagCount);
        for (DWORD i = 0; i < info.tagCount; ++i) {
            char sig[5];
            icc_SignatureText(info.tags[i].signature, sig);
            std::printf("  %s offset %u size %u\n", sig, info.tags[i].offset, info.tags[i].size);
        }
        icc_Free(info.tags);
        IccTransform transform = {};
        status = icc_LoadProfile(&transform, path.c_str());
        if (status == ICC_OK)
            std::printf("transform: %s (mode %d)\n", transform.mode == ICC_MODE_LUT ? "lookup table" : "matrix",
                        transform.mode);
        icc_ResetTransform(&transform);
    }
    if (status != ICC_OK)
        return Fail("colour profile: refused, " + Refusal(status));
    return 0;
}

// One "R,G,B" of 0..255 values.
bool ParseColour(const char *text, BYTE rgb[3])
{
    const char *p = text;
    for (int k = 0; k < 3; ++k) {
        char *end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p || v < 0 || v > 255 || (k < 2 && *end != ',') || (k == 2 && *end != '\0'))
            return false;
        rgb[k] = static_cast<BYTE>(v);
        p = end + 1;
    }
    return true;
}

// match (--profile FILE | --monitor KELVIN:GAMMA) R,G,B...: each colour matched.
int RunMatch(int argc, char **argv)
{
    std::string profile, monitor;
    std::vector<const char *> colours;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--profile") && i + 1 < argc && profile.empty())
            profile = argv[++i];
        else if (!std::strcmp(argv[i], "--monitor") && i + 1 < argc && monitor.empty())
            monitor = argv[++i];
        else if (argv[i][0] != '-')
            colours.push_back(argv[i]);
        else
            return Fail(kUsage);
    }
    if (profile.empty() == monitor.empty() || colours.empty())
        return Fail(kUsage);
    std::vector<BYTE> pixels;
    for (const char *c : colours) {
        BYTE rgb[3];
        if (!ParseColour(c, rgb))
            return Fail(std::string("colour match: '") + c + "' is not R,G,B with values 0 to 255");
        pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0]});
    }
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
    icc_ConvertRgb(&transform, pixels.data(), out.data(), static_cast<DWORD>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i)
        std::printf("%s -> %u,%u,%u\n", colours[i], out[i * 3 + 2], out[i * 3 + 1], out[i * 3]);
    icc_ResetTransform(&transform);
    return 0;
}

} // namespace

extern const char kColourHelp[] =
    "usage: brenna colour profile FILE\n"
    "       brenna colour match (--profile FILE | --monitor KELVIN:GAMMA) R,G,B...\n"
    "profile  the class, colour space, connection space, tags (offsets and sizes) and the\n"
    "         transform of an ICC profile, or the code and the reason it is refused\n"
    "match    each colour as colour matching turns it (RGB in, sRGB out)\n"
    "  --profile FILE          an ICC profile file\n"
    "  --monitor KELVIN:GAMMA  a built-in monitor profile: 5000, 6500 or 9300 K and a gamma\n"
    "                          code 10, 14, 18, 22 or 26 (6500:22)\n"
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
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    return profile ? RunProfile(argc - 1, argv + 1) : RunMatch(argc - 1, argv + 1);
}

} // namespace brenna
