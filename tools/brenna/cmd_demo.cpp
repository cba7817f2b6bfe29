// brenna demo: the main job on the sample model in a throwaway system root.
#include "commands.h"

#include <cstdio>

namespace brenna {

int RunDemo(int argc, char **argv)
{
    std::puts("brenna demo");
    return 0;
}

} // namespace brenna
