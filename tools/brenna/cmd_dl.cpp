// brenna dl dump FILE: what a held page or a job copy holds, one display-list
// command a line (offset, characters, mnemonic, decoded arguments; data as
// length and checksum) and a job copy's header and trailer payloads as text,
// decoded with the player's own tables. The first bad byte ends the dump with
// one line naming its offset and status 1.
#include "commands.h"

#include "draw/dl.h"
#include "och.h"
#include "plt/paths.h"
#include "plt/text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace brenna {

extern const char kDlHelp[] =
    "usage: brenna dl dump FILE\n"
    "The display-list bytes of FILE (a job copy \".vfd\" or bytes the driver recorded), one\n"
    "command a line: its offset, its two characters, its mnemonic and its arguments (data\n"
    "blocks as their length and checksum); a job header or trailer as text lines from its\n"
    "universal exit. FILE is a host path, or a Windows path inside the system root.\n"
    "The first byte that is not a whole valid command ends the dump with one line naming its\n"
    "offset.\n"
    "exit status: 0 done, 1 failed (one line on standard error)\n";

namespace {

const char kUsage[] = "usage: brenna dl dump FILE";

// A Windows path ("C:\..." or "\\server\...") maps into the system root; any
// other is a host path.
bool HostPathOf(const std::string &file, std::string &host, std::string &error)
{
    bool windows = (file.size() > 2 && file[1] == ':' && (file[2] == '\\' || file[2] == '/')) ||
                   file.rfind("\\\\", 0) == 0;
    if (!windows) {
        host = file;
        return true;
    }
    if (!RootIsMade(error))
        return false;
    if (plt_MapPath(plt_FromUtf8(file).c_str(), host) != ERROR_SUCCESS) {
        error = "'" + file + "' is not a path inside the system root";
        return false;
    }
    return true;
}

int Dump(const std::string &file)
{
    std::string host, error, bytes;
    if (!HostPathOf(file, host, error))
        return Fail("dl dump: " + error);
    if (!ReadInputFile(host, bytes, error))
        return Fail("dl dump: " + error);
    if (bytes.size() > 0x7FFFFFFFu)
        return Fail("dl dump: '" + file + "' is larger than 2 GB");
    // The channel's counted allocator holds each command's blocks.
    OutputChannel *channel = och_Create(nullptr);
    if (!channel)
        return Fail("dl dump: out of memory");
    std::string text;
    ULONGLONG offset = 0;
    INT status = dl_DumpBytes(channel, reinterpret_cast<const BYTE *>(bytes.data()), static_cast<DWORD>(bytes.size()),
                              0, text, &offset);
    och_Destroy(channel);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (status != DL_OK) {
        const char *why = status == DL_BAD_DATA         ? "an invalid opcode or a command cut short"
                          : status == DL_HANDLER_FAILED ? "arguments the player refuses"
                                                        : "a read error";
        return Fail("dl dump: " + file + ": offset " + std::to_string(offset) + ": " + why + " (" +
                    dl_StatusName(status) + ")");
    }
    return 0;
}

}  // namespace

int RunDl(int argc, char **argv)
{
    if (argc >= 1 && std::strcmp(argv[0], "dump") != 0)
        return Fail(std::string("dl: unknown subcommand '") + argv[0] + "'");
    if (argc == 2 && argv[1][0] != '-')
        return Dump(argv[1]);
    return Fail(kUsage);
}

}  // namespace brenna
