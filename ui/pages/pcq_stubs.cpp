// The printer picture's tool regions and texts and the status monitor until
// the printer query comes: no update, no monitor.
#include "pages/pcq.h"

#include "trc.h"

INT pcq_UpdatePrinterTips(MessageContext *context, HWND page)
{
    (void)context;
    (void)page;
    return 1;
}

INT pcq_OpenStatusOrWebPage(MessageContext *context)
{
    (void)context;
    trc_Printf(TEXT("The printer's status monitor cannot be opened: the printer query is not available."));
    return 0;
}
