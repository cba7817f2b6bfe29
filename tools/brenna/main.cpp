// brenna: the command line for people who install, configure and debug the driver here.
#include "commands.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "help")) {
        std::fputs(brenna::Usage(), argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const brenna::Command *cmd = brenna::FindCommand(argv[1]);
    if (!cmd) {
        std::fprintf(stderr, "brenna: unknown command '%s' (see 'brenna help')\n", argv[1]);
        return 2;
    }
    return cmd->run(argc - 2, argv + 2);
}
