// The table of control kinds and their default handlers.
#include "controls/ctl.h"

// No kind has a default handler yet: every kind answers null, as kinds 0 and 3
// and unknown kinds always will.
RowHandler ctl_GetKindHandler(WORD kind)
{
    (void)kind;
    return nullptr;
}
