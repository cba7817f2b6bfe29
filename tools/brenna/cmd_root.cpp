// brenna root init DIR: a new system root with its spooler stores, font list and
// the stand-ins of Windows' own libraries in its system folder.
#include "commands.h"

#include "windows.h"
#include "winspool.h"

#include "plt/fonts.h"
#include "plt/root.h"
#include "plt/spooler.h"

#include <cstdio>
#include <cstring>

namespace brenna {

namespace {

// Number of forms the new root's spooler knows (the built-in ones), or -1.
int CountForms()
{
    HANDLE server = nullptr;
    if (!OpenPrinterW(nullptr, &server, nullptr))
        return -1;
    DWORD needed = 0, returned = 0;
    EnumFormsW(server, 1, nullptr, 0, &needed, &returned);
    std::string buf(needed, '\0');
    bool ok = EnumFormsW(server, 1, reinterpret_cast<LPBYTE>(buf.data()), needed, &needed, &returned);
    ClosePrinter(server);
    return ok ? static_cast<int>(returned) : -1;
}

} // namespace

// Makes a new system root with its spooler stores.
int RunRoot(int argc, char **argv)
{
    if (argc >= 1 && std::strcmp(argv[0], "init"))
        return Fail(std::string("root: unknown subcommand '") + argv[0] + "'\nusage: brenna root init DIR");
    if (argc != 2)
        return Fail("usage: brenna root init DIR");
    if (!plt_InitRoot(argv[1]))
        return Fail(std::string("cannot make a system root in ") + argv[1]);
    if (!plt_InitSpooler())
        return Fail(std::string("cannot make the spooler's stores in ") + argv[1]);
    // A root made again keeps the font list it has.
    std::string fonts;
    if (!plt_ReadFile(plt_FontListPath(), fonts) && !plt_WriteDefaultFontList())
        return Fail(std::string("cannot write the font list of ") + argv[1]);
    std::string why;
    if (!plt_InstallSystemFiles(BRENNA_SYSTEM_STAGE, &why))
        return Fail("cannot install the system libraries: " + why);
    int forms = CountForms();
    if (forms < 0)
        return Fail("the new system root's spooler does not answer");
    std::printf("system root %s ready: user %s on %s, %d built-in forms\n", plt_RootDir().c_str(),
                plt_GetSetting("user").c_str(), plt_GetSetting("computer").c_str(), forms);
    return 0;
}

} // namespace brenna
