// In-process state of this area that tests put back with plt_ResetForTest.
// Message boxes keep their script and logs in the system root, not in memory,
// so that every module's copy shares them; a fresh root starts them empty.
#include "plt/root.h"

void plt_ResetUserState()
{
}
