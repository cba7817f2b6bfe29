// brenna: the command line for people who install, configure and debug the driver here.
#include "commands.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

bool IsHelp(const char *word)
{
    return !std::strcmp(word, "--help") || !std::strcmp(word, "-h");
}

// Runs the command line; answers the exit status.
int Dispatch(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs(brenna::Usage(), stderr);
        return 2;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("brenna %s\n", brenna::Version());
        return 0;
    }
    if (IsHelp(argv[1]) || !std::strcmp(argv[1], "help")) {
        if (argc < 3) {
            std::fputs(brenna::Usage(), stdout);
            return 0;
        }
        const brenna::Command *cmd = brenna::FindCommand(argv[2]);
        if (!cmd) {
            std::fprintf(stderr, "brenna: help: unknown command '%s' (see 'brenna help')\n", argv[2]);
            return 2;
        }
        std::fputs(cmd->help, stdout);
        return 0;
    }
    const brenna::Command *cmd = brenna::FindCommand(argv[1]);
    if (!cmd) {
        std::fprintf(stderr, "brenna: unknown command '%s' (see 'brenna help')\n", argv[1]);
        return 2;
    }
    // "brenna CMD --help" and "brenna CMD SUB --help" show the command's usage.
    for (int i = 2; i < argc && i < 4; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(cmd->help, stdout);
            return 0;
        }
    }
    return cmd->run(argc - 2, argv + 2);
}

} // namespace

int main(int argc, char **argv)
{
    // Last guard: whatever escapes a command becomes one line and a failing status.
    try {
        return Dispatch(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "brenna: %s: %s\n", argc > 1 ? argv[1] : "brenna", e.what());
    } catch (...) {
        std::fprintf(stderr, "brenna: %s: unexpected failure\n", argc > 1 ? argv[1] : "brenna");
    }
    return 1;
}
