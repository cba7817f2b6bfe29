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

} // namespace brtest
