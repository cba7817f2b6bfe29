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
