// What the stand-ins of the maker's libraries share: the call log that a
// system setting names and the scripted faults of another setting
// ("Name:n[=value],...": the n-th call of Name, counted from the setting
// taking its value, does nothing and answers value).
#pragma once

#include <windows.h>

#include <plt/paths.h>
#include <plt/root.h>
#include <plt/text.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

// Appends a line to the log that the setting names (a Windows path), if any.
inline void mks_AppendLog(const char *setting, const std::string &line)
{
    std::string value = plt_GetSetting(setting);
    if (value.empty())
        return;
    std::string host;
    std::u16string w = plt_FromUtf8(value);
    if (plt_MapPath(w.c_str(), host, true) != ERROR_SUCCESS)
        return;
    if (FILE *f = std::fopen(host.c_str(), "ab")) {
        std::string text = line + "\n";
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// The fault script the call counts belong to.
struct MksFaultScript {
    std::string script;
    std::map<std::string, DWORD> calls;
};

// Counts a call of name; true with *answer (fallback when the script gives
// no value) when the script of the setting strikes this call.
inline bool mks_Faulted(MksFaultScript *state, const char *setting, const char *name, LONGLONG fallback,
                        LONGLONG *answer)
{
    std::string script = plt_GetSetting(setting);
    if (script != state->script) {
        state->script = script;
        state->calls.clear();
    }
    DWORD n = ++state->calls[name];
    std::stringstream items(script);
    std::string item;
    while (std::getline(items, item, ',')) {
        size_t colon = item.find(':');
        if (colon == std::string::npos || item.substr(0, colon) != name)
            continue;
        if (std::strtoul(item.c_str() + colon + 1, nullptr, 10) != n)
            continue;
        size_t equals = item.find('=', colon);
        *answer = equals == std::string::npos ? fallback : std::strtoll(item.c_str() + equals + 1, nullptr, 10);
        return true;
    }
    return false;
}
