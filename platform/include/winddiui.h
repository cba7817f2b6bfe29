// The printer-interface header: what a printer driver's user-interface module and
// the spooler pass each other. Here only the modes of DrvConvertDevMode, which the
// driver core's DEVMODE conversion answers.
#pragma once

#include "win_base.h"

// Modes of DrvConvertDevMode.
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04
