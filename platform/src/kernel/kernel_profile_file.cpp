// Profile (INI) files with the Windows rules: sections and keys without case,
// blanks around keys and values trimmed, the buffer and list rules of the
// profile calls, and the file's own encoding kept (UTF-16LE with its
// byte-order mark, or the ANSI code page). Lines the calls do not understand
// (comments, lines without '=') are kept as they are when the file is written.
#include "plt/paths.h"
#include "plt/registry.h"
#include "plt/root.h"
#include "registry/reg_internal.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct IniLine {
    bool entry = false;    // "key=value"
    std::u16string key;    // trimmed
    std::u16string value;  // trimmed
    std::u16string raw;    // the line as it stands in the file
};

struct IniSection {
    bool header = false;  // false for the lines before the first section
    std::u16string name;  // trimmed
    std::u16string raw;
    std::vector<IniLine> lines;
};

struct IniFile {
    bool exists = false;
    bool unicode = false;
    std::vector<IniSection> sections;  // sections[0] holds the lines before any header
};

// Whether a character is a blank that the profile calls trim.
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The text without its leading and trailing blanks.
std::u16string Trim(const std::u16string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a]))
        ++a;
    while (b > a && IsBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// A NUL-terminated text as a string ("" for null).
std::u16string Str(const char16_t *s)
{
    std::u16string out;
    if (s)
        while (*s)
            out += *s++;
    return out;
}

// Whether two section or key names match without case.
bool SameName(const std::u16string &a, const std::u16string &b)
{
    return plt_CompareNames(a, b) == 0;
}

// Windows path of a profile file: a name without a full path lies in the
// Windows directory; no name at all means win.ini.
std::u16string FullName(const char16_t *file)
{
    std::u16string name = file ? Str(file) : std::u16string(u"win.ini");
    bool full = (name.size() >= 3 && name[1] == u':' && (name[2] == u'\\' || name[2] == u'/')) ||
                (name.size() >= 2 && (name[0] == u'\\' || name[0] == u'/') && (name[1] == u'\\' || name[1] == u'/'));
    if (full)
        return name;
    if (!name.empty() && (name[0] == u'\\' || name[0] == u'/'))
        return u"C:" + name;
    return u"C:\\Windows\\" + name;
}

// One line of a section: an entry when it has a non-empty key before its '='.
IniLine ParseLine(const std::u16string &raw)
{
    IniLine line;
    line.raw = raw;
    std::u16string t = Trim(raw);
    if (t.empty() || t[0] == u';')
        return line;
    size_t eq = t.find(u'=');
    if (eq == std::u16string::npos)
        return line;
    line.key = Trim(t.substr(0, eq));
    line.value = Trim(t.substr(eq + 1));
    line.entry = !line.key.empty();
    return line;
}

// Splits a file's text into its sections and lines (CR LF, LF or CR ends a line).
void ParseText(IniFile &ini, const std::u16string &text)
{
    ini.sections.assign(1, IniSection{});
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        std::u16string raw = text.substr(pos, end - pos);
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        pos = end + 1;
        std::u16string t = Trim(raw);
        if (!t.empty() && t[0] == u'[') {
            // A section header; without its ']' the rest of the line names it.
            size_t close = t.rfind(u']');
            IniSection sec;
            sec.header = true;
            sec.raw = raw;
            sec.name = Trim(close == std::u16string::npos ? t.substr(1) : t.substr(1, close - 1));
            ini.sections.push_back(std::move(sec));
            continue;
        }
        ini.sections.back().lines.push_back(ParseLine(raw));
    }
}

// Reads a profile file; a missing file reads as empty. Answers the host path
// (empty when the Windows path cannot be mapped) and ERROR_SUCCESS or the mapping's error.
DWORD LoadIni(const char16_t *file, IniFile &ini, std::string &host)
{
    ini = IniFile{};
    ini.sections.assign(1, IniSection{});
    std::u16string name = FullName(file);
    DWORD rc = plt_MapPath(name.c_str(), host, false);
    if (rc != ERROR_SUCCESS) {
        host.clear();
        return rc;
    }
    std::string bytes;
    if (!plt_ReadFile(host, bytes))
        return ERROR_SUCCESS;
    ini.exists = true;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xff &&
        static_cast<unsigned char>(bytes[1]) == 0xfe) {
        ini.unicode = true;
        std::u16string text((bytes.size() - 2) / 2, u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                            (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
        ParseText(ini, text);
    } else {
        ParseText(ini, plt_AcpToWide(bytes));
    }
    return ERROR_SUCCESS;
}

// Writes the file back in its own encoding (a new file in the ANSI code page),
// lines ended by CR LF. Answers FALSE with the last error set on failure.
BOOL SaveIni(const IniFile &ini, const std::string &host)
{
    std::u16string text;
    for (const IniSection &sec : ini.sections) {
        if (sec.header)
            text += sec.raw + u"\r\n";
        for (const IniLine &line : sec.lines)
            text += line.raw + u"\r\n";
    }
    std::string bytes;
    if (ini.unicode) {
        bytes = "\xff\xfe";
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xff);
            bytes += static_cast<char>(c >> 8);
        }
    } else {
        bytes = plt_WideToAcp(text);
    }
    if (!plt_WriteFileAtomic(host, bytes)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// The first section of a name, or nullptr.
IniSection *FindSection(IniFile &ini, const std::u16string &name)
{
    for (IniSection &sec : ini.sections)
        if (sec.header && SameName(sec.name, name))
            return &sec;
    return nullptr;
}

// The first entry of a key in a section, or nullptr.
IniLine *FindEntry(IniSection &sec, const std::u16string &key)
{
    for (IniLine &line : sec.lines)
        if (line.entry && SameName(line.key, key))
            return &line;
    return nullptr;
}

// Copies a plain text into the caller's buffer: cut to nSize - 1 characters.
DWORD CopyText(const std::u16string &text, LPWSTR out, DWORD size)
{
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
    return static_cast<DWORD>(n);
}

// Copies a double-NUL list; when it does not fit, as much as fits in nSize - 2
// characters followed by two NULs, answering nSize - 2.
DWORD CopyList(const std::vector<std::u16string> &items, LPWSTR out, DWORD size)
{
    std::u16string all;
    for (const auto &item : items) {
        all += item;
        all += u'\0';
    }
    if (all.size() + 1 <= size) {
        std::memcpy(out, all.data(), all.size() * sizeof(WCHAR));
        out[all.size()] = 0;
        if (all.empty() && size >= 2)
            out[1] = 0;
        return static_cast<DWORD>(all.size());
    }
    if (size < 2) {
        out[0] = 0;
        return 0;
    }
    std::memcpy(out, all.data(), (size - 2) * sizeof(WCHAR));
    out[size - 2] = 0;
    out[size - 1] = 0;
    return size - 2;
}

// A value as the profile calls give it: one pair of matching quotes around it removed.
std::u16string Unquote(const std::u16string &value)
{
    if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

// Serialises profile calls within this copy and between copies, so that a
// read-change-write of one caller does not lose another's change.
struct ProfileLock {
    std::lock_guard<std::recursive_mutex> inner{reg_Lock()};
    RegRootLock outer{"profile.lock"};
};

} // namespace

DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                      LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    IniFile ini;
    std::string host;
    {
        ProfileLock lock;
        LoadIni(lpFileName, ini, host);
    }
    if (!lpAppName) {
        std::vector<std::u16string> names;
        for (const IniSection &sec : ini.sections)
            if (sec.header && !sec.name.empty())
                names.push_back(sec.name);
        return CopyList(names, lpReturnedString, nSize);
    }
    // The default loses its trailing blanks.
    std::u16string def = Str(lpDefault);
    while (!def.empty() && IsBlank(def.back()))
        def.pop_back();
    IniSection *sec = FindSection(ini, Trim(Str(lpAppName)));
    if (!lpKeyName) {
        std::vector<std::u16string> keys;
        if (sec)
            for (const IniLine &line : sec->lines)
                if (line.entry)
                    keys.push_back(line.key);
        if (!keys.empty())
            return CopyList(keys, lpReturnedString, nSize);
        if (!ini.exists)
            SetLastError(ERROR_FILE_NOT_FOUND);
        return CopyText(def, lpReturnedString, nSize);
    }
    IniLine *line = sec ? FindEntry(*sec, Trim(Str(lpKeyName))) : nullptr;
    if (!line) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return CopyText(def, lpReturnedString, nSize);
    }
    return CopyText(Unquote(line->value), lpReturnedString, nSize);
}

UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName)
{
    WCHAR buf[64];
    if (!lpAppName || !lpKeyName ||
        GetPrivateProfileStringW(lpAppName, lpKeyName, TEXT(""), buf, ARRAYSIZE(buf), lpFileName) == 0)
        return static_cast<UINT>(nDefault);
    // Leading blanks, a sign, then digits as far as they go: decimal, or hex
    // after "0x", octal after "0o", binary after "0b"; overflow wraps.
    const WCHAR *p = buf;
    while (*p == u' ' || *p == u'\t')
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-')
        negative = *p++ == u'-';
    UINT base = 10;
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == u'0' && (p[1] == u'o' || p[1] == u'O')) {
        base = 8;
        p += 2;
    } else if (p[0] == u'0' && (p[1] == u'b' || p[1] == u'B')) {
        base = 2;
        p += 2;
    }
    UINT value = 0;
    for (;; ++p) {
        UINT d;
        if (*p >= u'0' && *p <= u'9')
            d = *p - u'0';
        else if (*p >= u'a' && *p <= u'f')
            d = *p - u'a' + 10;
        else if (*p >= u'A' && *p <= u'F')
            d = *p - u'A' + 10;
        else
            break;
        if (d >= base)
            break;
        value = value * base + d;
    }
    return negative ? 0u - value : value;
}

DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                       LPCWSTR lpFileName)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    if (!lpAppName) {
        lpReturnedString[0] = 0;
        return 0;
    }
    IniFile ini;
    std::string host;
    {
        ProfileLock lock;
        LoadIni(lpFileName, ini, host);
    }
    std::vector<std::u16string> lines;
    if (IniSection *sec = FindSection(ini, Trim(Str(lpAppName))))
        for (const IniLine &line : sec->lines)
            if (line.entry)
                lines.push_back(line.key + u"=" + line.value);
    if (!ini.exists)
        SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyList(lines, lpReturnedString, nSize);
}

DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName)
{
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                       LPCWSTR lpFileName)
{
    if (!lpAppName && !lpKeyName && !lpString)
        return TRUE;  // a flush of the cache: there is none
    if (!lpAppName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ProfileLock lock;
    IniFile ini;
    std::string host;
    DWORD rc = LoadIni(lpFileName, ini, host);
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    std::u16string section = Trim(Str(lpAppName));
    if (!lpKeyName) {
        // Every section of that name goes, with its lines.
        bool found = false;
        for (size_t i = ini.sections.size(); i-- > 1;)
            if (SameName(ini.sections[i].name, section)) {
                ini.sections.erase(ini.sections.begin() + i);
                found = true;
            }
        return found ? SaveIni(ini, host) : TRUE;
    }
    std::u16string key = Trim(Str(lpKeyName));
    IniSection *sec = FindSection(ini, section);
    if (!lpString) {
        bool found = false;
        for (IniSection &s : ini.sections)
            if (s.header && SameName(s.name, section))
                for (size_t i = s.lines.size(); i-- > 0;)
                    if (s.lines[i].entry && SameName(s.lines[i].key, key)) {
                        s.lines.erase(s.lines.begin() + i);
                        found = true;
                    }
        return found ? SaveIni(ini, host) : TRUE;
    }
    std::u16string value = Str(lpString);
    IniLine fresh = ParseLine(key + u"=" + value);
    fresh.entry = true;
    fresh.key = key;
    fresh.value = Trim(value);
    if (!sec) {
        IniSection s;
        s.header = true;
        s.name = section;
        s.raw = u"[" + section + u"]";
        s.lines.push_back(fresh);
        ini.sections.push_back(std::move(s));
    } else if (IniLine *line = FindEntry(*sec, key)) {
        // The key keeps its spelling in the file.
        line->value = fresh.value;
        line->raw = line->key + u"=" + value;
    } else {
        // After the section's last entry, before the blank lines that part it from the next.
        size_t at = sec->lines.size();
        while (at > 0 && Trim(sec->lines[at - 1].raw).empty())
            --at;
        sec->lines.insert(sec->lines.begin() + at, fresh);
    }
    return SaveIni(ini, host);
}

BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName)
{
    if (!lpAppName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!lpString)
        return WritePrivateProfileStringW(lpAppName, nullptr, nullptr, lpFileName);
    ProfileLock lock;
    IniFile ini;
    std::string host;
    DWORD rc = LoadIni(lpFileName, ini, host);
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    std::vector<IniLine> lines;
    for (const WCHAR *p = lpString; *p; p += Str(p).size() + 1)
        lines.push_back(ParseLine(Str(p)));
    std::u16string section = Trim(Str(lpAppName));
    IniSection *sec = FindSection(ini, section);
    if (!sec) {
        IniSection s;
        s.header = true;
        s.name = section;
        s.raw = u"[" + section + u"]";
        ini.sections.push_back(std::move(s));
        sec = &ini.sections.back();
    }
    sec->lines = std::move(lines);
    return SaveIni(ini, host);
}
