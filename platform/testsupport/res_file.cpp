// Resource files for tests.
#include "res_file.h"

namespace brtest {

// Appends a little-endian WORD.
void Put16(Bytes &b, WORD v)
{
    b.push_back((BYTE)v);
    b.push_back((BYTE)(v >> 8));
}

// Appends a little-endian DWORD.
void Put32(Bytes &b, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((BYTE)(v >> (8 * i)));
}

// The file's header, entry table and data, in list order.
Bytes ResourceFile(const std::vector<ResEntry> &list)
{
    Bytes b = {'B', 'R', 'S', 'C'};
    Put16(b, 1);
    Put16(b, (WORD)list.size());
    // Data begins after the 8-byte header and 16 bytes per entry, at 40 for two entries; each
    // later offset adds the size alone, with no alignment.
    DWORD offset = 8 + 16 * (DWORD)list.size();
    for (const ResEntry &r : list) {
        Put16(b, r.type);
        Put16(b, r.name);
        Put16(b, r.language);
        Put16(b, 0);
        Put32(b, offset);
        Put32(b, (DWORD)r.data.size());
        offset += (DWORD)r.data.size();
    }
    for (const ResEntry &r : list)
        b.insert(b.end(), r.data.begin(), r.data.end());
    return b;
}

Bytes StringBlock(const std::vector<std::u16string> &strings)
{
    Bytes b;
    for (size_t i = 0; i < 16; ++i) {
        // A missing string becomes a zero count with no characters, and strings past the sixteenth
        // are left out.
        std::u16string s = i < strings.size() ? strings[i] : u"";
        Put16(b, (WORD)s.size());
        for (char16_t c : s)
            Put16(b, (WORD)c);
    }
    return b;
}

Bytes StringFile(UINT id, const std::u16string &text)
{
    std::vector<std::u16string> strings(16);
    // The low four bits pick the slot and the rest the block, numbered from 1: id 100 is slot 4 of
    // block 7.
    strings[id & 15] = text;
    return ResourceFile({{6, (WORD)((id >> 4) + 1), 0, StringBlock(strings)}});
}

} // namespace brtest
