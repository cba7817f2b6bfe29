// Writer of string-resource modules in the platform's resource file format.
#include "mbd.h"

#include <cstring>

namespace {

void put16(MbdBytes &b, WORD v)
{
    b.push_back((BYTE)(v & 0xFF));
    b.push_back((BYTE)(v >> 8));
}

void put32(MbdBytes &b, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((BYTE)(v >> (8 * i)));
}

} // namespace

// String ids are grouped into blocks of sixteen (block (id / 16) + 1), each
// string a u16 character count and its characters; data is 4-byte aligned.
MbdBytes mbd_BuildResourceFile(const std::map<UINT, std::u16string> &strings, const std::vector<MbdResource> &others)
{
    std::vector<MbdResource> all;
    std::map<UINT, std::map<UINT, std::u16string>> blocks;
    // Id 35 goes to block 35 >> 4 = 2, slot 35 & 15 = 3, and that block is named 3. A block exists
    // only when at least one of its ids is given.
    for (const auto &s : strings)
        blocks[s.first >> 4][s.first & 15] = s.second;
    for (const auto &block : blocks) {
        MbdResource r;
        r.type = 6;
        r.name = (WORD)(block.first + 1);
        // All sixteen slots are written, an absent string as count 0, because a string carries no
        // id and is found by its place in the block.
        for (UINT i = 0; i < 16; ++i) {
            auto it = block.second.find(i);
            std::u16string text = it == block.second.end() ? std::u16string() : it->second;
            put16(r.data, (WORD)text.size());
            for (char16_t c : text)
                put16(r.data, (WORD)c);
        }
        all.push_back(r);
    }
    all.insert(all.end(), others.begin(), others.end());
    MbdBytes out;
    for (char c : {'B', 'R', 'S', 'C'})
        out.push_back((BYTE)c);
    put16(out, 1);
    put16(out, (WORD)all.size());
    size_t directory = out.size();
    // The entries are reserved first and filled in once each offset is known; sixteen bytes are
    // the four words and two dwords copied in below.
    out.resize(directory + 16 * all.size(), 0);
    for (size_t i = 0; i < all.size(); ++i) {
        // The padding comes before the offset is taken, so each entry points at aligned data; the
        // size in the entry leaves it out.
        while (out.size() % 4)
            out.push_back(0);
        DWORD offset = (DWORD)out.size();
        out.insert(out.end(), all[i].data.begin(), all[i].data.end());
        MbdBytes e;
        put16(e, all[i].type);
        put16(e, all[i].name);
        put16(e, all[i].language);
        put16(e, 0);
        put32(e, offset);
        put32(e, (DWORD)all[i].data.size());
        std::memcpy(&out[directory + 16 * i], e.data(), 16);
    }
    return out;
}
