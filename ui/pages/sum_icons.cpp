// The summary tree's icon record of a sheet. The tree comes with its page;
// until then no sheet holds a record and freeing one only clears the slot.
#include "pages/sum.h"

INT sum_FreeIconRecord(SheetState *sheet)
{
    if (!sheet)
        return 1;
    if (sheet->summaryIcons)
        GlobalFree(sheet->summaryIcons);
    sheet->summaryIcons = nullptr;
    return 1;
}
