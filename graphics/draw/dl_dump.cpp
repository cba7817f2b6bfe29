// The dump of display-list bytes as text: one line a command (offset,
// characters, mnemonic, decoded arguments; data blocks as their length and
// checksum), decoded with the player's own tables (dl_ReadCommand), and the
// job header and trailer payloads of a job copy, which carry no opcode, as
// text lines from their universal exit.
#include "dl.h"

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
    BYTE buffer[1024];
    DWORD position = 0;
    bool text = false;
    while (position < length) {
        BYTE b = bytes[position];
        // A job block's payload begins with the universal exit and runs as
        // lines until the next opcode.
        if (b == 0x1B || (text && b != 0 && dl_GroupOf(b) == DL_GROUP_INVALID)) {
            text = true;
            DWORD end = position;
            while (end < length && bytes[end] != '\n')
                ++end;
            if (end < length)
                ++end;
            AppendText(out, base + position, bytes + position, end - position);
            position = end;
            continue;
        }
        text = false;
        Memory memory = {bytes, length, position};
        DlSource source = {MemoryRead, MemoryUnread, &memory};
        DlReader reader;
        dl_InitReader(&reader, channel, sizeof(buffer), buffer, &source);
        DlCommand command;
        INT status = dl_ReadCommand(&reader, &command);
        if (status == DL_END_OF_DATA)
            break;  // padding up to the end
        if (status != DL_OK) {
            if (errorOffset)
                *errorOffset = base + position + command.offset;
            return status;
        }
        command.offset += base + position;
        dl_FormatCommand(&command, out);
        dl_FreeCommand(&reader, &command);
        position += static_cast<DWORD>(reader.consumed);
    }
    return DL_OK;
}
