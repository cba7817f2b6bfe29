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

// The command's name for its error lines: with its subcommand ("settings
// check") when the word after it is one the command's usage names.
std::string CommandName(const brenna::Command *cmd, int argc, char **argv)
{
    std::string name = cmd->name;
    if (argc < 3 || !argv[2][0])
        return name;
    for (const char *c = argv[2]; *c; ++c)
        if (*c < 'a' || *c > 'z')
            return name;
    std::string usage = std::string("brenna ") + name + " " + argv[2];
    for (const char *at = std::strstr(cmd->help, usage.c_str()); at; at = std::strstr(at + 1, usage.c_str())) {
        char next = at[usage.size()];
        if (next == ' ' || next == '\n' || next == '|' || next == '\0')
            return name + " " + argv[2];
    }
    return name;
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
        if (!cmd)
            return brenna::Fail(std::string("help: unknown command '") + argv[2] + "' (see 'brenna help')", 2);
        std::fputs(cmd->help, stdout);
        return 0;
    }
    const brenna::Command *cmd = brenna::FindCommand(argv[1]);
    if (!cmd)
        return brenna::Fail(std::string("unknown command '") + argv[1] + "' (see 'brenna help')", 2);
    // "brenna CMD --help" and "brenna CMD SUB --help" show the command's usage.
    for (int i = 2; i < argc && i < 4; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(cmd->help, stdout);
            return 0;
        }
    }
    brenna::SetCommandName(CommandName(cmd, argc, argv));
    return cmd->run(argc - 2, argv + 2);
}

} // namespace

int main(int argc, char **argv)
{
    // Last guard: whatever escapes a command becomes one line and a failing status.
    try {
        return Dispatch(argc, argv);
    } catch (const std::exception &e) {
        return brenna::Fail(e.what());
    } catch (...) {
        return brenna::Fail("unexpected failure");
    }
}
