// Fuzz target of the colour profiles' check over arbitrary file bytes and
// path texts, on the colour sample's sheet. Byte 0: bit 0 the code page (932,
// else 1252), bit 1 the path is the file's own (else the folder and the text
// of the input's name part, which may name no file), bit 2 the folder is
// padded to about 128 bytes; byte 1 the length of the name part; then the
// name part's bytes in the code page and the file's bytes. The check must
// answer 1 or 0, show exactly one message for 0 and none for 1, and accept
// only a path that converts exactly within 128 bytes, and the input's file
// only when its header is a usable RGB monitor (XYZ) or scanner (XYZ or Lab)
// profile.
#include "pge_testing.h"

#include "pages/gph.h"

#include "plt/desktop.h"
#include "plt/root.h"
#include "plt/user.h"
#include "utl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "profile_check_fuzz: %s\n", what);
    std::abort();
}

pgetest::PageWorld &World()
{
    static pgetest::PageWorld *world = [] {
        auto *made = new pgetest::PageWorld;
        std::string why;
        if (!pgetest::MakeBenchRoot("profile_check_fuzz") || !made->Open(nullptr, &why)) {
            std::fprintf(stderr, "profile_check_fuzz: the sheet cannot be opened: %s\n", why.c_str());
            std::abort();
        }
        return made;
    }();
    return *world;
}

// What the header of the bytes says, as the job's colour matching reads it.
bool UsableHeader(const std::vector<BYTE> &file)
{
    if (file.size() < 132 || std::memcmp(&file[36], "acsp", 4) != 0 || std::memcmp(&file[16], "RGB ", 4) != 0)
        return false;
    bool xyz = std::memcmp(&file[20], "XYZ ", 4) == 0, lab = std::memcmp(&file[20], "Lab ", 4) == 0;
    if (std::memcmp(&file[12], "mntr", 4) == 0)
        return xyz;
    return std::memcmp(&file[12], "scnr", 4) == 0 && (xyz || lab);
}

bool WriteAll(const std::u16string &path, const std::vector<BYTE> &bytes)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    World();
    BYTE control = data[0];
    size_t nameBytes = data[1];
    if (nameBytes > size - 2)
        nameBytes = size - 2;
    if (!plt_SetSetting("acp", (control & 1) ? "932" : "1252"))
        Die("the code page cannot be set");
    std::u16string folder = u"C:\\fz";
    if (control & 4)
        folder += u"\\" + std::u16string(118, u'f');
    CreateDirectoryW(u"C:\\fz", nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    std::u16string own = folder + u"\\p.icm";
    std::vector<BYTE> file(data + 2 + nameBytes, data + size);
    if (!WriteAll(own, file))
        Die("the profile cannot be written");
    std::u16string path = own;
    if (!(control & 2)) {
        std::vector<WCHAR> name(nameBytes + 1, 0);
        if (nameBytes)
            MultiByteToWideChar(CP_ACP, 0, (const char *)data + 2, (int)nameBytes, name.data(), (int)nameBytes);
        path = folder + u"\\" + std::u16string(name.data());
    }
    // The path's exact ANSI form, as the check must see it or refuse it.
    char ansi[GPH_PROFILE_PATH_BYTES + 1];
    BOOL usedDefault = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, ansi, (int)sizeof(ansi), nullptr,
                                    &usedDefault);
    bool convertible = bytes > 0 && !usedDefault;
    plt_ClearMessageBoxLog();
    INT answer = gph_CheckProfileFile(nullptr, utl_GetResourceModule(), path.c_str());
    size_t boxes = plt_MessageBoxLog().size();
    if (answer != 0 && answer != 1)
        Die("the check answered neither 1 nor 0");
    if (boxes != (answer ? 0u : 1u))
        Die("a refusal shows one message, an acceptance none");
    // Another path may name a file of the root that the input did not write.
    if (answer == 1 && (!convertible || (path == own && !UsableHeader(file))))
        Die("a profile that cannot be used was accepted");
    plt_ClearMessageBoxLog();
    plt_ClearDesktopLog();
    return 0;
}
