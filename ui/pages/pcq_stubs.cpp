// The printer picture's tools and the status monitor until the tray list and
// the printer query come: no record, no tools, no monitor.
#include "pages/pcq.h"

#include "trc.h"

INT pcq_EnsurePrinterTips(HWND page)
{
    (void)page;
    return 0;
}

INT pcq_AddPrinterTips(HWND page)
{
    (void)page;
    return 1;
}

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
