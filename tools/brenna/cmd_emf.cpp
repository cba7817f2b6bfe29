// brenna emf dump FILE: the records of an enhanced metafile one a line (its
// offset, its kind and its decoded arguments), checked as playback checks
// them, so a person sees what a file asks of the driver; the first damaged
// record ends the dump with one line naming its offset and status 1.
#include "commands.h"

#include "plt/emf.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace brenna {

extern const char kEmfHelp[] =
    "usage: brenna emf dump FILE\n"
    "The records of the enhanced metafile FILE (a host path), one a line: the record's offset,\n"
    "its kind and its decoded arguments (points, rectangles, handle indexes, colours, text,\n"
    "bitmap sizes and raster operations), up to its end-of-file record. Each record is checked\n"
    "as playback checks it: its size (at least 8, a multiple of 4, inside the file), its counts\n"
    "and offsets (points, polygons, bitmap header and bits, text, widths) inside it, its handle\n"
    "indexes below the header's count, and no restore of a state that was not saved. The first\n"
    "damaged record ends the dump with one line naming its offset.\n"
    "exit status: 0 done, 1 a damaged or unreadable file (one line on standard error), 2 a wrong\n"
    "command line\n";

namespace {

const char kUsage[] = "usage: brenna emf dump FILE";

} // namespace

int RunEmf(int argc, char **argv)
{
    if (argc >= 1 && !std::strcmp(argv[0], "--help")) {
        std::printf("%s", kEmfHelp);
        return 0;
    }
    if (argc != 2 || std::strcmp(argv[0], "dump") != 0) {
        return Fail(std::string("emf: give dump and one FILE\n") + kUsage, 2);
    }
    std::string bytes, error;
    if (!ReadInputFile(argv[1], bytes, error))
        return Fail("emf dump: " + error);
    std::vector<std::string> lines;
    bool sound = plt_EmfDump(std::vector<BYTE>(bytes.begin(), bytes.end()), &lines, &error);
    for (const std::string &line : lines)
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (!sound)
        return Fail("emf dump: " + std::string(argv[1]) + ": damaged record at offset " + error);
    return 0;
}

} // namespace brenna
