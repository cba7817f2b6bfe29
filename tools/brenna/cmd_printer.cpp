// brenna printer add|list
#include "commands.h"

namespace brenna {

int RunPrinter(int argc, char **argv)
{
    return Fail("printer: not available yet");
}

} // namespace brenna
