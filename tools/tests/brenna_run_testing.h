// Runs the built brenna command from a test; the test program is compiled with
// BRENNA_EXE, the path of the binary.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace brtest {

struct BrennaResult {
    int status;
    std::string out;  // standard output and standard error together
};

// Runs the command with words as its arguments (each quoted for the shell),
// after env (variable assignments for the shell, or "").
inline BrennaResult RunBrenna(const std::vector<std::string> &words, const std::string &env = "")
{
    std::string cmd = env + " '" BRENNA_EXE "'";
    for (const auto &w : words)
        cmd += " '" + w + "'";
    cmd += " 2>&1";
    BrennaResult r{-1, ""};
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

} // namespace brtest
