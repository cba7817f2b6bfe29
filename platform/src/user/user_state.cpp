// In-process state of this area that tests put back with plt_ResetForTest.
// Message boxes and the desktop script keep their state and logs in the system
// root, not in memory, so that every module's copy shares them; a fresh root
// starts them empty. The windows of the process go.
#include "plt/root.h"

void user_ResetRecord();

void plt_ResetUserState()
{
    user_ResetRecord();
}
