// The device options tab: the printer's installed options, its trays with
// the paper and media each holds, the custom media names, and the button
// that asks the printer for all of them.
#include "pages/dvp_pages.h"

// The custom media table: media values 13 to 17 hold their names in the items 6401 to 6405.
INT dvp_CustomMediaItem(INT value, WORD *item)
{
    if (value < DVP_FIRST_CUSTOM_MEDIA || value > DVP_LAST_CUSTOM_MEDIA)
        return 0;
    if (item)
        *item = static_cast<WORD>(DVP_FIRST_CUSTOM_MEDIA_ITEM + value - DVP_FIRST_CUSTOM_MEDIA);
    return 1;
}
