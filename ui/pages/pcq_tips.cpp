// The printer-picture tooltips record of a sheet. The tooltips come with the
// tray list; until then no sheet holds a record and freeing one only clears
// the slot.
#include "pages/pcq.h"

INT pcq_FreePrinterTips(SheetState *sheet)
{
    if (!sheet)
        return 1;
    if (sheet->pictureTips)
        GlobalFree(sheet->pictureTips);
    sheet->pictureTips = nullptr;
    return 1;
}
