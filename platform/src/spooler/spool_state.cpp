// In-process state of this area that tests put back with plt_ResetForTest.
// The spooler keeps nothing in memory; its failure injection lives in the
// root (so that every module's copy sees it) and is ended here.
#include "plt/root.h"

#include <cstdio>

void plt_ResetSpoolerState()
{
    std::string root = plt_RootDir();
    if (!root.empty())
        std::remove((root + "/spool/faults.conf").c_str());
}
