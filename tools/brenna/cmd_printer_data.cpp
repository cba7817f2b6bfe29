// brenna printer data --printer NAME: the printer's printer data as the driver
// stores it, for diagnosing a printer: single values with their type and size,
// chunked blocks gathered under their size value with the chunk count, and the
// private sections inside "K_Dev" and "TMBInfo". Blocks that may hold
// credentials are never shown; their content is printed as stars.
#include "commands.h"

#include "windows.h"
#include "winspool.h"

#include "plt/root.h"
#include "plt/text.h"
#include "sto.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace brenna {

namespace {

// Opens the named printer, copies its printer data into memory and prints it in two passes. The
// first pass takes values whose name ends in "Size" as heads of chunked blocks, joins the chunks
// they announce and records the names it has dealt with in a map. The second pass prints the
// values not recorded there, one a line, through Content. For two of the blocks Sections walks the
// joined bytes and reports names, versions, counts and sizes, not the payload. The lookup map
// points into the value list, so that list must not change once the map is built.
const char kUsage[] = "usage: brenna printer data --printer NAME";

struct Value {
    std::u16string name;
    DWORD type;
    // Cut to the length the spooler reported, so its size is the size shown to the user.
    std::vector<BYTE> data;
};

// Chunked blocks whose bytes may carry credentials.
const char *const kSecretBlocks[] = {"K_Dev", "UserSettingInfo", "PrinterData", "FaxSendList", "TMBInfo"};

// Expects the base name, without "Size" or a chunk number; the comparison is exact and heeds case.
bool IsSecretBlock(const std::string &base)
{
    for (const char *name : kSecretBlocks)
        if (base == name)
            return true;
    return false;
}

const char *TypeName(DWORD type)
{
    switch (type) {
    case REG_DWORD: return "REG_DWORD";
    case REG_BINARY: return "REG_BINARY";
    case REG_SZ: return "REG_SZ";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    }
    return "other";
}

// Reads every printer-data value of the handle.
bool ReadValues(HANDLE printer, std::vector<Value> &values)
{
    // The loop has no other end than these returns. The end of the list is success; any other
    // error makes the whole read fail, and the caller then prints none of the values gathered so
    // far.
    for (DWORD index = 0;; ++index) {
        WCHAR name[512];
        DWORD nameBytes = 0, type = 0, dataBytes = 0;
        // Room for 131072 bytes; a larger value makes the call return an error and so ends the
        // read with false.
        std::vector<BYTE> data(1 << 17);
        // The size of the name buffer is passed in bytes, not characters, hence sizeof.
        DWORD rc = EnumPrinterDataW(printer, index, name, sizeof(name), &nameBytes, &type, data.data(),
                                    (DWORD)data.size(), &dataBytes);
        if (rc == ERROR_NO_MORE_ITEMS)
            return true;
        if (rc != ERROR_SUCCESS)
            return false;
        data.resize(dataBytes);
        values.push_back(Value{name, type, data});
    }
}

// One value's content for display: numbers and texts in full, binary as hex.
std::string Content(const Value &v)
{
    // A REG_DWORD of another length is not read as a number and falls through to the hex form.
    if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD n;
        memcpy(&n, v.data.data(), 4);
        return std::to_string(n);
    }
    if (v.type == REG_SZ) {
        // The length is halved to count UTF-16 units, which drops an odd last byte. The text ends
        // at the first NUL, or at the end of the data when there is none.
        std::u16string text((const char16_t *)v.data.data(), v.data.size() / 2);
        return "\"" + plt_ToUtf8(text.substr(0, text.find(u'\0'))) + "\"";
    }
    // All remaining types, REG_MULTI_SZ and REG_EXPAND_SZ among them, show at most 16 bytes: a
    // value of 20 bytes gives 32 digits and "...".
    std::string hex;
    char b[4];
    for (size_t i = 0; i < v.data.size() && i < 16; ++i) {
        std::snprintf(b, sizeof(b), "%02X", v.data[i]);
        hex += b;
    }
    if (v.data.size() > 16)
        hex += "...";
    return hex;
}

// The section names and sizes inside a block's bytes (KDEV001, TMBINFO, HFAX001).
std::string Sections(const std::vector<BYTE> &block)
{
    std::string out;
    size_t at = 0;
    // 20 bytes is the shortest header read below; a shorter rest at the end is ignored.
    while (at + 20 <= block.size()) {
        std::u16string name((const char16_t *)(block.data() + at), 7);
        std::string n = plt_ToUtf8(name);
        DWORD size = 0;
        size_t head = 0;
        // This header is 24 bytes long, with the version at offset 16 and the size at 20, so it
        // needs its own length test beyond the one of the loop.
        if (n == "KDEV001" && at + 24 <= block.size()) {
            memcpy(&size, block.data() + at + 20, 4);
            DWORD version = 0;
            memcpy(&version, block.data() + at + 16, 4);
            char v[16];
            std::snprintf(v, sizeof(v), "0x%04X", (unsigned)version);
            out += " KDEV001(version " + std::string(v) + ", " + std::to_string(size) + " bytes)";
            head = 24;
        } else if (n == "TMBINFO") {
            memcpy(&size, block.data() + at + 16, 4);
            out += " TMBINFO(" + std::to_string(size) + " bytes)";
            head = 20;
        } else if (n == "HFAX001") {
            // The count is stored low byte first: bytes 05 01 give 0x0105, which is 261.
            WORD count = (WORD)(block[at + 16] | (block[at + 17] << 8));
            out += " HFAX001(" + std::to_string(count) + " destinations, " + std::to_string(block.size() - at) +
                   " bytes)";
            // This section has no size field that is read here; it is taken to fill the rest of
            // the block, so the walk ends.
            break;
        } else {
            out += " (unknown section)";
            break;
        }
        // The header is known to fit, so the subtraction cannot wrap. In a block of 100 bytes, a
        // TMBINFO at 0 may have a size of up to 80.
        if (size > block.size() - at - head) {
            out += " (size beyond the block)";
            break;
        }
        at += head + size;
    }
    return out;
}

} // namespace

// Lists the printer data of --printer NAME.
int RunPrinterData(int argc, char **argv)
{
    std::string printerName;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--printer") && i + 1 < argc)
            printerName = argv[++i];
        else
            return Fail(std::string("printer data: unknown or incomplete option '") + argv[i] + "'\n" + kUsage);
    }
    if (printerName.empty())
        return Fail(std::string("printer data: --printer is required\n") + kUsage);
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    HANDLE printer = nullptr;
    if (!OpenNamedPrinter(printerName, &printer, error))
        return Fail(error);
    std::vector<Value> values;
    bool ok = ReadValues(printer, values);
    if (!ok) {
        ClosePrinter(printer);
        return Fail("cannot read the printer data of '" + printerName + "'");
    }
    // Maps a name to its value so that chunks can be found by number; a repeated name keeps the
    // last one.
    std::map<std::string, const Value *> byName;
    for (const Value &v : values)
        byName[plt_ToUtf8(v.name)] = &v;
    std::map<std::string, bool> shown;
    std::printf("printer data of '%s': %zu values\n", printerName.c_str(), values.size());
    // Chunked blocks: every value named N + "Size" with a chunk N1.
    for (const Value &v : values) {
        std::string name = plt_ToUtf8(v.name);
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, "Size") || v.data.size() < 4)
            continue;
        std::string base = name.substr(0, name.size() - 4);
        DWORD raw;
        memcpy(&raw, v.data.data(), 4);
        // The size value packs two numbers: the block's length in the masked low part, and above
        // it the number that comes before the first chunk.
        DWORD length = raw & STO_SIZE_LENGTH_MASK, first = raw >> STO_SIZE_BASE_SHIFT;
        // Rounds up: a length of exactly one chunk gives 1, one byte more gives 2, and 0 gives 0.
        DWORD chunks = (length + STO_CHUNK_BYTES - 1) / STO_CHUNK_BYTES;
        shown[name] = true;
        std::vector<BYTE> block;
        DWORD found = 0;
        // Chunk numbers start at first + 1. A missing chunk is skipped, so the joined block is
        // then shorter than its stated length.
        for (DWORD i = 1; i <= chunks && i <= STO_MAX_CHUNKS; ++i) {
            auto it = byName.find(base + std::to_string(first + i));
            if (it == byName.end())
                continue;
            ++found;
            block.insert(block.end(), it->second->data.begin(), it->second->data.end());
        }
        // Chunks of the block, and strays left by an earlier, longer block.
        for (DWORD i = 1; i <= 2 * STO_MAX_CHUNKS + 99; ++i)
            if (byName.count(base + std::to_string(i)))
                shown[base + std::to_string(i)] = true;
        // Chunks beyond STO_MAX_CHUNKS are not looked up and so count as missing too.
        std::string state = found == chunks ? "" : " (" + std::to_string(chunks - found) + " chunks missing)";
        if (first)
            state += " (rewrite under way: chunks from " + std::to_string(first + 1) + ")";
        std::printf("  %-24s block  %6u bytes in %u chunks%s  %s%s\n", base.c_str(), (unsigned)length,
                    (unsigned)chunks, state.c_str(), IsSecretBlock(base) ? "********" : "",
                    (base == "K_Dev" || base == "TMBInfo") ? Sections(block).c_str() : "");
    }
    // What the first pass did not mark, including "Size" values with fewer than four bytes.
    for (const Value &v : values) {
        std::string name = plt_ToUtf8(v.name);
        if (shown.count(name))
            continue;
        std::printf("  %-24s %-10s %6zu bytes  %s\n", name.c_str(), TypeName(v.type), v.data.size(),
                    Content(v).c_str());
    }
    ClosePrinter(printer);
    return 0;
}

} // namespace brenna
