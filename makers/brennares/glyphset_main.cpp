// brennags OUTPUT: writes the Shift-JIS glyph set of the resource module (type
// 260, id 6): every code of code page 932 that maps to a character, as an
// FD_GLYPHSET in its 64-bit layout. Header (size, GS_16BIT_HANDLES, glyph
// count, run count), then the runs (first character, glyph count, and the
// handle pointer stored as the offset of the run's handles from the set's
// start: the driver rebases it), then the handles (the 32-bit Shift-JIS codes)
// of all runs in run order. Runs are the ascending Unicode characters the
// codes map to; a character two codes reach keeps the lower code.
#include <windows.h>
#include <winddi.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

namespace {

void Put16(std::vector<BYTE> &out, unsigned v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

void Put32(std::vector<BYTE> &out, unsigned long long v, int bytes = 4)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void Take(std::map<WCHAR, unsigned> &map, const CHAR *bytes, int count, unsigned code)
{
    WCHAR wide[2] = {};
    if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, count, wide, 2) == 1 && !map.count(wide[0]))
        map[wide[0]] = code;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: brennags OUTPUT\n");
        return 2;
    }
    std::map<WCHAR, unsigned> map;
    for (unsigned b = 0; b < 256; b++) {
        bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead) {
            for (unsigned t = 0x40; t <= 0xFC; t++) {
                if (t == 0x7F)
                    continue;
                CHAR pair[2] = {static_cast<CHAR>(b), static_cast<CHAR>(t)};
                Take(map, pair, 2, (b << 8) | t);
            }
        } else {
            CHAR one = static_cast<CHAR>(b);
            Take(map, &one, 1, b);
        }
    }
    std::vector<std::pair<WCHAR, std::vector<unsigned>>> runs;
    for (const auto &[wide, code] : map) {
        if (runs.empty() || runs.back().first + runs.back().second.size() != wide || runs.back().second.size() == 0xFFFF)
            runs.push_back({wide, {}});
        runs.back().second.push_back(code);
    }
    size_t head = offsetof(FD_GLYPHSET, awcrun) + runs.size() * sizeof(WCRUN);
    size_t total = head + map.size() * sizeof(HGLYPH);
    std::vector<BYTE> out;
    Put32(out, total);
    Put32(out, GS_16BIT_HANDLES);
    Put32(out, map.size());
    Put32(out, runs.size());
    size_t at = head;
    for (const auto &run : runs) {
        Put16(out, run.first);
        Put16(out, static_cast<unsigned>(run.second.size()));
        Put32(out, 0);  // the padding before the 64-bit pointer
        Put32(out, at, 8);
        at += run.second.size() * sizeof(HGLYPH);
    }
    for (const auto &run : runs)
        for (unsigned code : run.second)
            Put32(out, code);
    if (out.size() != total || map.empty()) {
        std::fprintf(stderr, "brennags: code page 932 gave no glyph set\n");
        return 1;
    }
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char *>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::fprintf(stderr, "brennags: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
