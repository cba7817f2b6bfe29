// In-process state of this area that tests put back with plt_ResetForTest.
#include "plt/root.h"

void plt_ResetUserState()
{
}
