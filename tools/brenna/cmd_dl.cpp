// brenna dl dump FILE [--store]: what a held page or a job copy holds, one
// display-list command a line (offset, characters, mnemonic, decoded
// arguments; data as length and checksum) and a job copy's header and trailer
// payloads as text, decoded with the player's own tables; with --store, a page
// store's work file: its stored pages, tagged records and the display-list
// stretches between them. The first bad byte ends the dump with one line
// naming its offset and status 1.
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
    "usage: brenna dl dump FILE [--store]\n"
    "The display-list bytes of FILE (a job copy \".vfd\" or bytes the driver recorded), one\n"
    "command a line: its offset, its two characters, its mnemonic and its arguments (data\n"
    "blocks as their length and checksum); a job header or trailer as text lines from its\n"
    "universal exit. FILE is a host path, or a Windows path inside the system root.\n"
    "  --store  FILE is a page store's work file (\"VTP*.tmp\") a job left behind: a line\n"
    "           \"page N\" where each stored page begins, each tagged record as a line (its\n"
    "           offset, \"record\", its tag, \"link\" and the distance to the page's next\n"
    "           record, its payload: the page setup's fields, the transform's six numbers),\n"
    "           and the commands between the records. A page ends with its END_PAGE record.\n"
    "The first byte that is not a whole valid command, or of a damaged record (an unknown\n"
    "tag, a length not its tag's, a link that does not lead to the next record), ends the\n"
    "dump with one line naming its offset.\n"
    "exit status: 0 done, 1 failed (one line on standard error)\n";

namespace {

const char kUsage[] = "usage: brenna dl dump FILE [--store]";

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

int Dump(const std::string &file, bool store)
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
    const BYTE *data = reinterpret_cast<const BYTE *>(bytes.data());
    DWORD length = static_cast<DWORD>(bytes.size());
    const char *damage = nullptr;
    INT status = store ? dl_DumpStore(channel, data, length, text, &offset, &damage)
                       : dl_DumpBytes(channel, data, length, 0, text, &offset);
    och_Destroy(channel);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (damage)
        return Fail("dl dump: " + file + ": offset " + std::to_string(offset) + ": " + damage);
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
        return Dump(argv[1], false);
    if (argc == 3 && argv[1][0] != '-' && std::strcmp(argv[2], "--store") == 0)
        return Dump(argv[1], true);
    if (argc == 3 && std::strcmp(argv[1], "--store") == 0 && argv[2][0] != '-')
        return Dump(argv[2], true);
    return Fail(kUsage);
}

}  // namespace brenna
