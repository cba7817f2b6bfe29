// Builds a device font's metrics block from its fields (mbd_font.h).
#include "mbd_font.h"

#include <algorithm>

namespace {

void Put8(MbdBytes &b, size_t at, unsigned v)
{
    b[at] = static_cast<BYTE>(v);
}

// Low byte first, and at may be odd: weight 700 (0x02BC) at byte 23 becomes BC at 23 and 02 at 24.
void Put16(MbdBytes &b, size_t at, unsigned v)
{
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}

void Put32(MbdBytes &b, size_t at, unsigned long v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// Appends bytes and answers their offset from byte 6.
unsigned long Append(MbdBytes &b, const void *data, size_t size)
{
    // Taken before the insert, so it names the first new byte: with 87 bytes present the answer is
    // 81. data must not point into b, as the insert may move its storage.
    unsigned long offset = static_cast<unsigned long>(b.size() - 6);
    const BYTE *p = static_cast<const BYTE *>(data);
    b.insert(b.end(), p, p + size);
    return offset;
}

} // namespace

// Starts from a zeroed fixed part, fills in its fields, then appends the variable parts and stores
// where they start. An offset left 0 says that the part is absent. Nothing is checked here and
// numbers are cut to the width of their field, so bad input has to be refused beforehand with
// mbd_CheckFontMetrics.
MbdBytes mbd_BuildFontMetrics(const MbdFontMetrics &m)
{
    MbdBytes b(MBD_FONT_FIXED_BYTES, 0);
    Put16(b, 0, m.version);
    Put16(b, 10, m.vertRes);
    Put16(b, 12, m.horzRes);
    Put16(b, 14, static_cast<WORD>(m.ascent));
    Put16(b, 16, static_cast<WORD>(m.internalLeading));
    Put16(b, 18, static_cast<WORD>(m.externalLeading));
    Put8(b, 20, m.italic);
    Put8(b, 21, m.underline);
    Put8(b, 22, m.strikeOut);
    Put16(b, 23, m.weight);
    Put8(b, 25, m.charset);
    Put8(b, 30, m.pitchAndFamily);
    Put16(b, 31, m.averageWidth);
    Put16(b, 33, m.maxWidth);
    Put8(b, 35, m.firstChar);
    Put8(b, 36, m.lastChar);
    Put8(b, 37, m.defaultChar);
    Put8(b, 38, m.breakChar);
    BYTE etm[52] = {};
    for (size_t i = 0; i < 26; i++) {
        etm[2 * i] = static_cast<BYTE>(m.extended[i]);
        etm[2 * i + 1] = static_cast<BYTE>(static_cast<WORD>(m.extended[i]) >> 8);
    }
    Put32(b, 59, Append(b, etm, sizeof etm));
    // Both names share the offset at 45: the family is found just behind the face's NUL, so a NUL
    // inside the face would end it early and shift the family.
    std::string names = m.face + std::string(1, '\0') + m.family + std::string(1, '\0');
    Put32(b, 45, Append(b, names.data(), names.size()));
    if (!m.widths.empty()) {
        MbdBytes w;
        for (WORD v : m.widths) {
            w.push_back(static_cast<BYTE>(v));
            w.push_back(static_cast<BYTE>(v >> 8));
        }
        Put32(b, 63, Append(b, w.data(), w.size()));
    }
    // kernTable asks for a table even without pairs; it is then just the two-byte count 0, with an
    // offset at 71 that is not 0.
    if (m.kernTable || !m.kernPairs.empty()) {
        MbdBytes k;
        k.push_back(static_cast<BYTE>(m.kernPairs.size()));
        k.push_back(static_cast<BYTE>(m.kernPairs.size() >> 8));
        for (const MbdKernPair &p : m.kernPairs) {
            k.push_back(p.first);
            k.push_back(p.second);
            k.push_back(static_cast<BYTE>(p.amount));
            k.push_back(static_cast<BYTE>(static_cast<WORD>(p.amount) >> 8));
        }
        Put32(b, 71, Append(b, k.data(), k.size()));
    }
    if (!m.fontId.empty()) {
        std::string text = m.fontId + std::string(1, '\0');
        Put32(b, 79, Append(b, text.data(), text.size()));
    }
    if (!m.ranges.empty() || !m.rangeTables.empty() || !m.codeWidths.empty()) {
        // The extension's head holds the offsets of its three lists at 6, 10 and 14.
        const BYTE head[18] = {};
        // e counts from byte 6, so the head itself begins at index 6 + e. The list offsets stored
        // in it also count from byte 6 of the block, not from the head.
        unsigned long e = Append(b, head, sizeof head);
        Put32(b, 83, e);
        auto add16 = [&](unsigned v) {
            b.push_back(static_cast<BYTE>(v));
            b.push_back(static_cast<BYTE>(v >> 8));
        };
        if (!m.ranges.empty()) {
            Put32(b, 6 + e + 6, static_cast<unsigned long>(b.size() - 6));
            add16(static_cast<unsigned>(m.ranges.size()));
            for (const MbdFontMetrics::Range &r : m.ranges) {
                add16(r.first);
                add16(r.last);
                add16(r.width);
            }
        }
        if (!m.rangeTables.empty()) {
            Put32(b, 6 + e + 10, static_cast<unsigned long>(b.size() - 6));
            add16(0);
            add16(0);
            add16(static_cast<unsigned>(m.rangeTables.size()));
            // An entry is 8 bytes: first, last and a 32-bit offset, put in as two zero words. The
            // width arrays follow the last entry, so a second loop fills in the offsets once the
            // entries stand. With two tables the first array starts at entries + 16; if it holds 3
            // widths, the second starts at entries + 22.
            size_t entries = b.size();
            for (const MbdFontMetrics::RangeTable &t : m.rangeTables) {
                add16(t.first);
                add16(t.last);
                add16(0);
                add16(0);
            }
            for (size_t i = 0; i < m.rangeTables.size(); i++) {
                Put32(b, entries + 8 * i + 4, static_cast<unsigned long>(b.size() - 6));
                for (WORD v : m.rangeTables[i].widths)
                    add16(v);
            }
        }
        if (!m.codeWidths.empty()) {
            // Sorted in a copy because m is const. Equal codes would keep their given order, but
            // mbd_CheckFontMetrics refuses them.
            std::vector<std::pair<WORD, WORD>> sorted = m.codeWidths;
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const auto &x, const auto &y) { return x.first < y.first; });
            Put32(b, 6 + e + 14, static_cast<unsigned long>(b.size() - 6));
            add16(static_cast<unsigned>(sorted.size()));
            for (const auto &p : sorted) {
                add16(p.first);
                add16(p.second);
            }
        }
    }
    // The total length is known only now that nothing more is appended.
    Put32(b, 2, static_cast<unsigned long>(b.size()));
    return b;
}

// Answers the first problem found as a text, or an empty text when none is found.
std::string mbd_CheckFontMetrics(const MbdFontMetrics &m)
{
    if (m.face.empty())
        return "a device font needs a face name";
    if (m.face.find('\0') != std::string::npos || m.family.find('\0') != std::string::npos)
        return "a face or family name holds a NUL character";
    if (m.firstChar > m.lastChar)
        return "firstChar " + std::to_string(m.firstChar) + " lies above lastChar " + std::to_string(m.lastChar);
    // defaultChar and breakChar are distances from firstChar, not codes: with firstChar 32 and
    // lastChar 255 the highest allowed is 223.
    if (m.firstChar + m.defaultChar > m.lastChar)
        return "defaultChar " + std::to_string(m.defaultChar) + " (counted from firstChar) lies beyond lastChar";
    if (m.firstChar + m.breakChar > m.lastChar)
        return "breakChar " + std::to_string(m.breakChar) + " (counted from firstChar) lies beyond lastChar";
    // The block stores no width count; the reader derives it from the two characters, so 32 to 255
    // needs exactly 224 widths.
    if (!m.widths.empty() && m.widths.size() != static_cast<size_t>(m.lastChar - m.firstChar) + 1)
        return "widths gives " + std::to_string(m.widths.size()) + " widths, not one from firstChar to lastChar (" +
               std::to_string(m.lastChar - m.firstChar + 1) + ")";
    if (m.kernPairs.size() > 0xFFFF)
        return "more than 65535 kerning pairs";
    // Entry 24 of extended is the pair count; 0 there is accepted whatever the list holds. The
    // cast to WORD lets counts above 32767 compare rightly: 40000 is -25536 as a SHORT.
    if (m.extended[24] != 0 && static_cast<size_t>(static_cast<WORD>(m.extended[24])) != m.kernPairs.size())
        return "extended kernPairs says " + std::to_string(static_cast<WORD>(m.extended[24])) +
               " but kernPairs lists " + std::to_string(m.kernPairs.size());
    if (!m.fontId.empty()) {
        unsigned long long value = 0;
        for (char c : m.fontId) {
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                return "fontId '" + m.fontId + "' is not a hexadecimal text";
            value = value * 16 + static_cast<unsigned>(digit);
            // Tested after each digit, so value cannot overflow however long the text is, and
            // leading zeros do no harm. "7FFFFFFF" passes, "80000000" fails at its last digit.
            if (value > 0x7FFFFFFFull)
                return "fontId '" + m.fontId + "' is above 7FFFFFFF";
        }
    }
    if (m.ranges.size() > 0xFFFF || m.rangeTables.size() > 0xFFFF || m.codeWidths.size() > 0xFFFF)
        return "a list of the double-byte extension holds more than 65535 entries";
    for (const MbdFontMetrics::Range &r : m.ranges)
        if (r.first > r.last)
            return "a range's first code lies above its last";
    for (const MbdFontMetrics::RangeTable &t : m.rangeTables) {
        if (t.first > t.last)
            return "a range table's first code lies above its last";
        if (t.widths.size() != static_cast<size_t>(t.last - t.first) + 1)
            return "a range table gives one width for each code from its first to its last";
    }
    std::vector<WORD> codes;
    for (const auto &p : m.codeWidths)
        codes.push_back(p.first);
    std::sort(codes.begin(), codes.end());
    if (std::adjacent_find(codes.begin(), codes.end()) != codes.end())
        return "the code widths give a code twice";
    // Builds the whole block just to measure it. mbd_ReadFontMetrics takes the low 16 bits of the
    // extension's list offsets, so a list lying farther out would be looked for at a wrong place.
    if (mbd_BuildFontMetrics(m).size() > MBD_FONT_MAX_BYTES)
        return "the metrics block is larger than its 16-bit offsets reach";
    return std::string();
}

// The order matters: name i belongs to extended[i], and mbd_CheckFontMetrics relies on kernPairs
// being entry 24.
const char *const mbd_ExtendedMetricNames[26] = {
    "size",           "pointSize",       "orientation",      "masterHeight",
    "minScale",       "maxScale",        "masterUnits",      "capHeight",
    "xHeight",        "lowerCaseAscent", "lowerCaseDescent", "slant",
    "superScript",    "subScript",       "superScriptSize",  "subScriptSize",
    "underlineOffset", "underlineWidth", "doubleUpperUnderlineOffset", "doubleLowerUnderlineOffset",
    "doubleUpperUnderlineWidth", "doubleLowerUnderlineWidth", "strikeOutOffset", "strikeOutWidth",
    "kernPairs",      "kernTracks"};

// Reads back the layout of mbd_BuildFontMetrics. Offsets are checked against size; the total
// stored at byte 2 is not consulted. Once the first test has passed, m is reset and filled step by
// step, so after a false answer it may be half filled.
bool mbd_ReadFontMetrics(const BYTE *b, size_t size, MbdFontMetrics &m)
{
    if (!b || size < MBD_FONT_FIXED_BYTES - 2)
        return false;
    auto u16 = [&](size_t at) { return static_cast<WORD>(b[at] | (b[at + 1] << 8)); };
    auto u32 = [&](size_t at) {
        return static_cast<unsigned long>(b[at]) | (static_cast<unsigned long>(b[at + 1]) << 8) |
               (static_cast<unsigned long>(b[at + 2]) << 16) | (static_cast<unsigned long>(b[at + 3]) << 24);
    };
    // Where an offset's bytes start, when count of them lie inside.
    auto place = [&](unsigned long offset, size_t count, size_t &at) {
        // at is set even when the answer is false. The count is compared with the rest, size - at,
        // instead of being added to at, so a huge count cannot wrap; at <= size must hold before
        // that subtraction.
        at = static_cast<size_t>(offset) + 6;
        return offset < size && at <= size && count <= size - at;
    };
    // Answers the index behind the NUL, where a following text starts, or 0 when no NUL comes
    // before the end; a text that was found never answers 0.
    auto text = [&](size_t at, std::string &out) {
        for (size_t i = at; i < size; i++)
            if (!b[i]) {
                out.assign(reinterpret_cast<const char *>(b + at), i - at);
                return i + 1;
            }
        return static_cast<size_t>(0);
    };
    m = MbdFontMetrics{};
    m.version = u16(0);
    m.vertRes = u16(10);
    m.horzRes = u16(12);
    m.ascent = static_cast<SHORT>(u16(14));
    m.internalLeading = static_cast<SHORT>(u16(16));
    m.externalLeading = static_cast<SHORT>(u16(18));
    m.italic = b[20];
    m.underline = b[21];
    m.strikeOut = b[22];
    m.weight = u16(23);
    m.charset = b[25];
    m.pitchAndFamily = b[30];
    m.averageWidth = u16(31);
    m.maxWidth = u16(33);
    m.firstChar = b[35];
    m.lastChar = b[36];
    m.defaultChar = b[37];
    m.breakChar = b[38];
    size_t at = 0;
    unsigned long etm = u32(59);
    // A zero offset stands for byte 87 (81 + 6), right behind the extension offset at 83 to 86.
    if (!place(etm ? etm : 81, 52, at))
        return false;
    for (size_t i = 0; i < 26; i++)
        m.extended[i] = static_cast<SHORT>(u16(at + 2 * i));
    if (!place(u32(45), 1, at))
        return false;
    size_t family = text(at, m.face);
    if (!family || !text(family, m.family))
        return false;
    if (unsigned long extent = u32(63)) {
        if (m.firstChar > m.lastChar)
            return false;
        size_t n = static_cast<size_t>(m.lastChar - m.firstChar) + 1;
        if (!place(extent, 2 * n, at))
            return false;
        for (size_t i = 0; i < n; i++)
            m.widths.push_back(u16(at + 2 * i));
    }
    if (unsigned long kern = u32(71)) {
        if (!place(kern, 2, at))
            return false;
        // place has assured the two count bytes, so size - at - 2 cannot go below zero.
        size_t n = u16(at);
        if (4 * n > size - at - 2)
            return false;
        // Set for a table of zero pairs too, so that building from m writes the empty table again.
        m.kernTable = true;
        for (size_t i = 0; i < n; i++) {
            const BYTE *p = b + at + 2 + 4 * i;
            m.kernPairs.push_back({p[0], p[1], static_cast<SHORT>(p[2] | (p[3] << 8))});
        }
    }
    if (unsigned long id = u32(79)) {
        if (!place(id, 1, at) || !text(at, m.fontId))
            return false;
    }
    // In a block shorter than the fixed part the field at 83 is not read, and the extension counts
    // as absent.
    if (unsigned long e = size >= MBD_FONT_FIXED_BYTES ? u32(83) : 0) {
        // Offsets of the extension's lists: the width reader takes their low 16 bits.
        size_t head = 0;
        if (!place(e, 18, head))
            return false;
        if (unsigned long list = u32(head + 6) & 0xFFFFu) {
            if (!place(list, 2, at))
                return false;
            size_t n = u16(at);
            // The count had to lie inside before it could be read; now the whole list must, 20
            // bytes for 3 ranges.
            if (!place(list, 2 + 6 * n, at))
                return false;
            for (size_t i = 0; i < n; i++)
                m.ranges.push_back({u16(at + 2 + 6 * i), u16(at + 4 + 6 * i), u16(at + 6 + 6 * i)});
        }
        if (unsigned long list = u32(head + 10) & 0xFFFFu) {
            if (!place(list, 6, at))
                return false;
            size_t n = u16(at + 4);
            if (!place(list, 6 + 8 * n, at))
                return false;
            for (size_t i = 0; i < n; i++) {
                MbdFontMetrics::RangeTable t;
                t.first = u16(at + 6 + 8 * i);
                t.last = u16(at + 8 + 8 * i);
                size_t array = 0;
                // A table whose last lies below its first is kept without widths; 10 to 12 gives 3
                // widths, six bytes. Its offset is used in full, not cut to 16 bits, and must lie
                // inside the block even for no widths.
                size_t count = t.last >= t.first ? static_cast<size_t>(t.last - t.first) + 1 : 0;
                if (!place(u32(at + 10 + 8 * i), 2 * count, array))
                    return false;
                for (size_t c = 0; c < count; c++)
                    t.widths.push_back(u16(array + 2 * c));
                m.rangeTables.push_back(t);
            }
        }
        if (unsigned long list = u32(head + 14) & 0xFFFFu) {
            if (!place(list, 2, at))
                return false;
            size_t n = u16(at);
            if (!place(list, 2 + 4 * n, at))
                return false;
            for (size_t i = 0; i < n; i++)
                m.codeWidths.push_back({u16(at + 2 + 4 * i), u16(at + 4 + 4 * i)});
        }
    }
    return true;
}
