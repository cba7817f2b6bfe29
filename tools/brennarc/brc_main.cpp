// brennarc SCRIPT -o OUTPUT [-L FOLDER]: compiles a resource script into a
// resource file; a data file not beside the script is looked for in FOLDER
// (where the build makes generated data).
//
// The script is UTF-8 text, one statement a line; '#' starts a comment line.
//   string ID "TEXT"          a string of the string table (ID 0-65535); the
//                             escapes \\ \" \n \r \t and \uXXXX are understood
//   data TYPE ID FILE         the bytes of FILE (relative to the script) as a
//                             resource of type TYPE (bitmap, icon, dialog,
//                             rcdata, or a number) and name ID
//   dialog ID ... end         a dialog template (the lines of brc_dialog.h),
//                             compiled into Windows' DLGTEMPLATE layout
// A string id given twice, an unknown statement or a bad escape is an error
// reported with its line number.
#include "brc_dialog.h"
#include "mbd.h"

#include "plt/text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Named {
    const char *name;
    WORD type;
};

const Named kTypes[] = {{"bitmap", 2}, {"icon", 3}, {"dialog", 5}, {"rcdata", 10}, {"groupicon", 14}};

bool ParseNumber(const std::string &text, unsigned long limit, unsigned long *out)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6)
        return false;
    *out = std::strtoul(text.c_str(), nullptr, 10);
    return *out <= limit;
}

// The text between the quotes with its escapes resolved; false on a bad text.
bool ParseQuoted(const std::string &rest, std::u16string *out, std::string *error)
{
    size_t open = rest.find('"');
    size_t close = rest.rfind('"');
    if (open == std::string::npos || close == open) {
        *error = "the text must stand in double quotes";
        return false;
    }
    if (rest.find_first_not_of(" \t", close + 1) != std::string::npos) {
        *error = "text after the closing quote";
        return false;
    }
    std::string utf8;
    std::u16string text;
    auto flush = [&]() {
        text += plt_FromUtf8(utf8);
        utf8.clear();
    };
    for (size_t i = open + 1; i < close; ++i) {
        char c = rest[i];
        if (c != '\\') {
            utf8 += c;
            continue;
        }
        if (++i >= close) {
            *error = "a backslash ends the text";
            return false;
        }
        switch (rest[i]) {
        case '\\': utf8 += '\\'; break;
        case '"': utf8 += '"'; break;
        case 'n': utf8 += '\n'; break;
        case 'r': utf8 += '\r'; break;
        case 't': utf8 += '\t'; break;
        case 'u': {
            std::string hex = rest.substr(i + 1, 4);
            if (hex.size() != 4 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                *error = "\\u needs four hexadecimal digits";
                return false;
            }
            flush();
            text += (char16_t)std::strtoul(hex.c_str(), nullptr, 16);
            i += 4;
            break;
        }
        default:
            *error = std::string("unknown escape \\") + rest[i];
            return false;
        }
    }
    flush();
    if (text.size() > 0xFFFF) {
        *error = "the text is too long";
        return false;
    }
    *out = text;
    return true;
}

// A "..." word of a dialog line with its escapes resolved.
bool ParseQuotedWord(const std::string &word, std::u16string *out, std::string *error)
{
    return ParseQuoted(word, out, error);
}

} // namespace

int main(int argc, char **argv)
{
    if ((argc != 4 && argc != 6) || std::string(argv[2]) != "-o" || (argc == 6 && std::string(argv[4]) != "-L")) {
        std::fprintf(stderr, "usage: brennarc SCRIPT -o OUTPUT [-L FOLDER]\n");
        return 2;
    }
    std::filesystem::path generated = argc == 6 ? std::filesystem::path(argv[5]) : std::filesystem::path();
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "brennarc: cannot read %s\n", argv[1]);
        return 1;
    }
    std::filesystem::path base = std::filesystem::path(argv[1]).parent_path();
    std::map<UINT, std::u16string> strings;
    std::vector<MbdResource> others;
    std::string line;
    int number = 0;
    bool inDialog = false;
    int dialogLine = 0;
    BrcDialog dialog;
    std::map<WORD, bool> dialogIds;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream words(line.substr(start));
        std::string statement, id;
        words >> statement >> id;
        std::string error;
        unsigned long value = 0;
        if (inDialog && statement == "end") {
            inDialog = false;
            MbdResource r;
            r.type = 5;
            r.name = dialog.id;
            r.data = plt_WriteDialogTemplate(dialog.layout);
            others.push_back(r);
            continue;
        }
        if (inDialog) {
            error = brc_DialogLine(dialog, line.substr(start), ParseQuotedWord);
        } else if (statement == "dialog") {
            std::string more;
            if (!ParseNumber(id, 0xFFFF, &value) || value == 0 || (words >> more))
                error = "dialog needs one template id";
            else if (dialogIds.count((WORD)value))
                error = "dialog " + id + " is given twice";
            else {
                dialogIds[(WORD)value] = true;
                inDialog = true;
                dialogLine = number;
                dialog = BrcDialog{};
                dialog.id = (WORD)value;
            }
        } else if (statement == "string") {
            std::u16string text;
            if (!ParseNumber(id, 0xFFFF, &value))
                error = "bad string id '" + id + "'";
            else if (strings.count((UINT)value))
                error = "string " + id + " is given twice";
            else if (ParseQuoted(line.substr(start + 6), &text, &error))
                strings[(UINT)value] = text;
        } else if (statement == "data") {
            std::string name, file;
            words >> name >> file;
            unsigned long type = 0;
            for (const Named &n : kTypes)
                if (id == n.name)
                    type = n.type;
            if (!type && !ParseNumber(id, 0xFFFF, &type))
                error = "unknown resource type '" + id + "'";
            else if (!ParseNumber(name, 0xFFFF, &value) || value == 0)
                error = "bad resource id '" + name + "'";
            else {
                std::filesystem::path at = base / file;
                if (!std::filesystem::exists(at) && !generated.empty())
                    at = generated / file;
                std::ifstream data(at, std::ios::binary);
                if (!data)
                    error = "cannot read " + file;
                MbdResource r;
                r.type = (WORD)type;
                r.name = (WORD)value;
                r.data.assign(std::istreambuf_iterator<char>(data), std::istreambuf_iterator<char>());
                others.push_back(r);
            }
        } else {
            error = "unknown statement '" + statement + "'";
        }
        if (!error.empty()) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], number, error.c_str());
            return 1;
        }
    }
    if (inDialog) {
        std::fprintf(stderr, "%s:%d: dialog %u has no \"end\"\n", argv[1], dialogLine, (unsigned)dialog.id);
        return 1;
    }
    MbdBytes bytes = mbd_BuildResourceFile(strings, others);
    if (!mbd_WriteBytes(argv[3], bytes)) {
        std::fprintf(stderr, "brennarc: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
