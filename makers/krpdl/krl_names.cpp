// The file name under which the page-description library is installed and
// loaded: the model's library string with its "?S" made "zd".
#include "krl_calls.h"

std::string krl_LibraryFileName(const std::string &modelString)
{
    // The last '?' before the last three characters, down to index 1, followed
    // by 'S' or 's' gives "zd" in place of both; only that '?' is looked at.
    std::string name = modelString;
    size_t n = name.size();
    if (n == 0)
        return name;
    size_t start = n <= 3 ? n - 1 : n - 4;
    for (size_t i = start; i >= 1; --i) {
        if (name[i] == '?') {
            if (i + 1 < n && (name[i + 1] == 'S' || name[i + 1] == 's'))
                name.replace(i, 2, "zd");
            break;
        }
    }
    return name;
}
