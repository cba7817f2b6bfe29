// In-process state of this area that tests put back with plt_ResetForTest:
// open key handles, cached hives and an injected write failure.
#include "plt/registry.h"
#include "plt/root.h"
#include "reg_internal.h"

void plt_ResetRegistryState()
{
    reg_ResetHandles();
    reg_ResetStore();
    plt_FailRegistryWrite(0, 0);
}
