// The dump of display-list bytes as text: one line a command (offset,
// characters, mnemonic, decoded arguments; data blocks as their length and
// checksum), decoded with the player's own tables (dl_ReadCommand), and the
// job header and trailer payloads of a job copy, which carry no opcode, as
// text lines from their universal exit; and a page store's work file walked
// record by record, with each display-list stretch between them.
#include "dl.h"

#include "gdv.h"  // the page setup record of the store
#include "och.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The bytes being dumped as the reader's source.
struct Memory {
    const BYTE *bytes;
    DWORD length;
    DWORD position;
};

INT MemoryRead(void *context, WORD maximum, void *buffer)
{
    Memory *m = static_cast<Memory *>(context);
    DWORD n = m->length - m->position;
    if (n > maximum)
        n = maximum;
    std::memcpy(buffer, m->bytes + m->position, n);
    m->position += n;
    return static_cast<INT>(n);
}

INT MemoryUnread(void *context, DWORD count)
{
    Memory *m = static_cast<Memory *>(context);
    if (count > m->position)
        return -1;
    m->position -= count;
    return 0;
}

// FNV-1a over a block: the checksum of a dumped data block.
DWORD Checksum(const void *data, DWORD length)
{
    const BYTE *p = static_cast<const BYTE *>(data);
    DWORD h = 0x811C9DC5u;
    for (DWORD i = 0; i < length; ++i)
        h = (h ^ p[i]) * 0x01000193u;
    return h;
}

void Append(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string &out, const char *format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    out += line;
}

// A 32-bit value as printf's unsigned (DWORD is a long on Windows).
unsigned U(DWORD v)
{
    return static_cast<unsigned>(v);
}

void AppendFloat(std::string &out, FLOAT f)
{
    Append(out, " %.9g", static_cast<double>(f));
}

void AppendBlock(std::string &out, const void *data, DWORD length)
{
    Append(out, " <%u bytes %08x>", U(length), U(data ? Checksum(data, length) : Checksum("", 0)));
}

void AppendValue(std::string &out, const DlValue &v)
{
    switch (v.type) {
    case 'b':
    case 'w':
    case 'd':
        Append(out, " %u", U(v.u));
        break;
    case 'h':
        Append(out, " %d", v.i);
        break;
    case 'f':
        AppendFloat(out, v.f);
        break;
    case 'c':
        Append(out, " #%06x", U(v.u & 0xFFFFFF));
        break;
    case 'B':
        AppendBlock(out, v.data, v.length);
        break;
    case 'S':
    case 'F': {
        out += " [";
        DWORD shown = v.length < 12 ? v.length : 12;
        for (DWORD i = 0; i < shown; ++i) {
            if (v.type == 'S')
                Append(out, "%s%d", i ? " " : "", static_cast<const SHORT *>(v.data)[i]);
            else
                Append(out, "%s%.9g", i ? " " : "", static_cast<double>(static_cast<const FLOAT *>(v.data)[i]));
        }
        if (shown < v.length)
            Append(out, " ... %u values %08x", U(v.length), U(Checksum(v.data, v.length * (v.type == 'S' ? 2 : 4))));
        out += "]";
        break;
    }
    case 'I': {
        const ImageHeader *h = static_cast<const ImageHeader *>(v.data);
        AppendFloat(out, h->x);
        AppendFloat(out, h->y);
        out += " m=";
        for (int i = 0; i < 6; ++i)
            Append(out, "%s%.9g", i ? "," : "", static_cast<double>(h->m[i]));
        Append(out, " size=%ux%u mask=%u", h->width, h->height, h->maskKind);
        if (h->maskKind == 2)
            Append(out, ":%d", h->maskBytes);
        Append(out, " source=%u", h->sourceKind);
        if (h->sourceKind == 2)
            Append(out, " colour=%u palette=%d/%u compression=%u bits=%u inline=%u image=%u", h->colourKind,
                   h->paletteEntries, h->paletteBytes, h->compression, h->bitsPerComponent, h->attributesInline,
                   U(h->imageBytes));
        break;
    }
    case 'J': {
        const ImageMaskHeader *h = static_cast<const ImageMaskHeader *>(v.data);
        AppendFloat(out, h->x);
        AppendFloat(out, h->y);
        Append(out, " size=%ux%u paint-where-zero=%u m=", h->width, h->height, h->paintWhereZero);
        for (int i = 0; i < 6; ++i)
            Append(out, "%s%.9g", i ? "," : "", static_cast<double>(h->m[i]));
        Append(out, " mask=%d", h->maskBytes);
        break;
    }
    default:
        out += " ?";
    }
}

// A line of job-block text: printable bytes as they are, others as \xNN; the
// line end is left off.
void AppendText(std::string &out, ULONGLONG offset, const BYTE *p, DWORD n)
{
    Append(out, "%08llu  text \"", static_cast<unsigned long long>(offset));
    for (DWORD i = 0; i < n; ++i) {
        if (p[i] == '\r' || p[i] == '\n')
            continue;
        if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '"' && p[i] != '\\')
            out += static_cast<char>(p[i]);
        else
            Append(out, "\\x%02x", p[i]);
    }
    out += "\"\n";
}

// Where a run of commands stops: at a command boundary the predicate accepts
// (strict: only a whole valid record, as a job block's text may hold any byte).
typedef bool (*StopAt)(const void *context, DWORD position, bool strict);

// The lines of display-list bytes from *position up to length, or up to the
// first boundary where stop says so; *position is left there. The lines name
// offsets from base.
INT DumpRun(OutputChannel *channel, const BYTE *bytes, DWORD length, ULONGLONG base, DWORD *position, StopAt stop,
            const void *context, std::string &out, ULONGLONG *errorOffset)
{
    BYTE buffer[1024];
    bool text = false;
    while (*position < length) {
        if (stop && stop(context, *position, false))
            return DL_OK;
        BYTE b = bytes[*position];
        // Padding between commands.
        if (b == 0) {
            ++*position;
            text = false;
            continue;
        }
        // A job block's payload begins with the universal exit and runs as
        // lines until the next opcode.
        if (b == 0x1B || (text && dl_GroupOf(b) == DL_GROUP_INVALID)) {
            text = true;
            DWORD end = *position;
            // A universal exit that no command language line follows (a header
            // of the exit alone) is a line of its own: commands come next.
            static const char kExit[] = "\x1b%-12345X";
            const DWORD exitLength = sizeof kExit - 1;
            if (length - *position >= exitLength && std::memcmp(bytes + *position, kExit, exitLength) == 0 &&
                (length - *position == exitLength || bytes[*position + exitLength] != '@'))
                end = *position + exitLength;
            else
                while (end < length && bytes[end] != '\n' && !(stop && end > *position && stop(context, end, true)))
                    ++end;
            if (end < length && bytes[end] == '\n')
                ++end;
            AppendText(out, base + *position, bytes + *position, end - *position);
            *position = end;
            continue;
        }
        text = false;
        Memory memory = {bytes, length, *position};
        DlSource source = {MemoryRead, MemoryUnread, &memory};
        DlReader reader;
        dl_InitReader(&reader, channel, sizeof(buffer), buffer, &source);
        DlCommand command;
        INT status = dl_ReadCommand(&reader, &command);
        if (status != DL_OK) {
            if (errorOffset)
                *errorOffset = base + *position + command.offset;
            return status;
        }
        command.offset += base + *position;
        dl_FormatCommand(&command, out);
        dl_FreeCommand(&reader, &command);
        *position += static_cast<DWORD>(reader.consumed);
    }
    return DL_OK;
}

WORD GetWord(const BYTE *at)
{
    return static_cast<WORD>(at[0] | (at[1] << 8));
}

DWORD GetDword(const BYTE *at)
{
    return static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) | (static_cast<DWORD>(at[2]) << 16) |
           (static_cast<DWORD>(at[3]) << 24);
}

// The payload size of a store tag; -1 for a tag the store does not know.
INT StorePayloadSize(WORD tag)
{
    switch (tag) {
    case STORE_TAG_PAGE_SETUP: return STORE_PAGE_SETUP_SIZE;
    case STORE_TAG_SHOW_PAGE:
    case STORE_TAG_END_PAGE: return 0;
    case STORE_TAG_TRANSFORM: return STORE_TRANSFORM_SIZE;
    default: return -1;
    }
}

const char *StoreTagName(WORD tag)
{
    switch (tag) {
    case STORE_TAG_PAGE_SETUP: return "PAGE_SETUP";
    case STORE_TAG_SHOW_PAGE: return "SHOW_PAGE";
    case STORE_TAG_END_PAGE: return "END_PAGE";
    default: return "TRANSFORM";
    }
}

// What the 8 bytes at an offset of a store file are, as a record header.
enum RecordCheck { RECORD_OK, RECORD_CUT, RECORD_UNKNOWN_TAG, RECORD_BAD_LENGTH, RECORD_LINK_SHORT, RECORD_LINK_PAST_END };

// The checks the store's reader makes, against the whole file: a known tag
// with exactly its payload size, the payload inside the file, a link of 0 or
// past the record and leading to a header inside the file.
RecordCheck CheckRecord(const BYTE *bytes, DWORD length, DWORD at, StoreRecordHeader *header)
{
    if (static_cast<ULONGLONG>(at) + sizeof(StoreRecordHeader) > length)
        return RECORD_CUT;
    StoreRecordHeader h{GetWord(bytes + at), GetWord(bytes + at + 2), GetDword(bytes + at + 4)};
    INT size = StorePayloadSize(h.tag);
    if (size < 0)
        return RECORD_UNKNOWN_TAG;
    if (size != static_cast<INT>(h.length))
        return RECORD_BAD_LENGTH;
    if (static_cast<ULONGLONG>(at) + sizeof(StoreRecordHeader) + h.length > length)
        return RECORD_CUT;
    if (h.link != 0 && h.link < sizeof(StoreRecordHeader) + h.length)
        return RECORD_LINK_SHORT;
    if (h.link != 0 && static_cast<ULONGLONG>(at) + h.link + sizeof(StoreRecordHeader) > length)
        return RECORD_LINK_PAST_END;
    *header = h;
    return RECORD_OK;
}

// At a command boundary, bytes that begin with a tag are a record: a tag below
// 0x41 has a first byte that is no group byte, so no command begins there
// (the universal exit of a job block's text aside). Two zero bytes before a
// non-zero one are tag 0 with its length; other zero bytes are padding.
bool LooksLikeRecord(const BYTE *bytes, DWORD length, DWORD at)
{
    BYTE b = bytes[at];
    if (b >= 1 && b <= 3)
        return true;
    if (b > 3 && b < 0x41 && b != 0x1B && at + 1 < length && bytes[at + 1] == 0)
        return true;
    if (b != 0 || static_cast<ULONGLONG>(at) + 2 >= length)
        return false;
    return bytes[at + 1] == 0 && bytes[at + 2] != 0;
}

const DWORD kNoRecord = 0xFFFFFFFFu;

// The walk of a store file: the record the last link leads to.
struct StoreWalk {
    const BYTE *bytes;
    DWORD length;
    DWORD target;  // kNoRecord when the last record read was a page's last
};

bool StopAtRecord(const void *context, DWORD position, bool strict)
{
    const StoreWalk *w = static_cast<const StoreWalk *>(context);
    if (w->target != kNoRecord && position >= w->target)
        return true;
    StoreRecordHeader h;
    if (strict)
        return CheckRecord(w->bytes, w->length, position, &h) == RECORD_OK;
    return LooksLikeRecord(w->bytes, w->length, position);
}

void AppendRecord(std::string &out, DWORD at, const StoreRecordHeader &h, const BYTE *payload)
{
    Append(out, "%08u  record %s link %u", U(at), StoreTagName(h.tag), U(h.link));
    if (h.tag == STORE_TAG_PAGE_SETUP) {
        StorePageSetup s;
        std::memcpy(&s, payload, sizeof s);
        const JobPaperRecord &p = s.outputPaper;
        Append(out, " colour=%u tray=%u paper=%u size=%.9gx%.9g", s.colourKind, s.trayCode, s.paperCode,
               static_cast<double>(s.paperWidth), static_cast<double>(s.paperHeight));
        Append(out, " output-paper=%d %dx%d printable=%dx%d offset=%d,%d margins=%d,%d,%d,%d duplex=%d", p.code,
               p.width, p.height, p.printableWidth, p.printableHeight, p.xOffset, p.yOffset, p.marginLeft,
               p.marginRight, p.marginTop, p.marginBottom, p.duplex);
        Append(out, " page-tray=%u mode=%d side=%u", s.pageTray, s.pageMode, s.sideOfSheet);
    } else if (h.tag == STORE_TAG_TRANSFORM) {
        FLOAT m[STORE_TRANSFORM_SIZE / sizeof(FLOAT)];
        std::memcpy(m, payload, sizeof m);
        for (FLOAT f : m)
            AppendFloat(out, f);
    }
    out += "\n";
}

}  // namespace

void dl_FormatCommand(const DlCommand *command, std::string &out)
{
    char chars[3] = {static_cast<char>(command->code >> 8), static_cast<char>(command->code), 0};
    Append(out, "%08llu  %s %-6s", static_cast<unsigned long long>(command->offset), chars, dl_SlotMnemonic(command->group, command->slot));
    for (DWORD i = 0; i < command->count; ++i)
        AppendValue(out, command->values[i]);
    out += "\n";
}

INT dl_DumpBytes(OutputChannel *channel, const BYTE *bytes, DWORD length, ULONGLONG base, std::string &out,
                 ULONGLONG *errorOffset)
{
    DWORD position = 0;
    return DumpRun(channel, bytes, length, base, &position, nullptr, nullptr, out, errorOffset);
}

INT dl_DumpStore(OutputChannel *channel, const BYTE *bytes, DWORD length, std::string &out, ULONGLONG *errorOffset,
                 const char **damage)
{
    *damage = nullptr;
    StoreWalk walk{bytes, length, kNoRecord};
    DWORD position = 0;
    DWORD page = 0;
    DWORD linkAt = 0;          // the link field that leads to walk.target
    bool pageOpen = false;     // a "page" line stands for the bytes at position
    bool afterLast = false;    // the page's last record (link 0) was read
    auto fail = [&](DWORD offset, const char *why) {
        *errorOffset = offset;
        *damage = why;
        return DL_BAD_DATA;
    };
    while (position < length) {
        if (!pageOpen) {
            Append(out, "page %u\n", U(++page));
            pageOpen = true;
        }
        INT status = DumpRun(channel, bytes, length, 0, &position, StopAtRecord, &walk, out, errorOffset);
        if (status != DL_OK)
            return status;
        if (position >= length)
            break;
        // A link must lead to the very next record, which must begin where a
        // command boundary falls.
        if (walk.target != kNoRecord &&
            (position != walk.target || dl_GroupOf(bytes[position]) != DL_GROUP_INVALID))
            return fail(linkAt, "a record link that does not lead to the page's next record");
        StoreRecordHeader h{};
        switch (CheckRecord(bytes, length, position, &h)) {
        case RECORD_OK: break;
        case RECORD_CUT: return fail(position, "a record cut short by the end of the file");
        case RECORD_UNKNOWN_TAG: return fail(position, "a record of an unknown tag");
        case RECORD_BAD_LENGTH: return fail(position + 2, "a record length that is not its tag's payload size");
        case RECORD_LINK_SHORT: return fail(position + 4, "a record link that falls inside its own record");
        case RECORD_LINK_PAST_END: return fail(position + 4, "a record link that leads past the end of the file");
        }
        // A record after a page's last one begins the next page, somewhere in
        // the stretch before it.
        if (afterLast)
            Append(out, "page %u\n", U(++page));
        afterLast = false;
        AppendRecord(out, position, h, bytes + position + sizeof(StoreRecordHeader));
        if (h.link != 0) {
            walk.target = position + h.link;
            linkAt = position + 4;
        } else {
            walk.target = kNoRecord;
            // The end record closes its page; the next one starts right after.
            if (h.tag == STORE_TAG_END_PAGE)
                pageOpen = false;
            else
                afterLast = true;
        }
        position += sizeof(StoreRecordHeader) + h.length;
    }
    if (walk.target != kNoRecord)
        return fail(linkAt, "a record link that does not lead to the page's next record");
    return DL_OK;
}
