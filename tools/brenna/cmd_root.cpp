// brenna root init DIR
#include "commands.h"

#include "plt/root.h"

#include <cstdio>
#include <cstring>

namespace brenna {

int RunRoot(int argc, char **argv)
{
    if (argc != 2 || std::strcmp(argv[0], "init"))
        return Fail("usage: brenna root init DIR");
    if (!plt_InitRoot(argv[1]))
        return Fail(std::string("cannot make a system root in ") + argv[1]);
    std::printf("system root %s ready\n", plt_RootDir().c_str());
    return 0;
}

} // namespace brenna
