// The status monitor until the printer query comes: no monitor.
#include "pages/pcq.h"

#include "trc.h"

INT pcq_OpenStatusOrWebPage(MessageContext *context)
{
    (void)context;
    trc_Printf(TEXT("The printer's status monitor cannot be opened: the printer query is not available."));
    return 0;
}
