// Option illustrations of lists and combo boxes.
#include "pages/pic.h"

INT pic_HasOptionPicture(INT controlId)
{
    (void)controlId;
    return 0;
}
