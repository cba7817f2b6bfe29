// The "key=value" lines of the platform's own text stores.
#pragma once

#include <string>

// Splits a "key=value" line at its first '='; false for a blank line, a '#'
// comment or a line without '=', which the stores pass over.
inline bool plt_SplitKeyValue(const std::string &line, std::string &key, std::string &value)
{
    if (line.empty() || line[0] == '#')
        return false;
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = line.substr(0, eq);
    value = line.substr(eq + 1);
    return true;
}
