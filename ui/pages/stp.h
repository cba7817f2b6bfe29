// The stamp tab's checks that other pages share: the stamp of the current
// settings compared with the stored stamps.
#pragma once

#include "engine/pge_records.h"

// Checks the stamp of the context's settings against the stored stamps and
// settles a difference with the user; 1 done, 0 failed. Until the stamp tab
// comes it leaves the settings as they are and answers 1.
INT stp_CheckCurrentStamp(MessageContext *context);
