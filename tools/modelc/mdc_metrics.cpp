// The readable form of a device font's width table: encoded into the font
// record's metrics block (its fixed fields from 6 bytes into the block, then
// the names, the single-byte widths, the font id text and the double-byte
// extension with its range widths, range tables and pair list), and decoded
// back for the dump. Offsets inside the block count from its byte 6 and are
// 16-bit, so the block stays below 64 KiB.
#include "mdc.h"

#include <algorithm>
#include <cctype>

namespace {

// Where the fields lie, from byte 6 of the block.
const size_t kBase = 6;
// The fixed fields end here, so the first part an encoder appends starts at offset 81 at the
// earliest. No part can start at offset 0, which leaves 0 free to mean that the part is absent.
const size_t kFixed = 81;
const size_t kAtCharset = 19, kAtPitch = 24, kAtAverage = 25, kAtMaxWidth = 27, kAtFirst = 29, kAtLast = 30,
             kAtDefault = 31, kAtNames = 39, kAtWidths = 57, kAtFontId = 73, kAtExtension = 77;
// The extension's head: three u32 offsets at 6, 10 and 14.
const size_t kExtensionHead = 18, kExtRanges = 6, kExtTables = 10, kExtPairs = 14;

// The Put methods overwrite bytes that must already exist, and the Add methods append. A part is
// written by storing Here() into its offset field first and then adding its bytes. All numbers go
// low byte first.
struct Writer {
    MbdBytes &b;
    // Needs at least kBase bytes in the buffer, or the subtraction wraps; the encoder's first
    // assign sees to that.
    size_t Here() const { return b.size() - kBase; }
    void Put8(size_t at, unsigned v) { b[kBase + at] = (BYTE)v; }
    void Put16(size_t at, unsigned v)
    {
        b[kBase + at] = (BYTE)v;
        b[kBase + at + 1] = (BYTE)(v >> 8);
    }
    void Put32(size_t at, unsigned v)
    {
        for (int i = 0; i < 4; ++i)
            b[kBase + at + i] = (BYTE)(v >> (8 * i));
    }
    void Add8(unsigned v) { b.push_back((BYTE)v); }
    void Add16(unsigned v)
    {
        b.push_back((BYTE)v);
        b.push_back((BYTE)(v >> 8));
    }
    void Add32(unsigned v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back((BYTE)(v >> (8 * i)));
    }
};

// A read outside the block returns 0 and clears ok, which is never set again. The decoder can
// therefore read on without a test after each field and look at ok in its loops and once at the
// end.
struct Reader {
    const BYTE *p;
    size_t size;  // from the base
    bool ok = true;
    // Written as a subtraction so that a huge offset from the block cannot wrap at + n round to a
    // small number.
    bool In(size_t at, size_t n) const { return at <= size && n <= size - at; }
    unsigned U8(size_t at)
    {
        if (!In(at, 1))
            return ok = false, 0;
        return p[at];
    }
    unsigned U16(size_t at)
    {
        if (!In(at, 2))
            return ok = false, 0;
        return p[at] | (p[at + 1] << 8);
    }
    unsigned U32(size_t at)
    {
        if (!In(at, 4))
            return ok = false, 0;
        return (unsigned)p[at] | ((unsigned)p[at + 1] << 8) | ((unsigned)p[at + 2] << 16) |
               ((unsigned)p[at + 3] << 24);
    }
    std::string Text(size_t at)
    {
        std::string s;
        // A text that runs to the end of the block without a NUL clears ok and returns what was
        // gathered so far.
        for (size_t i = at;; ++i) {
            if (!In(i, 1))
                return ok = false, s;
            if (!p[i])
                return s;
            s.push_back((char)p[i]);
        }
    }
};

} // namespace

bool mdc_EncodeWidthTable(const MdcWidthTable &t, MbdBytes &out, std::string &error)
{
    // The zero fill is what marks parts as absent: each offset field stays 0 unless its part is
    // written below.
    out.assign(kBase + kFixed, 0);
    Writer w{out};
    // A negative last stands for no last code and passes here; it is stored as 0, so it decodes as
    // 0.
    if (t.first < 0 || t.first > 255 || t.last > 255 || (t.last >= 0 && t.last < t.first)) {
        error = "a width table's first and last codes lie in 0..255, first before last";
        return false;
    }
    w.Put8(kAtCharset, t.charset);
    w.Put8(kAtPitch, t.pitch);
    w.Put16(kAtAverage, t.average);
    w.Put16(kAtMaxWidth, t.maxWidth);
    w.Put8(kAtFirst, (unsigned)t.first);
    w.Put8(kAtLast, t.last < 0 ? 0u : (unsigned)t.last);
    w.Put8(kAtDefault, t.defaultChar);
    if (!t.names.empty()) {
        if (t.names.size() > 2) {
            error = "a width table has at most two names (face and family)";
            return false;
        }
        w.Put16(kAtNames, (unsigned)w.Here());
        // Two texts are written even when one name is given, because the decoder reads two in a
        // row. A single name comes back as that name and an empty second one.
        for (size_t i = 0; i < 2; ++i) {
            std::string name = i < t.names.size() ? t.names[i] : std::string();
            out.insert(out.end(), name.begin(), name.end());
            w.Add8(0);
        }
    }
    if (!t.widths.empty()) {
        // Codes 32 to 126, for example, need 126 - 32 + 1 = 95 widths.
        if (t.last < t.first || t.widths.size() != (size_t)(t.last - t.first + 1)) {
            error = "a width table gives one width for each code from first to last";
            return false;
        }
        w.Put16(kAtWidths, (unsigned)w.Here());
        for (unsigned v : t.widths)
            w.Add16(v);
    }
    if (!t.fontId.empty()) {
        for (char c : t.fontId)
            if (!std::isxdigit((unsigned char)c)) {
                error = "a width table's fontId is a hexadecimal text";
                return false;
            }
        w.Put16(kAtFontId, (unsigned)w.Here());
        out.insert(out.end(), t.fontId.begin(), t.fontId.end());
        w.Add8(0);
    }
    if (!t.ranges.empty() || !t.tables.empty() || !t.pairs.empty()) {
        // Offsets in the extension count from the block's base, not from this head. With no names,
        // widths or font id the head lies at 81, its range offset at 87, and a range list starts
        // at 81 + 18 = 99.
        size_t e = w.Here();
        w.Put16(kAtExtension, (unsigned)e);
        out.insert(out.end(), kExtensionHead, 0);
        if (!t.ranges.empty()) {
            w.Put32(e + kExtRanges, (unsigned)w.Here());
            w.Add16((unsigned)t.ranges.size());
            for (const auto &r : t.ranges) {
                w.Add16(r.first);
                w.Add16(r.last);
                w.Add16(r.width);
            }
        }
        if (!t.tables.empty()) {
            w.Put32(e + kExtTables, (unsigned)w.Here());
            // Four zero bytes stand before the count; the decoder skips them by reading the count
            // at offset 4 of this part.
            w.Add32(0);
            w.Add16((unsigned)t.tables.size());
            // Each entry takes 8 bytes, and its last four are filled in once the widths are
            // placed. The second entry's offset field, for example, is at entries + 8 + 4.
            size_t entries = w.Here();
            for (const auto &r : t.tables) {
                w.Add16(r.first);
                w.Add16(r.last);
                w.Add32(0);
            }
            for (size_t i = 0; i < t.tables.size(); ++i) {
                const auto &r = t.tables[i];
                if (r.last < r.first || r.widths.size() != (size_t)(r.last - r.first + 1)) {
                    error = "a range table gives one width for each code from its first to its last";
                    return false;
                }
                w.Put32(entries + 8 * i + 4, (unsigned)w.Here());
                for (unsigned v : r.widths)
                    w.Add16(v);
            }
        }
        if (!t.pairs.empty()) {
            std::vector<std::pair<unsigned, unsigned>> pairs = t.pairs;
            // Sorting puts equal codes side by side, so comparing neighbours finds every
            // duplicate. The caller's list keeps its order because a copy is sorted.
            std::sort(pairs.begin(), pairs.end());
            for (size_t i = 1; i < pairs.size(); ++i)
                if (pairs[i].first == pairs[i - 1].first) {
                    error = "a width table's pairs give each code once";
                    return false;
                }
            w.Put32(e + kExtPairs, (unsigned)w.Here());
            w.Add16((unsigned)pairs.size());
            for (const auto &p : pairs) {
                w.Add16(p.first);
                w.Add16(p.second);
            }
        }
    }
    // Tested last, when the full size is known. Offsets and counts cut to 16 bits above do no
    // harm, since a block that large is refused here.
    if (out.size() - kBase > 0xFFFF) {
        error = "a width table is larger than its 16-bit offsets reach";
        return false;
    }
    return true;
}

bool mdc_DecodeWidthTable(const BYTE *metrics, size_t size, MdcWidthTable &t)
{
    // Cleared before any test, so a failed call leaves no values of an earlier table.
    t = MdcWidthTable();
    if (!metrics || size < kBase + kFixed)
        return false;
    Reader r{metrics + kBase, size - kBase};
    t.charset = r.U8(kAtCharset);
    t.pitch = r.U8(kAtPitch);
    t.average = r.U16(kAtAverage);
    t.maxWidth = r.U16(kAtMaxWidth);
    t.first = (int)r.U8(kAtFirst);
    t.last = (int)r.U8(kAtLast);
    t.defaultChar = r.U8(kAtDefault);
    if (unsigned at = r.U16(kAtNames)) {
        t.names.push_back(r.Text(at));
        // The second name starts one byte past the first one's NUL.
        t.names.push_back(r.Text(at + t.names[0].size() + 1));
    }
    // With last below first the loop does not run and the widths stay empty.
    if (unsigned at = r.U16(kAtWidths))
        for (int c = t.first; c <= t.last && r.ok; ++c)
            t.widths.push_back(r.U16(at + 2 * (size_t)(c - t.first)));
    if (unsigned at = r.U16(kAtFontId))
        t.fontId = r.Text(at);
    if (unsigned e = r.U16(kAtExtension)) {
        // Only the low 16 bits of the stored offset are used, here and for the other two parts; 0
        // there means the part is absent.
        if (unsigned at = r.U32(e + kExtRanges) & 0xFFFF) {
            unsigned n = r.U16(at);
            for (unsigned i = 0; i < n && r.ok; ++i) {
                size_t x = at + 2 + 6 * (size_t)i;
                t.ranges.push_back({r.U16(x), r.U16(x + 2), r.U16(x + 4)});
            }
        }
        if (unsigned at = r.U32(e + kExtTables) & 0xFFFF) {
            unsigned n = r.U16(at + 4);
            for (unsigned i = 0; i < n && r.ok; ++i) {
                size_t x = at + 6 + 8 * (size_t)i;
                MdcWidthTable::Table table{r.U16(x), r.U16(x + 2), {}};
                size_t array = r.U32(x + 4);
                // The counter is wider than 16 bits, so a table whose last code is 0xFFFF still
                // ends.
                for (unsigned c = table.first; c <= table.last && r.ok; ++c)
                    table.widths.push_back(r.U16(array + 2 * (size_t)(c - table.first)));
                t.tables.push_back(table);
            }
        }
        if (unsigned at = r.U32(e + kExtPairs) & 0xFFFF) {
            unsigned n = r.U16(at);
            for (unsigned i = 0; i < n && r.ok; ++i) {
                size_t x = at + 2 + 4 * (size_t)i;
                t.pairs.push_back({r.U16(x), r.U16(x + 2)});
            }
        }
    }
    // On false the table may hold the parts read before the first bad offset, with zeros for
    // failed reads.
    return r.ok;
}
