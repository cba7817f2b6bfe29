// The calls the desktop records instead of showing or running them (common
// dialogs, shell, processes, help), kept in the desktop log as "call" entries
// whose text is the kind and one "name=value" line a field.
#include "user_internal.h"

#include "plt/text.h"

#include <sstream>

namespace {

// A field value on one line: backslash and line feed escaped.
std::string Flat(const std::string &v)
{
    std::string out;
    for (char c : v)
        out += c == '\\' ? std::string("\\\\") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

std::string Unflat(const std::string &v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == '\\' && i + 1 < v.size()) {
            out += v[i + 1] == 'n' ? '\n' : v[i + 1];
            ++i;
        } else
            out += v[i];
    return out;
}

} // namespace

void plt_RecordDesktopCall(const PltDesktopCall &call)
{
    std::string text = call.kind;
    for (const auto &f : call.fields)
        text += "\n" + f.first + "=" + Flat(f.second);
    user_LogEvent("call", 0, call.result, text);
}

std::vector<PltDesktopCall> plt_DesktopCalls(const std::string &kind)
{
    std::vector<PltDesktopCall> calls;
    for (const PltDesktopEvent &e : plt_DesktopLog()) {
        if (e.kind != "call")
            continue;
        PltDesktopCall c;
        c.result = e.result;
        std::istringstream in(e.text);
        std::getline(in, c.kind);
        std::string line;
        while (std::getline(in, line)) {
            size_t eq = line.find('=');
            if (eq != std::string::npos)
                c.fields[line.substr(0, eq)] = Unflat(line.substr(eq + 1));
        }
        if (kind.empty() || c.kind == kind)
            calls.push_back(c);
    }
    return calls;
}

std::string plt_HexField(unsigned long long v)
{
    static const char kHex[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kHex[v & 15]);
        v >>= 4;
    } while (v);
    return "0x" + digits;
}

std::string plt_TextField(const WCHAR *text)
{
    return text ? plt_ToUtf8(text) : std::string();
}

void plt_RecordHelpCall(const char *kind, HWND window, LPCWSTR file, UINT command, ULONG_PTR data, bool pairs,
                        long long result)
{
    PltDesktopCall call;
    call.kind = kind;
    call.result = result;
    call.fields["window"] = plt_HexField((uintptr_t)window);
    call.fields["file"] = plt_TextField(file);
    call.fields["command"] = std::to_string(command);
    call.fields["data"] = std::to_string(data);
    if (pairs && data) {
        // Control and help id pairs up to the zero control id (at most 256 pairs).
        const DWORD *list = (const DWORD *)data;
        std::string text;
        for (int i = 0; i < 256 && list[2 * i] != 0; ++i)
            text += (text.empty() ? "" : " ") + std::to_string(list[2 * i]) + "," + std::to_string(list[2 * i + 1]);
        call.fields["pairs"] = text;
    }
    plt_RecordDesktopCall(call);
}
