// The PCL XL reader: tags, attribute values, embedded data and the run-length
// decoding of the page images.
#include "pxr.h"

#include <map>
#include <utility>

namespace {

// Tags of the stream: operators 0x41 .. 0xB7, values 0xC0 .., attribute
// identifiers 0xF8 and embedded data 0xFA.
const BYTE kBeginPage = 0x43, kEndPage = 0x44, kEndSession = 0x42, kSetColorSpace = 0x6A, kBeginImage = 0xB0;
const BYTE kAttrColorSpace = 0x03, kAttrColorDepth = 0x62, kAttrSourceHeight = 0x6B, kAttrSourceWidth = 0x6C;
// The largest image side the reader takes.
const DWORD kLargestSide = 65535;

// Cursor over the job, which it holds by reference, so the string must outlive it. A read beyond
// the end yields 0 and sets past, which stays set; callers can therefore read a whole value first
// and test once afterwards.
struct Reader {
    const std::string &job;
    size_t p;
    bool high;  // big-endian values
    bool past = false;
    DWORD U8()
    {
        if (p >= job.size()) {
            past = true;
            return 0;
        }
        return static_cast<BYTE>(job[p++]);
    }
    DWORD U16()
    {
        // The two reads are separate declarators, so a is surely the byte that comes first in the
        // stream. Bytes 58 02 give 0x0258 = 600 when high is false.
        DWORD a = U8(), b = U8();
        return high ? (a << 8 | b) : (b << 8 | a);
    }
    DWORD U32()
    {
        DWORD a = U16(), b = U16();
        return high ? (a << 16 | b) : (b << 16 | a);
    }
};

// Appends the run-length block coded to rows; false when a run reads past it.
bool Unpack(const std::string &coded, std::vector<BYTE> &rows)
{
    for (size_t i = 0; i < coded.size();) {
        // The control byte is signed: 0 to 127 means that c + 1 literal bytes follow, -1 to -127
        // repeats the next byte 1 - c times, and -128 is skipped. So 02 41 42 43 gives three bytes
        // as they stand, and FE 00 (c = -2) gives three zeros.
        int c = static_cast<signed char>(coded[i++]);
        if (c >= 0) {
            size_t n = static_cast<size_t>(c) + 1;
            // Compared with what is left rather than as i + n, so the sum cannot wrap.
            if (n > coded.size() - i)
                return false;
            rows.insert(rows.end(), coded.begin() + i, coded.begin() + i + n);
            i += n;
        } else if (c != -128) {
            if (i >= coded.size())
                return false;
            rows.insert(rows.end(), static_cast<size_t>(1 - c), static_cast<BYTE>(coded[i++]));
        }
    }
    return true;
}

// The first value of attribute id, or fallback.
DWORD First(const std::map<int, std::vector<DWORD>> &attrs, int id, DWORD fallback)
{
    auto found = attrs.find(id);
    return found == attrs.end() || found->second.empty() ? fallback : found->second[0];
}

} // namespace

size_t pxr_RowBytes(const PxrPage &page)
{
    size_t bits = static_cast<size_t>(page.width) * (page.depth == 2 ? 24 : 1);
    // Rounds up to whole bytes, then to a multiple of four. Ten one-bit dots take 2 bytes and
    // become 4; five RGB dots take 15 and become 16.
    return ((bits + 7) / 8 + 3) & ~static_cast<size_t>(3);
}

BOOL pxr_ReadPagesEach(const std::string &job, BOOL (*each)(PxrPage &page, void *context), void *context,
                       std::string &why)
{
    size_t at = job.find("HP-PCL XL");
    // The byte order is given by the character two places before the name, so a match nearer the
    // start than that has no header to read.
    if (at == std::string::npos || at < 2) {
        why = "no stream header";
        return FALSE;
    }
    Reader r{job, job.find('\n', at), job[at - 2] == '('};
    if (r.p == std::string::npos) {
        why = "the stream header line does not end";
        return FALSE;
    }
    ++r.p;
    // A value comes before its identifier in the stream: it waits here until tag 0xF8 files it in
    // attrs, where the next operator looks it up.
    std::vector<DWORD> values;
    std::map<int, std::vector<DWORD>> attrs;
    PxrPage page;
    bool inPage = false;
    while (r.p < job.size()) {
        size_t where = r.p;
        BYTE tag = static_cast<BYTE>(job[r.p++]);
        switch (tag) {
        case 0xC0: values = {r.U8()}; break;
        case 0xC1: values = {r.U16()}; break;
        case 0xC2: values = {r.U32()}; break;
        case 0xD1:
        case 0xD3: {
            DWORD x = r.U16();
            // x is read in its own statement before this one to keep the pair in stream order.
            values = {x, r.U16()};
            break;
        }
        case 0xD5: {
            DWORD x = r.U32();
            values = {x, r.U32()};
            break;
        }
        case 0xF8: attrs[static_cast<int>(r.U8())] = values; break;
        case 0xFA: {
            DWORD n = r.U32();
            // past is tested here, before the common check below, because n means nothing if the
            // length itself was cut short.
            if (r.past || n > job.size() - r.p) {
                why = "embedded data at " + std::to_string(where) + " runs past the end";
                return FALSE;
            }
            // Decoded bytes are appended, so an image may be spread over several blocks, but a
            // single run may not cross from one block to the next.
            if (!Unpack(job.substr(r.p, n), page.rows)) {
                why = "a run of the embedded data at " + std::to_string(where) + " runs past its block";
                return FALSE;
            }
            r.p += n;
            break;
        }
        case kBeginPage:
            page = PxrPage();
            inPage = true;
            break;
        case kSetColorSpace: page.space = static_cast<int>(First(attrs, kAttrColorSpace, 0)); break;
        case kBeginImage: {
            DWORD w = First(attrs, kAttrSourceWidth, 0), h = First(attrs, kAttrSourceHeight, 0);
            // Depth 0 is a valid value, so the fallback is 9, which the test below refuses; a
            // missing width or height falls back to 0 and is refused likewise.
            DWORD depth = First(attrs, kAttrColorDepth, 9);
            if (!w || !h || w > kLargestSide || h > kLargestSide || (depth != 0 && depth != 2)) {
                why = "the image at " + std::to_string(where) + " has no size or depth the reader knows";
                return FALSE;
            }
            page.width = static_cast<int>(w);
            page.height = static_cast<int>(h);
            page.depth = static_cast<int>(depth);
            break;
        }
        case kEndPage:
            if (!inPage) {
                why = "EndPage at " + std::to_string(where) + " without BeginPage";
                return FALSE;
            }
            inPage = false;
            if (!each(page, context)) {
                why = "the page ending at " + std::to_string(where) + " was refused";
                return FALSE;
            }
            // The callback may have moved the rows out, so the page is set back to a known empty
            // state.
            page = PxrPage();
            break;
        case kEndSession: return TRUE;
        default:
            // Operators without a case of their own are passed over; a tag outside their range
            // stops the reading, since the length of what follows it is unknown.
            if (tag < 0x41 || tag > 0xB7) {
                why = "unknown tag " + std::to_string(tag) + " at " + std::to_string(where);
                return FALSE;
            }
        }
        if (r.past) {
            why = "the value at " + std::to_string(where) + " runs past the end";
            return FALSE;
        }
        // Attributes serve one operator: clearing them keeps a later image from picking up an
        // earlier one's size.
        if (tag >= 0x41 && tag <= 0xB7 && tag != kBeginPage)
            attrs.clear();
    }
    why = "no EndSession";
    return FALSE;
}

// Pages are added after what the vector already holds, and those read before a failure stay in it.
BOOL pxr_ReadPages(const std::string &job, std::vector<PxrPage> &pages, std::string &why)
{
    return pxr_ReadPagesEach(
        job,
        [](PxrPage &page, void *context) {
            // A lambda without captures is needed to convert to the plain function pointer, so the
            // vector travels through context.
            static_cast<std::vector<PxrPage> *>(context)->push_back(std::move(page));
            return TRUE;
        },
        &pages, why);
}

BOOL pxr_PageRgb(const PxrPage &page, std::vector<BYTE> &rgb)
{
    if (page.width <= 0 || page.height <= 0 || (page.depth != 0 && page.depth != 2))
        return FALSE;
    size_t stride = pxr_RowBytes(page), w = static_cast<size_t>(page.width);
    // Checked before the output is sized, so a large stated size with little data allocates
    // nothing, and the row pointers below stay inside rows.
    if (page.rows.size() < stride * static_cast<size_t>(page.height))
        return FALSE;
    rgb.assign(w * static_cast<size_t>(page.height) * 3, 0);
    for (size_t y = 0; y < static_cast<size_t>(page.height); ++y) {
        const BYTE *row = &page.rows[y * stride];
        BYTE *out = &rgb[y * w * 3];
        for (size_t x = 0; x < w; ++x) {
            if (page.depth == 2) {
                out[x * 3] = row[x * 3], out[x * 3 + 1] = row[x * 3 + 1], out[x * 3 + 2] = row[x * 3 + 2];
            } else {
                // The leftmost dot is the highest bit: dot 10 is bit 5 of byte 1. A set bit
                // becomes white.
                BYTE v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = v;
            }
        }
    }
    return TRUE;
}
