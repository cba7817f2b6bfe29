// In-process state of this area that tests put back with plt_ResetForTest.
// The spooler's records kept in memory are dropped; its failure injection
// lives in the root (so that every module's copy sees it) and is ended here.
#include "plt/root.h"
#include "spool_internal.h"

#include <cstdio>

void plt_ResetSpoolerState()
{
    ++spl::StoreEpoch();
    std::string root = plt_RootDir();
    if (!root.empty())
        std::remove((root + "/spool/faults.conf").c_str());
}
