// A reader of the escape records as bytes: splits a MarginTrailer, JobInfo,
// OverlayInfo, AppEscapeState or header table into its fields by raw offsets,
// so that any writer's records can be checked field by field without the
// structures of pesc.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pesctest {

using Bytes = std::vector<uint8_t>;

inline uint16_t U16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t U32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline float F32(const uint8_t *p)
{
    uint32_t bits = U32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

struct Trailer {
    uint16_t paper = 0, left = 0, right = 0, top = 0, bottom = 0;
};
// A 10-byte margin trailer; false for another size.
inline bool SplitTrailer(const Bytes &b, Trailer *t)
{
    if (b.size() != 10)
        return false;
    *t = Trailer{U16(&b[0]), U16(&b[2]), U16(&b[4]), U16(&b[6]), U16(&b[8])};
    return true;
}

struct JobInfoFields {
    uint32_t content = 0;
    int16_t positions[6] = {};
    std::u16string user, owner, document, date, time;
    uint16_t page = 0;
};
// A UTF-16 text of at most units units; false when no terminator is inside.
inline bool SplitText(const uint8_t *field, size_t units, std::u16string *out)
{
    out->clear();
    for (size_t i = 0; i < units; i++) {
        char16_t c = static_cast<char16_t>(U16(field + 2 * i));
        if (!c)
            return true;
        out->push_back(c);
    }
    return false;
}
// A 768-byte job information record; false for another size or a text
// running past its field.
inline bool SplitJobInfo(const Bytes &b, JobInfoFields *j)
{
    if (b.size() != 768)
        return false;
    j->content = U32(&b[0]);
    for (int i = 0; i < 6; i++)
        j->positions[i] = static_cast<int16_t>(U16(&b[4 + 2 * i]));
    j->page = U16(&b[730]);
    return SplitText(&b[16], 64, &j->user) && SplitText(&b[144], 32, &j->owner) &&
           SplitText(&b[208], 261, &j->document) && SplitText(&b[732], 11, &j->date) &&
           SplitText(&b[754], 7, &j->time);
}

struct Overlay {
    uint32_t sheet = 0, stamp = 0, annotation = 0;
    float area[4] = {}, printable[4] = {};
};
inline bool SplitOverlay(const Bytes &b, Overlay *o)
{
    if (b.size() != 44)
        return false;
    o->sheet = U32(&b[0]);
    o->stamp = U32(&b[4]);
    o->annotation = U32(&b[8]);
    for (int i = 0; i < 4; i++) {
        o->area[i] = F32(&b[12 + 4 * i]);
        o->printable[i] = F32(&b[28 + 4 * i]);
    }
    return true;
}

struct AppEsc {
    uint32_t enabled = 0, active = 0;
    uint16_t mode = 0;
};
inline bool SplitAppEsc(const Bytes &b, AppEsc *a)
{
    if (b.size() != 12)
        return false;
    *a = AppEsc{U32(&b[0]), U32(&b[4]), U16(&b[8])};
    return true;
}

struct HeaderTable {
    uint32_t count = 0, bound = 0, entriesOffset = 0, placeholderOffset = 0;
    std::vector<std::string> headers;
    std::vector<uint32_t> placeholders;
};
// A whole header table: its size must be 16 + count x (bound + 8), each
// entry's length at most the bound and the rest of the entry zero.
inline bool SplitHeaderTable(const Bytes &b, HeaderTable *t)
{
    if (b.size() < 16)
        return false;
    t->count = U32(&b[0]);
    t->bound = U32(&b[4]);
    t->entriesOffset = U32(&b[8]);
    t->placeholderOffset = U32(&b[12]);
    uint64_t size = 16 + uint64_t{t->count} * (uint64_t{t->bound} + 8);
    if (size != b.size() || t->entriesOffset != 16 ||
        t->placeholderOffset != 16 + uint64_t{t->count} * (uint64_t{t->bound} + 4))
        return false;
    t->headers.clear();
    t->placeholders.clear();
    for (uint32_t i = 0; i < t->count; i++) {
        const uint8_t *entry = &b[16 + size_t{i} * (t->bound + 4)];
        uint32_t length = U32(entry);
        if (length > t->bound)
            return false;
        for (uint32_t k = length; k < t->bound; k++)
            if (entry[4 + k])
                return false;
        t->headers.emplace_back(reinterpret_cast<const char *>(entry + 4), length);
        t->placeholders.push_back(U32(&b[t->placeholderOffset + 4 * size_t{i}]));
    }
    return true;
}

// The bytes of any record.
template <typename T> Bytes Of(const T &record)
{
    Bytes b(sizeof(T));
    std::memcpy(b.data(), &record, sizeof(T));
    return b;
}

}  // namespace pesctest
