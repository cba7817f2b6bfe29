// Registry hives in the system root: one text file a hive (UTF-8, binary data
// as hex), re-read when another copy of this layer changed it and written
// atomically after every change.
#include "plt/registry.h"
#include "plt/root.h"
#include "plt/text.h"
#include "reg_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// First line of every hive file; the number is the format's version.
const char kHiveMagic[] = "brenna-registry-hive 1";

// Each hive sits behind a unique_ptr, so a pointer given out by reg_GetHive stays valid while
// other hives are added; reg_ResetStore ends its life. reg_GetHive and reg_Change do not take
// reg_Lock themselves, so the caller holds it, as plt_DumpRegistry does.
std::map<std::string, std::unique_ptr<RegHive>> g_hives;  // by host path

struct TypeName {
    DWORD type;
    const char *name;
};
// Read in both directions: FormatData looks up the name and ParseData the number. The names are
// part of the file format, so renaming one makes existing hive files with that type parse as
// damaged. A type without an entry is written as "type(N)".
const TypeName kTypeNames[] = {
    {REG_NONE, "none"},     {REG_SZ, "sz"},       {REG_EXPAND_SZ, "expand_sz"}, {REG_BINARY, "binary"},
    {REG_DWORD, "dword"},   {REG_DWORD_BIG_ENDIAN, "dword_be"}, {REG_LINK, "link"},
    {REG_MULTI_SZ, "multi_sz"}, {REG_RESOURCE_LIST, "resource_list"}, {REG_QWORD, "qword"},
};

// Whether a type holds UTF-16 text, written quoted when it is whole text.
bool IsStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ || type == REG_LINK;
}

// Escaped UTF-8 form of a UTF-16 text: backslash escapes for '\', '"', controls
// and unpaired surrogates, so that every code unit comes back exactly.
std::string Escape(const std::u16string &s, bool quote)
{
    std::string out;
    if (quote)
        out += '"';
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        // A valid surrogate pair becomes one four-byte UTF-8 sequence: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. The extra ++i skips the low half, which would otherwise
        // be escaped again as unpaired.
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < s.size() && s[i + 1] >= 0xdc00 && s[i + 1] < 0xe000) {
            plt_AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xd800) << 10) + (s[i + 1] - 0xdc00));
            ++i;
            continue;
        }
        // The continue statements here act on the for loop, so an escaped character skips the
        // range test and the plain output below.
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '"': out += "\\\""; continue;
        // A digit may follow directly: Unescape takes exactly one character after the backslash,
        // so NUL and then '1', written as \01, reads back as two characters.
        case 0: out += "\\0"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7f || (c >= 0xd800 && c < 0xe000)) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u{%04x}", static_cast<unsigned>(c));
            out += buf;
        } else {
            plt_AppendUtf8(out, c);
        }
    }
    if (quote)
        out += '"';
    return out;
}

// Reads a quoted string written by Escape at text[pos]; answers false when it is malformed.
bool Unescape(const std::string &text, size_t &pos, std::u16string &out)
{
    // On success pos stands just behind the closing quote, so the caller can check what follows.
    // On failure pos and out are left part-way and must not be used.
    out.clear();
    if (pos >= text.size() || text[pos] != '"')
        return false;
    ++pos;
    while (pos < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[pos]);
        if (b == '"') {
            ++pos;
            return true;
        }
        if (b == '\\') {
            if (++pos >= text.size())
                return false;
            char e = text[pos++];
            switch (e) {
            case '\\': out += u'\\'; break;
            case '"': out += u'"'; break;
            case '0': out += u'\0'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u': {
                if (pos >= text.size() || text[pos] != '{')
                    return false;
                size_t end = text.find('}', pos);
                // The distance counts the opening brace, so 2 to 5 means one to four digits: "{}"
                // gives 1 and is refused, "{d800}" gives 5. Four digits at most keep v within one
                // UTF-16 unit.
                if (end == std::string::npos || end - pos < 2 || end - pos > 5)
                    return false;
                unsigned v = 0;
                for (size_t i = pos + 1; i < end; ++i) {
                    char h = text[i];
                    // Lower-case digits alone are taken here, which is what Escape writes;
                    // HexDigit, used for value data, also takes upper case.
                    int d = (h >= '0' && h <= '9') ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : -1;
                    if (d < 0)
                        return false;
                    v = v * 16 + d;
                }
                out += static_cast<char16_t>(v);
                pos = end + 1;
                break;
            }
            default: return false;
            }
            continue;
        }
        // One UTF-8 sequence, checked strictly.
        char32_t cp = 0;
        size_t n = plt_DecodeUtf8(text, pos, cp);
        if (n == 0)
            return false;
        pos += n;
        // A code point above 0xffff becomes two units again, the reverse of the pair step in
        // Escape.
        plt_AppendUtf16(out, cp);
    }
    // The text ended before a closing quote.
    return false;
}

// Data of a string value as UTF-16 when it is whole code units with no unpaired surrogate.
bool DataAsText(const std::string &data, std::u16string &text)
{
    // An odd byte count cannot be whole UTF-16 units; FormatData then falls back to hex, so the
    // last byte is not lost.
    if (data.size() % 2)
        return false;
    text.resize(data.size() / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(data[2 * i]) |
                                        (static_cast<unsigned char>(data[2 * i + 1]) << 8));
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A high surrogate followed by a low one is skipped as a pair; a surrogate met in another
        // position makes the data not text. D800 followed by 'x' therefore goes to the file as
        // hex.
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000)
            ++i;
        else if (c >= 0xd800 && c < 0xe000)
            return false;
    }
    return true;
}

// "type:data" form of a value.
std::string FormatData(DWORD type, const std::string &data)
{
    std::string out;
    const char *name = nullptr;
    for (const TypeName &t : kTypeNames)
        if (t.type == type)
            name = t.name;
    char buf[40];
    if (name) {
        out = name;
    } else {
        std::snprintf(buf, sizeof buf, "type(%u)", static_cast<unsigned>(type));
        out = buf;
    }
    out += ':';
    std::u16string text;
    // When DataAsText refuses, control falls through to the hex form. The type name is already in
    // out, so an odd-length string reads "sz:hex:410042" and keeps its type.
    if (IsStringType(type) && DataAsText(data, text))
        return out + Escape(text, true);
    // The number form needs the exact size. A REG_DWORD of two bytes 01 02 is written
    // "dword:hex:0102", since "0x" digits would come back as four bytes.
    if ((type == REG_DWORD && data.size() == 4) || (type == REG_QWORD && data.size() == 8)) {
        unsigned long long v = 0;
        // The data is little-endian, so the loop starts at the last byte: 78 56 34 12 becomes
        // 0x12345678. Testing i before the decrement lets the unsigned index stop at zero.
        for (size_t i = data.size(); i-- > 0;)
            v = (v << 8) | static_cast<unsigned char>(data[i]);
        std::snprintf(buf, sizeof buf, type == REG_DWORD ? "0x%08llx" : "0x%016llx", v);
        return out + buf;
    }
    out += "hex:";
    static const char digits[] = "0123456789abcdef";
    // Taking each byte as unsigned char keeps b >> 4 within 0 to 15; a negative char would index
    // outside digits.
    for (unsigned char b : data) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Value of a hexadecimal digit, or -1.
int HexDigit(char h)
{
    if (h >= '0' && h <= '9')
        return h - '0';
    if (h >= 'a' && h <= 'f')
        return h - 'a' + 10;
    if (h >= 'A' && h <= 'F')
        return h - 'A' + 10;
    return -1;
}

// Parses the "type:data" part of a value line (from pos to the end).
bool ParseData(const std::string &line, size_t pos, DWORD &type, std::string &data)
{
    // The first colon ends the type name, as no name in the table and no "type(N)" contains one.
    // The colon of "hex:" comes later and belongs to the data.
    size_t colon = line.find(':', pos);
    if (colon == std::string::npos)
        return false;
    std::string name = line.substr(pos, colon - pos);
    bool found = false;
    for (const TypeName &t : kTypeNames)
        if (name == t.name) {
            type = t.type;
            found = true;
        }
    if (!found) {
        unsigned v = 0;
        // Seven characters is the shortest form, "type(0)". The loop below starts behind the five
        // characters of "type(" and stops before the closing bracket.
        if (name.size() < 7 || name.compare(0, 5, "type(") != 0 || name.back() != ')')
            return false;
        for (size_t i = 5; i + 1 < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9' || v > 429496729)
                return false;
            v = v * 10 + (name[i] - '0');
        }
        type = v;
    }
    pos = colon + 1;
    data.clear();
    // The form of the data is told by how it starts, not by the type, so each type may carry
    // quoted text, a number or hex.
    if (pos < line.size() && line[pos] == '"') {
        std::u16string text;
        // Text behind the closing quote makes the whole line invalid, so a damaged line is not
        // half accepted.
        if (!Unescape(line, pos, text) || pos != line.size())
            return false;
        for (char16_t c : text) {
            data += static_cast<char>(c & 0xff);
            data += static_cast<char>(c >> 8);
        }
        return true;
    }
    // pos may equal line.size() when nothing follows the colon. compare allows that position and
    // finds no match, so such a line ends in the refusal at the "hex:" test.
    if (line.compare(pos, 2, "0x") == 0) {
        size_t digits = line.size() - pos - 2;
        // Eight bytes for REG_QWORD and four for other types; the number of digits does not set
        // the size. "dword:0x1" gives 01 00 00 00, and nine digits are refused for a dword.
        size_t bytes = (type == REG_QWORD) ? 8 : 4;
        if (digits == 0 || digits > bytes * 2)
            return false;
        unsigned long long v = 0;
        for (size_t i = pos + 2; i < line.size(); ++i) {
            int d = HexDigit(line[i]);
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        for (size_t i = 0; i < bytes; ++i)
            data += static_cast<char>((v >> (8 * i)) & 0xff);
        return true;
    }
    if (line.compare(pos, 4, "hex:") != 0)
        return false;
    pos += 4;
    // Digits go in pairs. Nothing behind "hex:" is valid and gives empty data, which is how an
    // empty REG_NONE value is stored: "none:hex:".
    if ((line.size() - pos) % 2)
        return false;
    for (; pos < line.size(); pos += 2) {
        int hi = HexDigit(line[pos]), lo = HexDigit(line[pos + 1]);
        if (hi < 0 || lo < 0)
            return false;
        data += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// Puts the hive back to its top key alone.
void EmptyHive(RegHive &hive)
{
    // Replacing the root frees the old key tree, so the raw pointers in byId must be dropped with
    // it. Key pointers held by a caller end here too. Id 1 belongs to the top key, hence the next
    // id of 2.
    hive.root = std::make_unique<RegKeyRec>();
    hive.root->id = 1;
    hive.byId.clear();
    hive.byId[1] = hive.root.get();
    hive.nextId = 2;
    hive.generation = 0;
    hive.damaged = false;
}

// Reads a decimal number of at most 19 digits; answers false for anything else.
bool ParseUnsigned(const std::string &text, uint64_t &v)
{
    // Nineteen digits reach at most 9999999999999999999, below the 64-bit limit of about 1.8e19,
    // so the sum cannot overflow.
    if (text.empty() || text.size() > 19)
        return false;
    v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

// Builds the hive from a file's text; answers false (hive left empty) when the text is damaged.
bool ParseHive(RegHive &hive, const std::string &text)
{
    // Starts from the empty hive because an absent file reaches this point as empty text and
    // counts as a valid hive without keys.
    EmptyHive(hive);
    if (text.empty())
        return true;
    size_t pos = 0;
    int lineNo = 0;
    // The key that value lines belong to, set by the latest key line. A value line before the
    // first key line is refused.
    RegKeyRec *current = nullptr;
    uint64_t maxId = 1, storedNextId = 2;
    bool sawRoot = false;
    // The top key is not entered here; a path without a backslash takes hive.root as its parent
    // directly. Folding lets a parent be found even when its sub-key's line spells it in another
    // case.
    std::map<std::u16string, RegKeyRec *> byPath;  // folded path -> key
    auto fold = [](const std::u16string &s) {
        std::u16string f(s);
        for (char16_t &c : f)
            c = plt_FoldCase(c);
        return f;
    };
    auto parseLine = [&](const std::string &line) -> bool {
        if (lineNo == 1) {
            if (line != kHiveMagic)
                return false;
            return true;
        }
        // Blank and '#' lines are accepted but not kept: SerializeHive writes from the key tree,
        // so they are gone after the next change.
        if (line.empty() || line[0] == '#')
            return true;
        uint64_t v;
        if (line.compare(0, 11, "generation ") == 0) {
            if (!ParseUnsigned(line.substr(11), v))
                return false;
            hive.generation = v;
            return true;
        }
        if (line.compare(0, 8, "next-id ") == 0) {
            if (!ParseUnsigned(line.substr(8), v))
                return false;
            storedNextId = v;
            return true;
        }
        if (line.compare(0, 4, "key ") == 0) {
            size_t sp = line.find(' ', 4);
            if (sp == std::string::npos || !ParseUnsigned(line.substr(4, sp - 4), v) || v == 0)
                return false;
            size_t p = sp + 1;
            std::u16string path;
            if (!Unescape(line, p, path) || p != line.size())
                return false;
            // The empty path names the top key. It must have id 1 and appear once; its record
            // already exists from EmptyHive.
            if (path.empty()) {
                if (v != 1 || sawRoot)
                    return false;
                sawRoot = true;
                current = hive.root.get();
                return true;
            }
            if (v == 1 || hive.byId.count(v))
                return false;
            // Splits at the last backslash: "A\B\C" gives the parent "A\B" and the leaf "C". A
            // path that ends in a backslash has an empty leaf and is refused below.
            size_t cut = path.rfind(u'\\');
            std::u16string parentPath = cut == std::u16string::npos ? u"" : path.substr(0, cut);
            std::u16string leaf = cut == std::u16string::npos ? path : path.substr(cut + 1);
            if (leaf.empty() || leaf.size() > PLT_REG_MAX_KEY_NAME)
                return false;
            RegKeyRec *parent = hive.root.get();
            if (!parentPath.empty()) {
                auto it = byPath.find(fold(parentPath));
                if (it == byPath.end())
                    return false;  // parents come before their sub-keys
                parent = it->second;
            }
            if (reg_FindSubKey(parent, leaf))
                return false;
            RegKeyRec *key = reg_AddSubKey(hive, parent, leaf);
            hive.byId.erase(key->id);
            key->id = v;
            hive.byId[v] = key;
            byPath[fold(path)] = key;
            maxId = std::max(maxId, v);
            current = key;
            return true;
        }
        if (line[0] == '"') {
            size_t p = 0;
            std::u16string name;
            if (!current || !Unescape(line, p, name) || p >= line.size() || line[p] != '=')
                return false;
            RegValueRec value;
            value.name = name;
            // Two value names that differ in case alone count as the same value, so such a file is
            // damaged and neither is chosen.
            if (name.size() > PLT_REG_MAX_VALUE_NAME || reg_FindValue(current, name) ||
                !ParseData(line, p + 1, value.type, value.data))
                return false;
            // Appending keeps the file's order, which carries the order of the values across a
            // reload.
            current->values.push_back(std::move(value));
            return true;
        }
        return false;
    };
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) {
            EmptyHive(hive);
            return false;  // every line ends with a line feed; a cut file does not
        }
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        if (!parseLine(line)) {
            EmptyHive(hive);
            return false;
        }
    }
    // SerializeHive always writes the top key's line, so non-empty text without it is not a
    // complete hive.
    if (!sawRoot) {
        EmptyHive(hive);
        return false;
    }
    // The stored number wins when higher, so ids of removed keys are not given out again: next-id
    // 9 with a highest key id of 5 stays 9. Without a next-id line, the highest id plus one is
    // used.
    hive.nextId = std::max(storedNextId, maxId + 1);
    return true;
}

// Writes a key and everything below it: with ids for the hive file (the path
// quoted and escaped whole), or for the dump as "[path]" lines of escaped names.
void WriteKey(std::string &out, const RegKeyRec *key, const std::u16string &path, const std::string &shown,
              bool withIds)
{
    // With ids each key gets a line, even one without values, since ParseHive needs the parent's
    // line. The separators are escaped too, so a path reads "Software\\Veltran" in the file.
    if (withIds) {
        out += "key " + std::to_string(key->id) + " " + Escape(path, true) + "\n";
    } else if (key->parent && (!key->values.empty() || key->subkeys.empty())) {
        // A key that has sub-keys but no values is left out of the dump, because its path shows in
        // the lines of its sub-keys. A leaf key without values is still listed.
        out += "[" + shown + "]\n";
    } else if (!key->parent && !key->values.empty()) {
        out += "[]\n";
    }
    for (const RegValueRec &v : key->values)
        out += Escape(v.name, true) + "=" + FormatData(v.type, v.data) + "\n";
    // The key's own line is written before its sub-keys, the order ParseHive relies on to find
    // each parent.
    for (const auto &sub : key->subkeys) {
        std::string name = Escape(sub->name, false);
        WriteKey(out, sub.get(), path.empty() ? sub->name : path + u"\\" + sub->name,
                 shown.empty() ? name : shown + "\\" + name, withIds);
    }
}

// Text of the hive file with the given generation number.
std::string SerializeHive(const RegHive &hive, uint64_t generation)
{
    // The generation is passed in because reg_Change writes the next number before it raises the
    // one in memory.
    std::string out = std::string(kHiveMagic) + "\n";
    out += "generation " + std::to_string(generation) + "\n";
    out += "next-id " + std::to_string(hive.nextId) + "\n";
    WriteKey(out, hive.root.get(), u"", "", true);
    return out;
}

// Takes the identity of the file version now on disk.
void NoteIdentity(RegHive &hive, const struct stat &st)
{
    hive.dev = st.st_dev;
    hive.ino = st.st_ino;
    hive.size = st.st_size;
    hive.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    hive.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// Whether the file on disk is still the version last read.
bool SameIdentity(const RegHive &hive, const struct stat &st)
{
    // The inode tells a replaced file apart even when size and modification time agree. The change
    // time also catches a file whose modification time was set back.
    return hive.dev == uint64_t(st.st_dev) && hive.ino == uint64_t(st.st_ino) && hive.size == st.st_size &&
           hive.mtimeNs == int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec &&
           hive.ctimeNs == int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// Replaces the hive's contents by the file's bytes (absent = empty hive).
void LoadText(RegHive &hive, bool present, const std::string &text)
{
    hive.present = present;
    // The conditional makes a new string before the assignment, so text may refer to hive.text
    // itself, as it does when reg_Change undoes a change.
    hive.text = present ? text : std::string();
    // Set after ParseHive has run, as EmptyHive clears the flag. A damaged hive also counts as
    // loaded, so it is not parsed again until the file changes.
    hive.damaged = !ParseHive(hive, hive.text);
    hive.loaded = true;
}

// The cached hive of a file, made empty on first use.
RegHive &HiveFor(const std::string &hiveName, const std::string &path)
{
    // Keyed by path and not by name, so "HKCU" and the current user's "HKU\" name share one hive.
    // The name kept is the one first used.
    auto &slot = g_hives[path];
    if (!slot) {
        slot = std::make_unique<RegHive>();
        slot->name = hiveName;
        slot->path = path;
        EmptyHive(*slot);
    }
    return *slot;
}

// File in the root that holds an injected write failure ("count error").
std::string FaultPath()
{
    // The fault lives in a file, so another process that uses the same root sees it and counts it
    // down as well.
    std::string root = plt_RootDir();
    return root.empty() ? std::string() : root + "/registry/write-faults";
}

// Consumes one step of an injected write failure; answers the error to give, or 0.
DWORD TakeFault()
{
    std::string path = FaultPath();
    std::string text;
    if (path.empty() || !plt_ReadFile(path, text))
        return 0;
    unsigned long long count = 0, error = 0;
    // Unreadable contents or a count of zero remove the file and inject nothing.
    if (std::sscanf(text.c_str(), "%llu %llu", &count, &error) != 2 || count == 0) {
        std::remove(path.c_str());
        return 0;
    }
    // The count says which change fails: "3 5" lets two changes through, leaving "2 5" and then "1
    // 5", and the third removes the file and answers 5. reg_Change holds hive.lock around this
    // read and rewrite.
    if (--count == 0) {
        std::remove(path.c_str());
        return static_cast<DWORD>(error);
    }
    plt_WriteFileAtomic(path, std::to_string(count) + " " + std::to_string(error) + "\n");
    return 0;
}

// A file name part for a user name: letters, digits, '.', '-', '_' kept (ASCII
// letters lower-cased, as user names match without case), others as %XX.
std::string UserFileName(const std::string &user)
{
    std::string out;
    for (unsigned char c : user) {
        // A leading dot is written as %2E, so no name becomes "." or ".." or a hidden file. '/' is
        // not in the kept set and becomes %2F, which keeps the result a single path component.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || (c == '.' && !out.empty()))
            out += static_cast<char>(c);
        else if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    // A lone "%" cannot clash with another user, because a '%' written by the loop is followed by
    // two hex digits.
    return out.empty() ? std::string("%") : out;
}

} // namespace

std::recursive_mutex &reg_Lock()
{
    // Recursive, so a thread that already holds the lock can call functions such as
    // plt_DumpRegistry that take it again.
    static std::recursive_mutex lock;
    return lock;
}

// Takes the lock (waiting for it); without a root there is nothing to lock.
RegRootLock::RegRootLock(const char *name)
    : PltFileLock(plt_RootDir().empty() ? std::string() : plt_RootDir() + "/registry", name)
{
}

std::string reg_CurrentUserHive()
{
    return "HKU\\" + plt_GetSetting("user", "alice");
}

std::string reg_HivePath(const std::string &hiveName)
{
    std::string root = plt_RootDir();
    if (root.empty())
        return std::string();
    if (hiveName == "HKLM")
        return root + "/registry/HKLM.hive";
    // Goes one level deep, as the current user's hive name starts with "HKU\". An empty user name
    // leaves just that prefix, fails the length test below and gives an empty path.
    if (hiveName == "HKCU")
        return reg_HivePath(reg_CurrentUserHive());
    if (hiveName.compare(0, 4, "HKU\\") == 0 && hiveName.size() > 4)
        return root + "/registry/users/" + UserFileName(hiveName.substr(4)) + ".hive";
    return std::string();
}

LSTATUS reg_GetHive(const std::string &hiveName, RegHive *&hive)
{
    std::string path = reg_HivePath(hiveName);
    hive = nullptr;
    if (path.empty())
        return ERROR_CANTOPEN;
    RegHive &h = HiveFor(hiveName, path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Loads only when the cached state differs, because a reload frees the key tree and with
        // it the pointers into it.
        if (!h.loaded || h.present)
            LoadText(h, false, std::string());
    } else if (!h.loaded || !h.present || !SameIdentity(h, st)) {
        std::string text;
        if (!plt_ReadFile(path, text))
            return ERROR_CANTREAD;
        LoadText(h, true, text);
        // st was taken before the read. If the file is replaced in between, the older identity is
        // noted, the next call sees a difference and reads again.
        NoteIdentity(h, st);
    }
    hive = &h;
    // For a damaged file the hive pointer is set although the answer is ERROR_BADDB; the hive is
    // then empty.
    return h.damaged ? ERROR_BADDB : ERROR_SUCCESS;
}

LSTATUS reg_Change(const std::string &hiveName, const std::function<LSTATUS(RegHive &, bool &)> &change)
{
    std::string path = reg_HivePath(hiveName);
    if (path.empty())
        return ERROR_CANTOPEN;
    // Held until the function returns, so reading, changing and writing form one step towards
    // other processes that take the same lock.
    RegRootLock lock("hive.lock");
    RegHive &h = HiveFor(hiveName, path);
    // Under the lock the file itself decides: another copy may have written it
    // within the same timestamp tick.
    std::string text;
    struct stat st {};
    bool present = ::stat(path.c_str(), &st) == 0 && plt_ReadFile(path, text);
    if (!h.loaded || present != h.present || text != h.text) {
        LoadText(h, present, text);
        if (present)
            NoteIdentity(h, st);
    }
    if (h.damaged)
        return ERROR_BADDB;
    bool changed = false;
    LSTATUS rc = change(h, changed);
    // Nothing is undone here, so a change function that fails, or leaves changed false, must not
    // have altered the hive. Otherwise memory would differ from the file.
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    DWORD fault = TakeFault();
    std::string bytes = fault ? std::string() : SerializeHive(h, h.generation + 1);
    if (fault || !plt_WriteFileAtomic(path, bytes)) {
        // Parses the last known file text again. This frees the changed tree, so key and value
        // pointers taken inside the change function are dead after a failed write.
        LoadText(h, h.present, h.text);  // undo the change in memory
        if (h.present && ::stat(path.c_str(), &st) == 0)
            NoteIdentity(h, st);
        return fault ? fault : ERROR_CANTWRITE;
    }
    // Raised after the write has succeeded, so the number matches the one just serialized.
    ++h.generation;
    h.text = bytes;
    h.present = true;
    // Noting the new file's identity keeps the next reg_GetHive from taking our own write for a
    // foreign one and rebuilding the tree.
    if (::stat(path.c_str(), &st) == 0)
        NoteIdentity(h, st);
    return ERROR_SUCCESS;
}

RegKeyRec *reg_FindSubKey(RegKeyRec *key, const std::u16string &name)
{
    // A binary search, which needs subkeys sorted by plt_CompareNames. reg_AddSubKey keeps that
    // order; a push_back elsewhere would make keys unfindable.
    auto it = std::lower_bound(key->subkeys.begin(), key->subkeys.end(), name,
                               [](const std::unique_ptr<RegKeyRec> &k, const std::u16string &n) {
                                   return plt_CompareNames(k->name, n) < 0;
                               });
    return (it != key->subkeys.end() && plt_CompareNames((*it)->name, name) == 0) ? it->get() : nullptr;
}

RegKeyRec *reg_AddSubKey(RegHive &hive, RegKeyRec *key, const std::u16string &name)
{
    // Finds the place that keeps the list sorted. A name already present is not noticed here, so
    // the caller looks with reg_FindSubKey first, as ParseHive does.
    auto it = std::lower_bound(key->subkeys.begin(), key->subkeys.end(), name,
                               [](const std::unique_ptr<RegKeyRec> &k, const std::u16string &n) {
                                   return plt_CompareNames(k->name, n) < 0;
                               });
    auto sub = std::make_unique<RegKeyRec>();
    sub->id = hive.nextId++;
    sub->name = name;
    sub->parent = key;
    // Taken before the move, which leaves sub empty. The record itself stays at its address when
    // the list grows.
    RegKeyRec *raw = sub.get();
    hive.byId[raw->id] = raw;
    key->subkeys.insert(it, std::move(sub));
    return raw;
}

namespace {
// Drops the ids of a key and everything below it from the hive's index.
void ForgetIds(RegHive &hive, RegKeyRec *key)
{
    hive.byId.erase(key->id);
    for (auto &sub : key->subkeys)
        ForgetIds(hive, sub.get());
}
} // namespace

void reg_RemoveKey(RegHive &hive, RegKeyRec *key)
{
    RegKeyRec *parent = key->parent;
    // The top key has no parent and cannot be removed; the call then does nothing.
    if (!parent)
        return;
    // Must come before the erase: that frees the key and its whole subtree, while byId holds raw
    // pointers and ForgetIds still walks the records.
    ForgetIds(hive, key);
    auto &list = parent->subkeys;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [key](const std::unique_ptr<RegKeyRec> &k) { return k.get() == key; }),
               list.end());
}

RegValueRec *reg_FindValue(RegKeyRec *key, const std::u16string &name)
{
    // A linear search, since values stay in the order they were added and are not sorted. The
    // empty name finds the default value.
    for (RegValueRec &v : key->values)
        if (plt_CompareNames(v.name, name) == 0)
            return &v;
    return nullptr;
}

void reg_ResetStore()
{
    // Frees each cached hive, so pointers from reg_GetHive end here. The next access reads the
    // files again.
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    g_hives.clear();
}

std::string plt_DumpRegistry(const std::string &hive)
{
    std::lock_guard<std::recursive_mutex> lock(reg_Lock());
    RegHive *h = nullptr;
    // A missing root, an unknown name and a damaged file give an empty string, and so does a hive
    // without keys or values; the caller cannot tell them apart.
    if (reg_GetHive(hive, h) != ERROR_SUCCESS)
        return std::string();
    std::string out;
    WriteKey(out, h->root.get(), u"", "", false);
    return out;
}

std::string plt_RegistryHivePath(const std::string &hive)
{
    return reg_HivePath(hive);
}

void plt_FailRegistryWrite(int count, DWORD error)
{
    std::string path = FaultPath();
    if (path.empty())
        return;
    // The same lock reg_Change holds while TakeFault counts down, so setting a fault cannot fall
    // between its read and its rewrite. A count of 1 fails the next change.
    RegRootLock lock("hive.lock");
    if (count <= 0)
        std::remove(path.c_str());
    else
        plt_WriteFileAtomic(path, std::to_string(count) + " " + std::to_string(error) + "\n");
}
