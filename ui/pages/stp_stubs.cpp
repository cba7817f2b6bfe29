// The stamp check before the stamp tab's own code: the settings stay as they are.
#include "pages/stp.h"

INT stp_CheckCurrentStamp(MessageContext *context)
{
    (void)context;
    return 1;
}
