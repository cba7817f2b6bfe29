// Builds a device font's metrics block from its fields (mbd_font.h).
#include "mbd_font.h"

namespace {

void Put8(MbdBytes &b, size_t at, unsigned v)
{
    b[at] = static_cast<BYTE>(v);
}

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
    unsigned long offset = static_cast<unsigned long>(b.size() - 6);
    const BYTE *p = static_cast<const BYTE *>(data);
    b.insert(b.end(), p, p + size);
    return offset;
}

} // namespace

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
    Put32(b, 2, static_cast<unsigned long>(b.size()));
    return b;
}

const char *const mbd_ExtendedMetricNames[26] = {
    "size",           "pointSize",       "orientation",      "masterHeight",
    "minScale",       "maxScale",        "masterUnits",      "capHeight",
    "xHeight",        "lowerCaseAscent", "lowerCaseDescent", "slant",
    "superScript",    "subScript",       "superScriptSize",  "subScriptSize",
    "underlineOffset", "underlineWidth", "doubleUpperUnderlineOffset", "doubleLowerUnderlineOffset",
    "doubleUpperUnderlineWidth", "doubleLowerUnderlineWidth", "strikeOutOffset", "strikeOutWidth",
    "kernPairs",      "kernTracks"};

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
        at = static_cast<size_t>(offset) + 6;
        return offset < size && at <= size && count <= size - at;
    };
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
        size_t n = u16(at);
        if (4 * n > size - at - 2)
            return false;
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
    return true;
}
