// The header-and-footer dialog: which annotation texts print, where, and the
// rule that locks the dialog for users who may not change machine settings.
#pragma once

#include "engine/pge_records.h"

// Bit of the sheet's restriction word that asks for the lock.
#define STP_RESTRICT_ANNOTATION 0x0001u

// -1 editing allowed (the machine key can be written, or the test failed),
// 0 the sheet does not ask for the lock, 1 the dialog is locked.
INT stp_CanWriteMachineSettings(MessageContext *context);
// Disables one control of the dialog when it is locked; 1 when it was locked.
INT stp_ApplyLock(MessageContext *context, HWND control);
